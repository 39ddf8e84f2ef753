/*
 * State tree tasks that move an AI pawn, in two ways. The first is split over two states: one
 * searches a path asynchronously and leaves its points on the pawn's state tree component, and the
 * next takes them from there and passes them to path following, so the search has to come first.
 * The second runs a single move task that finds its own path, can follow a changing destination
 * and reports its result through output data. Tasks are kept in the instance data and reused when
 * a state is entered again.
 */
#include "AISystem/StateTree/RZ_StateTreeNavigationTasks.h"

#include "AIController.h"
#include "AISystem/Components/RZ_StateTreeComponent.h"
#include "Components/ActorComponent.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Character.h"
#include "Navigation/NavGenerationData.h"
#include "Navigation/RZ_PathFollowingComponent.h"
#include "Navigation/RZ_RequestPathTask.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "StateTreeExecutionContext.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_STRUCT(FStateTreeRZRequestPathInstanceData)
    .Property("AIController", &ThisStruct::AIController)
    .Property("Destination", &ThisStruct::Destination)
    .Property("RequestPathTask", &ThisStruct::RequestPathTask);

IMPLEMENT_STRUCT(FStateTreeRZPurroMoveToInstanceData)
    .Property("AIController", &ThisStruct::AIController)
    .Property("PathFollowingComponent", &ThisStruct::PathFollowingComponent)
    .Property("Destination", &ThisStruct::Destination)
    .Property("AcceptableRadius", &ThisStruct::AcceptableRadius)
    .Property("bAllowPartialPath", &ThisStruct::bAllowPartialPath);

IMPLEMENT_STRUCT(FMoveToOutputData)
    .Property("Destination", &ThisStruct::Destination)
    .Property("MoveResult", &ThisStruct::MoveResult)
    .Property("WasPartialPath", &ThisStruct::WasPartialPath);

IMPLEMENT_STRUCT(FStateTreeRZMoveToTaskInstanceData)
    .Property("AIController", &ThisStruct::AIController)
    .Property("Destination", &ThisStruct::Destination)
    .Property("TargetActor", &ThisStruct::TargetActor)
    .Property("AcceptableRadius", &ThisStruct::AcceptableRadius)
    .Property("DestinationMoveTolerance", &ThisStruct::DestinationMoveTolerance)
    .Property("bAllowStrafe", &ThisStruct::bAllowStrafe)
    .Property("bAllowPartialPath", &ThisStruct::bAllowPartialPath)
    .Property("bTrackMovingGoal", &ThisStruct::bTrackMovingGoal)
    .Property("bRequireNavigableEndLocation", &ThisStruct::bRequireNavigableEndLocation)
    .Property("bProjectGoalLocation", &ThisStruct::bProjectGoalLocation)
    .Property("bReachTestIncludesAgentRadius", &ThisStruct::bReachTestIncludesAgentRadius)
    .Property("bReachTestIncludesGoalRadius", &ThisStruct::bReachTestIncludesGoalRadius)
    .Property("ReportPartialAsFailed", &ThisStruct::ReportPartialAsFailed)
    .Property("IsPartial", &ThisStruct::IsPartial)
    .Property("MoveToOutputData", &ThisStruct::MoveToOutputData)
    .Property("MoveToTask", &ThisStruct::MoveToTask);

TScriptInterface<IGameplayTaskOwnerInterface> MakeTaskOwnerFromController(AAIController* Controller)
{
    return TScriptInterface<IGameplayTaskOwnerInterface>(Controller);
}

// Prefers the first component that implements the task owner interface and falls back to the
// controller itself, so there is an owner in every case.
TScriptInterface<IGameplayTaskOwnerInterface> FindTaskOwnerOfController(AAIController& Controller)
{
    for (UActorComponent* Component : Controller.GetComponents())
    {
        if (Component && Cast<IGameplayTaskOwnerInterface>(Component)) return TScriptInterface<IGameplayTaskOwnerInterface>(Component);
    }
    return MakeTaskOwnerFromController(&Controller);
}

namespace
{
// An ended task can still be referenced until it is collected, so a valid pointer alone does not
// mean that the task can be used.
bool IsLiveTask(const UGameplayTask* Task)
{
    return IsValid(Task) && !Task->IsBeingDestroyed();
}
}

// ---- Find path ----

