// The game's character movement: speed and acceleration rules, landing modes, zipline and
// parachute physics, and the input contexts of the movement modes.

#include "Character/GnomeMovementComponentDataAsset.h"
#include "Character/RZ_CharacterBase.h"
#include "Character/RZ_DarerOroriCharacterMovementComponent.h"
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "Curves/CurveFloat.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "EnhancedPlayerInput.h"
#include "InputMappingContext.h"
#include "Logging/LogCapture.h"
#include "Physics/PhysicsScene.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// A gnome movement whose scripts double the speed.
class UGnomeMoveTestMovement : public URZ_DarerOroriCharacterMovementComponent
{
    DECLARE_CLASS(UGnomeMoveTestMovement, URZ_DarerOroriCharacterMovementComponent)

public:
    // Takes the place of a script's override: the speed rules ask for the multiplier through this
    // virtual call, and a test changes the answer by writing the field.
    float GetMoveSpeedMultiplier() const override { return SpeedMultiplier; }
    // At 1 the speeds come out unscaled. The speed table test raises it to 2 to show which speeds
    // are multiplied.
    float SpeedMultiplier = 1.0f;
};
IMPLEMENT_CLASS(UGnomeMoveTestMovement);

// A character that records the landing mode it lands with.
class AGnomeMoveTestCharacter : public ARZ_CharacterBase
{
    DECLARE_CLASS(AGnomeMoveTestCharacter, ARZ_CharacterBase)

public:
    // The mode is stored before Super::Landed runs, so nothing the base class does on landing can
    // change it first. By the time a test looks, the switch to walking has already reset the mode.
    void Landed(const FHitResult& Hit) override
    {
        LandedWith.Add(Movement()->GetCurrentLandingMode());
        Super::Landed(Hit);
    }
    // Null if the character was spawned without the fixture's movement class.
    UGnomeMoveTestMovement* Movement() const { return Cast<UGnomeMoveTestMovement>(GetCharacterMovement()); }
    // A list and not a single value, so a test can wait for the first landing and also notice an
    // unwanted second one.
    TArray<ELandingMode> LandedWith;
};
IMPLEMENT_CLASS(AGnomeMoveTestCharacter);

// A solid box to land on. The box is the root component, so the spawn location is its centre and
// its top lies one half height above that.
class AGnomeMoveTestBlock : public AActor
{
    DECLARE_CLASS(AGnomeMoveTestBlock, AActor)

public:
    AGnomeMoveTestBlock()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(AGnomeMoveTestBlock)
    .Property("Box", &ThisClass::Box, CPF_None);

class AGnomeMoveTestGameMode : public AGameModeBase
{
    DECLARE_CLASS(AGnomeMoveTestGameMode, AGameModeBase)

public:
    // A player who joins gets a gnome as pawn, which the input context test relies on when it
    // casts the controller's pawn.
    AGnomeMoveTestGameMode() { DefaultPawnClass = AGnomeMoveTestCharacter::StaticClass(); }
};
IMPLEMENT_CLASS(AGnomeMoveTestGameMode);

namespace
{
// An endless level floor: the height is the same at every point, so where a gnome moves sideways
// does not matter.
class FFlatField : public IPhysicsHeightField
{
public:
    explicit FFlatField(double InZ) : Z(InZ) {}
    double GetHeight(double, double) const override { return Z; }

private:
    double Z;
};

// Gives each test a running world without any ground. Tests that need a floor call Ground, and the
// rest either step the physics by hand or only read rules, so falling does not disturb them.
struct FGnomeMovementTest : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;

    void SetUp() override
    {
        // Set before the loop starts, so that a character created at any point in the world's life
        // gets the test movement.
        ACharacter::SetMovementComponentClass(AGnomeMoveTestCharacter::StaticClass(), UGnomeMoveTestMovement::StaticClass());
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = AGnomeMoveTestGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
    }
    void TearDown() override
    {
        // The world ends while the class choice still stands; the static choice is then cleared
        // for the tests that follow.
        Loop.Exit();
        ACharacter::SetMovementComponentClass(AGnomeMoveTestCharacter::StaticClass(), nullptr);
    }
    // The terrain needs an actor to belong to, so a plain one is spawned for it. Z is the height
    // of the surface in world units.
    void Ground(double Z)
    {
        AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        World->SetCollisionTerrain(Owner, MakeShared<FFlatField>(Z));
    }
    AGnomeMoveTestCharacter* Spawn(const FVector& Location)
    {
        return World->SpawnActor<AGnomeMoveTestCharacter>(AGnomeMoveTestCharacter::StaticClass(), Location, FRotator::ZeroRotator);
    }
    // Ticks the whole engine loop, so time stamps and mode changes advance as in a game. With the
    // default step, 60 frames are one second.
    void Frames(int32 Count, float Dt = 1.0f / 60.0f)
    {
        for (int32 Index = 0; Index < Count; ++Index) Loop.Tick(Dt);
    }
};
}

