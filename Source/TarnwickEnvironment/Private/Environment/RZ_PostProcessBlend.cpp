/*
 * Blends two post-process looks into a third, one setting at a time, and keeps no state between
 * calls. BlendPostProcessSettings wraps its arguments in an FBlender and walks a long table of
 * flag and value pairs, where the method chosen for a row decides whether the value is mixed by
 * weight, taken from To, or treated as an asset reference. BlendSetting settles flag and value for
 * the first two kinds, while references bypass it. Settings that fit none of the three go through
 * BlendSpecialSettings, which starts from what Result already holds instead of From. The caller
 * therefore has to fill Result beforehand.
 */
#include "Environment/RZ_PostProcessBlend.h"

namespace
{
// The Mix overloads must stand above FBlender, whose lambda picks one by the setting's type; a new
// value type needs its own overload here. Alpha is not clamped: 2 towards 6 gives 3 at 0.25, but 8
// at 1.5.
float Mix(float From, float To, float Alpha) { return From + (To - From) * Alpha; }
FLinearColor Mix(const FLinearColor& From, const FLinearColor& To, float Alpha) { return From + (To - From) * Alpha; }
FVector2D Mix(const FVector2D& From, const FVector2D& To, float Alpha)
{
    // The components are doubles, so the weight is widened once and the arithmetic stays in
    // double.
    const double A = Alpha;
    return FVector2D(From.X + (To.X - From.X) * A, From.Y + (To.Y - From.Y) * A);
}
// W is mixed like the other three components. The colour grading settings rely on this, since they
// carry their overall amount there.
FVector4 Mix(const FVector4& From, const FVector4& To, float Alpha)
{
    const double A = Alpha;
    return FVector4(From.X + (To.X - From.X) * A, From.Y + (To.Y - From.Y) * A, From.Z + (To.Z - From.Z) * A, From.W + (To.W - From.W) * A);
}

// The flag becomes the union of both looks'; a set flag brings the value that Pick makes of the two.
template <typename T, typename TPick>
void BlendSetting(bool& ResultFlag, T& ResultValue, bool FromFlag, const T& FromValue, bool ToFlag, const T& ToValue, TPick Pick)
{
    // The flag is written even when it comes out false, which clears one that Result had before.
    // The input flags arrive by value and Pick finishes before its result is assigned, so Result
    // may be the same object as From.
    ResultFlag = FromFlag || ToFlag;
    // With neither flag set, the value in Result stays as it was. With one flag set, Pick still
    // gets both stored values, so the side that does not override takes part with whatever its
    // field holds.
    if (ResultFlag) ResultValue = Pick(FromValue, ToValue);
}

// Carries the four arguments so that a table row needs to name just its flag and its value. It
// holds references and owns nothing, so it must not outlive the settings it was built from. It is
// filled by a brace list, which makes the order of the fields matter: swapping From and To here
// would compile and reverse every blend.
struct FBlender
{
    // The methods are const yet write through this reference, because const on the struct does not
    // extend to the object referred to.
    FPostProcessSettings& Result;
    const FPostProcessSettings& From;
    const FPostProcessSettings& To;
    // The weight of To: 0 keeps From's value in an interpolated row and 1 reaches To's, up to
    // rounding. The other two kinds of row ignore it.
    float Alpha;

    // A real value, moved by the weight.
    template <typename T>
    void Interpolated(bool FPostProcessSettings::*Flag, T FPostProcessSettings::*Value) const
    {
        // A local copy lets the lambda capture the number itself instead of the this pointer.
        const float Weight = Alpha;
        // When a single side overrides, the mix still runs between both stored values: From
        // overriding with 2 and To merely storing 1 gives 1.75 at 0.25, with the flag set. An
        // integer does not belong here, as 5 towards 8 at 0.5 makes 6.5 and is cut to 6 on
        // assignment.
        BlendSetting(Result.*Flag, Result.*Value, From.*Flag, From.*Value, To.*Flag, To.*Value,
                     [Weight](const T& A, const T& B) { return Mix(A, B, Weight); });
    }

    // A discrete value (or a real one that must not be mixed): To's, also when only From overrides it.
    template <typename T>
    void FromTo(bool FPostProcessSettings::*Flag, T FPostProcessSettings::*Value) const
    {
        // The weight plays no part, so To's value is in place from the first step of a transition,
        // even at Alpha 0. Both values are still passed because BlendSetting calls every Pick with
        // two arguments.
        BlendSetting(Result.*Flag, Result.*Value, From.*Flag, From.*Value, To.*Flag, To.*Value, [](const T&, const T& B) { return B; });
    }

