/*
 * Drives the ability tasks for moving, facing and playing an instrument, and the proxy actor that
 * carries a movement path. Most tests follow one course: a factory makes the task, listeners are
 * bound, ReadyForActivation starts it, and the test then calls TickTask by hand with chosen time
 * steps, so that angles, timeouts and distances can be worked out exactly. One test lets the world
 * do the ticking, and the last one sends the proxy over a real client and server session. The
 * fixtures supply the ability, its owner and the character, and tests that change any of these do
 * so on purpose to provoke a failure.
 */
#include "EngineUtils.h"
#include "AbilityTaskTestTypes.h"
#include "GAS/Tasks/RZ_AbilityTask_FaceDirection.h"
#include "GAS/Tasks/RZ_AbilityTask_GnomeMusicInstrument.h"
#include "GAS/Tasks/RZ_InstrumentAudioComponent.h"
#include "GAS/Tasks/RZ_AbilityTask_MoveToLocation.h"
#include "GAS/Tasks/RZ_SplineActorProxy.h"
#include "Engine/NetTestSession.h"
#include "GameFramework/Controller.h"
#include "GameFramework/PlayerController.h"
#include "GameplayTagsManager.h"
#include "DeveloperSettings/TarnwickTags.h"

#include <functional>
#include <limits>

namespace
{
// A goal on the ground plane. FRotator takes pitch, yaw and roll in that order, so the yaw is the
// middle value.
FTransform Goal(double X, double Y, double Yaw)
{
    return FTransform(FRotator(0.0, Yaw, 0.0), FVector(X, Y, 0.0));
}

// The iterator skips actors that are being destroyed, so a proxy that is on its way out does not
// count.
int32 CountProxies(UWorld* World)
{
    int32 Count = 0;
    for (TActorIterator<ARZ_SplineActorProxy> It(World); It; ++It) ++Count;
    return Count;
}
}

class FMoveToLocationTest : public FTwAvatarAbilityTest
{
protected:
    // Listeners are bound before the caller activates the task, because activation alone can
    // already fail and broadcast. The result is null when the factory refuses. 800 is the turning
    // speed in degrees per second.
    URZ_AbilityTask_MoveToLocation* MakeTask(const FTransform& Target)
    {
        URZ_AbilityTask_MoveToLocation* Task = URZ_AbilityTask_MoveToLocation::MoveToLocationTask(Ability, FName(TEXT("Move")), Target, false, 800.0f);
        if (Task) Watch(Task);
        return Task;
    }
    void Watch(URZ_AbilityTask_MoveToLocation* Task)
    {
        // The listeners hold the fixture itself, so a watched task must not broadcast after the
        // test is over.
        Task->OnFailed.AddLambda([this](FName Reason) { Failures.Add(Reason); });
        Task->OnTargetLocationReached.AddLambda([this] { ++Arrivals; });
    }
    // Moves the character by what the task asked of it (Step units along the input direction).
    void Walk(float Step)
    {
        // Consuming also clears the pending input, so each call acts on what was asked since the
        // last one. This stands in for character movement, which these tests do not simulate.
        const FVector Input = Character->ConsumeMovementInputVector();
        // The input is normalized, so the distance moved is Step whatever the strength of the
        // input; an input near zero has no direction and moves nothing.
        if (!Input.IsNearlyZero()) Character->SetActorLocation(Character->GetActorLocation() + Input.GetSafeNormal() * Step);
    }

    TArray<FName> Failures;
    int32 Arrivals = 0;
};