EStateTreeRunStatus FStateTree_RZ_PurroFindPath::EnterState(FStateTreeExecutionContext& Context, FInstanceDataType& Data) const
{
    AAIController* Controller = Data.AIController.Get();
    if (!IsValid(Controller)) return EStateTreeRunStatus::Failed;
    // Must be set before the task is prepared, because a newly created task is initialised with
    // this owner.
    Data.TaskOwner = FindTaskOwnerOfController(*Controller);
    Data.RequestPathTask = PrepareRequestPathTask(Context, Data, *Controller, Data.RequestPathTask.Get());
    URZ_RequestPathTask* Task = Data.RequestPathTask.Get();
    if (!Task)
    {
        Data.RequestPathTask = nullptr;
        return EStateTreeRunStatus::Failed;
    }
    // A reused task that is already active will not activate a second time, so its search is
    // started directly. A new one begins through activation.
    if (Task->IsActive()) Task->FindPathAsync();
    else Task->ReadyForActivation();
    return EStateTreeRunStatus::Running;
}

// Reuses the previous task while it is alive and creates one otherwise. The inputs are written on
// both paths, so a reused task searches with the current destination and pawn, not those of its
// last run.
URZ_RequestPathTask* FStateTree_RZ_PurroFindPath::PrepareRequestPathTask(FStateTreeExecutionContext& /*Context*/, FInstanceDataType& Data,
                                                                         AAIController& Controller, URZ_RequestPathTask* Existing) const
{
    URZ_RequestPathTask* Task = Existing;
    if (!IsLiveTask(Task))
    {
        Task = NewObject<URZ_RequestPathTask>(GetTransientPackage());
        IGameplayTaskOwnerInterface* Owner = Data.TaskOwner.GetInterface();
        Task->InitAITask(Controller, Owner ? *Owner : static_cast<IGameplayTaskOwnerInterface&>(Controller), EAITaskPriority::AutonomousAI);
    }
    if (Task->IsBeingDestroyed()) return Task;
    ACharacter* Character = Cast<ACharacter>(Controller.GetPawn());
    UNavGenerationDataAsset* Asset = UTarnwickNavigationFunctionLibrary::GetNavGridAgent(Character);
    // Without grid data for this character no search is possible. The task is ended so it does not
    // linger, and null makes EnterState fail.
    if (!IsValid(Asset))
    {
        Task->EndTask();
        return nullptr;
    }
    Task->AIController = &Controller;
    Task->CharacterBase = Character;
    Task->GoalLocation = Data.Destination;
    Task->NavGenerationDataAsset = Asset;
    Task->NavController = UTarnwickNavigationFunctionLibrary::GetGridForAgent(Asset, Character);
    return Task;
}

EStateTreeRunStatus FStateTree_RZ_PurroFindPath::Tick(FStateTreeExecutionContext& /*Context*/, FInstanceDataType& Data, float /*DeltaTime*/) const
{
    // An ended task is marked for destruction but keeps its plan until it is collected.
    const URZ_RequestPathTask* Task = Data.RequestPathTask.Get();
    // Waits for the search, then hands its points to the component on the pawn, where the
    // following move state picks them up. A missing task, a search without a usable plan or a pawn
    // lacking that component fails the state.
    if (!Task) return EStateTreeRunStatus::Failed;
    if (!Task->IsFinished()) return EStateTreeRunStatus::Running;
    // A pawn already at its goal has arrived: its plan holds the chain but no tiles to walk.
    const bool bAtGoal = Task->GridResult == EPathPlanRequestResult::Success_AlreadyAtGoal;
    if (!Task->PathPlan.IsValid() && !bAtGoal) return EStateTreeRunStatus::Failed;
    const AAIController* Controller = Data.AIController.Get();
    const APawn* Pawn = IsValid(Controller) ? Controller->GetPawn() : nullptr;
    URZ_StateTreeComponent* Brain = IsValid(Pawn) ? Pawn->FindComponentByClass<URZ_StateTreeComponent>() : nullptr;
    if (!IsValid(Brain) || Brain->IsBeingDestroyed()) return EStateTreeRunStatus::Failed;
    // An already-at-goal result without a valid plan still makes this call, with an empty list,
    // and counts as success.
    Brain->SetPathPoints(Task->PathPlan.IsValid() ? Task->PathPlan.TilePath.GetPathPoints() : TArray<FVector>());
    return EStateTreeRunStatus::Succeeded;
}

// ---- Move along handed-over points ----

