/*
 * Exercises BlendPostProcessSettings, which mixes two looks, From and To, by a weight into a
 * Result that already holds values. Most settings follow one rule: if either look overrides them,
 * Result's flag is set and the value is either eased as From + (To - From) * weight or, for
 * discrete settings, taken from To. If neither does, the flag is cleared and the value stays. A
 * smaller group has rules of its own, easing from Result's own value or keeping it when To has
 * nothing usable, and another group is left entirely alone. Result is therefore input as well as
 * output, and the tests fill it first wherever its old value matters. The last test walks the
 * struct by reflection to hold every override flag to one of these rules.
 */
#include "Environment/RZ_PostProcessBlend.h"

#include "UObject/UnrealType.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{
// Allows for float rounding in eased values. Values that are taken or kept are compared exactly.
constexpr float BlendTolerance = 1.e-4f;
}

TEST(PostProcessBlend, AFlagOfEitherLookIsSetAndItsValueBlended)
{
    FPostProcessSettings Result, From, To;
    // Only From overrides: the real value eases toward To's default, the discrete ones take To's.
    From.bOverride_BloomIntensity = true;
    From.BloomIntensity = 2.0f;
    From.bOverride_DepthOfFieldBladeCount = true;
    // Nine differs from To's default of five, so the check below can tell taking from keeping.
    From.DepthOfFieldBladeCount = 9;
    From.bOverride_AutoExposureMethod = true;
    From.AutoExposureMethod = EAutoExposureMethod::AEM_Manual;
    // Only To overrides.
    To.bOverride_VignetteIntensity = true;
    To.VignetteIntensity = 1.4f;
    // Both, with colours and vectors mixed per component in plain linear space.
    From.bOverride_SceneColorTint = To.bOverride_SceneColorTint = true;
    From.SceneColorTint = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
    To.SceneColorTint = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    To.bOverride_ColorSaturation = true;
    // Only To overrides this one, so the blend starts from From's default saturation.
    To.ColorSaturation = FVector4(0.0, 0.0, 0.0, 0.0);

    BlendPostProcessSettings(Result, From, To, 0.75f);
    EXPECT_TRUE(Result.bOverride_BloomIntensity);
    // To's default is 0.675, so the value goes three quarters of the way from 2 and ends at
    // 1.00625.
    EXPECT_NEAR(Result.BloomIntensity, 2.0f + (0.675f - 2.0f) * 0.75f, BlendTolerance);
    EXPECT_TRUE(Result.bOverride_DepthOfFieldBladeCount);
    // To's default of five is taken whole; mixing 9 and 5 at 0.75 would give 6.
    EXPECT_EQ(Result.DepthOfFieldBladeCount, 5);
    EXPECT_EQ(Result.AutoExposureMethod, EAutoExposureMethod::AEM_Histogram);
    EXPECT_TRUE(Result.bOverride_VignetteIntensity);
    // From's default is 0.4, which gives 1.15.
    EXPECT_NEAR(Result.VignetteIntensity, 0.4f + (1.4f - 0.4f) * 0.75f, BlendTolerance);
    // Red falls from 1 to 0.25 and blue rises from 0 to 0.75, while the equal alphas stay at 1.
    EXPECT_TRUE(Result.SceneColorTint.Equals(FLinearColor(0.25f, 0.0f, 0.75f, 1.0f)));
    // From's default of 1 moves three quarters of the way to 0.
    EXPECT_NEAR(Result.ColorSaturation.X, 0.25, BlendTolerance);
}

TEST(PostProcessBlend, ASettingNeitherLookOverridesKeepsItsValueWithTheFlagCleared)
{
    FPostProcessSettings Result, From, To;
    Result.bOverride_AutoExposureBias = true;
    // Seven is neither look's value nor their mix of 1.5, so finding it afterwards proves that
    // nothing was written.
    Result.AutoExposureBias = 7.0f;
    From.AutoExposureBias = 1.0f;
    To.AutoExposureBias = 2.0f;
    BlendPostProcessSettings(Result, From, To, 0.5f);
    // The flag was set beforehand, so this shows that the blend clears it and does not merely
    // leave it unset.
    EXPECT_FALSE(Result.bOverride_AutoExposureBias);
    EXPECT_EQ(Result.AutoExposureBias, 7.0f);
}

