// The character movement component on the world's collision: standing, walking, slopes, steps,
// walls, ledges, falling, jumping, crouching, custom modes and root motion.

#include "CharacterMovementTestTypes.h"
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldTestTypes.h"

#include <cmath>

// A blocking box whose half size the test sets.
class AMovementTestBlock : public AActor
{
    DECLARE_CLASS(AMovementTestBlock, AActor)

public:
    AMovementTestBlock()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(AMovementTestBlock)
    .Property("Box", &ThisClass::Box, CPF_None);

namespace
{
// Fixed frame time: 60 frames are one second, which the frame counts in the tests rely on.
constexpr float Dt = 1.0f / 60.0f;
// Half the standing capsule. An actor's location is the capsule's centre, so its underside is at Z
// - 88.
constexpr double HalfHeight = 88.0;

class FCharacterMovementTest : public FWorldFixture
{
protected:
    void SetUp() override
    {
        // Every test starts with a world. Tests that loop over cases call MakeWorld again for each
        // one, and must then set up terrain, blocks and character anew.
        FWorldFixture::SetUp();
        MakeWorld(true);
    }
    void Flat(double Z = 0.0)
    {
        // Z is captured by value because the terrain keeps the function after Flat has returned.
        SetTestTerrain(*World, [Z](double, double) { return Z; });
    }
    AMovementTestCharacter* SpawnCharacter(const FVector& Location)
    {
        return World->SpawnActor<AMovementTestCharacter>(AMovementTestCharacter::StaticClass(), Location, FRotator::ZeroRotator);
    }
    AMovementTestBlock* SpawnBlock(const FVector& Center, const FVector& Extent)
    {
        AMovementTestBlock* Block = World->SpawnActor<AMovementTestBlock>(AMovementTestBlock::StaticClass(), Center, FRotator::ZeroRotator);
        // The extent is a half size, so the block reaches from Center - Extent to Center + Extent
        // on each axis.
        Block->Box->SetBoxExtent(Extent);
        return Block;
    }
    // Ticks with the same input every frame.
    void Walk(ACharacter* Character, const FVector& Input, int32 Frames)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            // Input is used up by the tick and has to be given again each frame. With zero input
            // the function simply lets time pass.
            if (!Input.IsZero()) Character->AddMovementInput(Input);
            World->Tick(LEVELTICK_All, Dt);
        }
    }
    // Lets a character spawned above the ground settle on it.
    AMovementTestCharacter* StandingCharacter(const FVector& Location)
    {
        AMovementTestCharacter* Character = SpawnCharacter(Location);
        // One second is ample for the drop used by most callers: falling 5 cm at 980 cm/s^2 takes
        // about 0.1 s.
        Walk(Character, FVector::ZeroVector, 60);
        return Character;
    }
};
}

TEST_F(FCharacterMovementTest, ACharacterFallsOntoTheTerrainLandsOnceAndHoversInTheFloorBand)
{
    Flat(100.0);
    // The underside starts 150 cm above the terrain. That fall takes about 0.55 s, or 33 frames,
    // so the 90 frames below leave time to settle.
    AMovementTestCharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 100.0 + HalfHeight + 150.0));
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    ASSERT_NE(Movement, nullptr);
    EXPECT_EQ(Character->GetCharacterMovement(), Character->FindComponentByClass<UCharacterMovementComponent>());
    Walk(Character, FVector::ZeroVector, 90);

    EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
    EXPECT_EQ(Character->NumLanded, 1);
    // The landing is told while the mode is still falling.
    EXPECT_EQ(Character->ModeWhenLanded, MOVE_Falling);
    // Distance from the capsule's underside to the terrain at Z = 100. A walking character floats
    // slightly above its floor, so the gap is held between two limits instead of being compared
    // with zero.
    const double Gap = Character->GetActorLocation().Z - HalfHeight - 100.0;
    EXPECT_GE(Gap, UCharacterMovementComponent::MIN_FLOOR_DIST - 0.2);
    EXPECT_LE(Gap, UCharacterMovementComponent::MAX_FLOOR_DIST + 0.2);
    EXPECT_TRUE(Movement->CurrentFloor.IsWalkableFloor());
    EXPECT_NEAR(Movement->Velocity.Size(), 0.0, 1e-3);
}

