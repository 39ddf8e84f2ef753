#pragma once

#include "Containers/Map.h"
#include "CoreMinimal.h"
#include "Math/Transform.h"
#include "RZ_StreamingActorData.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtr.h"

class APCGPartitionActor;
class APCGVolume;
class UInstancedStaticMeshComponent;
class UPCGComponent;

// Shows and hides what procedural generation placed in one generation partition, by distance: the
// first load generates the partition; the first unload captures its instanced meshes' instances
// (local space, instance order) and clears them; later loads and unloads re-add and clear the
// captured instances without generating again. While the generation component is generating,
// nothing changes.
class URZ_InstancedMeshStreamingData : public URZ_StreamingActorData
{
    DECLARE_CLASS(URZ_InstancedMeshStreamingData, URZ_StreamingActorData)

public:
    URZ_InstancedMeshStreamingData() = default;

    void Load(URZ_SpatialLoadingSubsystem* Subsystem) override;
    void Unload(URZ_SpatialLoadingSubsystem* Subsystem) override;
    bool IsLoaded() const override { return bLoaded; }

    // Replaces the cache with the instances of every instanced mesh component of the actor.
    void BuildInstanceCache();

    TMap<TWeakObjectPtr<UInstancedStaticMeshComponent>, TArray<FTransform>> CachedInstanceTransforms;
    TWeakObjectPtr<UPCGComponent> PCGComponent;
    bool bLoaded = false;
    bool bHasGenerated = false;

protected:
    // Usable and not generating.
    bool CanStream() const;
    void ShowCached() const;
    void HideInstances();
};

// Impostors: shown while the element is unloaded (far away), hidden while it is loaded.
class URZ_ImpostorStreamingData : public URZ_InstancedMeshStreamingData
{
    DECLARE_CLASS(URZ_ImpostorStreamingData, URZ_InstancedMeshStreamingData)

public:
    URZ_ImpostorStreamingData() = default;

    void Load(URZ_SpatialLoadingSubsystem* Subsystem) override;
    void Unload(URZ_SpatialLoadingSubsystem* Subsystem) override;
};

// Turns the partition's instanced meshes' collision on (query only, "BlockAll") while loaded, once
// the generation has ended, and off while unloaded.
class URZ_SettingsApplier : public URZ_InstancedMeshStreamingData
{
    DECLARE_CLASS(URZ_SettingsApplier, URZ_InstancedMeshStreamingData)

public:
    URZ_SettingsApplier() = default;

    void Load(URZ_SpatialLoadingSubsystem* Subsystem) override;
    void Unload(URZ_SpatialLoadingSubsystem* Subsystem) override;
    // Script-callable; bound to the generation's end when a load finds it running.
    void OnGraphGenerated(UPCGComponent* Component);

private:
    FDelegateHandle GeneratedHandle;
};

// Registers, when the world begins play, one streamed element per generation partition and grid for
// every generation volume whose graph the spatial streaming settings assign to grids. A volume's
// elements are those of the partitions that hold its local components: a partition holds the output
// of the volumes that generate in it, and no other volume's.
class URZ_PCGStreamingSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_PCGStreamingSubsystem, UWorldSubsystem)

public:
    URZ_PCGStreamingSubsystem() = default;

    // The grid whose elements show instanced meshes when loaded; elements of any other grid show
    // impostors when unloaded.
    static const FName InstancedMeshGridName;

    void OnWorldBeginPlay(UWorld& InWorld) override;
    // The registration itself, for the given volumes and partitions.
    void RegisterVolumes(URZ_SpatialLoadingSubsystem& Loading, const TArray<APCGVolume*>& Volumes,
                         const TArray<APCGPartitionActor*>& Partitions);
    int32 GetNumRegisteredElements() const { return NumRegisteredElements; }

private:
    int32 NumRegisteredElements = 0;
};