TEST_F(FGnomeMovementTest, GnomeCharactersMoveWithTheGnomeComponentAndItsDefaults)
{
    AGnomeMoveTestCharacter* Gnome = Spawn(FVector(0.0, 0.0, 500.0));
    ASSERT_NE(Gnome->Movement(), nullptr);
    EXPECT_EQ(Gnome->Movement()->GravityScale, 1.25f);
    EXPECT_TRUE(Gnome->Movement()->GetIsReplicated());
    // Before the first restart there is no baseline; a restart takes the settings of that moment.
    EXPECT_EQ(Gnome->Movement()->GetWalkableFloorAngleBase(), 0.0f);
    // The first restart stores 30 and the second replaces it with 50, so a baseline is not fixed
    // by the first restart. It also makes the baseline differ from the branch angle of 30 used
    // below; with both at 30 the last check could not tell them apart.
    Gnome->Movement()->SetWalkableFloorAngle(30.0f);
    Gnome->Movement()->GroundFriction = 5.0f;
    Gnome->Movement()->Restart();
    Gnome->Movement()->SetWalkableFloorAngle(50.0f);
    Gnome->Movement()->Restart();
    EXPECT_FLOAT_EQ(Gnome->Movement()->GetWalkableFloorAngleBase(), 50.0f);
    // Friction was not touched between the two restarts, so the second one stores the same 5
    // again.
    EXPECT_FLOAT_EQ(Gnome->Movement()->GetGroundFrictionBase(), 5.0f);
    // Branch walking ends at the baseline, not at the branch's angle.
    Gnome->Movement()->StartBranchWalking(30.0f);
    // Branch walking also keeps the gnome from stepping off ledges, and ending it gives that back
    // together with the angle.
    EXPECT_FALSE(Gnome->Movement()->bCanWalkOffLedges);
    Gnome->Movement()->EndBranchWalking();
    EXPECT_FLOAT_EQ(Gnome->Movement()->GetWalkableFloorAngle(), 50.0f);
    EXPECT_TRUE(Gnome->Movement()->bCanWalkOffLedges);
}

TEST_F(FGnomeMovementTest, SpeedAndAccelerationFollowTheWishesThenTheMode)
{
    AGnomeMoveTestCharacter* Gnome = Spawn(FVector(0.0, 0.0, 500.0));
    UGnomeMoveTestMovement* M = Gnome->Movement();
    // With a multiplier of 1 the table could not show which speeds are scaled. At 2, walking,
    // sprinting, slow walking and climbing double, while flying, sliding, the parachute, the
    // zipline and swimming do not.
    M->SpeedMultiplier = 2.0f;
    // The speeds and accelerations set here all differ, so a rule that picks the wrong pair gives
    // a wrong number and not an accidental match.
    M->SetMaxWalkSpeedAndAcceleration(150.0f, 500.0f);
    M->SetMaxSprintSpeedAndAcceleration(900.0f, 3000.0f);
    M->SetMaxClimbingSpeedAndAcceleration(120.0f, 700.0f);
    M->SetMaxSlideSpeedAndAcceleration(1100.0f, 400.0f);
    M->SetMaxFlightSpeed(1500.0f);
    M->SetMaxFlightAcceleration(2500.0f);
    struct FCase
    {
        const char* Label;
        EMovementMode Mode;
        uint8 Custom;
        bool bFly, bSprint, bSlowWalk, bClimb, bCrouched;
        float Speed, Acceleration;
    };
    // Read from the component and not written as numbers, so the table keeps holding if the
    // defaults change.
    const float Walk = M->MaxWalkSpeed, Crouched = M->MaxWalkSpeedCrouched, Max = M->MaxAcceleration;
    // The rows fix the order of the rules: a wish that applies wins over the mode. Sliding alone
    // gives 1100, for example, but sliding with the sprint wish gives 2 x 900 = 1800.
    // Accelerations are never multiplied.
    const FCase Cases[] = {
        {"fly wish while walking ignores the multiplier", MOVE_Walking, 0, true, false, false, false, false, 1500.0f, 2500.0f},
        {"sprint", MOVE_Walking, 0, false, true, false, false, false, 2.0f * 900.0f, 3000.0f},
        {"sprint while crouched walks crouched", MOVE_Walking, 0, false, true, false, false, true, 2.0f * Crouched, Max},
        {"slow walk", MOVE_Walking, 0, false, false, true, false, false, 2.0f * 150.0f, 500.0f},
        {"climb wish", MOVE_Walking, 0, false, false, false, true, false, 2.0f * 120.0f, 700.0f},
        {"walking", MOVE_Walking, 0, false, false, false, false, false, 2.0f * Walk, Max},
        {"falling", MOVE_Falling, 0, false, false, false, false, false, 2.0f * Walk, Max},
        {"sprint does not count in the air", MOVE_Falling, 0, false, true, false, false, false, 2.0f * Walk, Max},
        {"sliding counts as ground for the sprint", MOVE_Custom, CMOVE_Sliding, false, true, false, false, false, 2.0f * 900.0f, 3000.0f},
        {"sliding", MOVE_Custom, CMOVE_Sliding, false, false, false, false, false, 1100.0f, 400.0f},
        {"parachute", MOVE_Custom, CMOVE_Parachute, false, false, false, false, false, M->MaxCustomMovementSpeed, 200.0f},
        {"a wish comes before the parachute", MOVE_Custom, CMOVE_Parachute, false, false, true, false, false, 2.0f * 150.0f, 500.0f},
        {"zipline", MOVE_Custom, CMOVE_Zipline, false, false, false, false, false, M->MaxZiplineSpeed, Max},
        {"swimming", MOVE_Swimming, 0, false, false, false, false, false, M->MaxSwimSpeed, Max},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        // Mode, wishes and crouch are written straight into the fields, so no mode change code
        // runs and every case overwrites all that the previous one set.
        M->MovementMode = Case.Mode;
        M->CustomMovementMode = Case.Custom;
        M->WantsToFly = Case.bFly;
        M->WantsToSprint = Case.bSprint;
        M->WantsToSlowWalk = Case.bSlowWalk;
        M->WantsToClimb = Case.bClimb;
        Gnome->bIsCrouched = Case.bCrouched;
        EXPECT_FLOAT_EQ(M->GetMaxSpeed(), Case.Speed);
        EXPECT_FLOAT_EQ(M->GetMaxAcceleration(), Case.Acceleration);
    }
    // The mode is still swimming from the last row, so this shows that GetMaxWalkingSpeed goes by
    // the crouch and the multiplier it is given, not by the mode.
    Gnome->bIsCrouched = true;
    EXPECT_FLOAT_EQ(M->GetMaxWalkingSpeed(2.0f), 2.0f * Crouched);
}

