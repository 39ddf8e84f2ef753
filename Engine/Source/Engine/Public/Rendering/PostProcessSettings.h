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

    // Materials laid over the view.
    FWeightedBlendables WeightedBlendables;

    friend bool operator==(const FPostProcessSettings&, const FPostProcessSettings&) = default;
};
