// The building drone's flight: free flight and its speed, following a target on an orbit, the
// teleport of the gnome, and taking and giving back a local player's input.

#include "Components/RZ_CinematicSequenceComponent.h"
#include "Components/SceneComponent.h"
#include "Construction/RZ_DroneMovementComponent.h"
#include "Construction/RZ_DronePawn.h"
#include "Construction/TarnwickConstructionConsoleVariables.h"
#include "Engine/World.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Character/RZ_CharacterBase.h"
#include "InputAction.h"
#include "InputActionValue.h"
#include "InputMappingContext.h"
#include "UObject/ReflectionBuilder.h"

#include "GameWorldTestFixture.h"
#include "LocalPlayerGameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Something a drone can follow.
class ADroneTestTarget : public AActor
{
    DECLARE_CLASS(ADroneTestTarget, AActor)

public:
    ADroneTestTarget()
    {
        // An actor keeps its location in its root component. Without one the spawn location would
        // be lost, and the distances and orbits below would have nothing to measure from.
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    }
};
IMPLEMENT_CLASS(ADroneTestTarget);

namespace
{
using namespace TarnwickConstructionCVars;

// Sets console variables for one test and puts them back.
class FCVarScope
{
public:
    // Writes fixed defaults, not values read beforehand, so a test may change these variables
    // freely without saving anything. A variable that a new test changes has to be added here, or
    // its value leaks into later tests.
    ~FCVarScope()
    {
        // The console takes only finite floats, so the offsets' default (not a number) goes back
        // through the variables' stored value.
        DroneFollowOffsetX->AsVariableFloat()->SetValueOnAnyThread(Nan);
        DroneFollowOffsetY->AsVariableFloat()->SetValueOnAnyThread(Nan);
        DroneFollowOffsetZ->AsVariableFloat()->SetValueOnAnyThread(Nan);
        DroneFollowSearchRadius->Set(-1.0f);
        DroneFollowInterpSpeed->Set(-1.0f);
        DroneFollowOffsetRelativeToTarget->Set(-1);
        DroneCanTeleportToDrone->Set(false);
    }
    // Zero cannot stand for an unset offset, because it is a real one: a test below sets all three
    // offsets to zero and gets a different orbit from the default.
    static constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
};

class FDroneFlight : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        Drone = World->SpawnActor<ARZ_DronePawn>(ARZ_DronePawn::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        ASSERT_NE(Drone, nullptr);
        // The drone only looks for actors of this class; with a null class, toggling finds nothing
        // to follow.
        Drone->FollowTargetClass = ADroneTestTarget::StaticClass();
    }
    ADroneTestTarget* SpawnTarget(const FVector& Location, const FRotator& Rotation = FRotator::ZeroRotator)
    {
        return World->SpawnActor<ADroneTestTarget>(ADroneTestTarget::StaticClass(), Location, Rotation);
    }
    void Scroll(float Amount) { Drone->Scroll(FInputActionValue(Amount)); }

    // The test framework builds a new fixture for each test, so this member's destructor resets
    // the console variables after every one, even a failed one.
    FCVarScope CVars;
    ARZ_DronePawn* Drone = nullptr;
};
}

TEST_F(FDroneFlight, ScrollingChangesTheFreeFlightSpeedWithinItsFloors)
{
    // The starting speed is not derived from the modifier; the first scroll replaces it with
    // modifier times 1100, held at 500 or more.
    EXPECT_FLOAT_EQ(Drone->MovementComponent->MaxSpeed, 10000.f);
    struct FCase
    {
        float Amount;
        int32 Times;
        float Modifier;
        float MaxSpeed;
    };
    // The cases run in order on one drone, each starting from the modifier the last one left. Ten
    // steps of 0.1 take 1.0 to 2.0, and 2.0 * 1100 is 2200. Thirty steps down stop at 0.1, where
    // 110 is raised to 500. Two steps up give 0.3, still at the floor, and four more give 0.7 and
    // 770.
    const FCase Cases[] = {
        {1.f, 10, 2.0f, 2200.f},
        {-1.f, 30, 0.1f, 500.f}, // the floors
        {-1.f, 3, 0.1f, 500.f},  // already there
        {1.f, 2, 0.3f, 500.f},   // 330 is below the speed floor
        {1.f, 4, 0.7f, 770.f},
    };
    for (const FCase& Case : Cases)
    {
        for (int32 I = 0; I < Case.Times; ++I) Scroll(Case.Amount);
        EXPECT_NEAR(Drone->GlobalSpeedModifier, Case.Modifier, 1e-4) << Case.Amount << " x" << Case.Times;
        EXPECT_NEAR(Drone->MovementComponent->MaxSpeed, Case.MaxSpeed, 0.05) << Case.Amount << " x" << Case.Times;
    }
}

