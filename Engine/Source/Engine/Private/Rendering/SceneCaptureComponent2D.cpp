/*
 * Registers the post-processing settings structs and the scene capture classes with the reflection
 * system, and implements capturing as bookkeeping. CaptureScene renders nothing: it takes the
 * component's current target, show-only list, source, post-processing settings and transform, and
 * appends them to Captures as one record, in call order. The component therefore has to be set up
 * before the call, since settings changed afterwards show up in later records only.
 */
#include "Rendering/SceneCaptureComponent2D.h"

#include "Components/PrimitiveComponent.h"
#include "UObject/ReflectionBuilder.h"

// The string is the name used in lookups, while the member pointer leads to the field itself.
// Renaming a member without its string keeps lookups by name working; changing the string breaks
// them.
IMPLEMENT_STRUCT(FWeightedBlendable)
    .Property("Weight", &FWeightedBlendable::Weight)
    .Property("Object", &FWeightedBlendable::Object);
// Wraps the array in a struct of its own, so code going by name reaches the entries in two steps
// from the settings: WeightedBlendables, then Array.
IMPLEMENT_STRUCT(FWeightedBlendables)
    .Property("Array", &FWeightedBlendables::Array);
// Most values have a bOverride_ flag, registered as a separate property just before them. Writing
// a value by name doesn't touch its flag, so code that wants an override has to write both, such
// as AutoExposureBias and bOverride_AutoExposureBias. Flag names can't always be formed by putting
// bOverride_ before the value's name: bMobileHQGaussian goes with bOverride_MobileHQGaussian,
// without the second b. AmbientCubemap and WeightedBlendables are registered without a flag.
IMPLEMENT_STRUCT(FPostProcessSettings)
    .Property("bOverride_AutoExposureBias", &FPostProcessSettings::bOverride_AutoExposureBias)
    .Property("AutoExposureBias", &FPostProcessSettings::AutoExposureBias)
    .Property("bOverride_BloomIntensity", &FPostProcessSettings::bOverride_BloomIntensity)
    .Property("BloomIntensity", &FPostProcessSettings::BloomIntensity)
    .Property("bOverride_VignetteIntensity", &FPostProcessSettings::bOverride_VignetteIntensity)
    .Property("VignetteIntensity", &FPostProcessSettings::VignetteIntensity)
    .Property("bOverride_AutoExposureMethod", &FPostProcessSettings::bOverride_AutoExposureMethod)
    .Property("AutoExposureMethod", &FPostProcessSettings::AutoExposureMethod)
    .Property("bOverride_AutoExposureMinBrightness", &FPostProcessSettings::bOverride_AutoExposureMinBrightness)
    .Property("AutoExposureMinBrightness", &FPostProcessSettings::AutoExposureMinBrightness)
    .Property("bOverride_AutoExposureMaxBrightness", &FPostProcessSettings::bOverride_AutoExposureMaxBrightness)
    .Property("AutoExposureMaxBrightness", &FPostProcessSettings::AutoExposureMaxBrightness)
    .Property("bOverride_AutoExposureSpeedUp", &FPostProcessSettings::bOverride_AutoExposureSpeedUp)
    .Property("AutoExposureSpeedUp", &FPostProcessSettings::AutoExposureSpeedUp)
    .Property("bOverride_AutoExposureSpeedDown", &FPostProcessSettings::bOverride_AutoExposureSpeedDown)
    .Property("AutoExposureSpeedDown", &FPostProcessSettings::AutoExposureSpeedDown)
    .Property("bOverride_AutoExposureLowPercent", &FPostProcessSettings::bOverride_AutoExposureLowPercent)
    .Property("AutoExposureLowPercent", &FPostProcessSettings::AutoExposureLowPercent)
    .Property("bOverride_AutoExposureHighPercent", &FPostProcessSettings::bOverride_AutoExposureHighPercent)
    .Property("AutoExposureHighPercent", &FPostProcessSettings::AutoExposureHighPercent)
    .Property("bOverride_HistogramLogMin", &FPostProcessSettings::bOverride_HistogramLogMin)
    .Property("HistogramLogMin", &FPostProcessSettings::HistogramLogMin)
    .Property("bOverride_HistogramLogMax", &FPostProcessSettings::bOverride_HistogramLogMax)
    .Property("HistogramLogMax", &FPostProcessSettings::HistogramLogMax)
    .Property("bOverride_AutoExposureBiasCurve", &FPostProcessSettings::bOverride_AutoExposureBiasCurve)
    .Property("AutoExposureBiasCurve", &FPostProcessSettings::AutoExposureBiasCurve)
    .Property("bOverride_AutoExposureCalibrationConstant", &FPostProcessSettings::bOverride_AutoExposureCalibrationConstant)
    .Property("AutoExposureCalibrationConstant", &FPostProcessSettings::AutoExposureCalibrationConstant)
    .Property("bOverride_SceneColorTint", &FPostProcessSettings::bOverride_SceneColorTint)
    .Property("SceneColorTint", &FPostProcessSettings::SceneColorTint)
    .Property("bOverride_WhiteTemp", &FPostProcessSettings::bOverride_WhiteTemp)
    .Property("WhiteTemp", &FPostProcessSettings::WhiteTemp)
    .Property("bOverride_ColorSaturation", &FPostProcessSettings::bOverride_ColorSaturation)
    .Property("ColorSaturation", &FPostProcessSettings::ColorSaturation)
    .Property("bOverride_ColorGradingIntensity", &FPostProcessSettings::bOverride_ColorGradingIntensity)
    .Property("ColorGradingIntensity", &FPostProcessSettings::ColorGradingIntensity)
    .Property("bOverride_BloomDirtMask", &FPostProcessSettings::bOverride_BloomDirtMask)
    .Property("BloomDirtMask", &FPostProcessSettings::BloomDirtMask)
    .Property("bOverride_BloomConvolutionBufferScale", &FPostProcessSettings::bOverride_BloomConvolutionBufferScale)
    .Property("BloomConvolutionBufferScale", &FPostProcessSettings::BloomConvolutionBufferScale)
    .Property("bOverride_LensFlareTints", &FPostProcessSettings::bOverride_LensFlareTints)
    .Property("bOverride_DepthOfFieldFocalDistance", &FPostProcessSettings::bOverride_DepthOfFieldFocalDistance)
    .Property("DepthOfFieldFocalDistance", &FPostProcessSettings::DepthOfFieldFocalDistance)
    .Property("bOverride_DepthOfFieldBladeCount", &FPostProcessSettings::bOverride_DepthOfFieldBladeCount)
    .Property("DepthOfFieldBladeCount", &FPostProcessSettings::DepthOfFieldBladeCount)
    .Property("bOverride_DepthOfFieldSensorWidth", &FPostProcessSettings::bOverride_DepthOfFieldSensorWidth)
    .Property("DepthOfFieldSensorWidth", &FPostProcessSettings::DepthOfFieldSensorWidth)
    .Property("bOverride_AmbientCubemapIntensity", &FPostProcessSettings::bOverride_AmbientCubemapIntensity)
    .Property("AmbientCubemapIntensity", &FPostProcessSettings::AmbientCubemapIntensity)
    .Property("AmbientCubemap", &FPostProcessSettings::AmbientCubemap)
    .Property("bOverride_MobileHQGaussian", &FPostProcessSettings::bOverride_MobileHQGaussian)
    .Property("bMobileHQGaussian", &FPostProcessSettings::bMobileHQGaussian)
    .Property("bOverride_ScreenPercentage", &FPostProcessSettings::bOverride_ScreenPercentage)
    .Property("ScreenPercentage", &FPostProcessSettings::ScreenPercentage)
    .Property("WeightedBlendables", &FPostProcessSettings::WeightedBlendables);

IMPLEMENT_CLASS(UTextureRenderTarget2D);
// Registered without properties, so the fields CaptureScene reads are set from C++ and not by
// property name.
IMPLEMENT_CLASS(USceneCaptureComponent2D);

void USceneCaptureComponent2D::CaptureScene()
{
    // Without a target the call does nothing, so Captures holds no trace of it and its record
    // count can be lower than the number of calls.
    if (!TextureTarget) return;
    FCaptureRecord Record;
    Record.Target = TextureTarget;
    // An empty list is recorded as it stands, with no fallback to other primitives.
    Record.Primitives = ShowOnlyComponents;
    Record.Source = CaptureSource;
    Record.PostProcess = PostProcessSettings;
    // The transform is read at the moment of the call, so moving the component later doesn't
    // change this record.
    Record.View = GetComponentTransform();
    // Appends without looking for duplicates: two calls with the same state give two records.
    Captures.Add(MoveTemp(Record));
}
