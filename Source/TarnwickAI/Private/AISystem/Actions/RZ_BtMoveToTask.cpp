/*
 * Moves the pawn to a target actor or a location and reports the outcome to the behavior tree.
 * Enter gathers the options and hands a request to StartMove, which Tick calls again when the goal
 * changes. OnMoveEnded stores the outcome and sends an event carrying MoveSignal; OnEvent then
 * completes the node. CurrentResult is the common place where the outcome is decided and the
 * outputs are written, once per move. Cancel and Exit both drop the running move through
 * ReleaseOwnedGameplayTask.
 */
#include "AISystem/Actions/RZ_BtMoveToTask.h"

#include "AI/AISystem.h"
#include "AI/NavigationQueryFilter.h"
#include "AIController.h"
#include "AISystem/Actions/BtGameplayAsyncEvents.h"
#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDeclarations.h"
#include "BehaviorTree/BtProviders.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Pawn.h"
#include "AISystem/Actions/RZ_BtMoveRequest.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(URZ_BtMoveToTask)
    .Property("Move", &ThisClass::Move)
    .Property("MoveSignal", &ThisClass::MoveSignal)
    .Property("Controller", &ThisClass::Controller);

namespace
{
const FName TargetInput(TEXT("Target"));
const FName DestinationInput(TEXT("Destination"));
const FName AcceptableRadiusInput(TEXT("AcceptableRadius"));
const FName ToleranceInput(TEXT("DestinationMoveTolerance"));
const FName FilterInput(TEXT("Filter"));
const FName AllowStrafeInput(TEXT("AllowStrafe"));
const FName AllowPartialPathInput(TEXT("AllowPartialPath"));
const FName TrackMovingGoalInput(TEXT("TrackMovingGoal"));
const FName RequireNavigableEndInput(TEXT("RequireNavigableEndLocation"));
const FName ProjectGoalInput(TEXT("ProjectGoalLocation"));
const FName AgentRadiusInput(TEXT("ReachTestIncludesAgentRadius"));
const FName GoalRadiusInput(TEXT("ReachTestIncludesGoalRadius"));
const FName ReportPartialInput(TEXT("ReportPartialAsFailed"));
const FName MoveResultOutput(TEXT("MoveResult"));
const FName WasPartialPathOutput(TEXT("WasPartialPath"));
const FName RequestedDestinationOutput(TEXT("RequestedDestination"));

// One expected binding: a bound provider must have this type, and the outputs, marked bWritable,
// must also accept writes.
struct FInputRule
{
    FName Name;
    EBtValueType Type;
    bool bWritable;
};

// Every input of the node in the order its declaration is checked.
const FInputRule InputRules[] = {
    {TargetInput, EBtValueType::Actor, false},
    {DestinationInput, EBtValueType::Vector, false},
    {AcceptableRadiusInput, EBtValueType::Float, false},
    {ToleranceInput, EBtValueType::Float, false},
    {FilterInput, EBtValueType::Class, false},
    {AllowStrafeInput, EBtValueType::Bool, false},
    {AllowPartialPathInput, EBtValueType::Bool, false},
    {TrackMovingGoalInput, EBtValueType::Bool, false},
    {RequireNavigableEndInput, EBtValueType::Bool, false},
    {ProjectGoalInput, EBtValueType::Bool, false},
    {AgentRadiusInput, EBtValueType::Bool, false},
    {GoalRadiusInput, EBtValueType::Bool, false},
    {ReportPartialInput, EBtValueType::Bool, false},
    {MoveResultOutput, EBtValueType::Int, true},
    {WasPartialPathOutput, EBtValueType::Bool, true},
    {RequestedDestinationOutput, EBtValueType::Vector, true},
};

bool IsLiveActor(const AActor* Actor)
{
    return IsValid(Actor) && !Actor->IsActorBeingDestroyed();
}

bool IsPartial(const FNavPathSharedPtr& Path)
{
    return Path && Path->IsPartial();
}

// Returns null both for an unbound input and for one bound to another provider type; IsBound tells
// the two apart where that matters.
template <typename TProvider>
const TProvider* BoundAs(const UBtRuntimeNode& Node, FName Name)
{
    const UBtNodeDefinition* Declaration = Node.GetDeclaration();
    return Declaration ? Cast<TProvider>(Declaration->GetProvider(Name)) : nullptr;
}

bool IsBound(const UBtRuntimeNode& Node, FName Name)
{
    const UBtNodeDefinition* Declaration = Node.GetDeclaration();
    return Declaration && Declaration->GetProvider(Name) != nullptr;
}

// The class input: unbound keeps Class as it is; bound, it must be a class provider that reads a
// navigation filter class (or none).
bool ReadFilter(const UBtRuntimeNode& Node, TSubclassOf<UObject>& Class)
{
    if (!IsBound(Node, FilterInput)) return true;
    const UBtClassProvider* Provider = BoundAs<UBtClassProvider>(Node, FilterInput);
    if (!Provider || !Provider->Read(Node.GetInputs(), Class)) return false;
    return !Class || Class.Get()->IsChildOf(UNavigationQueryFilter::StaticClass());
}

// Wraps the shared uint8 reader for plain bools. An unbound input succeeds with Value unchanged,
// and a failed read leaves Value alone.
bool ReadBool(const UBtRuntimeNode& Node, FName Name, bool& Value)
{
    uint8 Read = Value ? 1 : 0;
    if (!BtReadBoolInput(&Node, Name, Read)) return false;
    Value = Read != 0;
    return true;
}
}

