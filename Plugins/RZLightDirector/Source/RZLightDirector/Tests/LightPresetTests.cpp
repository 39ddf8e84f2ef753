/*
 * Checks the preset classes and their settings as plain objects, with no world or director. The
 * tests look at what a new object holds, what PostLoad corrects in it, and how its fields are
 * exposed through reflection. Tests that build a director from a new preset rely on these starting
 * values, for example on the noon altitude of 20 degrees.
 */
#include "LD_Presets.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

TEST(LightPresets, OnlyThePresetsOwnLooksCarryNames)
{
    // The bare struct has no name. The names come from the preset classes that hold the looks, so
    // a look made elsewhere must be given one by its maker.
    const FLD_DayNightOverride Loose;
    EXPECT_TRUE(Loose.Name.IsNone());
    const ULD_DynamicPreset* Dynamic = NewObject<ULD_DynamicPreset>();
    const ULD_OverridePreset* Override = NewObject<ULD_OverridePreset>();
    // Both classes name their looks alike, so each loop compares the same look of the two in turn.
    for (const auto* Looks : {&Dynamic->Day, &Override->Day}) EXPECT_EQ(Looks->Name, FName(TEXT("Day")));
    for (const auto* Looks : {&Dynamic->DawnDusk, &Override->DawnDusk}) EXPECT_EQ(Looks->Name, FName(TEXT("DawnDusk")));
    for (const auto* Looks : {&Dynamic->Night, &Override->Night}) EXPECT_EQ(Looks->Name, FName(TEXT("Night")));
}

TEST(LightPresets, LoadingClampsTheIndirectIntensities)
{
    ULD_Preset* Static = NewObject<ULD_Preset>();
    // The values lie on both sides of the range 0 to 1 and inside it: 3 becomes 1, -1 becomes 0, 7
    // becomes 1, and 0.4 has to stay as it is.
    Static->SunLightSettings.IndirectLightingIntensity = 3.0f;
    Static->SunLightSettings.SceneLightSettings.IndirectLightingIntensity = -1.0f;
    Static->MoonLightSettings.IndirectLightingIntensity = 0.4f;
    Static->MoonLightSettings.SceneLightSettings.IndirectLightingIntensity = 7.0f;
    // Called by hand, since an object made with NewObject is not loaded from disk and the engine
    // would not call it. The values are therefore set first and corrected here.
    Static->PostLoad();
    EXPECT_FLOAT_EQ(Static->SunLightSettings.IndirectLightingIntensity, 1.0f);
    EXPECT_FLOAT_EQ(Static->SunLightSettings.SceneLightSettings.IndirectLightingIntensity, 0.0f);
    EXPECT_FLOAT_EQ(Static->MoonLightSettings.IndirectLightingIntensity, 0.4f);
    EXPECT_FLOAT_EQ(Static->MoonLightSettings.SceneLightSettings.IndirectLightingIntensity, 1.0f);

    ULD_DynamicPreset* Dynamic = NewObject<ULD_DynamicPreset>();
    ULD_OverridePreset* Override = NewObject<ULD_OverridePreset>();
    // The out-of-range values are spread over different looks and over both classes, so a look
    // left out of the correction shows up: 2 and 5 come back as 1, and -2 as 0.
    Dynamic->Day.SkyLightSetting.IndirectLightIntensity = 2.0f;
    Dynamic->Night.SkyLightSetting.IndirectLightIntensity = -2.0f;
    Override->DawnDusk.SkyLightSetting.IndirectLightIntensity = 5.0f;
    Dynamic->PostLoad();
    Override->PostLoad();
    EXPECT_FLOAT_EQ(Dynamic->Day.SkyLightSetting.IndirectLightIntensity, 1.0f);
    EXPECT_FLOAT_EQ(Dynamic->Night.SkyLightSetting.IndirectLightIntensity, 0.0f);
    EXPECT_FLOAT_EQ(Override->DawnDusk.SkyLightSetting.IndirectLightIntensity, 1.0f);
}

