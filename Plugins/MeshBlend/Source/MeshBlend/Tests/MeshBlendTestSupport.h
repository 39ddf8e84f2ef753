#pragma once

#include "Components/InstancedStaticMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "Materials/MaterialInterface.h"
#include "MeshBlendNames.h"
#include "UObject/Package.h"

// A material whose "AutoBlendID" parameter reads custom primitive data DataIndex, and a mesh of a
// box of HalfSize around its origin that shows it.
inline UStaticMesh* MakeBlendMesh(double HalfSize = 50.0, int32 DataIndex = 0)
{
    UMaterial* Material = NewObject<UMaterial>(GetTransientPackage());
    Material->ScalarParameterDefaults.Add(MeshBlendNames::AutoBlendID, 0.0f);
    Material->ScalarParameterPrimitiveDataIndices.Add(MeshBlendNames::AutoBlendID, DataIndex);
    UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
    Mesh->BoundingBox = FBox(FVector(-HalfSize, -HalfSize, -HalfSize), FVector(HalfSize, HalfSize, HalfSize));
    FStaticMaterial& Slot = Mesh->StaticMaterials.AddDefaulted_GetRef();
    Slot.MaterialInterface = Material;
    return Mesh;
}

// An actor at Location with one static mesh component showing Mesh; Tag on the actor unless none.
inline AActor* SpawnBlendActor(UWorld* World, UStaticMesh* Mesh, const FVector& Location, FName Tag = MeshBlendNames::AutoBlendSmall)
{
    FActorSpawnParameters Parameters;
    Parameters.bDeferConstruction = true;
    AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform(Location), Parameters);
    if (!Tag.IsNone()) Actor->Tags.Add(Tag);
    UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Actor);
    Component->SetStaticMesh(Mesh);
    Actor->SetRootComponent(Component);
    Component->SetWorldLocation(Location);
    Component->RegisterComponent();
    Actor->FinishSpawning(FTransform(Location));
    return Actor;
}

// Sets a console variable for the scope and puts its value back afterwards.
class FScopedConsoleValue
{
public:
    FScopedConsoleValue(const TCHAR* Name, const TCHAR* Value) : Variable(IConsoleManager::Get().FindConsoleVariable(Name))
    {
        if (!Variable) return;
        Previous = Variable->GetString();
        Variable->Set(Value);
    }
    ~FScopedConsoleValue()
    {
        if (Variable) Variable->Set(*Previous);
    }
    FScopedConsoleValue(const FScopedConsoleValue&) = delete;
    FScopedConsoleValue& operator=(const FScopedConsoleValue&) = delete;

private:
    IConsoleVariable* Variable = nullptr;
    FString Previous;
};
