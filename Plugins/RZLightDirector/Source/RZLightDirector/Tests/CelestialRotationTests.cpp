/*
 * Checks how a time in days becomes sun and moon rotations, light strengths and sky phases, and
 * how those values reach the sky sphere and its material parameters. A rotation component is given
 * its settings first, then Update with the time, and its getters are read afterwards. The sphere
 * tests apply sky settings, and the last one passes an updated rotation component to a sphere that
 * belongs to a world of its own. Altitudes in the settings count upwards, while rotations give the
 * direction the light travels, so a body 20 degrees up has a pitch of -20.
 */
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/WorldSettings.h"
#include "Components/LD_CelestialRotationComponent.h"
#include "Components/LD_SkySphereComponent.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
// In degrees. Days and altitude settings are floats while rotator angles are doubles, so angles
// are compared with a margin instead of exactly.
constexpr double AngleTolerance = 1.e-3;

// Returns a component with its settings in place but no time yet, so the caller must call Update
// before reading a result. It has no owner or world, and the raw pointer does not keep it alive
// through a garbage collection.
ULD_CelestialRotationComponent* MakeSky(const FLD_CelstialRotationSettings& Settings = FLD_CelstialRotationSettings())
{
    ULD_CelestialRotationComponent* Sky = NewObject<ULD_CelestialRotationComponent>();
    Sky->SetSettings(Settings);
    return Sky;
}
}

// With default settings the moon runs half a day apart from the sun, so the sun's noon is the
// moon's midnight.
TEST(CelestialRotation, NoonStandsTheSunHighAndTheMoonLow)
{
    ULD_CelestialRotationComponent* Sky = MakeSky();
    Sky->Update(0.5f);
    EXPECT_NEAR(Sky->GetSunRotationRaw().Pitch, -20.0, AngleTolerance);
    EXPECT_NEAR(Sky->GetSunRotationRaw().Yaw, 180.0, AngleTolerance);
    EXPECT_FLOAT_EQ(Sky->GetSunAlpha(), 1.0f);
    // The moon's phase is 0: the middle of its night, 20 degrees down, unlit.
    EXPECT_NEAR(Sky->GetMoonRotationRaw().Pitch, 20.0, AngleTolerance);
    EXPECT_FLOAT_EQ(Sky->GetMoonAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(Sky->GetCelestialElevationPhase(), 1.0f);
}

TEST(CelestialRotation, TheDayRunsThroughItsFourPhases)
{
    struct FCase
    {
        float Days;
        double SunPitch;
        // Light strength reaches 1 before the peak: it is 0 on the horizon and already full at 15
        // degrees.
        float SunAlpha;
        // Signed share of the peak: 0 on the horizon, 1 at noon, -1 at midnight. An altitude of 15
        // out of 20 gives 0.75.
        float Elevation;
        // Up to noon this equals the elevation, after noon it is 2 minus the elevation (2 - 0.75 =
        // 1.25), and at midnight it stands at 3. That tells morning from afternoon, which the
        // elevation alone cannot.
        float Cycle;
    };
    // The day runs from 0.375 to 0.625 and the sun follows a parabola through it. Day 0.4375 is a
    // quarter of the way, t = 0.25, so the pitch is ((2 * 0.25 - 1)^2 - 1) * 20 = -0.75 * 20 =
    // -15.
    const FCase Cases[] = {
        {0.375f, 0.0, 0.0f, 0.0f, 0.0f},    // sunrise
        {0.5f, -20.0, 1.0f, 1.0f, 1.0f},    // noon
        {0.625f, 0.0, 0.0f, 0.0f, 2.0f},    // sunset
        {0.0f, 20.0, 0.0f, -1.0f, 3.0f},    // midnight
        {3.0f, 20.0, 0.0f, -1.0f, 3.0f},    // a later midnight: only the fraction counts
        {0.4375f, -15.0, 1.0f, 0.75f, 0.75f}, // halfway to noon: (0^2 - 1) * 20 at t 0.25 is -15
        {0.5625f, -15.0, 1.0f, 0.75f, 1.25f}, // after noon the cycle counts on from 1
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Days);
        // A new component for each case, so no result can depend on the time set by the case
        // before.
        ULD_CelestialRotationComponent* Sky = MakeSky();
        Sky->Update(Case.Days);
        EXPECT_NEAR(Sky->GetSunRotationRaw().Pitch, Case.SunPitch, AngleTolerance);
        EXPECT_NEAR(Sky->GetSunAlpha(), Case.SunAlpha, 1.e-4f);
        EXPECT_NEAR(Sky->GetCelestialElevationPhase(), Case.Elevation, 1.e-4f);
        EXPECT_NEAR(Sky->GetCelestialCyclePhase(), Case.Cycle, 1.e-4f);
    }
}