TEST(LightPresets, TheSettingsStartFromTheContentDefaults)
{
    // Unreal saves a property only where it differs from the default. Changing a default in code
    // therefore also changes existing presets that never set that field.
    const ULD_Preset* Static = NewObject<ULD_Preset>();
    EXPECT_FLOAT_EQ(Static->SunLightSettings.Intensity, 20.0f);
    EXPECT_FLOAT_EQ(Static->SunLightSettings.ShadowDisableAltitudeDeg, -2.0f);
    EXPECT_TRUE(Static->SunLightSettings.AtmosphereSunLight);
    EXPECT_FALSE(Static->SunLightSettings.UseSeparateSceneLight);
    // A quarter of the day is light, which is 6 of 24 hours.
    EXPECT_FLOAT_EQ(Static->WorldSettings.DayLightFraction, 0.25f);
    EXPECT_FLOAT_EQ(Static->CelestialRotationSettings.SunNoonAltitudeDeg, 20.0f);
    EXPECT_FLOAT_EQ(Static->CelestialRotationSettings.MoonAboveHorizonFractionScale, 0.9f);
    EXPECT_FLOAT_EQ(Static->CelestialRotationSettings.SunLightFadeRange.FadeEndDeg, 8.0f);
    EXPECT_EQ(Static->GroundTrackingSettings.GroundHeightParameterName, FName(TEXT("GroundHeight")));
    EXPECT_TRUE(Static->VolumeTrackingSettings.OverrideVolumeQueryMode);
    EXPECT_EQ(Static->CameraFollowerSettings.HeightMode, ELD_FollowerHeightMode::FollowTarget);
    EXPECT_EQ(Static->SkyLightSettings.OcclusionTint, FColor(0, 0, 0, 255));
    // A plain struct, so these values come from its own member defaults and not from a preset's
    // constructor.
    const FLD_PostProcessDepthOfFieldSettings DepthOfField;
    // This flag starts on, unlike the fog density's flag below, which starts off so that an
    // untouched look overrides no density.
    EXPECT_TRUE(DepthOfField.bOverride_TrackingTargetMPC);
    EXPECT_FLOAT_EQ(DepthOfField.MinSensorWidth, 24.576f);
    EXPECT_EQ(DepthOfField.TargetPosParameterName, FName(TEXT("TrackedTargetLocation")));
    const FLD_ExponentialFogDynamicSettings Fog;
    EXPECT_FALSE(Fog.bOverride_Density);
    EXPECT_FLOAT_EQ(Fog.VolumetricViewDistance, 6000.0f);
}

// Which fields an author edits and scripts see: most do both; a few are the editor's alone, and the
// scene light's seeded flag and a look's name are neither's.
TEST(LightPresets, EachFieldIsEditableAndSeenByScriptsAsItsTableSays)
{
    struct FRow
    {
        // UStruct is the common base of script structs and classes, so one table can hold the
        // results of both StaticStruct and StaticClass.
        const UStruct* Owner;
        const TCHAR* Field;
        bool bEditable;
        bool bScriptVisible;
    };
    // The field names are strings that the compiler does not check, so a renamed field is noticed
    // only when the test runs.
    const FRow Rows[] = {
        {FLD_DirectionalLightSettings::StaticStruct(), TEXT("SceneLightSettingsSeeded"), false, false},
        {FLD_DirectionalLightSettings::StaticStruct(), TEXT("SceneLightSettings"), true, true},
        {FLD_DirectionalLightSettings::StaticStruct(), TEXT("UseSeparateSceneLight"), true, true},
        {FLD_DirectionalLightSettings::StaticStruct(), TEXT("RayTracedShadows"), true, true},
        {FLD_DayNightOverride::StaticStruct(), TEXT("Name"), false, false},
        {FLD_CelstialRotationSettings::StaticStruct(), TEXT("MoonSunGateOffsetDeg"), true, false},
        {ULD_DynamicPreset::StaticClass(), TEXT("EnvironmentOverrides"), true, false},
        {ULD_OverridePreset::StaticClass(), TEXT("ParentPreset"), true, false},
    };
    for (const FRow& Row : Rows)
    {
        // Adds the field's name to a failure message, which would otherwise not tell the row.
        SCOPED_TRACE(Row.Field);
        const FProperty* Property = Row.Owner->FindPropertyByName(FName(Row.Field));
        // A field that is missing from reflection gives null here. The assertion then ends the
        // test before the flags are read, so later rows are not reached.
        ASSERT_NE(Property, nullptr);
        // The edit flag decides whether the editor shows the field, and the Blueprint flag below
        // whether scripts see it. The two are independent, hence two columns.
        EXPECT_EQ(Property->HasAnyPropertyFlags(CPF_Edit), Row.bEditable);
        EXPECT_EQ(Property->HasAnyPropertyFlags(CPF_BlueprintVisible), Row.bScriptVisible);
    }
}