TEST(PostProcessBlend, AtFullWeightEveryBlendedSettingIsTos)
{
    FPostProcessSettings Result, From, To;
    From.bOverride_AutoExposureSpeedUp = To.bOverride_AutoExposureSpeedUp = true;
    From.AutoExposureSpeedUp = 10.0f;
    To.AutoExposureSpeedUp = 2.0f;
    From.bOverride_HistogramLogMax = To.bOverride_HistogramLogMax = true;
    From.HistogramLogMax = -4.0f;
    To.HistogramLogMax = 0.1f;
    BlendPostProcessSettings(Result, From, To, 1.0f);
    // Exact, because 10 + (2 - 10) * 1 has no rounding in float.
    EXPECT_EQ(Result.AutoExposureSpeedUp, 2.0f);
    // Needs a tolerance: 0.1 has no exact float form, and passing through the difference of 4.1
    // can lose its last bits.
    EXPECT_NEAR(Result.HistogramLogMax, 0.1f, 1.e-6f);
}

TEST(PostProcessBlend, TheExposureBrightnessLimitsAreTakenNotMixed)
{
    FPostProcessSettings Result, From, To;
    // Only From sets the minimum, while both looks set the maximum, so the rule is checked for one
    // flag and for two.
    From.bOverride_AutoExposureMinBrightness = true;
    From.AutoExposureMinBrightness = -8.5f;
    From.bOverride_AutoExposureMaxBrightness = To.bOverride_AutoExposureMaxBrightness = true;
    From.AutoExposureMaxBrightness = -3.0f;
    To.AutoExposureMaxBrightness = 5.0f;
    BlendPostProcessSettings(Result, From, To, 0.25f);
    EXPECT_TRUE(Result.bOverride_AutoExposureMinBrightness);
    // To's untouched default wins although only From overrides the limit.
    EXPECT_EQ(Result.AutoExposureMinBrightness, To.AutoExposureMinBrightness);
    // Mixing would give -3 + 8 * 0.25 = -1, so 5 shows that To's value is taken even at a low
    // weight.
    EXPECT_EQ(Result.AutoExposureMaxBrightness, 5.0f);
}

TEST(PostProcessBlend, TheFocalDistanceEasesFromItsOwnValueOrJumpsFromZero)
{
    struct FCase
    {
        float Current;
        float Target;
        float Expected;
    };
    // At half weight 100 eases to 150 on the way to 200. A zero on either side makes it jump: 0
    // goes straight to 200 and not to 100, and 100 goes straight to 0 and not to 50.
    for (const FCase& Case : {FCase{100.0f, 200.0f, 150.0f}, FCase{0.0f, 200.0f, 200.0f}, FCase{100.0f, 0.0f, 0.0f}})
    {
        SCOPED_TRACE(Case.Current);
        FPostProcessSettings Result, From, To;
        Result.DepthOfFieldFocalDistance = Case.Current;
        From.DepthOfFieldFocalDistance = 5000.0f; // From plays no part
        To.bOverride_DepthOfFieldFocalDistance = true;
        To.DepthOfFieldFocalDistance = Case.Target;
        BlendPostProcessSettings(Result, From, To, 0.5f);
        EXPECT_NEAR(Result.DepthOfFieldFocalDistance, Case.Expected, BlendTolerance);
        // To's flag allows the change but is not copied; Result's own flag stays as it was.
        EXPECT_FALSE(Result.bOverride_DepthOfFieldFocalDistance);
    }
    // Without To's flag the focus stays.
    FPostProcessSettings Result, From, To;
    Result.DepthOfFieldFocalDistance = 100.0f;
    // From's flag alone does not count here, unlike in the common rule. If it did, the distance
    // would ease from 100 to 200.
    From.bOverride_DepthOfFieldFocalDistance = true;
    To.DepthOfFieldFocalDistance = 300.0f;
    BlendPostProcessSettings(Result, From, To, 0.5f);
    EXPECT_EQ(Result.DepthOfFieldFocalDistance, 100.0f);
}

