#pragma once

#include "CoreMinimal.h"
#include "Curves/CurveFloat.h"
#include "Materials/MaterialInterface.h"
#include "Math/Color.h"
#include "UObject/ReflectionBuilder.h"

// One material (or other blendable) laid over the view with a weight.
struct FWeightedBlendable
{
    DECLARE_STRUCT(FWeightedBlendable)

    float Weight = 1.0f;
    TObjectPtr<UObject> Object;

    friend bool operator==(const FWeightedBlendable&, const FWeightedBlendable&) = default;
};

struct FWeightedBlendables
{
    DECLARE_STRUCT(FWeightedBlendables)

    TArray<FWeightedBlendable> Array;

    friend bool operator==(const FWeightedBlendables&, const FWeightedBlendables&) = default;
};

// How the exposure adapts to the scene.
enum class EAutoExposureMethod : uint8
{
    AEM_Histogram,
    AEM_Basic,
    AEM_Manual,
};

// Whether the white balance or the colour temperature of the light is set.
enum class ETemperatureMethod : uint8
{
    TEMP_WhiteBalance,
    TEMP_ColorTemperature,
};

// Bloom by Gaussian stages or by a convolution kernel.
enum class EBloomMethod : uint8
{
    BM_SOG,
    BM_FFT,
};

enum class ELocalExposureMethod : uint8
{
    Bilateral,
    Fusion,
};

enum class EDynamicGlobalIlluminationMethod : uint8
{
    None,
    Lumen,
    ScreenSpace,
    Plugin,
};

enum class ELumenRayLightingModeOverride : uint8
{
    Default,
    SurfaceCache,
    HitLighting,
};

enum class EReflectionMethod : uint8
{
    None,
    Lumen,
    ScreenSpace,
};

enum class EReflectionsType : uint8
{
    ScreenSpace,
    RayTracing,
};

enum class EReflectedAndRefractedRayTracedShadows : uint8
{
    Disabled,
    Hard_shadows,
    Area_shadows,
};

enum class ETranslucencyType : uint8
{
    Raster,
    RayTracing,
};

// One flag of the camera's matte box: its tilt, its roll and how far it reaches.
struct FMatteBoxFlag
{
    DECLARE_STRUCT(FMatteBoxFlag)

    float Pitch = 0.0f;
    float Roll = 0.0f;
    float Length = 0.0f;

    friend bool operator==(const FMatteBoxFlag&, const FMatteBoxFlag&) = default;
};

// The post-process values a volume or a scene capture blends in: each value applies only when its
// override flag is set. Nothing is drawn here; the values are kept for whoever renders.
struct FPostProcessSettings
{
    DECLARE_STRUCT(FPostProcessSettings)

    bool bOverride_AutoExposureBias = false;
    float AutoExposureBias = 1.0f;
    bool bOverride_BloomIntensity = false;
    float BloomIntensity = 0.675f;
    bool bOverride_VignetteIntensity = false;
    float VignetteIntensity = 0.4f;

    // Exposure.
    bool bOverride_AutoExposureMethod = false;
    EAutoExposureMethod AutoExposureMethod = EAutoExposureMethod::AEM_Histogram;
    bool bOverride_AutoExposureMinBrightness = false;
    float AutoExposureMinBrightness = 0.03f;
    bool bOverride_AutoExposureMaxBrightness = false;
    float AutoExposureMaxBrightness = 8.0f;
    bool bOverride_AutoExposureSpeedUp = false;
    float AutoExposureSpeedUp = 3.0f;
    bool bOverride_AutoExposureSpeedDown = false;
    float AutoExposureSpeedDown = 1.0f;
    bool bOverride_AutoExposureLowPercent = false;
    float AutoExposureLowPercent = 10.0f;
    bool bOverride_AutoExposureHighPercent = false;
    float AutoExposureHighPercent = 90.0f;
    bool bOverride_HistogramLogMin = false;
    float HistogramLogMin = -10.0f;
    bool bOverride_HistogramLogMax = false;
    float HistogramLogMax = 10.0f;
    bool bOverride_AutoExposureBiasCurve = false;
    TObjectPtr<UCurveFloat> AutoExposureBiasCurve;
    bool bOverride_AutoExposureCalibrationConstant = false;
    float AutoExposureCalibrationConstant = 16.0f;