// Every failure reason, each from the situation that causes it. Broadcasts need a live, active
// ability, so the one about the ability is only recorded by the task (it finishes silently).
TEST_F(FMoveToLocationTest, EachFailureReasonComesFromItsSituation)
{
    // One way to make the task fail. The two callbacks bring about the situation, one on each side
    // of the activation.
    struct FCase
    {
        // Serves as the trace text and the expected failure name, and the loop also picks out the
        // final turn case by it. Changing a string here can therefore change how the case is set
        // up.
        const char* Reason;
        // Runs before activation.
        std::function<void(URZ_AbilityTask_MoveToLocation&)> Before;
        // Runs after activation: ticks and changes of the world.
        std::function<void(URZ_AbilityTask_MoveToLocation&)> After;
        // False where the failure is recorded by the task but must not reach the listeners.
        bool bBroadcast = true;
    };
    const auto Nothing = [](URZ_AbilityTask_MoveToLocation&) {};
    // The first four cases fail during activation, so they have nothing to do afterwards. The
    // others activate normally and then fail in a tick.
    const FCase Cases[] = {
        {"CharacterOwner was never initialized", [this](URZ_AbilityTask_MoveToLocation&) { Character->Destroy(); }, Nothing},
        {"ControllerOwner was never initialized", nullptr, Nothing},
        {"TargetWorldTransform is invalid",
         [](URZ_AbilityTask_MoveToLocation& Task) {
             Task.TargetWorldTransform.SetLocation(FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0));
         },
         Nothing},
        {"FailedToSpawnPathProxy", [this](URZ_AbilityTask_MoveToLocation&) { World->bIsTearingDown = true; }, Nothing},
        {"Timeout", Nothing, [](URZ_AbilityTask_MoveToLocation& Task) { Task.TickTask(5.0f); }},
        {"Ability Invalid", Nothing,
         [this](URZ_AbilityTask_MoveToLocation& Task) {
             Ability->MarkAsGarbage();
             Task.TickTask(0.1f);
         },
         false},
        {"Owner Invalid", Nothing,
         [this](URZ_AbilityTask_MoveToLocation& Task) {
             Character->Destroy();
             Task.TickTask(0.1f);
         }},
        {"RepathFailed", Nothing,
         [](URZ_AbilityTask_MoveToLocation& Task) {
             // The character never moves: 2.5 s without progress while 100 units away.
             for (int32 Tick = 0; Tick < 3; ++Tick) Task.TickTask(1.0f);
         }},
        {"OwnerLostDuringFinishRotation", Nothing,
         [this](URZ_AbilityTask_MoveToLocation& Task) {
             // The machine that does not steer: it turns once the character stands at the goal.
             Owner->SetRole(ROLE_SimulatedProxy);
             // The character already stands at the goal, so this tick ends the walk and starts the
             // turn. The goal's yaw of 90 degrees leaves enough to turn that the task is still
             // busy when the character disappears.
             Task.TickTask(0.01f);
             ASSERT_TRUE(Task.IsRotatingToFinalYaw());
             Character->Destroy();
             Task.TickTask(0.01f);
         }},
    };

    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Reason);
        // The framework has already run SetUp once, so each case first takes that world down and
        // then builds a new one. The framework's own TearDown at the end pairs with the last
        // SetUp.
        TearDown();
        // The fixture object lives through the whole loop, so its own records have to be cleared
        // by hand.
        Failures.Reset();
        Arrivals = 0;
        SetUp();
        if (!Case.Before)
        {
            // The controller the task was made for is gone before it starts.
            AController* Controller = World->SpawnActor<AController>();
            // The other cases run without a controller and do not fail for it. The task complains
            // about one only if it existed when the task was made, so it must possess the
            // character before MakeTask.
            ASSERT_NE(Controller, nullptr);
            Controller->Possess(Character);
        }
        const bool bAtGoal = FString(Case.Reason) == TEXT("OwnerLostDuringFinishRotation");
        // The goal is 100 units away for the cases that must not arrive, and at the character's
        // own place for the one that has to be turning.
        URZ_AbilityTask_MoveToLocation* Task = MakeTask(bAtGoal ? Goal(0.0, 0.0, 90.0) : Goal(100.0, 0.0, 90.0));
        ASSERT_NE(Task, nullptr);
        // The preparation comes between making the task and activating it, because the factory
        // needs a living character to return a task at all.
        if (Case.Before) Case.Before(*Task);
        else Character->GetController()->Destroy();
        Task->ReadyForActivation();
        // Undoes what the case of the failed spawn has set, so the rest of the loop body runs in a
        // normal world.
        World->bIsTearingDown = false;
        Case.After(*Task);

        EXPECT_TRUE(Task->HasFinished());
        // The reason is read from the task as well as from the listeners, since one of the cases
        // has no broadcast.
        EXPECT_EQ(Task->GetFailureReason(), FName(Case.Reason));
        const TArray<FName> Broadcast = Case.bBroadcast ? TArray<FName>{FName(Case.Reason)} : TArray<FName>{};
        EXPECT_EQ(Failures, Broadcast);
        EXPECT_EQ(Arrivals, 0);
        // A finished task reports nothing more.
        Task->TickTask(10.0f);
        EXPECT_EQ(Failures.Num(), Case.bBroadcast ? 1 : 0);
        Task->EndTask();
    }
}

