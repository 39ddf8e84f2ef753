/*
 * Starts an engine world for each test, puts a spring arm in it and calls the arm's update by hand
 * with a fixed time step, so every expected length and offset can be worked out on paper. The arm
 * tests place boxes as ground or ceiling, update, then read back the camera position and the arm's
 * own figures. The lift away from the ground carries over from one update to the next, so the
 * number and order of updates matter there. The last test drives camera fades the same way,
 * passing elapsed seconds to the camera manager.
 */
#include "Character/RZ_PlayerCameraManager.h"
#include "Character/TarnwickSpringArmComponent.h"
#include "Components/BoxComponent.h"
#include "Curves/CurveFloat.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <cmath>

// An actor carrying the game's spring arm at its root.
class ACameraTestRig : public AActor
{
    DECLARE_CLASS(ACameraTestRig, AActor)

public:
    ACameraTestRig()
    {
        Arm = CreateDefaultSubobject<UTarnwickSpringArmComponent>(TEXT("Arm"));
        // With the arm as root, the actor's spawn transform is the arm's own origin and rotation.
        RootComponent = Arm.Get();
    }
    TObjectPtr<UTarnwickSpringArmComponent> Arm;
};
IMPLEMENT_CLASS(ACameraTestRig)
    .Property("Arm", &ThisClass::Arm);

// A block of ground (or ceiling).
class ACameraTestBlock : public AActor
{
    DECLARE_CLASS(ACameraTestBlock, AActor)

public:
    ACameraTestBlock()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(ACameraTestBlock)
    .Property("Box", &ThisClass::Box);

namespace
{
// At 20 per second this step covers 2/3 of the remaining distance. A step of 0.05 or more would
// reach the cap of 1 and hide the easing the ground test measures.
constexpr float Dt = 1.0f / 30.0f;

struct FSpringArmFixture : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    UTarnwickSpringArmComponent* Arm = nullptr;

    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.Map = TEXT("CameraTestMap");
        // A fatal failure here skips the test body, but TearDown still runs, so Loop.Exit() is
        // also called after a failed Init.
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        ACameraTestRig* Rig = World->SpawnActor<ACameraTestRig>(ACameraTestRig::StaticClass(), FVector(0.0, 0.0, 1000.0), FRotator::ZeroRotator);
        ASSERT_NE(Rig, nullptr);
        // A plain pointer into the rig, usable only until TearDown shuts the loop down.
        Arm = Rig->Arm;
        Arm->TargetArmLength = 300.0f;
    }
    void TearDown() override { Loop.Exit(); }

    // Flat ground whose top is at Z.
    void AddGround(double Z)
    {
        // Box extents are half sizes, so the centre goes 50 below the wanted top: for Z 950 the
        // centre is 900 and the box spans 850 to 950.
        ACameraTestBlock* Ground = World->SpawnActor<ACameraTestBlock>(ACameraTestBlock::StaticClass(), FVector(0.0, 0.0, Z - 50.0), FRotator::ZeroRotator);
        Ground->Box->SetBoxExtent(FVector(5000.0, 5000.0, 50.0));
    }
    FVector Camera() const { return Arm->GetSocketTransform().GetLocation(); }
};
}

TEST_F(FSpringArmFixture, DefaultsAreTheGameTuning)
{
    // Reads the class defaults, not the fixture's arm, whose length SetUp has changed.
    const UTarnwickSpringArmComponent* Defaults = GetDefault<UTarnwickSpringArmComponent>();
    EXPECT_FLOAT_EQ(Defaults->GroundDistanceTarget, 110.0f);
    EXPECT_FLOAT_EQ(Defaults->GroundProbeSize, 6.0f);
    EXPECT_FLOAT_EQ(Defaults->SideProbeSize, 16.0f);
    EXPECT_FLOAT_EQ(Defaults->ProbeOffsetDistance, 16.0f);
    EXPECT_FLOAT_EQ(Defaults->GroundDistanceLerpSpeed, 20.0f);
    EXPECT_FLOAT_EQ(Defaults->RemappedPitchSpringArmLengthFactor, 0.25f);
    EXPECT_EQ(Defaults->PitchRemapCurve, nullptr);
    EXPECT_TRUE(Defaults->TraceComplex);
}