TEST_F(FDroneFlight, FreeFlightFliesTheInputAtTheSpeedAndScaledByTheAxes)
{
    Drone->AxisModifiers = FVector(1.0, 1.0, 0.5);
    Drone->MovementComponent->MaxSpeed = 1000.f;
    Drone->Move(FInputActionValue(FVector(0.0, 0.0, 1.0)));
    EXPECT_TRUE(Drone->MovementComponent->GetPendingInputVector().Equals(FVector(0.0, 0.0, 0.5), 1e-9));
    // The speed applies at once, with no ramp: 1000 * 0.5 input * 0.5 s is 250 units up.
    Drone->MovementComponent->TickComponent(0.5f, LEVELTICK_All, nullptr);
    EXPECT_TRUE(Drone->GetActorLocation().Equals(FVector(0.0, 0.0, 250.0), 1e-6));
    // Full input on two axes is cut to length 1.
    Drone->Move(FInputActionValue(FVector(1.0, 1.0, 0.0)));
    Drone->MovementComponent->TickComponent(1.f, LEVELTICK_All, nullptr);
    // Uncut, the input would have length 1.414 and cover 1414 units in the second. Measuring from
    // the height of 250 also shows that the first tick used up the upward input.
    EXPECT_NEAR((Drone->GetActorLocation() - FVector(0.0, 0.0, 250.0)).Size(), 1000.0, 1e-6);
}

// While the drone's cinematic sequence plays back, its move and look input is ignored; once it
// stops, the input flies and turns the drone again.
TEST_F(FDroneFlight, ACinematicPlaybackIgnoresMoveAndLookInput)
{
    URZ_CinematicSequenceComponent* Sequence = Drone->CinematicSequenceComponent;
    ASSERT_NE(Sequence, nullptr);
    EXPECT_EQ(Sequence->GetFName(), FName(TEXT("CinematicSequenceComponent")));
    // Looking around scales with the world's last frame time, so a tick is needed first; it makes
    // the frame 0.5 s, the factor in the yaw check at the end.
    World->Tick(LEVELTICK_All, 0.5f);
    Sequence->StartRecording();
    Sequence->StopRecording();
    Sequence->StartPlayback();
    // If playback were not running, the checks below would say nothing about ignored input, so the
    // test stops here.
    ASSERT_TRUE(Sequence->IsPlaying());

    Drone->Move(FInputActionValue(FVector(1.0, 0.0, 0.0)));
    EXPECT_TRUE(Drone->MovementComponent->GetPendingInputVector().IsZero());
    Drone->Look(FInputActionValue(FVector2D(1.0, 0.0)));
    EXPECT_EQ(Drone->GetActorRotation().Yaw, 0.0);

    Sequence->StopPlayback();
    Drone->Move(FInputActionValue(FVector(1.0, 0.0, 0.0)));
    EXPECT_FALSE(Drone->MovementComponent->GetPendingInputVector().IsZero());
    Drone->Look(FInputActionValue(FVector2D(1.0, 0.0)));
    // Exactly one step of yaw: the look made during playback was dropped and not saved up for
    // later.
    EXPECT_NEAR(Drone->GetActorRotation().Yaw, Drone->BaseTurnRate * 0.5, 1e-3);
}

// Turning scales with the drone's own time: its custom time dilation.
TEST_F(FDroneFlight, LookTurnsByTheRateTheFrameAndTheDronesTimeDilation)
{
    World->Tick(LEVELTICK_All, 0.5f);
    for (const float Dilation : {1.0f, 0.5f, 0.0f})
    {
        // Each look adds to the current rotation, so the drone, and its controller if it has one,
        // go back to zero before the next dilation is measured.
        Drone->SetActorRotation(FRotator::ZeroRotator);
        if (Drone->Controller) Drone->Controller->SetActorRotation(FRotator::ZeroRotator);
        Drone->CustomTimeDilation = Dilation;
        Drone->Look(FInputActionValue(FVector2D(1.0, -0.5)));
        // At dilation 0.5 the step is half as long, and at 0 the drone does not turn at all. The
        // pitch input of -0.5 gives half a step the other way.
        const double Step = Drone->BaseTurnRate * World->GetDeltaSeconds() * Dilation;
        EXPECT_NEAR(Drone->GetActorRotation().Yaw, Step, 1e-3) << Dilation;
        EXPECT_NEAR(Drone->GetActorRotation().Pitch, -0.5 * Step, 1e-3) << Dilation;
    }
}

