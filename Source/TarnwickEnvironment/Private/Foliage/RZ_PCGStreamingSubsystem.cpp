/*
 * When the world begins play, each PCG volume whose graph has configured grid names is matched
 * with the partition actors that hold its output, and every match is registered as a streaming
 * element at the partition's place. The registered factory later builds a data object on the
 * partition actor, and Load and Unload on that object do the streaming. Instances are generated
 * once, then cleared and put back from a cache of transforms, so a later load does not run the
 * graph again. The impostor variant reuses this logic with the two directions swapped. A further
 * data type works on the collision of the same components and leaves their instances alone.
 */
#include "Foliage/RZ_PCGStreamingSubsystem.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "EngineUtils.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGPartitionActor.h"
#include "PCGVolume.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingSettings.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_InstancedMeshStreamingData);
IMPLEMENT_CLASS(URZ_ImpostorStreamingData);
IMPLEMENT_CLASS(URZ_SettingsApplier).Function("OnGraphGenerated", &ThisClass::OnGraphGenerated, FUNC_BlueprintCallable, {"Component"});
IMPLEMENT_CLASS(URZ_PCGStreamingSubsystem);

// Elements registered under this grid name get the instanced-mesh data; any other name gets the
// impostor data.
const FName URZ_PCGStreamingSubsystem::InstancedMeshGridName(TEXT("PCGStreamGrid"));

namespace
{
// A null actor gives an empty array, so callers can loop over the result without a check.
TArray<UInstancedStaticMeshComponent*> InstancedMeshesOf(const AActor* Actor)
{
    TArray<UInstancedStaticMeshComponent*> Components;
    if (Actor) Actor->GetComponents(Components);
    return Components;
}
}

// False while the graph is still generating, because the instances are not complete then and a
// cache taken from them would be partial. Load and Unload of the instanced meshes then return with
// bLoaded unchanged.
bool URZ_InstancedMeshStreamingData::CanStream() const
{
    const UPCGComponent* Component = PCGComponent.Get();
    return IsValid(Component) && !Component->IsGenerating();
}

// Takes a snapshot of each component's instances, keyed by a weak pointer. An entry that exists is
// reset and refilled, so a second run replaces transforms and does not append to them.
void URZ_InstancedMeshStreamingData::BuildInstanceCache()
{
    const TArray<UInstancedStaticMeshComponent*> Components = InstancedMeshesOf(GetActor());
    CachedInstanceTransforms.Reserve(Components.Num());
    for (UInstancedStaticMeshComponent* Component : Components)
    {
        TArray<FTransform>& Transforms = CachedInstanceTransforms.FindOrAdd(Component);
        Transforms.Reset(Component->GetInstanceCount());
        for (int32 Index = 0; Index < Component->GetInstanceCount(); ++Index)
        {
            FTransform Local;
            // False asks for the transform relative to the component, the same space in which
            // ShowCached adds it back. Mixing the two spaces would shift the instances of any
            // component that is not at the origin.
            if (Component->GetInstanceTransform(Index, Local, false)) Transforms.Add(Local);
        }
    }
}

// Adds to whatever the components already hold, so it belongs after HideInstances; on components
// still filled, it would double every instance.
void URZ_InstancedMeshStreamingData::ShowCached() const
{
    for (const auto& [Weak, Transforms] : CachedInstanceTransforms)
    {
        UInstancedStaticMeshComponent* Component = Weak.Get();
        if (!IsValid(Component)) continue;
        for (const FTransform& Local : Transforms) Component->AddInstance(Local, false);
    }
}

void URZ_InstancedMeshStreamingData::HideInstances()
{
    // Built only while empty: a rebuild after ClearInstances would record empty lists and lose the
    // transforms. If the actor had no instanced meshes yet, the cache stays empty and the next
    // hide tries again.
    if (CachedInstanceTransforms.IsEmpty()) BuildInstanceCache();
    for (const auto& [Weak, Transforms] : CachedInstanceTransforms)
    {
        if (UInstancedStaticMeshComponent* Component = Weak.Get(); IsValid(Component)) Component->ClearInstances();
    }
}

void URZ_InstancedMeshStreamingData::Load(URZ_SpatialLoadingSubsystem* Subsystem)
{
    if (!CanStream()) return;
    if (bHasGenerated)
    {
        ShowCached();
    }
    else
    {
        UPCGComponent* Component = PCGComponent.Get();
        Component->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
        Component->GenerateLocal(true);
        // Set when generation is requested, not when it ends; CanStream covers the time in
        // between.
        bHasGenerated = true;
    }
    bLoaded = true;
}

// Clears the instances but keeps the components, so the weak keys of the cache still resolve at
// the next Load.
void URZ_InstancedMeshStreamingData::Unload(URZ_SpatialLoadingSubsystem* Subsystem)
{
    if (!CanStream()) return;
    HideInstances();
    bLoaded = false;
}

// The impostor stands in for the real meshes, so loading it hides them and unloading it brings
// them back, with the first Unload starting generation if none has run.
void URZ_ImpostorStreamingData::Load(URZ_SpatialLoadingSubsystem* Subsystem)
{
    URZ_InstancedMeshStreamingData::Unload(Subsystem);
    // Must follow the base call, which sets bLoaded to false.
    bLoaded = true;
}