TEST_F(FCharacterMovementTest, WalkingReachesTheMaximumSpeedAndBrakesToAStopWithoutInput)
{
    Flat();
    AMovementTestCharacter* Character = StandingCharacter(FVector(0.0, 0.0, HalfHeight + 5.0));
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    const FVector Start = Character->GetActorLocation();
    Walk(Character, FVector(1.0, 0.0, 0.0), 60);
    EXPECT_NEAR(Movement->Velocity.X, Movement->MaxWalkSpeed, 1.0);
    // 2048 cm/s^2 reaches 600 cm/s within 0.3 s: most of the second at full speed.
    const double Walked = Character->GetActorLocation().X - Start.X;
    // Speeding up takes 600 / 2048 = 0.29 s and covers about 88 cm; the remaining 0.71 s at 600
    // cm/s adds about 424 cm. The total of roughly 512 cm lies just above the lower limit, and 600
    // would need full speed from the first frame.
    EXPECT_GT(Walked, 500.0);
    EXPECT_LT(Walked, 600.0);
    EXPECT_NEAR(Character->GetActorLocation().Z, Start.Z, 0.6);
    EXPECT_NEAR(Character->GetVelocity().X, Movement->Velocity.X, 1e-9);

    Walk(Character, FVector::ZeroVector, 30);
    // Compared exactly: braking has to end in a true zero, not in a small leftover speed that
    // would let the character creep.
    EXPECT_EQ(Movement->Velocity, FVector::ZeroVector);
    const double Stopped = Character->GetActorLocation().X;
    Walk(Character, FVector::ZeroVector, 10);
    EXPECT_EQ(Character->GetActorLocation().X, Stopped);
}

TEST_F(FCharacterMovementTest, SlopesWithinTheWalkableAngleAreClimbedAndSteeperOnesAreNot)
{
    struct FCase
    {
        double SlopeDegrees;
        float WalkableAngle;
        bool bClimbs;
    };
    // The two rows with 35 degrees differ only in the walkable angle, which shows that the limit
    // decides and not the slope alone.
    const FCase Cases[] = {
        {20.0, 44.765f, true},
        {35.0, 44.765f, true},
        {60.0, 44.765f, false},
        {35.0, 30.0f, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.SlopeDegrees << " degrees, walkable " << Case.WalkableAngle);
        MakeWorld(true);
        // Flat for X < 0, then rising along +X.
        const double Rise = std::tan(FMath::DegreesToRadians(Case.SlopeDegrees));
        SetTestTerrain(*World, [Rise](double X, double) { return X > 0.0 ? X * Rise : 0.0; });
        AMovementTestCharacter* Character = StandingCharacter(FVector(-200.0, 0.0, HalfHeight + 5.0));
        // Set once the character stands on the flat part, so the angle matters only when it
        // reaches the slope.
        Character->GetCharacterMovement()->SetWalkableFloorAngle(Case.WalkableAngle);
        Walk(Character, FVector(1.0, 0.0, 0.0), 120);
        const double X = Character->GetActorLocation().X;
        // On a slope the round bottom touches beside its lowest point, which therefore hangs above
        // the ground under the centre. For a radius of 34 at 35 degrees that is 34 * (1 / cos 35 -
        // 1), about 7.5 cm; the tolerance of 12 leaves room for this and the floor gap.
        if (Case.bClimbs)
        {
            EXPECT_GT(X, 200.0);
            // On the slope, following it.
            EXPECT_NEAR(Character->GetActorLocation().Z - HalfHeight, X * Rise, 12.0);
        }
        else
        {
            // Two seconds on open flat ground would carry the character from -200 to about X =
            // 900, so staying below 60 means the slope stopped it.
            EXPECT_LT(X, 60.0);
        }
    }
}

