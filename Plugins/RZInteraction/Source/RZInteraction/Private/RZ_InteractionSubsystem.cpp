/*
 * Keeps track of what can currently be interacted with, both whole actors and single instances of
 * instanced meshes. Callers pass the complete wanted set each time: what is new gets collision,
 * and what is missing from the set is restored or goes back to the pool. Actors have their own
 * components changed, with the old state saved in ActorCollisions, while instances are represented
 * by pooled actors recorded in MeshInstanceCollisions. The trace filter reads both maps, so its
 * answer reflects the latest apply calls. Initialize must run first, as it creates the pool.
 */
#include "RZ_InteractionSubsystem.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "GameFramework/Actor.h"
#include "InteractionLiveness.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_InteractableFoliage.h"
#include "RZ_InteractableObjectPool.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

using RZInteraction::IsAlive;

IMPLEMENT_CLASS(URZ_InteractionSubsystem)
    .Property("ActorCollisions", &ThisClass::ActorCollisions, CPF_Transient | CPF_Protected)
    .Property("MeshInstanceCollisions", &ThisClass::MeshInstanceCollisions, CPF_Transient | CPF_Protected)
    .Property("ActorPool", &ThisClass::ActorPool, CPF_Transient | CPF_Protected)
    .Function("ApplyCollisionToFoliage", &ThisClass::ApplyCollisionToFoliage, FUNC_BlueprintCallable, {"MeshInstancedSnapshots", "CollisionSettings"})
        .Meta(TEXT("ScriptInOut"), TEXT("MeshInstancedSnapshots"))
    .Function("FilterTraceResultByValidSnapshots", &ThisClass::FilterTraceResultByValidSnapshots, FUNC_BlueprintCallable | FUNC_Const, {"InOutHitResult"})
        .Meta(TEXT("ScriptInOut"), TEXT("InOutHitResult"))
    .Function("ApplyCollisionToActor", &ThisClass::ApplyCollisionToActor, FUNC_BlueprintCallable, {"InActorsToApplyCollisionTo", "CollisionSettings"})
    .Function("GetActorsWithEnabledCollision", &ThisClass::GetActorsWithEnabledCollision, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

namespace
{
// An applied index of INDEX_NONE stands for a component's own body, so finding one shows that
// ShouldModifyCollision has already changed this actor. An entry without snapshots gives false.
bool HoldsOwnBody(const FCollisionSnapshots& Entry)
{
    for (const FCollisionSnapshot& Snapshot : Entry.Snapshots)
    {
        if (Snapshot.AppliedIndices.Contains(INDEX_NONE)) return true;
    }
    return false;
}
}

void URZ_InteractionSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // The subsystem is made the outer because the pool asks its outer for the world to spawn into.
    ActorPool = NewObject<URZ_InteractableFoliageActorPool>(this);
    ActorPool->Setup();
}

