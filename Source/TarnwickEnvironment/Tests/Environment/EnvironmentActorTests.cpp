/*
 * Takes an environment actor through chosen hours and checks which looks it mixes and what reaches
 * its components and post-process settings. The first two tests ask the cycle preset alone for the
 * current look, its neighbour and the weight between them, the three values behind the actor's
 * blends. The actor tests without a world set TimeOfDay as a fraction of a day, call
 * UpdateEnvironment by hand and read the actor back, so a change of time, cycle or material needs
 * another update before it is checked. The last test spawns the actor in a world, where the clock
 * supplies the time instead.
 */
#include "Environment/RZ_EnvironmentActor.h"
#include "Environment/RZ_EnvironmentPresets.h"
#include "RZ_TimeOfDaySubsystem.h"
#include "RZ_TimeOfDaySubsystemActor.h"
#include "Async/TaskGraphInterfaces.h"
#include "HAL/PlatformProcess.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "RZ_TimeOfDayDataAsset.h"
#include "RZ_TimeOfDayDeveloperSettings.h"
#include "UObject/Package.h"
#include "UObject/GarbageCollection.h"

#include "ClockWorldTest.h"
#include <gtest/gtest.h>

namespace
{
// Absorbs the float rounding of weights that come from divisions, such as 1 - 1/6. Some values
// that pass through unblended, such as the exposure bias, are compared exactly instead.
constexpr float ActorTolerance = 1.e-3f;

// A look whose sun intensity names it.
URZ_EnvironmentPreset* MakeLook(float SunIntensity)
{
    URZ_EnvironmentPreset* Look = NewObject<URZ_EnvironmentPreset>();
    // A blend of two looks lands between their intensities, so this one number shows the weight as
    // well: 1.25 from looks 1 and 2 means three quarters of look 1.
    Look->DirectionalLightProperties.Intensity = SunIntensity;
    return Look;
}

// Centre and duration are passed in, not worked out from the span, so the caller has to keep them
// in step with it. For a span over midnight such as 22 to 4, the duration is 4 + 24 - 22 = 6 and
// the centre is 22 + 3 = 25, given as hour 1.
FRZ_EnvironmentCycleEntry MakeEntry(URZ_EnvironmentPreset* Look, float Start, float End, float Center, float Duration)
{
    FRZ_EnvironmentCycleEntry Entry;
    Entry.EntryPreset = Look;
    Entry.StartTime = Start;
    Entry.EndTime = End;
    Entry.CenterTime = Center;
    Entry.Duration = Duration;
    return Entry;
}

// Morning 4-10, day 10-22, night 22-4 (centre 1, counted as 25).
struct FDayCycle
{
    URZ_EnvironmentPreset* Morning = MakeLook(1.0f);
    URZ_EnvironmentPreset* Day = MakeLook(2.0f);
    URZ_EnvironmentPreset* Night = MakeLook(3.0f);
    URZ_EnvironmentCyclePreset* Cycle = NewObject<URZ_EnvironmentCyclePreset>();

    // The member initialisers have already made the looks and the cycle when this body runs. The
    // order of the entries matters: an entry's neighbours are the ones before and after it in the
    // array, wrapping at the ends, and an hour on a shared boundary goes to the earlier one.
    FDayCycle()
    {
        Cycle->CycleEntries.Add(MakeEntry(Morning, 4.0f, 10.0f, 7.0f, 6.0f));
        Cycle->CycleEntries.Add(MakeEntry(Day, 10.0f, 22.0f, 16.0f, 12.0f));
        Cycle->CycleEntries.Add(MakeEntry(Night, 22.0f, 4.0f, 1.0f, 6.0f));
    }
};

// An environment outside any world: its time is whatever the test sets.
ARZ_EnvironmentActor* MakeEnvironment(URZ_EnvironmentCyclePreset* Cycle, float InTimeOfDay)
{
    // The time is a fraction of the day, so callers pass the hour over 24. Nothing has been
    // blended yet when this returns; the caller runs UpdateEnvironment before reading results.
    ARZ_EnvironmentActor* Environment = NewObject<ARZ_EnvironmentActor>();
    Environment->CyclePreset = Cycle;
    Environment->TimeOfDay = InTimeOfDay;
    return Environment;
}
}