    // Colour.
    bool bOverride_SceneColorTint = false;
    FLinearColor SceneColorTint = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    bool bOverride_WhiteTemp = false;
    float WhiteTemp = 6500.0f;
    bool bOverride_ColorSaturation = false;
    FVector4 ColorSaturation = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorGradingIntensity = false;
    float ColorGradingIntensity = 1.0f;

    // Bloom.
    bool bOverride_BloomDirtMask = false;
    TObjectPtr<UTexture> BloomDirtMask;
    bool bOverride_BloomConvolutionBufferScale = false;
    float BloomConvolutionBufferScale = 0.133f;

    // Lens flares: eight tints.
    bool bOverride_LensFlareTints = false;
    FLinearColor LensFlareTints[8] = {
        FLinearColor(1.0f, 0.8f, 0.4f, 0.6f), FLinearColor(1.0f, 1.0f, 0.6f, 0.53f), FLinearColor(0.8f, 0.8f, 1.0f, 0.46f),
        FLinearColor(0.5f, 1.0f, 0.4f, 0.39f), FLinearColor(0.5f, 0.8f, 1.0f, 0.31f), FLinearColor(0.9f, 1.0f, 0.8f, 0.27f),
        FLinearColor(1.0f, 0.8f, 0.4f, 0.22f), FLinearColor(0.9f, 0.7f, 0.7f, 0.15f)};

    // Depth of field.
    bool bOverride_DepthOfFieldFocalDistance = false;
    float DepthOfFieldFocalDistance = 0.0f;
    bool bOverride_DepthOfFieldBladeCount = false;
    int32 DepthOfFieldBladeCount = 5;
    bool bOverride_DepthOfFieldSensorWidth = false;
    float DepthOfFieldSensorWidth = 24.576f;

    // Ambient cubemap and mobile.
    bool bOverride_AmbientCubemapIntensity = false;
    float AmbientCubemapIntensity = 1.0f;
    TObjectPtr<UTexture> AmbientCubemap;
    bool bOverride_MobileHQGaussian = false;
    bool bMobileHQGaussian = false;

    // Scaling.
    bool bOverride_ScreenPercentage = false;
    float ScreenPercentage = 100.0f;

    // Colour grading: saturation, contrast, gamma, gain and offset of every range, and the range limits.
    bool bOverride_ColorContrast = false;
    FVector4 ColorContrast = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorGamma = false;
    FVector4 ColorGamma = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorGain = false;
    FVector4 ColorGain = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorOffset = false;
    FVector4 ColorOffset = FVector4(0.0, 0.0, 0.0, 0.0);
    bool bOverride_ColorSaturationShadows = false;
    FVector4 ColorSaturationShadows = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorContrastShadows = false;
    FVector4 ColorContrastShadows = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorGammaShadows = false;
    FVector4 ColorGammaShadows = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorGainShadows = false;
    FVector4 ColorGainShadows = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorOffsetShadows = false;
    FVector4 ColorOffsetShadows = FVector4(0.0, 0.0, 0.0, 0.0);
    bool bOverride_ColorSaturationMidtones = false;
    FVector4 ColorSaturationMidtones = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorContrastMidtones = false;
    FVector4 ColorContrastMidtones = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorGammaMidtones = false;
    FVector4 ColorGammaMidtones = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorGainMidtones = false;
    FVector4 ColorGainMidtones = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorOffsetMidtones = false;
    FVector4 ColorOffsetMidtones = FVector4(0.0, 0.0, 0.0, 0.0);
    bool bOverride_ColorSaturationHighlights = false;
    FVector4 ColorSaturationHighlights = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorContrastHighlights = false;
    FVector4 ColorContrastHighlights = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorGammaHighlights = false;
    FVector4 ColorGammaHighlights = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorGainHighlights = false;
    FVector4 ColorGainHighlights = FVector4(1.0, 1.0, 1.0, 1.0);
    bool bOverride_ColorOffsetHighlights = false;
    FVector4 ColorOffsetHighlights = FVector4(0.0, 0.0, 0.0, 0.0);
    bool bOverride_ColorCorrectionShadowsMax = false;
    float ColorCorrectionShadowsMax = 0.09f;
    bool bOverride_ColorCorrectionHighlightsMin = false;
    float ColorCorrectionHighlightsMin = 0.5f;
    bool bOverride_ColorCorrectionHighlightsMax = false;
    float ColorCorrectionHighlightsMax = 1.0f;

