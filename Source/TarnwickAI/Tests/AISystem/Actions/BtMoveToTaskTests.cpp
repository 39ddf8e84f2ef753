// The behaviour-tree move node and the async-ready events it ends with: its declaration checks, the
// outcome of a move written to its outputs, a goal that moves, and the ends of moves it let go of.

#include "AISystem/Actions/BtGameplayAsyncEvents.h"
#include "AISystem/Actions/RZ_BtMoveToTask.h"

#include "AI/AISystem.h"
#include "AI/NavigationQueryFilter.h"
#include "AIController.h"
#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtProviders.h"
#include "BtTestNodes.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "AISystem/Actions/RZ_BtMoveRequest.h"
#include "StructUtils/InstancedStruct.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

// Ends the running request as the test says.
class UTwMoveTestFollowing : public UPathFollowingComponent
{
    DECLARE_CLASS(UTwMoveTestFollowing, UPathFollowingComponent)

public:
    // Goes through the component's own OnPathFinished, so the request learns of the end the way it
    // would from a real move, before this call returns.
    void End(EPathFollowingResult::Type Code) { OnPathFinished(FPathFollowingResult(Code, FPathFollowingResultFlags::None)); }
};
IMPLEMENT_CLASS(UTwMoveTestFollowing);

// Follows its moves with the test's path following; its paths are partial when the test asks.
class ATwMoveTestController : public AAIController
{
    DECLARE_CLASS(ATwMoveTestController, AAIController)

public:
    // The path following class is chosen at construction; the fixture's Following() cast depends
    // on it.
    ATwMoveTestController() : AAIController(UTwMoveTestFollowing::StaticClass()) {}
    FPathFollowingRequestResult MoveTo(const FAIMoveRequest& MoveRequest, FNavPathSharedPtr* OutPath) override
    {
        const FPathFollowingRequestResult Answer = Super::MoveTo(MoveRequest, OutPath);
        // Runs after Super because the path is only there then. A caller may pass no OutPath, and
        // a move that ends at once may leave it empty, so both are checked. The path is shared, so
        // whoever holds it sees the flag.
        if (bPartialPaths && OutPath && *OutPath) (*OutPath)->bIsPartial = true;
        return Answer;
    }
    bool bPartialPaths = false;
};
IMPLEMENT_CLASS(ATwMoveTestController);

// Adds no behaviour; the tests only compare its class with the one that arrives in the move
// request.
class UTwMoveTestFilter : public UNavigationQueryFilter
{
    DECLARE_CLASS(UTwMoveTestFilter, UNavigationQueryFilter)
};
IMPLEMENT_CLASS(UTwMoveTestFilter);

// Inputs whose value the test changes while the node runs.
class UTwMovablePoint : public UBtVectorProvider
{
    DECLARE_CLASS(UTwMovablePoint, UBtVectorProvider)

public:
    // Hands out the current Point on every read and never fails, so a change of Point is seen at
    // the node's next read.
    bool Evaluate_Implementation(const FBtProviderContext&, FVector& Value) const override
    {
        Value = Point;
        return true;
    }
    FVector Point = FVector::ZeroVector;
};
IMPLEMENT_CLASS(UTwMovablePoint);

class UTwSwitchableActor : public UBtActorProvider
{
    DECLARE_CLASS(UTwSwitchableActor, UBtActorProvider)

public:
    // Answers true even while Actor is null; the null then counts as a value that was read, not as
    // a failed read.
    bool Evaluate_Implementation(const FBtProviderContext&, AActor*& Value) const override
    {
        Value = Actor;
        return true;
    }
    AActor* Actor = nullptr;
};
IMPLEMENT_CLASS(UTwSwitchableActor);

// Output slots that keep what was written on the test's side.
class UTwBoolOut : public UBtBoolSlot
{
    DECLARE_CLASS(UTwBoolOut, UBtBoolSlot)

public:
    bool Evaluate_Implementation(const FBtProviderContext&, bool& Value) const override
    {
        Value = Stored;
        return true;
    }
    bool EvaluateWrite_Implementation(const FBtProviderContext&, bool Value) const override
    {
        Stored = Value;
        // Counting the writes shows a second write of the same value, which Stored alone would
        // hide.
        ++Writes;
        return true;
    }
    // Mutable because the write function is const, while the slot has to remember what it was
    // given.
    mutable bool Stored = false;
    mutable int32 Writes = 0;
};
IMPLEMENT_CLASS(UTwBoolOut);