void URZ_InteractionSubsystem::ApplyCollisionToFoliage(TMap<UInstancedStaticMeshComponent*, FMeshInstancedSnapshots>& MeshInstancedSnapshots,
                                                       const FInteractableCollisionSettings& CollisionSettings)
{
    URZ_InteractableFoliageActorPool* Pool = ActorPool.Get();
    for (TPair<UInstancedStaticMeshComponent*, FMeshInstancedSnapshots>& Entry : MeshInstancedSnapshots)
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractionSubsystem::ApplyCollisionToFoliage - EnsureFoliageActor");
        UInstancedStaticMeshComponent* Component = Entry.Key;
        // A null or dying component counts as absent: the obsolete pass below drops its entry.
        if (!IsAlive(Component)) continue;
        // Current points into the map, and a later FindOrAdd may move the map's storage, so it
        // must not be kept beyond this pass of the loop.
        FMeshInstancedSnapshots& Current = MeshInstanceCollisions.FindOrAdd(TWeakObjectPtr<UInstancedStaticMeshComponent>(Component));
        // Desired is a reference to the caller's own array, so it shows the result of the
        // normalising call on the next line, and so does the caller's map afterwards.
        TArray<int32>& Desired = Entry.Value.Indices;
        Entry.Value.NormalizeAndClampIndices(Component->GetInstanceCount());
        if (!std::is_sorted(Current.Indices.GetData(), Current.Indices.GetData() + Current.Indices.Num()))
        {
            std::sort(Current.Indices.GetData(), Current.Indices.GetData() + Current.Indices.Num());
        }
        // Both removal steps are given the pool before EnsureFoliageActorToAllIndices is, so
        // actors they hand back can be reused in the same pass.
        Current.RemoveNoLongerDesiredAndReturnActorToPool(Desired, Pool);
        Current.RemoveOutOfRangeIndices(Component, Pool);
        Current.AppendIndicesSorted(Desired);
        Current.EnsureFoliageActorToAllIndices(Component, Pool);
    }
    // Needs the whole map, hence its place after the loop. With A and B held and B and C passed
    // in, the loop adds C and this call drops A; an empty map drops them all.
    RemoveObsoleteMeshEntries(MeshInstancedSnapshots);
}

void URZ_InteractionSubsystem::RemoveObsoleteMeshEntries(const TMap<UInstancedStaticMeshComponent*, FMeshInstancedSnapshots>& MeshInstancedSnapshots)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractionSubsystem::ApplyCollisionToFoliage - Remove obsolete");
    for (auto It = MeshInstanceCollisions.CreateIterator(); It; ++It)
    {
        // The weak key yields null once the component is gone, and such an entry is dropped as
        // well.
        UInstancedStaticMeshComponent* Component = It->Key.Get();
        if (IsAlive(Component) && MeshInstancedSnapshots.Contains(Component)) continue;
        // The actors go back before the entry is removed, because the entry is what records them.
        // Removing through the iterator keeps the walk over the map valid.
        It->Value.ReturnAllActorsToPool(ActorPool.Get());
        It.RemoveCurrent();
    }
}

// Keeps hits on registered actors and on foliage actors whose source component has an entry; the
// remaining hits keep their order. The foliage test is made per component, so the index plays no
// part. A pooled actor has no source component and is filtered out.
void URZ_InteractionSubsystem::FilterTraceResultByValidSnapshots(TArray<FHitResult>& InOutHitResult) const
{
    InOutHitResult.RemoveAll([this](const FHitResult& Hit) {
        AActor* Actor = Hit.GetActor();
        if (!IsAlive(Actor)) return true;
        if (ActorCollisions.Contains(Actor)) return false;
        const ARZ_InteractableFoliage* Foliage = Cast<ARZ_InteractableFoliage>(Actor);
        if (!Foliage) return true;
        UInstancedStaticMeshComponent* Source = nullptr;
        int32 Index = INDEX_NONE;
        Foliage->GetComponentAndIndex(Source, Index);
        return !Source || !MeshInstanceCollisions.Contains(TWeakObjectPtr<UInstancedStaticMeshComponent>(Source));
    });
}

// The const_cast only serves to build the lookup key; the component is not changed. The result is
// null without an entry, and the pointer holds only until the map next changes.
const FMeshInstancedSnapshots* URZ_InteractionSubsystem::FindMeshInstances(const UInstancedStaticMeshComponent* Component) const
{
    return MeshInstanceCollisions.Find(TWeakObjectPtr<UInstancedStaticMeshComponent>(const_cast<UInstancedStaticMeshComponent*>(Component)));
}

void URZ_InteractionSubsystem::ApplyCollisionToActor(const TArray<AActor*>& InActorsToApplyCollisionTo, const FInteractableCollisionSettings& CollisionSettings)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractionSubsystem::ApplyCollisionToActor");
    // Reverting comes first and touches only actors missing from the new list. With A and B held
    // and B and C passed in, A is restored, B keeps its snapshots and C gets new ones.
    RevertCollision(InActorsToApplyCollisionTo);
    ActorCollisions.Reserve(FMath::Max(ActorCollisions.Num(), InActorsToApplyCollisionTo.Num()));
    for (int32 Index = 0; Index < InActorsToApplyCollisionTo.Num(); ++Index)
    {
        ShouldModifyCollision(InActorsToApplyCollisionTo, Index, CollisionSettings);
    }
}