bool URZ_BtMoveToTask::ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const
{
    const bool bTarget = Declaration && Declaration->GetProvider(TargetInput);
    const bool bDestination = Declaration && Declaration->GetProvider(DestinationInput);
    // Equal means both bound or neither. A null declaration makes both false and so returns here,
    // which is why the loop below can use Declaration without a check.
    if (bTarget == bDestination)
    {
        Error = TEXT("MoveTo requires exactly one of Target or Destination.");
        return false;
    }
    for (const FInputRule& Rule : InputRules)
    {
        const UBtProvider* Provider = Declaration->GetProvider(Rule.Name);
        // An unbound input passes, as only the goal is mandatory.
        if (Provider && (Provider->GetValueType() != Rule.Type || (Rule.bWritable && !Provider->IsWritable())))
        {
            Error = FString::Printf(TEXT("MoveTo: invalid provider for %s."), *Rule.Name.ToString());
            return false;
        }
    }
    return true;
}

AAIController* URZ_BtMoveToTask::FindController() const
{
    const UBtContext* Context = GetContext();
    const APawn* Pawn = Context ? Cast<APawn>(Context->Owner.Get()) : nullptr;
    return IsLiveActor(Pawn) ? Cast<AAIController>(Pawn->GetController()) : nullptr;
}

// Writes just the goal into Request and leaves its other options alone, so Tick can apply it to a
// copy of the running request. With bTrack the goal is the actor itself; without it, the place
// where the actor stands now. False means that no usable goal could be read.
bool URZ_BtMoveToTask::BuildGoal(FAIMoveRequest& Request, bool bTrack) const
{
    if (const UBtActorProvider* Target = BoundAs<UBtActorProvider>(*this, TargetInput))
    {
        AActor* Actor = nullptr;
        if (!Target->Read(GetInputs(), Actor) || !IsLiveActor(Actor)) return false;
        if (bTrack) Request.SetGoalActor(Actor);
        else Request.SetGoalLocation(Actor->GetRootComponent() ? Actor->GetActorLocation() : FVector::ZeroVector);
    }
    else
    {
        const UBtVectorProvider* Destination = BoundAs<UBtVectorProvider>(*this, DestinationInput);
        FVector Location;
        if (!Destination || !Destination->Read(GetInputs(), Location)) return false;
        Request.SetGoalLocation(Location);
    }
    return Request.IsValid();
}