TEST_F(FMoveToLocationTest, WalksThePathTurnsAndArrivesOnce)
{
    URZ_AbilityTask_MoveToLocation* Task = MakeTask(Goal(100.0, 0.0, 90.0));
    ASSERT_NE(Task, nullptr);
    Task->ReadyForActivation();
    ASSERT_NE(Task->SplineActor, nullptr);
    // A straight way needs two points, the character's place and the goal.
    EXPECT_EQ(Task->SplineActor->ReplicatedPathPoints.Num(), 2);
    EXPECT_EQ(Task->SplineActor->PathVersion, 1);
    EXPECT_NEAR(Task->GetPathSplineLength2D(), 100.0f, 1e-3f);

    // The tick comes first because it produces the input that Walk consumes. At 10 units a step
    // the 100 units take about ten rounds, and the turn a few more. The limit of 100 rounds turns
    // a task that never finishes into a failed check instead of an endless loop.
    for (int32 Tick = 0; Tick < 100 && !Task->HasFinished(); ++Tick)
    {
        Task->TickTask(0.05f);
        Walk(10.0f);
    }
    // The first reason is printed if there is one; indexing the empty array would be an error.
    EXPECT_TRUE(Failures.IsEmpty()) << (Failures.IsEmpty() ? "" : *Failures[0].ToString());
    EXPECT_EQ(Arrivals, 1);
    // The tolerance is one step of Walk, as the character stops somewhere within its last step and
    // is not moved onto the goal.
    EXPECT_NEAR(Character->GetActorLocation().X, 100.0, 10.0);
    EXPECT_NEAR(Character->GetActorRotation().Yaw, 90.0, 1.0);

    // The proxy goes with the task.
    ARZ_SplineActorProxy* Proxy = Task->SplineActor;
    // The proxy's pointer was taken before this call, because the proxy is to be destroyed here
    // and is looked at afterwards.
    Task->EndTask();
    EXPECT_TRUE(Proxy->IsActorBeingDestroyed() || !IsValid(Proxy));
    EXPECT_EQ(CountProxies(World), 0);
}

TEST_F(FMoveToLocationTest, AMachineThatFindsTheProxyTakesItsGoalFromIt)
{
    // The server's proxy stands at the goal; this machine's task knew nothing of it.
    ARZ_SplineActorProxy* Proxy = World->SpawnActor<ARZ_SplineActorProxy>(ARZ_SplineActorProxy::StaticClass(), FVector(50.0, 20.0, 0.0),
                                                                         FRotator(0.0, 45.0, 0.0));
    ASSERT_NE(Proxy, nullptr);
    // The proxy is filled as the server would do it: the actor's own transform is the goal, and
    // the last point lies at the same place.
    Proxy->Server_SetPathPoints({FVector(0.0, 0.0, 0.0), FVector(50.0, 20.0, 0.0)});
    // Without authority the task must look for an existing proxy and not spawn its own.
    Character->SetRole(ROLE_SimulatedProxy);
    // The identity transform differs from the proxy's in place and yaw, so the checks below can
    // only pass if the task took over the proxy's transform.
    URZ_AbilityTask_MoveToLocation* Task = MakeTask(FTransform::Identity);
    ASSERT_NE(Task, nullptr);
    Task->ReadyForActivation();
    EXPECT_EQ(Task->SplineActor, Proxy);
    EXPECT_TRUE(Task->TargetWorldTransform.GetLocation().Equals(FVector(50.0, 20.0, 0.0), 1e-6));
    EXPECT_NEAR(Task->TargetWorldTransform.Rotator().Yaw, 45.0, 1e-3);
    EXPECT_EQ(CountProxies(World), 1) << "only the authority spawns";
    Task->EndTask();
}