    // White balance and the film tone curve.
    bool bOverride_TemperatureType = false;
    ETemperatureMethod TemperatureType = ETemperatureMethod::TEMP_WhiteBalance;
    bool bOverride_WhiteTint = false;
    float WhiteTint = 0.0f;
    bool bOverride_BlueCorrection = false;
    float BlueCorrection = 0.6f;
    bool bOverride_ExpandGamut = false;
    float ExpandGamut = 1.0f;
    bool bOverride_ToneCurveAmount = false;
    float ToneCurveAmount = 1.0f;
    bool bOverride_FilmSlope = false;
    float FilmSlope = 0.88f;
    bool bOverride_FilmToe = false;
    float FilmToe = 0.55f;
    bool bOverride_FilmShoulder = false;
    float FilmShoulder = 0.26f;
    bool bOverride_FilmBlackClip = false;
    float FilmBlackClip = 0.0f;
    bool bOverride_FilmWhiteClip = false;
    float FilmWhiteClip = 0.04f;
    bool bOverride_ColorGradingLUT = false;
    TObjectPtr<UTexture> ColorGradingLUT;

    // Bloom: the Gaussian stages with their tints, the dirt mask and the convolution kernel.
    bool bOverride_BloomMethod = false;
    EBloomMethod BloomMethod = EBloomMethod::BM_SOG;
    bool bOverride_BloomThreshold = false;
    float BloomThreshold = -1.0f;
    bool bOverride_BloomSizeScale = false;
    float BloomSizeScale = 4.0f;
    bool bOverride_Bloom1Size = false;
    float Bloom1Size = 0.3f;
    bool bOverride_Bloom1Tint = false;
    FLinearColor Bloom1Tint = FLinearColor(0.3465f, 0.3465f, 0.3465f, 1.0f);
    bool bOverride_Bloom2Size = false;
    float Bloom2Size = 1.0f;
    bool bOverride_Bloom2Tint = false;
    FLinearColor Bloom2Tint = FLinearColor(0.138f, 0.138f, 0.138f, 1.0f);
    bool bOverride_Bloom3Size = false;
    float Bloom3Size = 2.0f;
    bool bOverride_Bloom3Tint = false;
    FLinearColor Bloom3Tint = FLinearColor(0.1176f, 0.1176f, 0.1176f, 1.0f);
    bool bOverride_Bloom4Size = false;
    float Bloom4Size = 10.0f;
    bool bOverride_Bloom4Tint = false;
    FLinearColor Bloom4Tint = FLinearColor(0.066f, 0.066f, 0.066f, 1.0f);
    bool bOverride_Bloom5Size = false;
    float Bloom5Size = 30.0f;
    bool bOverride_Bloom5Tint = false;
    FLinearColor Bloom5Tint = FLinearColor(0.066f, 0.066f, 0.066f, 1.0f);
    bool bOverride_Bloom6Size = false;
    float Bloom6Size = 64.0f;
    bool bOverride_Bloom6Tint = false;
    FLinearColor Bloom6Tint = FLinearColor(0.061f, 0.061f, 0.061f, 1.0f);
    bool bOverride_BloomGaussianIntensity = false;
    float BloomGaussianIntensity = 1.0f;
    bool bOverride_BloomDirtMaskIntensity = false;
    float BloomDirtMaskIntensity = 0.0f;
    bool bOverride_BloomDirtMaskTint = false;
    FLinearColor BloomDirtMaskTint = FLinearColor(0.5f, 0.5f, 0.5f, 1.0f);
    bool bOverride_BloomConvolutionIntensity = false;
    float BloomConvolutionIntensity = 1.0f;
    bool bOverride_BloomConvolutionScatterDispersion = false;
    float BloomConvolutionScatterDispersion = 1.0f;
    bool bOverride_BloomConvolutionSize = false;
    float BloomConvolutionSize = 1.0f;
    bool bOverride_BloomConvolutionCenterUV = false;
    FVector2D BloomConvolutionCenterUV = FVector2D(0.5, 0.5);
    bool bOverride_BloomConvolutionTexture = false;
    TObjectPtr<UTexture> BloomConvolutionTexture;
    bool bOverride_BloomConvolutionPreFilterMin = false;
    float BloomConvolutionPreFilterMin = 7.0f;
    bool bOverride_BloomConvolutionPreFilterMax = false;
    float BloomConvolutionPreFilterMax = 15000.0f;
    bool bOverride_BloomConvolutionPreFilterMult = false;
    float BloomConvolutionPreFilterMult = 15.0f;

