#include "Environment/RZ_PostProcessBlend.h"

#include <gtest/gtest.h>

namespace
{
constexpr float BlendTolerance = 1.e-4f;
}

TEST(PostProcessBlend, AFlagOfEitherLookIsSetAndItsValueBlended)
{
    FPostProcessSettings Result, From, To;
    // Only From overrides: the real value eases toward To's default, the discrete ones take To's.
    From.bOverride_BloomIntensity = true;
    From.BloomIntensity = 2.0f;
    From.bOverride_DepthOfFieldBladeCount = true;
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
    To.ColorSaturation = FVector4(0.0, 0.0, 0.0, 0.0);

    BlendPostProcessSettings(Result, From, To, 0.75f);
    EXPECT_TRUE(Result.bOverride_BloomIntensity);
    EXPECT_NEAR(Result.BloomIntensity, 2.0f + (0.675f - 2.0f) * 0.75f, BlendTolerance);
    EXPECT_TRUE(Result.bOverride_DepthOfFieldBladeCount);
    EXPECT_EQ(Result.DepthOfFieldBladeCount, 5);
    EXPECT_EQ(Result.AutoExposureMethod, EAutoExposureMethod::AEM_Histogram);
    EXPECT_TRUE(Result.bOverride_VignetteIntensity);
    EXPECT_NEAR(Result.VignetteIntensity, 0.4f + (1.4f - 0.4f) * 0.75f, BlendTolerance);
    EXPECT_TRUE(Result.SceneColorTint.Equals(FLinearColor(0.25f, 0.0f, 0.75f, 1.0f)));
    EXPECT_NEAR(Result.ColorSaturation.X, 0.25, BlendTolerance);
}

TEST(PostProcessBlend, ASettingNeitherLookOverridesKeepsItsValueWithTheFlagCleared)
{
    FPostProcessSettings Result, From, To;
    Result.bOverride_AutoExposureBias = true;
    Result.AutoExposureBias = 7.0f;
    From.AutoExposureBias = 1.0f;
    To.AutoExposureBias = 2.0f;
    BlendPostProcessSettings(Result, From, To, 0.5f);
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
    EXPECT_EQ(Result.AutoExposureSpeedUp, 2.0f);
    EXPECT_NEAR(Result.HistogramLogMax, 0.1f, 1.e-6f);
}

TEST(PostProcessBlend, TheExposureBrightnessLimitsAreTakenNotMixed)
{
    FPostProcessSettings Result, From, To;
    From.bOverride_AutoExposureMinBrightness = true;
    From.AutoExposureMinBrightness = -8.5f;
    From.bOverride_AutoExposureMaxBrightness = To.bOverride_AutoExposureMaxBrightness = true;
    From.AutoExposureMaxBrightness = -3.0f;
    To.AutoExposureMaxBrightness = 5.0f;
    BlendPostProcessSettings(Result, From, To, 0.25f);
    EXPECT_TRUE(Result.bOverride_AutoExposureMinBrightness);
    EXPECT_EQ(Result.AutoExposureMinBrightness, To.AutoExposureMinBrightness);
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
        EXPECT_FALSE(Result.bOverride_DepthOfFieldFocalDistance);
    }
    // Without To's flag the focus stays.
    FPostProcessSettings Result, From, To;
    Result.DepthOfFieldFocalDistance = 100.0f;
    From.bOverride_DepthOfFieldFocalDistance = true;
    To.DepthOfFieldFocalDistance = 300.0f;
    BlendPostProcessSettings(Result, From, To, 0.5f);
    EXPECT_EQ(Result.DepthOfFieldFocalDistance, 100.0f);
}

TEST(PostProcessBlend, SpecialSettingsFollowTheirOwnRules)
{
    UTexture* OldMask = NewObject<UTexture>();
    UTexture* NewMask = NewObject<UTexture>();
    UTexture* Cubemap = NewObject<UTexture>();
    FPostProcessSettings Result, From, To;
    Result.BloomDirtMask = OldMask;
    Result.AmbientCubemap = Cubemap;
    Result.BloomConvolutionBufferScale = 0.5f;
    Result.LensFlareTints[3] = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // To sets the flags but holds no mask and a zero buffer scale: Result keeps both.
    To.bOverride_BloomDirtMask = true;
    To.bOverride_BloomConvolutionBufferScale = true;
    To.BloomConvolutionBufferScale = 0.0f;
    To.bOverride_LensFlareTints = true;
    To.LensFlareTints[3] = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    To.bOverride_MobileHQGaussian = true;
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
    BlendPostProcessSettings(Result, From, To, 0.25f);
    EXPECT_EQ(Result.BloomDirtMask.Get(), NewMask);
    EXPECT_EQ(Result.BloomConvolutionBufferScale, 0.25f);
    EXPECT_EQ(Result.AmbientCubemap.Get(), Cubemap);
}

TEST(PostProcessBlend, UntouchedSettingsAndTheBlendablesSurvive)
{
    UObject* Staging = NewObject<UTexture>();
    FPostProcessSettings Result, From, To;
    Result.WeightedBlendables.Array.Add(FWeightedBlendable{1.0f, Staging});
    Result.bOverride_ScreenPercentage = true;
    Result.ScreenPercentage = 50.0f;
    Result.ColorGradingIntensity = 0.3f;
    From.bOverride_ScreenPercentage = To.bOverride_ScreenPercentage = true;
    To.ScreenPercentage = 200.0f;
    To.bOverride_ColorGradingIntensity = true;
    To.ColorGradingIntensity = 1.0f;
    BlendPostProcessSettings(Result, From, To, 1.0f);
    ASSERT_EQ(Result.WeightedBlendables.Array.Num(), 1);
    EXPECT_EQ(Result.WeightedBlendables.Array[0].Object.Get(), Staging);
    EXPECT_TRUE(Result.bOverride_ScreenPercentage);
    EXPECT_EQ(Result.ScreenPercentage, 50.0f);
    EXPECT_FALSE(Result.bOverride_ColorGradingIntensity);
    EXPECT_EQ(Result.ColorGradingIntensity, 0.3f);
}