TEST(PostProcessBlend, SpecialSettingsFollowTheirOwnRules)
{
    // Separate objects let the pointer comparisons below tell a kept mask from a replaced one.
    UTexture* OldMask = NewObject<UTexture>();
    UTexture* NewMask = NewObject<UTexture>();
    UTexture* Cubemap = NewObject<UTexture>();
    FPostProcessSettings Result, From, To;
    Result.BloomDirtMask = OldMask;
    Result.AmbientCubemap = Cubemap;
    Result.BloomConvolutionBufferScale = 0.5f;
    // The tints ease from Result's own value, so this start at zero is what makes the expected
    // quarter come out.
    Result.LensFlareTints[3] = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // To sets the flags but holds no mask and a zero buffer scale: Result keeps both.
    To.bOverride_BloomDirtMask = true;
    To.bOverride_BloomConvolutionBufferScale = true;
    To.BloomConvolutionBufferScale = 0.0f;
    To.bOverride_LensFlareTints = true;
    To.LensFlareTints[3] = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    To.bOverride_MobileHQGaussian = true;
    // A boolean cannot be mixed. It is taken from To even at a weight of 0.25, so there is no
    // halfway threshold.
    To.bMobileHQGaussian = true;
    BlendPostProcessSettings(Result, From, To, 0.25f);
    EXPECT_EQ(Result.BloomDirtMask.Get(), OldMask);
    EXPECT_EQ(Result.BloomConvolutionBufferScale, 0.5f);
    EXPECT_TRUE(Result.LensFlareTints[3].Equals(FLinearColor(0.25f, 0.25f, 0.25f, 0.25f)));
    EXPECT_TRUE(Result.bMobileHQGaussian);
    // The ambient cubemap is always To's, here none.
    EXPECT_EQ(Result.AmbientCubemap.Get(), nullptr);

    To.BloomDirtMask = NewMask;
    To.BloomConvolutionBufferScale = 0.25f;
    To.AmbientCubemap = Cubemap;
    // Blends into the same Result again, which still holds the old mask and the scale of 0.5 from
    // the first pass.
    BlendPostProcessSettings(Result, From, To, 0.25f);
    EXPECT_EQ(Result.BloomDirtMask.Get(), NewMask);
    // The scale is taken, not eased; easing from 0.5 would give 0.4375.
    EXPECT_EQ(Result.BloomConvolutionBufferScale, 0.25f);
    // To sets no override flag for the cubemap, so it follows To's pointer alone, both when that
    // is null and when it is not.
    EXPECT_EQ(Result.AmbientCubemap.Get(), Cubemap);
}

TEST(PostProcessBlend, UntouchedSettingsAndTheBlendablesSurvive)
{
    UObject* Staging = NewObject<UTexture>();
    FPostProcessSettings Result, From, To;
    // The list of blendables belongs to Result; the blend must neither clear it nor add to it.
    Result.WeightedBlendables.Array.Add(FWeightedBlendable{1.0f, Staging});
    Result.bOverride_ScreenPercentage = true;
    Result.ScreenPercentage = 50.0f;
    Result.ColorGradingIntensity = 0.3f;
    From.bOverride_ScreenPercentage = To.bOverride_ScreenPercentage = true;
    To.ScreenPercentage = 200.0f;
    To.bOverride_ColorGradingIntensity = true;
    To.ColorGradingIntensity = 1.0f;
    // Full weight makes any unwanted write plain: a blended screen percentage would be 200 and a
    // blended grading intensity 1.
    BlendPostProcessSettings(Result, From, To, 1.0f);
    ASSERT_EQ(Result.WeightedBlendables.Array.Num(), 1);
    EXPECT_EQ(Result.WeightedBlendables.Array[0].Object.Get(), Staging);
    EXPECT_TRUE(Result.bOverride_ScreenPercentage);
    EXPECT_EQ(Result.ScreenPercentage, 50.0f);
    // To sets this flag, yet it does not reach Result, since the setting is outside the common
    // rule.
    EXPECT_FALSE(Result.bOverride_ColorGradingIntensity);
    EXPECT_EQ(Result.ColorGradingIntensity, 0.3f);
}