// Builds a throwaway request to test that a controller and a goal exist; the options are not read
// until Enter.
bool URZ_BtMoveToTask::CanEnter_Implementation() const
{
    FAIMoveRequest Request;
    return FindController() && BuildGoal(Request, true);
}

// The controller taken in Enter must still possess the pawn, so a change of possession stops the
// move. A bound target must still read as a live actor; a bound destination is not read here.
bool URZ_BtMoveToTask::CanContinue_Implementation() const
{
    const AAIController* Captured = Controller.Get();
    const UBtContext* Context = GetContext();
    const APawn* Pawn = Context ? Cast<APawn>(Context->Owner.Get()) : nullptr;
    if (!Captured || !Pawn || Pawn->GetController() != Captured) return false;
    if (const UBtActorProvider* Target = BoundAs<UBtActorProvider>(*this, TargetInput))
    {
        AActor* Actor = nullptr;
        return Target->Read(GetInputs(), Actor) && IsLiveActor(Actor);
    }
    return true;
}

EBtResult URZ_BtMoveToTask::Enter_Implementation()
{
    AAIController* Found = FindController();
    Controller = Found;
    // Reset on each entry, because an unbound input keeps the value already there and would
    // otherwise inherit it from the node's previous run.
    bTrackMovingGoal = true;
    bReportPartialAsFailed = false;
    DestinationMoveTolerance = 0.0;
    if (!Found) return EBtResult::Failure;

    // Project-wide AI settings supply most of the defaults; the reads below replace those whose
    // input is bound.
    const UAISystem* Settings = GetDefault<UAISystem>();
    double AcceptableRadius = Settings->AcceptanceRadius;
    TSubclassOf<UObject> Filter;
    bool bAllowStrafe = Settings->bAllowStrafing;
    bool bAllowPartialPath = Settings->bAcceptPartialPaths;
    bool bRequireNavigableEnd = true;
    bool bProjectGoal = true;
    bool bAgentRadius = Settings->bFinishMoveOnGoalOverlap;
    bool bGoalRadius = Settings->bFinishMoveOnGoalOverlap;
    // The chain stops at the first input that fails to read, and the node then fails without
    // starting a move.
    const bool bRead = BtReadFloatInput(this, AcceptableRadiusInput, AcceptableRadius) &&
                       BtReadFloatInput(this, ToleranceInput, DestinationMoveTolerance) && ReadFilter(*this, Filter) &&
                       ReadBool(*this, AllowStrafeInput, bAllowStrafe) && ReadBool(*this, AllowPartialPathInput, bAllowPartialPath) &&
                       ReadBool(*this, TrackMovingGoalInput, bTrackMovingGoal) && ReadBool(*this, RequireNavigableEndInput, bRequireNavigableEnd) &&
                       ReadBool(*this, ProjectGoalInput, bProjectGoal) && ReadBool(*this, AgentRadiusInput, bAgentRadius) &&
                       ReadBool(*this, GoalRadiusInput, bGoalRadius) && ReadBool(*this, ReportPartialInput, bReportPartialAsFailed);
    // Tick squares the tolerance, so -50 would behave like 50 if it were let through.
    if (!bRead || DestinationMoveTolerance < 0.0) return EBtResult::Failure;

    FAIMoveRequest Request;
    Request.bUsePathfinding = true;
    Request.bAllowPartialPath = bAllowPartialPath;
    Request.bCanStrafe = bAllowStrafe;
    Request.bRequireNavigableEndLocation = bRequireNavigableEnd;
    Request.bProjectGoalLocation = bProjectGoal;
    Request.bReachTestIncludesAgentRadius = bAgentRadius;
    Request.bReachTestIncludesGoalRadius = bGoalRadius;
    Request.AcceptanceRadius = static_cast<float>(AcceptableRadius);
    // An unbound or empty filter falls back to the controller's own default.
    Request.NavigationFilter = Filter ? Filter.Get() : Found->DefaultNavigationFilterClass;
    if (!BuildGoal(Request, bTrackMovingGoal)) return EBtResult::Failure;
    return StartMove(*Found, Request);
}

