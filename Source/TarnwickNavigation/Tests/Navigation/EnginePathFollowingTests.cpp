// The game's path following of engine move requests: the move vector of a segment step, the link
// proxy's teleport and the move-to task's handling of ended requests.

#include "Navigation/RZ_PathFollowingComponent.h"

#include "AIController.h"
#include "Components/CapsuleComponent.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include "GameWorldTestFixture.h"

#include "MoveTaskTestRecorder.h"

#include <gtest/gtest.h>

// Exposes one segment step and the state it reads.
class UTestRZPathFollowing : public URZ_PathFollowingComponent
{
    DECLARE_CLASS(UTestRZPathFollowing, URZ_PathFollowingComponent)

public:
    // Makes the segment step callable from a test, so a single step runs with a chosen DeltaTime
    // and without ticking the component.
    void Step(float DeltaTime) { FollowPathSegment(DeltaTime); }
    // Writes the cached braking state directly, so a case picks the braking distance and the first
    // braking segment instead of depending on the movement component's own figures.
    void SetBraking(float Distance, int32 DecelerationIndex)
    {
        CachedBrakingDistance = Distance;
        DecelerationSegmentIndex = DecelerationIndex;
    }
    // Counts the call before it may zero the vector, so ScriptCalls also includes the steps whose
    // input the script cancelled.
    void ReceivePostProcessMoveInput_Implementation(FVector& InMoveInput) override
    {
        ++ScriptCalls;
        if (bZeroInScript) InMoveInput = FVector::ZeroVector;
    }
    bool bZeroInScript = false;
    int32 ScriptCalls = 0;
};
IMPLEMENT_CLASS(UTestRZPathFollowing);

class UTestRZMoveTask : public URZ_AITask_MoveTo
{
    DECLARE_CLASS(UTestRZMoveTask, URZ_AITask_MoveTo)

public:
    // Hands the task an ended request directly, which lets a test choose any pairing of request
    // ID, result code and flags without a real move reaching that end.
    void Finish(FAIRequestID Id, const FPathFollowingResult& Result) { OnRequestFinished(Id, Result); }
};
IMPLEMENT_CLASS(UTestRZMoveTask);

namespace
{
class FEnginePathFollowing : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first because the spawns below need its World. The path following is
        // created with the controller as its outer, so the pawn it moves is the one the controller
        // possesses.
        FGameWorldTest::SetUp();
        Character = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(0, 0, 100), FRotator::ZeroRotator);
        Controller = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Controller->Possess(Character);
        Movement = Character->GetCharacterMovement();
        // With acceleration on, a step hands over an input vector, which StepInput can read back.
        // AVelocityStepNeedsTickTime switches it off to get velocities instead.
        Movement->bUseAccelerationForPaths = true;
        Following = NewObject<UTestRZPathFollowing>(Controller);
        Following->RegisterComponent();
        Following->SetMovementComponent(Movement);
    }
    // Paths are laid out from the feet rather than the actor's centre, so an offset such as (3, 4,
    // 10) is exactly the vector from the agent to the path point.
    FVector Feet() const { return Movement->GetActorFeetLocation(); }
    // Follows a path from the feet through the offsets (relative to the feet).
    void Follow(const TArray<FVector>& Offsets)
    {
        TArray<FVector> Points{Feet()};
        for (const FVector& Offset : Offsets) Points.Add(Feet() + Offset);
        // A failed ASSERT_TRUE returns from this helper only; the calling test carries on after
        // it.
        ASSERT_TRUE(Following->RequestMove(FAIMoveRequest(Points.Last()), MakeShared<FNavigationPath>(Points)).IsValid());
    }
    // The input one acceleration step hands over.
    FVector StepInput()
    {
        // Input accumulates until consumed, so whatever an earlier step left is cleared first.
        // Reading the pending vector afterwards then gives this step's contribution alone.
        Movement->ConsumeInputVector();
        Following->Step(1.0f / 30.0f);
        return Movement->GetPendingInputVector();
    }

    ACharacter* Character = nullptr;
    AAIController* Controller = nullptr;
    UCharacterMovementComponent* Movement = nullptr;
    UTestRZPathFollowing* Following = nullptr;
};