TEST(PostProcessBlend, GradingLensExposureAndLightingValuesAreMixedPerComponent)
{
    FPostProcessSettings Result, From, To;
    // Every colour-grading range, the bloom stages, the tints and the two-component values.
    From.bOverride_ColorGainShadows = To.bOverride_ColorGainShadows = true;
    // The components rise, stay equal and fall, so a mix that used one component for the whole
    // vector would show.
    From.ColorGainShadows = FVector4(0.0, 1.0, 2.0, 4.0);
    To.ColorGainShadows = FVector4(4.0, 1.0, 0.0, 0.0);
    To.bOverride_ColorOffsetHighlights = true;
    To.ColorOffsetHighlights = FVector4(1.0, 1.0, 1.0, 1.0);
    From.bOverride_Bloom3Tint = To.bOverride_Bloom3Tint = true;
    From.Bloom3Tint = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    To.Bloom3Tint = FLinearColor(1.0f, 2.0f, 4.0f, 8.0f);
    From.bOverride_BloomConvolutionCenterUV = true;
    From.BloomConvolutionCenterUV = FVector2D(1.5, -0.5);
    To.bOverride_DepthOfFieldPetzvalExclusionBoxExtents = true;
    To.DepthOfFieldPetzvalExclusionBoxExtents = FVector2D(40.0, 80.0);
    From.bOverride_IndirectLightingColor = To.bOverride_IndirectLightingColor = true;
    From.IndirectLightingColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    To.IndirectLightingColor = FLinearColor(0.0f, 0.5f, 1.0f, 1.0f);
    From.bOverride_LumenSkylightLeakingTint = true;
    From.LumenSkylightLeakingTint = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Scalars of every group, the path tracer's intensity among them.
    struct FScalar
    {
        // Pointers to members let one loop set and check many settings. C++ has no pointer to a
        // bit-field, so this relies on the override flags being plain bool members.
        bool FPostProcessSettings::*Flag;
        float FPostProcessSettings::*Value;
        float FromValue;
        float ToValue;
    };
    using S = FPostProcessSettings;
    // The two values of a row must differ, or the check could not tell a mix from a copy.
    // CameraISO, for example, goes from 100 to 900 and should end at 300.
    const FScalar Scalars[] = {
        {&S::bOverride_FilmToe, &S::FilmToe, 0.0f, 1.0f},
        {&S::bOverride_Bloom6Size, &S::Bloom6Size, 10.0f, 50.0f},
        {&S::bOverride_CameraISO, &S::CameraISO, 100.0f, 900.0f},
        {&S::bOverride_LocalExposureDetailStrength, &S::LocalExposureDetailStrength, 2.0f, 6.0f},
        {&S::bOverride_LensFlareIntensity, &S::LensFlareIntensity, 0.0f, 4.0f},
        {&S::bOverride_FilmGrainIntensity, &S::FilmGrainIntensity, 0.0f, 1.0f},
        {&S::bOverride_DepthOfFieldFstop, &S::DepthOfFieldFstop, 2.0f, 18.0f},
        {&S::bOverride_AmbientOcclusionIntensity, &S::AmbientOcclusionIntensity, 0.0f, 1.0f},
        {&S::bOverride_IndirectLightingIntensity, &S::IndirectLightingIntensity, 1.0f, 3.0f},
        {&S::bOverride_ScreenSpaceReflectionIntensity, &S::ScreenSpaceReflectionIntensity, 0.0f, 100.0f},
        {&S::bOverride_MotionBlurAmount, &S::MotionBlurAmount, 0.0f, 1.0f},
        {&S::bOverride_PathTracingMaxPathIntensity, &S::PathTracingMaxPathIntensity, 4.0f, 36.0f},
    };
    for (const FScalar& Scalar : Scalars)
    {
        // Both looks override each scalar, so neither side falls back on a default.
        From.*Scalar.Flag = To.*Scalar.Flag = true;
        From.*Scalar.Value = Scalar.FromValue;
        To.*Scalar.Value = Scalar.ToValue;
    }

    BlendPostProcessSettings(Result, From, To, 0.25f);
    EXPECT_TRUE(Result.bOverride_ColorGainShadows);
    // At a quarter of the way, X goes from 0 towards 4 and reaches 1, Z from 2 towards 0 reaches
    // 1.5, and W from 4 towards 0 reaches 3.
    EXPECT_NEAR(Result.ColorGainShadows.X, 1.0, BlendTolerance);
    EXPECT_NEAR(Result.ColorGainShadows.Z, 1.5, BlendTolerance);
    EXPECT_NEAR(Result.ColorGainShadows.W, 3.0, BlendTolerance);
    // Only To overrides: From's default offset of zero moves a quarter of the way.
    EXPECT_TRUE(Result.bOverride_ColorOffsetHighlights);
    EXPECT_NEAR(Result.ColorOffsetHighlights.Y, 0.25, BlendTolerance);
    EXPECT_TRUE(Result.Bloom3Tint.Equals(FLinearColor(0.25f, 0.5f, 1.0f, 2.0f)));
    // Only From overrides: the centre moves toward To's default (0.5, 0.5).
    EXPECT_TRUE(Result.bOverride_BloomConvolutionCenterUV);
    // X moves from 1.5 towards 0.5 and drops by 0.25; Y moves from -0.5 towards 0.5 and rises by
    // 0.25.
    EXPECT_NEAR(Result.BloomConvolutionCenterUV.X, 1.25, BlendTolerance);
    EXPECT_NEAR(Result.BloomConvolutionCenterUV.Y, -0.25, BlendTolerance);
    // Only To overrides the extents, so they start from From's default of zero: a quarter of 40 is
    // 10 and a quarter of 80 is 20.
    EXPECT_NEAR(Result.DepthOfFieldPetzvalExclusionBoxExtents.X, 10.0, BlendTolerance);
    EXPECT_NEAR(Result.DepthOfFieldPetzvalExclusionBoxExtents.Y, 20.0, BlendTolerance);
    // Red goes from 1 towards 0 and green from 1 towards 0.5, giving 0.75 and 0.875; blue and
    // alpha are equal on both sides.
    EXPECT_TRUE(Result.IndirectLightingColor.Equals(FLinearColor(0.75f, 0.875f, 1.0f, 1.0f)));
    // Only From overrides the tint, so it eases from black towards To's default of white.
    EXPECT_TRUE(Result.LumenSkylightLeakingTint.Equals(FLinearColor(0.25f, 0.25f, 0.25f, 1.0f)));
    for (const FScalar& Scalar : Scalars)
    {
        // Names the row by its target value when a check inside the loop fails.
        SCOPED_TRACE(Scalar.ToValue);
        EXPECT_TRUE(Result.*Scalar.Flag);
        EXPECT_NEAR(Result.*Scalar.Value, Scalar.FromValue + (Scalar.ToValue - Scalar.FromValue) * 0.25f, BlendTolerance);
    }
}