class UTwVectorOut : public UBtVectorSlot
{
    DECLARE_CLASS(UTwVectorOut, UBtVectorSlot)

public:
    bool Evaluate_Implementation(const FBtProviderContext&, FVector& Value) const override
    {
        Value = Stored;
        return true;
    }
    bool EvaluateWrite_Implementation(const FBtProviderContext&, const FVector& Value) const override
    {
        Stored = Value;
        return true;
    }
    mutable FVector Stored = FVector::ZeroVector;
};
IMPLEMENT_CLASS(UTwVectorOut);

// A payload derived from the async source, as a sender's own richer payload would be.
struct FTwRicherAsyncSource : public FBtGameplayAsyncSource
{
    DECLARE_STRUCT(FTwRicherAsyncSource)
    int32 Extra = 0;
};
// Naming the base here makes the derivation known to reflection; the "a derived payload" case is
// about exactly that relation.
IMPLEMENT_STRUCT(FTwRicherAsyncSource).Super<FBtGameplayAsyncSource>().Property("Extra", &ThisStruct::Extra);

// Has a Source field just like the async payload but no relation to its type, so a refused match
// shows that the type counts and not the field's name.
struct FTwOtherPayload
{
    DECLARE_STRUCT(FTwOtherPayload)
    TObjectPtr<UObject> Source;
};
IMPLEMENT_STRUCT(FTwOtherPayload).Property("Source", &ThisStruct::Source);

namespace
{
// The character spawns above the origin, so this goal is 500 units away along X and a move to it
// is still running after the first tick.
const FVector Far(500.0, 0.0, 0.0);

UBtNodeDefinition* MoveTo()
{
    return UBtNodeDefinition::MakeNode(URZ_BtMoveToTask::StaticClass(), TEXT("MoveTo"));
}

// A character possessed by the test controller in a world of its own; each tree runs on it with the
// character as the owner.
class FBtMoveToTask : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        Character = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(0, 0, 100), FRotator::ZeroRotator);
        Controller = World->SpawnActor<ATwMoveTestController>(ATwMoveTestController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Controller->Possess(Character);
    }
    // Compiles Root, starts it on the character and ticks once (the node enters).
    void Run(UBtNodeDefinition* Root, UObject* Owner = nullptr)
    {
        Definition = NewObject<UBtDefinition>();
        ASSERT_TRUE(Definition->Compile(Root)) << *Definition->GetLastError();
        UBtContext* Context = NewObject<UBtContext>();
        // A null Owner stands for the character, so a case table can leave it null unless the
        // owner itself is being tested.
        Context->Owner = Owner ? Owner : Character;
        Instance = NewObject<UBtInstance>();
        ASSERT_TRUE(Instance->Initialize(Definition, Context)) << *Instance->GetLastError();
        ASSERT_TRUE(Instance->Start());
        Tick();
    }
    // The root's result of the last tick.
    EBtResult Tick(int32 Times = 1)
    {
        EBtResult Last = EBtResult::Running;
        // Just the last result is kept: with Times at 2, whatever the first tick returned is lost.
        for (int32 I = 0; I < Times; ++I) Last = Instance->Tick(0.1);
        return Last;
    }
    // In these trees the move node is the root, hence index 0. Each Run replaces Instance, so a
    // node fetched earlier belongs to the earlier tree.
    URZ_BtMoveToTask* Node() const { return Cast<URZ_BtMoveToTask>(Instance->GetNode(0)); }
    // Reads the result stored for the node without ticking, so it can be asked right after Run.
    EBtResult Result() const { return Instance->GetResult(0); }
    UTwMoveTestFollowing* Following() const { return Cast<UTwMoveTestFollowing>(Controller->GetPathFollowingComponent()); }

    ACharacter* Character = nullptr;
    ATwMoveTestController* Controller = nullptr;
    UBtDefinition* Definition = nullptr;
    UBtInstance* Instance = nullptr;
};