// The weight is the current look's share: 1 minus the distance from the centre over the duration.
// At 8.5 the morning, centred on 7 and 6 hours long, gets 1 - 1.5/6 = 0.75. At the edge of a span
// it is down to 0.5, from either side, so the blend passes from one entry to the next without a
// jump.
TEST(EnvironmentCycle, TheHourPicksItsEntryNeighbourAndWeight)
{
    const FDayCycle Days;
    struct FCase
    {
        float Hour;
        URZ_EnvironmentPreset* Current;
        URZ_EnvironmentPreset* Neighbour;
        float Weight;
    };
    const FCase Cases[] = {
        {7.0f, Days.Morning, Days.Night, 1.0f},           // the centre leans to the previous entry (wrapping)
        {8.5f, Days.Morning, Days.Day, 0.75f},            // past the centre: the next entry
        {10.0f, Days.Morning, Days.Day, 0.5f},            // a boundary: the first entry in order
        {13.0f, Days.Day, Days.Morning, 0.75f},
        {23.0f, Days.Night, Days.Day, 1.0f - 2.0f / 6.0f}, // across midnight, before its centre
        {2.0f, Days.Night, Days.Morning, 1.0f - 1.0f / 6.0f}, // 26 against a centre of 25: the next, wrapping
        {24.0f, Days.Night, Days.Day, 1.0f - 1.0f / 6.0f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Hour);
        URZ_EnvironmentPreset* Current = nullptr;
        URZ_EnvironmentPreset* Neighbour = nullptr;
        // A start value that no case expects, so a weight left unwritten fails the comparison. The
        // two looks start as null for the same reason.
        float Weight = -1.0f;
        ASSERT_TRUE(Days.Cycle->GetPresetsForTime(Case.Hour, Current, Neighbour, Weight));
        EXPECT_EQ(Current, Case.Current);
        EXPECT_EQ(Neighbour, Case.Neighbour);
        EXPECT_NEAR(Weight, Case.Weight, ActorTolerance);
    }
}

// With custom peak hours the weight climbs from 0.5 at the start to 1 where the peak begins, holds
// there, then falls back to 0.5 at the end. Hour 7 gives 0.5 + 0.5 * 1/2 = 0.75 and hour 15 gives
// 1 - 0.5 * 3/6 = 0.75. The plain rule of centre and duration would give 1 - 5/12 at hour 7.
TEST(EnvironmentCycle, PlateausGapsAndEmptyCycles)
{
    URZ_EnvironmentCyclePreset* Cycle = NewObject<URZ_EnvironmentCyclePreset>();
    URZ_EnvironmentPreset* Current = nullptr;
    URZ_EnvironmentPreset* Neighbour = nullptr;
    float Weight = 0.0f;
    EXPECT_FALSE(Cycle->GetPresetsForTime(12.0f, Current, Neighbour, Weight));

    // A plateau from 8 to 12 in a span of 6 to 18, and a gap from 18 to 20.
    FRZ_EnvironmentCycleEntry Plateau = MakeEntry(MakeLook(1.0f), 6.0f, 18.0f, 12.0f, 12.0f);
    Plateau.UseCustomPeakHours = true;
    Plateau.PeakStart = 8.0f;
    Plateau.PeakEnd = 12.0f;
    Cycle->CycleEntries.Add(Plateau);
    Cycle->CycleEntries.Add(MakeEntry(MakeLook(2.0f), 20.0f, 6.0f, 1.0f, 10.0f));
    struct FCase
    {
        float Hour;
        float Weight;
    };
    for (const FCase& Case : {FCase{6.0f, 0.5f}, FCase{7.0f, 0.75f}, FCase{10.0f, 1.0f}, FCase{15.0f, 0.75f}, FCase{18.0f, 0.5f}})
    {
        SCOPED_TRACE(Case.Hour);
        ASSERT_TRUE(Cycle->GetPresetsForTime(Case.Hour, Current, Neighbour, Weight));
        EXPECT_NEAR(Weight, Case.Weight, ActorTolerance);
    }
    // Hour 19 lies in the gap, and false says there is nothing to blend. The actor test that
    // follows shows the consequence: the last look stays.
    EXPECT_FALSE(Cycle->GetPresetsForTime(19.0f, Current, Neighbour, Weight));
}