TEST_F(FDroneFlight, FollowingStartsBehindAndAboveWithTheDefaultOffset)
{
    ADroneTestTarget* Target = SpawnTarget(FVector(500.0, 0.0, 0.0));
    SpawnTarget(FVector(20000.0, 0.0, 0.0)); // beyond the search radius
    Drone->ToggleFollowTarget();
    ASSERT_EQ(Drone->GetFollowTarget(), Target);
    EXPECT_TRUE(Drone->IsFollowingTarget());
    // The default offset is 300 behind and 200 above. Its length is sqrt(300^2 + 200^2) = 360.555,
    // its elevation atan(200 / 300) = 33.690 degrees, and straight behind is azimuth 180. Around
    // the target at x 500 that gives the goal (200, 0, 200).
    EXPECT_NEAR(Drone->OrbitRadius, 360.555, 1e-3);
    EXPECT_NEAR(Drone->OrbitElevation, 33.690, 1e-3);
    EXPECT_NEAR(Drone->OrbitAzimuth, 180.0, 1e-4);
    // The drone's actor tick runs only for following; it goes off again when the target is let go.
    EXPECT_TRUE(Drone->IsActorTickEnabled());
    // The orbit puts it at the offset from the target.
    EXPECT_TRUE(Drone->ComputeFollowGoal().Equals(FVector(200.0, 0.0, 200.0), 1e-3));
    // Toggling again lets go.
    Drone->ToggleFollowTarget();
    EXPECT_FALSE(Drone->IsFollowingTarget());
    EXPECT_FALSE(Drone->IsActorTickEnabled());
}

TEST_F(FDroneFlight, TheNearestTargetInRangeIsTakenOrNothing)
{
    struct FCase
    {
        const char* Name;
        float SearchRadiusCVar;
        bool bClass;
        bool bExpectFollow;
    };
    // The targets are 600 and 900 from the drone, which stays at the origin because nothing ticks.
    // A radius of 100 reaches neither and 700 only the nearer; -1 leaves the default radius in
    // force.
    const FCase Cases[] = {
        {"default radius", -1.f, true, true},
        {"console radius too small", 100.f, true, false},
        {"console radius large enough", 700.f, true, true},
        {"no target class", -1.f, false, false},
    };
    ADroneTestTarget* Near = SpawnTarget(FVector(600.0, 0.0, 0.0));
    SpawnTarget(FVector(0.0, 900.0, 0.0));
    for (const FCase& Case : Cases)
    {
        DroneFollowSearchRadius->Set(Case.SearchRadiusCVar);
        Drone->FollowTargetClass = Case.bClass ? ADroneTestTarget::StaticClass() : nullptr;
        Drone->ToggleFollowTarget();
        EXPECT_EQ(Drone->IsFollowingTarget(), Case.bExpectFollow) << Case.Name;
        if (Case.bExpectFollow)
        {
            EXPECT_EQ(Drone->GetFollowTarget(), Near) << Case.Name;
        }
        // The toggle has two meanings, so a drone still following would let go in the next case
        // instead of searching.
        if (Drone->IsFollowingTarget()) Drone->ToggleFollowTarget();
    }
}

TEST_F(FDroneFlight, AZeroOffsetFallsBackToADefaultOrbit)
{
    SpawnTarget(FVector(100.0, 0.0, 0.0));
    // An offset without length has no direction to derive angles from, so the orbit takes a radius
    // of 300 with both angles at zero.
    DroneFollowOffsetX->Set(0.f);
    DroneFollowOffsetY->Set(0.f);
    DroneFollowOffsetZ->Set(0.f);
    Drone->ToggleFollowTarget();
    ASSERT_TRUE(Drone->IsFollowingTarget());
    EXPECT_FLOAT_EQ(Drone->OrbitRadius, 300.f);
    EXPECT_FLOAT_EQ(Drone->OrbitElevation, 0.f);
    EXPECT_FLOAT_EQ(Drone->OrbitAzimuth, 0.f);
}