TEST(BtMoveToDeclaration, ExactlyOneGoalAndEveryBoundInputOfItsKind)
{
    struct FCase
    {
        const char* Name;
        UBtNodeDefinition* Declaration;
        const TCHAR* Error;
    };
    // ToPoint is reused by several rows, which relies on With giving back a new definition and
    // leaving this one alone. Otherwise the Target of "both goals" would still be bound in the
    // radius row and change its error.
    UBtNodeDefinition* ToPoint = MoveTo()->With(TEXT("Destination"), UBtVectorProvider::Constant(Far));
    // A null constant actor passes here because the declaration is judged by the kinds of its
    // providers, not by their values; the same null fails later, when the node enters. A Target
    // bound to a point counts as the one goal, so its error is about the provider.
    const FCase Cases[] = {
        {"neither goal", MoveTo(), TEXT("MoveTo requires exactly one of Target or Destination.")},
        {"both goals", ToPoint->With(TEXT("Target"), UBtActorProvider::Constant(nullptr)), TEXT("MoveTo requires exactly one of Target or Destination.")},
        {"a bool radius", ToPoint->With(TEXT("AcceptableRadius"), UBtBoolProvider::Constant(true)), TEXT("MoveTo: invalid provider for AcceptableRadius.")},
        {"a float filter", ToPoint->With(TEXT("Filter"), UBtFloatProvider::Constant(1.0)), TEXT("MoveTo: invalid provider for Filter.")},
        {"a constant result", ToPoint->With(TEXT("MoveResult"), UBtIntProvider::Constant(0)), TEXT("MoveTo: invalid provider for MoveResult.")},
        {"an int partial flag", ToPoint->With(TEXT("WasPartialPath"), NewObject<UBtTestIntSlot>()),
         TEXT("MoveTo: invalid provider for WasPartialPath.")},
        {"a goal actor given as a point", MoveTo()->With(TEXT("Target"), UBtVectorProvider::Constant(Far)), TEXT("MoveTo: invalid provider for Target.")},
        {"a point and the three outputs",
         ToPoint->With(TEXT("MoveResult"), NewObject<UBtTestIntSlot>())
             ->With(TEXT("WasPartialPath"), NewObject<UTwBoolOut>())
             ->With(TEXT("RequestedDestination"), NewObject<UTwVectorOut>()),
         TEXT("")},
        {"an actor", MoveTo()->With(TEXT("Target"), UBtActorProvider::Constant(nullptr)), TEXT("")},
    };
    for (const FCase& C : Cases)
    {
        FString Error;
        // Asked of the class default object, so no world, tree or running node is needed.
        const bool bValid = GetDefault<URZ_BtMoveToTask>()->ValidateDeclaration(C.Declaration, Error);
        EXPECT_EQ(bValid, FString(C.Error).IsEmpty()) << C.Name;
        // For a valid declaration the expected text is empty, so this also checks that no message
        // is left behind.
        EXPECT_EQ(Error, FString(C.Error)) << C.Name;
    }
    // Looks for the message within the compile error, which may have more text around it.
    EXPECT_TRUE(BtTest::CompileError(MoveTo()).Contains(TEXT("MoveTo requires exactly one of Target or Destination."))) << "the compile reports it";
}