    // An asset reference: To's only when To overrides it and names one; the flag is not touched.
    template <typename T>
    void ToReference(bool FPostProcessSettings::*Flag, TObjectPtr<T> FPostProcessSettings::*Value) const
    {
        // From is not read here. Its asset survives only if the caller already put it in Result,
        // and a null in To leaves that asset in place instead of clearing it.
        if (To.*Flag && To.*Value) Result.*Value = To.*Value;
    }
};

// Works in place: the start value is Result's own, so calling it again on the same Result moves
// further. A focal distance of 100 towards 300 at 0.25 becomes 150, and a second call makes it
// 187.5. Just To's override flags are tested, and Result keeps the flags it came with.
void BlendSpecialSettings(FPostProcessSettings& Result, const FPostProcessSettings& To, float Alpha)
{
    // Both tests compare with exactly zero and ignore the weight. At Alpha 0.1, a focus of 400
    // towards 800 becomes 440, whereas 0 towards 800 becomes 800 at once instead of 80. A zero in
    // To likewise sets Result to zero immediately.
    if (To.bOverride_DepthOfFieldFocalDistance)
    {
        // A focus of zero (unset) on either side jumps instead of easing in from nowhere.
        if (Result.DepthOfFieldFocalDistance == 0.0f || To.DepthOfFieldFocalDistance == 0.0f)
            Result.DepthOfFieldFocalDistance = To.DepthOfFieldFocalDistance;
        else
            Result.DepthOfFieldFocalDistance = Mix(Result.DepthOfFieldFocalDistance, To.DepthOfFieldFocalDistance, Alpha);
    }
    // One flag covers the whole array. An array cannot pass through Interpolated, since a lambda
    // cannot return one and Mix has no overload for it, so the elements are mixed one by one.
    if (To.bOverride_LensFlareTints)
    {
        // The bound has to match the length of the array in the engine's struct.
        for (int32 Index = 0; Index < 8; ++Index)
            Result.LensFlareTints[Index] = Mix(Result.LensFlareTints[Index], To.LensFlareTints[Index], Alpha);
    }
    if (To.bOverride_DepthOfFieldMatteBoxFlags)
    {
        for (int32 Index = 0; Index < 3; ++Index)
        {
            // A reference, so the mixed angles and length land directly in Result's element; a
            // copy would lose them.
            FMatteBoxFlag& Flag = Result.DepthOfFieldMatteBoxFlags[Index];
            const FMatteBoxFlag& Target = To.DepthOfFieldMatteBoxFlags[Index];
            Flag.Pitch = Mix(Flag.Pitch, Target.Pitch, Alpha);
            Flag.Roll = Mix(Flag.Roll, Target.Roll, Alpha);
            Flag.Length = Mix(Flag.Length, Target.Length, Alpha);
        }
    }
    // Zero counts as not set and leaves Result's scale alone. Any other value replaces it whole,
    // without easing.
    if (To.bOverride_BloomConvolutionBufferScale && To.BloomConvolutionBufferScale != 0.0f)
        Result.BloomConvolutionBufferScale = To.BloomConvolutionBufferScale;
    // A switch has no halfway state, so it changes as soon as To overrides it, at any weight.
    if (To.bOverride_MobileHQGaussian) Result.bMobileHQGaussian = To.bMobileHQGaussian;
    // No flag guards this copy: To's cubemap replaces Result's on every call, null included. Its
    // intensity and tint do have flags and are eased in the table.
    Result.AmbientCubemap = To.AmbientCubemap;
}
}