EStateTreeRunStatus FStateTree_RZ_PurroMoveTo::EnterState(FStateTreeExecutionContext& /*Context*/, FInstanceDataType& Data) const
{
    AAIController* Controller = Data.AIController.Get();
    Data.PathFollowingComponent = IsValid(Controller) ? Controller->GetPathFollowingComponent() : nullptr;
    UPathFollowingComponent* Following = Data.PathFollowingComponent.Get();
    if (!IsValid(Following)) return EStateTreeRunStatus::Failed;
    FAIMoveRequest Request(Data.Destination);
    Request.AcceptanceRadius = Data.AcceptableRadius;
    Request.bAllowPartialPath = Data.bAllowPartialPath;
    // The route is already known, so path following must neither search again nor adjust the goal
    // to the navigation data; the points are used as they were handed over.
    Request.bUsePathfinding = false;
    Request.bProjectGoalLocation = false;
    Request.bRequireNavigableEndLocation = false;
    Request.bReachTestIncludesAgentRadius = false;
    Request.NavigationFilter = Controller->DefaultNavigationFilterClass;
    const APawn* Pawn = Controller->GetPawn();
    URZ_StateTreeComponent* Brain = IsValid(Pawn) ? Pawn->FindComponentByClass<URZ_StateTreeComponent>() : nullptr;
    if (!IsValid(Brain)) return EStateTreeRunStatus::Failed;
    TArray<FVector> Points;
    // Fills Points with what the path search left on the component. An empty result leaves nothing
    // to follow, so the state fails before a move is requested.
    Brain->ReplaceTrackedArray(Points);
    if (Points.IsEmpty()) return EStateTreeRunStatus::Failed;
    Following->RequestMove(Request, MakeShared<FNavigationPath>(Points));
    // Success here means that the path was handed to path following, not that the pawn has
    // arrived.
    return EStateTreeRunStatus::Succeeded;
}

// ---- Move to ----

void FStateTree_RZ_MoveTo::WriteOutput(FInstanceDataType& Data, uint8 MoveResult)
{
    // Tick calls this when the move ends, when the task is missing and when a new request replaces
    // the current one, so the output reflects the move up to that point.
    Data.MoveToOutputData.Destination = Data.Destination;
    Data.MoveToOutputData.MoveResult = MoveResult;
    Data.MoveToOutputData.WasPartialPath = Data.IsPartial;
}

EStateTreeRunStatus FStateTree_RZ_MoveTo::EnterState(FStateTreeExecutionContext& Context, FInstanceDataType& Data) const
{
    EStateTreeRunStatus Status = EStateTreeRunStatus::Failed;
    if (AAIController* Controller = Data.AIController.Get(); IsValid(Controller))
    {
        Data.TaskOwner = FindTaskOwnerOfController(*Controller);
        Status = PerformMoveTask(Context, Data, *Controller);
    }
    // Looked at after the move was issued, since the task has no path to inspect before that. Tick
    // needs the flag later to decide whether a partial path counts as failure.
    const URZ_AITask_MoveTo* Task = Data.MoveToTask.Get();
    if (Task && Task->GetFollowedPath() && Task->GetFollowedPath()->IsPartial()) Data.IsPartial = true;
    return Status;
}

// Builds a request from the instance data and issues it on a new or reused task. EnterState uses
// it for the first move and Tick for each new one after the destination has shifted.
EStateTreeRunStatus FStateTree_RZ_MoveTo::PerformMoveTask(FStateTreeExecutionContext& Context, FInstanceDataType& Data, AAIController& Controller) const
{
    FAIMoveRequest Request;
    // The controller's default filter applies only when the state names none.
    Request.NavigationFilter = Data.FilterClass ? Data.FilterClass : Controller.DefaultNavigationFilterClass;
    Request.bAllowPartialPath = Data.bAllowPartialPath;
    Request.AcceptanceRadius = Data.AcceptableRadius;
    Request.bCanStrafe = Data.bAllowStrafe;
    Request.bReachTestIncludesAgentRadius = Data.bReachTestIncludesAgentRadius;
    Request.bReachTestIncludesGoalRadius = Data.bReachTestIncludesGoalRadius;
    Request.bRequireNavigableEndLocation = Data.bRequireNavigableEndLocation;
    Request.bProjectGoalLocation = Data.bProjectGoalLocation;
    Request.bUsePathfinding = true;
    // A valid target actor takes precedence over Destination. With tracking on, the request holds
    // the actor itself and path following keeps up with it; with tracking off, its current
    // position is copied once and later movement is ignored.
    if (AActor* Target = Data.TargetActor.Get(); IsValid(Target))
    {
        if (Data.bTrackMovingGoal)
        {
            Request.SetGoalActor(Target);
        }
        else
        {
            const USceneComponent* Root = Target->GetRootComponent();
            Request.SetGoalLocation(Root ? Root->GetComponentLocation() : FVector::ZeroVector);
        }
    }
    else if (!Data.TargetActor)
    {
        Request.SetGoalLocation(Data.Destination);
    }
    // A target that is set but already being destroyed passes neither branch above and leaves the
    // request without a goal. It is rejected here, so the pawn does not walk to Destination
    // instead.
    if (!Request.IsValid()) return EStateTreeRunStatus::Failed;

    Data.MoveToTask = PrepareMoveToTask(Context, Data, Controller, Data.MoveToTask.Get(), Request);
    URZ_AITask_MoveTo* Task = Data.MoveToTask.Get();
    if (!IsLiveTask(Task))
    {
        Data.MoveToTask = nullptr;
        return EStateTreeRunStatus::Failed;
    }
    // A running task takes the new request by performing the move again, while a fresh one starts
    // through activation.
    if (Task->IsActive()) Task->ConditionalPerformMove();
    else Task->ReadyForActivation();
    // The move can be over at once, for example when the pawn already stands at the goal, so the
    // outcome is read here without waiting for a tick.
    if (!Task->IsFinished()) return EStateTreeRunStatus::Running;
    return Task->WasMoveSuccessful() ? EStateTreeRunStatus::Succeeded : EStateTreeRunStatus::Failed;
}