// How a move ended decides the node's result and its outputs.
TEST_F(FBtMoveToTask, TheEndOfTheMoveIsWrittenToTheOutputsAndDecidesTheResult)
{
    struct FCase
    {
        const char* Name;
        EPathFollowingResult::Type End;
        bool bPartial;
        bool bReportPartial;
        EBtResult Result;
        int32 MoveResult;
    };
    // MoveResult is the numeric value of the path following result: Success 0, Blocked 1, OffPath
    // 2. In the third row the node fails but still writes 0, because ReportPartialAsFailed changes
    // the node's result and not the recorded end.
    const FCase Cases[] = {
        {"arrived", EPathFollowingResult::Success, false, false, EBtResult::Success, 0},
        {"arrived on a partial path", EPathFollowingResult::Success, true, false, EBtResult::Success, 0},
        {"arrived on a partial path that counts as failed", EPathFollowingResult::Success, true, true, EBtResult::Failure, 0},
        {"blocked", EPathFollowingResult::Blocked, false, false, EBtResult::Failure, 1},
        {"off the path", EPathFollowingResult::OffPath, false, false, EBtResult::Failure, 2},
    };
    for (const FCase& C : Cases)
    {
        // Has to be set before Run, since the controller reads it when the node's first tick
        // starts the move.
        Controller->bPartialPaths = C.bPartial;
        UBtTestIntSlot* MoveResult = NewObject<UBtTestIntSlot>();
        // Starts at -1 because 0 means Success; an output never written would otherwise look like
        // an arrival.
        MoveResult->Stored = -1;
        UTwBoolOut* WasPartial = NewObject<UTwBoolOut>();
        UTwVectorOut* Requested = NewObject<UTwVectorOut>();
        Run(MoveTo()
                ->With(TEXT("Destination"), UBtVectorProvider::Constant(Far))
                ->With(TEXT("ReportPartialAsFailed"), UBtBoolProvider::Constant(C.bReportPartial))
                ->With(TEXT("MoveResult"), MoveResult)
                ->With(TEXT("WasPartialPath"), WasPartial)
                ->With(TEXT("RequestedDestination"), Requested));
        ASSERT_EQ(Result(), EBtResult::Running) << C.Name;
        // Kept now because the tree starts over after the end, and the node's Move may then be
        // another request.
        URZ_BtMoveRequest* Request = Node()->Move.Get();
        ASSERT_NE(Request, nullptr) << C.Name;
        EXPECT_EQ(MoveResult->Stored, -1) << C.Name << ": nothing written while moving";
        // Takes effect at once, so the next two checks hold before any tick; the outputs and the
        // node's result follow with the tick.
        Following()->End(C.End);
        EXPECT_TRUE(Request->IsFinished()) << C.Name;
        EXPECT_TRUE(Node()->bMoveFinished) << C.Name << ": the request's end reached the node";
        // The end's event completes the node in the next tick (and the tree, one task long, starts over).
        EXPECT_EQ(Tick(), C.Result) << C.Name;
        EXPECT_EQ(MoveResult->Stored, C.MoveResult) << C.Name;
        EXPECT_EQ(WasPartial->Stored, C.bPartial) << C.Name;
        // The tree has started over by now, so this also shows that entering again writes no
        // outcome.
        EXPECT_EQ(WasPartial->Writes, 1) << C.Name << ": the outcome is written once";
        EXPECT_EQ(Requested->Stored, Far) << C.Name;
    }
}

TEST_F(FBtMoveToTask, AMoveThatEndsWhileStartingGivesItsResultAtOnce)
{
    UBtTestIntSlot* MoveResult = NewObject<UBtTestIntSlot>();
    MoveResult->Stored = -1;
    // The goal is where the character stands: the controller answers "already at goal".
    const FVector Feet = Character->GetCharacterMovement()->GetActorFeetLocation();
    // No End call is needed: the first tick inside Run both starts the move and takes its result.
    Run(MoveTo()->With(TEXT("Destination"), UBtVectorProvider::Constant(Feet))->With(TEXT("MoveResult"), MoveResult));
    EXPECT_EQ(Result(), EBtResult::Success);
    EXPECT_EQ(MoveResult->Stored, 0);
}