TEST_F(FSpringArmFixture, WithNothingBehindTheCameraSitsAtTheArmLength)
{
    // The first flag turns tracing on. With zero rotation the arm looks along +X, so the camera
    // lies at negative X.
    Arm->UpdateDesiredArmLocation(true, false, false, Dt);
    EXPECT_FLOAT_EQ(Arm->GetLastArmLength(), 300.0f);
    EXPECT_TRUE(Camera().Equals(FVector(-300.0, 0.0, 1000.0), 1e-3)) << *Camera().ToString();
    // The probe end is ProbeOffsetDistance further back; with a non-zero offset the camera counts as fixed.
    EXPECT_TRUE(Arm->GetUnfixedCameraPosition().Equals(FVector(-316.0, 0.0, 1000.0), 1e-3));
    EXPECT_TRUE(Arm->IsCollisionFixApplied());
    // Without tracing the camera stays at the probe end.
    Arm->UpdateDesiredArmLocation(false, false, false, Dt);
    EXPECT_TRUE(Camera().Equals(FVector(-316.0, 0.0, 1000.0), 1e-3));
    EXPECT_FALSE(Arm->IsCollisionFixApplied());
}

TEST_F(FSpringArmFixture, RemappedPitchLengthensTheArm)
{
    UCurveFloat* Remap = NewObject<UCurveFloat>();
    // The cases below use only pitches that are keys, so the results don't depend on how the curve
    // interpolates between them.
    Remap->AddKey(-90.0f, -45.0f);
    Remap->AddKey(-60.0f, -30.0f);
    Remap->AddKey(0.0f, 0.0f);
    Arm->PitchRemapCurve = Remap;
    struct FCase
    {
        double Pitch;
        float ExpectedLength;
    };
    // -60 -> -30: |sin 30| x 0.25 x 300 = 37.5. 0 -> 0: no change.
    const FCase Cases[] = {{-60.0, 337.5f}, {0.0, 300.0f}, {-90.0, 300.0f + float(std::sin(FMath::DegreesToRadians(45.0)) * 0.25 * 300.0)}};
    // The last case gives 0.7071 x 75 = 53.03, so a length of about 353.03. Each length is
    // expected in full after one update, with no easing from the previous case.
    for (const FCase& Case : Cases)
    {
        Arm->SetWorldRotation(FRotator(Case.Pitch, 0.0, 0.0));
        Arm->UpdateDesiredArmLocation(false, false, false, Dt);
        EXPECT_NEAR(Arm->GetLastArmLength(), Case.ExpectedLength, 1e-3) << Case.Pitch;
    }
}

TEST_F(FSpringArmFixture, GroundBelowTheCameraLiftsItTowardTheTarget)
{
    // The camera at Z 1000 with the ground 50 below it: the sphere stops 6 above the ground, 44 below
    // the camera, so the target lift is 110 - 44 = 66.
    AddGround(950.0);
    Arm->UpdateDesiredArmLocation(true, false, false, Dt);
    EXPECT_NEAR(Arm->GetGroundAvoidanceTargetHeight(), 66.0f, 0.05f);
    // Approached by min(dt x 20, 1) of the way each update.
    const float Fraction = FMath::Min(Dt * 20.0f, 1.0f);
    // 66 x 2/3 = 44, which puts the camera at Z 1044.
    EXPECT_NEAR(Arm->GetAppliedGroundOffset(), 66.0f * Fraction, 0.05f);
    EXPECT_NEAR(Camera().Z, 1000.0 + 66.0 * Fraction, 0.05);
    Arm->UpdateDesiredArmLocation(true, false, false, Dt);
    // 44 + 22 x 2/3 = 58.67. The target must still be 66, so it is measured from the unlifted
    // position; measured from the lifted camera it would shrink with each update.
    EXPECT_NEAR(Arm->GetAppliedGroundOffset(), 66.0f * Fraction + (66.0f - 66.0f * Fraction) * Fraction, 0.05f);

    // Tracing off: no ground avoidance, the offset eases back to 0.
    const float Before = Arm->GetAppliedGroundOffset();
    Arm->UpdateDesiredArmLocation(false, false, false, Dt);
    EXPECT_EQ(Arm->GetGroundAvoidanceTargetHeight(), 0.0f);
    EXPECT_NEAR(Arm->GetAppliedGroundOffset(), Before * (1.0f - Fraction), 0.05f);
    // Each update leaves a third of the offset, so 60 are ample to get from about 19.6 to under
    // 0.01.
    for (int32 Step = 0; Step < 60; ++Step) Arm->UpdateDesiredArmLocation(false, false, false, Dt);
    EXPECT_NEAR(Arm->GetAppliedGroundOffset(), 0.0f, 0.01f);
}

