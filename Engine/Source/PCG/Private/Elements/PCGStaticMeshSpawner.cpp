/*
 * Turns the points of each input into instanced static mesh components on the actor that owns the
 * generating component. For one input, the points are first sorted into lists by mesh, through the
 * selector object if the settings hold one and through a metadata attribute otherwise, and then
 * each list becomes one component. Each new component is recorded in a managed resource on the
 * source component, which is how a later release finds it. Nothing is kept between inputs, so the
 * same mesh in two inputs gives two components.
 */
#include "Elements/PCGStaticMeshSpawner.h"

#include "Async/TaskGraphInterfaces.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/StaticMesh.h"
#include "GameFramework/Actor.h"
#include "Metadata/PCGMetadata.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "PCGManagedResource.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPath.h"

namespace
{
// Holds no fields: whatever belongs to one run lives in the context, so a single instance can
// serve many runs.
class FPCGStaticMeshSpawnerElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        // Adds components to the generating actor: game thread only (the scheduler runs elements there).
        check(IsInGameThread());
        const UPCGStaticMeshSpawnerSettings* Settings = Context->GetInputSettings<UPCGStaticMeshSpawnerSettings>();
        UPCGComponent* Component = Context->SourceComponent.Get();
        AActor* Target = Component ? Component->GetOwner() : nullptr;
        const TArray<FPCGTaggedData> Inputs = Context->InputData.GetInputsByPin(PCGPinConstants::DefaultInputLabel());
        for (const FPCGTaggedData& Item : Inputs)
        {
            const UPCGPointData* Points = Cast<UPCGPointData>(Item.Data);
            if (!Points)
            {
                // A bad input is reported and left out of the output, and the remaining inputs are
                // still handled.
                PCGLog::LogMessage(Context, ELogVerbosity::Error, TEXT("Invalid input data"));
                continue;
            }
            // The input object itself is forwarded, not a copy. IPCGElement::Execute recognises it
            // by its pointer and leaves its point array alone.
            Context->OutputData.Add(Points, PCGPinConstants::DefaultOutputLabel(), Item.Tags);
            // Tested after the output is added, so the points still reach the next node when there
            // is no live actor to spawn on.
            if (!Settings || !IsValid(Target) || Target->IsActorBeingDestroyed()) continue;

            TArray<FPCGMeshInstanceList> Lists;
            if (Settings->MeshSelectorParameters)
            {
                // A selector object takes precedence; MeshAttribute is read only when none is set.
                Settings->MeshSelectorParameters->SelectInstances(*Context, *Points, Lists);
            }
            else
            {
                UPCGMeshSelectorByAttribute::SelectByAttribute(*Context, *Points, Settings->MeshAttribute, Lists);
            }
            for (const FPCGMeshInstanceList& List : Lists) SpawnList(*Context, *Settings, *Component, *Target, *Points, List);
        }
        return true;
    }

private:
    // Spawns one component for one list. A mesh that cannot be loaded costs just this list, as the
    // caller goes on with the next one.
    static void SpawnList(FPCGContext& Context, const UPCGStaticMeshSpawnerSettings& Settings, UPCGComponent& Component, AActor& Target,
                          const UPCGPointData& Points, const FPCGMeshInstanceList& List)
    {
        // Blocks the game thread until the mesh is loaded.
        UStaticMesh* Mesh = List.Mesh.LoadSynchronous();
        if (!Mesh)
        {
            PCGLog::LogMessage(&Context, ELogVerbosity::Warning, FString::Printf(TEXT("Unable to load mesh '%s'"), *List.Mesh.ToString()));
            return;
        }
        FPCGPackedCustomData Packed;
        if (Settings.InstanceDataPackerParameters) Settings.InstanceDataPackerParameters->PackInstances(Context, &Points, List, Packed);
        const int32 NumFloats = Packed.NumCustomDataFloats;
        // Packed floats are used only if they fill every instance exactly: 3 floats for 10
        // instances need 30 values, and 29 are refused. The product is taken in 64 bits so that a
        // large list cannot wrap around to a matching number. After a mismatch the instances are
        // still spawned, without custom data.
        const bool bPacked = NumFloats > 0 && Packed.CustomData.Num() == static_cast<int64>(NumFloats) * List.Instances.Num();
        if (NumFloats > 0 && !bPacked)
        {
            PCGLog::LogMessage(&Context, ELogVerbosity::Warning,
                               FString::Printf(TEXT("Packed custom data of '%s' holds %d floats where %d instances of %d need %d"), *List.Mesh.ToString(),
                                               Packed.CustomData.Num(), List.Instances.Num(), NumFloats, NumFloats * List.Instances.Num()));
        }

        UClass* ComponentClass = Settings.ComponentClass.Get();
        // An unset class, or one not derived from the instanced component, falls back to the plain
        // instanced component, so the NewObject below gets a class that fits its type.
        if (!ComponentClass || !ComponentClass->IsChildOf(UInstancedStaticMeshComponent::StaticClass())) ComponentClass = UInstancedStaticMeshComponent::StaticClass();
        UInstancedStaticMeshComponent* Instances = NewObject<UInstancedStaticMeshComponent>(&Target, ComponentClass);
        Instances->ComponentTags.AddUnique(UPCGStaticMeshSpawnerSettings::GeneratedComponentTag);
        Instances->SetStaticMesh(Mesh);
        // An actor without a root component still gets its instances; the component is then
        // registered unattached.
        if (USceneComponent* Root = Target.GetRootComponent()) Instances->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform);
        Instances->RegisterComponent();
        FInstancedStaticMeshCustomDataBlock CustomData;
        if (bPacked)
        {
            // The float count is set before the instances arrive, so the component and the data
            // block agree on the number of floats per instance.
            Instances->SetNumCustomDataFloats(NumFloats);
            CustomData.NumCustomDataFloats = NumFloats;
            CustomData.CustomData = Packed.CustomData;
        }
        Instances->AddInstances(List.Instances, false, CustomData, true, false);
        // The component's list of managed resources keeps this record referenced, and
        // ReleaseManagedResources later calls Release on it.
        UPCGManagedISMComponent* Managed = NewObject<UPCGManagedISMComponent>(&Component);
        Managed->GeneratedComponent = Instances;
        Component.AddToManagedResources(Managed);
    }
};
}