// Unbound inputs take the engine's AI settings; a filter must be a navigation filter class.
TEST_F(FBtMoveToTask, TheRequestTakesTheInputsOrTheAISettings)
{
    // Set before Run, because the unbound Filter input falls back to the controller's filter when
    // the request is built.
    Controller->DefaultNavigationFilterClass = UNavigationQueryFilter::StaticClass();
    Run(MoveTo()->With(TEXT("Destination"), UBtVectorProvider::Constant(Far)));
    ASSERT_NE(Node()->Move.Get(), nullptr);
    const FAIMoveRequest& Defaults = Node()->Move->GetMoveRequest();
    const UAISystem* Settings = GetDefault<UAISystem>();
    EXPECT_EQ(Defaults.AcceptanceRadius, Settings->AcceptanceRadius);
    EXPECT_EQ(Defaults.bCanStrafe, Settings->bAllowStrafing);
    EXPECT_EQ(Defaults.bAllowPartialPath, Settings->bAcceptPartialPaths);
    EXPECT_EQ(Defaults.bReachTestIncludesAgentRadius, Settings->bFinishMoveOnGoalOverlap);
    EXPECT_EQ(Defaults.bReachTestIncludesGoalRadius, Settings->bFinishMoveOnGoalOverlap);
    // These three are expected to be true whenever their inputs are unbound, whatever the AI
    // settings say.
    EXPECT_TRUE(Defaults.bRequireNavigableEndLocation);
    EXPECT_TRUE(Defaults.bProjectGoalLocation);
    EXPECT_TRUE(Defaults.bUsePathfinding);
    EXPECT_EQ(Defaults.NavigationFilter, UNavigationQueryFilter::StaticClass()) << "the controller's filter";

    // Where the default is known to be true the input is false, and AllowStrafe negates the
    // setting, so an ignored input shows up under either value of that setting.
    Run(MoveTo()
            ->With(TEXT("Destination"), UBtVectorProvider::Constant(Far))
            ->With(TEXT("AcceptableRadius"), UBtFloatProvider::Constant(42.0))
            ->With(TEXT("Filter"), UBtClassProvider::Constant(UTwMoveTestFilter::StaticClass()))
            ->With(TEXT("AllowStrafe"), UBtBoolProvider::Constant(!Settings->bAllowStrafing))
            ->With(TEXT("AllowPartialPath"), UBtBoolProvider::Constant(false))
            ->With(TEXT("RequireNavigableEndLocation"), UBtBoolProvider::Constant(false))
            ->With(TEXT("ProjectGoalLocation"), UBtBoolProvider::Constant(false))
            ->With(TEXT("ReachTestIncludesAgentRadius"), UBtBoolProvider::Constant(false))
            ->With(TEXT("ReachTestIncludesGoalRadius"), UBtBoolProvider::Constant(false)));
    ASSERT_NE(Node()->Move.Get(), nullptr);
    const FAIMoveRequest& Given = Node()->Move->GetMoveRequest();
    // The input is a double and the request holds a float; 42 is exact in both, so comparing for
    // equality is fine.
    EXPECT_EQ(Given.AcceptanceRadius, 42.0f);
    EXPECT_EQ(Given.NavigationFilter, UTwMoveTestFilter::StaticClass());
    EXPECT_EQ(Given.bCanStrafe, !Settings->bAllowStrafing);
    EXPECT_FALSE(Given.bAllowPartialPath);
    EXPECT_FALSE(Given.bRequireNavigableEndLocation);
    EXPECT_FALSE(Given.bProjectGoalLocation);
    EXPECT_FALSE(Given.bReachTestIncludesAgentRadius);
    EXPECT_FALSE(Given.bReachTestIncludesGoalRadius);
}

TEST_F(FBtMoveToTask, InputsThatCannotBeUsedFailTheNodeWithoutAMove)
{
    struct FCase
    {
        const char* Name;
        UBtNodeDefinition* Declaration;
        UObject* Owner;
    };
    UBtNodeDefinition* ToPoint = MoveTo()->With(TEXT("Destination"), UBtVectorProvider::Constant(Far));
    // These declarations all compile, as Run asserts; their values are refused when the node
    // enters. The last row's owner is a controller, which is an actor but no pawn.
    const FCase Cases[] = {
        {"a negative tolerance", ToPoint->With(TEXT("DestinationMoveTolerance"), UBtFloatProvider::Constant(-1.0)), nullptr},
        {"a filter that is no navigation filter", ToPoint->With(TEXT("Filter"), UBtClassProvider::Constant(AActor::StaticClass())), nullptr},
        {"a goal actor that is gone", MoveTo()->With(TEXT("Target"), UBtActorProvider::Constant(nullptr)), nullptr},
        {"an owner that is no pawn", ToPoint, Controller},
    };
    for (const FCase& C : Cases)
    {
        Run(C.Declaration, C.Owner);
        EXPECT_EQ(Result(), EBtResult::Failure) << C.Name;
        EXPECT_EQ(Node()->Move.Get(), nullptr) << C.Name;
        // Idle shows that path following was given no move, which a null Move on the node alone
        // would not prove.
        EXPECT_EQ(Following()->GetStatus(), EPathFollowingStatus::Idle) << C.Name;
    }
    // The same declaration runs with the character as owner, so the failures above come from each
    // row's own input and not from the setup.
    Run(ToPoint);
    EXPECT_EQ(Result(), EBtResult::Running) << "the control moves";
}