TEST(PostProcessBlend, DiscreteAndQualitySettingsTakeTosValueAlsoWhenOnlyFromSetsThem)
{
    FPostProcessSettings Result, From, To;
    // From overrides them all with values unlike To's defaults; To overrides none.
    From.bOverride_TemperatureType = true;
    From.TemperatureType = ETemperatureMethod::TEMP_ColorTemperature;
    From.bOverride_BloomMethod = true;
    From.BloomMethod = EBloomMethod::BM_FFT;
    From.bOverride_LocalExposureMethod = true;
    From.LocalExposureMethod = ELocalExposureMethod::Fusion;
    From.bOverride_DynamicGlobalIlluminationMethod = true;
    From.DynamicGlobalIlluminationMethod = EDynamicGlobalIlluminationMethod::ScreenSpace;
    From.bOverride_ReflectionMethod = true;
    From.ReflectionMethod = EReflectionMethod::None;
    From.bOverride_TranslucencyType = true;
    From.TranslucencyType = ETranslucencyType::RayTracing;
    From.bOverride_RayTracingTranslucencyShadows = true;
    From.RayTracingTranslucencyShadows = EReflectedAndRefractedRayTracedShadows::Area_shadows;
    From.bOverride_AutoExposureApplyPhysicalCameraExposure = true;
    // False is the opposite of To's default, as it is for bMegaLights below, so a true result can
    // only have come from To.
    From.AutoExposureApplyPhysicalCameraExposure = false;
    From.bOverride_bMegaLights = true;
    From.bMegaLights = false;
    From.bOverride_MotionBlurTargetFPS = true;
    From.MotionBlurTargetFPS = 120;
    From.bOverride_PathTracingSamplesPerPixel = true;
    From.PathTracingSamplesPerPixel = 16;
    From.bOverride_UserFlags = true;
    From.UserFlags = 0x5;
    // Real values that are taken, not mixed.
    From.bOverride_LumenSceneDetail = To.bOverride_LumenSceneDetail = true;
    // The mean would be 3, so the 2 expected below separates taking from mixing.
    From.LumenSceneDetail = 4.0f;
    To.LumenSceneDetail = 2.0f;
    From.bOverride_RayTracingAORadius = true;
    From.RayTracingAORadius = 10.0f;

    BlendPostProcessSettings(Result, From, To, 0.5f);
    // To was left at its defaults for the settings compared with this, so a fresh struct supplies
    // the expected values without repeating them.
    const FPostProcessSettings Defaults;
    EXPECT_TRUE(Result.bOverride_TemperatureType);
    EXPECT_EQ(Result.TemperatureType, Defaults.TemperatureType);
    EXPECT_TRUE(Result.bOverride_BloomMethod);
    EXPECT_EQ(Result.BloomMethod, Defaults.BloomMethod);
    EXPECT_EQ(Result.LocalExposureMethod, Defaults.LocalExposureMethod);
    EXPECT_EQ(Result.DynamicGlobalIlluminationMethod, Defaults.DynamicGlobalIlluminationMethod);
    EXPECT_EQ(Result.ReflectionMethod, Defaults.ReflectionMethod);
    EXPECT_EQ(Result.TranslucencyType, Defaults.TranslucencyType);
    EXPECT_EQ(Result.RayTracingTranslucencyShadows, Defaults.RayTracingTranslucencyShadows);
    EXPECT_TRUE(Result.bOverride_AutoExposureApplyPhysicalCameraExposure);
    EXPECT_TRUE(Result.AutoExposureApplyPhysicalCameraExposure);
    EXPECT_TRUE(Result.bOverride_bMegaLights);
    EXPECT_TRUE(Result.bMegaLights);
    // To's default is 30; mixing it with 120 at half weight would give 75.
    EXPECT_EQ(Result.MotionBlurTargetFPS, 30);
    EXPECT_EQ(Result.PathTracingSamplesPerPixel, Defaults.PathTracingSamplesPerPixel);
    EXPECT_TRUE(Result.bOverride_UserFlags);
    // To's zero replaces the 0x5, so the user bits of the two looks are not combined.
    EXPECT_EQ(Result.UserFlags, 0);
    EXPECT_EQ(Result.LumenSceneDetail, 2.0f);
    EXPECT_TRUE(Result.bOverride_RayTracingAORadius);
    EXPECT_EQ(Result.RayTracingAORadius, Defaults.RayTracingAORadius);
}

