/*
 * Watches a queue of actors for mesh components that are new or whose instance count has changed,
 * and asks the bound delegate to refresh those actors. The queue is walked on one call in a
 * hundred and within a deadline; its cursor and ResumeComponentIndex hold the place when time runs
 * out. BoundMeshComponents remembers the last count seen for each component.
 */
#include "MeshBlendPooledActors.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "Components/MeshComponent.h"
#include "GameFramework/Actor.h"
#include "MeshBlendNames.h"
#include "MeshBlendShared.h"
#include "MeshBlendTags.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FMeshBlendPooledActors).Property("BoundMeshComponents", &ThisStruct::BoundMeshComponents);

void FMeshBlendPooledActors::AddActor(AActor* Actor)
{
    if (!Actor) return;
    const TWeakObjectPtr<AActor> Weak(Actor);
    if (ActorQueue.ContainsByPredicate([&Weak](const TWeakObjectPtr<AActor>& Queued) { return Queued == Weak; })) return;
    ActorQueue.Enqueue(Weak);
}

void FMeshBlendPooledActors::Reset()
{
    FrameCounter = 0;
    ResumeComponentIndex = 0;
    ActorQueue.Empty();
    BoundMeshComponents.Empty();
}

bool FMeshBlendPooledActors::ProcessActorQueue(double Deadline)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("FMeshBlendPooledActors::ProcessActorQueue");
    // After a Reset the first 99 calls return at once and the hundredth walks the queue. A walk
    // cut short by the deadline goes on at the next hundredth call.
    FrameCounter = (FrameCounter + 1) % 100;
    if (FrameCounter != 0) return true;
    for (;;)
    {
        if (ActorQueue.IsWalkEnded())
        {
            ActorQueue.ResetCursor();
            return true;
        }
        AActor* Actor = ActorQueue.TakeNext().Get();
        if (!Actor)
        {
            ActorQueue.RemoveCurrent();
            continue;
        }
        if (CheckIfActorShouldUpdate(Actor, Deadline))
        {
            TRACE_CPUPROFILER_EVENT_SCOPE_STR("OnRefreshActor");
            OnRefreshActor.ExecuteIfBound(Actor);
        }
        if (FMeshBlendShared::IsPastDeadline(Deadline))
        {
            // The same actor comes up again, since its component walk may have stopped halfway at
            // ResumeComponentIndex.
            ActorQueue.StepBack();
            return false;
        }
    }
}

bool FMeshBlendPooledActors::CheckIfActorShouldUpdate(AActor* Actor, double Deadline)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("FMeshBlendPooledActors::CheckIfActorShouldUpdate");
    bool bResult = false;
    const TArray<TObjectPtr<UActorComponent>>& Components = Actor->GetComponents();
    for (int32 Index = ResumeComponentIndex; Index < Components.Num(); ++Index)
    {
        if (FMeshBlendShared::IsPastDeadline(Deadline))
        {
            ResumeComponentIndex = Index;
            return bResult;
        }
        // The call stands to the left of the or, so the component's count is recorded even when
        // bResult is already true.
        if (UMeshComponent* Mesh = Cast<UMeshComponent>(Components[Index].Get())) bResult = CheckMeshComponent(Mesh) || bResult;
    }
    ResumeComponentIndex = 0;
    return bResult;
}

bool FMeshBlendPooledActors::CheckMeshComponent(UMeshComponent* Component)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("FMeshBlendPooledActors::CheckMeshComponent");
    const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Component);
    const int32 Count = Instanced ? Instanced->GetInstanceCount() : 1;
    const TWeakObjectPtr<UMeshComponent> Key(Component);
    int32* Seen = BoundMeshComponents.Find(Key);
    if (!Seen)
    {
        BoundMeshComponents.Add(Key, Count);
        // A component that already carries the tag has its values and needs no refresh at first
        // sight.
        return !Component->ComponentHasTag(MeshBlendNames::AutoBlendHasPrimitiveData);
    }
    if (*Seen == Count) return false;
    *Seen = Count;
    // ActivateActor skips a component while it has this tag, so the tag must go before the new
    // instances can get ids.
    MeshBlendTags::RemoveSwapping(Component->ComponentTags, MeshBlendNames::AutoBlendHasPrimitiveData);
    return true;
}