TEST(CelestialRotation, CurvesShapeTheElevationAndTheCycleTwice)
{
    // A straight line that halves its input, which makes the number of times it was applied
    // visible in the result. At noon the raw elevation 1 becomes 0.5, and the cycle phase passes
    // that through the curve again to get 0.25.
    UCurveFloat* Half = NewObject<UCurveFloat>();
    Half->AddKey(0.0f, 0.0f);
    Half->AddKey(1.0f, 0.5f);
    FLD_CelstialRotationSettings Settings;
    Settings.DayTimeCycleBlendCurve = Half;
    ULD_CelestialRotationComponent* Sky = MakeSky(Settings);
    Sky->Update(0.5f);
    EXPECT_FLOAT_EQ(Sky->GetCelestialElevationPhase(), 0.5f);
    EXPECT_FLOAT_EQ(Sky->GetCelestialCyclePhase(), 0.25f);
    // The day curve must not touch the night side: were it applied here, the phase would not stay
    // at the full -1.
    Sky->Update(0.0f); // night: no night curve
    EXPECT_FLOAT_EQ(Sky->GetCelestialElevationPhase(), -1.0f);
}

TEST(CelestialRotation, TheMoonCycleLockAndGate)
{
    FLD_CelstialRotationSettings NoCycle;
    // A cycle of zero days must not end in a division by zero. It gives the same moon as the
    // default settings, compared here at a time past the first day.
    NoCycle.MoonCycleDays = 0;
    ULD_CelestialRotationComponent* Zero = MakeSky(NoCycle);
    ULD_CelestialRotationComponent* One = MakeSky();
    Zero->Update(1.3f);
    One->Update(1.3f);
    EXPECT_NEAR(Zero->GetMoonRotationRaw().Pitch, One->GetMoonRotationRaw().Pitch, AngleTolerance);
    EXPECT_NEAR(Zero->GetMoonRotationRaw().Yaw, One->GetMoonRotationRaw().Yaw, AngleTolerance);

    FLD_CelstialRotationSettings Locked;
    Locked.LockMoonAltitude = true;
    // Puts the midnight sun at -4 degrees, inside the range over which the sun's altitude fades
    // the moon in. The moon's strength there is 4 / 8 = 0.5.
    Locked.SunDepthDeg = 4.0f;
    ULD_CelestialRotationComponent* Sky = MakeSky(Locked);
    struct FCase
    {
        float Days;
        float MoonAlpha;
    };
    // The sun's altitude gates the moon: up at noon (0), -4 at midnight, half the 8-degree width.
    for (const FCase& Case : {FCase{0.5f, 0.0f}, FCase{0.0f, 0.5f}})
    {
        Sky->Update(Case.Days);
        // The locked moon keeps its 20 degrees at both times, although an unlocked one would be
        // down at the sun's noon.
        EXPECT_NEAR(Sky->GetMoonRotationRaw().Pitch, -20.0, AngleTolerance);
        EXPECT_NEAR(Sky->GetMoonAlpha(), Case.MoonAlpha, 1.e-5f);
    }
}

TEST(CelestialRotation, AFadeRangeWithoutWidthIsAStep)
{
    // At day 0.5 the sun stands exactly at its noon altitude, so these two values test the edge
    // itself and a point just under it.
    for (const float Noon : {8.0f, 7.9f})
    {
        FLD_CelstialRotationSettings Settings;
        Settings.SunNoonAltitudeDeg = Noon;
        Settings.SunLightFadeRange.FadeStartDeg = 8.0f;
        Settings.SunLightFadeRange.FadeEndDeg = 8.0f;
        ULD_CelestialRotationComponent* Sky = MakeSky(Settings);
        Sky->Update(0.5f);
        // With start equal to end there is no span to divide by. The edge counts as lit: 8.0 gives
        // 1 and 7.9 gives 0, with nothing between.
        EXPECT_FLOAT_EQ(Sky->GetSunAlpha(), Noon >= 8.0f ? 1.0f : 0.0f);
    }
}

TEST(CelestialRotation, LightsAreRaisedByTheOffsetAndTheMinimum)
{
    struct FCase
    {
        float NoonAltitude;
        float Offset;
        double LightPitch;
    };
    // The offset is added to the altitude first, and the minimum is applied to the sum: 20 + 15 =
    // 35, and 0.5 + 0 is lifted to 5. For the last case 2 - 5 = -3, which stays below the horizon
    // as pitch 3.
    const FCase Cases[] = {
        {20.0f, 15.0f, -35.0},
        {0.5f, 0.0f, -5.0},  // below the minimum altitude of 5
        {2.0f, -5.0f, 3.0},  // a negative result is not raised
    };
    for (const FCase& Case : Cases)
    {
        FLD_CelstialRotationSettings Settings;
        Settings.SunNoonAltitudeDeg = Case.NoonAltitude;
        Settings.DirectionalLightOffsetDeg = Case.Offset;
        ULD_CelestialRotationComponent* Sky = MakeSky(Settings);
        Sky->Update(0.5f);
        EXPECT_NEAR(Sky->GetSunRotationForLights().Pitch, Case.LightPitch, AngleTolerance);
        EXPECT_NEAR(Sky->GetSunRotationForLights().Yaw, 180.0, AngleTolerance);
    }
    ULD_CelestialRotationComponent* Sky = MakeSky();
    Sky->Update(0.0f); // the sun below: the raw rotation
    EXPECT_NEAR(Sky->GetSunRotationForLights().Pitch, 20.0, AngleTolerance);
}