TEST_F(FMoveToLocationTest, FactoriesSetAndClampTheSettings)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    struct FCase
    {
        // What goes into the factory; the second row of fields is what the task must hold
        // afterwards.
        float Acceptance, Duration, Repath, LookAhead;
        float WantAcceptance, WantDuration, WantRepath, WantLookAhead;
    };
    // The rows are NaN, too small, in range and large. The lower limits are 5, 0.25, 0.25 and 50.
    // Repath is capped at 5 and look-ahead at 1000, while the acceptance 100 and the duration 60
    // pass unchanged. NaN ends at the lower limit for acceptance and duration and at the upper one
    // for the other two, so a rewritten clamp has to keep its handling of NaN.
    const FCase Cases[] = {
        {NaN, NaN, NaN, NaN, 5.0f, 0.25f, 5.0f, 1000.0f},
        {1.0f, 0.1f, 0.1f, 10.0f, 5.0f, 0.25f, 0.25f, 50.0f},
        {7.0f, 3.0f, 2.0f, 300.0f, 7.0f, 3.0f, 2.0f, 300.0f},
        {100.0f, 60.0f, 9.0f, 5000.0f, 100.0f, 60.0f, 5.0f, 1000.0f},
    };
    for (const FCase& Case : Cases)
    {
        URZ_AbilityTask_MoveToLocation* Task = URZ_AbilityTask_MoveToLocation::MoveToLocationTask_Granular(
            Ability, FName(TEXT("Granular")), true, Goal(10.0, 0.0, 0.0), Case.Acceptance, Case.Duration, Case.Repath, Case.LookAhead, false);
        ASSERT_NE(Task, nullptr);
        EXPECT_EQ(Task->AcceptanceRadius, Case.WantAcceptance);
        EXPECT_EQ(Task->MaxDurationSeconds, Case.WantDuration);
        EXPECT_EQ(Task->RepathIntervalSeconds, Case.WantRepath);
        EXPECT_EQ(Task->LookAheadDistance, Case.WantLookAhead);
        EXPECT_EQ(Task->RotationSpeed, 800.0f);
        // The two flags are passed with opposite values, so exchanging them would be noticed.
        EXPECT_TRUE(Task->bDebugDraw);
        EXPECT_FALSE(Task->bUseCurvedSpline);
        // The character is known from creation on, before any activation.
        EXPECT_EQ(Task->GetCharacterOwner(), Character);
        Task->EndTask();
    }

    URZ_AbilityTask_MoveToLocation* Simple = URZ_AbilityTask_MoveToLocation::MoveToLocationTask(Ability, FName(TEXT("Simple")), Goal(1.0, 2.0, 30.0), false, 90.0f);
    ASSERT_NE(Simple, nullptr);
    EXPECT_EQ(Simple->AcceptanceRadius, 3.0f) << "below the granular minimum";
    // The simple factory sets 3 and 20 directly. Passing its values through the limits of the
    // granular one would raise them to 5 and 50 and change where characters stop.
    EXPECT_EQ(Simple->LookAheadDistance, 20.0f);
    EXPECT_EQ(Simple->RotationSpeed, 90.0f);
    EXPECT_EQ(Simple->GetInstanceName(), FName(TEXT("Simple")));
    EXPECT_EQ(Simple->GetAbility(), Ability);
    Simple->EndTask();

    // No ability, or an avatar that is not a character: no task.
    EXPECT_EQ(URZ_AbilityTask_MoveToLocation::MoveToLocationTask(nullptr, NAME_None, Goal(1.0, 0.0, 0.0), false, 800.0f), nullptr);
    // Makes the owner its own avatar, which is not a character. This changes the ability shared by
    // the whole test, so it has to come after the checks that need the character.
    Owner->AbilitySystem->InitAbilityActorInfo(Owner, Owner);
    EXPECT_EQ(URZ_AbilityTask_MoveToLocation::MoveToLocationTask(Ability, NAME_None, Goal(1.0, 0.0, 0.0), false, 800.0f), nullptr);
    EXPECT_EQ(URZ_AbilityTask_MoveToLocation::MoveToLocationTask_Granular(Ability, NAME_None, false, Goal(1.0, 0.0, 0.0), 1, 1, 1, 1, true), nullptr);
}

TEST_F(FMoveToLocationTest, PathGeometryInThePlane)
{
    URZ_AbilityTask_MoveToLocation* Task = MakeTask(Goal(0.0, 0.0, 0.0));
    ASSERT_NE(Task, nullptr);
    Task->ReadyForActivation();
    ARZ_SplineActorProxy* Proxy = Task->SplineActor;
    ASSERT_NE(Proxy, nullptr);
    // An L-shaped path with a height change that does not count.
    Proxy->Server_SetPathPoints({FVector(0.0, 0.0, 0.0), FVector(100.0, 0.0, 50.0), FVector(100.0, 100.0, 0.0)});
    // Two legs of 100 each in the plane. With the height of 50 counted, each leg would be about
    // 111.8 long and the sum about 223.6.
    EXPECT_NEAR(Task->GetPathSplineLength2D(), 200.0f, 1e-3f);

    // The nearest point of the path is (40, 0) on the first leg; neither the 7 units to the side
    // nor the height counts.
    Character->SetActorLocation(FVector(40.0, 7.0, 30.0));
    EXPECT_NEAR(Task->GetDistanceAlongPath2D(), 40.0f, 1e-3f);
    // Nearest is (100, 60) on the second leg: the 100 of the first leg plus 60.
    Character->SetActorLocation(FVector(120.0, 60.0, 0.0));
    EXPECT_NEAR(Task->GetDistanceAlongPath2D(), 160.0f, 1e-3f);
    Character->SetActorLocation(FVector(-20.0, 0.0, 0.0));
    EXPECT_NEAR(Task->GetDistanceAlongPath2D(), 0.0f, 1e-3f) << "clamped to the path's start";

    // 150 uses up the first leg of 100 and goes 50 along the second. The height comes from the
    // character, which stands at 0 here.
    const FVector Mid = Task->GetPointAtDistanceAlongPath2D(150.0f);
    EXPECT_TRUE(Mid.Equals(FVector(100.0, 50.0, 0.0), 1e-3)) << *Mid.ToString();
    Character->SetActorLocation(FVector(0.0, 0.0, 33.0));
    EXPECT_TRUE(Task->GetPointAtDistanceAlongPath2D(500.0f).Equals(FVector(100.0, 100.0, 33.0), 1e-3)) << "beyond the end, at the character's height";
    // The argument is a distance along the path of 200, and the radius is the simple factory's 3:
    // 200 - 197.5 = 2.5 lies within it, 200 - 196 = 4 does not.
    EXPECT_TRUE(Task->IsWithinAcceptanceRadius(197.5f));
    EXPECT_FALSE(Task->IsWithinAcceptanceRadius(196.0f));

    // Points that coincide in the plane: a path of length 0, reached at once, then only the turn.
    Proxy->Server_SetPathPoints({FVector(5.0, 5.0, 0.0), FVector(5.0, 5.0, 80.0)});
    // An exact 0 is expected, which code that divides by the length has to handle.
    EXPECT_EQ(Task->GetPathSplineLength2D(), 0.0f);
    // The character is not at (5, 5), but no path is left to walk, so the task goes straight to
    // the turn and asks for no movement.
    Task->TickTask(0.001f);
    EXPECT_TRUE(Task->IsRotatingToFinalYaw());
    EXPECT_TRUE(Character->GetPendingMovementInputVector().IsZero());
    Task->EndTask();
}