TEST_F(FCharacterMovementTest, StepsUpToTheStepHeightAreClimbedAndHigherOnesBlock)
{
    struct FCase
    {
        double StepHeight;
        bool bClimbs;
    };
    // The cases place the limit between 40 and 60 without naming its exact value.
    const FCase Cases[] = {{20.0, true}, {40.0, true}, {60.0, false}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "step " << Case.StepHeight);
        MakeWorld(true);
        Flat();
        // The block spans X from 200 to 2200 and Z from 0 to the step height. A step of 40, for
        // example, has its centre at Z = 20 and a half height of 20.
        SpawnBlock(FVector(1200.0, 0.0, Case.StepHeight * 0.5), FVector(1000.0, 300.0, Case.StepHeight * 0.5));
        AMovementTestCharacter* Character = StandingCharacter(FVector(0.0, 0.0, HalfHeight + 5.0));
        // A second of walking covers about 512 cm, enough to reach the face at X = 200 and go well
        // past it if the step is climbed.
        Walk(Character, FVector(1.0, 0.0, 0.0), 60);
        const FVector Location = Character->GetActorLocation();
        if (Case.bClimbs)
        {
            EXPECT_GT(Location.X, 250.0);
            // The underside must now be at the height of the block's top, so the character stands
            // on the step and has not pushed through it.
            EXPECT_NEAR(Location.Z - HalfHeight, Case.StepHeight, 3.0);
            EXPECT_EQ(Character->GetCharacterMovement()->MovementMode, MOVE_Walking);
        }
        else
        {
            // Stopped at the face, 34 cm of capsule radius away from it.
            EXPECT_NEAR(Location.X, 200.0 - 34.0, 1.0);
            EXPECT_NEAR(Location.Z - HalfHeight, 0.0, 3.0);
        }
    }
}

TEST_F(FCharacterMovementTest, WalkingIntoAWallAtAnAngleSlidesAlongIt)
{
    Flat();
    // A wall whose face is the plane X = 200.
    SpawnBlock(FVector(300.0, 0.0, 200.0), FVector(100.0, 2000.0, 200.0));
    AMovementTestCharacter* Character = StandingCharacter(FVector(100.0, 0.0, HalfHeight + 5.0));
    // Normalized, so each axis gets about 0.71 of the input. The wall can take away the X share
    // only.
    Walk(Character, FVector(1.0, 1.0, 0.0).GetSafeNormal(), 60);
    const FVector Location = Character->GetActorLocation();
    // The centre can come no closer to the face than the capsule's radius of 34, plus half a
    // centimetre of tolerance.
    EXPECT_LE(Location.X, 200.0 - 34.0 + 0.5);
    // Along the wall the move keeps most of its share of the speed (600 / sqrt 2, after accelerating).
    EXPECT_GT(Location.Y, 300.0);
    EXPECT_EQ(Character->GetCharacterMovement()->MovementMode, MOVE_Walking);
}