// Starts a move from a clean state, both on entry and when Tick finds a new goal. The old request
// is released first, so its end cannot be taken for the end of the new one.
EBtResult URZ_BtMoveToTask::StartMove(AAIController& InController, const FAIMoveRequest& Request)
{
    ReleaseOwnedGameplayTask();
    bMoveFinished = false;
    CachedResult = EBtResult::Running;
    bWasPartialPath = false;
    MoveResult = EPathFollowingResult::Invalid;
    RequestedDestination = Request.GetDestination();

    URZ_BtMoveRequest* Started = NewObject<URZ_BtMoveRequest>(GetTransientPackage());
    Started->InitAITask(InController, InController, EAITaskPriority::AutonomousAI);
    Started->SetUp(&InController, Request);
    Move = Started;
    // Each move gets its own signal object, so an event still under way from an earlier move no
    // longer matches in OnEvent.
    MoveSignal = NewObject<UBtGameplayAsyncSignal>(this);
    // The owner, the callback, Move and MoveSignal are all set before activation, because the task
    // may finish inside ReadyForActivation. OnMoveEnded would otherwise not be called or would
    // reject the request.
    Started->OwnerNode = this;
    Started->OnEnded.BindUObject(this, &URZ_BtMoveToTask::OnMoveEnded);
    Started->ReadyForActivation();
    RecordDebugValue(TEXT("Destination"),
                     FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), RequestedDestination.X, RequestedDestination.Y, RequestedDestination.Z));
    // Reports a move that finished during activation at once, for example when the pawn already
    // stands at the goal.
    return CurrentResult();
}

// Records the outcome and signals the node, but does not complete it here; that is left to OnEvent
// or the next Tick, whichever comes first.
void URZ_BtMoveToTask::OnMoveEnded(URZ_BtMoveRequest& Request)
{
    // Ignores a request that has been replaced or released since.
    if (Request.OwnerNode.Get() != this || Move.Get() != &Request) return;
    // Combines what the request remembered with a look at its present path, so a partial path
    // counts whichever way it was noticed.
    bWasPartialPath = Request.WasPartialPath() || IsPartial(Request.GetFollowedPath());
    bMoveFinished = true;
    MoveResult = Request.GetMoveResult();
    UBtGameplayAsyncEvents::Send(this, MoveSignal.Get());
}

// While the move runs this only watches it. The first call after its end writes the outputs and
// caches the verdict, so later calls from Tick or OnEvent neither write again nor change it.
EBtResult URZ_BtMoveToTask::CurrentResult()
{
    if (CachedResult != EBtResult::Running) return CachedResult;
    if (!bMoveFinished)
    {
        URZ_BtMoveRequest* Running = Move.Get();
        // A request that vanished without calling OnMoveEnded will bring no result, so it counts
        // as failure.
        if (!IsValid(Running) || Running->IsBeingDestroyed()) return EBtResult::Failure;
        // Sampled on each call because the path can be replaced during the move; the request keeps
        // the mark after that.
        if (IsPartial(Running->GetFollowedPath())) Running->bWasPartialPath = 1;
        return EBtResult::Running;
    }
    const bool bWritten = WriteOutputs();
    // A move that arrived over a partial path has result Success, yet fails the node when
    // bReportPartialAsFailed is set; with the default false it succeeds. An output that could not
    // be written fails the node in either case.
    const bool bFailed = !bWritten || MoveResult != EPathFollowingResult::Success || (bReportPartialAsFailed && bWasPartialPath);
    CachedResult = bFailed ? EBtResult::Failure : EBtResult::Success;
    return CachedResult;
}