TEST_F(FMoveToLocationTest, TheFinalTurnGoesTheShortWay)
{
    // Debug messages are for the machine that controls the character.
    AController* Controller = World->SpawnActor<AController>();
    ASSERT_NE(Controller, nullptr);
    Controller->Possess(Character);
    // From 179 to -179 the short way is 2 degrees forward through 180, and the long way is 358
    // degrees back.
    Character->SetActorRotation(FRotator(0.0, 179.0, 0.0));
    URZ_AbilityTask_MoveToLocation* Task = MakeTask(Goal(0.0, 0.0, -179.0));
    ASSERT_NE(Task, nullptr);
    Task->bDebugDraw = true;
    Task->ReadyForActivation();
    Task->TickTask(1.0f / 400.0f);  // reaches the goal: the turn starts
    ASSERT_TRUE(Task->IsRotatingToFinalYaw());
    Task->TickTask(1.0f / 400.0f);  // 2 degrees at 800 per second
    EXPECT_EQ(Arrivals, 1);
    // The turn may leave the yaw at 181, which is the same direction as -179, so the angle is
    // reduced before the comparison.
    EXPECT_NEAR(RZ_TaskAngles::Reduce(static_cast<float>(Character->GetActorRotation().Yaw)), -179.0f, 1e-3f);
    // Two messages, both from the tick that turned: the step itself and the completion.
    ASSERT_EQ(Task->GetDebugMessages().Num(), 2);
    EXPECT_TRUE(Task->GetDebugMessages()[0].Text.StartsWith(TEXT("FinalRot  Curr=179.0  Target=-179.0  Err=2.00  Step=2.00")))
        << *Task->GetDebugMessages()[0].Text;
    EXPECT_EQ(Task->GetDebugMessages()[1].Text, TEXT("Rotation Completed!"));
    Task->EndTask();

    struct FTurn
    {
        // Rate is the largest step in degrees for one call, and Want is the yaw after it.
        float Current, Desired, Rate, Want;
    };
    // 179 to -179 by 2 gives 181, which is not wrapped back. 10 to 350 by 5 goes down to 5, since
    // the short way is -20. 10 to 40 by 100 stops at 40 without overshooting. A rate of 0 does not
    // turn at all.
    const FTurn Turns[] = {{179.0f, -179.0f, 2.0f, 181.0f}, {10.0f, 350.0f, 5.0f, 5.0f}, {10.0f, 40.0f, 100.0f, 40.0f}, {0.0f, 90.0f, 0.0f, 0.0f}};
    for (const FTurn& Turn : Turns) EXPECT_NEAR(RZ_TaskAngles::FixedTurn(Turn.Current, Turn.Desired, Turn.Rate), Turn.Want, 1e-3f);
}

