#include "Environment/RZ_PostProcessBlend.h"

namespace
{
float Mix(float From, float To, float Alpha) { return From + (To - From) * Alpha; }
FLinearColor Mix(const FLinearColor& From, const FLinearColor& To, float Alpha) { return From + (To - From) * Alpha; }
FVector4 Mix(const FVector4& From, const FVector4& To, float Alpha)
{
    const double A = Alpha;
    return FVector4(From.X + (To.X - From.X) * A, From.Y + (To.Y - From.Y) * A, From.Z + (To.Z - From.Z) * A, From.W + (To.W - From.W) * A);
}

// The flag becomes the union of both looks'; a set flag brings the value that Pick makes of the two.
template <typename T, typename TPick>
void BlendSetting(bool& ResultFlag, T& ResultValue, bool FromFlag, const T& FromValue, bool ToFlag, const T& ToValue, TPick Pick)
{
    ResultFlag = FromFlag || ToFlag;
    if (ResultFlag) ResultValue = Pick(FromValue, ToValue);
}

struct FBlender
{
    FPostProcessSettings& Result;
    const FPostProcessSettings& From;
    const FPostProcessSettings& To;
    float Alpha;

    // A real value, moved by the weight.
    template <typename T>
    void Interpolated(bool FPostProcessSettings::*Flag, T FPostProcessSettings::*Value) const
    {
        const float Weight = Alpha;
        BlendSetting(Result.*Flag, Result.*Value, From.*Flag, From.*Value, To.*Flag, To.*Value,
                     [Weight](const T& A, const T& B) { return Mix(A, B, Weight); });
    }

    // A discrete value (or a real one that must not be mixed): To's, also when only From overrides it.
    template <typename T>
    void FromTo(bool FPostProcessSettings::*Flag, T FPostProcessSettings::*Value) const
    {
        BlendSetting(Result.*Flag, Result.*Value, From.*Flag, From.*Value, To.*Flag, To.*Value, [](const T&, const T& B) { return B; });
    }

    // An asset reference: To's only when To overrides it and names one; the flag is not touched.
    template <typename T>
    void ToReference(bool FPostProcessSettings::*Flag, TObjectPtr<T> FPostProcessSettings::*Value) const
    {
        if (To.*Flag && To.*Value) Result.*Value = To.*Value;
    }
};

void BlendSpecialSettings(FPostProcessSettings& Result, const FPostProcessSettings& To, float Alpha)
{
    if (To.bOverride_DepthOfFieldFocalDistance)
    {
        // A focus of zero (unset) on either side jumps instead of easing in from nowhere.
        if (Result.DepthOfFieldFocalDistance == 0.0f || To.DepthOfFieldFocalDistance == 0.0f)
            Result.DepthOfFieldFocalDistance = To.DepthOfFieldFocalDistance;
        else
            Result.DepthOfFieldFocalDistance = Mix(Result.DepthOfFieldFocalDistance, To.DepthOfFieldFocalDistance, Alpha);
    }
    if (To.bOverride_LensFlareTints)
    {
        for (int32 Index = 0; Index < 8; ++Index)
            Result.LensFlareTints[Index] = Mix(Result.LensFlareTints[Index], To.LensFlareTints[Index], Alpha);
    }
    if (To.bOverride_BloomConvolutionBufferScale && To.BloomConvolutionBufferScale != 0.0f)
        Result.BloomConvolutionBufferScale = To.BloomConvolutionBufferScale;
    if (To.bOverride_MobileHQGaussian) Result.bMobileHQGaussian = To.bMobileHQGaussian;
    Result.AmbientCubemap = To.AmbientCubemap;
}
}

void BlendPostProcessSettings(FPostProcessSettings& Result, const FPostProcessSettings& From, const FPostProcessSettings& To, float Alpha)
{
    using S = FPostProcessSettings;
    const FBlender Blend{Result, From, To, Alpha};
    Blend.Interpolated(&S::bOverride_AutoExposureBias, &S::AutoExposureBias);
    Blend.Interpolated(&S::bOverride_BloomIntensity, &S::BloomIntensity);
    Blend.Interpolated(&S::bOverride_VignetteIntensity, &S::VignetteIntensity);
    Blend.FromTo(&S::bOverride_AutoExposureMethod, &S::AutoExposureMethod);
    Blend.FromTo(&S::bOverride_AutoExposureMinBrightness, &S::AutoExposureMinBrightness);
    Blend.FromTo(&S::bOverride_AutoExposureMaxBrightness, &S::AutoExposureMaxBrightness);
    Blend.Interpolated(&S::bOverride_AutoExposureSpeedUp, &S::AutoExposureSpeedUp);
    Blend.Interpolated(&S::bOverride_AutoExposureSpeedDown, &S::AutoExposureSpeedDown);
    Blend.Interpolated(&S::bOverride_AutoExposureLowPercent, &S::AutoExposureLowPercent);
    Blend.Interpolated(&S::bOverride_AutoExposureHighPercent, &S::AutoExposureHighPercent);
    Blend.Interpolated(&S::bOverride_HistogramLogMin, &S::HistogramLogMin);
    Blend.Interpolated(&S::bOverride_HistogramLogMax, &S::HistogramLogMax);
    Blend.ToReference(&S::bOverride_AutoExposureBiasCurve, &S::AutoExposureBiasCurve);
    Blend.Interpolated(&S::bOverride_SceneColorTint, &S::SceneColorTint);
    Blend.Interpolated(&S::bOverride_WhiteTemp, &S::WhiteTemp);
    Blend.Interpolated(&S::bOverride_ColorSaturation, &S::ColorSaturation);
    Blend.ToReference(&S::bOverride_BloomDirtMask, &S::BloomDirtMask);
    Blend.FromTo(&S::bOverride_DepthOfFieldBladeCount, &S::DepthOfFieldBladeCount);
    Blend.Interpolated(&S::bOverride_DepthOfFieldSensorWidth, &S::DepthOfFieldSensorWidth);
    Blend.Interpolated(&S::bOverride_AmbientCubemapIntensity, &S::AmbientCubemapIntensity);
    BlendSpecialSettings(Result, To, Alpha);
    // Left alone: the calibration constant, the grading intensity, the screen percentage and the
    // weighted blendables (the environment's own staging material lives there).
}