TEST(CelestialRotation, TheLightAboveTheHorizonIsTheSunsThenTheMoons)
{
    ULD_CelestialRotationComponent* Sky = MakeSky();
    int32 Index = -1;
    // Arbitrary start values, so a successful call has to overwrite both outputs for the checks to
    // pass.
    FRotator Rotation(1.0, 2.0, 3.0);
    Sky->Update(0.5f);
    ASSERT_TRUE(Sky->TryGetLightAboveHorizon(Index, Rotation));
    EXPECT_EQ(Index, 0);
    EXPECT_NEAR(Rotation.Pitch, -20.0, AngleTolerance);
    Sky->Update(0.0f); // the moon's noon
    ASSERT_TRUE(Sky->TryGetLightAboveHorizon(Index, Rotation));
    EXPECT_EQ(Index, 1);
    EXPECT_NEAR(Rotation.Pitch, -20.0, AngleTolerance);
    // An altitude of exactly 0 does not count as above the horizon, so neither body qualifies.
    Sky->Update(0.375f); // the sun on the horizon, the moon down
    // Fresh markers before the failing call: on false both outputs must keep what the caller had
    // in them.
    Index = 7;
    Rotation = FRotator(1.0, 2.0, 3.0);
    EXPECT_FALSE(Sky->TryGetLightAboveHorizon(Index, Rotation));
    EXPECT_EQ(Index, 7);
    EXPECT_EQ(Rotation, FRotator(1.0, 2.0, 3.0));
}

TEST(SkySphere, TheSkySettingsKeepAMatchingMaterialInstance)
{
    ULD_SkySphereComponent* Sphere = NewObject<ULD_SkySphereComponent>();
    EXPECT_FALSE(Sphere->CastShadow);
    FLD_SkySettings Settings;
    Settings.SkyMaterial = NewObject<UMaterialInterface>();
    Settings.MaterialParameterCollection = NewObject<UMaterialParameterCollection>();
    Settings.SkySphereMesh = NewObject<UStaticMesh>();
    Settings.SkySphereScale = FVector(2.0, 3.0, 4.0);
    Sphere->ApplySkySettings(Settings);
    UMaterialInstanceDynamic* First = Cast<UMaterialInstanceDynamic>(Sphere->GetMaterial(0));
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->Parent.Get(), Settings.SkyMaterial.Get());
    EXPECT_EQ(Sphere->GetRelativeScale3D(), FVector(2.0, 3.0, 4.0));
    EXPECT_EQ(Sphere->GetSkyCollection(), Settings.MaterialParameterCollection.Get());
    EXPECT_EQ(Sphere->GetStaticMesh(), Settings.SkySphereMesh.Get());
    // Applying the same settings again must keep the instance, since a new one would lose any
    // parameter values set on the old one.
    Sphere->ApplySkySettings(Settings);
    EXPECT_EQ(Sphere->GetMaterial(0), First);
    // A different parent material is what forces a new instance, because the existing one still
    // derives from the old parent.
    Settings.SkyMaterial = NewObject<UMaterialInterface>();
    Sphere->ApplySkySettings(Settings);
    UMaterialInstanceDynamic* Second = Cast<UMaterialInstanceDynamic>(Sphere->GetMaterial(0));
    ASSERT_NE(Second, nullptr);
    EXPECT_NE(Second, First);
    EXPECT_EQ(Second->Parent.Get(), Settings.SkyMaterial.Get());
}

TEST(SkySphere, TheMoonsSideAxisIsItsUpAxisTurnedAboutItsForward)
{
    // Level: up (0,0,1) turned half a turn about forward (1,0,0) is (0,0,-1).
    const FVector Level = ULD_SkySphereComponent::MoonXAxisOf(FRotator(0.0, 0.0, 0.0));
    EXPECT_NEAR(Level.X, 0.0, 1.e-6);
    EXPECT_NEAR(Level.Z, -1.0, 1.e-6);
    // For a tilted moon the properties are checked instead of the components: a turn about the
    // forward axis keeps the length at 1 and leaves the up axis perpendicular to forward.
    const FVector Tilted = ULD_SkySphereComponent::MoonXAxisOf(FRotator(30.0, 45.0, 0.0));
    EXPECT_NEAR(Tilted.Size(), 1.0, 1.e-6);
    EXPECT_NEAR(FVector::DotProduct(Tilted, FRotator(30.0, 45.0, 0.0).Vector()), 0.0, 1.e-6);
}