TEST_F(FGnomeMovementTest, ALandingAfterRisingForFourTenthsAndFallingForThreeIsANormalLanding)
{
    // A deep ground, and a platform whose top is where the jump comes down 0.3 s after its apex.
    Ground(-10000.0);
    // The platform's height below is counted from zero, so the 88 has to match the capsule's half
    // height, which puts the gnome's feet at zero.
    AGnomeMoveTestCharacter* Gnome = Spawn(FVector(0.0, 0.0, 88.0));
    UGnomeMoveTestMovement* M = Gnome->Movement();
    // Replaces the gnome's default of 1.25 so that the heights worked out with 980 are the ones
    // the physics produces.
    M->GravityScale = 1.0f;
    const double G = 980.0;
    // Rising for 0.4 s gains 0.5 x 980 x 0.16 = 78.4 units, and falling for 0.3 s loses 44.1, so
    // the feet meet the platform at 34.3.
    const double Rise = 0.5 * G * 0.4 * 0.4;
    const double Fall = 0.5 * G * 0.3 * 0.3;
    // The centre lies 500 below the top. Along X the box covers 100 to 2100: the rising gnome
    // passes the top's height after 0.1 s at X = 30, still short of the box, and comes down at
    // about X = 210, well over it.
    AGnomeMoveTestBlock* Platform =
        World->SpawnActor<AGnomeMoveTestBlock>(AGnomeMoveTestBlock::StaticClass(), FVector(1100.0, 0.0, Rise - Fall - 500.0), FRotator::ZeroRotator);
    Platform->Box->SetBoxExtent(FVector(1000.0, 1000.0, 500.0));
    M->SetMovementMode(MOVE_Falling);
    // Written after the mode change, so nothing the change does to the velocity is left in it.
    // Upward speed 980 x 0.4 = 392 reaches the apex after 0.4 s.
    M->Velocity = FVector(300.0, 0.0, G * 0.4);
    // The flight takes 0.7 s, about 42 frames. The limit of 120 ends the loop if the gnome misses
    // the platform, and the count check below then fails.
    for (int32 Frame = 0; Frame < 120 && Gnome->LandedWith.IsEmpty(); ++Frame) Frames(1);
    ASSERT_EQ(Gnome->LandedWith.Num(), 1);
    // The gnome is in the air for 0.7 s, but what decides the mode is the 0.3 s of falling after
    // the apex.
    EXPECT_EQ(Gnome->LandedWith[0], ELandingMode::NormalLanding);
    // The change to walking afterwards resets the mode.
    EXPECT_EQ(M->MovementMode, MOVE_Walking);
    // This reset is why the character keeps the mode in LandedWith.
    EXPECT_EQ(M->GetCurrentLandingMode(), ELandingMode::NoLanding);
}

TEST_F(FGnomeMovementTest, FallTimeCountsFromTheApexAndAForcedCriticalLandingLastsUntilLanded)
{
    // Far enough down that the gnome is still in the air when the last case is read; a real
    // landing would reset the mode.
    Ground(-100000.0);
    AGnomeMoveTestCharacter* Gnome = Spawn(FVector(0.0, 0.0, 0.0));
    UGnomeMoveTestMovement* M = Gnome->Movement();
    M->GravityScale = 1.0f;
    M->SetMovementMode(MOVE_Falling);
    // 980 up against a gravity of 980 gives one second, or 60 frames, to the apex.
    M->Velocity = FVector(0.0, 0.0, 980.0);
    // One second up: no landing mode while rising.
    Frames(58);
    // 58 frames are about 0.97 s, just before the apex.
    EXPECT_EQ(M->CurrentLandingMode, ELandingMode::NoLanding);
    struct FCase
    {
        float FallSeconds;
        ELandingMode Mode;
    };
    // Brings the count to 62 frames, two past the apex, so the start of the fall has been stamped
    // before the loop below measures from it.
    Frames(4);
    // All cases share one continuous fall, so they have to stay in order of rising time; a shorter
    // time placed later would be read too late.
    for (const FCase Case : {FCase{0.2f, ELandingMode::NoLanding}, FCase{0.5f, ELandingMode::NormalLanding}, FCase{1.4f, ELandingMode::HardLanding},
                             FCase{1.8f, ELandingMode::CriticalLanding}})
    {
        SCOPED_TRACE(Case.FallSeconds);
        while (World->GetTimeSeconds() - M->GetStartedFallingTimeStamp() < Case.FallSeconds) Frames(1);
        // One more frame, so that the component has updated its mode at a time past the threshold
        // being tested.
        Frames(1);
        EXPECT_EQ(M->CurrentLandingMode, Case.Mode);
    }
    EXPECT_TRUE(M->GetIsFallingFast());
    // The gnome is still falling at speed, but the reset takes away the long fall: the next frame
    // gives no landing mode where it was critical before.
    M->ResetFallingFast();
    Frames(1);
    EXPECT_EQ(M->GetCurrentLandingMode(), ELandingMode::NoLanding);
    M->ForceCriticalLandingModeUntilLanded();
    EXPECT_EQ(M->GetCurrentLandingMode(), ELandingMode::CriticalLanding);
    // No floor is involved; changing the mode to walking is enough to end the forced landing.
    M->SetMovementMode(MOVE_Walking);
    EXPECT_EQ(M->GetCurrentLandingMode(), ELandingMode::NoLanding);
}