// A tracked point that moves restarts the move only once it is strictly farther than the tolerance.
TEST_F(FBtMoveToTask, AMovedDestinationRestartsTheMoveBeyondTheTolerance)
{
    struct FCase
    {
        const char* Name;
        bool bTrack;
        double Shift;
        bool bRestarts;
    };
    // The tolerance is 100 in every row. A shift of exactly 100 is not farther than that and keeps
    // the move, while 100.5 restarts it. The untracked row shifts by 400 and still keeps its first
    // goal.
    const FCase Cases[] = {
        {"within the tolerance", true, 50.0, false},
        {"exactly at the tolerance", true, 100.0, false},
        {"beyond the tolerance", true, 100.5, true},
        {"beyond it, not tracked", false, 400.0, false},
    };
    for (const FCase& C : Cases)
    {
        UTwMovablePoint* Point = NewObject<UTwMovablePoint>();
        Point->Point = Far;
        Run(MoveTo()
                ->With(TEXT("Destination"), Point)
                ->With(TEXT("TrackMovingGoal"), UBtBoolProvider::Constant(C.bTrack))
                ->With(TEXT("DestinationMoveTolerance"), UBtFloatProvider::Constant(100.0)));
        URZ_BtMoveRequest* First = Node()->Move.Get();
        ASSERT_NE(First, nullptr) << C.Name;
        // The shift is along Y alone, so the distance from Far equals Shift: (500, 0, 0) to (500,
        // 100.5, 0) is 100.5.
        Point->Point = Far + FVector(0.0, C.Shift, 0.0);
        Tick();
        URZ_BtMoveRequest* Now = Node()->Move.Get();
        ASSERT_NE(Now, nullptr) << C.Name;
        EXPECT_EQ(Now != First, C.bRestarts) << C.Name;
        // A restart must also end the old request; without one, First is still the running move.
        EXPECT_EQ(First->IsFinished(), C.bRestarts) << C.Name;
        EXPECT_EQ(Now->GetMoveRequest().GetGoalLocation(), C.bRestarts ? Point->Point : Far) << C.Name;
        EXPECT_EQ(Result(), EBtResult::Running) << C.Name << ": the released move's end completes nothing";
    }
}

// After a restart only the new move's signal completes the node: an event naming the old one, or
// the old request's end, is ignored.
TEST_F(FBtMoveToTask, AReleasedMovesEventIsIgnored)
{
    UTwMovablePoint* Point = NewObject<UTwMovablePoint>();
    Point->Point = Far;
    // TrackMovingGoal and the tolerance are left unbound, so the 300-unit shift below also relies
    // on their defaults to restart the move.
    Run(MoveTo()->With(TEXT("Destination"), Point));
    // The signal is the object by which the node tells its move's event from others; a restart
    // brings a new one.
    UObject* OldSignal = Node()->MoveSignal.Get();
    ASSERT_NE(OldSignal, nullptr);
    Point->Point = Far + FVector(0.0, 300.0, 0.0);
    Tick();
    ASSERT_NE(Node()->MoveSignal.Get(), OldSignal);
    // Sending succeeds even though the signal is out of date; it is the node that has to ignore
    // the event.
    EXPECT_TRUE(UBtGameplayAsyncEvents::Send(Node(), OldSignal));
    // Two ticks give the event time to be handled. As only the second result is returned,
    // bMoveFinished is checked as well.
    EXPECT_EQ(Tick(2), EBtResult::Running);
    EXPECT_FALSE(Node()->bMoveFinished);

    // Ends whatever path following is running now, which after the restart is the new move.
    Following()->End(EPathFollowingResult::Success);
    EXPECT_EQ(Tick(), EBtResult::Success) << "the new move's end";
}