TEST(PostProcessBlend, AssetSettingsAreTakenOnlyWhenToOverridesAndNamesOne)
{
    using S = FPostProcessSettings;
    // Describes one asset setting. Exactly one of Texture and Curve is non-null, and that choice
    // decides which type of object the loop creates and which member it reads and writes.
    struct FCase
    {
        const char* Name;
        bool S::*Flag;
        TObjectPtr<UTexture> S::*Texture;
        TObjectPtr<UCurveFloat> S::*Curve;
    };
    const FCase Cases[] = {
        {"BloomConvolutionTexture", &S::bOverride_BloomConvolutionTexture, &S::BloomConvolutionTexture, nullptr},
        {"FilmGrainTexture", &S::bOverride_FilmGrainTexture, &S::FilmGrainTexture, nullptr},
        {"AutoExposureMeterMask", &S::bOverride_AutoExposureMeterMask, &S::AutoExposureMeterMask, nullptr},
        {"LensFlareBokehShape", &S::bOverride_LensFlareBokehShape, &S::LensFlareBokehShape, nullptr},
        {"LocalExposureHighlightContrastCurve", &S::bOverride_LocalExposureHighlightContrastCurve, nullptr, &S::LocalExposureHighlightContrastCurve},
        {"LocalExposureShadowContrastCurve", &S::bOverride_LocalExposureShadowContrastCurve, nullptr, &S::LocalExposureShadowContrastCurve},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // The cast gives both branches of the conditional a common type, since the two class
        // pointers do not convert to each other.
        UObject* Old = Case.Texture ? static_cast<UObject*>(NewObject<UTexture>()) : NewObject<UCurveFloat>();
        UObject* New = Case.Texture ? static_cast<UObject*>(NewObject<UTexture>()) : NewObject<UCurveFloat>();
        // Set and Get hide whether the row is a texture or a curve, so the steps below are written
        // once for both.
        const auto Set = [&Case](FPostProcessSettings& Settings, UObject* Object) {
            if (Case.Texture) Settings.*Case.Texture = Cast<UTexture>(Object);
            else Settings.*Case.Curve = Cast<UCurveFloat>(Object);
        };
        const auto Get = [&Case](const FPostProcessSettings& Settings) -> UObject* {
            return Case.Texture ? static_cast<UObject*>((Settings.*Case.Texture).Get()) : (Settings.*Case.Curve).Get();
        };
        FPostProcessSettings Result, From, To;
        Set(Result, Old);
        // From alone names one: nothing changes.
        From.*Case.Flag = true;
        // From holds the new asset from here on while Result holds the old one, so wrongly taking
        // From's asset would show at once.
        Set(From, New);
        BlendPostProcessSettings(Result, From, To, 0.5f);
        EXPECT_EQ(Get(Result), Old);
        // To overrides without naming one: Result keeps its own.
        To.*Case.Flag = true;
        // Result, From and To carry over from step to step. Each check that the old asset is still
        // there also sets up the next step.
        BlendPostProcessSettings(Result, From, To, 0.5f);
        EXPECT_EQ(Get(Result), Old);
        // To names one without overriding it: still Result's own.
        To.*Case.Flag = false;
        Set(To, New);
        BlendPostProcessSettings(Result, From, To, 0.5f);
        EXPECT_EQ(Get(Result), Old);
        // The flag and the asset are now both present in To, the one combination that replaces
        // Result's asset.
        To.*Case.Flag = true;
        BlendPostProcessSettings(Result, From, To, 0.5f);
        EXPECT_EQ(Get(Result), New);
        // The flag itself is not the blend's.
        EXPECT_FALSE(Result.*Case.Flag);
    }
}