// Alpha 0 does not reproduce From, because discrete settings already hold To's values. Alpha 1
// does not reproduce To exactly either: flags set by From alone stay set, now with To's stored
// values. A setting that neither side overrides keeps Result's value but has its flag cleared, if
// it goes through Interpolated or FromTo.
void BlendPostProcessSettings(FPostProcessSettings& Result, const FPostProcessSettings& From, const FPostProcessSettings& To, float Alpha)
{
    using S = FPostProcessSettings;
    // Each row below pairs a flag with its value by hand, and the compiler cannot tell when the
    // flag belongs to another setting. The rows do not depend on each other, so their order is
    // free. A setting should appear once: with Result the same object as From, a second
    // interpolated row would mix it again, 0 towards 1 at 0.5 ending at 0.75.
    const FBlender Blend{Result, From, To, Alpha};
    Blend.Interpolated(&S::bOverride_AutoExposureBias, &S::AutoExposureBias);
    Blend.Interpolated(&S::bOverride_BloomIntensity, &S::BloomIntensity);
    Blend.Interpolated(&S::bOverride_VignetteIntensity, &S::VignetteIntensity);
    Blend.FromTo(&S::bOverride_AutoExposureMethod, &S::AutoExposureMethod);
    // The brightness limits are real numbers but switch together with the metering method, so To's
    // method works with To's limits from the start, not with half-mixed ones.
    Blend.FromTo(&S::bOverride_AutoExposureMinBrightness, &S::AutoExposureMinBrightness);
    Blend.FromTo(&S::bOverride_AutoExposureMaxBrightness, &S::AutoExposureMaxBrightness);
    Blend.Interpolated(&S::bOverride_AutoExposureSpeedUp, &S::AutoExposureSpeedUp);
    Blend.Interpolated(&S::bOverride_AutoExposureSpeedDown, &S::AutoExposureSpeedDown);
    Blend.Interpolated(&S::bOverride_AutoExposureLowPercent, &S::AutoExposureLowPercent);
    Blend.Interpolated(&S::bOverride_AutoExposureHighPercent, &S::AutoExposureHighPercent);
    Blend.Interpolated(&S::bOverride_HistogramLogMin, &S::HistogramLogMin);
    Blend.Interpolated(&S::bOverride_HistogramLogMax, &S::HistogramLogMax);
    // Swapped whole while the bias itself eases, so To's curve is already in use when the bias has
    // barely moved.
    Blend.ToReference(&S::bOverride_AutoExposureBiasCurve, &S::AutoExposureBiasCurve);
    Blend.Interpolated(&S::bOverride_SceneColorTint, &S::SceneColorTint);
    Blend.Interpolated(&S::bOverride_WhiteTemp, &S::WhiteTemp);
    Blend.Interpolated(&S::bOverride_ColorSaturation, &S::ColorSaturation);
    Blend.ToReference(&S::bOverride_BloomDirtMask, &S::BloomDirtMask);
    // A count of blades must stay whole, hence no mixing.
    Blend.FromTo(&S::bOverride_DepthOfFieldBladeCount, &S::DepthOfFieldBladeCount);
    Blend.Interpolated(&S::bOverride_DepthOfFieldSensorWidth, &S::DepthOfFieldSensorWidth);
    Blend.Interpolated(&S::bOverride_AmbientCubemapIntensity, &S::AmbientCubemapIntensity);
    // Colour grading: saturation, contrast, gamma, gain and offset of every range, and the range limits.
    Blend.Interpolated(&S::bOverride_ColorContrast, &S::ColorContrast);
    // Each range and each operation has a flag of its own, so a look can override the gamma of the
    // shadows alone and leave the rest of the grading unflagged.
    Blend.Interpolated(&S::bOverride_ColorGamma, &S::ColorGamma);
    Blend.Interpolated(&S::bOverride_ColorGain, &S::ColorGain);
    Blend.Interpolated(&S::bOverride_ColorOffset, &S::ColorOffset);
    Blend.Interpolated(&S::bOverride_ColorSaturationShadows, &S::ColorSaturationShadows);
    Blend.Interpolated(&S::bOverride_ColorContrastShadows, &S::ColorContrastShadows);
    Blend.Interpolated(&S::bOverride_ColorGammaShadows, &S::ColorGammaShadows);
    Blend.Interpolated(&S::bOverride_ColorGainShadows, &S::ColorGainShadows);
    Blend.Interpolated(&S::bOverride_ColorOffsetShadows, &S::ColorOffsetShadows);
    Blend.Interpolated(&S::bOverride_ColorSaturationMidtones, &S::ColorSaturationMidtones);
    Blend.Interpolated(&S::bOverride_ColorContrastMidtones, &S::ColorContrastMidtones);
    Blend.Interpolated(&S::bOverride_ColorGammaMidtones, &S::ColorGammaMidtones);
    Blend.Interpolated(&S::bOverride_ColorGainMidtones, &S::ColorGainMidtones);
    Blend.Interpolated(&S::bOverride_ColorOffsetMidtones, &S::ColorOffsetMidtones);
    Blend.Interpolated(&S::bOverride_ColorSaturationHighlights, &S::ColorSaturationHighlights);
    Blend.Interpolated(&S::bOverride_ColorContrastHighlights, &S::ColorContrastHighlights);
    Blend.Interpolated(&S::bOverride_ColorGammaHighlights, &S::ColorGammaHighlights);
    Blend.Interpolated(&S::bOverride_ColorGainHighlights, &S::ColorGainHighlights);
    Blend.Interpolated(&S::bOverride_ColorOffsetHighlights, &S::ColorOffsetHighlights);
    Blend.Interpolated(&S::bOverride_ColorCorrectionShadowsMax, &S::ColorCorrectionShadowsMax);
    // The two highlight limits move by the same weight, which keeps them in order when both are
    // overridden and both looks store them in order: 0.4 and 0.8 towards 0.6 and 1.0 give 0.5 and
    // 0.9 at 0.5.
    Blend.Interpolated(&S::bOverride_ColorCorrectionHighlightsMin, &S::ColorCorrectionHighlightsMin);
    Blend.Interpolated(&S::bOverride_ColorCorrectionHighlightsMax, &S::ColorCorrectionHighlightsMax);

    // White balance and the film tone curve.
    Blend.FromTo(&S::bOverride_TemperatureType, &S::TemperatureType);
    // The temperature type has switched to To's by now, so the mixed temperature and tint are read
    // under that type for the whole transition.
    Blend.Interpolated(&S::bOverride_WhiteTint, &S::WhiteTint);
    Blend.Interpolated(&S::bOverride_BlueCorrection, &S::BlueCorrection);
    Blend.Interpolated(&S::bOverride_ExpandGamut, &S::ExpandGamut);
    Blend.Interpolated(&S::bOverride_ToneCurveAmount, &S::ToneCurveAmount);
    // The curve's parameters are mixed separately. A halfway look therefore uses the curve of the
    // averaged parameters, which is not the average of the two curves.
    Blend.Interpolated(&S::bOverride_FilmSlope, &S::FilmSlope);
    Blend.Interpolated(&S::bOverride_FilmToe, &S::FilmToe);
    Blend.Interpolated(&S::bOverride_FilmShoulder, &S::FilmShoulder);
    Blend.Interpolated(&S::bOverride_FilmBlackClip, &S::FilmBlackClip);
    Blend.Interpolated(&S::bOverride_FilmWhiteClip, &S::FilmWhiteClip);

    // Bloom: the Gaussian stages with their tints, the dirt mask and the convolution kernel.
    Blend.FromTo(&S::bOverride_BloomMethod, &S::BloomMethod);
    Blend.Interpolated(&S::bOverride_BloomThreshold, &S::BloomThreshold);
    Blend.Interpolated(&S::bOverride_BloomSizeScale, &S::BloomSizeScale);
    Blend.Interpolated(&S::bOverride_Bloom1Size, &S::Bloom1Size);
    Blend.Interpolated(&S::bOverride_Bloom1Tint, &S::Bloom1Tint);
    Blend.Interpolated(&S::bOverride_Bloom2Size, &S::Bloom2Size);
    Blend.Interpolated(&S::bOverride_Bloom2Tint, &S::Bloom2Tint);
    Blend.Interpolated(&S::bOverride_Bloom3Size, &S::Bloom3Size);
    Blend.Interpolated(&S::bOverride_Bloom3Tint, &S::Bloom3Tint);
    Blend.Interpolated(&S::bOverride_Bloom4Size, &S::Bloom4Size);
    Blend.Interpolated(&S::bOverride_Bloom4Tint, &S::Bloom4Tint);
    Blend.Interpolated(&S::bOverride_Bloom5Size, &S::Bloom5Size);
    Blend.Interpolated(&S::bOverride_Bloom5Tint, &S::Bloom5Tint);
    Blend.Interpolated(&S::bOverride_Bloom6Size, &S::Bloom6Size);
    Blend.Interpolated(&S::bOverride_Bloom6Tint, &S::Bloom6Tint);
    // The mask texture changes at once, so this intensity is what makes the change gradual. If To
    // names no mask, the one already in Result stays and fades with the intensity.
    Blend.Interpolated(&S::bOverride_BloomDirtMaskIntensity, &S::BloomDirtMaskIntensity);
    Blend.Interpolated(&S::bOverride_BloomDirtMaskTint, &S::BloomDirtMaskTint);
    Blend.Interpolated(&S::bOverride_BloomConvolutionScatterDispersion, &S::BloomConvolutionScatterDispersion);
    Blend.Interpolated(&S::bOverride_BloomConvolutionSize, &S::BloomConvolutionSize);
    Blend.Interpolated(&S::bOverride_BloomConvolutionCenterUV, &S::BloomConvolutionCenterUV);
    // The kernel image jumps to To's while its size and centre are still on the way.
    Blend.ToReference(&S::bOverride_BloomConvolutionTexture, &S::BloomConvolutionTexture);

    // Exposure: the physical camera, the meter mask and local exposure.
    Blend.FromTo(&S::bOverride_AutoExposureApplyPhysicalCameraExposure, &S::AutoExposureApplyPhysicalCameraExposure);
    Blend.ToReference(&S::bOverride_AutoExposureMeterMask, &S::AutoExposureMeterMask);
    Blend.FromTo(&S::bOverride_LocalExposureMethod, &S::LocalExposureMethod);
    Blend.Interpolated(&S::bOverride_LocalExposureHighlightContrastScale, &S::LocalExposureHighlightContrastScale);
    Blend.Interpolated(&S::bOverride_LocalExposureShadowContrastScale, &S::LocalExposureShadowContrastScale);
    // Each curve is tested by itself, so To may replace the highlight curve and leave Result's
    // shadow curve standing.
    Blend.ToReference(&S::bOverride_LocalExposureHighlightContrastCurve, &S::LocalExposureHighlightContrastCurve);
    Blend.ToReference(&S::bOverride_LocalExposureShadowContrastCurve, &S::LocalExposureShadowContrastCurve);
    Blend.Interpolated(&S::bOverride_LocalExposureHighlightThreshold, &S::LocalExposureHighlightThreshold);
    Blend.Interpolated(&S::bOverride_LocalExposureShadowThreshold, &S::LocalExposureShadowThreshold);
    Blend.Interpolated(&S::bOverride_LocalExposureDetailStrength, &S::LocalExposureDetailStrength);
    Blend.Interpolated(&S::bOverride_LocalExposureBlurredLuminanceBlend, &S::LocalExposureBlurredLuminanceBlend);
    Blend.Interpolated(&S::bOverride_LocalExposureBlurredLuminanceKernelSizePercent, &S::LocalExposureBlurredLuminanceKernelSizePercent);
    Blend.Interpolated(&S::bOverride_LocalExposureMiddleGreyBias, &S::LocalExposureMiddleGreyBias);
    Blend.Interpolated(&S::bOverride_CameraShutterSpeed, &S::CameraShutterSpeed);
    // Mixed linearly and not in stops: 100 towards 400 at 0.5 gives 250, while the middle in stops
    // would be 200.
    Blend.Interpolated(&S::bOverride_CameraISO, &S::CameraISO);

    // Lens: flares, chromatic aberration and the vignette's neighbours.
    Blend.Interpolated(&S::bOverride_LensFlareIntensity, &S::LensFlareIntensity);
    // The overall tint starts from From, whereas the array of single flare tints is handled in
    // BlendSpecialSettings and starts from Result.
    Blend.Interpolated(&S::bOverride_LensFlareTint, &S::LensFlareTint);
    Blend.Interpolated(&S::bOverride_LensFlareBokehSize, &S::LensFlareBokehSize);
    Blend.Interpolated(&S::bOverride_LensFlareThreshold, &S::LensFlareThreshold);
    Blend.ToReference(&S::bOverride_LensFlareBokehShape, &S::LensFlareBokehShape);
    Blend.Interpolated(&S::bOverride_SceneFringeIntensity, &S::SceneFringeIntensity);
    Blend.Interpolated(&S::bOverride_ChromaticAberrationStartOffset, &S::ChromaticAberrationStartOffset);

    // Film grain.
    Blend.Interpolated(&S::bOverride_FilmGrainIntensity, &S::FilmGrainIntensity);
    Blend.Interpolated(&S::bOverride_FilmGrainIntensityShadows, &S::FilmGrainIntensityShadows);
    Blend.Interpolated(&S::bOverride_FilmGrainIntensityMidtones, &S::FilmGrainIntensityMidtones);
    Blend.Interpolated(&S::bOverride_FilmGrainIntensityHighlights, &S::FilmGrainIntensityHighlights);
    Blend.Interpolated(&S::bOverride_FilmGrainShadowsMax, &S::FilmGrainShadowsMax);
    Blend.Interpolated(&S::bOverride_FilmGrainHighlightsMin, &S::FilmGrainHighlightsMin);
    Blend.Interpolated(&S::bOverride_FilmGrainHighlightsMax, &S::FilmGrainHighlightsMax);
    Blend.Interpolated(&S::bOverride_FilmGrainTexelSize, &S::FilmGrainTexelSize);
    // Only the texture jumps; strength, ranges and texel size of the grain ease around it.
    Blend.ToReference(&S::bOverride_FilmGrainTexture, &S::FilmGrainTexture);

    // Depth of field beyond the focus: aperture, bokeh, barrel and the transition regions.
    Blend.Interpolated(&S::bOverride_DepthOfFieldFstop, &S::DepthOfFieldFstop);
    Blend.Interpolated(&S::bOverride_DepthOfFieldMinFstop, &S::DepthOfFieldMinFstop);
    Blend.Interpolated(&S::bOverride_DepthOfFieldSqueezeFactor, &S::DepthOfFieldSqueezeFactor);
    Blend.Interpolated(&S::bOverride_DepthOfFieldDepthBlurAmount, &S::DepthOfFieldDepthBlurAmount);
    Blend.Interpolated(&S::bOverride_DepthOfFieldDepthBlurRadius, &S::DepthOfFieldDepthBlurRadius);
    Blend.FromTo(&S::bOverride_DepthOfFieldUseHairDepth, &S::DepthOfFieldUseHairDepth);
    Blend.Interpolated(&S::bOverride_DepthOfFieldPetzvalBokeh, &S::DepthOfFieldPetzvalBokeh);
    Blend.Interpolated(&S::bOverride_DepthOfFieldPetzvalBokehFalloff, &S::DepthOfFieldPetzvalBokehFalloff);
    Blend.Interpolated(&S::bOverride_DepthOfFieldPetzvalExclusionBoxExtents, &S::DepthOfFieldPetzvalExclusionBoxExtents);
    Blend.Interpolated(&S::bOverride_DepthOfFieldPetzvalExclusionBoxRadius, &S::DepthOfFieldPetzvalExclusionBoxRadius);
    Blend.Interpolated(&S::bOverride_DepthOfFieldAspectRatioScalar, &S::DepthOfFieldAspectRatioScalar);
    Blend.Interpolated(&S::bOverride_DepthOfFieldBarrelRadius, &S::DepthOfFieldBarrelRadius);
    Blend.Interpolated(&S::bOverride_DepthOfFieldBarrelLength, &S::DepthOfFieldBarrelLength);
    Blend.Interpolated(&S::bOverride_DepthOfFieldFocalRegion, &S::DepthOfFieldFocalRegion);
    Blend.Interpolated(&S::bOverride_DepthOfFieldNearTransitionRegion, &S::DepthOfFieldNearTransitionRegion);
    Blend.Interpolated(&S::bOverride_DepthOfFieldFarTransitionRegion, &S::DepthOfFieldFarTransitionRegion);
    Blend.Interpolated(&S::bOverride_DepthOfFieldScale, &S::DepthOfFieldScale);
    Blend.Interpolated(&S::bOverride_DepthOfFieldNearBlurSize, &S::DepthOfFieldNearBlurSize);
    Blend.Interpolated(&S::bOverride_DepthOfFieldFarBlurSize, &S::DepthOfFieldFarBlurSize);
    Blend.Interpolated(&S::bOverride_DepthOfFieldOcclusion, &S::DepthOfFieldOcclusion);
    // This distance gets no special treatment of zero, unlike the focal distance: 0 towards 1000
    // at 0.1 gives 100.
    Blend.Interpolated(&S::bOverride_DepthOfFieldSkyFocusDistance, &S::DepthOfFieldSkyFocusDistance);
    Blend.Interpolated(&S::bOverride_DepthOfFieldVignetteSize, &S::DepthOfFieldVignetteSize);

    // Ambient cubemap tint and ambient occlusion.
    Blend.Interpolated(&S::bOverride_AmbientCubemapTint, &S::AmbientCubemapTint);
    Blend.Interpolated(&S::bOverride_AmbientOcclusionIntensity, &S::AmbientOcclusionIntensity);
    Blend.Interpolated(&S::bOverride_AmbientOcclusionStaticFraction, &S::AmbientOcclusionStaticFraction);
    Blend.Interpolated(&S::bOverride_AmbientOcclusionRadius, &S::AmbientOcclusionRadius);
    // The unit of the radius switches at once while the radius still moves, so the radius eases
    // evenly just between looks that agree on this switch.
    Blend.FromTo(&S::bOverride_AmbientOcclusionRadiusInWS, &S::AmbientOcclusionRadiusInWS);
    Blend.Interpolated(&S::bOverride_AmbientOcclusionFadeDistance, &S::AmbientOcclusionFadeDistance);
    Blend.Interpolated(&S::bOverride_AmbientOcclusionFadeRadius, &S::AmbientOcclusionFadeRadius);
    Blend.Interpolated(&S::bOverride_AmbientOcclusionPower, &S::AmbientOcclusionPower);
    Blend.Interpolated(&S::bOverride_AmbientOcclusionBias, &S::AmbientOcclusionBias);
    // Quality is a real number here and can be eased, unlike the sample counts of the ray-traced
    // occlusion further down.
    Blend.Interpolated(&S::bOverride_AmbientOcclusionQuality, &S::AmbientOcclusionQuality);
    Blend.Interpolated(&S::bOverride_AmbientOcclusionMipBlend, &S::AmbientOcclusionMipBlend);
    Blend.Interpolated(&S::bOverride_AmbientOcclusionMipScale, &S::AmbientOcclusionMipScale);
    Blend.Interpolated(&S::bOverride_AmbientOcclusionMipThreshold, &S::AmbientOcclusionMipThreshold);
    Blend.Interpolated(&S::bOverride_AmbientOcclusionTemporalBlendWeight, &S::AmbientOcclusionTemporalBlendWeight);
    Blend.FromTo(&S::bOverride_RayTracingAO, &S::RayTracingAO);
    Blend.FromTo(&S::bOverride_RayTracingAOSamplesPerPixel, &S::RayTracingAOSamplesPerPixel);
    // Intensity and radius are real numbers, yet they come from To together with the switch and
    // the sample count, so the ray-traced group is never a mixture of two looks when all of it is
    // overridden.
    Blend.FromTo(&S::bOverride_RayTracingAOIntensity, &S::RayTracingAOIntensity);
    Blend.FromTo(&S::bOverride_RayTracingAORadius, &S::RayTracingAORadius);

    // Global illumination and Lumen.
    Blend.FromTo(&S::bOverride_DynamicGlobalIlluminationMethod, &S::DynamicGlobalIlluminationMethod);
    Blend.Interpolated(&S::bOverride_IndirectLightingColor, &S::IndirectLightingColor);
    Blend.Interpolated(&S::bOverride_IndirectLightingIntensity, &S::IndirectLightingIntensity);
    Blend.FromTo(&S::bOverride_LumenRayLightingMode, &S::LumenRayLightingMode);
    // The Lumen qualities, distances and update speeds here are taken whole from To. What eases in
    // this group is the look of the light: colour boost, skylight leaking, its tint and its
    // distance.
    Blend.FromTo(&S::bOverride_LumenSceneLightingQuality, &S::LumenSceneLightingQuality);
    Blend.FromTo(&S::bOverride_LumenSceneDetail, &S::LumenSceneDetail);
    Blend.FromTo(&S::bOverride_LumenSceneViewDistance, &S::LumenSceneViewDistance);
    Blend.FromTo(&S::bOverride_LumenSceneLightingUpdateSpeed, &S::LumenSceneLightingUpdateSpeed);
    Blend.FromTo(&S::bOverride_LumenFinalGatherQuality, &S::LumenFinalGatherQuality);
    Blend.FromTo(&S::bOverride_LumenFinalGatherLightingUpdateSpeed, &S::LumenFinalGatherLightingUpdateSpeed);
    Blend.FromTo(&S::bOverride_LumenFinalGatherScreenTraces, &S::LumenFinalGatherScreenTraces);
    Blend.FromTo(&S::bOverride_LumenMaxTraceDistance, &S::LumenMaxTraceDistance);
    Blend.Interpolated(&S::bOverride_LumenDiffuseColorBoost, &S::LumenDiffuseColorBoost);
    Blend.Interpolated(&S::bOverride_LumenSkylightLeaking, &S::LumenSkylightLeaking);
    Blend.Interpolated(&S::bOverride_LumenSkylightLeakingTint, &S::LumenSkylightLeakingTint);
    Blend.Interpolated(&S::bOverride_LumenFullSkylightLeakingDistance, &S::LumenFullSkylightLeakingDistance);
    Blend.FromTo(&S::bOverride_LumenSurfaceCacheResolution, &S::LumenSurfaceCacheResolution);

    // Reflections.
    Blend.FromTo(&S::bOverride_ReflectionMethod, &S::ReflectionMethod);
    Blend.FromTo(&S::bOverride_LumenReflectionQuality, &S::LumenReflectionQuality);
    Blend.FromTo(&S::bOverride_LumenReflectionsScreenTraces, &S::LumenReflectionsScreenTraces);
    Blend.FromTo(&S::bOverride_LumenFrontLayerTranslucencyReflections, &S::LumenFrontLayerTranslucencyReflections);
    Blend.FromTo(&S::bOverride_LumenMaxRoughnessToTraceReflections, &S::LumenMaxRoughnessToTraceReflections);
    Blend.FromTo(&S::bOverride_LumenMaxReflectionBounces, &S::LumenMaxReflectionBounces);
    Blend.FromTo(&S::bOverride_LumenMaxRefractionBounces, &S::LumenMaxRefractionBounces);
    Blend.Interpolated(&S::bOverride_ScreenSpaceReflectionIntensity, &S::ScreenSpaceReflectionIntensity);
    Blend.Interpolated(&S::bOverride_ScreenSpaceReflectionQuality, &S::ScreenSpaceReflectionQuality);
    // Eased, whereas the roughness limit for Lumen reflections above switches at once.
    Blend.Interpolated(&S::bOverride_ScreenSpaceReflectionMaxRoughness, &S::ScreenSpaceReflectionMaxRoughness);

    // Translucency.
    Blend.FromTo(&S::bOverride_TranslucencyType, &S::TranslucencyType);
    Blend.FromTo(&S::bOverride_RayTracingTranslucencyMaxRoughness, &S::RayTracingTranslucencyMaxRoughness);
    Blend.FromTo(&S::bOverride_RayTracingTranslucencyRefractionRays, &S::RayTracingTranslucencyRefractionRays);
    // If From alone overrides this with 4 and To stores 1, Result gets 1 with the flag set: the
    // flag tells that some look overrides the setting, not whose value it holds.
    Blend.FromTo(&S::bOverride_RayTracingTranslucencySamplesPerPixel, &S::RayTracingTranslucencySamplesPerPixel);
    Blend.FromTo(&S::bOverride_RayTracingTranslucencyShadows, &S::RayTracingTranslucencyShadows);
    Blend.FromTo(&S::bOverride_RayTracingTranslucencyRefraction, &S::RayTracingTranslucencyRefraction);
    Blend.FromTo(&S::bOverride_RayTracingTranslucencyMaxPrimaryHitEvents, &S::RayTracingTranslucencyMaxPrimaryHitEvents);
    Blend.FromTo(&S::bOverride_RayTracingTranslucencyMaxSecondaryHitEvents, &S::RayTracingTranslucencyMaxSecondaryHitEvents);
    Blend.FromTo(&S::bOverride_RayTracingTranslucencyUseRayTracedRefraction, &S::RayTracingTranslucencyUseRayTracedRefraction);

    // Path tracing.
    Blend.FromTo(&S::bOverride_PathTracingMaxBounces, &S::PathTracingMaxBounces);
    Blend.FromTo(&S::bOverride_PathTracingSamplesPerPixel, &S::PathTracingSamplesPerPixel);
    // The one path tracing setting that follows the weight; the bounces, samples and switches
    // around it change at once.
    Blend.Interpolated(&S::bOverride_PathTracingMaxPathIntensity, &S::PathTracingMaxPathIntensity);
    Blend.FromTo(&S::bOverride_PathTracingEnableEmissiveMaterials, &S::PathTracingEnableEmissiveMaterials);
    Blend.FromTo(&S::bOverride_PathTracingEnableReferenceDOF, &S::PathTracingEnableReferenceDOF);
    Blend.FromTo(&S::bOverride_PathTracingEnableReferenceAtmosphere, &S::PathTracingEnableReferenceAtmosphere);
    Blend.FromTo(&S::bOverride_PathTracingEnableDenoiser, &S::PathTracingEnableDenoiser);
    Blend.FromTo(&S::bOverride_PathTracingIncludeEmissive, &S::PathTracingIncludeEmissive);
    Blend.FromTo(&S::bOverride_PathTracingIncludeDiffuse, &S::PathTracingIncludeDiffuse);
    Blend.FromTo(&S::bOverride_PathTracingIncludeIndirectDiffuse, &S::PathTracingIncludeIndirectDiffuse);
    Blend.FromTo(&S::bOverride_PathTracingIncludeSpecular, &S::PathTracingIncludeSpecular);
    Blend.FromTo(&S::bOverride_PathTracingIncludeIndirectSpecular, &S::PathTracingIncludeIndirectSpecular);
    Blend.FromTo(&S::bOverride_PathTracingIncludeVolume, &S::PathTracingIncludeVolume);
    Blend.FromTo(&S::bOverride_PathTracingIncludeIndirectVolume, &S::PathTracingIncludeIndirectVolume);

    // Motion blur, lights and user flags.
    Blend.Interpolated(&S::bOverride_MotionBlurAmount, &S::MotionBlurAmount);
    Blend.Interpolated(&S::bOverride_MotionBlurMax, &S::MotionBlurMax);
    Blend.FromTo(&S::bOverride_MotionBlurTargetFPS, &S::MotionBlurTargetFPS);
    Blend.Interpolated(&S::bOverride_MotionBlurPerObjectSize, &S::MotionBlurPerObjectSize);
    Blend.FromTo(&S::bOverride_bMegaLights, &S::bMegaLights);
    // Taken whole, neither mixed nor joined bit by bit: 4 from From and 2 from To give 2, not 6.
    // Mixing would produce numbers that neither look asked for.
    Blend.FromTo(&S::bOverride_UserFlags, &S::UserFlags);

    // No row above writes the fields handled here, so Result still holds the caller's values for
    // them and those are the start of the easing. Filling Result with From before the call makes
    // these settings run from From to To like the rest.
    BlendSpecialSettings(Result, To, Alpha);
    // Left alone: the calibration constant and the bias backup, the grading intensity and its lookup
    // table, the Gaussian and convolution bloom intensities and the convolution pre-filter, the old
    // grain, the screen percentage, the screen-space reflection roughness scale, the reflection type
    // and the ray-traced reflections and global illumination, the propagation volume and the weighted
    // blendables (the environment's own staging material lives there).
}