// Cancel and Exit let go of the running move: it ends, and its end reaches the node no more.
TEST_F(FBtMoveToTask, CancelAndExitReleaseTheRunningMove)
{
    // Each round runs a fresh tree, since letting go of the move leaves nothing for the other way
    // to release.
    for (const bool bCancel : {true, false})
    {
        Run(MoveTo()->With(TEXT("Destination"), UBtVectorProvider::Constant(Far)));
        URZ_BtMoveRequest* Request = Node()->Move.Get();
        ASSERT_NE(Request, nullptr) << bCancel;
        ASSERT_TRUE(Request->IsActive()) << bCancel;
        // Called on the node itself and not through the instance, so what follows is the node's
        // own doing.
        if (bCancel) EXPECT_TRUE(Node()->Cancel(EBtExitReason::Cancelled)) << "the cancellation is complete at once";
        else Node()->Exit(EBtExitReason::Shutdown);
        EXPECT_TRUE(Request->IsFinished()) << bCancel;
        // With its owner cleared, the request has no node to report its end to.
        EXPECT_EQ(Request->OwnerNode.Get(), nullptr) << bCancel;
        EXPECT_EQ(Node()->Move.Get(), nullptr) << bCancel;
        EXPECT_EQ(Node()->MoveSignal.Get(), nullptr) << bCancel;
        EXPECT_FALSE(Node()->bMoveFinished) << "the released move's end was not taken for the node's: " << bCancel;
        // After Cancel the node still holds its controller, as an Exit may yet follow; Exit is the
        // final release.
        EXPECT_EQ(Node()->Controller.IsValid(), bCancel) << "only Exit forgets the controller";
        // The instance did not make the calls above, so it is stopped here before the next round
        // replaces it.
        Instance->Stop(EBtExitReason::Shutdown);
    }
}

TEST_F(FBtMoveToTask, AGoalActorIsFollowedAndAnotherActorRestartsTheMove)
{
    AActor* Hare = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), Far, FRotator::ZeroRotator);
    AActor* Fox = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), Far + FVector(0, 800, 0), FRotator::ZeroRotator);
    UTwSwitchableActor* Target = NewObject<UTwSwitchableActor>();
    Target->Actor = Hare;
    Run(MoveTo()->With(TEXT("Target"), Target));
    URZ_BtMoveRequest* First = Node()->Move.Get();
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->GetMoveRequest().GetGoalActor(), Hare);
    // 300 units is the shift that restarts a tracked point in the test above. With an actor as the
    // goal the request holds the actor, so the same distance restarts nothing.
    Hare->SetActorLocation(Far + FVector(0, 300, 0));
    Tick();
    EXPECT_EQ(Node()->Move.Get(), First) << "the move follows the actor itself";
    Target->Actor = Fox;
    Tick();
    ASSERT_NE(Node()->Move.Get(), First);
    EXPECT_EQ(Node()->Move->GetMoveRequest().GetGoalActor(), Fox);
    EXPECT_TRUE(First->IsFinished());

    // Untracked, the goal is where the actor stood at the start.
    Target->Actor = Hare;
    // Hare was moved by 300 units earlier, so the fixed goal must be its present location and not
    // its spawn point.
    Run(MoveTo()->With(TEXT("Target"), Target)->With(TEXT("TrackMovingGoal"), UBtBoolProvider::Constant(false)));
    URZ_BtMoveRequest* Fixed = Node()->Move.Get();
    ASSERT_NE(Fixed, nullptr);
    EXPECT_FALSE(Fixed->GetMoveRequest().IsMoveToActorRequest());
    EXPECT_EQ(Fixed->GetMoveRequest().GetGoalLocation(), Hare->GetActorLocation());
    // Untracked, even a different actor from the provider changes nothing, because the goal was
    // settled when the node entered.
    Target->Actor = Fox;
    Tick();
    EXPECT_EQ(Node()->Move.Get(), Fixed);
}