// Both the actor's own property block and the light component must carry the blend, which is
// neighbour + (current - neighbour) * weight. At 8.5 that is 2 + (1 - 2) * 0.75 = 1.25.
TEST(EnvironmentActor, TheUpdateBlendsTheLooksOfTheHourIntoTheComponents)
{
    const FDayCycle Days;
    ARZ_EnvironmentActor* Environment = MakeEnvironment(Days.Cycle, 8.5f / 24.0f);
    Environment->UpdateEnvironment();
    // Three quarters morning, a quarter day.
    EXPECT_NEAR(Environment->DirectionalLightProperties.Intensity, 1.25f, ActorTolerance);
    EXPECT_NEAR(Environment->DirectionalLightComponent->Intensity, 1.25f, ActorTolerance);
    EXPECT_EQ(Environment->DirectionalLightComponent->GetFName(), FName(TEXT("DirectionalLight")));
    EXPECT_EQ(Environment->SkySphereComponent->GetFName(), FName(TEXT("SkySphere")));
    EXPECT_TRUE(Environment->bUnbound);

    // An hour no entry covers leaves the last look in place.
    Days.Cycle->CycleEntries.RemoveAt(2);
    // With the night entry gone, hour 2 falls outside both remaining spans, 4 to 10 and 10 to 22.
    Environment->TimeOfDay = 2.0f / 24.0f;
    Environment->UpdateEnvironment();
    EXPECT_NEAR(Environment->DirectionalLightProperties.Intensity, 1.25f, ActorTolerance);

    // A single entry shows its look unchanged; a time of 1 is hour 24.
    URZ_EnvironmentCyclePreset* Single = NewObject<URZ_EnvironmentCyclePreset>();
    Single->CycleEntries.Add(MakeEntry(MakeLook(5.0f), 20.0f, 24.0f, 22.0f, 4.0f));
    // Hour 24 is the edge of this span, where the weight is 1 - 2/4 = 0.5. The cycle has no other
    // look to mix in, so the intensity must stay 5 and not drop by half.
    Environment->CyclePreset = Single;
    Environment->TimeOfDay = 1.0f;
    Environment->UpdateEnvironment();
    EXPECT_NEAR(Environment->DirectionalLightProperties.Intensity, 5.0f, ActorTolerance);
}

// A setting that either look overrides ends up overridden in the result, and a look that does not
// override it contributes its default value. Contrast, radius, tint and matte box pitch are mixed
// by weight, while the reflection method and the gather quality are taken whole from the current
// look.
TEST(EnvironmentActor, TheLooksPostProcessSettingsOfEveryGroupAreBlendedIntoTheVolume)
{
    const FDayCycle Days;
    // Three quarters morning (the current look), a quarter day (its neighbour).
    FPostProcessSettings& Morning = Days.Morning->PostProcessSettings;
    FPostProcessSettings& Day = Days.Day->PostProcessSettings;
    Morning.bOverride_ColorContrastMidtones = Day.bOverride_ColorContrastMidtones = true;
    Morning.ColorContrastMidtones = FVector4(2.0, 2.0, 2.0, 2.0);
    Day.ColorContrastMidtones = FVector4(6.0, 6.0, 6.0, 6.0);
    // Only the neighbour overrides the radius, so the current look goes in with the default of
    // 200: 1000 + (200 - 1000) * 0.75 = 400.
    Day.bOverride_AmbientOcclusionRadius = true;
    Day.AmbientOcclusionRadius = 1000.0f;
    Morning.bOverride_Bloom2Tint = true;
    Morning.Bloom2Tint = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    Day.bOverride_ReflectionMethod = true;
    Day.ReflectionMethod = EReflectionMethod::ScreenSpace;
    // Both looks override the quality, yet the current look's 4 is expected unchanged. A mix would
    // give 0.5 + 3.5 * 0.75 = 3.125.
    Morning.bOverride_LumenFinalGatherQuality = Day.bOverride_LumenFinalGatherQuality = true;
    Morning.LumenFinalGatherQuality = 4.0f;
    Day.LumenFinalGatherQuality = 0.5f;
    Morning.bOverride_DepthOfFieldMatteBoxFlags = true;
    // The blend has to reach single fields inside an array of structs: 8 against the neighbour's 0
    // gives 8 * 0.75 = 6.
    Morning.DepthOfFieldMatteBoxFlags[2].Pitch = 8.0f;

    ARZ_EnvironmentActor* Environment = MakeEnvironment(Days.Cycle, 8.5f / 24.0f);
    Environment->UpdateEnvironment();
    const FPostProcessSettings& Settings = Environment->Settings;
    EXPECT_TRUE(Settings.bOverride_ColorContrastMidtones);
    EXPECT_NEAR(Settings.ColorContrastMidtones.Z, 3.0, ActorTolerance);
    EXPECT_TRUE(Settings.bOverride_AmbientOcclusionRadius);
    EXPECT_NEAR(Settings.AmbientOcclusionRadius, 1000.0f + (200.0f - 1000.0f) * 0.75f, ActorTolerance);
    const FLinearColor DayTint = FPostProcessSettings().Bloom2Tint;
    EXPECT_TRUE(Settings.Bloom2Tint.Equals(DayTint + (FLinearColor(1.0f, 1.0f, 1.0f, 1.0f) - DayTint) * 0.75f, ActorTolerance));
    // Only the neighbour sets the reflection method: the current look's (default) value is taken.
    EXPECT_TRUE(Settings.bOverride_ReflectionMethod);
    EXPECT_EQ(Settings.ReflectionMethod, EReflectionMethod::Lumen);
    EXPECT_EQ(Settings.LumenFinalGatherQuality, 4.0f);
    EXPECT_NEAR(Settings.DepthOfFieldMatteBoxFlags[2].Pitch, 6.0f, ActorTolerance);
}