    // Exposure: the physical camera, the meter mask and local exposure.
    bool bOverride_AutoExposureApplyPhysicalCameraExposure = false;
    bool AutoExposureApplyPhysicalCameraExposure = true;
    bool bOverride_AutoExposureMeterMask = false;
    TObjectPtr<UTexture> AutoExposureMeterMask;
    bool bOverride_AutoExposureBiasBackup = false;
    float AutoExposureBiasBackup = 0.0f;
    bool bOverride_LocalExposureMethod = false;
    ELocalExposureMethod LocalExposureMethod = ELocalExposureMethod::Bilateral;
    bool bOverride_LocalExposureHighlightContrastScale = false;
    float LocalExposureHighlightContrastScale = 1.0f;
    bool bOverride_LocalExposureShadowContrastScale = false;
    float LocalExposureShadowContrastScale = 1.0f;
    bool bOverride_LocalExposureHighlightContrastCurve = false;
    TObjectPtr<UCurveFloat> LocalExposureHighlightContrastCurve;
    bool bOverride_LocalExposureShadowContrastCurve = false;
    TObjectPtr<UCurveFloat> LocalExposureShadowContrastCurve;
    bool bOverride_LocalExposureHighlightThreshold = false;
    float LocalExposureHighlightThreshold = 0.0f;
    bool bOverride_LocalExposureShadowThreshold = false;
    float LocalExposureShadowThreshold = 0.0f;
    bool bOverride_LocalExposureDetailStrength = false;
    float LocalExposureDetailStrength = 1.0f;
    bool bOverride_LocalExposureBlurredLuminanceBlend = false;
    float LocalExposureBlurredLuminanceBlend = 0.6f;
    bool bOverride_LocalExposureBlurredLuminanceKernelSizePercent = false;
    float LocalExposureBlurredLuminanceKernelSizePercent = 50.0f;
    bool bOverride_LocalExposureMiddleGreyBias = false;
    float LocalExposureMiddleGreyBias = 0.0f;
    bool bOverride_CameraShutterSpeed = false;
    float CameraShutterSpeed = 60.0f;
    bool bOverride_CameraISO = false;
    float CameraISO = 100.0f;

    // Lens: flares, chromatic aberration and the vignette's neighbours.
    bool bOverride_LensFlareIntensity = false;
    float LensFlareIntensity = 1.0f;
    bool bOverride_LensFlareTint = false;
    FLinearColor LensFlareTint = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    bool bOverride_LensFlareBokehSize = false;
    float LensFlareBokehSize = 3.0f;
    bool bOverride_LensFlareThreshold = false;
    float LensFlareThreshold = 8.0f;
    bool bOverride_LensFlareBokehShape = false;
    TObjectPtr<UTexture> LensFlareBokehShape;
    bool bOverride_SceneFringeIntensity = false;
    float SceneFringeIntensity = 0.0f;
    bool bOverride_ChromaticAberrationStartOffset = false;
    float ChromaticAberrationStartOffset = 0.0f;

