#pragma once

#include "AI/AITask.h"
#include "AI/PathFollowingComponent.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Navigation/PathPlanTypes.h"
#include "TimerManager.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/WeakObjectPtr.h"

class APawn;
class PurroGridTilePart;
class UTarnwickNavigationComponent;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FTarnwickMoveToTaskSignal);

// Moves a pawn with the grid navigation: 0.2 seconds after activation it plans a path to its move
// request's goal (tile parts, then tiles), hands the plan to the pawn's navigation component and then
// serves the component's re-plan requests. It ends once, with a path-following result that it stores,
// sends to the brain of MessageReceiver as the move-finished message and reports to the component.
// Whoever starts it sets MessageReceiver, NavigationComponent, Pawn, RequestId and MoveRequest (and the
// component's RequestId, ActiveMoveTask and MoveRequest) before activation. Game thread only.
class UTarnwickAITask_MoveTo : public UAITask
{
    DECLARE_CLASS(UTarnwickAITask_MoveTo, UAITask)

public:
    static constexpr float PerformMoveDelay = 0.2f;

    UTarnwickAITask_MoveTo() = default;

    void PerformMove_Internal();
    // Plans both levels from Start into Plan. False when no tile path was stored; OutFinish is then the
    // code the move ends with (Success when the pawn already stands at the goal).
    bool TryFindTilePath(const TSharedPtr<FPathPlan>& Plan, const FVector& Start, EPathFollowingResult::Type& OutFinish);
    // Plans again from Start (the pawn's feet when unset) and restarts the follower on the new plan; a
    // failed plan ends the move Blocked.
    void TryRepath(const TOptional<FVector>& Start);
    // Plans the tiles of NextGridTilePart from Tile into the running plan.
    void PerformMoveToTile(const TSharedPtr<PurroGridTilePart>& NextGridTilePart, const FTarnwickTile& Tile);
    // Ends the task; only the first call of a task's life reports.
    void MoveToTaskFinished(int32 InRequestId, const FPathFollowingResult& InResult);
    void ReleasePathPlan();

    const TSharedPtr<FPathPlan>& GetPathPlan() const { return PathPlan; }
    EPathFollowingResult::Type GetResult() const { return Result; }

    // Declared for scripts to bind; the task raises neither.
    FTarnwickMoveToTaskSignal OnRequestFailed;
    FTarnwickMoveToTaskSignal OnMoveFinished;

    TWeakObjectPtr<AActor> MessageReceiver;
    TWeakObjectPtr<UTarnwickNavigationComponent> NavigationComponent;
    TWeakObjectPtr<APawn> Pawn;
    int32 RequestId = -1;
    FTarnwickMoveRequest MoveRequest;

protected:
    void Activate() override;

private:
    // The goal actor's location becomes the goal; false for a goal actor on its way out.
    bool RefreshMoveGoalLocation();
    void AddStateMessage(const FString& Text) const;
    void Finish(EPathFollowingResult::Type Code);
    FVector PawnFeetLocation() const;

    TSharedPtr<FPathPlan> PathPlan;
    FTimerHandle PerformMoveTimer;
    EPathFollowingResult::Type Result = EPathFollowingResult::Invalid;
    bool bReportedFinish = false;
};