bool URZ_BtMoveToTask::WriteOutputs() const
{
    const auto Write = [this]<typename TSlot>(FName Name, const auto& Value) {
        // An unbound output is no error; one that is bound but not to the expected slot type is.
        if (!IsBound(*this, Name)) return true;
        const TSlot* Slot = BoundAs<TSlot>(*this, Name);
        return Slot && Slot->Write(GetInputs(), Value);
    };
    bool bWritten = Write.template operator()<UBtIntSlot>(MoveResultOutput, MoveResult);
    // The write stands to the left of && so that it still runs after an earlier one failed: all
    // outputs are attempted and one failure makes the total false.
    bWritten = Write.template operator()<UBtBoolSlot>(WasPartialPathOutput, bWasPartialPath) && bWritten;
    bWritten = Write.template operator()<UBtVectorSlot>(RequestedDestinationOutput, RequestedDestination) && bWritten;
    RecordDebugValue(TEXT("MoveResult"), FString::Printf(TEXT("%d"), MoveResult));
    return bWritten;
}

EBtResult URZ_BtMoveToTask::Tick_Implementation(double /*DeltaTime*/)
{
    const EBtResult Result = CurrentResult();
    if (Result != EBtResult::Running || !bTrackMovingGoal) return Result;
    AAIController* Captured = Controller.Get();
    if (!Captured) return EBtResult::Failure;
    // Move is valid here: CurrentResult answers Running only after checking the request.
    const FAIMoveRequest& Running = Move->GetMoveRequest();
    // A copy keeps the options read in Enter and is changed only in its goal. It also has to
    // outlive the old request, which StartMove releases before it uses the new one.
    FAIMoveRequest Request = Running;
    if (!BuildGoal(Request, bTrackMovingGoal)) return EBtResult::Failure;
    const bool bOtherActor = Request.GetGoalActor() != Running.GetGoalActor();
    // Actor goals are left out because the move itself follows the actor. For points, a tolerance
    // of 50 gives 2500: a shift of 40 (1600) keeps the move, a shift of 60 (3600) restarts it.
    // With tolerance 0 any shift restarts it.
    const bool bMovedPoint = !Request.IsMoveToActorRequest() &&
                             FVector::DistSquared(Request.GetDestination(), Running.GetDestination()) > DestinationMoveTolerance * DestinationMoveTolerance;
    if (bOtherActor || bMovedPoint) return StartMove(*Captured, Request);
    return EBtResult::Running;
}

void URZ_BtMoveToTask::OnEvent_Implementation(const FBtEvent& Event)
{
    // The event must carry the current move's signal. After a release MoveSignal is null, which
    // Matches rejects, so late events do nothing.
    if (bMoveFinished && UBtGameplayAsyncEvents::Matches(Event, MoveSignal.Get())) Complete(GetActivationToken(), CurrentResult());
}

// Returns true because the move is already released at this point and nothing is left to wait for.
bool URZ_BtMoveToTask::Cancel_Implementation(EBtExitReason /*Reason*/)
{
    ReleaseOwnedGameplayTask();
    return true;
}

// Also covers exits without a preceding cancel; after one, the release finds no move and does
// nothing.
void URZ_BtMoveToTask::Exit_Implementation(EBtExitReason /*Reason*/)
{
    ReleaseOwnedGameplayTask();
    Controller = nullptr;
}

void URZ_BtMoveToTask::ReleaseOwnedGameplayTask()
{
    URZ_BtMoveRequest* Running = Move.Get();
    if (IsValid(Running) && !Running->IsBeingDestroyed())
    {
        // Detached before the cancel, because ExternalCancel ends the task and its OnDestroy would
        // otherwise report the node's own cancellation back to it as a finished move.
        Running->OwnerNode = nullptr;
        Running->OnEnded.Unbind();
        Running->ExternalCancel();
    }
    Move = nullptr;
    MoveSignal = nullptr;
}