    // Film grain.
    bool bOverride_FilmGrainIntensity = false;
    float FilmGrainIntensity = 0.0f;
    bool bOverride_FilmGrainIntensityShadows = false;
    float FilmGrainIntensityShadows = 1.0f;
    bool bOverride_FilmGrainIntensityMidtones = false;
    float FilmGrainIntensityMidtones = 1.0f;
    bool bOverride_FilmGrainIntensityHighlights = false;
    float FilmGrainIntensityHighlights = 1.0f;
    bool bOverride_FilmGrainShadowsMax = false;
    float FilmGrainShadowsMax = 0.09f;
    bool bOverride_FilmGrainHighlightsMin = false;
    float FilmGrainHighlightsMin = 0.5f;
    bool bOverride_FilmGrainHighlightsMax = false;
    float FilmGrainHighlightsMax = 1.0f;
    bool bOverride_FilmGrainTexelSize = false;
    float FilmGrainTexelSize = 1.0f;
    bool bOverride_FilmGrainTexture = false;
    TObjectPtr<UTexture> FilmGrainTexture;
    bool bOverride_GrainJitter = false;
    float GrainJitter = 0.0f;
    bool bOverride_GrainIntensity = false;
    float GrainIntensity = 0.0f;

    // Depth of field beyond the focus: aperture, bokeh, barrel and the transition regions.
    bool bOverride_DepthOfFieldFstop = false;
    float DepthOfFieldFstop = 4.0f;
    bool bOverride_DepthOfFieldMinFstop = false;
    float DepthOfFieldMinFstop = 1.2f;
    bool bOverride_DepthOfFieldSqueezeFactor = false;
    float DepthOfFieldSqueezeFactor = 1.0f;
    bool bOverride_DepthOfFieldDepthBlurAmount = false;
    float DepthOfFieldDepthBlurAmount = 1.0f;
    bool bOverride_DepthOfFieldDepthBlurRadius = false;
    float DepthOfFieldDepthBlurRadius = 0.0f;
    bool bOverride_DepthOfFieldUseHairDepth = false;
    bool DepthOfFieldUseHairDepth = false;
    bool bOverride_DepthOfFieldPetzvalBokeh = false;
    float DepthOfFieldPetzvalBokeh = 0.0f;
    bool bOverride_DepthOfFieldPetzvalBokehFalloff = false;
    float DepthOfFieldPetzvalBokehFalloff = 1.0f;
    bool bOverride_DepthOfFieldPetzvalExclusionBoxExtents = false;
    FVector2D DepthOfFieldPetzvalExclusionBoxExtents = FVector2D(0.0, 0.0);
    bool bOverride_DepthOfFieldPetzvalExclusionBoxRadius = false;
    float DepthOfFieldPetzvalExclusionBoxRadius = 0.0f;
    bool bOverride_DepthOfFieldAspectRatioScalar = false;
    float DepthOfFieldAspectRatioScalar = 1.0f;
    bool bOverride_DepthOfFieldBarrelRadius = false;
    float DepthOfFieldBarrelRadius = 5.0f;
    bool bOverride_DepthOfFieldBarrelLength = false;
    float DepthOfFieldBarrelLength = 0.0f;
    bool bOverride_DepthOfFieldFocalRegion = false;
    float DepthOfFieldFocalRegion = 0.0f;
    bool bOverride_DepthOfFieldNearTransitionRegion = false;
    float DepthOfFieldNearTransitionRegion = 300.0f;
    bool bOverride_DepthOfFieldFarTransitionRegion = false;
    float DepthOfFieldFarTransitionRegion = 500.0f;
    bool bOverride_DepthOfFieldScale = false;
    float DepthOfFieldScale = 0.0f;
    bool bOverride_DepthOfFieldNearBlurSize = false;
    float DepthOfFieldNearBlurSize = 15.0f;
    bool bOverride_DepthOfFieldFarBlurSize = false;
    float DepthOfFieldFarBlurSize = 15.0f;
    bool bOverride_DepthOfFieldOcclusion = false;
    float DepthOfFieldOcclusion = 0.4f;
    bool bOverride_DepthOfFieldSkyFocusDistance = false;
    float DepthOfFieldSkyFocusDistance = 0.0f;
    bool bOverride_DepthOfFieldVignetteSize = false;
    float DepthOfFieldVignetteSize = 200.0f;

