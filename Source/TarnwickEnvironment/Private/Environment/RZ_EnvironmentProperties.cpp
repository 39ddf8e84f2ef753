/*
 * Holds the settings groups an environment is made of and moves them in two steps. Lerp fills a
 * struct with a mix of two others, where Alpha 0 means From and 1 means To; an apply method then
 * copies the struct to a live component or material instance. Neither step starts the other, so
 * blended values stay unseen until an apply runs. Plain numbers as a rule blend evenly, colours go
 * through HSV, and flags, enums and object references switch at the halfway point. Component
 * applies write fields directly and mark the render state dirty once; the sky sphere and staging
 * groups set material parameters by name.
 */
#include "Environment/RZ_EnvironmentProperties.h"

#include "Environment/RZ_SkySphereComponent.h"
#include "Rendering/ExponentialHeightFogComponent.h"

// CPF_Edit opens a field to the editor and CPF_BlueprintVisible to Blueprints. Registration does
// not feed the blend or the apply: a new light field also needs a line in Lerp and in
// WriteBaseFields, or it is not mixed or does not reach the component.
IMPLEMENT_STRUCT(FRZ_BaseLightProperties)
    .Property("Intensity", &ThisStruct::Intensity, CPF_Edit | CPF_BlueprintVisible)
    .Property("IntensityLerpCurve", &ThisStruct::IntensityLerpCurve, CPF_Edit | CPF_BlueprintVisible)
    .Property("LightColor", &ThisStruct::LightColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("IndirectLightingIntensity", &ThisStruct::IndirectLightingIntensity, CPF_Edit | CPF_BlueprintVisible)
    .Property("VolumetricScatteringIntensity", &ThisStruct::VolumetricScatteringIntensity, CPF_Edit | CPF_BlueprintVisible)
    .Property("CastShadows", &ThisStruct::CastShadows, CPF_Edit | CPF_BlueprintVisible);
// The shared light fields come in through Super, so they are registered once with the base struct.
// Only what a directional light adds is listed here.
IMPLEMENT_STRUCT(FRZ_DirectionalLightProperties)
    .Super<FRZ_BaseLightProperties>()
    .Property("SpecularScale", &ThisStruct::SpecularScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("DiffuseScale", &ThisStruct::DiffuseScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShadowResolutionScale", &ThisStruct::ShadowResolutionScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("LightSourceAngle", &ThisStruct::LightSourceAngle, CPF_Edit | CPF_BlueprintVisible)
    .Property("LightFunctionMaterial", &ThisStruct::LightFunctionMaterial, CPF_Edit | CPF_BlueprintVisible)
    .Property("LightFunctionScale", &ThisStruct::LightFunctionScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("IESTexture", &ThisStruct::IESTexture, CPF_Edit | CPF_BlueprintVisible)
    .Property("bUseIESBrightness", &ThisStruct::bUseIESBrightness, CPF_Edit | CPF_BlueprintVisible)
    .Property("IESBrightnessScale", &ThisStruct::IESBrightnessScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("LightFunctionFadeDistance", &ThisStruct::LightFunctionFadeDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("DisabledBrightness", &ThisStruct::DisabledBrightness, CPF_Edit | CPF_BlueprintVisible)
    .Property("LightingChannels", &ThisStruct::LightingChannels, CPF_Edit | CPF_BlueprintVisible)
    .Property("ViewLightingChannels", &ThisStruct::ViewLightingChannels, CPF_Edit | CPF_BlueprintVisible);
// SourceType decides whether the sky light takes its light from the captured scene or from
// Cubemap, so Cubemap and SourceCubemapAngle matter just for the second choice.
IMPLEMENT_STRUCT(FRZ_SkyLightProperties)
    .Super<FRZ_BaseLightProperties>()
    .Property("bRealTimeCapture", &ThisStruct::bRealTimeCapture, CPF_Edit | CPF_BlueprintVisible)
    .Property("SourceType", &ThisStruct::SourceType, CPF_Edit | CPF_BlueprintVisible)
    .Property("Cubemap", &ThisStruct::Cubemap, CPF_Edit | CPF_BlueprintVisible)
    .Property("SourceCubemapAngle", &ThisStruct::SourceCubemapAngle, CPF_Edit | CPF_BlueprintVisible)
    .Property("CubemapResolution", &ThisStruct::CubemapResolution, CPF_Edit | CPF_BlueprintVisible)
    .Property("SkyDistanceThreshold", &ThisStruct::SkyDistanceThreshold, CPF_Edit | CPF_BlueprintVisible)
    .Property("bCaptureEmissiveOnly", &ThisStruct::bCaptureEmissiveOnly, CPF_Edit | CPF_BlueprintVisible)
    .Property("bLowerHemisphereIsBlack", &ThisStruct::bLowerHemisphereIsBlack, CPF_Edit | CPF_BlueprintVisible)
    .Property("LowerHemisphereColor", &ThisStruct::LowerHemisphereColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("OcclusionMaxDistance", &ThisStruct::OcclusionMaxDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("Contrast", &ThisStruct::Contrast, CPF_Edit | CPF_BlueprintVisible)
    .Property("OcclusionExponent", &ThisStruct::OcclusionExponent, CPF_Edit | CPF_BlueprintVisible)
    .Property("MinOcclusion", &ThisStruct::MinOcclusion, CPF_Edit | CPF_BlueprintVisible)
    .Property("OcclusionTint", &ThisStruct::OcclusionTint, CPF_Edit | CPF_BlueprintVisible)
    .Property("bCloudAmbientOcclusion", &ThisStruct::bCloudAmbientOcclusion, CPF_Edit | CPF_BlueprintVisible)
    .Property("CloudAmbientOcclusionStrength", &ThisStruct::CloudAmbientOcclusionStrength, CPF_Edit | CPF_BlueprintVisible)
    .Property("CloudAmbientOcclusionExtent", &ThisStruct::CloudAmbientOcclusionExtent, CPF_Edit | CPF_BlueprintVisible)
    .Property("CloudAmbientOcclusionMapResolutionScale", &ThisStruct::CloudAmbientOcclusionMapResolutionScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("CloudAmbientOcclusionApertureScale", &ThisStruct::CloudAmbientOcclusionApertureScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("OcclusionCombineMode", &ThisStruct::OcclusionCombineMode, CPF_Edit | CPF_BlueprintVisible);
// FogInscatteringLuminance and DirectionalInscatteringLuminance are held as linear colours, so
// their channels can go above 1, unlike those of an 8-bit colour.
IMPLEMENT_STRUCT(FRZ_ExponentialHeightFogProperties)
    .Property("FogDensity", &ThisStruct::FogDensity, CPF_Edit | CPF_BlueprintVisible)
    .Property("FogHeightFalloff", &ThisStruct::FogHeightFalloff, CPF_Edit | CPF_BlueprintVisible)
    .Property("FogInscatteringLuminance", &ThisStruct::FogInscatteringLuminance, CPF_Edit | CPF_BlueprintVisible)
    .Property("SkyAtmosphereAmbientContributionColorScale", &ThisStruct::SkyAtmosphereAmbientContributionColorScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("InscatteringColorCubemap", &ThisStruct::InscatteringColorCubemap, CPF_Edit | CPF_BlueprintVisible)
    .Property("InscatteringColorCubemapAngle", &ThisStruct::InscatteringColorCubemapAngle, CPF_Edit | CPF_BlueprintVisible)
    .Property("InscatteringTextureTint", &ThisStruct::InscatteringTextureTint, CPF_Edit | CPF_BlueprintVisible)
    .Property("FullyDirectionalInscatteringColorDistance", &ThisStruct::FullyDirectionalInscatteringColorDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("NonDirectionalInscatteringColorDistance", &ThisStruct::NonDirectionalInscatteringColorDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("DirectionalInscatteringExponent", &ThisStruct::DirectionalInscatteringExponent, CPF_Edit | CPF_BlueprintVisible)
    .Property("DirectionalInscatteringStartDistance", &ThisStruct::DirectionalInscatteringStartDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("DirectionalInscatteringLuminance", &ThisStruct::DirectionalInscatteringLuminance, CPF_Edit | CPF_BlueprintVisible)
    .Property("FogMaxOpacity", &ThisStruct::FogMaxOpacity, CPF_Edit | CPF_BlueprintVisible)
    .Property("StartDistance", &ThisStruct::StartDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("EndDistance", &ThisStruct::EndDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("FogCutoffDistance", &ThisStruct::FogCutoffDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("bEnableVolumetricFog", &ThisStruct::bEnableVolumetricFog, CPF_Edit | CPF_BlueprintVisible)
    .Property("VolumetricFogScatteringDistribution", &ThisStruct::VolumetricFogScatteringDistribution, CPF_Edit | CPF_BlueprintVisible)
    .Property("VolumetricFogAlbedo", &ThisStruct::VolumetricFogAlbedo, CPF_Edit | CPF_BlueprintVisible)
    .Property("VolumetricFogEmissive", &ThisStruct::VolumetricFogEmissive, CPF_Edit | CPF_BlueprintVisible)
    .Property("VolumetricFogExtinctionScale", &ThisStruct::VolumetricFogExtinctionScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("VolumetricFogDistance", &ThisStruct::VolumetricFogDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("VolumetricFogStartDistance", &ThisStruct::VolumetricFogStartDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("VolumetricFogNearFadeInDistance", &ThisStruct::VolumetricFogNearFadeInDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("VolumetricFogStaticLightingScatteringIntensity", &ThisStruct::VolumetricFogStaticLightingScatteringIntensity, CPF_Edit | CPF_BlueprintVisible)
    .Property("bOverrideLightColorsWithFogInscatteringColors", &ThisStruct::bOverrideLightColorsWithFogInscatteringColors, CPF_Edit | CPF_BlueprintVisible);
// Unreal measures BottomRadius and AtmosphereHeight in kilometres, not in the centimetres used for
// most other lengths in the engine. A value entered as centimetres would make the planet 100000
// times too large.
IMPLEMENT_STRUCT(FRZ_SkyAtmosphereProperties)
    .Property("AtmosphereLightOverrideAngle", &ThisStruct::AtmosphereLightOverrideAngle, CPF_Edit | CPF_BlueprintVisible)
    .Property("TransformMode", &ThisStruct::TransformMode, CPF_Edit | CPF_BlueprintVisible)
    .Property("BottomRadius", &ThisStruct::BottomRadius, CPF_Edit | CPF_BlueprintVisible)
    .Property("GroundAlbedo", &ThisStruct::GroundAlbedo, CPF_Edit | CPF_BlueprintVisible)
    .Property("AtmosphereHeight", &ThisStruct::AtmosphereHeight, CPF_Edit | CPF_BlueprintVisible)
    .Property("MultiScatteringFactor", &ThisStruct::MultiScatteringFactor, CPF_Edit | CPF_BlueprintVisible)
    .Property("TraceSampleCountScale", &ThisStruct::TraceSampleCountScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("RayleighScatteringScale", &ThisStruct::RayleighScatteringScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("RayleighScattering", &ThisStruct::RayleighScattering, CPF_Edit | CPF_BlueprintVisible)
    .Property("RayleighExponentialDistribution", &ThisStruct::RayleighExponentialDistribution, CPF_Edit | CPF_BlueprintVisible)
    .Property("MieScatteringScale", &ThisStruct::MieScatteringScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("MieScattering", &ThisStruct::MieScattering, CPF_Edit | CPF_BlueprintVisible)
    .Property("MieAbsorptionScale", &ThisStruct::MieAbsorptionScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("MieAbsorption", &ThisStruct::MieAbsorption, CPF_Edit | CPF_BlueprintVisible)
    .Property("MieAnisotropy", &ThisStruct::MieAnisotropy, CPF_Edit | CPF_BlueprintVisible)
    .Property("MieExponentialDistribution", &ThisStruct::MieExponentialDistribution, CPF_Edit | CPF_BlueprintVisible)
    .Property("OtherAbsorptionScale", &ThisStruct::OtherAbsorptionScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("OtherAbsorption", &ThisStruct::OtherAbsorption, CPF_Edit | CPF_BlueprintVisible)
    .Property("OtherTentDistribution", &ThisStruct::OtherTentDistribution, CPF_Edit | CPF_BlueprintVisible)
    .Property("SkyLuminanceFactor", &ThisStruct::SkyLuminanceFactor, CPF_Edit | CPF_BlueprintVisible)
    .Property("SkyAndAerialPerspectiveLuminanceFactor", &ThisStruct::SkyAndAerialPerspectiveLuminanceFactor, CPF_Edit | CPF_BlueprintVisible)
    .Property("AerialPespectiveViewDistanceScale", &ThisStruct::AerialPespectiveViewDistanceScale, CPF_Edit | CPF_BlueprintVisible)
    .Property("HeightFogContribution", &ThisStruct::HeightFogContribution, CPF_Edit | CPF_BlueprintVisible)
    .Property("TransmittanceMinLightElevationAngle", &ThisStruct::TransmittanceMinLightElevationAngle, CPF_Edit | CPF_BlueprintVisible)
    .Property("AerialPerspectiveStartDepth", &ThisStruct::AerialPerspectiveStartDepth, CPF_Edit | CPF_BlueprintVisible);
// ScaleClouds is held as a colour because it feeds a vector parameter, unlike ScaleMoon and
// ScaleMoonGlow, which are single numbers.
IMPLEMENT_STRUCT(FRZ_SkySphereMaterialProperties)
    .Property("ContrastShapeClouds", &ThisStruct::ContrastShapeClouds, CPF_Edit | CPF_BlueprintVisible)
    .Property("CoverageClouds", &ThisStruct::CoverageClouds, CPF_Edit | CPF_BlueprintVisible)
    .Property("HueClouds", &ThisStruct::HueClouds, CPF_Edit | CPF_BlueprintVisible)
    .Property("SaturationClouds", &ThisStruct::SaturationClouds, CPF_Edit | CPF_BlueprintVisible)
    .Property("ScaleClouds", &ThisStruct::ScaleClouds, CPF_Edit | CPF_BlueprintVisible)
    .Property("SpeedXAxleClouds", &ThisStruct::SpeedXAxleClouds, CPF_Edit | CPF_BlueprintVisible)
    .Property("SpeedYAxleClouds", &ThisStruct::SpeedYAxleClouds, CPF_Edit | CPF_BlueprintVisible)
    .Property("ThicknessClouds", &ThisStruct::ThicknessClouds, CPF_Edit | CPF_BlueprintVisible)
    .Property("HueWisp", &ThisStruct::HueWisp, CPF_Edit | CPF_BlueprintVisible)
    .Property("SaturationWisp", &ThisStruct::SaturationWisp, CPF_Edit | CPF_BlueprintVisible)
    .Property("SpeedRotationWisp", &ThisStruct::SpeedRotationWisp, CPF_Edit | CPF_BlueprintVisible)
    .Property("ColorMoon", &ThisStruct::ColorMoon, CPF_Edit | CPF_BlueprintVisible)
    .Property("ColorMoonGlow", &ThisStruct::ColorMoonGlow, CPF_Edit | CPF_BlueprintVisible)
    .Property("ScaleMoon", &ThisStruct::ScaleMoon, CPF_Edit | CPF_BlueprintVisible)
    .Property("ScaleMoonGlow", &ThisStruct::ScaleMoonGlow, CPF_Edit | CPF_BlueprintVisible)
    .Property("ColorHorizon", &ThisStruct::ColorHorizon, CPF_Edit | CPF_BlueprintVisible)
    .Property("ColorSky", &ThisStruct::ColorSky, CPF_Edit | CPF_BlueprintVisible)
    .Property("HeightHorizon", &ThisStruct::HeightHorizon, CPF_Edit | CPF_BlueprintVisible)
    .Property("SharpnessHorizon", &ThisStruct::SharpnessHorizon, CPF_Edit | CPF_BlueprintVisible);
// TheatricalStagingMaterial is the one entry that ApplyToMaterial does not send; the others become
// parameters of the same name on a material instance.
IMPLEMENT_STRUCT(FRZ_TheatricalStagingProperties)
    .Property("TheatricalStagingMaterial", &ThisStruct::TheatricalStagingMaterial, CPF_Edit | CPF_BlueprintVisible)
    .Property("AddToMaskDistanceAmount", &ThisStruct::AddToMaskDistanceAmount, CPF_Edit | CPF_BlueprintVisible)
    .Property("BacgroundRemovalAMount", &ThisStruct::BacgroundRemovalAMount, CPF_Edit | CPF_BlueprintVisible)
    .Property("BackgroundDistanceMultiplier", &ThisStruct::BackgroundDistanceMultiplier, CPF_Edit | CPF_BlueprintVisible)
    .Property("BackgroundSubtractDistanceMultiplier", &ThisStruct::BackgroundSubtractDistanceMultiplier, CPF_Edit | CPF_BlueprintVisible)
    .Property("Darken", &ThisStruct::Darken, CPF_Edit | CPF_BlueprintVisible)
    .Property("DarkenBackground", &ThisStruct::DarkenBackground, CPF_Edit | CPF_BlueprintVisible)
    .Property("Distance", &ThisStruct::Distance, CPF_Edit | CPF_BlueprintVisible)
    .Property("DistanceMaskAlpha", &ThisStruct::DistanceMaskAlpha, CPF_Edit | CPF_BlueprintVisible)
    .Property("DistancePower", &ThisStruct::DistancePower, CPF_Edit | CPF_BlueprintVisible)
    .Property("FinalMask", &ThisStruct::FinalMask, CPF_Edit | CPF_BlueprintVisible)
    .Property("MaxDistanceDarkClamp", &ThisStruct::MaxDistanceDarkClamp, CPF_Edit | CPF_BlueprintVisible)
    .Property("MultiplyMaskDistanceAmount", &ThisStruct::MultiplyMaskDistanceAmount, CPF_Edit | CPF_BlueprintVisible)
    .Property("PowBackgroundDark", &ThisStruct::PowBackgroundDark, CPF_Edit | CPF_BlueprintVisible)
    .Property("BackgroundColor", &ThisStruct::BackgroundColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("BackStagingColor", &ThisStruct::BackStagingColor, CPF_Edit | CPF_BlueprintVisible);

namespace
{
float LerpLinear(float From, float To, float Alpha) { return From + (To - From) * Alpha; }
FVector LerpLinear(const FVector& From, const FVector& To, float Alpha) { return From + (To - From) * static_cast<double>(Alpha); }
// Mixing goes through hue, saturation and value, and the hue takes the shorter way round the
// wheel. Red at 0 degrees and blue at 240 meet halfway at 300, a full magenta, where a plain RGB
// mix would give a darker purple.
FLinearColor LerpColor(const FLinearColor& From, const FLinearColor& To, float Alpha) { return FLinearColor::LerpUsingHSV(From, To, Alpha); }
// For values with no sensible in-between, such as flags, enums and pointers. Alpha 0.49 still
// gives From and 0.5 already gives To. A cycle entry with its centre in the middle yields weights
// from 0.5 to 1, so in such a blend these values come from the covering entry's preset for its
// whole span and change at its border.
template <typename T>
T LerpSwitch(const T& From, const T& To, float Alpha)
{
    return Alpha >= 0.5f ? To : From;
}

// Null is tested first, so callers can hand over a failed Cast directly. A component on its way
// out is refused as well, which keeps the applies from writing to it and asking for a render
// update during teardown.
bool IsLive(const UActorComponent* Component) { return Component && !Component->IsBeingDestroyed(); }

// Parameter names are made once: FName construction looks the text up each time.
struct FSkySphereParameterNames
{
    // The text must equal the parameter name in the sky material, spaces and hyphens included;
    // upper and lower case do not matter to FName. A value sent under a name the material lacks
    // has no effect on the picture. Rename a parameter in the material and in this text together.
    FName ContrastShapeClouds{TEXT("Contrast Shape Clouds")};
    FName CoverageClouds{TEXT("Coverage Clouds")};
    FName HueClouds{TEXT("Hue Clouds")};
    FName SaturationClouds{TEXT("Saturation Clouds")};
    FName ScaleClouds{TEXT("Scale Clouds")};
    FName SpeedXAxleClouds{TEXT("Speed X-Axle Clouds")};
    FName SpeedYAxleClouds{TEXT("Speed Y-Axle Clouds")};
    FName ThicknessClouds{TEXT("Thickness Clouds")};
    FName HueWisp{TEXT("Hue Wisp")};
    FName SaturationWisp{TEXT("Saturation Wisp")};
    FName SpeedRotationWisp{TEXT("Speed Rotation Wisp")};
    FName ColorMoon{TEXT("Color Moon")};
    FName ColorMoonGlow{TEXT("Color Moon Glow")};
    FName ScaleMoon{TEXT("Scale Moon")};
    FName ScaleMoonGlow{TEXT("Scale Moon Glow")};
    FName ColorHorizon{TEXT("Color Horizon")};
    FName ColorSky{TEXT("Color Sky")};
    FName HeightHorizon{TEXT("Height Horizon")};
    FName SharpnessHorizon{TEXT("Sharpness Horizion")};
    // These two have no matching field in FRZ_SkySphereMaterialProperties; their values are
    // computed from the rotation at apply time.
    FName XPositionMoon{TEXT("X-Position Moon")};
    FName YPositionMoon{TEXT("Y-Position Moon")};
};

// Here the parameter names have the same text as the fields, with no spaces, unlike those of the
// sky sphere. The struct is built once, inside ApplyToMaterial.
struct FStagingParameterNames
{
    FName AddToMaskDistanceAmount{TEXT("AddToMaskDistanceAmount")};
    // Spelt as in the field and in the registered property. The lookup goes by this text, so a
    // spelling changed here alone would address a different parameter.
    FName BacgroundRemovalAMount{TEXT("BacgroundRemovalAMount")};
    FName BackgroundDistanceMultiplier{TEXT("BackgroundDistanceMultiplier")};
    FName BackgroundSubtractDistanceMultiplier{TEXT("BackgroundSubtractDistanceMultiplier")};
    FName Darken{TEXT("Darken")};
    FName DarkenBackground{TEXT("DarkenBackground")};
    FName Distance{TEXT("Distance")};
    FName DistanceMaskAlpha{TEXT("DistanceMaskAlpha")};
    FName DistancePower{TEXT("DistancePower")};
    FName FinalMask{TEXT("FinalMask")};
    FName MaxDistanceDarkClamp{TEXT("MaxDistanceDarkClamp")};
    FName MultiplyMaskDistanceAmount{TEXT("MultiplyMaskDistanceAmount")};
    FName PowBackgroundDark{TEXT("PowBackgroundDark")};
    FName BackgroundColor{TEXT("BackgroundColor")};
    FName BackStagingColor{TEXT("BackStagingColor")};
};
}

// ---- Lights ----

void FRZ_BaseLightProperties::WriteBaseFields(ULightComponentBase& Component) const
{
    // Copies without marking the render state dirty. The callers do that after their own fields
    // are in place, so one apply asks for one render update rather than one per field. A new
    // caller has to do the same, or the renderer keeps the old values.
    Component.Intensity = Intensity;
    // The component stores an 8-bit sRGB colour, so channels above 1 are cut off and small steps
    // are rounded. Brightness therefore belongs in Intensity, not in an over-bright LightColor.
    Component.LightColor = LightColor.ToFColorSRGB();
    Component.IndirectLightingIntensity = IndirectLightingIntensity;
    Component.VolumetricScatteringIntensity = VolumetricScatteringIntensity;
    Component.CastShadows = CastShadows;
}

// Works on any light component but carries the shared fields only; the light structs that extend
// this one bring their own version for the rest.
void FRZ_BaseLightProperties::ApplyToComponent(ULightComponentBase* Component) const
{
    if (!IsLive(Component)) return;
    WriteBaseFields(*Component);
    // The fields were written straight into the component, so the renderer has to be told. The
    // engine rebuilds the render state later, in its end-of-frame update.
    Component->MarkRenderStateDirty();
}

// Each field is computed from the same field of the inputs, so the target may be one of the inputs
// itself.
void FRZ_BaseLightProperties::Lerp(const FRZ_BaseLightProperties& From, const FRZ_BaseLightProperties& To, float Alpha)
{
    // The curve comes from the struct being filled, not from From or To; in a cycle blend that is
    // the environment actor's own curve. It bends the intensity alone: if it returns 0.1 at Alpha
    // 0.25, a blend from 0 to 10 gives 1 instead of 2.5, while the colour still uses 0.25. Without
    // a curve the intensity is linear too.
    const float IntensityAlpha = IntensityLerpCurve ? IntensityLerpCurve->GetFloatValue(Alpha) : Alpha;
    Intensity = LerpLinear(From.Intensity, To.Intensity, IntensityAlpha);
    // Both inputs are still linear colours here; the rounding to 8 bits happens at apply time, so
    // repeated blends lose nothing to it.
    LightColor = LerpColor(From.LightColor, To.LightColor, Alpha);
    IndirectLightingIntensity = LerpLinear(From.IndirectLightingIntensity, To.IndirectLightingIntensity, Alpha);
    VolumetricScatteringIntensity = LerpLinear(From.VolumetricScatteringIntensity, To.VolumetricScatteringIntensity, Alpha);
    CastShadows = LerpSwitch(From.CastShadows, To.CastShadows, Alpha);
}

// A light reaches just those objects that share a channel with it. A new struct starts on channels
// 0 and 1, so objects in either one are lit by it.
FRZ_DirectionalLightProperties::FRZ_DirectionalLightProperties()
{
    LightingChannels.bChannel0 = true;
    LightingChannels.bChannel1 = true;
    LightingChannels.bChannel2 = false;
}

// Takes the base light type and narrows it by Cast, so any other kind of light, as well as null,
// is left untouched.
void FRZ_DirectionalLightProperties::ApplyToComponent(ULightComponentBase* Component) const
{
    UDirectionalLightComponent* Light = Cast<UDirectionalLightComponent>(Component);
    if (!IsLive(Light)) return;
    // The base ApplyToComponent is not called, since it would mark the render state dirty a first
    // time before the fields below are written.
    WriteBaseFields(*Light);
    Light->SpecularScale = SpecularScale;
    Light->DiffuseScale = DiffuseScale;
    Light->ShadowResolutionScale = ShadowResolutionScale;
    Light->LightSourceAngle = LightSourceAngle;
    // Copied even when null, so a preset without a light function takes the old one off the light.
    // The same goes for IESTexture.
    Light->LightFunctionMaterial = LightFunctionMaterial;
    Light->LightFunctionScale = LightFunctionScale;
    Light->IESTexture = IESTexture;
    Light->bUseIESBrightness = bUseIESBrightness;
    Light->IESBrightnessScale = IESBrightnessScale;
    Light->LightFunctionFadeDistance = LightFunctionFadeDistance;
    Light->DisabledBrightness = DisabledBrightness;
    Light->LightingChannels = LightingChannels;
    Light->ViewLightingChannels = ViewLightingChannels;
    Light->MarkRenderStateDirty();
}

void FRZ_DirectionalLightProperties::Lerp(const FRZ_DirectionalLightProperties& From, const FRZ_DirectionalLightProperties& To, float Alpha)
{
    // From and To are passed on as their base part. The call covers intensity, colour, scattering
    // and shadows, and it is where the intensity curve takes effect; without it those fields would
    // keep the values of an earlier blend.
    FRZ_BaseLightProperties::Lerp(From, To, Alpha);
    SpecularScale = LerpLinear(From.SpecularScale, To.SpecularScale, Alpha);
    DiffuseScale = LerpLinear(From.DiffuseScale, To.DiffuseScale, Alpha);
    ShadowResolutionScale = LerpLinear(From.ShadowResolutionScale, To.ShadowResolutionScale, Alpha);
    // The angle sets how wide the light source looks, so blending it softens or sharpens shadow
    // edges gradually.
    LightSourceAngle = LerpLinear(From.LightSourceAngle, To.LightSourceAngle, Alpha);
    // The material jumps at the halfway point while LightFunctionScale and
    // LightFunctionFadeDistance blend on, so the new material first appears with mixed values.
    LightFunctionMaterial = LerpSwitch(From.LightFunctionMaterial, To.LightFunctionMaterial, Alpha);
    LightFunctionScale = LerpLinear(From.LightFunctionScale, To.LightFunctionScale, Alpha);
    IESTexture = LerpSwitch(From.IESTexture, To.IESTexture, Alpha);
    IESBrightnessScale = LerpLinear(From.IESBrightnessScale, To.IESBrightnessScale, Alpha);
    LightFunctionFadeDistance = LerpLinear(From.LightFunctionFadeDistance, To.LightFunctionFadeDistance, Alpha);
    DisabledBrightness = LerpLinear(From.DisabledBrightness, To.DisabledBrightness, Alpha);
    // The channel flags change over as a set, so the light is always on a combination that one of
    // the presets holds.
    LightingChannels = LerpSwitch(From.LightingChannels, To.LightingChannels, Alpha);
    ViewLightingChannels = LerpSwitch(From.ViewLightingChannels, To.ViewLightingChannels, Alpha);
}

void FRZ_SkyLightProperties::ApplyToComponent(ULightComponentBase* Component) const
{
    USkyLightComponent* Light = Cast<USkyLightComponent>(Component);
    if (!IsLive(Light)) return;
    WriteBaseFields(*Light);
    Light->bRealTimeCapture = bRealTimeCapture;
    Light->SourceType = SourceType;
    Light->Cubemap = Cubemap;
    Light->SourceCubemapAngle = SourceCubemapAngle;
    Light->CubemapResolution = CubemapResolution;
    Light->SkyDistanceThreshold = SkyDistanceThreshold;
    Light->bCaptureEmissiveOnly = bCaptureEmissiveOnly;
    Light->bLowerHemisphereIsBlack = bLowerHemisphereIsBlack;
    Light->LowerHemisphereColor = LowerHemisphereColor;
    Light->OcclusionMaxDistance = OcclusionMaxDistance;
    Light->Contrast = Contrast;
    Light->OcclusionExponent = OcclusionExponent;
    Light->MinOcclusion = MinOcclusion;
    // Stored as an 8-bit colour on the component, while LowerHemisphereColor stays linear and
    // keeps channels above 1.
    Light->OcclusionTint = OcclusionTint.ToFColorSRGB();
    Light->bCloudAmbientOcclusion = bCloudAmbientOcclusion;
    Light->CloudAmbientOcclusionStrength = CloudAmbientOcclusionStrength;
    Light->CloudAmbientOcclusionExtent = CloudAmbientOcclusionExtent;
    Light->CloudAmbientOcclusionMapResolutionScale = CloudAmbientOcclusionMapResolutionScale;
    Light->CloudAmbientOcclusionApertureScale = CloudAmbientOcclusionApertureScale;
    Light->OcclusionCombineMode = OcclusionCombineMode;
    Light->MarkRenderStateDirty();
}

void FRZ_SkyLightProperties::Lerp(const FRZ_SkyLightProperties& From, const FRZ_SkyLightProperties& To, float Alpha)
{
    FRZ_BaseLightProperties::Lerp(From, To, Alpha);
    // Real-time capture cannot be half on, so it changes in one step along with the source type
    // and the cubemap below, all at Alpha 0.5. That way SourceType and Cubemap come from the same
    // preset at any Alpha.
    bRealTimeCapture = LerpSwitch(From.bRealTimeCapture, To.bRealTimeCapture, Alpha);
    SourceType = LerpSwitch(From.SourceType, To.SourceType, Alpha);
    Cubemap = LerpSwitch(From.Cubemap, To.Cubemap, Alpha);
    SourceCubemapAngle = LerpLinear(From.SourceCubemapAngle, To.SourceCubemapAngle, Alpha);
    // A resolution, though a number, is switched: halfway between 128 and 512 lies 320, which is
    // not a power of two as cubemap sizes should be.
    CubemapResolution = LerpSwitch(From.CubemapResolution, To.CubemapResolution, Alpha);
    SkyDistanceThreshold = LerpLinear(From.SkyDistanceThreshold, To.SkyDistanceThreshold, Alpha);
    bCaptureEmissiveOnly = LerpSwitch(From.bCaptureEmissiveOnly, To.bCaptureEmissiveOnly, Alpha);
    // The flag jumps while LowerHemisphereColor blends, so the colour in use just after the jump
    // is still a mix of both presets.
    bLowerHemisphereIsBlack = LerpSwitch(From.bLowerHemisphereIsBlack, To.bLowerHemisphereIsBlack, Alpha);
    LowerHemisphereColor = LerpColor(From.LowerHemisphereColor, To.LowerHemisphereColor, Alpha);
    OcclusionMaxDistance = LerpLinear(From.OcclusionMaxDistance, To.OcclusionMaxDistance, Alpha);
    Contrast = LerpLinear(From.Contrast, To.Contrast, Alpha);
    OcclusionExponent = LerpLinear(From.OcclusionExponent, To.OcclusionExponent, Alpha);
    MinOcclusion = LerpLinear(From.MinOcclusion, To.MinOcclusion, Alpha);
    OcclusionTint = LerpColor(From.OcclusionTint, To.OcclusionTint, Alpha);
    // Cloud occlusion turns on or off in one step, and its strength below blends whether or not
    // the flag is set. For a smooth fade, both presets need the flag on, with a strength of 0 on
    // one side.
    bCloudAmbientOcclusion = LerpSwitch(From.bCloudAmbientOcclusion, To.bCloudAmbientOcclusion, Alpha);
    CloudAmbientOcclusionStrength = LerpLinear(From.CloudAmbientOcclusionStrength, To.CloudAmbientOcclusionStrength, Alpha);
    CloudAmbientOcclusionExtent = LerpLinear(From.CloudAmbientOcclusionExtent, To.CloudAmbientOcclusionExtent, Alpha);
    CloudAmbientOcclusionMapResolutionScale =
        LerpLinear(From.CloudAmbientOcclusionMapResolutionScale, To.CloudAmbientOcclusionMapResolutionScale, Alpha);
    CloudAmbientOcclusionApertureScale = LerpLinear(From.CloudAmbientOcclusionApertureScale, To.CloudAmbientOcclusionApertureScale, Alpha);
    OcclusionCombineMode = LerpSwitch(From.OcclusionCombineMode, To.OcclusionCombineMode, Alpha);
}

// ---- Fog ----

void FRZ_ExponentialHeightFogProperties::Lerp(const FRZ_ExponentialHeightFogProperties& From, const FRZ_ExponentialHeightFogProperties& To,
                                              float Alpha)
{
    // Unlike the other property blends, this one limits Alpha itself, so the fog does not run past
    // either preset: an Alpha of 1.2 acts as 1 and -0.3 as 0. Density and distances stay between
    // those of the two inputs.
    Alpha = FMath::Clamp(Alpha, 0.0f, 1.0f);
    FogDensity = LerpLinear(From.FogDensity, To.FogDensity, Alpha);
    FogHeightFalloff = LerpLinear(From.FogHeightFalloff, To.FogHeightFalloff, Alpha);
    FogInscatteringLuminance = LerpColor(From.FogInscatteringLuminance, To.FogInscatteringLuminance, Alpha);
    SkyAtmosphereAmbientContributionColorScale =
        LerpColor(From.SkyAtmosphereAmbientContributionColorScale, To.SkyAtmosphereAmbientContributionColorScale, Alpha);
    // The swap at Alpha 0.5 happens under an angle and a tint that are midway between the presets.
    InscatteringColorCubemap = LerpSwitch(From.InscatteringColorCubemap, To.InscatteringColorCubemap, Alpha);
    InscatteringColorCubemapAngle = LerpLinear(From.InscatteringColorCubemapAngle, To.InscatteringColorCubemapAngle, Alpha);
    InscatteringTextureTint = LerpColor(From.InscatteringTextureTint, To.InscatteringTextureTint, Alpha);
    FullyDirectionalInscatteringColorDistance =
        LerpLinear(From.FullyDirectionalInscatteringColorDistance, To.FullyDirectionalInscatteringColorDistance, Alpha);
    NonDirectionalInscatteringColorDistance =
        LerpLinear(From.NonDirectionalInscatteringColorDistance, To.NonDirectionalInscatteringColorDistance, Alpha);
    // The exponent sets how tightly the glow gathers around the light direction, so the glow
    // widens or narrows step by step during the blend.
    DirectionalInscatteringExponent = LerpLinear(From.DirectionalInscatteringExponent, To.DirectionalInscatteringExponent, Alpha);
    DirectionalInscatteringStartDistance = LerpLinear(From.DirectionalInscatteringStartDistance, To.DirectionalInscatteringStartDistance, Alpha);
    DirectionalInscatteringLuminance = LerpColor(From.DirectionalInscatteringLuminance, To.DirectionalInscatteringLuminance, Alpha);
    FogMaxOpacity = LerpLinear(From.FogMaxOpacity, To.FogMaxOpacity, Alpha);
    StartDistance = LerpLinear(From.StartDistance, To.StartDistance, Alpha);
    EndDistance = LerpLinear(From.EndDistance, To.EndDistance, Alpha);
    FogCutoffDistance = LerpLinear(From.FogCutoffDistance, To.FogCutoffDistance, Alpha);
    // Volumetric fog comes on in one step, yet its settings below blend for every Alpha, so they
    // already hold their mixed values when it appears.
    bEnableVolumetricFog = LerpSwitch(From.bEnableVolumetricFog, To.bEnableVolumetricFog, Alpha);
    VolumetricFogScatteringDistribution = LerpLinear(From.VolumetricFogScatteringDistribution, To.VolumetricFogScatteringDistribution, Alpha);
    VolumetricFogAlbedo = LerpColor(From.VolumetricFogAlbedo, To.VolumetricFogAlbedo, Alpha);
    VolumetricFogEmissive = LerpColor(From.VolumetricFogEmissive, To.VolumetricFogEmissive, Alpha);
    VolumetricFogExtinctionScale = LerpLinear(From.VolumetricFogExtinctionScale, To.VolumetricFogExtinctionScale, Alpha);
    VolumetricFogDistance = LerpLinear(From.VolumetricFogDistance, To.VolumetricFogDistance, Alpha);
    VolumetricFogStartDistance = LerpLinear(From.VolumetricFogStartDistance, To.VolumetricFogStartDistance, Alpha);
    VolumetricFogNearFadeInDistance = LerpLinear(From.VolumetricFogNearFadeInDistance, To.VolumetricFogNearFadeInDistance, Alpha);
    VolumetricFogStaticLightingScatteringIntensity =
        LerpLinear(From.VolumetricFogStaticLightingScatteringIntensity, To.VolumetricFogStaticLightingScatteringIntensity, Alpha);
    bOverrideLightColorsWithFogInscatteringColors =
        LerpSwitch(From.bOverrideLightColorsWithFogInscatteringColors, To.bOverrideLightColorsWithFogInscatteringColors, Alpha);
}

void FRZ_ExponentialHeightFogProperties::ApplyToComponent(UExponentialHeightFogComponent* Component) const
{
    if (!IsLive(Component)) return;
    UExponentialHeightFogComponent& Fog = *Component;
    Fog.FogDensity = FogDensity;
    Fog.FogHeightFalloff = FogHeightFalloff;
    // This is the value that GetFogInscatteringColor reads back, so Blueprints see the colour of
    // the last apply, not of the last blend.
    Fog.FogInscatteringLuminance = FogInscatteringLuminance;
    Fog.SkyAtmosphereAmbientContributionColorScale = SkyAtmosphereAmbientContributionColorScale;
    Fog.InscatteringColorCubemap = InscatteringColorCubemap;
    Fog.InscatteringColorCubemapAngle = InscatteringColorCubemapAngle;
    Fog.InscatteringTextureTint = InscatteringTextureTint;
    Fog.FullyDirectionalInscatteringColorDistance = FullyDirectionalInscatteringColorDistance;
    Fog.NonDirectionalInscatteringColorDistance = NonDirectionalInscatteringColorDistance;
    Fog.DirectionalInscatteringExponent = DirectionalInscatteringExponent;
    Fog.DirectionalInscatteringStartDistance = DirectionalInscatteringStartDistance;
    Fog.DirectionalInscatteringLuminance = DirectionalInscatteringLuminance;
    Fog.FogMaxOpacity = FogMaxOpacity;
    Fog.StartDistance = StartDistance;
    Fog.EndDistance = EndDistance;
    Fog.FogCutoffDistance = FogCutoffDistance;
    Fog.bEnableVolumetricFog = bEnableVolumetricFog;
    Fog.VolumetricFogScatteringDistribution = VolumetricFogScatteringDistribution;
    // The albedo is narrowed to an 8-bit sRGB colour and its channels end at 1, in keeping with a
    // share of scattered light. The emissive colour next to it stays linear, since emitted light
    // may be brighter than 1.
    Fog.VolumetricFogAlbedo = VolumetricFogAlbedo.ToFColorSRGB();
    Fog.VolumetricFogEmissive = VolumetricFogEmissive;
    Fog.VolumetricFogExtinctionScale = VolumetricFogExtinctionScale;
    Fog.VolumetricFogDistance = VolumetricFogDistance;
    Fog.VolumetricFogStartDistance = VolumetricFogStartDistance;
    Fog.VolumetricFogNearFadeInDistance = VolumetricFogNearFadeInDistance;
    Fog.VolumetricFogStaticLightingScatteringIntensity = VolumetricFogStaticLightingScatteringIntensity;
    Fog.bOverrideLightColorsWithFogInscatteringColors = bOverrideLightColorsWithFogInscatteringColors;
    // Direct writes bypass the engine's setters, so this call stands in for the updates those
    // would make, once for the whole set of fields.
    Fog.MarkRenderStateDirty();
}

// ---- Atmosphere ----

void FRZ_SkyAtmosphereProperties::Lerp(const FRZ_SkyAtmosphereProperties& From, const FRZ_SkyAtmosphereProperties& To, float Alpha)
{
    // No limit is put on Alpha in this blend. A negative one could push a radius, a height or a
    // scale outside what the two presets hold, so callers have to stay within 0 to 1.
    AtmosphereLightOverrideAngle = LerpLinear(From.AtmosphereLightOverrideAngle, To.AtmosphereLightOverrideAngle, Alpha);
    TransformMode = LerpSwitch(From.TransformMode, To.TransformMode, Alpha);
    // Radius and AtmosphereHeight blend side by side, so the top of the atmosphere moves with
    // their sum: 6360 with 60 and 6400 with 100 give 6380 with 80 at the half.
    BottomRadius = LerpLinear(From.BottomRadius, To.BottomRadius, Alpha);
    GroundAlbedo = LerpColor(From.GroundAlbedo, To.GroundAlbedo, Alpha);
    AtmosphereHeight = LerpLinear(From.AtmosphereHeight, To.AtmosphereHeight, Alpha);
    MultiScatteringFactor = LerpLinear(From.MultiScatteringFactor, To.MultiScatteringFactor, Alpha);
    TraceSampleCountScale = LerpLinear(From.TraceSampleCountScale, To.TraceSampleCountScale, Alpha);
    RayleighScatteringScale = LerpLinear(From.RayleighScatteringScale, To.RayleighScatteringScale, Alpha);
    // Scattering coefficients are kept as colours, one channel each for red, green and blue, and
    // the separate scale carries the overall strength. Scale and colour blend apart from each
    // other.
    RayleighScattering = LerpColor(From.RayleighScattering, To.RayleighScattering, Alpha);
    RayleighExponentialDistribution = LerpLinear(From.RayleighExponentialDistribution, To.RayleighExponentialDistribution, Alpha);
    MieScatteringScale = LerpLinear(From.MieScatteringScale, To.MieScatteringScale, Alpha);
    MieScattering = LerpColor(From.MieScattering, To.MieScattering, Alpha);
    MieAbsorptionScale = LerpLinear(From.MieAbsorptionScale, To.MieAbsorptionScale, Alpha);
    MieAbsorption = LerpColor(From.MieAbsorption, To.MieAbsorption, Alpha);
    MieAnisotropy = LerpLinear(From.MieAnisotropy, To.MieAnisotropy, Alpha);
    MieExponentialDistribution = LerpLinear(From.MieExponentialDistribution, To.MieExponentialDistribution, Alpha);
    OtherAbsorptionScale = LerpLinear(From.OtherAbsorptionScale, To.OtherAbsorptionScale, Alpha);
    OtherAbsorption = LerpColor(From.OtherAbsorption, To.OtherAbsorption, Alpha);
    // A tent is described by several linked numbers, so the struct is taken whole from one preset.
    // The absorbing layer's shape jumps at Alpha 0.5, while its strength and colour above blend.
    OtherTentDistribution = LerpSwitch(From.OtherTentDistribution, To.OtherTentDistribution, Alpha);
    SkyLuminanceFactor = LerpColor(From.SkyLuminanceFactor, To.SkyLuminanceFactor, Alpha);
    SkyAndAerialPerspectiveLuminanceFactor = LerpColor(From.SkyAndAerialPerspectiveLuminanceFactor, To.SkyAndAerialPerspectiveLuminanceFactor, Alpha);
    AerialPespectiveViewDistanceScale = LerpLinear(From.AerialPespectiveViewDistanceScale, To.AerialPespectiveViewDistanceScale, Alpha);
    HeightFogContribution = LerpLinear(From.HeightFogContribution, To.HeightFogContribution, Alpha);
    TransmittanceMinLightElevationAngle = LerpLinear(From.TransmittanceMinLightElevationAngle, To.TransmittanceMinLightElevationAngle, Alpha);
    AerialPerspectiveStartDepth = LerpLinear(From.AerialPerspectiveStartDepth, To.AerialPerspectiveStartDepth, Alpha);
}

void FRZ_SkyAtmosphereProperties::ApplyToComponent(USkyAtmosphereComponent* Component) const
{
    if (!IsLive(Component)) return;
    USkyAtmosphereComponent& Sky = *Component;
    Sky.TransformMode = TransformMode;
    Sky.BottomRadius = BottomRadius;
    // The one colour in this group that the component keeps as 8 bits; the scattering, absorption
    // and luminance colours below are passed on linear.
    Sky.GroundAlbedo = GroundAlbedo.ToFColorSRGB();
    Sky.AtmosphereHeight = AtmosphereHeight;
    Sky.MultiScatteringFactor = MultiScatteringFactor;
    Sky.TraceSampleCountScale = TraceSampleCountScale;
    Sky.RayleighScatteringScale = RayleighScatteringScale;
    Sky.RayleighScattering = RayleighScattering;
    Sky.RayleighExponentialDistribution = RayleighExponentialDistribution;
    Sky.MieScatteringScale = MieScatteringScale;
    Sky.MieScattering = MieScattering;
    Sky.MieAbsorptionScale = MieAbsorptionScale;
    Sky.MieAbsorption = MieAbsorption;
    Sky.MieAnisotropy = MieAnisotropy;
    Sky.MieExponentialDistribution = MieExponentialDistribution;
    Sky.OtherAbsorptionScale = OtherAbsorptionScale;
    Sky.OtherAbsorption = OtherAbsorption;
    Sky.OtherTentDistribution = OtherTentDistribution;
    Sky.SkyLuminanceFactor = SkyLuminanceFactor;
    Sky.SkyAndAerialPerspectiveLuminanceFactor = SkyAndAerialPerspectiveLuminanceFactor;
    Sky.AerialPespectiveViewDistanceScale = AerialPespectiveViewDistanceScale;
    Sky.HeightFogContribution = HeightFogContribution;
    Sky.TransmittanceMinLightElevationAngle = TransmittanceMinLightElevationAngle;
    Sky.AerialPerspectiveStartDepth = AerialPerspectiveStartDepth;
    // Nothing above compares new values with old ones, so the render state is marked for a rebuild
    // on each apply, even when no value has changed. Frequent calls carry that cost.
    Sky.MarkRenderStateDirty();
}

// ---- Sky sphere ----

void FRZ_SkySphereMaterialProperties::Lerp(const FRZ_SkySphereMaterialProperties& From, const FRZ_SkySphereMaterialProperties& To, float Alpha)
{
    // Fills parameter values only. The sky material instance is reached later through
    // ApplySkySphereMaterialProperties, which takes this struct as its input.
    ContrastShapeClouds = LerpLinear(From.ContrastShapeClouds, To.ContrastShapeClouds, Alpha);
    CoverageClouds = LerpLinear(From.CoverageClouds, To.CoverageClouds, Alpha);
    HueClouds = LerpLinear(From.HueClouds, To.HueClouds, Alpha);
    SaturationClouds = LerpLinear(From.SaturationClouds, To.SaturationClouds, Alpha);
    ScaleClouds = LerpColor(From.ScaleClouds, To.ScaleClouds, Alpha);
    SpeedXAxleClouds = LerpLinear(From.SpeedXAxleClouds, To.SpeedXAxleClouds, Alpha);
    SpeedYAxleClouds = LerpLinear(From.SpeedYAxleClouds, To.SpeedYAxleClouds, Alpha);
    ThicknessClouds = LerpLinear(From.ThicknessClouds, To.ThicknessClouds, Alpha);
    HueWisp = LerpLinear(From.HueWisp, To.HueWisp, Alpha);
    SaturationWisp = LerpLinear(From.SaturationWisp, To.SaturationWisp, Alpha);
    SpeedRotationWisp = LerpLinear(From.SpeedRotationWisp, To.SpeedRotationWisp, Alpha);
    ColorMoon = LerpColor(From.ColorMoon, To.ColorMoon, Alpha);
    ColorMoonGlow = LerpColor(From.ColorMoonGlow, To.ColorMoonGlow, Alpha);
    ScaleMoon = LerpLinear(From.ScaleMoon, To.ScaleMoon, Alpha);
    ScaleMoonGlow = LerpLinear(From.ScaleMoonGlow, To.ScaleMoonGlow, Alpha);
    ColorHorizon = LerpColor(From.ColorHorizon, To.ColorHorizon, Alpha);
    ColorSky = LerpColor(From.ColorSky, To.ColorSky, Alpha);
    HeightHorizon = LerpLinear(From.HeightHorizon, To.HeightHorizon, Alpha);
    SharpnessHorizon = LerpLinear(From.SharpnessHorizon, To.SharpnessHorizon, Alpha);
}

// Needs a sky sphere whose dynamic material instance already exists. Without one the call returns
// with nothing set, and the values are not kept for later, so it has to be called again once the
// instance is made.
void ApplySkySphereMaterialProperties(URZ_SkySphereComponent* SkySphere, const FRZ_SkySphereMaterialProperties& Properties,
                                      const FRotator& Rotation)
{
    UMaterialInstanceDynamic* Material = SkySphere ? SkySphere->DynamicMaterialInstance.Get() : nullptr;
    if (!Material) return;
    // Built on the first call that has a material and then kept for the life of the program. Later
    // calls reuse the names, so an update each frame does no text lookups.
    static const FSkySphereParameterNames Names;
    Material->SetScalarParameterValue(Names.ContrastShapeClouds, Properties.ContrastShapeClouds);
    Material->SetScalarParameterValue(Names.CoverageClouds, Properties.CoverageClouds);
    Material->SetScalarParameterValue(Names.HueClouds, Properties.HueClouds);
    Material->SetScalarParameterValue(Names.SaturationClouds, Properties.SaturationClouds);
    // Sent as a vector because ScaleClouds has a value per channel; a scalar call would go to a
    // different kind of parameter.
    Material->SetVectorParameterValue(Names.ScaleClouds, Properties.ScaleClouds);
    Material->SetScalarParameterValue(Names.SpeedXAxleClouds, Properties.SpeedXAxleClouds);
    Material->SetScalarParameterValue(Names.SpeedYAxleClouds, Properties.SpeedYAxleClouds);
    Material->SetScalarParameterValue(Names.ThicknessClouds, Properties.ThicknessClouds);
    Material->SetScalarParameterValue(Names.HueWisp, Properties.HueWisp);
    Material->SetScalarParameterValue(Names.SaturationWisp, Properties.SaturationWisp);
    Material->SetScalarParameterValue(Names.SpeedRotationWisp, Properties.SpeedRotationWisp);
    Material->SetVectorParameterValue(Names.ColorMoon, Properties.ColorMoon);
    Material->SetVectorParameterValue(Names.ColorMoonGlow, Properties.ColorMoonGlow);
    Material->SetScalarParameterValue(Names.ScaleMoon, Properties.ScaleMoon);
    Material->SetScalarParameterValue(Names.ScaleMoonGlow, Properties.ScaleMoonGlow);
    Material->SetVectorParameterValue(Names.ColorHorizon, Properties.ColorHorizon);
    Material->SetVectorParameterValue(Names.ColorSky, Properties.ColorSky);
    Material->SetScalarParameterValue(Names.HeightHorizon, Properties.HeightHorizon);
    Material->SetScalarParameterValue(Names.SharpnessHorizon, Properties.SharpnessHorizon);
    // The moon stands opposite the sun's turn; its height follows the atmosphere's light angle.
    const float Turn = static_cast<float>(Rotation.Yaw) / 360.0f - 0.5f;
    // The result is Yaw / 360 wrapped into -0.5 to 0.5 for a yaw from -180 to 360. Yaw 90 gives a
    // Turn of -0.25 and a position of 0.25; yaw 270 gives 0.25 and then -0.25, the same position
    // as yaw -90. At yaw 180 Turn is 0 and takes the second branch, giving 0.5, and just past 180
    // the position jumps to about -0.5, the opposite edge of the range.
    Material->SetScalarParameterValue(Names.XPositionMoon, Turn > 0.0f ? Turn - 0.5f : Turn + 0.5f);
    // The sign is turned round, so a pitch pointing downwards gives a positive position: -90 gives
    // 0.5 and 45 gives -0.25. Within a pitch of -90 to 90 the result stays between -0.5 and 0.5.
    Material->SetScalarParameterValue(Names.YPositionMoon, -static_cast<float>(Rotation.Pitch) / 180.0f);
}

// ---- Theatrical staging ----

void FRZ_TheatricalStagingProperties::Lerp(const FRZ_TheatricalStagingProperties& From, const FRZ_TheatricalStagingProperties& To, float Alpha)
{
    // The material switches at 0.5 while its parameters blend. Whoever builds the instance has to
    // notice the change, since ApplyToMaterial does not look at this field.
    TheatricalStagingMaterial = LerpSwitch(From.TheatricalStagingMaterial, To.TheatricalStagingMaterial, Alpha);
    AddToMaskDistanceAmount = LerpLinear(From.AddToMaskDistanceAmount, To.AddToMaskDistanceAmount, Alpha);
    BacgroundRemovalAMount = LerpLinear(From.BacgroundRemovalAMount, To.BacgroundRemovalAMount, Alpha);
    BackgroundDistanceMultiplier = LerpLinear(From.BackgroundDistanceMultiplier, To.BackgroundDistanceMultiplier, Alpha);
    BackgroundSubtractDistanceMultiplier = LerpLinear(From.BackgroundSubtractDistanceMultiplier, To.BackgroundSubtractDistanceMultiplier, Alpha);
    Darken = LerpLinear(From.Darken, To.Darken, Alpha);
    DarkenBackground = LerpLinear(From.DarkenBackground, To.DarkenBackground, Alpha);
    Distance = LerpLinear(From.Distance, To.Distance, Alpha);
    DistanceMaskAlpha = LerpLinear(From.DistanceMaskAlpha, To.DistanceMaskAlpha, Alpha);
    DistancePower = LerpLinear(From.DistancePower, To.DistancePower, Alpha);
    FinalMask = LerpLinear(From.FinalMask, To.FinalMask, Alpha);
    MaxDistanceDarkClamp = LerpLinear(From.MaxDistanceDarkClamp, To.MaxDistanceDarkClamp, Alpha);
    MultiplyMaskDistanceAmount = LerpLinear(From.MultiplyMaskDistanceAmount, To.MultiplyMaskDistanceAmount, Alpha);
    PowBackgroundDark = LerpLinear(From.PowBackgroundDark, To.PowBackgroundDark, Alpha);
    BackgroundColor = LerpColor(From.BackgroundColor, To.BackgroundColor, Alpha);
    BackStagingColor = LerpColor(From.BackStagingColor, To.BackStagingColor, Alpha);
}

void FRZ_TheatricalStagingProperties::ApplyToMaterial(UMaterialInstanceDynamic* Material) const
{
    // IsValid turns away null and objects already marked for destruction. Materials are not
    // components, so IsLive does not fit here.
    if (!IsValid(Material)) return;
    // Made on first use rather than at program start, and shared by later calls from any instance
    // of this struct.
    static const FStagingParameterNames Names;
    Material->SetScalarParameterValue(Names.AddToMaskDistanceAmount, AddToMaskDistanceAmount);
    Material->SetScalarParameterValue(Names.BacgroundRemovalAMount, BacgroundRemovalAMount);
    Material->SetScalarParameterValue(Names.BackgroundDistanceMultiplier, BackgroundDistanceMultiplier);
    Material->SetScalarParameterValue(Names.BackgroundSubtractDistanceMultiplier, BackgroundSubtractDistanceMultiplier);
    Material->SetScalarParameterValue(Names.Darken, Darken);
    Material->SetScalarParameterValue(Names.DarkenBackground, DarkenBackground);
    Material->SetScalarParameterValue(Names.Distance, Distance);
    Material->SetScalarParameterValue(Names.DistanceMaskAlpha, DistanceMaskAlpha);
    Material->SetScalarParameterValue(Names.DistancePower, DistancePower);
    Material->SetScalarParameterValue(Names.FinalMask, FinalMask);
    Material->SetScalarParameterValue(Names.MaxDistanceDarkClamp, MaxDistanceDarkClamp);
    Material->SetScalarParameterValue(Names.MultiplyMaskDistanceAmount, MultiplyMaskDistanceAmount);
    Material->SetScalarParameterValue(Names.PowBackgroundDark, PowBackgroundDark);
    // The colours go in as linear values with their alpha, without the 8-bit step that some
    // component fields need.
    Material->SetVectorParameterValue(Names.BackgroundColor, BackgroundColor);
    Material->SetVectorParameterValue(Names.BackStagingColor, BackStagingColor);
}