TEST_F(FCharacterMovementTest, WalkingOffALedgeFallsUnlessLedgesAreRefused)
{
    for (const bool bCanWalkOffLedges : {true, false})
    {
        SCOPED_TRACE(bCanWalkOffLedges ? "may walk off" : "may not walk off");
        MakeWorld(true);
        // A plateau 200 high for X < 0.
        SetTestTerrain(*World, [](double X, double) { return X < 0.0 ? 200.0 : 0.0; });
        AMovementTestCharacter* Character = StandingCharacter(FVector(-300.0, 0.0, 200.0 + HalfHeight + 5.0));
        UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
        // Changed after the character has settled on the plateau, so it applies to the walk
        // towards the edge alone.
        Movement->bCanWalkOffLedges = bCanWalkOffLedges;
        bool bFell = false;
        // Written out instead of calling Walk because the mode has to be looked at after every
        // tick. By the last frame a character that fell is walking again, so bFell has to remember
        // the fall.
        for (int32 Frame = 0; Frame < 90; ++Frame)
        {
            Character->AddMovementInput(FVector(1.0, 0.0, 0.0));
            World->Tick(LEVELTICK_All, Dt);
            bFell |= Movement->MovementMode == MOVE_Falling;
        }
        EXPECT_EQ(bFell, bCanWalkOffLedges);
        if (bCanWalkOffLedges)
        {
            // The edge is reached in under 0.7 s and a fall of 200 cm takes about 0.64 s, so the
            // 90 frames, or 1.5 s, include the landing.
            EXPECT_NEAR(Character->GetActorLocation().Z - HalfHeight, 0.0, 3.0);
            EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
        }
        else
        {
            // Perched on the edge (the cliff's foot starts 50 cm out, at the next terrain sample):
            // the capsule's round bottom may dip over it, but it stays up there, walking.
            EXPECT_GT(Character->GetActorLocation().Z - HalfHeight, 170.0);
            // The limit is X = -16: one capsule radius of 34 beyond an edge at -50.
            EXPECT_LT(Character->GetActorLocation().X, -50.0 + 34.0);
            EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
        }
    }
}

TEST_F(FCharacterMovementTest, GravityScaleSetsHowFastACharacterFalls)
{
    struct FCase
    {
        float GravityScale;
    };
    for (const FCase Case : {FCase{1.0f}, FCase{2.0f}, FCase{0.5f}})
    {
        SCOPED_TRACE(Case.GravityScale);
        MakeWorld(true);
        // The ground is so far down that the character cannot reach it during the test, yet the
        // world still has a terrain.
        Flat(-100000.0);
        AMovementTestCharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 1000.0));
        UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
        Movement->GravityScale = Case.GravityScale;
        // The first update finds no floor and starts the fall.
        Walk(Character, FVector::ZeroVector, 1);
        ASSERT_EQ(Movement->MovementMode, MOVE_Falling);
        // The starting values are taken after the first update, so the frame that switches to
        // falling does not count towards the measured half second.
        const double StartZ = Character->GetActorLocation().Z;
        const double StartVZ = Movement->Velocity.Z;
        Walk(Character, FVector::ZeroVector, 30);
        // Half a second of free fall.
        const double G = 980.0 * Case.GravityScale;
        // At scale 2, G is 1960 and half a second must change the speed by -980 cm/s.
        EXPECT_NEAR(Movement->Velocity.Z - StartVZ, -G * 0.5, 0.5);
        // Distance is v * t + g * t^2 / 2 with t = 0.5, so 0.25 is t squared; scale 1 gives 122.5
        // cm besides the starting speed's part. The tolerance is tight on purpose of precision:
        // moving each frame by its end speed alone would be about 4 cm off at scale 1.
        EXPECT_NEAR(StartZ - Character->GetActorLocation().Z, -StartVZ * 0.5 + 0.5 * G * 0.25, 0.5);
    }
}

TEST_F(FCharacterMovementTest, AJumpRisesToItsApexAndLandsAgainAndIsRefusedWhileCrouched)
{
    Flat();
    AMovementTestCharacter* Character = StandingCharacter(FVector(0.0, 0.0, HalfHeight + 5.0));
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    const double GroundZ = Character->GetActorLocation().Z;
    // Settling on the ground can already have counted a landing, so the jump is measured against
    // this number.
    const int32 LandedBefore = Character->NumLanded;
    Character->Jump();
    double Apex = GroundZ;
    int32 Frames = 0;
    // The tick comes before the check because the jump takes effect during a tick; testing the
    // mode first would end the loop at once. The flight lasts about 2 * 420 / 980 = 0.86 s, or 51
    // frames, and the limit of 200 keeps a character that never lands from hanging the test.
    do
    {
        World->Tick(LEVELTICK_All, Dt);
        Apex = FMath::Max(Apex, Character->GetActorLocation().Z);
    } while (Movement->MovementMode == MOVE_Falling && ++Frames < 200);
    EXPECT_EQ(Character->NumJumps, 1);
    EXPECT_EQ(Character->NumLanded, LandedBefore + 1);
    // v^2 / 2g with v = 420 and g = 980.
    EXPECT_NEAR(Apex - GroundZ, 420.0 * 420.0 / (2.0 * 980.0), 4.0);
    EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
    // Landing has to reset the count, or the character would have used up its jump for good.
    EXPECT_EQ(Character->JumpCurrentCount, 0);

    Character->Crouch();
    Walk(Character, FVector::ZeroVector, 2);
    // The refusal below means something only if the character really is crouched, so the test
    // stops here otherwise.
    ASSERT_TRUE(Character->bIsCrouched);
    Character->Jump();
    Walk(Character, FVector::ZeroVector, 2);
    // Still the one jump from before.
    EXPECT_EQ(Character->NumJumps, 1);
    EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
}