TEST_F(FGnomeMovementTest, ZiplineSpeedFollowsTheRopesSlopeBrakingAndClimbing)
{
    AGnomeMoveTestCharacter* Gnome = Spawn(FVector(0.0, 0.0, 1000.0));
    UGnomeMoveTestMovement* M = Gnome->Movement();
    const float Dt = 0.02f;
    // Speed is signed along the rope: positive runs towards its end, negative back towards its
    // start.
    struct FCase
    {
        const char* Label;
        FVector End;
        float Speed;
        bool bBraking, bAccelerating, bClimbing;
        FVector Input;
        float ExpectedSpeed;
    };
    // Rope from the rider's rope point; gravity along it is 980 x 1.25 x the slope's sine.
    const double G = 980.0 * 1.25;
    // The rope rises 200 over 1000, so the sine is about 0.196. Gravity along it is 1225 x 0.196,
    // or about 240.
    const double Sine = 200.0 / std::sqrt(1000.0 * 1000.0 + 200.0 * 200.0);
    // In the first two rows gravity counts 1.5 times: 1.5 x 240 x 0.02 is about 7.2, negative on
    // the rising rope and positive on the falling one. Braking moves the speed towards zero from
    // either side, so 300 becomes 294 and -0.5 becomes -0.48. Climbing gives 1024 x 0.02 = 20.48
    // in one step.
    const FCase Cases[] = {
        {"a rising rope at rest slides back", FVector(1000.0, 0.0, 200.0), 0.0f, false, false, false, FVector::ZeroVector,
         static_cast<float>(-1.5 * G * Sine * Dt)},
        {"a falling rope pulls forward", FVector(1000.0, 0.0, -200.0), 0.0f, false, false, false, FVector::ZeroVector,
         static_cast<float>(1.5 * G * Sine * Dt)},
        {"a level rope keeps the speed", FVector(1000.0, 0.0, 0.0), 100.0f, false, true, false, FVector::ZeroVector, 100.0f},
        {"braking takes speed x rate off per second", FVector(1000.0, 0.0, 0.0), 300.0f, true, false, false, FVector::ZeroVector, 300.0f - 300.0f * Dt},
        {"braking slow takes at least the minimum rate", FVector(1000.0, 0.0, 0.0), -0.5f, true, false, false, FVector::ZeroVector, -0.5f + 1.0f * Dt},
        {"climbing a level rope follows the input", FVector(1000.0, 0.0, 0.0), 0.0f, false, false, true, FVector(-1.0, 0.0, 0.0), -1024.0f * Dt},
        {"climbing a level rope without input stays", FVector(1000.0, 0.0, 0.0), 0.0f, false, false, true, FVector::ZeroVector, 0.0f},
        {"climbing goes uphill", FVector(1000.0, 0.0, 200.0), 0.0f, false, false, true, FVector::ZeroVector, 1024.0f * Dt},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        // The previous case moved the rider along its rope, so each case starts again from the
        // same place.
        Gnome->SetActorLocation(FVector(0.0, 0.0, 1000.0));
        // The rider in the middle of the rope.
        const FVector Middle = M->GetCurrentLocationOnZipline();
        // Half of the rope lies on each side of the rider, so a single step in either direction
        // cannot reach an end and leave the rope.
        M->StartZiplining(Middle - Case.End * 0.5, Middle + Case.End * 0.5);
        ASSERT_TRUE(M->IsZiplining());
        // Speed, flags and input are written after StartZiplining, so that getting on the rope
        // cannot overwrite them.
        M->ZiplineSpeed = Case.Speed;
        M->IsZiplineBraking = Case.bBraking;
        M->IsZiplineAccelerating = Case.bAccelerating;
        M->IsZiplineClimbing = Case.bClimbing;
        M->ZiplineInputDirection = Case.Input;
        // One physics step called directly, without the loop, so the expected speed is the result
        // of exactly one step of 0.02 s.
        M->PhysZipline(Dt, 0);
        EXPECT_NEAR(M->ZiplineSpeed, Case.ExpectedSpeed, 1e-3);
        M->StopZiplining();
        // Cleared together with the ride, so the next StartZiplining does not begin with this
        // case's braking or climbing.
        M->IsZiplineBraking = M->IsZiplineAccelerating = M->IsZiplineClimbing = false;
    }
}

