/*
 * Runs one AI move as a task: the stored request goes to the controller, the end of the move comes
 * back through the path following component's finish broadcast, and the task ends by firing one of
 * two delegates. SetUp has to come before Activate, because PerformMove works from the controller
 * and request it stores. MoveRequestID ties incoming broadcasts to the move this task started.
 * With continuous tracking towards an actor, a success schedules another move for the next tick
 * instead of ending the task.
 */
#include "AI/AITask_MoveTo.h"
#include "AI/AISystem.h"
#include "AI/NavigationQueryFilter.h"

#include "AIController.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UAITask_MoveTo);

IMPLEMENT_CLASS(UAISystem)
    .Property("AcceptanceRadius", &ThisClass::AcceptanceRadius)
    .Property("bFinishMoveOnGoalOverlap", &ThisClass::bFinishMoveOnGoalOverlap)
    .Property("bAcceptPartialPaths", &ThisClass::bAcceptPartialPaths)
    .Property("bAllowStrafing", &ThisClass::bAllowStrafing);

IMPLEMENT_CLASS(UNavigationQueryFilter);

void UAITask_MoveTo::SetUp(AAIController* Controller, const FAIMoveRequest& InMoveRequest)
{
    OwnerController = Controller;
    MoveRequest = InMoveRequest;
}

void UAITask_MoveTo::Activate()
{
    Super::Activate();
    PerformMove();
}

void UAITask_MoveTo::ConditionalPerformMove()
{
    // This runs from the next-tick timer, and the task may have finished or the controller gone
    // since it was set.
    if (OwnerController.IsValid() && !IsFinished()) PerformMove();
}

void UAITask_MoveTo::PerformMove()
{
    AAIController* Controller = OwnerController.Get();
    // The old binding goes before a new one is added, or a repeated move would be reported twice.
    ResetObservers();
    ResetTimers();
    if (!Controller)
    {
        FinishMoveTask(EPathFollowingResult::Invalid);
        return;
    }
    FNavPathSharedPtr FollowedPath;
    const FPathFollowingRequestResult Answer = Controller->MoveTo(MoveRequest, &FollowedPath);
    switch (Answer.Code)
    {
    case EPathFollowingRequestResult::Failed:
        FinishMoveTask(EPathFollowingResult::Invalid);
        break;
    case EPathFollowingRequestResult::AlreadyAtGoal:
        // The ID is stored before the handler is called by hand, since the handler drops results
        // with any other ID.
        MoveRequestID = Answer.MoveId;
        OnRequestFinished(Answer.MoveId, FPathFollowingResult(EPathFollowingResult::Success, FPathFollowingResultFlags::AlreadyAtGoal));
        break;
    case EPathFollowingRequestResult::RequestSuccessful:
        MoveRequestID = Answer.MoveId;
        Path = FollowedPath;
        if (UPathFollowingComponent* Following = Controller->GetPathFollowingComponent())
        {
            ObservedComponent = Following;
            PathFinishDelegateHandle = Following->OnRequestFinished.AddUObject(this, &UAITask_MoveTo::OnRequestFinished);
        }
        break;
    }
}

void UAITask_MoveTo::OnRequestFinished(FAIRequestID RequestID, const FPathFollowingResult& Result)
{
    if (!(RequestID == MoveRequestID)) return;
    // RequestMove ends a running move as Aborted with NewRequest, which becomes UserAbort |
    // NewRequest here; the task then stays active.
    if (Result.HasFlag(FPathFollowingResultFlags::UserAbort) && Result.HasFlag(FPathFollowingResultFlags::NewRequest) &&
        !Result.HasFlag(FPathFollowingResultFlags::ForcedScript))
    {
        return;
    }
    // Cleared first, so that FinishMoveTask finds no move of its own left to abort.
    MoveRequestID = FAIRequestID::InvalidRequest;
    UWorld* World = GetWorld();
    if (bUseContinuousTracking && MoveRequest.IsMoveToActorRequest() && Result.IsSuccess() && World)
    {
        MoveRetryTimerHandle = World->GetTimerManager().SetTimerForNextTick(this, &UAITask_MoveTo::ConditionalPerformMove);
        return;
    }
    FinishMoveTask(Result.Code);
}

void UAITask_MoveTo::FinishMoveTask(EPathFollowingResult::Type InResult)
{
    AAIController* Controller = OwnerController.Get();
    UPathFollowingComponent* Following = Controller ? Controller->GetPathFollowingComponent() : nullptr;
    if (MoveRequestID.IsValid() && Following && Following->GetStatus() != EPathFollowingStatus::Idle)
    {
        // Unbound before the abort, whose broadcast would otherwise re-enter OnRequestFinished and
        // finish the task twice.
        ResetObservers();
        Following->AbortMove(*this, FPathFollowingResultFlags::OwnerFinished, MoveRequestID);
    }
    MoveResult = InResult;
    EndTask();
    // Blocked and Aborted also go to OnMoveFinished; only Invalid counts as a failed request.
    if (InResult == EPathFollowingResult::Invalid) OnRequestFailed.Broadcast();
    else OnMoveFinished.Broadcast(InResult, Controller);
}

void UAITask_MoveTo::OnDestroy(bool bInOwnerFinished)
{
    Super::OnDestroy(bInOwnerFinished);
    // Here too the binding goes before AbortMove broadcasts.
    ResetObservers();
    ResetTimers();
    AAIController* Controller = OwnerController.Get();
    UPathFollowingComponent* Following = Controller ? Controller->GetPathFollowingComponent() : nullptr;
    if (MoveRequestID.IsValid() && Following && Following->GetStatus() != EPathFollowingStatus::Idle)
    {
        Following->AbortMove(*this, FPathFollowingResultFlags::OwnerFinished, MoveRequestID);
    }
}

void UAITask_MoveTo::ResetObservers()
{
    if (UPathFollowingComponent* Following = ObservedComponent.Get())
    {
        Following->OnRequestFinished.Remove(PathFinishDelegateHandle);
    }
    ObservedComponent = nullptr;
    PathFinishDelegateHandle = FDelegateHandle();
}

void UAITask_MoveTo::ResetTimers()
{
    if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(MoveRetryTimerHandle);
}