    // Ambient cubemap tint and ambient occlusion.
    bool bOverride_AmbientCubemapTint = false;
    FLinearColor AmbientCubemapTint = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    bool bOverride_AmbientOcclusionIntensity = false;
    float AmbientOcclusionIntensity = 0.5f;
    bool bOverride_AmbientOcclusionStaticFraction = false;
    float AmbientOcclusionStaticFraction = 1.0f;
    bool bOverride_AmbientOcclusionRadius = false;
    float AmbientOcclusionRadius = 200.0f;
    bool bOverride_AmbientOcclusionRadiusInWS = false;
    bool AmbientOcclusionRadiusInWS = false;
    bool bOverride_AmbientOcclusionFadeDistance = false;
    float AmbientOcclusionFadeDistance = 8000.0f;
    bool bOverride_AmbientOcclusionFadeRadius = false;
    float AmbientOcclusionFadeRadius = 5000.0f;
    bool bOverride_AmbientOcclusionPower = false;
    float AmbientOcclusionPower = 2.0f;
    bool bOverride_AmbientOcclusionBias = false;
    float AmbientOcclusionBias = 3.0f;
    bool bOverride_AmbientOcclusionQuality = false;
    float AmbientOcclusionQuality = 50.0f;
    bool bOverride_AmbientOcclusionMipBlend = false;
    float AmbientOcclusionMipBlend = 0.6f;
    bool bOverride_AmbientOcclusionMipScale = false;
    float AmbientOcclusionMipScale = 1.7f;
    bool bOverride_AmbientOcclusionMipThreshold = false;
    float AmbientOcclusionMipThreshold = 0.01f;
    bool bOverride_AmbientOcclusionTemporalBlendWeight = false;
    float AmbientOcclusionTemporalBlendWeight = 0.1f;
    bool bOverride_RayTracingAO = false;
    bool RayTracingAO = false;
    bool bOverride_RayTracingAOSamplesPerPixel = false;
    int32 RayTracingAOSamplesPerPixel = 1;
    bool bOverride_RayTracingAOIntensity = false;
    float RayTracingAOIntensity = 1.0f;
    bool bOverride_RayTracingAORadius = false;
    float RayTracingAORadius = 200.0f;