TEST(EnvironmentActor, TheSunAndTheAtmosphereLightTurnWithTheDay)
{
    const FDayCycle Days;
    // The start angle is added to the day's turn, so a quarter of the day gives a yaw of 0.25 *
    // 360 + 10 = 100.
    Days.Cycle->DirectionalLightStartAngle = 10.0f;
    ARZ_EnvironmentActor* Environment = MakeEnvironment(Days.Cycle, 0.25f);
    Environment->UpdateEnvironment();
    const FRotator Sun = Environment->DirectionalLightComponent->GetComponentRotation();
    EXPECT_NEAR(Sun.Pitch, -60.0, ActorTolerance);
    EXPECT_NEAR(Sun.Yaw, 100.0, ActorTolerance);
    ASSERT_TRUE(Environment->SkyAtmosphereComponent->bOverrideAtmosphericLight[0]);
    // The atmosphere light shares the sun's yaw but has a pitch of -18, not the component's -60. A
    // rotator's vector points the way the light travels, so it is negated to point back up toward
    // the source.
    const FVector Expected = -FRotator(-18.0, 100.0, 0.0).Vector();
    EXPECT_TRUE(Environment->SkyAtmosphereComponent->OverrideAtmosphericLightDirection[0].Equals(Expected, 1.e-4));
    // Without ray tracing the shadows are not traced; the contact shadows take the cycle's length.
    EXPECT_EQ(Environment->DirectionalLightComponent->CastRaytracedShadow, ECastRayTracedShadow::Disabled);
    EXPECT_EQ(Environment->SkyLightComponent->CastRaytracedShadow, ECastRayTracedShadow::Disabled);
    EXPECT_TRUE(Environment->DirectionalLightComponent->bContactShadowLengthInWS);
    EXPECT_EQ(Environment->DirectionalLightComponent->ContactShadowLength, 20.0f);
    EXPECT_EQ(Environment->DirectionalLightComponent->ContactShadowNonCastingIntensity, 1.0f);
}

