/*
 * Runs one asynchronous navigation path search and reports whether a complete path exists, without
 * keeping the path. Start sends the query, OnPathFound turns the answer into Success or Failure
 * and sends the owner node an event, and the node checks it with MatchesEvent and reads GetResult.
 * PendingQueryId ties an answer to its query.
 */
#include "AISystem/Actions/BtNavigationPathQuery.h"

#include "AIController.h"
#include "AISystem/Actions/BtGameplayAsyncEvents.h"
#include "BehaviorTree/BtRuntimeNode.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UBtNavigationPathQuery)
    .Function("Start", &UBtNavigationPathQuery::Start, FUNC_BlueprintCallable, {"Controller", "StartLocation", "EndLocation", "Node"})
    .Function("Cancel", &UBtNavigationPathQuery::Cancel, FUNC_BlueprintCallable, {})
    .Function("GetResult", &UBtNavigationPathQuery::GetResult, FUNC_BlueprintCallable | FUNC_BlueprintPure, {})
    .Function("MatchesEvent", &UBtNavigationPathQuery::MatchesEvent, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Event"});

bool UBtNavigationPathQuery::Start(AAIController* Controller, FVector StartLocation, FVector EndLocation, UBtRuntimeNode* Node)
{
    UNavigationSystemV1* System = IsValid(Controller) ? UNavigationSystemV1::GetCurrent(Controller->GetWorld()) : nullptr;
    OwnerNode = Node;
    if (!System)
    {
        // Stored as well as returned, so GetResult agrees with the false from Start.
        Result = EBtResult::Failure;
        return false;
    }
    Navigation = System;
    Result = EBtResult::Running;
    FPathFindingQuery Query;
    Query.StartLocation = StartLocation;
    Query.EndLocation = EndLocation;
    Query.FilterClass = Controller->DefaultNavigationFilterClass;
    Query.Querier = Controller;
    PendingQueryId = System->FindPathAsync(Query, FNavPathQueryDelegate::CreateUObject(this, &UBtNavigationPathQuery::OnPathFound));
    return true;
}

void UBtNavigationPathQuery::Cancel()
{
    // Overwrites even an earlier Success. A late answer is then dropped, because the result is no
    // longer Running and the pending id is 0, which here means no query.
    Result = EBtResult::Failure;
    if (UNavigationSystemV1* System = Navigation.Get(); System && PendingQueryId != 0) System->AbortAsyncFindPathRequest(PendingQueryId);
    PendingQueryId = 0;
}

EBtResult UBtNavigationPathQuery::GetResult() const
{
    // If the navigation system has gone, no answer will come, so a query still marked Running
    // reads as failed.
    return Result == EBtResult::Running && !Navigation.IsValid() ? EBtResult::Failure : Result;
}

bool UBtNavigationPathQuery::MatchesEvent(const FBtEvent& Event) const
{
    return UBtGameplayAsyncEvents::Matches(Event, this);
}

void UBtNavigationPathQuery::OnPathFound(uint32 QueryId, ENavigationQueryResult::Type Answer, FNavPathSharedPtr Path)
{
    if (QueryId != PendingQueryId || Result != EBtResult::Running) return;
    PendingQueryId = 0;
    // A path must reach the goal and have at least two points; a single-point path counts as
    // failure even when the query itself succeeded.
    const bool bWhole = Path && Path->IsUpToDate() && Path->IsReady() && !Path->IsPartial() && Path->GetPathPoints().Num() > 1;
    Result = Answer == ENavigationQueryResult::Success && bWhole ? EBtResult::Success : EBtResult::Failure;
    // Sent last, so a node that reacts at once already reads the final result.
    UBtGameplayAsyncEvents::Send(OwnerNode.Get(), this);
}