TEST_F(FGnomeMovementTest, ARiderStopsExactlyAtTheRopesEndThenFallsCarryingItsSpeed)
{
    AGnomeMoveTestCharacter* Gnome = Spawn(FVector(0.0, 0.0, 1000.0));
    UGnomeMoveTestMovement* M = Gnome->Movement();
    const FVector Start = M->GetCurrentLocationOnZipline();
    // The rope is about 10.2 units long, while the step below would cover 18.
    const FVector End = Start + FVector(10.0, 0.0, -2.0);
    M->StartZiplining(Start, End);
    M->ZiplineSpeed = 900.0f;
    // 900 x 0.02 would pass the end; the step stops there (and no time is left to fall on).
    M->PhysZipline(0.02f, 0);
    // The rider is put on the end point itself and not carried past it by the rest of the step.
    EXPECT_TRUE(M->GetCurrentLocationOnZipline().Equals(End, 1e-3));
    EXPECT_EQ(M->MovementMode, MOVE_Falling);
    // Leaving the rope clears it and turns its speed into velocity along it.
    EXPECT_EQ(M->ZiplineStart, FVector::ZeroVector);
    // The rope's direction has an X part of about 0.98, so 900 along it becomes about 882; 800
    // leaves room for small changes on the way.
    EXPECT_GT(M->Velocity.X, 800.0);
    EXPECT_FALSE(M->IsZiplining());
    // A rope with a zero end is refused.
    M->StartZiplining(Start, FVector::ZeroVector);
    // A zero vector marks a rope that is not there, which is also what the cleared start above
    // holds.
    EXPECT_FALSE(M->IsZiplining());
}

TEST_F(FGnomeMovementTest, ParachuteWindStaysWithinItsLimitAndChangesOnlyWithAuthority)
{
    for (const bool bAuthority : {true, false})
    {
        SCOPED_TRACE(bAuthority ? "server" : "client");
        // The server's gnome is still in the world when the client's is spawned, so the two are
        // kept 5000 apart. The height leaves them plenty of air for the whole test.
        AGnomeMoveTestCharacter* Gnome = Spawn(FVector(0.0, bAuthority ? 0.0 : 5000.0, 100000.0));
        // The role is changed before the parachute opens, so the client's copy has no moment with
        // authority in which it could pick a wind.
        if (!bAuthority) Gnome->SetRole(ROLE_SimulatedProxy);
        UGnomeMoveTestMovement* M = Gnome->Movement();
        M->StartParachuting();
        ASSERT_TRUE(M->IsParachuting());
        EXPECT_FLOAT_EQ(M->GravityScale, 0.5f);
        const FVector FirstWind = M->CurrentParachuteWind;
        // The limit of 100 holds for the horizontal part of the wind; the small extra allows for
        // rounding.
        EXPECT_LE(FVector(FirstWind.X, FirstWind.Y, 0.0).Size(), 100.0 + 1e-3);
        double MaxWind = 0.0;
        bool bChanged = false;
        // Six seconds in steps of 0.02 s, which gives the wind time to change and the limit many
        // chances to be broken.
        for (int32 Step = 0; Step < 300; ++Step)
        {
            M->PhysParachute(0.02f, 0);
            MaxWind = FMath::Max(MaxWind, FVector(M->CurrentParachuteWind.X, M->CurrentParachuteWind.Y, 0.0).Size());
            // Once a different wind has been seen the flag stays set, even if the wind later
            // returns to the first value.
            bChanged |= M->CurrentParachuteWind != FirstWind;
        }
        EXPECT_LE(MaxWind, 100.0 + 1e-3);
        EXPECT_EQ(bChanged, bAuthority);
        // With no update from a server, the client's wind stays at zero; on the server it is
        // blowing.
        EXPECT_EQ(M->CurrentParachuteWind.IsZero(), !bAuthority);
        // A fall faster than 200 is damped by 2 x dt of itself after gravity.
        M->Velocity = FVector(0.0, 0.0, -1000.0);
        // Without input acceleration, only gravity and the damping act on the vertical speed.
        M->Acceleration = FVector::ZeroVector;
        const double Gravity = 980.0 * 0.5 * 0.02;
        M->PhysParachute(0.02f, 0);
        const double AfterGravity = -1000.0 - Gravity;
        // Gravity adds 980 x 0.5 x 0.02 = 9.8, giving -1009.8. The damping takes 2 x 0.02 = 4 % of
        // that, about 40.4, which leaves about -969.4. Damping before gravity would give -969.8,
        // so the order shows.
        EXPECT_NEAR(M->Velocity.Z, AfterGravity - 2.0 * AfterGravity * 0.02, 1e-3);
        M->StopParachuting();
        // Closing the parachute brings back the gnome's own 1.25, not the engine's 1.
        EXPECT_FLOAT_EQ(M->GravityScale, 1.25f);
        EXPECT_EQ(M->CurrentParachuteWind, FVector::ZeroVector);
    }
}