void URZ_ImpostorStreamingData::Unload(URZ_SpatialLoadingSubsystem* Subsystem)
{
    URZ_InstancedMeshStreamingData::Load(Subsystem);
    bLoaded = false;
}

void URZ_SettingsApplier::Load(URZ_SpatialLoadingSubsystem* Subsystem)
{
    UPCGComponent* Component = PCGComponent.Get();
    if (IsValid(Component) && Component->IsGenerating())
    {
        // The handle check keeps repeated loads during one generation from binding the callback
        // twice.
        if (!GeneratedHandle.IsValid()) GeneratedHandle = Component->OnPCGGraphGeneratedExternal.AddUObject(this, &ThisClass::OnGraphGenerated);
    }
    else
    {
        OnGraphGenerated(Component);
    }
    bLoaded = true;
}

// Runs from the delegate or directly from Load, where Component may be null; the meshes come from
// the actor, not from this argument. The binding is removed first, so it serves one generation
// only.
void URZ_SettingsApplier::OnGraphGenerated(UPCGComponent* Component)
{
    if (GeneratedHandle.IsValid() && IsValid(Component))
    {
        Component->OnPCGGraphGeneratedExternal.Remove(GeneratedHandle);
        GeneratedHandle.Reset();
    }
    BuildInstanceCache();
    for (const auto& [Weak, Transforms] : CachedInstanceTransforms)
    {
        UInstancedStaticMeshComponent* Mesh = Weak.Get();
        if (!IsValid(Mesh)) continue;
        Mesh->SetCollisionProfileName(TEXT("BlockAll"));
        // Has to come after the profile, which sets its own collision mode. Query only means
        // traces and sweeps hit the meshes, while physics simulation does not.
        Mesh->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    }
    bLoaded = true;
}

void URZ_SettingsApplier::Unload(URZ_SpatialLoadingSubsystem* Subsystem)
{
    for (const auto& [Weak, Transforms] : CachedInstanceTransforms)
    {
        if (UInstancedStaticMeshComponent* Mesh = Weak.Get(); IsValid(Mesh)) Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    }
    bLoaded = false;
}

void URZ_PCGStreamingSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    URZ_SpatialLoadingSubsystem* Loading = InWorld.GetSubsystem<URZ_SpatialLoadingSubsystem>();
    if (!Loading) return;
    TArray<APCGVolume*> Volumes;
    // Both lists are gathered once, so this pass registers only the actors present at this moment.
    for (TActorIterator<APCGVolume> It(&InWorld); It; ++It) Volumes.Add(*It);
    TArray<APCGPartitionActor*> Partitions;
    for (TActorIterator<APCGPartitionActor> It(&InWorld); It; ++It) Partitions.Add(*It);
    RegisterVolumes(*Loading, Volumes, Partitions);
}

// Registers one element for each grid name and matching partition: a volume with two grid names
// and output in three partitions gives six.
void URZ_PCGStreamingSubsystem::RegisterVolumes(URZ_SpatialLoadingSubsystem& Loading, const TArray<APCGVolume*>& Volumes,
                                                const TArray<APCGPartitionActor*>& Partitions)
{
    const URZ_SpatialStreamingSettings* Settings = GetDefault<URZ_SpatialStreamingSettings>();
    for (const APCGVolume* Volume : Volumes)
    {
        UPCGComponent* VolumeComponent = IsValid(Volume) ? Volume->GetPCGComponent() : nullptr;
        TArray<FName> GridNames;
        if (!IsValid(VolumeComponent) || !Settings || !Settings->GetGridNamesForObject(VolumeComponent->GetGraph(), GridNames)) continue;
        for (const FName GridName : GridNames)
        {
            for (APCGPartitionActor* Partition : Partitions)
            {
                if (!IsValid(Partition) || Partition->IsActorBeingDestroyed()) continue;
                // Only the partitions this volume generates in carry its output.
                UPCGComponent* Local = Partition->GetLocalComponent(VolumeComponent);
                if (!IsValid(Local)) continue;
                TArray<UPCGComponent*> Generators;
                Partition->GetComponents(Generators);
                // Covers all PCG components of the partition, not just this volume's, so that none
                // generates until it is asked to.
                for (UPCGComponent* Generator : Generators) Generator->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
                const USceneComponent* Root = Partition->GetRootComponent();
                const FTransform Placement = Root ? Root->GetComponentTransform() : FTransform::Identity;
                // The factory can run long after this loop, when the partition may be gone; the
                // weak pointer then resolves to null and no data is made.
                TWeakObjectPtr<UPCGComponent> WeakLocal(Local);
                Loading.RegisterElement(GridName, Placement, [WeakLocal, GridName]() -> URZ_StreamingData* {
                    UPCGComponent* Component = WeakLocal.Get();
                    AActor* Owner = Component ? Component->GetOwner() : nullptr;
                    if (!Owner) return nullptr;
                    URZ_InstancedMeshStreamingData* Data =
                        GridName == InstancedMeshGridName ? NewObject<URZ_InstancedMeshStreamingData>(Owner) : NewObject<URZ_ImpostorStreamingData>(Owner);
                    Data->PCGComponent = Component;
                    Data->Actor = Owner;
                    return Data;
                });
                ++NumRegisteredElements;
            }
        }
    }
}