TEST_F(FDroneFlight, OrbitInputIsClampedAndScrollKeepsADistance)
{
    SpawnTarget(FVector(100.0, 0.0, 0.0));
    Drone->ToggleFollowTarget();
    ASSERT_TRUE(Drone->IsFollowingTarget());
    // The orbit input is a rate per second. A frame of one second, set by hand, makes each move a
    // full second's turn and so reaches the limits in a few calls.
    World->DeltaTimeSeconds = 1.0f;
    for (int32 I = 0; I < 5; ++I) Drone->Move(FInputActionValue(FVector(1.0, 0.0, 0.0)));
    EXPECT_FLOAT_EQ(Drone->OrbitElevation, 85.f);
    for (int32 I = 0; I < 5; ++I) Drone->Move(FInputActionValue(FVector(-1.0, 0.0, 0.0)));
    // The limits are not symmetric: 85 degrees above and 80 below, both short of straight up or
    // down.
    EXPECT_FLOAT_EQ(Drone->OrbitElevation, -80.f);
    const float Azimuth = Drone->OrbitAzimuth;
    Drone->Move(FInputActionValue(FVector(0.0, 0.5, 0.0)));
    // Half input for one second turns 45 degrees, so full input turns 90 per second; positive
    // input lowers the azimuth.
    EXPECT_FLOAT_EQ(Drone->OrbitAzimuth, Azimuth - 45.f);
    // Following: no free-flight input.
    EXPECT_TRUE(Drone->MovementComponent->GetPendingInputVector().IsZero());

    // While following, a scroll of 1 brings the drone 50 closer. Twenty of them would cover 1000,
    // far more than the starting 360.555, so the radius stops at 50. Scrolling by -2 then adds 100
    // and gives 150.
    for (int32 I = 0; I < 20; ++I) Scroll(1.f);
    EXPECT_FLOAT_EQ(Drone->OrbitRadius, 50.f);
    Scroll(-2.f);
    EXPECT_FLOAT_EQ(Drone->OrbitRadius, 150.f);
    // The speed modifier is not the scroll's while following.
    EXPECT_FLOAT_EQ(Drone->GlobalSpeedModifier, 1.f);
}

TEST_F(FDroneFlight, TheOrbitTurnsWithTheTargetUnlessTheConsoleSaysWorld)
{
    ADroneTestTarget* Target = SpawnTarget(FVector(1000.0, 0.0, 0.0), FRotator(0.0, 90.0, 0.0));
    Drone->ToggleFollowTarget();
    ASSERT_EQ(Drone->GetFollowTarget(), Target);
    // Relative (the default): behind the target is -Y once it faces +Y.
    EXPECT_TRUE(Drone->ComputeFollowGoal().Equals(FVector(1000.0, -300.0, 200.0), 1e-3));
    DroneFollowOffsetRelativeToTarget->Set(0);
    // With world axes the target's yaw no longer counts: 1000 - 300 is 700 on x and y stays 0.
    EXPECT_TRUE(Drone->ComputeFollowGoal().Equals(FVector(700.0, 0.0, 200.0), 1e-3));
    DroneFollowOffsetRelativeToTarget->Set(1);
    // The drone's own setting now says the opposite of the console, so the turned goal shows that
    // the console value wins.
    Drone->bFollowOffsetRelativeToTarget = false;
    EXPECT_TRUE(Drone->ComputeFollowGoal().Equals(FVector(1000.0, -300.0, 200.0), 1e-3));
}

TEST_F(FDroneFlight, TickingInterpolatesTowardTheGoalAndStopsWhenTheTargetGoes)
{
    ADroneTestTarget* Target = SpawnTarget(FVector(1000.0, 0.0, 0.0));
    Drone->ToggleFollowTarget();
    ASSERT_TRUE(Drone->IsFollowingTarget());
    const FVector Goal = Drone->ComputeFollowGoal();
    // Speed 5 over 0.1 s: half the way.
    Drone->Tick(0.1f);
    // The goal is (700, 0, 200) and 5 * 0.1 is half, so one tick from the origin ends at (350, 0,
    // 100).
    EXPECT_TRUE(Drone->GetActorLocation().Equals(Goal * 0.5, 1e-3));
    // A speed that is not positive goes straight there.
    DroneFollowInterpSpeed->Set(0.f);
    Drone->FollowInterpSpeed = 0.f;
    Drone->Tick(0.01f);
    EXPECT_TRUE(Drone->GetActorLocation().Equals(Goal, 1e-3));

    Target->Destroy();
    // Destroying the target does not tell the drone in this test; its next tick notices, ends the
    // following and switches the tick off.
    Drone->Tick(0.1f);
    EXPECT_FALSE(Drone->IsFollowingTarget());
    EXPECT_FALSE(Drone->IsActorTickEnabled());
}