TEST_F(FGnomeMovementTest, ModesAddTheirInputContextsAndSkipThoseNotConfigured)
{
    World->SetNetMode(NM_ListenServer);
    FString Error;
    ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(Player, nullptr) << *Error;
    // The pawn comes from the game mode's default pawn class, so the cast is null if the player
    // was given anything else.
    AGnomeMoveTestCharacter* Gnome = Cast<AGnomeMoveTestCharacter>(Player->PlayerController->GetPawn());
    ASSERT_NE(Gnome, nullptr);
    UEnhancedInputLocalPlayerSubsystem* Input = Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
    ASSERT_NE(Input, nullptr);

    // Only walking, zipline, parachute and external contexts are filled in. The slide context
    // stays empty on purpose, for the check further down.
    UGnomeMovementComponentDataAsset* Asset = NewObject<UGnomeMovementComponentDataAsset>(Loop.GetGameInstance());
    Asset->InputMappingContextWalking = NewObject<UInputMappingContext>(Asset, FName(TEXT("Walking")));
    Asset->InputMappingContextZipline = NewObject<UInputMappingContext>(Asset, FName(TEXT("Zipline")));
    Asset->InputMappingContextParachute = NewObject<UInputMappingContext>(Asset, FName(TEXT("Parachute")));
    Asset->InputMappingContextExternal = NewObject<UInputMappingContext>(Asset, FName(TEXT("External")));
    Asset->MaxWalkSpeed = 420.0f;
    UCharacterPrimaryDataAsset* CharacterAsset = NewObject<UCharacterPrimaryDataAsset>(Loop.GetGameInstance());
    CharacterAsset->ComponentDataAssets.Add(Asset);
    // The movement reads its settings through the character's asset, so the link has to be made
    // before SetupInput.
    Gnome->CharacterDataAsset = CharacterAsset;
    UGnomeMoveTestMovement* M = Gnome->Movement();
    M->SetupInput(nullptr);
    // 420 comes from the asset, so SetupInput applies the movement settings as well as the input
    // contexts, and does so without an input component.
    EXPECT_EQ(M->MaxWalkSpeed, 420.0f);

    // Filled in by HasMappingContext, so each priority check belongs to the query just before it.
    int32 Priority = 0;
    EXPECT_TRUE(Input->HasMappingContext(Asset->InputMappingContextWalking, Priority));
    // Walking sits at -1 and the zipline and external contexts at 1, so theirs win where both bind
    // the same key.
    EXPECT_EQ(Priority, -1);
    M->StartZiplining(FVector(1.0, 1.0, 1000.0), FVector(500.0, 1.0, 900.0));
    EXPECT_TRUE(Input->HasMappingContext(Asset->InputMappingContextZipline, Priority));
    EXPECT_EQ(Priority, 1);
    M->StopZiplining();
    EXPECT_FALSE(Input->HasMappingContext(Asset->InputMappingContextZipline));
    M->StartParachuting();
    EXPECT_TRUE(Input->HasMappingContext(Asset->InputMappingContextParachute, Priority));
    EXPECT_EQ(Priority, -1);
    M->StopParachuting();
    EXPECT_FALSE(Input->HasMappingContext(Asset->InputMappingContextParachute));
    // No slide context configured: entering the slide adds nothing and asks the input for nothing
    // (the input would warn of a missing context); the walking context stays as it was.
    const int32 ContextsBefore = Input->GetPlayerInput()->NumMappingContexts();
    {
        // Captures the log only around StartSlide, so a warning from elsewhere in the test is not
        // counted.
        FLogCapture Capture;
        M->StartSlide();
        EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
    }
    // Shows that the slide really began; otherwise the unchanged contexts below would prove
    // nothing.
    EXPECT_TRUE(M->bCrouchMaintainsBaseLocation);
    EXPECT_EQ(Input->GetPlayerInput()->NumMappingContexts(), ContextsBefore);
    EXPECT_TRUE(Input->HasMappingContext(Asset->InputMappingContextWalking, Priority));
    EXPECT_EQ(Priority, -1);
    // Entered straight from the slide. Unlike the zipline or the slide, this mode takes the
    // walking context away, and ending it has to put that back at its old priority.
    M->StartExternalMovement();
    EXPECT_FALSE(Input->HasMappingContext(Asset->InputMappingContextWalking));
    EXPECT_TRUE(Input->HasMappingContext(Asset->InputMappingContextExternal, Priority));
    EXPECT_EQ(Priority, 1);
    M->EndExternalMovement();
    EXPECT_TRUE(Input->HasMappingContext(Asset->InputMappingContextWalking, Priority));
    EXPECT_EQ(Priority, -1);
    EXPECT_FALSE(Input->HasMappingContext(Asset->InputMappingContextExternal));
}