// Runs the same static grouping that the spawner uses without a selector, here with this object's
// own attribute name.
void UPCGMeshSelectorByAttribute::SelectInstances(FPCGContext& Context, const UPCGPointData& InPointData, TArray<FPCGMeshInstanceList>& OutMeshInstances) const
{
    SelectByAttribute(Context, InPointData, AttributeName, OutMeshInstances);
}

// Groups the points in one pass. Points with meshes A, B, A give a list for A with indices 0 and
// 2, then a list for B with index 1. Lists already in OutMeshInstances stay untouched and are not
// merged with the new ones.
void UPCGMeshSelectorByAttribute::SelectByAttribute(FPCGContext& Context, const UPCGPointData& InPointData, FName InAttributeName,
                                                    TArray<FPCGMeshInstanceList>& OutMeshInstances)
{
    const UPCGMetadata* Metadata = InPointData.ConstMetadata();
    const FPCGMetadataAttribute<FSoftObjectPath>* Attribute = Metadata ? Metadata->GetConstTypedAttribute<FSoftObjectPath>(InAttributeName) : nullptr;
    if (!Attribute)
    {
        PCGLog::LogMessage(&Context, ELogVerbosity::Error,
                           FString::Printf(TEXT("Attribute '%s' does not exist or holds no object paths"), *InAttributeName.ToString()));
        return;
    }
    // Lists of this call by mesh, in the order the meshes first appear.
    TMap<FSoftObjectPath, int32> ListOfMesh;
    const TArray<FPCGPoint>& Points = InPointData.GetPoints();
    for (int32 Index = 0; Index < Points.Num(); ++Index)
    {
        const FPCGPoint& Point = Points[Index];
        // A point without a metadata entry, or with an empty path, gets no instance and no
        // message.
        if (Point.MetadataEntry < 0) continue;
        const FSoftObjectPath Mesh = Attribute->GetValueFromItemKey(Point.MetadataEntry);
        if (Mesh.IsNull()) continue;
        int32* Found = ListOfMesh.Find(Mesh);
        if (!Found)
        {
            FPCGMeshInstanceList& List = OutMeshInstances.AddDefaulted_GetRef();
            List.Mesh = TSoftObjectPtr<UStaticMesh>(Mesh);
            // The map stores an index because adding a list may move the array's elements. The
            // pointer into the map is used before the next Add could move that too.
            Found = &ListOfMesh.Add(Mesh, OutMeshInstances.Num() - 1);
        }
        FPCGMeshInstanceList& List = OutMeshInstances[*Found];
        List.Instances.Add(Point.Transform);
        // PointIndices runs parallel to Instances, so a packer can get from an instance back to
        // its source point even though points were skipped or regrouped.
        List.PointIndices.Add(Index);
    }
}

const FName UPCGStaticMeshSpawnerSettings::GeneratedComponentTag(TEXT("PCG Generated Component"));

FPCGElementPtr UPCGStaticMeshSpawnerSettings::CreateElement() const { return MakeShared<FPCGStaticMeshSpawnerElement>(); }

IMPLEMENT_CLASS(UPCGInstanceDataPackerBase);
IMPLEMENT_CLASS(UPCGMeshSelectorBase);
IMPLEMENT_CLASS(UPCGMeshSelectorByAttribute).Property("AttributeName", &ThisClass::AttributeName, CPF_Edit);
IMPLEMENT_CLASS(UPCGStaticMeshSpawnerSettings)
    .Property("MeshSelectorParameters", &ThisClass::MeshSelectorParameters, CPF_Edit)
    .Property("InstanceDataPackerParameters", &ThisClass::InstanceDataPackerParameters, CPF_Edit)
    .Property("MeshAttribute", &ThisClass::MeshAttribute, CPF_Edit)
    .Property("ComponentClass", &ThisClass::ComponentClass, CPF_Edit);