TEST_F(FDroneFlight, TeleportingAPawnOfThisMachineNeedsTheConsoleSwitch)
{
    APawn* Gnome = World->SpawnActor<APawn>(APawn::StaticClass(), FVector(0.0, 0.0, 0.0), FRotator(0.0, 45.0, 0.0));
    ASSERT_NE(Gnome, nullptr);
    // A plain pawn has no root component, so the spawn rotation had nowhere to be stored. The root
    // is made here, and the yaw is set again after it.
    Gnome->SetRootComponent(NewObject<USceneComponent>(Gnome, TEXT("GnomeRoot")));
    Gnome->GetRootComponent()->RegisterComponent();
    Gnome->SetActorRotation(FRotator(0.0, 45.0, 0.0));
    Drone->OriginalPawn = Gnome;
    Drone->SetActorLocation(FVector(300.0, 200.0, 50.0));

    // The switch is off by default, so the first request leaves the gnome where it is.
    Drone->TeleportOwnerToDrone();
    EXPECT_TRUE(Gnome->GetActorLocation().IsZero());
    DroneCanTeleportToDrone->Set(true);
    Drone->TeleportOwnerToDrone();
    // The gnome is put 150 above the drone: 50 + 150 is 200. The yaw of 45 is gone as well,
    // leaving it unrotated.
    EXPECT_TRUE(Gnome->GetActorLocation().Equals(FVector(300.0, 200.0, 200.0), 1e-9));
    EXPECT_TRUE(Gnome->GetActorQuat().Equals(FQuat::Identity, 1e-9));
    // Another machine's copy is not moved from here.
    Gnome->SetActorLocation(FVector::ZeroVector);
    Gnome->SetRole(ROLE_SimulatedProxy);
    Drone->TeleportOwnerToDrone();
    EXPECT_TRUE(Gnome->GetActorLocation().IsZero());
}

TEST_F(FDroneFlight, TheServerChecksAGnomesTeleportRequest)
{
    ARZ_CharacterBase* Gnome = World->SpawnActor<ARZ_CharacterBase>(ARZ_CharacterBase::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Gnome, nullptr);
    const double Inf = std::numeric_limits<double>::infinity();
    const double Nan = std::numeric_limits<double>::quiet_NaN();
    // Not-a-number and both infinities are refused in different components, and so is a finite
    // location that is too far out, 2.0e7.
    for (const FVector& Bad : {FVector(Nan, 0.0, 0.0), FVector(0.0, Inf, 0.0), FVector(0.0, 0.0, -Inf), FVector(2.0e7, 0.0, 0.0)})
    {
        EXPECT_FALSE(Gnome->Server_TeleportToDrone_Validate(Bad)) << *Bad.ToString();
    }
    EXPECT_TRUE(Gnome->Server_TeleportToDrone_Validate(FVector(300.0, 0.0, 0.0)));

    // The server's switch decides.
    Gnome->Server_TeleportToDrone_Implementation(FVector(300.0, 0.0, 0.0));
    EXPECT_TRUE(Gnome->GetActorLocation().IsZero());
    DroneCanTeleportToDrone->Set(true);
    Gnome->Server_TeleportToDrone_Implementation(FVector(300.0, 0.0, 0.0));
    EXPECT_TRUE(Gnome->GetActorLocation().Equals(FVector(300.0, 0.0, 150.0), 1e-6));
    // The drone's request reaches it through the character.
    Drone->OriginalPawn = Gnome;
    Drone->SetActorLocation(FVector(-100.0, 50.0, 0.0));
    Drone->TeleportOwnerToDrone();
    // The 150 is added once on the whole way from drone to character: the height is 150, not 300.
    EXPECT_TRUE(Gnome->GetActorLocation().Equals(FVector(-100.0, 50.0, 150.0), 1e-6));
}