// Creates a task only if there is none yet, and applies the request in both cases. The caller
// checks afterwards whether the returned task is still alive.
URZ_AITask_MoveTo* FStateTree_RZ_MoveTo::PrepareMoveToTask(FStateTreeExecutionContext& /*Context*/, FInstanceDataType& Data, AAIController& Controller,
                                                           URZ_AITask_MoveTo* Existing, const FAIMoveRequest& Request) const
{
    URZ_AITask_MoveTo* Task = Existing;
    if (!Task)
    {
        Task = NewObject<URZ_AITask_MoveTo>(GetTransientPackage());
        IGameplayTaskOwnerInterface* Owner = Data.TaskOwner.GetInterface();
        Task->InitAITask(Controller, Owner ? *Owner : static_cast<IGameplayTaskOwnerInterface&>(Controller), EAITaskPriority::AutonomousAI);
    }
    Task->SetUp(&Controller, Request);
    return Task;
}

void FStateTree_RZ_MoveTo::ExitState(FStateTreeExecutionContext& /*Context*/, FInstanceDataType& Data) const
{
    URZ_AITask_MoveTo* Task = Data.MoveToTask.Get();
    // Leaving the state early must cancel the move, or the pawn would keep walking for a state
    // that is no longer active. A finished task is left alone.
    if (Task && !Task->IsFinished()) Task->ExternalCancel();
}

EStateTreeRunStatus FStateTree_RZ_MoveTo::Tick(FStateTreeExecutionContext& Context, FInstanceDataType& Data, float /*DeltaTime*/) const
{
    URZ_AITask_MoveTo* Task = Data.MoveToTask.Get();
    if (!Task)
    {
        WriteOutput(Data, EPathFollowingResult::Invalid);
        return EStateTreeRunStatus::Failed;
    }
    if (Task->IsFinished())
    {
        // Reaching the end of a partial path counts as failure when ReportPartialAsFailed is set.
        // The output still carries the task's own move result, so the two can differ.
        const bool bSucceeded = Task->WasMoveSuccessful() && !(Data.IsPartial && Data.ReportPartialAsFailed);
        WriteOutput(Data, Task->GetMoveResult());
        return bSucceeded ? EStateTreeRunStatus::Succeeded : EStateTreeRunStatus::Failed;
    }
    AAIController* Controller = Data.AIController.Get();
    // Covers only a moving Destination. A target actor is excluded, as a tracked one is followed
    // through the request itself.
    if (Data.bTrackMovingGoal && !Data.TargetActor && IsValid(Controller))
    {
        const double Tolerance = Data.DestinationMoveTolerance;
        // Squared values avoid a square root. With a tolerance of 50, a shift of 40 gives 1600
        // against 2500 and changes nothing, while a shift of 60 gives 3600 and issues a new move.
        // The distance is measured from the goal of the current request, not from last tick, so
        // slow drift adds up until it passes the limit.
        if (FVector::DistSquared(Data.Destination, Task->GetMoveRequest().GetGoalLocation()) > Tolerance * Tolerance)
        {
            WriteOutput(Data, Task->GetMoveResult());
            return PerformMoveTask(Context, Data, *Controller);
        }
    }
    return EStateTreeRunStatus::Running;
}