    // Global illumination and Lumen.
    bool bOverride_DynamicGlobalIlluminationMethod = false;
    EDynamicGlobalIlluminationMethod DynamicGlobalIlluminationMethod = EDynamicGlobalIlluminationMethod::Lumen;
    bool bOverride_IndirectLightingColor = false;
    FLinearColor IndirectLightingColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    bool bOverride_IndirectLightingIntensity = false;
    float IndirectLightingIntensity = 1.0f;
    bool bOverride_LumenRayLightingMode = false;
    ELumenRayLightingModeOverride LumenRayLightingMode = ELumenRayLightingModeOverride::Default;
    bool bOverride_LumenSceneLightingQuality = false;
    float LumenSceneLightingQuality = 1.0f;
    bool bOverride_LumenSceneDetail = false;
    float LumenSceneDetail = 1.0f;
    bool bOverride_LumenSceneViewDistance = false;
    float LumenSceneViewDistance = 20000.0f;
    bool bOverride_LumenSceneLightingUpdateSpeed = false;
    float LumenSceneLightingUpdateSpeed = 1.0f;
    bool bOverride_LumenFinalGatherQuality = false;
    float LumenFinalGatherQuality = 1.0f;
    bool bOverride_LumenFinalGatherLightingUpdateSpeed = false;
    float LumenFinalGatherLightingUpdateSpeed = 1.0f;
    bool bOverride_LumenFinalGatherScreenTraces = false;
    bool LumenFinalGatherScreenTraces = true;
    bool bOverride_LumenMaxTraceDistance = false;
    float LumenMaxTraceDistance = 20000.0f;
    bool bOverride_LumenDiffuseColorBoost = false;
    float LumenDiffuseColorBoost = 1.0f;
    bool bOverride_LumenSkylightLeaking = false;
    float LumenSkylightLeaking = 0.0f;
    bool bOverride_LumenSkylightLeakingTint = false;
    FLinearColor LumenSkylightLeakingTint = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    bool bOverride_LumenFullSkylightLeakingDistance = false;
    float LumenFullSkylightLeakingDistance = 1000.0f;
    bool bOverride_LumenSurfaceCacheResolution = false;
    float LumenSurfaceCacheResolution = 1.0f;
    bool bOverride_RayTracingGI = false;
    bool RayTracingGI = false;
    bool bOverride_RayTracingGIMaxBounces = false;
    int32 RayTracingGIMaxBounces = 1;
    bool bOverride_RayTracingGISamplesPerPixel = false;
    int32 RayTracingGISamplesPerPixel = 4;
    bool bOverride_LPVIntensity = false;
    float LPVIntensity = 1.0f;
    bool bOverride_LPVSize = false;
    float LPVSize = 5312.0f;

    // Reflections.
    bool bOverride_ReflectionMethod = false;
    EReflectionMethod ReflectionMethod = EReflectionMethod::Lumen;
    bool bOverride_LumenReflectionQuality = false;
    float LumenReflectionQuality = 1.0f;
    bool bOverride_LumenReflectionsScreenTraces = false;
    bool LumenReflectionsScreenTraces = true;
    bool bOverride_LumenFrontLayerTranslucencyReflections = false;
    bool LumenFrontLayerTranslucencyReflections = false;
    bool bOverride_LumenMaxRoughnessToTraceReflections = false;
    float LumenMaxRoughnessToTraceReflections = 0.4f;
    bool bOverride_LumenMaxReflectionBounces = false;
    int32 LumenMaxReflectionBounces = 1;
    bool bOverride_LumenMaxRefractionBounces = false;
    int32 LumenMaxRefractionBounces = 0;
    bool bOverride_ScreenSpaceReflectionIntensity = false;
    float ScreenSpaceReflectionIntensity = 100.0f;
    bool bOverride_ScreenSpaceReflectionQuality = false;
    float ScreenSpaceReflectionQuality = 50.0f;
    bool bOverride_ScreenSpaceReflectionMaxRoughness = false;
    float ScreenSpaceReflectionMaxRoughness = 0.6f;
    bool bOverride_ScreenSpaceReflectionRoughnessScale = false;
    float ScreenSpaceReflectionRoughnessScale = 1.0f;
    bool bOverride_ReflectionsType = false;
    EReflectionsType ReflectionsType = EReflectionsType::RayTracing;
    bool bOverride_RayTracingReflectionsMaxRoughness = false;
    float RayTracingReflectionsMaxRoughness = 0.6f;
    bool bOverride_RayTracingReflectionsMaxBounces = false;
    int32 RayTracingReflectionsMaxBounces = 1;
    bool bOverride_RayTracingReflectionsSamplesPerPixel = false;
    int32 RayTracingReflectionsSamplesPerPixel = 1;
    bool bOverride_RayTracingReflectionsShadows = false;
    EReflectedAndRefractedRayTracedShadows RayTracingReflectionsShadows = EReflectedAndRefractedRayTracedShadows::Hard_shadows;
    bool bOverride_RayTracingReflectionsTranslucency = false;
    bool RayTracingReflectionsTranslucency = false;