TEST_F(FSpringArmFixture, ACeilingLimitsTheLift)
{
    AddGround(950.0);
    // A ceiling whose underside is 20 above the camera: the upward sphere stops 6 below it.
    ACameraTestBlock* Ceiling = World->SpawnActor<ACameraTestBlock>(ACameraTestBlock::StaticClass(), FVector(0.0, 0.0, 1070.0), FRotator::ZeroRotator);
    // The underside is at 1070 - 50 = 1020, and 20 - 6 leaves 14, which wins over the 66 the
    // ground asks for.
    Ceiling->Box->SetBoxExtent(FVector(5000.0, 5000.0, 50.0));
    Arm->UpdateDesiredArmLocation(true, false, false, Dt);
    EXPECT_NEAR(Arm->GetGroundAvoidanceTargetHeight(), 14.0f, 0.05f);
}

TEST_F(FSpringArmFixture, NoGroundTargetMeansNoAvoidance)
{
    AddGround(950.0);
    // The ground stays in place, so only the zero target can account for the missing lift.
    Arm->GroundDistanceTarget = 0.0f;
    Arm->UpdateDesiredArmLocation(true, false, false, Dt);
    EXPECT_EQ(Arm->GetGroundAvoidanceTargetHeight(), 0.0f);
    EXPECT_NEAR(Camera().Z, 1000.0, 1e-3);
}

// ---- Fades.

TEST_F(FSpringArmFixture, FadeOutRunsItsCallbackOnceFullyFadedAndFadeInDropsIt)
{
    ARZ_PlayerCameraManager* Camera = World->SpawnActor<ARZ_PlayerCameraManager>(ARZ_PlayerCameraManager::StaticClass(), FVector::ZeroVector,
                                                                                 FRotator::ZeroRotator);
    ASSERT_NE(Camera, nullptr);
    // The callbacks capture this by reference, so none may still be pending when the test ends.
    int32 Runs = 0;
    Camera->FadeOut(0.0f, [&] { ++Runs; });
    EXPECT_EQ(Runs, 1) << "a zero duration runs it at once";
    EXPECT_FLOAT_EQ(Camera->Fade.FadeAmount, 1.0f);
    Camera->FadeOut(1.0f, [&] { ++Runs; });
    EXPECT_EQ(Runs, 2) << "already fully faded";

    // Clears the full fade first; otherwise the next FadeOut would run its callback at once, as
    // the one above did.
    Camera->Fade.StopCameraFade();
    Camera->FadeOut(1.0f, [&] { ++Runs; });
    EXPECT_TRUE(Camera->HasPendingFadeCallback());
    Camera->UpdateCamera(0.5f);
    EXPECT_EQ(Runs, 2);
    EXPECT_NEAR(Camera->Fade.FadeAmount, 0.5f, 1e-4);
    // 1.1 seconds in total passes the 1 second duration, so the fade completes and the callback
    // runs in this update.
    Camera->UpdateCamera(0.6f);
    EXPECT_EQ(Runs, 3);
    EXPECT_FALSE(Camera->HasPendingFadeCallback());
    EXPECT_TRUE(Camera->Fade.bEnableFading) << "held at full";

    // A fade-out from half way takes half the time; a fade-in drops its callback.
    Camera->Fade.SetManualCameraFade(0.5f, FLinearColor(), false);
    // The duration is that of a whole fade from 0 to 1: the remaining 0.5 x 2 seconds gives 1.
    Camera->FadeOut(2.0f, [&] { ++Runs; });
    EXPECT_FLOAT_EQ(Camera->Fade.FadeTime, 1.0f);
    Camera->FadeIn(1.0f);
    EXPECT_FALSE(Camera->HasPendingFadeCallback());
    // Runs well past the end of the fade-in, showing that the dropped callback doesn't fire later.
    Camera->UpdateCamera(2.0f);
    EXPECT_EQ(Runs, 3);
    EXPECT_FLOAT_EQ(Camera->Fade.FadeAmount, 0.0f);
}