TEST_F(FGnomeMovementTest, ZiplineAndSlidingMayJumpAndSwimmingOnlyWhenNotFullyUnder)
{
    AGnomeMoveTestCharacter* Gnome = Spawn(FVector(0.0, 0.0, 500.0));
    UGnomeMoveTestMovement* M = Gnome->Movement();
    struct FCase
    {
        EMovementMode Mode;
        uint8 Custom;
        // How much of the gnome is under water: at 0.5 it may still jump, at 1 it is fully under
        // and may not.
        float Depth;
        bool bWantsToCrouch;
        bool bMayJump;
    };
    // The walking row has the crouch wish set, so wanting to crouch does not stop a jump. The
    // parachute and flight rows show that being in a custom mode is not enough to allow one.
    const FCase Cases[] = {
        {MOVE_Custom, CMOVE_Zipline, 0.0f, false, true},   {MOVE_Custom, CMOVE_Sliding, 0.0f, false, true},
        {MOVE_Swimming, 0, 0.5f, false, true},             {MOVE_Swimming, 0, 1.0f, false, false},
        {MOVE_Walking, 0, 0.0f, true, true},               {MOVE_Custom, CMOVE_Parachute, 0.0f, false, false},
        {MOVE_Custom, CMOVE_Flight, 0.0f, false, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << int(Case.Mode) << "/" << int(Case.Custom) << " depth " << Case.Depth);
        // Written directly, so the jump rule is tested without the effects of entering each mode.
        M->MovementMode = Case.Mode;
        M->CustomMovementMode = Case.Custom;
        M->SetSwimImmersionDepth(Case.Depth);
        M->bWantsToCrouch = Case.bWantsToCrouch;
        EXPECT_EQ(M->CanAttemptJump(), Case.bMayJump);
    }
    // In the engine's own flying mode the gnome does not count as flying.
    M->MovementMode = MOVE_Flying;
    EXPECT_FALSE(M->IsFlying());
    M->MovementMode = MOVE_Custom;
    M->CustomMovementMode = CMOVE_Sliding;
    // The slide is a custom mode but counts as ground movement, which is also why the sprint wish
    // applies while sliding.
    EXPECT_TRUE(M->IsMovingOnGround());
}

TEST_F(FGnomeMovementTest, WalkingControlWeakensAtHighSpeedForFrictionAndBraking)
{
    AGnomeMoveTestCharacter* Gnome = Spawn(FVector(0.0, 0.0, 500.0));
    UGnomeMoveTestMovement* M = Gnome->Movement();
    M->GroundFriction = 8.0f;
    // Restart takes the 8 as friction baseline, which the weakened friction is worked out from
    // below.
    M->Restart();
    UCurveFloat* Curve = NewObject<UCurveFloat>(M);
    // The curve is read by normalized speed: full control at 0, half at 1. The speed of 700 below
    // has to reach the end of that range for the expected 0.5.
    Curve->AddKey(0.0f, 1.0f);
    Curve->AddKey(1.0f, 0.5f);
    M->MovementMode = MOVE_Walking;
    // Without a curve: full control.
    M->Velocity = FVector(700.0, 0.0, 0.0);
    EXPECT_EQ(M->GetHighVelocityWalkingControl(), 1.0f);
    M->HighVelocityNormalizedWalkingControl = Curve;
    EXPECT_FLOAT_EQ(M->GetHighVelocityWalkingControl(), 0.5f);
    // Friction goes from 0.1 with no control up to the baseline of 8 with full control. Half
    // control gives 0.1 + 7.9 x 0.5 = 4.05, not simply half of 8.
    EXPECT_FLOAT_EQ(M->GetGroundFrictionForControl(), 0.1f + (8.0f - 0.1f) * 0.5f);
    EXPECT_FLOAT_EQ(M->GetMaxBrakingDeceleration(), 0.5f * M->BrakingDecelerationWalking);
    // Only walking loses control.
    M->MovementMode = MOVE_Falling;
    EXPECT_EQ(M->GetHighVelocityWalkingControl(), 1.0f);
    M->MovementMode = MOVE_Walking;
    // A threshold of zero turns the weakening off: curve, speed and mode are as before, yet
    // control is full.
    M->HighVelocityThreshold = 0.0f;
    EXPECT_EQ(M->GetHighVelocityWalkingControl(), 1.0f);
}

TEST_F(FGnomeMovementTest, ASlidingCopyKeepsItsLastVelocityWithoutSnappingToTheFloor)
{
    Ground(0.0);
    AGnomeMoveTestCharacter* Gnome = Spawn(FVector(0.0, 0.0, 300.0));
    UGnomeMoveTestMovement* M = Gnome->Movement();
    // The slide is entered while the gnome still has authority; only then is it turned into a
    // client's copy of a server's gnome.
    M->SetMovementMode(MOVE_Custom, CMOVE_Sliding);
    Gnome->SetRole(ROLE_SimulatedProxy);
    M->Velocity = FVector(300.0, 0.0, -50.0);
    // Nothing arrived from the server yet: the copy does not move.
    M->SimulateMovement(0.1f);
    // The velocity was set, so staying in place shows that the copy waits for replicated movement
    // and does not run on its own velocity.
    EXPECT_TRUE(Gnome->GetActorLocation().Equals(FVector(0.0, 0.0, 300.0), 1e-6));
    // Filling in the replicated movement by hand takes the place of an update from the server.
    Gnome->ReplicatedMovement.Location = Gnome->GetActorLocation();
    Gnome->ReplicatedMovement.LinearVelocity = M->Velocity;
    // Four steps of 0.1 s move the copy by 300 x 0.4 = 120 along X and by -50 x 0.4 = -20 in
    // height.
    for (int32 Step = 0; Step < 4; ++Step) M->SimulateMovement(0.1f);
    // Along the velocity only: no floor search pulls it down to the ground 2 m below.
    EXPECT_TRUE(Gnome->GetActorLocation().Equals(FVector(120.0, 0.0, 280.0), 1e-3));
    EXPECT_TRUE(M->IsSliding());
}

