#include "RZ_PCGPaintField.h"

#include "Components/BoxComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/StaticMesh.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "UObject/ReflectionBuilder.h"

ARZ_PCGPaintField::ARZ_PCGPaintField()
{
    PrimaryActorTick.bCanEverTick = false;
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    FieldBounds = CreateDefaultSubobject<UBoxComponent>(TEXT("FieldBounds"));
    FieldBounds->SetupAttachment(RootComponent);
    FieldBounds->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    FieldBounds->SetHiddenInGame(true);
    FieldBounds->SetBoxExtent(FVector(50.0, 50.0, 50.0));
    PCGComponent = CreateDefaultSubobject<UPCGComponent>(TEXT("PCG"));
    PCGComponent->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
}

bool ARZ_PCGPaintField::IsUsableScale(const FVector& Scale)
{
    return Scale.X > 1e-8 && FMath::Abs(Scale.Y - Scale.X) <= 1e-8 && FMath::Abs(Scale.Z - Scale.X) <= 1e-8;
}

FTransform ARZ_PCGPaintField::GetFieldTransform() const
{
    const USceneComponent* Root = GetRootComponent();
    return Root ? Root->GetComponentTransform() : FTransform::Identity;
}

FTransform ARZ_PCGPaintField::ComposePlacement(const FRZ_PCGPaintPlacement& Placement) const
{
    return Placement.LocalTransform * GetFieldTransform();
}

FVector ARZ_PCGPaintField::PlacementWorldNormal(const FRZ_PCGPaintPlacement& Placement) const
{
    return GetFieldTransform().GetRotation().RotateVector(Placement.LocalNormal);
}

IMPLEMENT_STRUCT(FRZ_PCGPaintPlacement)
    .Property("LocalTransform", &FRZ_PCGPaintPlacement::LocalTransform, CPF_Edit)
    .Property("LocalNormal", &FRZ_PCGPaintPlacement::LocalNormal, CPF_Edit)
    .Property("Mesh", &FRZ_PCGPaintPlacement::Mesh, CPF_Edit)
    .Property("Seed", &FRZ_PCGPaintPlacement::Seed, CPF_Edit)
    .Property("bStaticMeshSurface", &FRZ_PCGPaintPlacement::bStaticMeshSurface, CPF_Edit);

IMPLEMENT_CLASS(ARZ_PCGPaintField)
    .Property("PCGComponent", &ThisClass::PCGComponent, CPF_None)
    .Property("BrushRadius", &ThisClass::BrushRadius, CPF_Edit)
    .Property("BrushFalloff", &ThisClass::BrushFalloff, CPF_Edit)
    .Property("BrushDepth", &ThisClass::BrushDepth, CPF_Edit)
    .Property("RandomSeed", &ThisClass::RandomSeed, CPF_Edit)
    .Property("KeepPercentage", &ThisClass::KeepPercentage, CPF_Edit)
    .Property("OffsetMin", &ThisClass::OffsetMin, CPF_Edit)
    .Property("OffsetMax", &ThisClass::OffsetMax, CPF_Edit)
    .Property("ScaleMin", &ThisClass::ScaleMin, CPF_Edit)
    .Property("ScaleMax", &ThisClass::ScaleMax, CPF_Edit)
    .Property("bUniformScale", &ThisClass::bUniformScale, CPF_Edit)
    .Property("bAlignToSurface", &ThisClass::bAlignToSurface, CPF_Edit)
    .Property("bAutoReprojectOnBeginPlay", &ThisClass::bAutoReprojectOnBeginPlay, CPF_Edit)
    .Property("MaxReprojectionDistance", &ThisClass::MaxReprojectionDistance, CPF_Edit)
    .Property("RuntimeTimeoutSeconds", &ThisClass::RuntimeTimeoutSeconds, CPF_Edit)
    .Property("bHasSavedPlacements", &ThisClass::bHasSavedPlacements, CPF_Edit)
    .Property("SavedPlacements", &ThisClass::SavedPlacements, CPF_Edit)
    .Property("Status", &ThisClass::Status, CPF_Edit)
    .Property("FieldBounds", &ThisClass::FieldBounds, CPF_None)
    .Property("PaintGraph", &ThisClass::PaintGraph, CPF_Edit)
    .Property("RuntimeGraph", &ThisClass::RuntimeGraph, CPF_Transient);
