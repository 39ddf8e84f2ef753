/*
 * Checks how directional light settings reach a light, and how a light can hand the lighting of
 * the scene to a second one. ApplySettings stores a base intensity and decides whether the pair is
 * split; Update then scales that base by an alpha, and UpdateWithRotation also turns the light and
 * switches shadows by altitude. In a split pair the main light passes these updates on to its
 * scene light, so the tests drive the main light and inspect both. The link between the two has to
 * exist before the settings are applied.
 */
#include "Components/LD_DirectionalLightComponent.h"

#include <gtest/gtest.h>

namespace
{
// Two lights without a world, tied together the way a split needs. The tests call the main light,
// and whatever changes on the other one came through the link.
struct FLightPair
{
    ULD_DirectionalLightComponent* Light = NewObject<ULD_DirectionalLightComponent>();
    ULD_DirectionalLightComponent* Scene = NewObject<ULD_DirectionalLightComponent>();

    FLightPair() { Light->SceneLight = Scene; }
};

// The two intensities differ (20 and 10), so a check can tell which light received which settings.
// The atmosphere flag keeps its default, which is on; the split needs it as well as the separate
// light option.
FLD_DirectionalLightSettings SplitSettings()
{
    FLD_DirectionalLightSettings Settings;
    Settings.Intensity = 20.0f;
    Settings.UseSeparateSceneLight = true;
    Settings.SceneLightSettings.Intensity = 10.0f;
    Settings.SceneLightSettings.LightColor = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
    Settings.SceneLightSettings.IndirectLightingIntensity = 0.5f;
    return Settings;
}
}

TEST(LightDirectorLights, ASplitLightLeavesTheSceneToItsSceneLight)
{
    FLightPair Pair;
    // Set on the light itself and not through the settings, to show that applying the settings
    // copies these two values to the scene light.
    Pair.Light->ContactShadowLength = 150.0f;
    Pair.Light->bContactShadowLengthInWS = true;
    Pair.Light->ApplySettings(SplitSettings());
    ASSERT_TRUE(Pair.Light->UsesSceneLight());
    EXPECT_FALSE(Pair.Light->CastShadows);
    EXPECT_FLOAT_EQ(Pair.Light->IndirectLightingIntensity, 0.0f);
    EXPECT_FLOAT_EQ(Pair.Light->VolumetricScatteringIntensity, 0.0f);
    // With every channel off the main light reaches no mesh. It stays as the atmosphere's sun,
    // while the scene light takes over channel 0, and so surfaces are not lit twice.
    EXPECT_EQ(Pair.Light->LightingChannels, (FLightingChannels{false, false, false}));
    EXPECT_FALSE(Pair.Light->bAffectTranslucentLighting);
    EXPECT_TRUE(Pair.Light->bAtmosphereSunLight);
    EXPECT_FALSE(Pair.Scene->bAtmosphereSunLight);
    EXPECT_FALSE(Pair.Scene->UsesSceneLight());
    EXPECT_FLOAT_EQ(Pair.Scene->BaseIntensity, 10.0f);
    EXPECT_EQ(Pair.Scene->LightColor, FColor(255, 0, 0, 255));
    EXPECT_FLOAT_EQ(Pair.Scene->IndirectLightingIntensity, 0.5f);
    EXPECT_FLOAT_EQ(Pair.Scene->ContactShadowLength, 150.0f);
    EXPECT_TRUE(Pair.Scene->bContactShadowLengthInWS);
    EXPECT_EQ(Pair.Scene->LightingChannels, (FLightingChannels{true, false, false}));

    // Half lit, 3 degrees up: each light takes half its own base; only the scene light's shadows follow the altitude.
    Pair.Light->UpdateWithRotation(0.5f, FRotator(-3.0, 90.0, 0.0));
    // Both take the same alpha on their own base: 20 * 0.5 = 10 and 10 * 0.5 = 5.
    EXPECT_FLOAT_EQ(Pair.Light->Intensity, 10.0f);
    EXPECT_FLOAT_EQ(Pair.Scene->Intensity, 5.0f);
    // The altitude would allow shadows here, but in a split the main light must not get them back
    // through an update.
    EXPECT_FALSE(Pair.Light->CastShadows);
    EXPECT_TRUE(Pair.Scene->CastShadows);
    EXPECT_NEAR(Pair.Scene->GetComponentRotation().Yaw, 90.0, 1.e-3);
    Pair.Light->UpdateWithRotation(0.5f, FRotator(5.0, 90.0, 0.0)); // 5 degrees down: below the -2 limit
    EXPECT_FALSE(Pair.Light->CastShadows);
    EXPECT_FALSE(Pair.Scene->CastShadows);
}

TEST(LightDirectorLights, NoAtmosphereMeansNoSplitAndAHiddenSceneLight)
{
    FLightPair Pair;
    // A value other than 0, so the check below shows that the settings cleared it.
    Pair.Scene->BaseIntensity = 7.0f;
    FLD_DirectionalLightSettings Settings = SplitSettings();
    // Without the atmosphere there is nothing for the main light to do on its own, so the request
    // for a separate light is ignored and this light keeps shadows, channels and its base of 20.
    Settings.AtmosphereSunLight = false;
    Pair.Light->ApplySettings(Settings);
    EXPECT_FALSE(Pair.Light->UsesSceneLight());
    EXPECT_FLOAT_EQ(Pair.Scene->BaseIntensity, 0.0f);
    EXPECT_FALSE(Pair.Scene->IsVisible());
    EXPECT_TRUE(Pair.Light->CastShadows);
    EXPECT_EQ(Pair.Light->LightingChannels, (FLightingChannels{true, false, false}));
    EXPECT_FLOAT_EQ(Pair.Light->BaseIntensity, 20.0f);
    // Taken after the settings were applied, so the comparison covers the update alone.
    const float SceneIntensity = Pair.Scene->Intensity;
    Pair.Light->Update(1.0f);
    EXPECT_FLOAT_EQ(Pair.Light->Intensity, 20.0f);
    EXPECT_FLOAT_EQ(Pair.Scene->Intensity, SceneIntensity); // not split: the scene light is left alone
}