// Checks direction and slowdown together. The height difference is dropped before normalising, and
// the slowdown needs stop-on-finish, a remaining distance below the braking distance, and a
// current segment that has reached the deceleration segment.
TEST_F(FEnginePathFollowing, TheInputIsTheHorizontalDirectionSlowedOverTheBrakingDistance)
{
    struct FCase
    {
        const char* Name;
        TArray<FVector> Offsets;
        bool bStopOnFinish;
        float Braking;
        int32 DecelerationIndex;
        FVector Input;
        bool bDecelerating;
    };
    // Offset (3, 4, 10) has horizontal length 5, giving (0.6, 0.8, 0). A point straight above has
    // horizontal length 0 and must give a zero vector, not a division by zero. With 100 left of a
    // braking distance of 200, the unit input is scaled by 100 / 200 = 0.5.
    const FCase Cases[] = {
        {"offset (3, 4, 10)", {FVector(3, 4, 10)}, false, 0.0f, 0, FVector(0.6, 0.8, 0), false},
        {"straight above", {FVector(0, 0, 50)}, false, 0.0f, 0, FVector::ZeroVector, false},
        {"a horizontal unit offset", {FVector(0, 1, 0)}, false, 0.0f, 0, FVector(0, 1, 0), false},
        {"100 of 200 braking", {FVector(100, 0, 0)}, true, 200.0f, 0, FVector(0.5, 0, 0), true},
        {"braking without stop-on-finish", {FVector(100, 0, 0)}, false, 200.0f, 0, FVector(1, 0, 0), false},
        {"beyond the braking distance", {FVector(300, 0, 0)}, true, 200.0f, 0, FVector(1, 0, 0), false},
        // The end is 100 away, but the agent is still on a segment before the one braking starts at.
        {"before the deceleration segment", {FVector(50, 0, 0), FVector(100, 0, 0)}, true, 200.0f, 1, FVector(1, 0, 0), false},
    };
    for (const FCase& C : Cases)
    {
        // The world is not ticked between cases, so the character stays where it is and each new
        // path starts from the same feet location.
        Follow(C.Offsets);
        Following->bStopMovementOnFinish = C.bStopOnFinish;
        Following->SetBraking(C.Braking, C.DecelerationIndex);
        const FVector Input = StepInput();
        EXPECT_NEAR(Input.X, C.Input.X, 1e-6) << C.Name;
        EXPECT_NEAR(Input.Y, C.Input.Y, 1e-6) << C.Name;
        // Z is compared exactly, unlike X and Y: the height has to be removed, not merely be
        // small.
        EXPECT_EQ(Input.Z, 0.0) << C.Name;
        EXPECT_EQ(Following->IsDecelerating(), C.bDecelerating) << C.Name;
    }
}

TEST_F(FEnginePathFollowing, TheDelegateAndTheScriptSeeEveryMoveVectorAndTheScriptMayZeroIt)
{
    Follow({FVector(100, 0, 0)});
    Following->bStopMovementOnFinish = false;
    int32 DelegateCalls = 0;
    // The delegate receives the vector by reference, so its change reaches the movement component:
    // the unit input (1, 0, 0) arrives as X = 2.
    Following->PostProcessMove.BindLambda([&](UPathFollowingComponent*, FVector& Vector) {
        ++DelegateCalls;
        Vector *= 2.0;
    });
    EXPECT_NEAR(StepInput().X, 2.0, 1e-9);
    Following->bZeroInScript = true;
    EXPECT_EQ(StepInput(), FVector::ZeroVector) << "the script stops the input for this tick";
    // Both counters reach 2, so the delegate is still called on the step whose input the script
    // zeroes.
    EXPECT_EQ(DelegateCalls, 2);
    EXPECT_EQ(Following->ScriptCalls, 2);
}