TEST_F(FCharacterMovementTest, CrouchingKeepsTheBaseAndStandingUpNeedsRoom)
{
    Flat();
    AMovementTestCharacter* Character = StandingCharacter(FVector(0.0, 0.0, HalfHeight + 5.0));
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
    // Height of the underside while standing. Crouching and standing up must both keep it,
    // although the centre moves.
    const double BaseZ = Character->GetActorLocation().Z - HalfHeight;
    Character->Crouch();
    Walk(Character, FVector::ZeroVector, 2);
    ASSERT_TRUE(Character->bIsCrouched);
    EXPECT_EQ(Capsule->GetUnscaledCapsuleHalfHeight(), Movement->GetCrouchedHalfHeight());
    // The half height shrinks from 88 to 40, so the centre has to sink by 48 cm for the underside
    // to stay in place.
    EXPECT_NEAR(Character->GetActorLocation().Z - Movement->GetCrouchedHalfHeight(), BaseZ, 0.6);
    EXPECT_EQ(Movement->GetMaxSpeed(), Movement->MaxWalkSpeedCrouched);

    // A ceiling 120 above the ground: crouched (80 tall) fits, standing (176) does not.
    AMovementTestBlock* Ceiling = SpawnBlock(FVector(0.0, 0.0, 120.0 + 50.0), FVector(300.0, 300.0, 50.0));
    // This is a request that the movement tries to carry out in its updates; the ceiling prevents
    // it for all five frames.
    Character->UnCrouch();
    Walk(Character, FVector::ZeroVector, 5);
    EXPECT_TRUE(Character->bIsCrouched);
    EXPECT_EQ(Capsule->GetUnscaledCapsuleHalfHeight(), Movement->GetCrouchedHalfHeight());

    // UnCrouch is not called again: the earlier request is still waiting and succeeds once there
    // is room.
    Ceiling->Destroy();
    Walk(Character, FVector::ZeroVector, 2);
    EXPECT_FALSE(Character->bIsCrouched);
    EXPECT_EQ(Capsule->GetUnscaledCapsuleHalfHeight(), 88.0f);
    EXPECT_NEAR(Character->GetActorLocation().Z - HalfHeight, BaseZ, 0.6);
}

