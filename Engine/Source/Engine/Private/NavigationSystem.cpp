/*
 * Keeps a world's default navigation data, the components registered with it, and a queue of path
 * queries answered on the next tick. FindPathAsync queues a query and books one timer call for the
 * whole queue; AnswerPendingQueries then runs FindPath for each and hands the result to its
 * delegate. Begin play broadcasts a process-wide event once per system, and build locks are bits
 * whose release can count a rebuild.
 */
#include "AI/NavigationSystem.h"
#include "AI/NavigationData.h"
#include "Components/ActorComponent.h"

#include "Engine/World.h"
#include "TimerManager.h"

#include <limits>
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ANavigationData)
    .Property("AgentMaxStepHeight", &ThisClass::AgentMaxStepHeight, CPF_Edit)
    .Property("AgentRadius", &ThisClass::AgentRadius, CPF_Edit)
    .Property("AgentHeight", &ThisClass::AgentHeight, CPF_Edit);
IMPLEMENT_CLASS(UNavigationSystemBase);
IMPLEMENT_CLASS(UNavigationSystemV1)
    .Property("bInitialBuildingLocked", &ThisClass::bInitialBuildingLocked, CPF_None);

bool UNavigationSystemBase::ShouldCreateSubsystem(UObject* Outer) const
{
    return GetClass() != UNavigationSystemBase::StaticClass() && Super::ShouldCreateSubsystem(Outer);
}

UNavigationSystemBase::FOnNavigationInitDone& UNavigationSystemBase::OnNavigationInitDone()
{
    static FOnNavigationInitDone Event;
    return Event;
}

void UNavigationSystemV1::AddComponentData(UActorComponent& Component) { NavigationComponents.Add(&Component); }

void UNavigationSystemV1::RemoveComponentData(UActorComponent& Component) { NavigationComponents.Remove(&Component); }

bool UNavigationSystemV1::HasComponentData(const UActorComponent* Component) const
{
    return Component && NavigationComponents.Contains(TWeakObjectPtr<UActorComponent>(const_cast<UActorComponent*>(Component)));
}

UNavigationSystemV1* UNavigationSystemV1::GetCurrent(const UWorld* World)
{
    return World ? World->GetSubsystem<UNavigationSystemV1>() : nullptr;
}

ANavigationData* UNavigationSystemV1::GetDefaultNavDataInstance() const
{
    return MainNavData.Get();
}

void UNavigationSystemV1::SetDefaultNavDataInstance(ANavigationData* NavData)
{
    MainNavData = NavData;
}

ANavigationData* UNavigationSystemV1::GetNavDataForActor(const AActor& /*Actor*/) const
{
    return GetDefaultNavDataInstance();
}

uint32 UNavigationSystemV1::FindPathAsync(const FPathFindingQuery& Query, const FNavPathQueryDelegate& Delegate)
{
    const uint32 Id = NextQueryId;
    // Wraps past zero: after 4294967295 comes 1.
    NextQueryId = NextQueryId == std::numeric_limits<uint32>::max() ? 1 : NextQueryId + 1;
    // Only the query that finds the queue empty books the timer, so ten queries in one frame cost
    // one call. The check must come before the Add below.
    if (PendingQueries.IsEmpty())
    {
        if (UWorld* World = GetWorld()) World->GetTimerManager().SetTimerForNextTick(this, &UNavigationSystemV1::AnswerPendingQueries);
    }
    PendingQueries.Add(FPendingQuery{Id, Query, Delegate});
    return Id;
}

void UNavigationSystemV1::AbortAsyncFindPathRequest(uint32 QueryId)
{
    PendingQueries.RemoveAll([QueryId](const FPendingQuery& Pending) { return Pending.Id == QueryId; });
}

void UNavigationSystemV1::AnswerPendingQueries()
{
    // Moved out first, so a delegate may call FindPathAsync while the loop runs: the new query
    // finds an empty queue, books its own tick and does not disturb the array being walked.
    TArray<FPendingQuery> Answering = MoveTemp(PendingQueries);
    PendingQueries.Reset();
    const ANavigationData* NavData = GetDefaultNavDataInstance();
    for (const FPendingQuery& Pending : Answering)
    {
        const FPathFindingQuery& Query = Pending.Query;
        FNavPathSharedPtr Path = NavData ? NavData->FindPath(Query.StartLocation, Query.EndLocation, Query.FilterClass, Query.Querier.Get()) : nullptr;
        // A path that exists but is not valid also counts as a failure; without navigation data
        // every query fails with a null path.
        const ENavigationQueryResult::Type Result = Path && Path->IsValid() ? ENavigationQueryResult::Success : ENavigationQueryResult::Fail;
        Pending.Delegate.ExecuteIfBound(Pending.Id, Result, Path);
    }
}

void UNavigationSystemV1::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    if (bInitialized) return;
    // Set before the broadcast, so a listener that leads back here does not fire the event twice.
    bInitialized = true;
    OnNavigationInitDone().Broadcast();
}

void UNavigationSystemV1::AddNavigationBuildLock(uint8 Flags)
{
    NavBuildingLockFlags |= Flags;
}

void UNavigationSystemV1::RemoveNavigationBuildLock(uint8 Flags, bool bRebuild)
{
    const bool bWasLocked = IsNavigationBuildingLocked();
    // Clears only the given bits: 3 without 1 leaves 2, so a lock held under another bit stays.
    // The rebuild is counted only by the call that ends the lock.
    NavBuildingLockFlags &= static_cast<uint8>(~Flags);
    if (bWasLocked && !IsNavigationBuildingLocked() && bRebuild) ++NumRebuilds;
}
