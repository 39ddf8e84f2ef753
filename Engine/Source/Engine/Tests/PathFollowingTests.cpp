// Path following of AI controllers: walking a pawn along a path on the world's collision, the
// results of an ended request, block detection, links, and the move-to AI task's handling of ends.

#include "AI/AITask_MoveTo.h"
#include "AI/NavigationData.h"
#include "AI/NavigationSystem.h"
#include "AI/PathFollowingComponent.h"
#include "AIController.h"
#include "CharacterMovementTestTypes.h"
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldTestTypes.h"

#include "MoveTaskTestRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>

// A blocking box for the path-following tests.
class APathFollowingTestBlock : public AActor
{
    DECLARE_CLASS(APathFollowingTestBlock, AActor)

public:
    APathFollowingTestBlock()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        // With the box as root, the actor's location is the box's centre, and the extents set by
        // the tests reach out from there on both sides.
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(APathFollowingTestBlock)
    .Property("Box", &ThisClass::Box, CPF_None);

// A link that records where it was asked to send the agent and answers as told.
class UPathFollowingTestLink : public UObject, public INavLinkCustomInterface
{
    DECLARE_CLASS(UPathFollowingTestLink, UObject)

public:
    // Returning true keeps the agent waiting at the link until FinishUsingCustomLink is called;
    // false lets it walk on.
    bool OnLinkMoveStarted(UObject* PathComp, const FVector& DestPoint) override
    {
        ++Calls;
        Destination = DestPoint;
        return bHold;
    }
    bool bHold = false;
    int32 Calls = 0;
    FVector Destination = FVector::ZeroVector;
};
IMPLEMENT_CLASS(UPathFollowingTestLink)
    .Implements<UNavLinkCustomInterface, INavLinkCustomInterface>();

// A move-to task that can be handed request ends directly.
class UPathFollowingTestMoveTask : public UAITask_MoveTo
{
    DECLARE_CLASS(UPathFollowingTestMoveTask, UAITask_MoveTo)

public:
    // Goes straight to the task's handler and bypasses the path following component, whose own
    // request keeps running.
    void Finish(FAIRequestID Id, const FPathFollowingResult& Result) { OnRequestFinished(Id, Result); }
};
IMPLEMENT_CLASS(UPathFollowingTestMoveTask);

// Navigation that knows one way round a wall across x = 300: by (300, 300). It answers no path to a
// goal beyond x = 1000, and a partial one (ending at x = 1000) to a goal beyond x = 800.
class APathFollowingTestNavigation : public ANavigationData
{
    DECLARE_CLASS(APathFollowingTestNavigation, ANavigationData)

public:
    FNavPathSharedPtr FindPath(const FVector& Start, const FVector& End, UClass* FilterClass, const AActor* Querier) const override
    {
        // Recorded before the early return, so a refused search also shows who asked and with
        // which filter.
        LastQuerier = Querier;
        LastFilter = FilterClass;
        if (End.X > 1000.0) return nullptr;
        // A goal at x = 900 gives a path that ends at x = 1000 and is partial. A goal at exactly x
        // = 1000 also takes this branch, but the end then equals the goal and the path counts as
        // complete.
        const FVector Reached = End.X > 800.0 ? FVector(1000.0, End.Y, End.Z) : End;
        FNavPathSharedPtr Path = MakeShared<FNavigationPath>(TArray<FVector>{Start, FVector(300, 300, 0), Reached});
        Path->bIsPartial = Reached != End;
        return Path;
    }
    // Mutable because FindPath is const and still has to note its caller.
    mutable const AActor* LastQuerier = nullptr;
    mutable UClass* LastFilter = nullptr;
};
IMPLEMENT_CLASS(APathFollowingTestNavigation);

class UPathFollowingTestFilter : public UObject
{
    DECLARE_CLASS(UPathFollowingTestFilter, UObject)
};
IMPLEMENT_CLASS(UPathFollowingTestFilter);

namespace
{
constexpr float Dt = 1.0f / 30.0f;

// One finished request as the delegate reported it, so tests can check which request ended as well
// as how.
struct FEnd
{
    FAIRequestID Id;
    FPathFollowingResult Result;
};

class FPathFollowingTest : public FWorldFixture
{
protected:
    // The ground is laid before the character is spawned above it, and 30 frames (one second) let
    // the character drop and settle before a test reads its feet. The delegate is bound last, so
    // Ends starts empty and collects what the test itself causes.
    void SetUp() override
    {
        FWorldFixture::SetUp();
        MakeWorld(true);
        SetTestTerrain(*World, [](double, double) { return 0.0; });
        Character = World->SpawnActor<AMovementTestCharacter>(AMovementTestCharacter::StaticClass(), FVector(0, 0, 100), FRotator::ZeroRotator);
        Character->GetCharacterMovement()->bUseAccelerationForPaths = true;
        Controller = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Controller->Possess(Character);
        TickFrames(30, Dt);
        Following = Controller->GetPathFollowingComponent();
        Following->OnRequestFinished.AddLambda([this](FAIRequestID Id, const FPathFollowingResult& Result) { Ends.Add({Id, Result}); });
    }
    // Goals and path points in these tests lie at ground level, so positions are compared at the
    // feet, not at the capsule's centre.
    FVector Feet() const { return Character->GetCharacterMovement()->GetActorFeetLocation(); }
    // Ticks until the request ended (or MaxFrames).
    void RunUntilIdle(int32 MaxFrames)
    {
        // Returns at once if nothing is running. An agent held at a link is Waiting, not Idle, so
        // it uses up all MaxFrames; 300 frames are ten seconds.
        for (int32 Frame = 0; Frame < MaxFrames && Following->GetStatus() != EPathFollowingStatus::Idle; ++Frame) World->Tick(LEVELTICK_All, Dt);
    }