TEST_F(FCharacterMovementTest, CustomModesRunTheCharactersCustomStepAndReportThePreviousMode)
{
    Flat();
    AMovementTestCharacter* Character = StandingCharacter(FVector(0.0, 0.0, HalfHeight + 5.0));
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    // Drops the changes recorded while spawning and landing, so that entry 0 is the switch to the
    // custom mode.
    Character->PreviousModes.Reset();
    const FVector Before = Character->GetActorLocation();
    Movement->SetMovementMode(MOVE_Custom, 3);
    EXPECT_TRUE(Movement->IsCustomMovementMode(3));
    EXPECT_FALSE(Movement->IsMovingOnGround());
    ASSERT_EQ(Character->PreviousModes.Num(), 1);
    EXPECT_EQ(Character->PreviousModes[0], MOVE_Walking);
    // Setting the same mode again changes nothing; another custom number is a change.
    Movement->SetMovementMode(MOVE_Custom, 3);
    EXPECT_EQ(Character->PreviousModes.Num(), 1);
    // Input is given on purpose. In a custom mode the movement comes from the character's own
    // step, and this character's step only counts.
    Walk(Character, FVector(1.0, 0.0, 0.0), 30);
    // One step per frame, whose times add up to 30 / 60 = 0.5 s.
    EXPECT_EQ(Character->NumCustomSteps, 30);
    EXPECT_NEAR(Character->CustomTime, 30 * Dt, 1e-4);
    // The custom step moved nothing.
    EXPECT_EQ(Character->GetActorLocation(), Before);
    Movement->SetMovementMode(MOVE_Custom, 4);
    // Going from custom number 3 to 4 is reported although both are MOVE_Custom, so the previous
    // mode recorded is MOVE_Custom too.
    EXPECT_EQ(Character->PreviousModes.Num(), 2);
    EXPECT_EQ(Character->PreviousModes[1], MOVE_Custom);
}

TEST_F(FCharacterMovementTest, RootMotionMovesTheCharacterInPlaceOfItsInput)
{
    Flat();
    AMovementTestCharacter* Character = StandingCharacter(FVector(0.0, 0.0, HalfHeight + 5.0));
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    const FVector Start = Character->GetActorLocation();
    // An animation moving 5 cm a frame sideways; the input forward is ignored.
    for (int32 Frame = 0; Frame < 20; ++Frame)
    {
        // Given again before every tick, because the movement uses it up; none is left after the
        // loop.
        Movement->SetAnimRootMotion(FTransform(FVector(0.0, 5.0, 0.0)));
        Character->AddMovementInput(FVector(1.0, 0.0, 0.0));
        World->Tick(LEVELTICK_All, Dt);
    }
    // Twenty frames of 5 cm make 100 cm along Y, while X stays put despite the forward input.
    EXPECT_NEAR(Character->GetActorLocation().Y - Start.Y, 100.0, 0.5);
    EXPECT_NEAR(Character->GetActorLocation().X, Start.X, 0.5);
    EXPECT_FALSE(Movement->HasAnimRootMotion());

    // A source overriding the velocity for a quarter second.
    FRootMotionSource Source;
    Source.InstanceName = FName(TEXT("Dash"));
    Source.Velocity = FVector(-400.0, 0.0, 0.0);
    Source.Duration = 0.25f;
    Movement->ApplyRootMotionSource(Source);
    EXPECT_TRUE(Movement->CurrentRootMotion.HasOverrideVelocity());
    const double XBefore = Character->GetActorLocation().X;
    Walk(Character, FVector::ZeroVector, 15);
    // 15 frames are 0.25 s, and -400 cm/s over that time gives -100 cm. The tolerance of 8 is a
    // little more than one frame's 6.7 cm.
    EXPECT_NEAR(Character->GetActorLocation().X - XBefore, -100.0, 8.0);
    // Further frames give the movement time to drop the source whose duration has run out.
    Walk(Character, FVector::ZeroVector, 30);
    EXPECT_FALSE(Movement->CurrentRootMotion.HasActiveRootMotionSources());
}

TEST_F(FCharacterMovementTest, ALaunchThrowsTheCharacterIntoTheAir)
{
    Flat();
    AMovementTestCharacter* Character = StandingCharacter(FVector(0.0, 0.0, HalfHeight + 5.0));
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    // The two flags make the launch velocity replace the character's own, sideways and upwards,
    // instead of adding to it.
    Character->LaunchCharacter(FVector(300.0, 0.0, 500.0), true, true);
    World->Tick(LEVELTICK_All, Dt);
    EXPECT_EQ(Movement->MovementMode, MOVE_Falling);
    // One frame at 500 cm/s lifts the character about 8 cm, which takes it above the height it was
    // spawned at.
    EXPECT_GT(Character->GetActorLocation().Z, HalfHeight + 5.0);
    EXPECT_NEAR(Movement->Velocity.X, 300.0, 1.0);
}
