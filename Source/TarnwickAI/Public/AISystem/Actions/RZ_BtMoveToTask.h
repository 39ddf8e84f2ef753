#pragma once

#include "AI/AITypes.h"
#include "BehaviorTree/BtRuntimeNode.h"
#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class AAIController;
class URZ_BtMoveRequest;

// A leaf task that moves the tree owner's pawn to an actor ("Target") or a point ("Destination")
// through its AI controller's move requests, follows a goal that moves, and writes how the move ended
// to its outputs ("MoveResult", "WasPartialPath", "RequestedDestination"). The move reports its end
// with a gameplay async-ready event naming this node's current signal, so the end of a released move
// is never taken for the running one's. Every run-time failure is the result Failure; nothing is logged.
class URZ_BtMoveToTask : public UBtTask
{
    DECLARE_CLASS(URZ_BtMoveToTask, UBtTask)

public:
    URZ_BtMoveToTask() = default;

    bool ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const override;
    bool CanEnter_Implementation() const override;
    bool CanContinue_Implementation() const override;
    EBtResult Enter_Implementation() override;
    EBtResult Tick_Implementation(double DeltaTime) override;
    bool Cancel_Implementation(EBtExitReason Reason) override;
    void Exit_Implementation(EBtExitReason Reason) override;
    void OnEvent_Implementation(const FBtEvent& Event) override;

    // The running move request; null when none.
    TObjectPtr<URZ_BtMoveRequest> Move;
    // The identity object of the running move's end event.
    TObjectPtr<UObject> MoveSignal;
    // The controller captured at Enter.
    TWeakObjectPtr<AAIController> Controller;

    bool bTrackMovingGoal = true;
    bool bReportPartialAsFailed = false;
    double DestinationMoveTolerance = 0.0;
    bool bMoveFinished = false;
    EBtResult CachedResult = EBtResult::Running;
    bool bWasPartialPath = false;
    int32 MoveResult = 5;
    FVector RequestedDestination = FVector::ZeroVector;

private:
    // The AI controller of the context owner's pawn; null when the owner is no live pawn or has none.
    AAIController* FindController() const;
    // The goal of Request from "Target" or "Destination"; false when neither can be read.
    bool BuildGoal(FAIMoveRequest& Request, bool bTrack) const;
    EBtResult StartMove(AAIController& InController, const FAIMoveRequest& Request);
    EBtResult CurrentResult();
    bool WriteOutputs() const;
    void OnMoveEnded(URZ_BtMoveRequest& Request);
    // Lets go of the running move: it no longer reports to this node and is cancelled.
    void ReleaseOwnedGameplayTask();
};