    AMovementTestCharacter* Character = nullptr;
    AAIController* Controller = nullptr;
    UPathFollowingComponent* Following = nullptr;
    TArray<FEnd> Ends;
};

TEST_F(FPathFollowingTest, APawnWalksAlongThePathsCornersAndTheRequestEndsOnceWithSuccess)
{
    const FVector Start = Feet();
    FAIMoveRequest Request(FVector(600, 400, 0));
    Request.AcceptanceRadius = 20.0f;
    FNavPathSharedPtr Path = MakeShared<FNavigationPath>(TArray<FVector>{Start, FVector(600, 0, 0), FVector(600, 400, 0)});
    const FAIRequestID Id = Controller->RequestMove(Request, Path);
    ASSERT_TRUE(Id.IsValid());
    EXPECT_EQ(Following->GetStatus(), EPathFollowingStatus::Moving);

    // Passing the corner: the pawn turns there rather than cutting across.
    bool bPassedCorner = false;
    // Written out instead of calling RunUntilIdle because the position has to be caught on the
    // first frame after the corner.
    for (int32 Frame = 0; Frame < 600 && Following->GetStatus() != EPathFollowingStatus::Idle; ++Frame)
    {
        World->Tick(LEVELTICK_All, Dt);
        // Index 2 becomes the next point once point 1, the corner at (600, 0), counts as reached.
        if (Following->GetStatus() == EPathFollowingStatus::Moving && Following->GetNextPathIndex() == 2 && !bPassedCorner)
        {
            bPassedCorner = true;
            // These bounds rule out a short cut: on the straight line from the start to (600,
            // 400), Y is already about 373 when X is 560.
            EXPECT_GT(Feet().X, 560.0);
            EXPECT_LT(Feet().Y, 60.0);
        }
    }
    EXPECT_TRUE(bPassedCorner);
    ASSERT_EQ(Ends.Num(), 1);
    EXPECT_EQ(Ends[0].Id, Id);
    EXPECT_EQ(Ends[0].Result.Code, EPathFollowingResult::Success);
    EXPECT_TRUE(Ends[0].Result.IsSuccess());
    EXPECT_EQ(Following->GetStatus(), EPathFollowingStatus::Idle);
    // The capsule's radius is added to the acceptance radius because the pawn may stop when its
    // edge, not its centre, is within reach. The distance is 2D, so height plays no part.
    EXPECT_LE(FVector::Dist2D(Feet(), FVector(600, 400, 0)), 20.0 + Character->GetCapsuleComponent()->GetScaledCapsuleRadius());
}

TEST_F(FPathFollowingTest, TheControllersMoveWalksStraightToTheGoalOrAnswersAlreadyAtGoal)
{
    FNavPathSharedPtr Followed;
    const FPathFollowingRequestResult Answer = Controller->MoveTo(FAIMoveRequest(FVector(500, 0, 0)), &Followed);
    ASSERT_EQ(Answer.Code, EPathFollowingRequestResult::RequestSuccessful);
    ASSERT_TRUE(Followed);
    // No navigation data was set up here, so the path is just start and goal.
    EXPECT_EQ(Followed->GetPathPoints().Num(), 2);
    RunUntilIdle(300);
    ASSERT_EQ(Ends.Num(), 1);
    EXPECT_EQ(Ends[0].Result.Code, EPathFollowingResult::Success);

    // Five units away with a radius of ten: the goal is reached before any step is taken.
    FAIMoveRequest Here(Feet() + FVector(5, 0, 0));
    Here.AcceptanceRadius = 10.0f;
    EXPECT_EQ(Controller->MoveTo(Here).Code, EPathFollowingRequestResult::AlreadyAtGoal);
    EXPECT_EQ(Controller->MoveTo(FAIMoveRequest()).Code, EPathFollowingRequestResult::Failed) << "no goal";
    // Neither of the last two calls started a request, so neither raised an end; the one entry is
    // from the walk above.
    EXPECT_EQ(Ends.Num(), 1);
}

// With navigation data in the world, the controller's move follows the path the data finds (round
// the wall), and a goal the data cannot reach is refused; a move without path finding goes straight.
TEST_F(FPathFollowingTest, TheControllersMoveFollowsThePathOfTheWorldsNavigationData)
{
    APathFollowingTestBlock* Wall = World->SpawnActor<APathFollowingTestBlock>(APathFollowingTestBlock::StaticClass(), FVector(300, 0, 100), FRotator::ZeroRotator);
    // Covers x 280 to 320, y -150 to 150 and z 0 to 200. It blocks the straight line to the goal,
    // while the way by (300, 300) clears its end.
    Wall->Box->SetBoxExtent(FVector(20, 150, 100));
    auto* Navigation = World->SpawnActor<APathFollowingTestNavigation>(APathFollowingTestNavigation::StaticClass(), FTransform());
    UNavigationSystemV1* NavSys = UNavigationSystemV1::GetCurrent(World);
    ASSERT_NE(NavSys, nullptr);
    NavSys->SetDefaultNavDataInstance(Navigation);
    // Set on the controller and not on the request, to show that the controller's default is used
    // when the request names no filter.
    Controller->DefaultNavigationFilterClass = UPathFollowingTestFilter::StaticClass();

    FAIMoveRequest Request(FVector(600, 0, 0));
    Request.AcceptanceRadius = 20.0f;
    FNavPathSharedPtr Followed;
    ASSERT_EQ(Controller->MoveTo(Request, &Followed).Code, EPathFollowingRequestResult::RequestSuccessful);
    ASSERT_TRUE(Followed);
    ASSERT_EQ(Followed->GetPathPoints().Num(), 3);
    EXPECT_EQ(Followed->GetPathPoints()[1].Location, FVector(300, 300, 0));
    EXPECT_EQ(Navigation->LastQuerier, Character) << "the data is asked for the pawn";
    EXPECT_EQ(Navigation->LastFilter, UPathFollowingTestFilter::StaticClass()) << "the controller's filter when the request names none";
    double FarthestY = 0.0;
    for (int32 Frame = 0; Frame < 900 && Following->GetStatus() != EPathFollowingStatus::Idle; ++Frame)
    {
        World->Tick(LEVELTICK_All, Dt);
        // The farthest sideways position is tracked because start and goal both have Y = 0, so the
        // end position alone would not reveal the detour.
        FarthestY = std::max(FarthestY, Feet().Y);
    }
    ASSERT_EQ(Ends.Num(), 1);
    EXPECT_EQ(Ends[0].Result.Code, EPathFollowingResult::Success) << "round the wall, not into it";
    EXPECT_GT(FarthestY, 250.0);
    EXPECT_LE(FVector::Dist2D(Feet(), FVector(600, 0, 0)), 20.0 + Character->GetCapsuleComponent()->GetScaledCapsuleRadius());

    struct FCase
    {
        const char* Name;
        FVector Goal;
        bool bAllowPartial;
        bool bUsePathfinding;
        EPathFollowingRequestResult::Type Code;
        int32 Points;
    };
    // The data returns null for x = 1200 and a partial path for x = 900, so allowing partial paths
    // helps the second goal but not the first. The last case repeats x = 1200 without path
    // finding: the data is not asked, and the straight path of two points is accepted.
    const FCase Cases[] = {
        {"no path", FVector(1200, 0, 0), true, true, EPathFollowingRequestResult::Failed, 0},
        {"a partial path not allowed", FVector(900, 0, 0), false, true, EPathFollowingRequestResult::Failed, 0},
        {"a partial path allowed", FVector(900, 0, 0), true, true, EPathFollowingRequestResult::RequestSuccessful, 3},
        {"no path finding", FVector(1200, 0, 0), true, false, EPathFollowingRequestResult::RequestSuccessful, 2},
    };
    // The world is not ticked between cases, since the immediate answer is what counts. An
    // accepted move is still running when the next case begins.
    for (const FCase& C : Cases)
    {
        FAIMoveRequest Move(C.Goal);
        Move.bAllowPartialPath = C.bAllowPartial;
        Move.bUsePathfinding = C.bUsePathfinding;
        // Declared inside the loop so that a refused move is not credited with the previous case's
        // path; null counts as zero points.
        FNavPathSharedPtr Path;
        EXPECT_EQ(Controller->MoveTo(Move, &Path).Code, C.Code) << C.Name;
        EXPECT_EQ(Path ? Path->GetPathPoints().Num() : 0, C.Points) << C.Name;
    }
}

TEST_F(FPathFollowingTest, AWallAcrossThePathEndsTheRequestBlocked)
{
    APathFollowingTestBlock* Wall = World->SpawnActor<APathFollowingTestBlock>(APathFollowingTestBlock::StaticClass(), FVector(300, 0, 200), FRotator::ZeroRotator);
    // Spans y -1000 to 1000 and z 0 to 400, and there is no navigation data to lead round it, so
    // the pawn walks straight into it.
    Wall->Box->SetBoxExtent(FVector(20, 1000, 200));
    // Five samples taken 0.2 seconds apart that stay within 10 units mean blocked. That is about a
    // second of standing still, well inside the 600 frames (20 seconds) allowed below.
    Following->SetBlockDetection(10.0f, 0.2f, 5);
    Controller->MoveTo(FAIMoveRequest(FVector(800, 0, 0)));
    RunUntilIdle(600);
    ASSERT_EQ(Ends.Num(), 1);
    EXPECT_EQ(Ends[0].Result.Code, EPathFollowingResult::Blocked);
    EXPECT_LT(Feet().X, 300.0);
}

TEST_F(FPathFollowingTest, ANewRequestAbortsTheRunningOneAndAnAbortNamesItsRequest)
{
    const FAIRequestID First = Controller->RequestMove(FAIMoveRequest(FVector(900, 0, 0)), MakeShared<FNavigationPath>(TArray<FVector>{Feet(), FVector(900, 0, 0)}));
    const FAIRequestID Second = Controller->RequestMove(FAIMoveRequest(FVector(0, 900, 0)), MakeShared<FNavigationPath>(TArray<FVector>{Feet(), FVector(0, 900, 0)}));
    // No tick lies between the two requests: the first one's end is reported from within the
    // second RequestMove.
    ASSERT_EQ(Ends.Num(), 1);
    EXPECT_EQ(Ends[0].Id, First);
    EXPECT_EQ(Ends[0].Result.Code, EPathFollowingResult::Aborted);
    EXPECT_TRUE(Ends[0].Result.HasFlag(FPathFollowingResultFlags::NewRequest));
    EXPECT_FALSE(First == Second);

    // The first request has already ended, so its id no longer matches the running one. This keeps
    // a late abort from stopping a move that replaced its own.
    Following->AbortMove(*Controller, FPathFollowingResultFlags::None, First);
    EXPECT_EQ(Following->GetStatus(), EPathFollowingStatus::Moving) << "an old id aborts nothing";
    // AnyRequest matches whichever request is running, so the caller needs no id.
    Following->AbortMove(*Controller, FPathFollowingResultFlags::ForcedScript, FAIRequestID::AnyRequest);
    ASSERT_EQ(Ends.Num(), 2);
    EXPECT_EQ(Ends[1].Id, Second);
    EXPECT_TRUE(Ends[1].Result.HasFlag(FPathFollowingResultFlags::UserAbort | FPathFollowingResultFlags::ForcedScript));
    EXPECT_EQ(Following->GetStatus(), EPathFollowingStatus::Idle);
}

TEST_F(FPathFollowingTest, ALinkAtASegmentStartIsToldTheDestinationAndMayHoldTheAgent)
{
    // Both passes share one world and one pawn. The second starts where the first ended, which is
    // why the path is built from the current feet position.
    for (const bool bHold : {false, true})
    {
        UPathFollowingTestLink* Link = NewObject<UPathFollowingTestLink>(GetTransientPackage());
        Link->bHold = bHold;
        FNavPathSharedPtr Path = MakeShared<FNavigationPath>(TArray<FVector>{Feet(), Feet() + FVector(100, 0, 0), Feet() + FVector(200, 0, 0)});
        // The link sits on point 1, the start of the second segment, so the destination it is told
        // is point 2 and not its own location.
        Path->PathPoints[1].CustomLink = Link;
        Controller->RequestMove(FAIMoveRequest(Path->PathPoints[2].Location), Path);
        RunUntilIdle(200);
        EXPECT_EQ(Link->Calls, 1) << bHold;
        EXPECT_EQ(Link->Destination, Path->PathPoints[2].Location) << bHold;
        // The held agent stops at the link and stays Waiting through all 200 frames; the other has
        // finished its path by then.
        EXPECT_EQ(Following->GetStatus(), bHold ? EPathFollowingStatus::Waiting : EPathFollowingStatus::Idle) << bHold;
        // Let go, the held agent walks on to the end.
        Following->FinishUsingCustomLink();
        RunUntilIdle(200);
        EXPECT_EQ(Following->GetStatus(), EPathFollowingStatus::Idle) << bHold;
        // Ends gathers entries from both passes, so the last one belongs to this pass.
        EXPECT_EQ(Ends.Last().Result.Code, EPathFollowingResult::Success) << bHold;
    }
}

TEST(PathFollowingResult, FlagsFollowTheCodeAndTheCodeFollowsTheFlags)
{
    using namespace FPathFollowingResultFlags;
    struct FCase
    {
        EPathFollowingResult::Type Code;
        FPathFollowingResultFlags::Type Flag;
    };
    const FCase Cases[] = {
        {EPathFollowingResult::Success, Success}, {EPathFollowingResult::Blocked, Blocked},   {EPathFollowingResult::OffPath, OffPath},
        {EPathFollowingResult::Aborted, UserAbort}, {EPathFollowingResult::Invalid, InvalidPath},
    };
    for (const FCase& C : Cases)
    {
        // The second argument adds to the code's own flag and does not replace it: Blocked with
        // NewRequest yields both flags.
        const FPathFollowingResult FromCode(C.Code, NewRequest);
        EXPECT_EQ(FromCode.Flags, C.Flag | NewRequest) << int(C.Code);
        EXPECT_EQ(FPathFollowingResult(C.Flag).Code, C.Code) << int(C.Code);
    }
    // OwnerFinished has no code of its own and reads as an abort, while an empty set of flags
    // reads as invalid, not as success.
    EXPECT_EQ(FPathFollowingResult(OwnerFinished).Code, EPathFollowingResult::Aborted);
    EXPECT_EQ(FPathFollowingResult(None).Code, EPathFollowingResult::Invalid);
}

TEST(AIRequestID, ZeroIsAnyRequestAndAllBitsAreNone)
{
    EXPECT_TRUE(FAIRequestID(7).IsEquivalent(FAIRequestID(7)));
    // The wildcard matches from either side of the comparison, so callers need not mind the order.
    EXPECT_TRUE(FAIRequestID(7).IsEquivalent(FAIRequestID::AnyRequest));
    EXPECT_TRUE(FAIRequestID::AnyRequest.IsEquivalent(FAIRequestID(3)));
    EXPECT_FALSE(FAIRequestID(7).IsEquivalent(FAIRequestID(8)));
    // The wildcard stands for real requests: an invalid id does not match even AnyRequest, and a
    // default-constructed id is invalid.
    EXPECT_FALSE(FAIRequestID::InvalidRequest.IsEquivalent(FAIRequestID::AnyRequest));
    EXPECT_FALSE(FAIRequestID().IsValid());
}

class FMoveTaskTest : public FPathFollowingTest, protected FMoveTaskTestRecorder
{
protected:
    UPathFollowingTestMoveTask* MakeTask(const FAIMoveRequest& Request) { return FMoveTaskTestRecorder::MakeTask<UPathFollowingTestMoveTask>(*Controller, Request); }
};

TEST_F(FMoveTaskTest, TheTaskMovesAndEndsWithTheRequestsResult)
{
    UPathFollowingTestMoveTask* Task = MakeTask(FAIMoveRequest(FVector(400, 0, 0)));
    Task->ReadyForActivation();
    EXPECT_TRUE(Task->IsActive());
    // No tick has run yet: activation itself makes the request and stores its id.
    EXPECT_TRUE(Task->GetMoveRequestID().IsValid());
    RunUntilIdle(300);
    EXPECT_TRUE(Task->IsFinished());
    EXPECT_EQ(Task->GetMoveResult(), EPathFollowingResult::Success);
    // Comparing the whole array also proves that the finished event was raised exactly once.
    EXPECT_EQ(Finished, TArray<EPathFollowingResult::Type>{EPathFollowingResult::Success});
    EXPECT_EQ(Failed, 0);
}

TEST_F(FMoveTaskTest, EndsOfOtherRequestsAndReplacedRequestsLeaveTheTaskRunning)
{
    UPathFollowingTestMoveTask* Task = MakeTask(FAIMoveRequest(FVector(900, 0, 0)));
    Task->ReadyForActivation();
    const FAIRequestID Id = Task->GetMoveRequestID();
    using namespace FPathFollowingResultFlags;
    // An id one higher stands in for somebody else's request; even a success under it must not end
    // this task.
    Task->Finish(FAIRequestID(Id.GetID() + 1), FPathFollowingResult(EPathFollowingResult::Success, None));
    // This one carries the task's own id, but an abort caused by a newer request is ignored and
    // the task keeps its id.
    Task->Finish(Id, FPathFollowingResult(EPathFollowingResult::Aborted, NewRequest));
    EXPECT_TRUE(Task->IsActive());
    EXPECT_EQ(Task->GetMoveRequestID(), Id);
    // Forced by a script, the replacement does end it.
    Task->Finish(Id, FPathFollowingResult(EPathFollowingResult::Aborted, NewRequest | ForcedScript));
    EXPECT_TRUE(Task->IsFinished());
    EXPECT_EQ(Task->GetMoveResult(), EPathFollowingResult::Aborted);
    // A single entry shows that the two ignored ends raised no event either.
    EXPECT_EQ(Finished, TArray<EPathFollowingResult::Type>{EPathFollowingResult::Aborted});
}

TEST_F(FMoveTaskTest, AnInvalidEndRaisesOnlyTheFailedEventAndAGoalAtHandSucceedsAtOnce)
{
    // A default request has no goal, so the move is refused and the task ends during activation,
    // without a tick.
    UPathFollowingTestMoveTask* NoGoal = MakeTask(FAIMoveRequest());
    NoGoal->ReadyForActivation();
    EXPECT_TRUE(NoGoal->IsFinished());
    EXPECT_EQ(NoGoal->GetMoveResult(), EPathFollowingResult::Invalid);
    EXPECT_EQ(Failed, 1);
    EXPECT_TRUE(Finished.IsEmpty());

    FAIMoveRequest Here(Feet());
    UPathFollowingTestMoveTask* AtGoal = MakeTask(Here);
    AtGoal->ReadyForActivation();
    EXPECT_TRUE(AtGoal->IsFinished());
    // The failed task left this array empty, so its one entry comes from the second task, which
    // treats being at the goal already as a success.
    EXPECT_EQ(Finished, TArray<EPathFollowingResult::Type>{EPathFollowingResult::Success});
}

TEST_F(FMoveTaskTest, ContinuousTrackingOfAnActorMovesAgainOnTheNextTick)
{
    AActor* Goal = World->SpawnActor<APathFollowingTestBlock>(APathFollowingTestBlock::StaticClass(), FVector(300, 300, 0), FRotator::ZeroRotator);
    UPathFollowingTestMoveTask* Task = MakeTask(FAIMoveRequest(Goal));
    // Set before activation so that the task is already tracking when its first request ends.
    Task->SetContinuousGoalTracking(true);
    Task->ReadyForActivation();
    const FAIRequestID Id = Task->GetMoveRequestID();
    // A success would normally end the task. With tracking on, it drops the finished request's id,
    // raises no event and stays active until the next tick.
    Task->Finish(Id, FPathFollowingResult(EPathFollowingResult::Success, FPathFollowingResultFlags::None));
    EXPECT_TRUE(Task->IsActive());
    EXPECT_TRUE(Finished.IsEmpty());
    EXPECT_FALSE(Task->GetMoveRequestID().IsValid());
    World->Tick(LEVELTICK_All, Dt);
    EXPECT_TRUE(Task->IsActive());
    EXPECT_TRUE(Task->GetMoveRequestID().IsValid()) << "moved again";
    // A different id shows that a new request was made and the old one was not merely restored.
    EXPECT_FALSE(Task->GetMoveRequestID() == Id);
    EXPECT_EQ(Following->GetStatus(), EPathFollowingStatus::Moving);
}

TEST_F(FMoveTaskTest, AnExternalCancelEndsTheTaskAndItsMove)
{
    UPathFollowingTestMoveTask* Task = MakeTask(FAIMoveRequest(FVector(900, 0, 0)));
    Task->ReadyForActivation();
    ASSERT_EQ(Following->GetStatus(), EPathFollowingStatus::Moving);
    Task->ExternalCancel();
    EXPECT_TRUE(Task->IsFinished());
    EXPECT_TRUE(Task->IsBeingDestroyed());
    // Cancelling the task also stops the pawn; otherwise the move would run on with no task
    // waiting for it.
    EXPECT_EQ(Following->GetStatus(), EPathFollowingStatus::Idle);
    // Activating again after the end must not start another move or bring the task back to life.
    Task->ReadyForActivation();
    EXPECT_TRUE(Task->IsFinished()) << "an ended task is not activated again";
}
}