TEST_F(FEnginePathFollowing, AVelocityStepNeedsTickTime)
{
    Movement->bUseAccelerationForPaths = false;
    // The first point is 50 away horizontally, and a second point follows so that the measured
    // segment is not the path's last one.
    Follow({FVector(30, 40, 0), FVector(60, 40, 0)});
    TArray<FVector> Seen;
    Following->PostProcessMove.BindLambda([&](UPathFollowingComponent*, FVector& Vector) { Seen.Add(Vector); });
    // Zero and negative times must end the step before the delegate is called, because a velocity
    // is a distance divided by the time.
    for (const float Dt : {0.0f, -0.1f}) Following->Step(Dt);
    EXPECT_TRUE(Seen.IsEmpty()) << "no step without time";
    Following->Step(0.5f);
    ASSERT_EQ(Seen.Num(), 1);
    // The velocity covers the segment in one step: 30 / 0.5 = 60 and 40 / 0.5 = 80.
    EXPECT_NEAR(Seen[0].X, 60.0, 1e-6);
    EXPECT_NEAR(Seen[0].Y, 80.0, 1e-6);
    EXPECT_TRUE(Seen[0].ContainsNaN() == false);
}

TEST_F(FEnginePathFollowing, TheBlockDetectionAccessorsReachTheEngineSettings)
{
    Following->SetBlockDetectionInterval(0.25f);
    Following->SetBlockDetectionSampleCount(7);
    EXPECT_EQ(Following->GetBlockDetectionInterval(), 0.25f);
    EXPECT_EQ(Following->GetBlockDetectionSampleCount(), 7.0f);
    // Reading through the engine's base type shows that the count was stored in the engine's own
    // setting and not in a separate copy.
    EXPECT_EQ(static_cast<const UPathFollowingComponent*>(Following)->GetBlockDetectionSampleCount(), 7);
}

TEST_F(FEnginePathFollowing, TheLinkProxyTeleportsTheControlledPawnOnTheAuthorityAndAlwaysAnswersFalse)
{
    URZ_GnomeNavLinksProxy* Proxy = NewObject<URZ_GnomeNavLinksProxy>(GetTransientPackage());
    const FVector Target(500, 200, 300);
    // Neither a null component nor an object of another class may move the character; the location
    // check after both calls covers them together.
    EXPECT_FALSE(Proxy->OnLinkMoveStarted(nullptr, Target));
    EXPECT_FALSE(Proxy->OnLinkMoveStarted(Character, Target)) << "not a path-following component";
    EXPECT_NE(Character->GetActorLocation(), Target);

    // The same call is made under both roles with the same arguments, so the role alone decides
    // whether the pawn moves.
    Character->SetRole(ROLE_SimulatedProxy);
    EXPECT_FALSE(Proxy->OnLinkMoveStarted(Following, Target));
    EXPECT_NE(Character->GetActorLocation(), Target) << "only the authority teleports";

    Character->SetRole(ROLE_Authority);
    EXPECT_FALSE(Proxy->OnLinkMoveStarted(Following, Target));
    // The comparison is exact: the actor's location becomes the target itself, with no offset for
    // the capsule's height.
    EXPECT_EQ(Character->GetActorLocation(), Target);

    // A path following owned by the pawn itself moves the pawn too.
    UTestRZPathFollowing* OnPawn = NewObject<UTestRZPathFollowing>(Character);
    OnPawn->RegisterComponent();
    EXPECT_FALSE(Proxy->OnLinkMoveStarted(OnPawn, Target + FVector(100, 0, 0)));
    EXPECT_EQ(Character->GetActorLocation(), Target + FVector(100, 0, 0));
}

// Adds the recorder, whose Failed counter and Finished list show which of the task's events were
// raised and how often.
class FGameMoveTask : public FEnginePathFollowing, protected FMoveTaskTestRecorder
{
protected:
    UTestRZMoveTask* MakeTask(const FAIMoveRequest& Request) { return FMoveTaskTestRecorder::MakeTask<UTestRZMoveTask>(*Controller, Request); }
};