// Returns a copy of the keys, which lets RevertCollision remove map entries while it walks the
// list.
TArray<AActor*> URZ_InteractionSubsystem::GetActorsWithEnabledCollision() const
{
    TArray<AActor*> Actors;
    Actors.Reserve(ActorCollisions.Num());
    for (const TPair<TObjectPtr<AActor>, FCollisionSnapshots>& Entry : ActorCollisions) Actors.Add(Entry.Key.Get());
    return Actors;
}

void URZ_InteractionSubsystem::RevertCollision(const TArray<AActor*>& InActorsToApplyCollisionTo)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractionSubsystem::RevertCollision");
    TArray<AActor*> Leaving = GetActorsWithEnabledCollision();
    Leaving.RemoveAll([&InActorsToApplyCollisionTo](AActor* Actor) { return InActorsToApplyCollisionTo.Contains(Actor); });
    for (AActor* Actor : Leaving)
    {
        if (FCollisionSnapshots* Entry = ActorCollisions.Find(Actor))
        {
            // The snapshots are the record of the original collision, so they are written back
            // before the entry is removed.
            for (FCollisionSnapshot& Snapshot : Entry->Snapshots) Snapshot.RestoreSnapshot();
        }
        ActorCollisions.Remove(Actor);
    }
}

void URZ_InteractionSubsystem::ShouldModifyCollision(const TArray<AActor*>& InActorsToApplyCollisionTo, int32 Index,
                                                     const FInteractableCollisionSettings& CollisionSettings)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractionSubsystem::ShouldModifyCollision");
    AActor* Actor = InActorsToApplyCollisionTo[Index];
    if (!IsAlive(Actor)) return;

    TArray<UPrimitiveComponent*> Components;
    Actor->GetComponents(Components);
    // Walks backwards because RemoveAtSwap fills the gap with the last element, which has then
    // been checked already. Removing b from a, b, c moves c into its place, and the walk goes on
    // with a.
    for (int32 Candidate = Components.Num() - 1; Candidate >= 0; --Candidate)
    {
        if (!IsAlive(Components[Candidate]) || !IsVisibleComponent(Components[Candidate])) Components.RemoveAtSwap(Candidate);
    }
    // Leaving before FindOrAdd means an actor without a visible component gets no entry, so the
    // trace filter does not accept it through ActorCollisions.
    if (Components.IsEmpty()) return;

    // The entry is made even if every component turns out to block the channel already. It then
    // holds no snapshots and has nothing to restore, but it still lets the actor's hits pass the
    // filter.
    FCollisionSnapshots& Entry = ActorCollisions.FindOrAdd(Actor);
    if (HoldsOwnBody(Entry)) return;
    for (UPrimitiveComponent* Component : Components)
    {
        // A component that already blocks the channel needs no change and therefore no snapshot.
        if (!IsAlive(Component) || CollisionSettings.RespondsToChannel(Component)) continue;
        FCollisionSnapshot* Snapshot = FCollisionSnapshot::TryFindSnapshot(Entry.Snapshots, Component);
        // The state must be saved before the settings are applied, or the changed collision would
        // be recorded as the original. The pointer leads into the array and is used before the
        // next element is added.
        if (!Snapshot) Snapshot = &Entry.Snapshots.Add_GetRef(FCollisionSnapshot::SaveSnapshot(Component));
        Snapshot->ApplyCollisionSettings(CollisionSettings, INDEX_NONE);
    }
}

// Null counts as not visible.
bool URZ_InteractionSubsystem::IsVisibleComponent(const UPrimitiveComponent* Component)
{
    return Component && Component->IsVisible();
}