    // Translucency.
    bool bOverride_TranslucencyType = false;
    ETranslucencyType TranslucencyType = ETranslucencyType::Raster;
    bool bOverride_RayTracingTranslucencyMaxRoughness = false;
    float RayTracingTranslucencyMaxRoughness = 0.6f;
    bool bOverride_RayTracingTranslucencyRefractionRays = false;
    int32 RayTracingTranslucencyRefractionRays = 3;
    bool bOverride_RayTracingTranslucencySamplesPerPixel = false;
    int32 RayTracingTranslucencySamplesPerPixel = 1;
    bool bOverride_RayTracingTranslucencyShadows = false;
    EReflectedAndRefractedRayTracedShadows RayTracingTranslucencyShadows = EReflectedAndRefractedRayTracedShadows::Hard_shadows;
    bool bOverride_RayTracingTranslucencyRefraction = false;
    bool RayTracingTranslucencyRefraction = true;
    bool bOverride_RayTracingTranslucencyMaxPrimaryHitEvents = false;
    int32 RayTracingTranslucencyMaxPrimaryHitEvents = 4;
    bool bOverride_RayTracingTranslucencyMaxSecondaryHitEvents = false;
    int32 RayTracingTranslucencyMaxSecondaryHitEvents = 2;
    bool bOverride_RayTracingTranslucencyUseRayTracedRefraction = false;
    bool RayTracingTranslucencyUseRayTracedRefraction = false;

    // Path tracing.
    bool bOverride_PathTracingMaxBounces = false;
    int32 PathTracingMaxBounces = 32;
    bool bOverride_PathTracingSamplesPerPixel = false;
    int32 PathTracingSamplesPerPixel = 2048;
    bool bOverride_PathTracingMaxPathIntensity = false;
    float PathTracingMaxPathIntensity = 24.0f;
    bool bOverride_PathTracingEnableEmissiveMaterials = false;
    bool PathTracingEnableEmissiveMaterials = true;
    bool bOverride_PathTracingEnableReferenceDOF = false;
    bool PathTracingEnableReferenceDOF = false;
    bool bOverride_PathTracingEnableReferenceAtmosphere = false;
    bool PathTracingEnableReferenceAtmosphere = false;
    bool bOverride_PathTracingEnableDenoiser = false;
    bool PathTracingEnableDenoiser = true;
    bool bOverride_PathTracingIncludeEmissive = false;
    bool PathTracingIncludeEmissive = true;
    bool bOverride_PathTracingIncludeDiffuse = false;
    bool PathTracingIncludeDiffuse = true;
    bool bOverride_PathTracingIncludeIndirectDiffuse = false;
    bool PathTracingIncludeIndirectDiffuse = true;
    bool bOverride_PathTracingIncludeSpecular = false;
    bool PathTracingIncludeSpecular = true;
    bool bOverride_PathTracingIncludeIndirectSpecular = false;
    bool PathTracingIncludeIndirectSpecular = true;
    bool bOverride_PathTracingIncludeVolume = false;
    bool PathTracingIncludeVolume = true;
    bool bOverride_PathTracingIncludeIndirectVolume = false;
    bool PathTracingIncludeIndirectVolume = true;

    // Motion blur, lights and user flags.
    bool bOverride_MotionBlurAmount = false;
    float MotionBlurAmount = 0.5f;
    bool bOverride_MotionBlurMax = false;
    float MotionBlurMax = 5.0f;
    bool bOverride_MotionBlurTargetFPS = false;
    int32 MotionBlurTargetFPS = 30;
    bool bOverride_MotionBlurPerObjectSize = false;
    float MotionBlurPerObjectSize = 0.0f;
    bool bOverride_bMegaLights = false;
    bool bMegaLights = true;
    bool bOverride_UserFlags = false;
    int32 UserFlags = 0;

    // The matte box: three flags.
    bool bOverride_DepthOfFieldMatteBoxFlags = false;
    FMatteBoxFlag DepthOfFieldMatteBoxFlags[3];

    // Materials laid over the view.
    FWeightedBlendables WeightedBlendables;

    friend bool operator==(const FPostProcessSettings&, const FPostProcessSettings&) = default;
};