// Gives the movement tag a value of its own for each test, because the facing task blocks
// abilities by that tag.
class FFaceDirectionTest : public FTwAvatarAbilityTest
{
protected:
    void SetUp() override
    {
        FTwAvatarAbilityTest::SetUp();
        // The tags object is shared by the whole process and handed out as const; the cast allows
        // a temporary change, which TearDown takes back.
        Tags = const_cast<UTarnwickTags*>(UTarnwickTags::Get());
        SavedMovement = Tags->TagAbilities.Movement;
        // The tag must be registered before it is requested, as a request for an unknown name does
        // not yield a usable tag.
        UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("TaskTest.Ability.Movement")));
        Tags->TagAbilities.Movement = FGameplayTag::RequestGameplayTag(FName(TEXT("TaskTest.Ability.Movement")));
    }
    void TearDown() override
    {
        // Restored in the shared object, or later tests in the same process would see the test's
        // tag.
        Tags->TagAbilities.Movement = SavedMovement;
        FTwAvatarAbilityTest::TearDown();
    }
    UTarnwickTags* Tags = nullptr;
    FGameplayTag SavedMovement;
};

TEST_F(FFaceDirectionTest, TurnsWhileMovementIsBlockedAndHandsTheEventBack)
{
    Character->SetActorRotation(FRotator(0.0, 0.0, 0.0));
    FGameplayEventData Event;
    Event.EventMagnitude = 7.0f;
    URZ_AbilityTask_FaceDirection* Task = URZ_AbilityTask_FaceDirection::FaceDirectionTask(Ability, FName(TEXT("Face")), Event, 90.0f);
    ASSERT_NE(Task, nullptr);
    const FGameplayTagContainer Movement(Tags->TagAbilities.Movement);
    // Nothing has been activated yet: the factory itself places the block, so it covers the time
    // between creation and activation too.
    EXPECT_TRUE(Owner->AbilitySystem->AreAbilityTagsBlocked(Movement)) << "blocked from creation";
    // Collects the magnitude from each broadcast, which shows at once how often the event came and
    // that it is the one passed in.
    TArray<float> Done;
    Task->OnRotationDone.AddLambda([&Done](const FGameplayEventData& Data) { Done.Add(Data.EventMagnitude); });
    Task->ReadyForActivation();

    int32 Ticks = 0;
    // The limit keeps a task that never finishes from hanging the test.
    while (!Task->HasFinished() && Ticks < 200)
    {
        Task->TickTask(1.0f / 30.0f);
        ++Ticks;
    }
    EXPECT_GT(Ticks, 1) << "90 degrees take more than one tick";
    ASSERT_EQ(Done.Num(), 1);
    EXPECT_EQ(Done[0], 7.0f);
    EXPECT_NEAR(Character->GetActorRotation().Yaw, 90.0, 1e-6) << "snapped to the target";
    // A tick after the end must neither turn further nor broadcast again.
    Task->TickTask(1.0f / 30.0f);
    EXPECT_EQ(Done.Num(), 1);
    EXPECT_TRUE(Owner->AbilitySystem->AreAbilityTagsBlocked(Movement)) << "the block lasts until the task is destroyed";
    Task->EndTask();
    // Creation and EndTask form a pair: a task that is never ended would leave movement abilities
    // blocked.
    EXPECT_FALSE(Owner->AbilitySystem->AreAbilityTagsBlocked(Movement));
}

TEST_F(FFaceDirectionTest, ATargetWithinTenDegreesFinishesOnTheFirstTick)
{
    // 85 to 94 is a gap of 9 degrees, just inside the limit of ten.
    Character->SetActorRotation(FRotator(0.0, 85.0, 0.0));
    URZ_AbilityTask_FaceDirection* Task = URZ_AbilityTask_FaceDirection::FaceDirectionTask(Ability, NAME_None, FGameplayEventData(), 94.0f);
    ASSERT_NE(Task, nullptr);
    int32 Done = 0;
    Task->OnRotationDone.AddLambda([&Done](const FGameplayEventData&) { ++Done; });
    Task->ReadyForActivation();
    // One millisecond is far too short to turn 9 degrees at an ordinary speed, so the exact yaw
    // below must come from snapping.
    Task->TickTask(0.001f);
    EXPECT_EQ(Done, 1);
    EXPECT_NEAR(Character->GetActorRotation().Yaw, 94.0, 1e-6);
    Task->EndTask();

    EXPECT_EQ(URZ_AbilityTask_FaceDirection::FaceDirectionTask(nullptr, NAME_None, FGameplayEventData(), 0.0f), nullptr);
    Owner->AbilitySystem->InitAbilityActorInfo(Owner, Owner);
    EXPECT_EQ(URZ_AbilityTask_FaceDirection::FaceDirectionTask(Ability, NAME_None, FGameplayEventData(), 0.0f), nullptr);
}