TEST(LightDirectorLights, ADarkLightHidesItself)
{
    struct FCase
    {
        float Base;
        float Alpha;
        bool bVisible;
    };
    // The cut-off is a small value and not exactly 0: 5 * 0.00001 = 0.00005 is hidden, while 5 *
    // 0.001 = 0.005 still shows.
    const FCase Cases[] = {{20.0f, 1.0f, true}, {20.0f, 0.0f, false}, {5.0f, 0.00001f, false}, {5.0f, 0.001f, true}};
    for (const FCase& Case : Cases)
    {
        ULD_DirectionalLightComponent* Light = NewObject<ULD_DirectionalLightComponent>();
        FLD_DirectionalLightSettings Settings;
        Settings.Intensity = Case.Base;
        Light->ApplySettings(Settings);
        // The intensity is computed from the base each time, so a light that went dark can come
        // back with a later alpha.
        Light->Update(Case.Alpha);
        EXPECT_FLOAT_EQ(Light->Intensity, Case.Base * Case.Alpha);
        EXPECT_EQ(Light->IsVisible(), Case.bVisible) << Case.Base << " x " << Case.Alpha;
    }
}

TEST(LightDirectorLights, ShadowsFollowTheAltitudeLimit)
{
    struct FCase
    {
        double Pitch;
        // When false, the altitude is not considered at all: the last case casts shadows from 3
        // degrees below the horizon.
        bool bDisableBelowHorizon;
        bool bShadows;
    };
    // The limit is -2 degrees: a light 1 degree below the horizon still casts, 3 below does not.
    const FCase Cases[] = {{1.0, true, true}, {3.0, true, false}, {-10.0, true, true}, {3.0, false, true}};
    for (const FCase& Case : Cases)
    {
        ULD_DirectionalLightComponent* Light = NewObject<ULD_DirectionalLightComponent>();
        FLD_DirectionalLightSettings Settings;
        Settings.DisableShadowsBelowHorizon = Case.bDisableBelowHorizon;
        Light->ApplySettings(Settings);
        // Positive pitch points the light upwards, so 3.0 here means a source 3 degrees below the
        // horizon.
        Light->UpdateWithRotation(1.0f, FRotator(Case.Pitch, 0.0, 0.0));
        EXPECT_EQ(Light->CastShadows, Case.bShadows) << Case.Pitch;
    }
}

TEST(LightDirectorLights, TheSettingsReachTheLight)
{
    ULD_DirectionalLightComponent* Light = NewObject<ULD_DirectionalLightComponent>();
    FLD_DirectionalLightSettings Settings;
    Settings.LightSourceAngle = 3.0f;
    Settings.LightColor = FLinearColor(0.0f, 1.0f, 0.0f, 1.0f);
    Settings.Temperature = 5000.0f;
    Settings.BloomScale = 0.7f;
    Settings.LightShaftOcclusion = true;
    Settings.BloomShaft = true;
    Settings.RayTracedShadows = true;
    // Taken before the settings are applied. Writing the light's fields does not reach the
    // renderer by itself; the render state has to be marked dirty, and the count shows that it
    // was.
    const int32 DirtyBefore = Light->RenderStateDirtyCount;
    Light->ApplySettings(Settings);
    EXPECT_FLOAT_EQ(Light->LightSourceAngle, 3.0f);
    // The settings hold a linear colour with components from 0 to 1, the light an 8-bit one, so
    // 1.0 becomes 255.
    EXPECT_EQ(Light->LightColor, FColor(0, 255, 0, 255));
    EXPECT_FLOAT_EQ(Light->Temperature, 5000.0f);
    EXPECT_FLOAT_EQ(Light->BloomScale, 0.7f);
    EXPECT_TRUE(Light->bEnableLightShaftOcclusion);
    EXPECT_TRUE(Light->bEnableLightShaftBloom);
    EXPECT_EQ(Light->CastRaytracedShadow, ECastRayTracedShadow::Enabled);
    EXPECT_GT(Light->RenderStateDirtyCount, DirtyBefore);

    FLD_DirectionalLightDynamicSettings Dynamic; // every flag off: the values are set all the same
    // The colour, temperature and bloom below differ from those applied above (blue for green,
    // 4000 for 5000, 0.9 for 0.7), so a value left over from the first call would fail its check.
    Dynamic.IndirectLightingIntensity = 0.3f;
    Dynamic.VolumetricScatteringIntensity = 0.4f;
    Dynamic.LightColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    Dynamic.Temperature = 4000.0f;
    Dynamic.BloomScale = 0.9f;
    Light->ApplyDynamicSettings(Dynamic);
    EXPECT_FLOAT_EQ(Light->IndirectLightingIntensity, 0.3f);
    EXPECT_FLOAT_EQ(Light->VolumetricScatteringIntensity, 0.4f);
    EXPECT_EQ(Light->LightColor, FColor(0, 0, 255, 255));
    EXPECT_FLOAT_EQ(Light->Temperature, 4000.0f);
    EXPECT_FLOAT_EQ(Light->BloomScale, 0.9f);
}
