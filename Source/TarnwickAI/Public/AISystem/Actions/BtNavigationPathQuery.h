#pragma once

#include "AI/NavigationSystem.h"
#include "BehaviorTree/BtTypes.h"
#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"

class AAIController;
class UBtRuntimeNode;

// Asks the world's navigation for a path for a behaviour-tree node, asynchronously: the answer decides
// the result (Success for a ready, up-to-date, whole path of more than one point) and is reported to
// the node with the async-ready event naming this object. Answers for another query, or after a
// result, are ignored. Game thread only.
class UBtNavigationPathQuery : public UObject
{
    DECLARE_CLASS(UBtNavigationPathQuery, UObject)

public:
    UBtNavigationPathQuery() = default;

    // Starts the query; false (result Failure) when none could be started.
    bool Start(AAIController* Controller, FVector StartLocation, FVector EndLocation, UBtRuntimeNode* Node);
    // Result Failure; the pending query is forgotten and aborted.
    void Cancel();
    // The result; Failure while running once the navigation is gone.
    EBtResult GetResult() const;
    // The event is this query's async-ready event.
    bool MatchesEvent(const FBtEvent& Event) const;
    int32 GetPendingQueryId() const { return static_cast<int32>(PendingQueryId); }

    TWeakObjectPtr<UBtRuntimeNode> OwnerNode;

private:
    void OnPathFound(uint32 QueryId, ENavigationQueryResult::Type Answer, FNavPathSharedPtr Path);

    TWeakObjectPtr<UNavigationSystemV1> Navigation;
    uint32 PendingQueryId = 0;
    EBtResult Result = EBtResult::Running;
};