TEST(EnvironmentActor, TheExposureOfTheFirstCoveringEntryIsWritten)
{
    const FDayCycle Days;
    URZ_EnvironmentExposurePreset* Exposure = NewObject<URZ_EnvironmentExposurePreset>();
    FRZ_ExposurePresetEntry Early;
    Early.StartTime = 6.0f;
    Early.EndTime = 12.0f;
    Early.AutoExposureBias = 2.0f;
    // Copying first gives both entries the same remaining values. The new span covers the whole
    // day and so overlaps the early one, which leaves the choice to the order in the list: at 9
    // the early entry wins with bias 2, at 13 only this one covers the hour.
    FRZ_ExposurePresetEntry Late = Early;
    Late.StartTime = 0.0f;
    Late.EndTime = 24.0f;
    Late.AutoExposureBias = 3.0f;
    Exposure->ExposureEntries = {Early, Late};
    Days.Cycle->ExposurePreset = Exposure;

    ARZ_EnvironmentActor* Environment = MakeEnvironment(Days.Cycle, 9.0f / 24.0f);
    Environment->UpdateEnvironment();
    const FPostProcessSettings& Settings = Environment->Settings;
    EXPECT_EQ(Settings.AutoExposureBias, 2.0f);
    EXPECT_TRUE(Settings.bOverride_AutoExposureBias);
    // The test sets neither this percentage nor the histogram maximum, so both show an entry's own
    // defaults being written. The override flags matter as much as the values, because
    // post-processing ignores a setting whose flag is off.
    EXPECT_EQ(Settings.AutoExposureLowPercent, 75.0f);
    EXPECT_TRUE(Settings.bOverride_HistogramLogMax);
    EXPECT_NEAR(Settings.HistogramLogMax, 0.1f, 1.e-6f);

    Environment->TimeOfDay = 13.0f / 24.0f;
    Environment->UpdateEnvironment();
    EXPECT_EQ(Environment->Settings.AutoExposureBias, 3.0f);
}

// The dynamic instance is tied to the material it was made from. It is kept from update to update
// while the cycle names the same material, which spares making a new object each time, and it is
// replaced once the material changes.
TEST(EnvironmentActor, TheSkySphereGetsItsMeshAndOneInstancePerMaterial)
{
    const FDayCycle Days;
    UMaterial* SkyMaterial = NewObject<UMaterial>();
    Days.Cycle->SkySphereProperties.SkySphereMesh = NewObject<UStaticMesh>();
    ARZ_EnvironmentActor* Environment = MakeEnvironment(Days.Cycle, 0.5f);
    // Without a material the mesh is still set and no parameters are written.
    Environment->UpdateEnvironment();
    EXPECT_EQ(Environment->SkySphereComponent->GetStaticMesh(), Days.Cycle->SkySphereProperties.SkySphereMesh.Get());
    EXPECT_FALSE(Environment->SkySphereComponent->DynamicMaterialInstance.IsValid());

    Days.Cycle->SkySphereProperties.SkySphereMaterial = SkyMaterial;
    Environment->UpdateEnvironment();
    UMaterialInstanceDynamic* Instance = Environment->SkySphereComponent->DynamicMaterialInstance.Get();
    ASSERT_NE(Instance, nullptr);
    EXPECT_EQ(Instance->Parent.Get(), SkyMaterial);
    EXPECT_EQ(Environment->SkySphereComponent->GetMaterial(0), Instance);
    EXPECT_TRUE(Instance->HasScalarParameterValue(TEXT("Coverage Clouds")));
    // Noon with no start angle: the moon's turn is 0.5 - 0.5 = 0, so it stands at +0.5.
    EXPECT_NEAR(Instance->K2_GetScalarParameterValue(TEXT("X-Position Moon")), 0.5f, ActorTolerance);
    // The height matches the atmosphere light's pitch of -18 degrees: 18 / 180 = 0.1.
    EXPECT_NEAR(Instance->K2_GetScalarParameterValue(TEXT("Y-Position Moon")), 0.1f, ActorTolerance);

    Environment->UpdateEnvironment();
    EXPECT_EQ(Environment->SkySphereComponent->DynamicMaterialInstance.Get(), Instance);
    UMaterial* OtherMaterial = NewObject<UMaterial>();
    Days.Cycle->SkySphereProperties.SkySphereMaterial = OtherMaterial;
    Environment->UpdateEnvironment();
    EXPECT_NE(Environment->SkySphereComponent->DynamicMaterialInstance.Get(), Instance);
    EXPECT_EQ(Environment->SkySphereComponent->DynamicMaterialInstance->Parent.Get(), OtherMaterial);
}