TEST_F(FMoveToLocationTest, RunningTasksTickWithTheWorld)
{
    URZ_AbilityTask_MoveToLocation* Task = MakeTask(Goal(100.0, 0.0, 0.0));
    ASSERT_NE(Task, nullptr);
    // Shortens the limit that the factory has set. Five frames of 0.1 s make 0.5 s, enough to pass
    // it, and the character is never moved, so the task cannot arrive.
    Task->MaxDurationSeconds = 0.3f;
    Task->ReadyForActivation();
    for (int32 Frame = 0; Frame < 5; ++Frame) World->Tick(LEVELTICK_All, 0.1f);
    // The world goes on ticking after the timeout, yet the failure is reported once.
    ASSERT_EQ(Failures.Num(), 1);
    EXPECT_EQ(Failures[0], FName(TEXT("Timeout")));
    // The task stays alive while its ability holds it only weakly, and goes when the ability ends.
    CollectGarbage();
    ASSERT_TRUE(IsValid(Task));
    // Being rooted is what carries the task through the collection above. The root must be given
    // up when the ability ends, or the task would never be freed.
    EXPECT_TRUE(Task->IsRooted());
    // Read while the task still runs, as its end takes the proxy away.
    ARZ_SplineActorProxy* Proxy = Task->SplineActor;
    Ability->K2_EndAbility();
    EXPECT_TRUE(Task->IsFinished());
    EXPECT_FALSE(Task->IsRooted());
    EXPECT_TRUE(!IsValid(Proxy) || Proxy->IsActorBeingDestroyed()) << "the path proxy goes with the task";
}

// Adds nothing to the base fixture and just gives these tests a suite name of their own.
class FGnomeMusicInstrumentTest : public FTwAvatarAbilityTest
{
};

TEST_F(FGnomeMusicInstrumentTest, NotesDriveTheSoundAndFadeToSilence)
{
    URZ_AbilityTask_GnomeMusicInstrument* Task = URZ_AbilityTask_GnomeMusicInstrument::GnomeMusicInstrumentTask(Ability, FName(TEXT("Lute")));
    ASSERT_NE(Task, nullptr);
    Task->ReadyForActivation();
    // A plain object is enough as the instrument, because the test only compares the pointer and
    // does not produce any sound.
    UObject* Lute = NewObject<UObject>(World);
    Task->SetInstrument(Lute);
    // The component is read after SetInstrument, which is the step expected to create it, attach
    // it to the character and start it.
    URZ_InstrumentAudioComponent* Sound = Task->AudioComponent;
    ASSERT_NE(Sound, nullptr);
    EXPECT_EQ(Sound->Sound, Lute);
    EXPECT_EQ(Sound->AttachedTo.Get(), Character->GetRootComponent());
    EXPECT_TRUE(Sound->IsPlaying());

    Task->PlayNote(440.0f);
    // The fallback 0 differs from both expected values, so a parameter that was never set cannot
    // pass for a correct one.
    EXPECT_EQ(Sound->GetFloatParameter(FName(TEXT("Frequency"))).Get(0.0f), 440.0f);
    EXPECT_EQ(Sound->GetFloatParameter(FName(TEXT("Volume"))).Get(0.0f), 1.0f);
    Task->UpdateNoteFrequency(220.0f);
    EXPECT_EQ(Sound->GetFloatParameter(FName(TEXT("Frequency"))).Get(0.0f), 220.0f);

    // A fade lowers the volume on every tick and ends at exactly 0.
    Task->BeginFadeOut();
    Task->TickTask(0.5f);
    EXPECT_FLOAT_EQ(Task->Volume, 0.75f);
    // The task's own volume and the sound's parameter are two separate values, and each tick of
    // the fade has to carry the new volume over.
    EXPECT_FLOAT_EQ(Sound->GetFloatParameter(FName(TEXT("Volume"))).Get(0.0f), 0.75f);
    int32 Ticks = 0;
    // The limit guards against a fade that only approaches 0 and never reaches it.
    while (Task->IsFading() && Ticks < 10000)
    {
        Task->TickTask(0.5f);
        ++Ticks;
    }
    EXPECT_FALSE(Task->IsFading());
    EXPECT_EQ(Task->Volume, 0.0f);
    // The fallback is -1 here, because with 0 a missing parameter would look like silence.
    EXPECT_EQ(Sound->GetFloatParameter(FName(TEXT("Volume"))).Get(-1.0f), 0.0f);
    Task->PlayNote(330.0f);
    EXPECT_FALSE(Task->IsFading()) << "a new note stops the fade";

    Task->EndTask();
    EXPECT_FALSE(Sound->IsPlaying()) << "stopped with the task";
}