TEST(PostProcessBlend, TheMatteBoxFlagsEaseFromTheirOwnValuesWhenToOverridesThem)
{
    FPostProcessSettings Result, From, To;
    // Fills all three flags. The target length depends on the index, 30, 40 and 50, so a mix-up
    // between the elements would show.
    for (int32 Index = 0; Index < 3; ++Index)
    {
        Result.DepthOfFieldMatteBoxFlags[Index] = FMatteBoxFlag{10.0f, 20.0f, 30.0f};
        From.DepthOfFieldMatteBoxFlags[Index] = FMatteBoxFlag{-500.0f, -500.0f, -500.0f}; // From plays no part
        To.DepthOfFieldMatteBoxFlags[Index] = FMatteBoxFlag{20.0f, 40.0f, 30.0f + 10.0f * Index};
    }
    From.bOverride_DepthOfFieldMatteBoxFlags = true;
    BlendPostProcessSettings(Result, From, To, 0.5f);
    // From's flag alone changes nothing. Index 1 would read 15, 30 and 35 if the flags had eased.
    EXPECT_EQ(Result.DepthOfFieldMatteBoxFlags[1], (FMatteBoxFlag{10.0f, 20.0f, 30.0f}));

    To.bOverride_DepthOfFieldMatteBoxFlags = true;
    BlendPostProcessSettings(Result, From, To, 0.5f);
    for (int32 Index = 0; Index < 3; ++Index)
    {
        SCOPED_TRACE(Index);
        // Half way from Result's own values: pitch goes from 10 to 15, roll from 20 to 30, and
        // length from 30 to 30, 35 and 40 by index. Easing from From's -500 would land far below.
        EXPECT_NEAR(Result.DepthOfFieldMatteBoxFlags[Index].Pitch, 15.0f, BlendTolerance);
        EXPECT_NEAR(Result.DepthOfFieldMatteBoxFlags[Index].Roll, 30.0f, BlendTolerance);
        EXPECT_NEAR(Result.DepthOfFieldMatteBoxFlags[Index].Length, 30.0f + 5.0f * Index, BlendTolerance);
    }
    // To's flag permits the easing but does not carry over to Result.
    EXPECT_FALSE(Result.bOverride_DepthOfFieldMatteBoxFlags);
}

TEST(PostProcessBlend, TheRenderersOwnSettingsAreNeitherFlaggedNorChanged)
{
    UTexture* Lut = NewObject<UTexture>();
    FPostProcessSettings Result, From, To;
    Result.ColorGradingLUT = Lut;
    // Set in Result alone. The common rule would clear a flag that neither look sets, so its
    // survival shows that the setting is skipped.
    Result.bOverride_RayTracingGI = true;
    Result.RayTracingGI = true;
    Result.BloomGaussianIntensity = 0.2f;
    Result.LPVIntensity = 3.0f;
    Result.ReflectionsType = EReflectionsType::ScreenSpace;
    Result.RayTracingReflectionsSamplesPerPixel = 7;
    Result.GrainIntensity = 0.5f;
    From.bOverride_ColorGradingLUT = To.bOverride_ColorGradingLUT = true;
    To.ColorGradingLUT = NewObject<UTexture>();
    From.bOverride_BloomGaussianIntensity = To.bOverride_BloomGaussianIntensity = true;
    To.bOverride_LPVIntensity = true;
    To.bOverride_ReflectionsType = true;
    To.bOverride_RayTracingReflectionsSamplesPerPixel = true;
    To.bOverride_GrainIntensity = true;
    To.GrainIntensity = 1.0f;
    // At full weight a setting that was blended by mistake would end up as To's value, with
    // nothing of Result's left in it.
    BlendPostProcessSettings(Result, From, To, 1.0f);
    EXPECT_EQ(Result.ColorGradingLUT.Get(), Lut);
    // Both looks set this flag and it still does not reach Result, so these settings are left out
    // of the flag union as well.
    EXPECT_FALSE(Result.bOverride_ColorGradingLUT);
    EXPECT_TRUE(Result.bOverride_RayTracingGI);
    EXPECT_TRUE(Result.RayTracingGI);
    EXPECT_FALSE(Result.bOverride_BloomGaussianIntensity);
    EXPECT_EQ(Result.BloomGaussianIntensity, 0.2f);
    EXPECT_FALSE(Result.bOverride_LPVIntensity);
    EXPECT_EQ(Result.LPVIntensity, 3.0f);
    EXPECT_EQ(Result.ReflectionsType, EReflectionsType::ScreenSpace);
    EXPECT_EQ(Result.RayTracingReflectionsSamplesPerPixel, 7);
    EXPECT_EQ(Result.GrainIntensity, 0.5f);
}