TEST(EnvironmentActor, TheStagingBlendableIsAddedOncePerMaterialAndAlsoWithoutACycle)
{
    UMaterial* StageA = NewObject<UMaterial>();
    UMaterial* StageB = NewObject<UMaterial>();
    ARZ_EnvironmentActor* Environment = MakeEnvironment(nullptr, 0.5f);
    Environment->UpdateEnvironment();
    EXPECT_EQ(Environment->Settings.WeightedBlendables.Array.Num(), 0);

    Environment->TheatricalStagingProperties.TheatricalStagingMaterial = StageA;
    Environment->TheatricalStagingProperties.Darken = 0.5f;
    Environment->UpdateEnvironment();
    // The repeated update must find the blendable already in the list. Adding another would apply
    // the staging twice.
    Environment->UpdateEnvironment();
    ASSERT_EQ(Environment->Settings.WeightedBlendables.Array.Num(), 1);
    // Taken as a copy because the array grows further down, and growing may move its elements.
    const FWeightedBlendable First = Environment->Settings.WeightedBlendables.Array[0];
    EXPECT_EQ(First.Weight, 1.0f);
    UMaterialInstanceDynamic* FirstInstance = Cast<UMaterialInstanceDynamic>(First.Object.Get());
    ASSERT_NE(FirstInstance, nullptr);
    EXPECT_EQ(FirstInstance->K2_GetScalarParameterValue(TEXT("Darken")), 0.5f);

    // Another staging material adds a second blendable; the first keeps its last parameters.
    Environment->TheatricalStagingProperties.TheatricalStagingMaterial = StageB;
    Environment->TheatricalStagingProperties.Darken = 0.75f;
    Environment->UpdateEnvironment();
    ASSERT_EQ(Environment->Settings.WeightedBlendables.Array.Num(), 2);
    EXPECT_EQ(FirstInstance->K2_GetScalarParameterValue(TEXT("Darken")), 0.5f);
    // The post-process blend of a cycle keeps the blendables.
    const FDayCycle Days;
    // The cycle's blend writes into the same settings struct that holds the blendables, so
    // replacing that struct as a whole would drop them.
    Environment->CyclePreset = Days.Cycle;
    Environment->UpdateEnvironment();
    EXPECT_EQ(Environment->Settings.WeightedBlendables.Array.Num(), 2);
}

namespace
{
// A game world with its clock, outside any engine loop.
using FEnvironmentInWorld = FClockWorldTest;
}

// The spawn is deferred so that the time can be checked before a cycle is set. The preset is then
// assigned ahead of FinishSpawning, and the first explicit tick blends with it.
TEST_F(FEnvironmentInWorld, TheActorFollowsTheWorldsClockFromRegistrationOn)
{
    URZ_TimeOfDaySubsystem* Clock = World->GetSubsystem<URZ_TimeOfDaySubsystem>();
    ASSERT_NE(Clock, nullptr);
    ARZ_TimeOfDaySubsystemActor* ClockActor = Clock->GetTimeOfDayActor();
    ASSERT_NE(ClockActor, nullptr);
    // Set before the spawn, so the 6 / 24 = 0.25 read back from the new actor can only come from
    // the clock.
    ClockActor->SetTimeOfDay(6.0f);

    const FDayCycle Days;
    // Registration (inside the spawn) already reads the clock, before any tick.
    ARZ_EnvironmentActor* Environment = World->SpawnActorDeferred<ARZ_EnvironmentActor>(ARZ_EnvironmentActor::StaticClass(), FTransform());
    EXPECT_NEAR(Environment->TimeOfDay, 0.25f, ActorTolerance);
    EXPECT_NEAR(Environment->TimeOfDayHourly, 6.0f, ActorTolerance);
    Environment->CyclePreset = Days.Cycle;
    Environment->FinishSpawning(FTransform());
    Environment->Tick(0.0f);
    EXPECT_NEAR(Environment->DirectionalLightComponent->GetComponentRotation().Yaw, 90.0, ActorTolerance);
    EXPECT_NEAR(Environment->DirectionalLightComponent->GetComponentRotation().Pitch, -60.0, ActorTolerance);

    ClockActor->SetTimeOfDay(18.0f);
    // A tick of zero seconds makes the actor read the clock again without asking for any time to
    // pass, which keeps the expected hour at 18.
    Environment->Tick(0.0f);
    EXPECT_NEAR(Environment->TimeOfDayHourly, 18.0f, ActorTolerance);
    // Day (centre 16) toward night by 1 - 2/12.
    EXPECT_NEAR(Environment->DirectionalLightProperties.Intensity, 3.0f + (2.0f - 3.0f) * (1.0f - 2.0f / 12.0f), ActorTolerance);
}
