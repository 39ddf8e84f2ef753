#pragma once

#include "CollisionHandling/CollisionSnapshot.h"
#include "CollisionHandling/InteractableCollisionSettings.h"
#include "CoreMinimal.h"
#include "Engine/HitResult.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/ObjectPtr.h"

class AActor;
class ARZ_InteractableFoliage;
class UInstancedStaticMeshComponent;
class URZ_InteractableFoliageActorPool;

// The interactable instances of one instanced static mesh component and the foliage actor standing
// on each.
struct FMeshInstancedSnapshots
{
    DECLARE_STRUCT(FMeshInstancedSnapshots)

    // Ascending and free of duplicates once applied.
    TArray<int32> Indices;
    TMap<int32, TObjectPtr<ARZ_InteractableFoliage>> InteractableFoliage;

    // Drops indices outside [0, InstanceCount), then sorts and drops duplicates.
    void NormalizeAndClampIndices(int32 InstanceCount);
    // With both lists ascending, keeps the indices that are in Desired and pools the actors of the
    // others; true when anything was removed.
    bool RemoveNoLongerDesiredAndReturnActorToPool(const TArray<int32>& Desired, URZ_InteractableFoliageActorPool* Pool);
    // Pools the actors of indices outside the component's instances and drops those indices.
    void RemoveOutOfRangeIndices(const UInstancedStaticMeshComponent* Component, URZ_InteractableFoliageActorPool* Pool);
    // Indices becomes the ascending union of itself and Sorted.
    void AppendIndicesSorted(const TArray<int32>& Sorted);
    // Every index gets a live foliage actor from the pool (unless the pool has none to give).
    void EnsureFoliageActorToAllIndices(UInstancedStaticMeshComponent* Component, URZ_InteractableFoliageActorPool* Pool);
    // Removes the index's actor and hands it to the pool; false when it had none or it was dying.
    bool RemoveInteractableFoliageActorAndAddToPoolByIndex(int32 Index, URZ_InteractableFoliageActorPool* Pool);
    // Hands every actor to the pool and empties the map.
    void ReturnAllActorsToPool(URZ_InteractableFoliageActorPool* Pool);
};

// An actor with its instances, for scripts that keep such records.
struct FInstancedMeshInteractableData
{
    DECLARE_STRUCT(FInstancedMeshInteractableData)

    TObjectPtr<AActor> Actor;
    FMeshInstancedSnapshots MeshInstancedSnapshots;
};

// Makes what gameplay scripts choose interactable: single instances of instanced static meshes,
// each carrying a pooled foliage actor with query collision, and whole actors, whose primitive
// components are given a blocking response on the interaction channel under collision snapshots,
// restored when the actor leaves the chosen set. Every call names the complete set; the subsystem
// moves to it. Nothing is saved.
class URZ_InteractionSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_InteractionSubsystem, UWorldSubsystem)

public:
    URZ_InteractionSubsystem() = default;
    ~URZ_InteractionSubsystem() override = default;

    // Makes the foliage actor pool.
    void Initialize(FSubsystemCollectionBase& Collection) override;

    // Exactly the listed instances get foliage actors. The map's indices are normalized in place
    // (clamped to each component's instances, ascending, without duplicates); components missing
    // from it, null or dying lose all their actors. The settings do not change the actors' collision.
    void ApplyCollisionToFoliage(TMap<UInstancedStaticMeshComponent*, FMeshInstancedSnapshots>& MeshInstancedSnapshots,
                                 const FInteractableCollisionSettings& CollisionSettings);
    // Actors that left the list get their collision back; listed actors that are not applied yet
    // get the settings on every visible primitive component that does not block the channel.
    void ApplyCollisionToActor(const TArray<AActor*>& InActorsToApplyCollisionTo, const FInteractableCollisionSettings& CollisionSettings);
    // Keeps, in order, the hits on applied actors and on foliage actors of tracked components.
    void FilterTraceResultByValidSnapshots(TArray<FHitResult>& InOutHitResult) const;
    // The actors whose collision is applied.
    TArray<AActor*> GetActorsWithEnabledCollision() const;

    // The instances of a component that have foliage actors (null when it has none).
    const FMeshInstancedSnapshots* FindMeshInstances(const UInstancedStaticMeshComponent* Component) const;
    URZ_InteractableFoliageActorPool* GetActorPool() const { return ActorPool; }

protected:
    TMap<TObjectPtr<AActor>, FCollisionSnapshots> ActorCollisions;
    // Held weakly: a component collected meanwhile keeps its entry (its key answers null) until the
    // next call returns the entry's actors to the pool.
    TMap<TWeakObjectPtr<UInstancedStaticMeshComponent>, FMeshInstancedSnapshots> MeshInstanceCollisions;
    TObjectPtr<URZ_InteractableFoliageActorPool> ActorPool;

private:
    void RemoveObsoleteMeshEntries(const TMap<UInstancedStaticMeshComponent*, FMeshInstancedSnapshots>& MeshInstancedSnapshots);
    void RevertCollision(const TArray<AActor*>& InActorsToApplyCollisionTo);
    void ShouldModifyCollision(const TArray<AActor*>& InActorsToApplyCollisionTo, int32 Index, const FInteractableCollisionSettings& CollisionSettings);
    static bool IsVisibleComponent(const UPrimitiveComponent* Component);
};