TEST_F(FBtMoveToTask, ARepossessedPawnOrAGoalActorOnItsWayOutStopsTheNode)
{
    Run(MoveTo()->With(TEXT("Destination"), UBtVectorProvider::Constant(Far)));
    URZ_BtMoveRequest* Request = Node()->Move.Get();
    ASSERT_NE(Request, nullptr);
    AAIController* Other = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    // Possessing the character takes it away from Controller, under which the move is still
    // running.
    Other->Possess(Character);
    EXPECT_EQ(Tick(), EBtResult::Failure);
    EXPECT_TRUE(Request->IsFinished()) << "the move is released";
    // Checks only that the old request is gone: the one-task tree may already have entered again
    // and started a move for the new controller.
    EXPECT_NE(Node()->Move.Get(), Request);
    Tick();
    EXPECT_EQ(Node()->Controller.Get(), Other) << "entered again, the node moves for the new controller";

    // Gives the pawn back to the test controller, so the second half starts from the fixture's own
    // setup.
    Controller->Possess(Character);
    AActor* Hare = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), Far, FRotator::ZeroRotator);
    Run(MoveTo()->With(TEXT("Target"), UBtActorProvider::Constant(Hare)));
    ASSERT_EQ(Result(), EBtResult::Running);
    URZ_BtMoveRequest* ToHare = Node()->Move.Get();
    ASSERT_NE(ToHare, nullptr);
    // The provider goes on naming the same actor; the node has to notice by itself that the actor
    // is being destroyed.
    Hare->Destroy();
    EXPECT_EQ(Tick(), EBtResult::Failure);
    EXPECT_TRUE(ToHare->IsFinished());
    // Null here, unlike in the first half, because entering again finds the goal actor destroyed
    // and fails before making a move.
    EXPECT_EQ(Node()->Move.Get(), nullptr) << "not entered again without a goal";
}

TEST_F(FBtMoveToTask, AsyncEventsMatchTheirOwnSourceOnly)
{
    UObject* Source = NewObject<UBtGameplayAsyncSignal>();
    UObject* Other = NewObject<UBtGameplayAsyncSignal>();
    const FGameplayTag Ready = TarnwickGameplayTags::BehaviorTree_Internal_GameplayAsyncReady;
    // The tag is registered under its name at start-up: an event built from the name alone matches.
    ASSERT_EQ(FGameplayTag::RequestGameplayTag(FName(TEXT("BehaviorTree.Internal.GameplayAsyncReady")), false), Ready);
    // Needed beside the comparison above: a lookup that finds nothing gives an empty tag, and two
    // empty tags would compare equal.
    ASSERT_TRUE(Ready.IsValid());
    const auto Event = [](FGameplayTag Tag, FInstancedStruct Payload) {
        FBtEvent Made;
        Made.Tag = Tag;
        Made.Payload = MoveTemp(Payload);
        return Made;
    };
    FTwRicherAsyncSource Richer;
    Richer.Source = Source;
    struct FCase
    {
        const char* Name;
        FBtEvent Event;
        UObject* Source;
        bool bMatches;
    };
    // Each refused row differs from the first in one respect: source, tag or payload. In "no
    // source asked for" both sides are null and so equal, yet the answer must be false, or an
    // event without a source would match a node without a signal.
    const FCase Cases[] = {
        {"its own source", Event(Ready, FInstancedStruct::Make(FBtGameplayAsyncSource{Source})), Source, true},
        {"a derived payload", Event(Ready, FInstancedStruct::Make(Richer)), Source, true},
        {"another source", Event(Ready, FInstancedStruct::Make(FBtGameplayAsyncSource{Other})), Source, false},
        {"no source asked for", Event(Ready, FInstancedStruct::Make(FBtGameplayAsyncSource{nullptr})), nullptr, false},
        {"another tag", Event(BtTest::TestTag(TEXT("Test.Other")), FInstancedStruct::Make(FBtGameplayAsyncSource{Source})), Source, false},
        {"another payload type", Event(Ready, FInstancedStruct::Make(FTwOtherPayload{Source})), Source, false},
        {"no payload", Event(Ready, FInstancedStruct()), Source, false},
    };
    for (const FCase& C : Cases) EXPECT_EQ(UBtGameplayAsyncEvents::Matches(C.Event, C.Source), C.bMatches) << C.Name;

    // Send needs a node in a running tree, so one is started before the calls below.
    Run(MoveTo()->With(TEXT("Destination"), UBtVectorProvider::Constant(Far)));
    EXPECT_FALSE(UBtGameplayAsyncEvents::Send(nullptr, Source));
    EXPECT_FALSE(UBtGameplayAsyncEvents::Send(Node(), nullptr));
    // Source is not this node's own signal, and the answer is still true: Send reports that the
    // event was sent, not that it matches anything.
    EXPECT_TRUE(UBtGameplayAsyncEvents::Send(Node(), Source));
}
}
