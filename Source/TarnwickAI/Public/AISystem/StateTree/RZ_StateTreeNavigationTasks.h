#pragma once

#include "CoreMinimal.h"
#include "GameplayTasks/GameplayTask.h"
#include "StateTree.h"
#include "UObject/ObjectPtr.h"
#include "UObject/ScriptInterface.h"

class AActor;
class AAIController;
class UPathFollowingComponent;
class URZ_AITask_MoveTo;
class URZ_RequestPathTask;
struct FAIMoveRequest;
struct FStateTreeExecutionContext;

// The defaults of moves that name none (the AI settings of the engine stand-in).
namespace RZ_StateTreeMoveDefaults
{
inline constexpr float AcceptanceRadius = 5.0f;
inline constexpr bool bAllowStrafe = false;
inline constexpr bool bAllowPartialPath = true;
inline constexpr bool bGoalOverlap = true;
}

// The owner of the controller's gameplay tasks: the controller itself, with its own owner interface.
TScriptInterface<IGameplayTaskOwnerInterface> MakeTaskOwnerFromController(AAIController* Controller);
// The first component of the controller that owns gameplay tasks, else the controller itself.
TScriptInterface<IGameplayTaskOwnerInterface> FindTaskOwnerOfController(AAIController& Controller);

// What one run of the find-path node keeps. The runner fills AIController from the tree's context and
// keeps the record (and so the task it holds) alive while the state runs.
struct FStateTreeRZRequestPathInstanceData
{
    DECLARE_STRUCT(FStateTreeRZRequestPathInstanceData)

    TObjectPtr<AAIController> AIController;
    FVector Destination = FVector::ZeroVector;
    TObjectPtr<URZ_RequestPathTask> RequestPathTask;
    TScriptInterface<IGameplayTaskOwnerInterface> TaskOwner;
};

// Plans a grid path for the controller's pawn toward Destination with a request-path task and hands
// the points of its tile path to the pawn's state-tree component. A pawn that already stands at the
// goal succeeds and is handed no points.
struct FStateTree_RZ_PurroFindPath
{
    using FInstanceDataType = FStateTreeRZRequestPathInstanceData;

    EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, FInstanceDataType& Data) const;
    EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, FInstanceDataType& Data, float DeltaTime) const;
    void ExitState(FStateTreeExecutionContext& /*Context*/, FInstanceDataType& /*Data*/) const {}

    // Reuses Existing unless it is gone or ended; none when the pawn has no registered generation data
    // (the task is ended then).
    URZ_RequestPathTask* PrepareRequestPathTask(FStateTreeExecutionContext& Context, FInstanceDataType& Data,
                                                AAIController& Controller, URZ_RequestPathTask* Existing) const;
};

// What one run of the move along handed-over points keeps.
struct FStateTreeRZPurroMoveToInstanceData
{
    DECLARE_STRUCT(FStateTreeRZPurroMoveToInstanceData)

    TObjectPtr<AAIController> AIController;
    TObjectPtr<UPathFollowingComponent> PathFollowingComponent;
    FVector Destination = FVector::ZeroVector;
    float AcceptableRadius = RZ_StateTreeMoveDefaults::AcceptanceRadius;
    bool bAllowPartialPath = RZ_StateTreeMoveDefaults::bAllowPartialPath;
};

// Takes the points the find-path node left on the pawn's state-tree component and has the controller's
// path-following component walk them as a ready-made path; it succeeds once the move is asked for.
struct FStateTree_RZ_PurroMoveTo
{
    using FInstanceDataType = FStateTreeRZPurroMoveToInstanceData;

    EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, FInstanceDataType& Data) const;
    EStateTreeRunStatus Tick(FStateTreeExecutionContext& /*Context*/, FInstanceDataType& /*Data*/, float /*DeltaTime*/) const
    {
        return EStateTreeRunStatus::Running;
    }
    void ExitState(FStateTreeExecutionContext& /*Context*/, FInstanceDataType& /*Data*/) const {}
};

// The outcome of a state-tree move.
struct FMoveToOutputData
{
    DECLARE_STRUCT(FMoveToOutputData)

    FVector Destination = FVector::ZeroVector;
    uint8 MoveResult = 5; // EPathFollowingResult::Invalid
    bool WasPartialPath = false;
};

// What one run of the move-to node keeps; MoveToTask lives across entries of the state.
struct FStateTreeRZMoveToTaskInstanceData
{
    DECLARE_STRUCT(FStateTreeRZMoveToTaskInstanceData)

    TObjectPtr<AAIController> AIController;
    FVector Destination = FVector::ZeroVector;
    TObjectPtr<AActor> TargetActor;
    float AcceptableRadius = RZ_StateTreeMoveDefaults::AcceptanceRadius;
    float DestinationMoveTolerance = 0.0f;
    UClass* FilterClass = nullptr;
    bool bAllowStrafe = RZ_StateTreeMoveDefaults::bAllowStrafe;
    bool bAllowPartialPath = RZ_StateTreeMoveDefaults::bAllowPartialPath;
    bool bTrackMovingGoal = true;
    bool bRequireNavigableEndLocation = true;
    bool bProjectGoalLocation = true;
    bool bReachTestIncludesAgentRadius = RZ_StateTreeMoveDefaults::bGoalOverlap;
    bool bReachTestIncludesGoalRadius = RZ_StateTreeMoveDefaults::bGoalOverlap;
    bool ReportPartialAsFailed = false;
    bool IsPartial = false;
    FMoveToOutputData MoveToOutputData;
    TObjectPtr<URZ_AITask_MoveTo> MoveToTask;
    TScriptInterface<IGameplayTaskOwnerInterface> TaskOwner;
};

// Moves the controller's pawn to Destination (or TargetActor) through one game move task, kept and
// reused across entries of the state; leaving the state cancels a move that still runs.
struct FStateTree_RZ_MoveTo
{
    using FInstanceDataType = FStateTreeRZMoveToTaskInstanceData;

    EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, FInstanceDataType& Data) const;
    void ExitState(FStateTreeExecutionContext& Context, FInstanceDataType& Data) const;
    EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, FInstanceDataType& Data, float DeltaTime) const;

    URZ_AITask_MoveTo* PrepareMoveToTask(FStateTreeExecutionContext& Context, FInstanceDataType& Data, AAIController& Controller,
                                         URZ_AITask_MoveTo* Existing, const FAIMoveRequest& Request) const;
    EStateTreeRunStatus PerformMoveTask(FStateTreeExecutionContext& Context, FInstanceDataType& Data, AAIController& Controller) const;

private:
    static void WriteOutput(FInstanceDataType& Data, uint8 MoveResult);
};