TEST(GnomeMovementNet, TheOwnersSprintWishReachesTheServerAndTheOtherClients)
{
    ACharacter::SetMovementComponentClass(AGnomeMoveTestCharacter::StaticClass(), UGnomeMoveTestMovement::StaticClass());
    {
        // The session lives in an inner block, so its worlds are gone before the class choice is
        // taken back at the end.
        FNetTestSession Session({.NumClients = 2});
        ASSERT_TRUE(Session.IsReady());
        // Terrain is not shared between worlds. Server and clients each need the same floor, or
        // the owner's predicted walk would not match the server's.
        const auto Flat = [](UWorld& World) {
            AActor* Owner = World.SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
            World.SetCollisionTerrain(Owner, MakeShared<FFlatField>(0.0));
        };
        Flat(*Session.Server());
        for (int32 Index = 0; Index < Session.NumClients(); ++Index) Flat(*Session.Client(Index));
        AGnomeMoveTestCharacter* Server =
            Session.Server()->SpawnActor<AGnomeMoveTestCharacter>(AGnomeMoveTestCharacter::StaticClass(), FVector(0.0, 0.0, 90.0), FRotator::ZeroRotator);
        // Possession makes client 0 the owner, so its copy becomes the autonomous proxy while
        // client 1's is a plain observer.
        Session.ServerControllerOf(0)->Possess(Server);
        AGnomeMoveTestCharacter* Owner = nullptr;
        AGnomeMoveTestCharacter* Other = nullptr;
        // The copies are null until they have been replicated, and the owner's role arrives
        // separately, so the test waits for all three conditions before using them.
        ASSERT_TRUE(Session.TickUntil([&] {
            Owner = Session.FindClientCopy(0, Server);
            Other = Session.FindClientCopy(1, Server);
            return Owner && Owner->GetLocalRole() == ROLE_AutonomousProxy && Other;
        }));
        Session.Tick(5);
        // The speeds are set on both ends by hand. With different values the server would work out
        // another path than the owner predicted and send corrections.
        Owner->Movement()->SetMaxSprintSpeedAndAcceleration(900.0f, 4000.0f);
        Server->Movement()->SetMaxSprintSpeedAndAcceleration(900.0f, 4000.0f);
        Owner->Movement()->SetWantToSprint(true);
        // Only the owner's copy was told to sprint, so the wish has to travel up to the server and
        // from there down to the other client.
        ASSERT_TRUE(Session.TickUntil([&] { return Server->Movement()->WantsToSprint && Other->Movement()->WantsToSprint; }, 60));
        // Sprinting on both ends, the owner's predicted moves need no correction.
        for (int32 Frame = 0; Frame < 40; ++Frame)
        {
            // The character's own movement input, which its movement component consumes.
            Owner->ACharacter::AddMovementInput(FVector(1.0, 0.0, 0.0));
            Session.Tick();
        }
        // No more input; these ticks let the owner's last moves reach the server before the
        // positions are compared.
        Session.Tick(10);
        EXPECT_GT(Server->GetActorLocation().X, 600.0);
        // A wish that reached the server too late or not at all would show here as corrections,
        // even if the end positions agreed.
        EXPECT_EQ(Server->Movement()->NumCorrectionsSent, 0);
        EXPECT_LT((Server->GetActorLocation() - Owner->GetActorLocation()).Size(), 3.0);
    }
    ACharacter::SetMovementComponentClass(AGnomeMoveTestCharacter::StaticClass(), nullptr);
}

TEST_F(FGnomeMovementTest, SwimmingAtTheSurfaceFallsFreelyAndUnderWaterFloatsWithFriction)
{
    struct FCase
    {
        float Depth;
        double ExpectedVZ;
        double ExpectedVX;
    };
    const float Dt = 0.02f;
    // Depth 0: no friction, full gravity (x 1.25). Depth 1: buoyancy 1 cancels gravity; the fluid
    // friction 0.5 x 0.3 brakes the coasting swimmer (twice, by the braking friction factor 2) and
    // slows it as a fluid.
    const double Friction = 0.5 * 0.3;
    // At depth 0 the fall gains 980 x 1.25 x 0.02 = 24.5 in the step and the forward speed is
    // untouched. At depth 1 the forward speed is 200 x 0.994 x 0.997, about 198.2, and the height
    // does not change.
    const FCase Cases[] = {{0.0f, -980.0 * 1.25 * Dt, 200.0}, {1.0f, 0.0, 200.0 * (1.0 - 2.0 * Friction * Dt) * (1.0 - Friction * Dt)}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Depth);
        // The first case's gnome stays in the world, so the second is spawned 1000 to the side.
        AGnomeMoveTestCharacter* Gnome = Spawn(FVector(0.0, Case.Depth * 1000.0, 5000.0));
        UGnomeMoveTestMovement* M = Gnome->Movement();
        M->SetMovementMode(MOVE_Swimming);
        // Depth and velocity are set after the mode, so that entering the swimming mode cannot
        // change them before the step.
        M->SetSwimImmersionDepth(Case.Depth);
        M->Velocity = FVector(200.0, 0.0, 0.0);
        // A single step with no input, so the swimmer coasts and the result can be compared with
        // the formula directly.
        M->PhysSwimming(Dt, 0);
        EXPECT_NEAR(M->Velocity.Z, Case.ExpectedVZ, 1e-3);
        EXPECT_NEAR(M->Velocity.X, Case.ExpectedVX, 1e-3);
    }
}