TEST_F(FGameMoveTask, EndsOfOtherRequestsAndReplacementsByANewRequestLeaveTheTaskRunning)
{
    UTestRZMoveTask* Task = MakeTask(FAIMoveRequest(FVector(900, 0, 0)));
    // Activation issues the move request, so the request ID is read only after it.
    Task->ReadyForActivation();
    const FAIRequestID Id = Task->GetMoveRequestID();
    ASSERT_TRUE(Id.IsValid());
    using namespace FPathFollowingResultFlags;
    struct FCase
    {
        const char* Name;
        FAIRequestID Id;
        FPathFollowingResult Result;
    };
    // An ID one higher is valid but belongs to some other request, so its result must not matter,
    // be it success or failure. The last row has the task's own ID, and there the NewRequest flag
    // alone marks the abort as a replacement rather than an end.
    const FCase Ignored[] = {
        {"another request's success", FAIRequestID(Id.GetID() + 1), FPathFollowingResult(EPathFollowingResult::Success, None)},
        {"another request's failure", FAIRequestID(Id.GetID() + 1), FPathFollowingResult(EPathFollowingResult::Invalid, None)},
        {"a user abort for a new request", Id, FPathFollowingResult(EPathFollowingResult::Aborted, NewRequest)},
    };
    for (const FCase& C : Ignored)
    {
        Task->Finish(C.Id, C.Result);
        EXPECT_TRUE(Task->IsActive()) << C.Name;
        EXPECT_EQ(Task->GetMoveRequestID(), Id) << C.Name;
    }
    EXPECT_EQ(Failed, 0);
    EXPECT_TRUE(Finished.IsEmpty());

    // The control: the request's own end finishes the task once, with its code.
    Task->Finish(Id, FPathFollowingResult(EPathFollowingResult::Blocked, None));
    EXPECT_TRUE(Task->IsFinished());
    EXPECT_EQ(Task->GetMoveResult(), EPathFollowingResult::Blocked);
    // A finished task gives up its request ID, so it no longer refers to the ended move.
    EXPECT_FALSE(Task->GetMoveRequestID().IsValid());
    EXPECT_EQ(Finished, TArray<EPathFollowingResult::Type>{EPathFollowingResult::Blocked});
}

// Invalid takes a different route from Blocked in the test above: the task finishes either way,
// but here Failed is raised once and Finished records nothing.
TEST_F(FGameMoveTask, AnInvalidPathRaisesOnlyTheFailedEvent)
{
    UTestRZMoveTask* Task = MakeTask(FAIMoveRequest(FVector(900, 0, 0)));
    Task->ReadyForActivation();
    Task->Finish(Task->GetMoveRequestID(), FPathFollowingResult(EPathFollowingResult::Invalid, FPathFollowingResultFlags::None));
    EXPECT_TRUE(Task->IsFinished());
    EXPECT_EQ(Failed, 1);
    EXPECT_TRUE(Finished.IsEmpty());
}

// With an actor as the goal and continuous tracking on, success does not end the task. It stays
// active and raises no finished event.
TEST_F(FGameMoveTask, AReachedGoalActorUnderContinuousTrackingIsMovedToAgain)
{
    ACharacter* Goal = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(400, 400, 100), FRotator::ZeroRotator);
    UTestRZMoveTask* Task = MakeTask(FAIMoveRequest(Goal));
    Task->SetContinuousGoalTracking(true);
    Task->ReadyForActivation();
    const FAIRequestID Id = Task->GetMoveRequestID();
    Task->Finish(Id, FPathFollowingResult(EPathFollowingResult::Success, FPathFollowingResultFlags::None));
    EXPECT_TRUE(Task->IsActive());
    EXPECT_TRUE(Finished.IsEmpty());
    // The follow-up move is looked for after a world tick. A valid ID that differs from the first
    // one proves that a new request was made, not that the old one was kept.
    World->Tick(LEVELTICK_All, 1.0f / 30.0f);
    EXPECT_TRUE(Task->IsActive());
    EXPECT_TRUE(Task->GetMoveRequestID().IsValid());
    EXPECT_FALSE(Task->GetMoveRequestID() == Id);
}
}