TEST_F(FGnomeMusicInstrumentTest, AReplicatedVolumeFadesOnlyBetweenSilenceAndFull)
{
    URZ_AbilityTask_GnomeMusicInstrument* Task = URZ_AbilityTask_GnomeMusicInstrument::GnomeMusicInstrumentTask(Ability, NAME_None);
    ASSERT_NE(Task, nullptr);
    // The fields are written and their OnRep functions called by hand, in the way replication does
    // it on a client.
    Task->MSSGnomeInstrument = NewObject<UObject>(World);
    Task->OnRep_MSSGnomeInstrument();
    ASSERT_NE(Task->AudioComponent, nullptr);
    struct FCase
    {
        float Volume;
        bool bFading;
    };
    // The order matters: the last row follows a volume in between and shows that a return to full
    // ends the fade, while the first shows that full volume does not start one.
    const FCase Cases[] = {{1.0f, false}, {0.0f, false}, {0.5f, true}, {1.0f, false}};
    for (const FCase& Case : Cases)
    {
        Task->Volume = Case.Volume;
        Task->OnRep_Volume();
        EXPECT_EQ(Task->IsFading(), Case.bFading) << Case.Volume;
        // The volume reaches the sound in each case, whether or not it counts as fading.
        EXPECT_EQ(Task->AudioComponent->GetFloatParameter(FName(TEXT("Volume"))).Get(-1.0f), Case.Volume);
    }
    Task->Frequency = 123.0f;
    Task->OnRep_Frequency();
    EXPECT_EQ(Task->AudioComponent->GetFloatParameter(FName(TEXT("Frequency"))).Get(0.0f), 123.0f);
    EXPECT_EQ(URZ_AbilityTask_GnomeMusicInstrument::GnomeMusicInstrumentTask(nullptr, NAME_None), nullptr);
    Task->EndTask();
}

TEST(SplineActorProxyNet, TheClientGetsThePathItsOwnerAndItsGoal)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    APlayerController* ServerController = Session.ServerControllerOf(0);
    ASSERT_NE(ServerController, nullptr);
    FActorSpawnParameters Parameters;
    // Ownership by the controller is what lets the client recognize the proxy later, so it is
    // given at the spawn.
    Parameters.Owner = ServerController;
    ARZ_SplineActorProxy* OnServer = Session.Server()->SpawnActor<ARZ_SplineActorProxy>(ARZ_SplineActorProxy::StaticClass(), FVector(300.0, 40.0, 0.0),
                                                                                      FRotator(0.0, 135.0, 0.0), Parameters);
    ASSERT_NE(OnServer, nullptr);
    // The points are world positions and do not depend on the actor's own place and yaw; the last
    // one is where the actor stands.
    OnServer->Server_SetPathPoints({FVector(0.0, 0.0, 0.0), FVector(150.0, 0.0, 0.0), FVector(300.0, 40.0, 0.0)});

    ARZ_SplineActorProxy* OnClient = nullptr;
    // The copy can arrive before its path, so the wait asks for the spline's three points and not
    // just for the actor.
    ASSERT_TRUE(Session.TickUntil([&] {
        OnClient = Session.FindClientCopy(0, OnServer);
        return OnClient && OnClient->SplineComponent && OnClient->SplineComponent->GetNumberOfSplinePoints() == 3;
    }));
    EXPECT_EQ(OnClient->GetOwner(), Session.ClientController(0)) << "a client finds its proxy by its own controller";
    EXPECT_EQ(OnClient->PathVersion, 1);
    // The actor is at (300, 40) and turned by 135 degrees. Points taken as relative to it would
    // end up somewhere else.
    EXPECT_TRUE(OnClient->SplineComponent->GetWorldLocationAtSplinePoint(1).Equals(FVector(150.0, 0.0, 0.0), 1e-3));
    // The tolerance is wider than for the points, to leave room for rounding in the replicated
    // transform.
    EXPECT_TRUE(OnClient->GetActorLocation().Equals(FVector(300.0, 40.0, 0.0), 1e-2)) << "the goal a client takes from it";
    EXPECT_NEAR(OnClient->GetActorRotation().Yaw, 135.0, 0.1);

    // A new path replaces the old one everywhere.
    OnServer->Server_SetPathPoints({FVector(0.0, 0.0, 0.0), FVector(10.0, 10.0, 0.0)});
    // Waiting for exactly two points shows that the new path takes the place of the old three and
    // is not appended to them.
    ASSERT_TRUE(Session.TickUntil([&] { return OnClient->SplineComponent->GetNumberOfSplinePoints() == 2; }));
    // Each call of Server_SetPathPoints raises the version by one, and the client receives the new
    // number with the path.
    EXPECT_EQ(OnClient->PathVersion, 2);
}