TEST(PostProcessBlend, EveryOverrideFlagBecomesTheUnionSaveTheRuledAndUntouchedOnes)
{
    // Settings whose flag the blend never writes: the ones with rules of their own and the ones left
    // to the renderer.
    const std::set<std::string> FlagsLeftAlone = {
        "DepthOfFieldFocalDistance", "DepthOfFieldMatteBoxFlags", "LensFlareTints", "BloomConvolutionBufferScale",
        "BloomDirtMask", "BloomConvolutionTexture", "FilmGrainTexture", "AutoExposureBiasCurve", "AutoExposureMeterMask",
        "LocalExposureHighlightContrastCurve", "LocalExposureShadowContrastCurve", "LensFlareBokehShape", "MobileHQGaussian",
        "ColorGradingIntensity", "ColorGradingLUT", "BloomGaussianIntensity", "BloomConvolutionIntensity",
        "BloomConvolutionPreFilterMin", "BloomConvolutionPreFilterMax", "BloomConvolutionPreFilterMult",
        "AutoExposureCalibrationConstant", "AutoExposureBiasBackup", "GrainIntensity", "GrainJitter", "ScreenPercentage",
        "ScreenSpaceReflectionRoughnessScale", "ReflectionsType", "RayTracingReflectionsMaxRoughness",
        "RayTracingReflectionsMaxBounces", "RayTracingReflectionsSamplesPerPixel", "RayTracingReflectionsShadows",
        "RayTracingReflectionsTranslucency", "RayTracingGI", "RayTracingGIMaxBounces", "RayTracingGISamplesPerPixel",
        "LPVIntensity", "LPVSize"};
    // The text after this prefix is the setting's name as the list above spells it:
    // bOverride_Bloom1Tint becomes Bloom1Tint.
    const FString Prefix = TEXT("bOverride_");
    // Collects the flags that were really visited. If the walk found none, the loop would pass
    // without checking anything, and the final expectations on this set would catch that.
    std::set<std::string> Seen;
    // Goes through the reflected properties, so a flag added to the struct is tested without a
    // change here. It must then either join the union or be named in the list above.
    for (TFieldIterator<FProperty> It(FPostProcessSettings::StaticStruct()); It; ++It)
    {
        const FBoolProperty* Flag = CastField<FBoolProperty>(*It);
        const FString Name = It->GetName();
        // The cast yields null for a property that is not a boolean. Booleans without the prefix
        // are settings themselves, not override flags, and are passed over too.
        if (!Flag || !Name.StartsWith(Prefix, ESearchCase::CaseSensitive)) continue;
        const std::string Setting = TCHAR_TO_UTF8(*Name.RightChop(Prefix.Len()));
        Seen.insert(Setting);
        SCOPED_TRACE(Setting);
        // Sets the flag in one look at a time, because a blend that read only one side would still
        // pass if both were set.
        for (const bool bFromSets : {true, false})
        {
            FPostProcessSettings Result, From, To;
            Flag->SetPropertyValue_InContainer(bFromSets ? &From : &To, true);
            BlendPostProcessSettings(Result, From, To, 0.5f);
            // Result starts with the flag clear, so it ends up set for a blended setting and stays
            // clear for a listed one.
            EXPECT_EQ(Flag->GetPropertyValue_InContainer(&Result), !FlagsLeftAlone.contains(Setting));
            // Cleared when neither sets it, also when Result had it set.
            FPostProcessSettings Cleared;
            // The reverse start: the flag is set in Result and in neither look. A blended setting
            // loses it and a listed one keeps it, so the expectation is the opposite of the one
            // above.
            Flag->SetPropertyValue_InContainer(&Cleared, true);
            BlendPostProcessSettings(Cleared, FPostProcessSettings(), FPostProcessSettings(), 0.5f);
            EXPECT_EQ(Flag->GetPropertyValue_InContainer(&Cleared), FlagsLeftAlone.contains(Setting));
        }
    }
    // The settings of every group are there to be blended.
    for (const char* Expected : {"ColorContrastMidtones", "Bloom1Tint", "LocalExposureMethod", "DepthOfFieldFstop",
                                 "AmbientOcclusionRadius", "LumenFinalGatherQuality", "RayTracingTranslucencyRefraction",
                                 "PathTracingIncludeIndirectVolume", "MotionBlurPerObjectSize", "bMegaLights", "UserFlags"})
        EXPECT_TRUE(Seen.contains(Expected)) << Expected;
}
