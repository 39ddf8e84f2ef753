#include "RZ_InteractionSubsystem.h"

#include "GameFramework/Actor.h"
#include "InteractionLiveness.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/ReflectionBuilder.h"

using RZInteraction::IsAlive;

IMPLEMENT_CLASS(URZ_InteractionSubsystem)
    .Property("ActorCollisions", &ThisClass::ActorCollisions, CPF_Transient | CPF_Protected)
    .Function("ApplyCollisionToActor", &ThisClass::ApplyCollisionToActor, FUNC_BlueprintCallable, {"InActorsToApplyCollisionTo", "CollisionSettings"})
    .Function("GetActorsWithEnabledCollision", &ThisClass::GetActorsWithEnabledCollision, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

namespace
{
bool HoldsOwnBody(const FCollisionSnapshots& Entry)
{
    for (const FCollisionSnapshot& Snapshot : Entry.Snapshots)
    {
        if (Snapshot.AppliedIndices.Contains(INDEX_NONE)) return true;
    }
    return false;
}
}

void URZ_InteractionSubsystem::ApplyCollisionToActor(const TArray<AActor*>& InActorsToApplyCollisionTo, const FInteractableCollisionSettings& CollisionSettings)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractionSubsystem::ApplyCollisionToActor");
    RevertCollision(InActorsToApplyCollisionTo);
    ActorCollisions.Reserve(FMath::Max(ActorCollisions.Num(), InActorsToApplyCollisionTo.Num()));
    for (int32 Index = 0; Index < InActorsToApplyCollisionTo.Num(); ++Index)
    {
        ShouldModifyCollision(InActorsToApplyCollisionTo, Index, CollisionSettings);
    }
}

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
    for (int32 Candidate = Components.Num() - 1; Candidate >= 0; --Candidate)
    {
        if (!IsAlive(Components[Candidate]) || !IsVisibleComponent(Components[Candidate])) Components.RemoveAtSwap(Candidate);
    }
    if (Components.IsEmpty()) return;

    FCollisionSnapshots& Entry = ActorCollisions.FindOrAdd(Actor);
    if (HoldsOwnBody(Entry)) return;
    for (UPrimitiveComponent* Component : Components)
    {
        if (!IsAlive(Component) || CollisionSettings.RespondsToChannel(Component)) continue;
        FCollisionSnapshot* Snapshot = FCollisionSnapshot::TryFindSnapshot(Entry.Snapshots, Component);
        if (!Snapshot) Snapshot = &Entry.Snapshots.Add_GetRef(FCollisionSnapshot::SaveSnapshot(Component));
        Snapshot->ApplyCollisionSettings(CollisionSettings, INDEX_NONE);
    }
}

bool URZ_InteractionSubsystem::IsVisibleComponent(const UPrimitiveComponent* Component)
{
    return Component && Component->IsVisible();
}