TEST(SkySphere, TheSkyParametersGoToTheWorldsCollection)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("SkyParameterMap")));
    World->InitWorld();
    // The world settings actor as outer gives the component a path to this world, whose own
    // parameter values the update has to write.
    ULD_SkySphereComponent* Sphere = NewObject<ULD_SkySphereComponent>(World->GetWorldSettings());
    FLD_SkySettings Settings;
    UMaterialParameterCollection* Collection = NewObject<UMaterialParameterCollection>();
    // Declared with defaults no update gives, so a value read back was written.
    for (const TCHAR* Name : {TEXT("SunPitch"), TEXT("SunAlpha"), TEXT("MoonAlpha"), TEXT("CelestialElevationPhase")})
        Collection->ScalarParameters.Add({FName(Name), -999.0f});
    // Zero alpha matters here: finding 1 in it later shows that the vector was written, even where
    // the other components are not checked.
    for (const TCHAR* Name : {TEXT("SunAngles"), TEXT("SunLightDirection"), TEXT("MoonLightColor"), TEXT("MoonLightDirection"), TEXT("MoonAngles"),
                              TEXT("MoonXAxis")})
        Collection->VectorParameters.Add({FName(Name), FLinearColor(0.0f, 0.0f, 0.0f, 0.0f)});
    Settings.MaterialParameterCollection = Collection;
    Sphere->ApplySkySettings(Settings);
    ULD_CelestialRotationComponent* Sky = MakeSky();
    Sky->Update(0.5f);
    Sphere->UpdateSkyParameters(*Sky, FLinearColor(0.1f, 0.2f, 0.3f, 1.0f));

    float Scalar = -1.0f;
    FLinearColor Vector;
    ASSERT_TRUE(Collection->GetWorldScalarValue(World, FName(TEXT("SunPitch")), Scalar));
    // This scalar is the altitude, positive upwards, while the angles vector below carries the raw
    // pitch of -20 in G and the yaw in B.
    EXPECT_NEAR(Scalar, 20.0f, 1.e-4f);
    ASSERT_TRUE(Collection->GetWorldScalarValue(World, FName(TEXT("SunAlpha")), Scalar));
    EXPECT_FLOAT_EQ(Scalar, 1.0f);
    ASSERT_TRUE(Collection->GetWorldScalarValue(World, FName(TEXT("MoonAlpha")), Scalar));
    EXPECT_FLOAT_EQ(Scalar, 0.0f);
    ASSERT_TRUE(Collection->GetWorldScalarValue(World, FName(TEXT("CelestialElevationPhase")), Scalar));
    EXPECT_FLOAT_EQ(Scalar, 1.0f);
    ASSERT_TRUE(Collection->GetWorldVectorValue(World, FName(TEXT("SunAngles")), Vector));
    EXPECT_NEAR(Vector.G, -20.0f, 1.e-4f);
    EXPECT_NEAR(Vector.B, 180.0f, 1.e-4f);
    EXPECT_FLOAT_EQ(Vector.A, 1.0f);
    ASSERT_TRUE(Collection->GetWorldVectorValue(World, FName(TEXT("SunLightDirection")), Vector));
    const FVector SunForward = FRotator(-20.0, 180.0, 0.0).Vector();
    EXPECT_NEAR(Vector.R, SunForward.X, 1.e-4);
    EXPECT_NEAR(Vector.B, SunForward.Z, 1.e-4);
    ASSERT_TRUE(Collection->GetWorldVectorValue(World, FName(TEXT("MoonLightColor")), Vector));
    // The colour arrives as the caller passed it, not scaled by the moon's strength, which is 0 at
    // this time.
    EXPECT_EQ(Vector, FLinearColor(0.1f, 0.2f, 0.3f, 1.0f));
    for (const TCHAR* Name : {TEXT("MoonLightDirection"), TEXT("MoonAngles"), TEXT("MoonXAxis")})
    {
        ASSERT_TRUE(Collection->GetWorldVectorValue(World, FName(Name), Vector)) << Name;
        EXPECT_FLOAT_EQ(Vector.A, 1.0f) << Name; // written as (x, y, z, 1)
    }
    // The false matches the one given to CreateWorld: the engine was not told of this world, so it
    // is not told of its end either.
    World->DestroyWorld(false);
    // Frees what the destroyed world left behind, so none of the object pointers above may be used
    // after this.
    CollectGarbage();
}
