#pragma once

#include "AI/AITask.h"
#include "AI/AITypes.h"
#include "AI/PathFollowingComponent.h"
#include "Delegates/Delegate.h"
#include "TimerManager.h"

// Moves the AI controller's pawn with a move request: activation asks the controller to move, and the
// path-following component's end of that request ends the task (OnRequestFinished). A request replaced
// by a newer one of the same task goes on; with continuous goal tracking a reached goal actor is moved
// to again on the next tick. Ending the task aborts a move that still runs.
class UAITask_MoveTo : public UAITask
{
    DECLARE_CLASS(UAITask_MoveTo, UAITask)

public:
    UAITask_MoveTo() = default;

    // The controller and the request replace the task's earlier ones.
    void SetUp(AAIController* Controller, const FAIMoveRequest& InMoveRequest);
    // Moves again when the task has a controller (an active task takes a new request this way).
    void ConditionalPerformMove();
    void SetContinuousGoalTracking(bool bEnable) { bUseContinuousTracking = bEnable; }

    EPathFollowingResult::Type GetMoveResult() const { return MoveResult; }
    bool WasMoveSuccessful() const { return MoveResult == EPathFollowingResult::Success; }
    FAIRequestID GetMoveRequestID() const { return MoveRequestID; }
    const FAIMoveRequest& GetMoveRequest() const { return MoveRequest; }
    // The path of the running (or last) request.
    const FNavPathSharedPtr& GetFollowedPath() const { return Path; }

    // Raised when the request ended with Invalid (the controller refused it).
    DECLARE_MULTICAST_DELEGATE(FGenericGameplayTaskDelegate);
    FGenericGameplayTaskDelegate OnRequestFailed;
    // Raised with every other end.
    DECLARE_MULTICAST_DELEGATE_TwoParams(FMoveTaskCompletedSignature, EPathFollowingResult::Type, AAIController*);
    FMoveTaskCompletedSignature OnMoveFinished;

protected:
    void Activate() override;
    void OnDestroy(bool bInOwnerFinished) override;

    virtual void PerformMove();
    // The path-following component ended request RequestID.
    virtual void OnRequestFinished(FAIRequestID RequestID, const FPathFollowingResult& Result);
    // Stops a move that still runs, stores the result, ends the task and raises its event.
    void FinishMoveTask(EPathFollowingResult::Type InResult);
    void ResetObservers();
    void ResetTimers();

    FAIMoveRequest MoveRequest;
    FAIRequestID MoveRequestID = FAIRequestID::InvalidRequest;
    EPathFollowingResult::Type MoveResult = EPathFollowingResult::Invalid;
    bool bUseContinuousTracking = false;
    FNavPathSharedPtr Path;
    FDelegateHandle PathFinishDelegateHandle;
    TWeakObjectPtr<UPathFollowingComponent> ObservedComponent;
    FTimerHandle MoveRetryTimerHandle;
};