namespace
{
class FDroneInput : public FLocalPlayerGameFixture
{
protected:
    void SetUp() override
    {
        FLocalPlayerGameFixture::SetUp();
        ASSERT_NE(Controller, nullptr);
        Gnome = World->SpawnActor<APawn>(APawn::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Drone = World->SpawnActor<ARZ_DronePawn>(ARZ_DronePawn::StaticClass(), FVector(0.0, 0.0, 200.0), FRotator::ZeroRotator);
        ASSERT_NE(Drone, nullptr);
        Drone->InputMappingContext = NewObject<UInputMappingContext>(Drone, UInputMappingContext::StaticClass(), FName(TEXT("DroneKeys")));
        // The array holds the addresses of the fixture's members, so the loop fills the members
        // themselves. The running index keeps the names distinct, since a second object of the
        // same name under the same outer would replace the first.
        UInputAction** Actions[] = {&Move, &Look, &Scroll, &Eject, &ShowMesh, &Follow, &Teleport};
        int32 Index = 0;
        for (UInputAction** Action : Actions)
        {
            *Action = NewObject<UInputAction>(Drone, UInputAction::StaticClass(), FName(*(FString(TEXT("DroneAction")) + FString::FromInt(Index++))));
        }
        // The actions have to be on the drone before InitializeDrone, which binds them to the
        // player's input.
        Drone->MovementInputAction = Move;
        Drone->LookInputAction = Look;
        Drone->ScrollInputAction = Scroll;
        Drone->EjectDroneAction = Eject;
        Drone->ToggleShowMeshAction = ShowMesh;
        Drone->FollowTargetAction = Follow;
        Drone->TeleportOwnerToDroneAction = Teleport;
        Input = UEnhancedInputLocalPlayerSubsystem::FindForController(Controller);
        ASSERT_NE(Input, nullptr);
    }
    // Reads the handles anew on each call, so it can be compared before and after ejecting. Zero
    // means that no binding is held.
    TArray<uint32> Handles() const
    {
        return {Drone->MovementHandle, Drone->LookHandle, Drone->ScrollHandle, Drone->EjectDroneHandle, Drone->ToggleShowMeshHandle,
                Drone->FollowTargetHandle, Drone->TeleportOwnerToDroneHandle};
    }

    APawn* Gnome = nullptr;
    ARZ_DronePawn* Drone = nullptr;
    UEnhancedInputLocalPlayerSubsystem* Input = nullptr;
    UInputAction* Move = nullptr;
    UInputAction* Look = nullptr;
    UInputAction* Scroll = nullptr;
    UInputAction* Eject = nullptr;
    UInputAction* ShowMesh = nullptr;
    UInputAction* Follow = nullptr;
    UInputAction* Teleport = nullptr;
};
}

TEST_F(FDroneInput, LaunchingTakesInputAndViewAndEjectingGivesThemBack)
{
    Drone->InitializeDrone(Gnome, Controller);
    EXPECT_EQ(Drone->GetOriginalPawn(), Gnome);
    EXPECT_EQ(Drone->GetController(), Controller);
    EXPECT_EQ(Drone->GetOwner(), Controller);
    EXPECT_EQ(Controller->GetViewTarget(), Drone);
    ASSERT_NE(Drone->DroneInputComponent, nullptr);
    EXPECT_TRUE(Input->IsInInputStack(Drone->DroneInputComponent.Get()));
    int32 Priority = 0;
    EXPECT_TRUE(Input->HasMappingContext(Drone->InputMappingContext.Get(), Priority));
    EXPECT_EQ(Priority, ARZ_DronePawn::InputMappingPriority);
    // A set drops duplicates, so a count of 7 shows that no two actions share a handle.
    TSet<uint32> Distinct;
    for (const uint32 Handle : Handles())
    {
        EXPECT_NE(Handle, 0u);
        Distinct.Add(Handle);
    }
    EXPECT_EQ(Distinct.Num(), 7);
    EXPECT_EQ(Drone->DroneInputComponent->GetActionEventBindings().Num(), 7);

    // The scroll action reaches the drone through the player's input.
    Input->InjectInputForAction(Scroll, FInputActionValue(1.0f));
    Input->ProcessInput(0.016f);
    EXPECT_NEAR(Drone->GlobalSpeedModifier, 1.1f, 1e-5);

    Drone->EjectDrone();
    // Ejecting clears the stored handles as well as the bindings, so none is left naming a binding
    // that has gone.
    for (const uint32 Handle : Handles()) EXPECT_EQ(Handle, 0u);
    EXPECT_FALSE(Drone->DroneInputComponent->HasBindings());
    EXPECT_FALSE(Input->IsInInputStack(Drone->DroneInputComponent.Get()));
    EXPECT_FALSE(Input->HasMappingContext(Drone->InputMappingContext.Get()));
    EXPECT_TRUE(IsValid(Drone)) << "destroyed on the next tick, not at once";
    Loop.Tick(0.016f);
    Loop.Tick(0.016f);
    // Validity is asked first, so the drone's own flag is read only while the object still counts
    // as valid.
    EXPECT_TRUE(!IsValid(Drone) || Drone->IsActorBeingDestroyed());
}
