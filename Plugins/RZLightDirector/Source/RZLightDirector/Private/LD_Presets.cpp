/*
 * Registers the preset enums, structs and asset classes with the reflection system, and limits
 * indirect light intensities when such assets load. A ULD_Preset holds the base settings for
 * lights, fog, sky and followers, and its DynamicOverrides member leads to a ULD_DynamicPreset
 * with post-process settings and three looks. ARZ_LightDirector reads both when it applies a
 * preset. The flags in the tables decide what the details panel and Blueprint may touch.
 * Constructors name the looks, and PostLoad clamps values just read from an asset.
 */
#include "LD_Presets.h"

namespace
{
// In Unreal, CPF_Edit shows a property in the details panel, and CPF_BlueprintVisible lets
// Blueprint read it and, without the read-only flag, write it.
constexpr auto EditAndScript = CPF_Edit | CPF_BlueprintVisible;
// The name speaks for Blueprint alone: CPF_Edit is still set, so these properties can be changed
// in the details panel while scripts can't assign them.
constexpr auto ReadOnly = CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly;

// Preset entries carry the name of their look; a default-made entry has none.
void NameLooks(FLD_DayNightOverride& Day, FLD_DayNightOverride& DawnDusk, FLD_DayNightOverride& Night)
{
    // The parameters share one type, so the compiler can't catch swapped arguments. Callers must
    // pass the looks in the order Day, DawnDusk, Night, or the labels land on the wrong entries.
    Day.Name = FName(TEXT("Day"));
    DawnDusk.Name = FName(TEXT("DawnDusk"));
    Night.Name = FName(TEXT("Night"));
}

// Holds the sky light's indirect intensity between 0 and 1 and leaves the rest of the look alone.
// A stored 1.5 becomes 1.0, -0.2 becomes 0.0 and 0.4 stays. The matching override flag isn't
// consulted, so a value that is switched off is corrected too.
void ClampSkyLightIndirect(FLD_DayNightOverride& Look)
{
    Look.SkyLightSetting.IndirectLightIntensity = FMath::Clamp(Look.SkyLightSetting.IndirectLightIntensity, 0.0f, 1.0f);
}
}

// Keep each text name paired with its own enumerator, since Unreal saves and shows enum values by
// name. The director's camera follower starts out on ActiveCamera with its own override switched
// on.
IMPLEMENT_ENUM(ELD_TrackingMode)
    .Value("TargetActor", ELD_TrackingMode::TargetActor)
    .Value("PlayerPawn", ELD_TrackingMode::PlayerPawn)
    .Value("ActiveCamera", ELD_TrackingMode::ActiveCamera);
// The director's constructor puts its fog follower on SnapToGround and its camera follower on
// FollowTarget. Applying a preset replaces the camera follower's mode with the one from
// FLD_CameraFollowerSettings, but doesn't set the fog follower's.
IMPLEMENT_ENUM(ELD_FollowerHeightMode)
    .Value("KeepOwnHeight", ELD_FollowerHeightMode::KeepOwnHeight)
    .Value("FollowTarget", ELD_FollowerHeightMode::FollowTarget)
    .Value("SnapToGround", ELD_FollowerHeightMode::SnapToGround);
// A reduced set of light values that FLD_DirectionalLightSettings carries in SceneLightSettings.
// Its IndirectLightingIntensity is separate from the outer member of the same name, and
// ULD_Preset::PostLoad clamps both.
IMPLEMENT_STRUCT(FLD_SceneLightOverrideSettings)
    .Property("Intensity", &ThisStruct::Intensity, EditAndScript)
    .Property("LightSourceAngle", &ThisStruct::LightSourceAngle, EditAndScript)
    .Property("LightColor", &ThisStruct::LightColor, EditAndScript)
    .Property("UseTemperature", &ThisStruct::UseTemperature, EditAndScript)
    .Property("Temperature", &ThisStruct::Temperature, EditAndScript)
    .Property("IndirectLightingIntensity", &ThisStruct::IndirectLightingIntensity, EditAndScript)
    .Property("VolumetricScatteringIntensity", &ThisStruct::VolumetricScatteringIntensity, EditAndScript);
// Used for both the sun and the moon of a ULD_Preset. AtmosphereSunLight decides whether the
// director steers the matching atmosphere light. For the moon, it must be set together with
// UseSeparateSceneLight before the scene light's colour reaches the sky sphere.
// SceneLightSettingsSeeded has no flags, so it is reflected but hidden from the details panel and
// Blueprint.
IMPLEMENT_STRUCT(FLD_DirectionalLightSettings)
    .Property("Intensity", &ThisStruct::Intensity, EditAndScript)
    .Property("LightSourceAngle", &ThisStruct::LightSourceAngle, EditAndScript)
    .Property("DistanceFieldShadowDistance", &ThisStruct::DistanceFieldShadowDistance, EditAndScript)
    .Property("DisableShadowsBelowHorizon", &ThisStruct::DisableShadowsBelowHorizon, EditAndScript)
    .Property("ShadowDisableAltitudeDeg", &ThisStruct::ShadowDisableAltitudeDeg, EditAndScript)
    .Property("IndirectLightingIntensity", &ThisStruct::IndirectLightingIntensity, EditAndScript)
    .Property("VolumetricScatteringIntensity", &ThisStruct::VolumetricScatteringIntensity, EditAndScript)
    .Property("LightColor", &ThisStruct::LightColor, EditAndScript)
    .Property("AtmosphereSunLight", &ThisStruct::AtmosphereSunLight, EditAndScript)
    .Property("UseSeparateSceneLight", &ThisStruct::UseSeparateSceneLight, EditAndScript)
    .Property("SceneLightSettings", &ThisStruct::SceneLightSettings, EditAndScript)
    .Property("SceneLightSettingsSeeded", &ThisStruct::SceneLightSettingsSeeded, CPF_None)
    .Property("RayTracedShadows", &ThisStruct::RayTracedShadows, EditAndScript)
    .Property("UseTemperature", &ThisStruct::UseTemperature, EditAndScript)
    .Property("Temperature", &ThisStruct::Temperature, EditAndScript)
    .Property("BloomScale", &ThisStruct::BloomScale, EditAndScript)
    .Property("LightShaftOcclusion", &ThisStruct::LightShaftOcclusion, EditAndScript)
    .Property("OcclusionMaskDarkness", &ThisStruct::OcclusionMaskDarkness, EditAndScript)
    .Property("OcclusionDepthRange", &ThisStruct::OcclusionDepthRange, EditAndScript)
    .Property("BloomShaft", &ThisStruct::BloomShaft, EditAndScript);
// Pairs a bOverride_ flag with a value of the same name; by Unreal's convention the flag tells
// whether the value counts. A new overridable value needs both halves, in the struct and in this
// table.
IMPLEMENT_STRUCT(FLD_DirectionalLightDynamicSettings)
    .Property("bOverride_IndirectLightingIntensity", &ThisStruct::bOverride_IndirectLightingIntensity, EditAndScript)
    .Property("bOverride_VolumetricScatteringIntensity", &ThisStruct::bOverride_VolumetricScatteringIntensity, EditAndScript)
    .Property("bOverride_LightColor", &ThisStruct::bOverride_LightColor, EditAndScript)
    .Property("bOverride_Temperature", &ThisStruct::bOverride_Temperature, EditAndScript)
    .Property("bOverride_BloomScale", &ThisStruct::bOverride_BloomScale, EditAndScript)
    .Property("IndirectLightingIntensity", &ThisStruct::IndirectLightingIntensity, EditAndScript)
    .Property("VolumetricScatteringIntensity", &ThisStruct::VolumetricScatteringIntensity, EditAndScript)
    .Property("LightColor", &ThisStruct::LightColor, EditAndScript)
    .Property("Temperature", &ThisStruct::Temperature, EditAndScript)
    .Property("BloomScale", &ThisStruct::BloomScale, EditAndScript);
// These values end up in different components. HeightQueryInterval becomes the tracking source's
// GroundQueryInterval, raised to at least 0.01, so 0 turns into 0.01 and 0.5 stays. HeightOffset
// and HeightClampZ go to the fog follower, the offset after a clamp, and InscatteringColorCubemap
// goes to the fog component itself.
IMPLEMENT_STRUCT(FLD_ExponentialFogSettings)
    .Property("HeightQueryInterval", &ThisStruct::HeightQueryInterval, EditAndScript)
    .Property("HeightOffset", &ThisStruct::HeightOffset, EditAndScript)
    .Property("HeightClampZ", &ThisStruct::HeightClampZ, EditAndScript)
    .Property("SkyAtmosphereAmbientContributionColorScale", &ThisStruct::SkyAtmosphereAmbientContributionColorScale, EditAndScript)
    .Property("VolumetricNearFadeInDistance", &ThisStruct::VolumetricNearFadeInDistance, EditAndScript)
    .Property("VolumetricStartDistance", &ThisStruct::VolumetricStartDistance, EditAndScript)
    .Property("InscatteringColorCubemap", &ThisStruct::InscatteringColorCubemap, EditAndScript);
IMPLEMENT_STRUCT(FLD_SkyAtmosphereSettings)
    .Property("AerialPerspectiveStartDepth", &ThisStruct::AerialPerspectiveStartDepth, EditAndScript)
    .Property("AerialPerspectiveViewDistanceScale", &ThisStruct::AerialPerspectiveViewDistanceScale, EditAndScript)
    .Property("AtmosphereHeight", &ThisStruct::AtmosphereHeight, EditAndScript)
    .Property("MultiScatteringFactor", &ThisStruct::MultiScatteringFactor, EditAndScript);
// CubeMap also picks the lighting source: with none set the sky light captures the scene in real
// time, and with one set it uses that map. A change in either lower hemisphere member makes the
// director request a recapture, which changes to the other members don't.
IMPLEMENT_STRUCT(FLD_SkylightSettings)
    .Property("HWRTOffIntensityMultiplier", &ThisStruct::HWRTOffIntensityMultiplier, EditAndScript)
    .Property("CubeMap", &ThisStruct::CubeMap, EditAndScript)
    .Property("bLowerHemisphereIsBlack", &ThisStruct::bLowerHemisphereIsBlack, EditAndScript)
    .Property("LowerHemisphereColor", &ThisStruct::LowerHemisphereColor, EditAndScript)
    .Property("OcclusionMaxDistance", &ThisStruct::OcclusionMaxDistance, EditAndScript)
    .Property("Contrast", &ThisStruct::Contrast, EditAndScript)
    .Property("OcclusionExponent", &ThisStruct::OcclusionExponent, EditAndScript)
    .Property("MinOcclusion", &ThisStruct::MinOcclusion, EditAndScript)
    .Property("OcclusionTint", &ThisStruct::OcclusionTint, EditAndScript)
    .Property("OcclusionCombineMode", &ThisStruct::OcclusionCombineMode, EditAndScript);
// Handed over as a whole to the sky sphere component. SkySphereMesh is the one member that
// Blueprint can't assign.
IMPLEMENT_STRUCT(FLD_SkySettings)
    .Property("SkyMaterial", &ThisStruct::SkyMaterial, EditAndScript)
    .Property("MaterialParameterCollection", &ThisStruct::MaterialParameterCollection, EditAndScript)
    .Property("SkySphereMesh", &ThisStruct::SkySphereMesh, ReadOnly)
    .Property("SkySphereScale", &ThisStruct::SkySphereScale, EditAndScript);
IMPLEMENT_STRUCT(FLD_WorldSettings)
    .Property("bOverride_DayLightFraction", &ThisStruct::bOverride_DayLightFraction, EditAndScript)
    .Property("DayLightFraction", &ThisStruct::DayLightFraction, EditAndScript);
IMPLEMENT_STRUCT(FLD_ScalibalitySettings)
    .Property("SkyLightMultiplier", &ThisStruct::SkyLightMultiplier, EditAndScript)
    .Property("FogMultiplier", &ThisStruct::FogMultiplier, EditAndScript);
IMPLEMENT_STRUCT(FLD_CelestialAngleFadeRange)
    .Property("FadeStartDeg", &ThisStruct::FadeStartDeg, EditAndScript)
    .Property("FadeEndDeg", &ThisStruct::FadeEndDeg, EditAndScript);
// Goes to the celestial rotation component as one block. Access differs within the table:
// MoonSunGateOffsetDeg can be edited in the details panel but Blueprint doesn't see it, and the
// two blend curves can be read but not assigned by scripts.
IMPLEMENT_STRUCT(FLD_CelstialRotationSettings)
    .Property("SunNoonAltitudeDeg", &ThisStruct::SunNoonAltitudeDeg, EditAndScript)
    .Property("SunDepthDeg", &ThisStruct::SunDepthDeg, EditAndScript)
    .Property("MoonNoonAltitudeDeg", &ThisStruct::MoonNoonAltitudeDeg, EditAndScript)
    .Property("MoonAboveHorizonFractionScale", &ThisStruct::MoonAboveHorizonFractionScale, EditAndScript)
    .Property("MoonSunGateOffsetDeg", &ThisStruct::MoonSunGateOffsetDeg, CPF_Edit)
    .Property("SkyAzimuthOffsetDeg", &ThisStruct::SkyAzimuthOffsetDeg, EditAndScript)
    .Property("MoonAzimuthOffsetDegrees", &ThisStruct::MoonAzimuthOffsetDegrees, EditAndScript)
    .Property("MoonCycleDays", &ThisStruct::MoonCycleDays, EditAndScript)
    .Property("LockMoonAltitude", &ThisStruct::LockMoonAltitude, EditAndScript)
    .Property("DirectionalLightMinAltitudeDeg", &ThisStruct::DirectionalLightMinAltitudeDeg, EditAndScript)
    .Property("DirectionalLightOffsetDeg", &ThisStruct::DirectionalLightOffsetDeg, EditAndScript)
    .Property("SunLightFadeRange", &ThisStruct::SunLightFadeRange, EditAndScript)
    .Property("MoonLightFadeRange", &ThisStruct::MoonLightFadeRange, EditAndScript)
    .Property("DayTimeCycleBlendCurve", &ThisStruct::DayTimeCycleBlendCurve, ReadOnly)
    .Property("NightTimeCycleBlendCurve", &ThisStruct::NightTimeCycleBlendCurve, ReadOnly);
IMPLEMENT_STRUCT(FLD_CameraFollowMeshEntry)
    .Property("Mesh", &ThisStruct::Mesh, EditAndScript)
    .Property("Material", &ThisStruct::Material, EditAndScript)
    .Property("VisibleInRayTracing", &ThisStruct::VisibleInRayTracing, EditAndScript)
    .Property("Scale", &ThisStruct::Scale, EditAndScript)
    .Property("UseMaxHeightZ", &ThisStruct::UseMaxHeightZ, EditAndScript)
    .Property("MaxHeightZ", &ThisStruct::MaxHeightZ, EditAndScript);
// On apply, InterpSpeed and HeightMode replace the defaults that the director's constructor gave
// its camera follower. HeightOffset is clamped to plus or minus MaxHeightOffset on the way, while
// HeightClampZ is passed on unchanged.
IMPLEMENT_STRUCT(FLD_CameraFollowerSettings)
    .Property("InterpSpeed", &ThisStruct::InterpSpeed, EditAndScript)
    .Property("HeightMode", &ThisStruct::HeightMode, EditAndScript)
    .Property("HeightOffset", &ThisStruct::HeightOffset, EditAndScript)
    .Property("HeightClampZ", &ThisStruct::HeightClampZ, EditAndScript)
    .Property("Meshes", &ThisStruct::Meshes, EditAndScript);
// All four members are copied to the tracking source, the mode together with its override switch,
// so clearing the switch in a preset also clears it on the component. GroundHeightMPC and
// GroundHeightParameterName belong together, as a collection parameter is looked up by name.
IMPLEMENT_STRUCT(FLD_GroundTrackingSettings)
    .Property("OverrideGroundQueryMode", &ThisStruct::OverrideGroundQueryMode, EditAndScript)
    .Property("GroundQueryMode", &ThisStruct::GroundQueryMode, EditAndScript)
    .Property("GroundHeightMPC", &ThisStruct::GroundHeightMPC, EditAndScript)
    .Property("GroundHeightParameterName", &ThisStruct::GroundHeightParameterName, EditAndScript);
IMPLEMENT_STRUCT(FLD_VolumeTrackingSettings)
    .Property("OverrideVolumeQueryMode", &ThisStruct::OverrideVolumeQueryMode, EditAndScript)
    .Property("VolumeQueryMode", &ThisStruct::VolumeQueryMode, EditAndScript);
// The director copies this block whole into the tracking post-process component. Five members have
// a bOverride_ flag: the sensor width limits, the focal depth limits and TrackingTargetMPC. The
// distant focus values have none. BlendCurve, UpdateIntervalSeconds and the two easing speeds are
// read-only for scripts.
IMPLEMENT_STRUCT(FLD_PostProcessDepthOfFieldSettings)
    .Property("bOverride_MinSensorWidth", &ThisStruct::bOverride_MinSensorWidth, EditAndScript)
    .Property("bOverride_MaxSensorWidth", &ThisStruct::bOverride_MaxSensorWidth, EditAndScript)
    .Property("bOverride_MinFocalDepth", &ThisStruct::bOverride_MinFocalDepth, EditAndScript)
    .Property("bOverride_MaxFocalDepth", &ThisStruct::bOverride_MaxFocalDepth, EditAndScript)
    .Property("bOverride_TrackingTargetMPC", &ThisStruct::bOverride_TrackingTargetMPC, EditAndScript)
    .Property("MinSensorWidth", &ThisStruct::MinSensorWidth, EditAndScript)
    .Property("MaxSensorWidth", &ThisStruct::MaxSensorWidth, EditAndScript)
    .Property("MinFocalDepth", &ThisStruct::MinFocalDepth, EditAndScript)
    .Property("MaxFocalDepth", &ThisStruct::MaxFocalDepth, EditAndScript)
    .Property("DistantFocusDistance", &ThisStruct::DistantFocusDistance, EditAndScript)
    .Property("DistantFocusSensorWidth", &ThisStruct::DistantFocusSensorWidth, EditAndScript)
    .Property("DistantFocusEasingSpeed", &ThisStruct::DistantFocusEasingSpeed, ReadOnly)
    .Property("BlendCurve", &ThisStruct::BlendCurve, ReadOnly)
    .Property("DistanceEasingSpeed", &ThisStruct::DistanceEasingSpeed, ReadOnly)
    .Property("UpdateIntervalSeconds", &ThisStruct::UpdateIntervalSeconds, ReadOnly)
    .Property("TrackingTargetMPC", &ThisStruct::TrackingTargetMPC, EditAndScript)
    .Property("TargetPosParameterName", &ThisStruct::TargetPosParameterName, EditAndScript);
IMPLEMENT_STRUCT(FLD_MaterialParameterToggle)
    .Property("Name", &ThisStruct::Name, ReadOnly)
    .Property("InUse", &ThisStruct::InUse, EditAndScript);
IMPLEMENT_STRUCT(FLD_MaterialParameterToggles)
    .Property("ScalarParameterToggles", &ThisStruct::ScalarParameterToggles, EditAndScript)
    .Property("VectorParameterToggles", &ThisStruct::VectorParameterToggles, EditAndScript);
// PostProcessMaterial may stay empty: the director then empties the blendable list. With a
// material set, it creates a dynamic instance and blends that in at weight 1.
IMPLEMENT_STRUCT(FLD_PostProcessMaterialSettings)
    .Property("PostProcessMaterial", &ThisStruct::PostProcessMaterial, EditAndScript)
    .Property("MaterialParameterToggles", &ThisStruct::MaterialParameterToggles, EditAndScript);
IMPLEMENT_STRUCT(FLD_CollectionParameterSettings)
    .Property("Collection", &ThisStruct::Collection, EditAndScript)
    .Property("MaterialParameterToggles", &ThisStruct::MaterialParameterToggles, EditAndScript);
// The override switch sits in the entry itself, as a plain bOverride, because a list of named
// parameters has no fixed members that could carry bOverride_ flags.
IMPLEMENT_STRUCT(FLD_ScalarMaterialParamaterEntry)
    .Property("Name", &ThisStruct::Name, ReadOnly)
    .Property("Value", &ThisStruct::Value, EditAndScript)
    .Property("bOverride", &ThisStruct::bOverride, EditAndScript);
IMPLEMENT_STRUCT(FLD_VectorMaterialParameterEntry)
    .Property("Name", &ThisStruct::Name, ReadOnly)
    .Property("Value", &ThisStruct::Value, EditAndScript)
    .Property("bOverride", &ThisStruct::bOverride, EditAndScript);
IMPLEMENT_STRUCT(FLD_MaterialParameterEntries)
    .Property("ScalarParameterEntries", &ThisStruct::ScalarParameterEntries, EditAndScript)
    .Property("VectorParameterEntries", &ThisStruct::VectorParameterEntries, EditAndScript);
IMPLEMENT_STRUCT(FLD_PostProcessDynamicSettings)
    .Property("bOverride_MinEV100", &ThisStruct::bOverride_MinEV100, EditAndScript)
    .Property("bOverride_MaxEV100", &ThisStruct::bOverride_MaxEV100, EditAndScript)
    .Property("bOverride_Temperature", &ThisStruct::bOverride_Temperature, EditAndScript)
    .Property("bOverride_ExposureCompensation", &ThisStruct::bOverride_ExposureCompensation, EditAndScript)
    .Property("MinEV100", &ThisStruct::MinEV100, EditAndScript)
    .Property("MaxEV100", &ThisStruct::MaxEV100, EditAndScript)
    .Property("Temperature", &ThisStruct::Temperature, EditAndScript)
    .Property("ExposureCompensation", &ThisStruct::ExposureCompensation, EditAndScript);
// Eleven override pairs, with the flags listed first and the values after them in the same order,
// so a missing partner is easy to spot. No member is shared with FLD_SkyAtmosphereSettings, which
// holds the base values.
IMPLEMENT_STRUCT(FLD_SkyAtmosphereDynamicSettings)
    .Property("bOverride_GroundAlbedo", &ThisStruct::bOverride_GroundAlbedo, EditAndScript)
    .Property("bOverride_RayleighScatteringScale", &ThisStruct::bOverride_RayleighScatteringScale, EditAndScript)
    .Property("bOverride_RayleighScattering", &ThisStruct::bOverride_RayleighScattering, EditAndScript)
    .Property("bOverride_GroundRadius", &ThisStruct::bOverride_GroundRadius, EditAndScript)
    .Property("bOverride_MieScatteringScale", &ThisStruct::bOverride_MieScatteringScale, EditAndScript)
    .Property("bOverride_MieAbsorptionScale", &ThisStruct::bOverride_MieAbsorptionScale, EditAndScript)
    .Property("bOverride_AbsorptionScale", &ThisStruct::bOverride_AbsorptionScale, EditAndScript)
    .Property("bOverride_Absorption", &ThisStruct::bOverride_Absorption, EditAndScript)
    .Property("bOverride_SkyLuminanceFactor", &ThisStruct::bOverride_SkyLuminanceFactor, EditAndScript)
    .Property("bOverride_SkyAndAerialPerspectiveLuminanceFactor", &ThisStruct::bOverride_SkyAndAerialPerspectiveLuminanceFactor, EditAndScript)
    .Property("bOverride_HeightFogContribution", &ThisStruct::bOverride_HeightFogContribution, EditAndScript)
    .Property("GroundAlbedo", &ThisStruct::GroundAlbedo, EditAndScript)
    .Property("RayleighScatteringScale", &ThisStruct::RayleighScatteringScale, EditAndScript)
    .Property("RayleighScattering", &ThisStruct::RayleighScattering, EditAndScript)
    .Property("GroundRadius", &ThisStruct::GroundRadius, EditAndScript)
    .Property("MieScatteringScale", &ThisStruct::MieScatteringScale, EditAndScript)
    .Property("MieAbsorptionScale", &ThisStruct::MieAbsorptionScale, EditAndScript)
    .Property("AbsorptionScale", &ThisStruct::AbsorptionScale, EditAndScript)
    .Property("Absorption", &ThisStruct::Absorption, EditAndScript)
    .Property("SkyLuminanceFactor", &ThisStruct::SkyLuminanceFactor, EditAndScript)
    .Property("SkyAndAerialPerspectiveLuminanceFactor", &ThisStruct::SkyAndAerialPerspectiveLuminanceFactor, EditAndScript)
    .Property("HeightFogContribution", &ThisStruct::HeightFogContribution, EditAndScript);
// Twelve override pairs in the same arrangement. Don't confuse StartDistance with
// VolumetricStartDistance in FLD_ExponentialFogSettings, which is a base value without an override
// flag.
IMPLEMENT_STRUCT(FLD_ExponentialFogDynamicSettings)
    .Property("bOverride_Density", &ThisStruct::bOverride_Density, EditAndScript)
    .Property("bOverride_HeightFalloff", &ThisStruct::bOverride_HeightFalloff, EditAndScript)
    .Property("bOverride_FogMaxOpacity", &ThisStruct::bOverride_FogMaxOpacity, EditAndScript)
    .Property("bOverride_ScatteringDistribution", &ThisStruct::bOverride_ScatteringDistribution, EditAndScript)
    .Property("bOverride_StartDistance", &ThisStruct::bOverride_StartDistance, EditAndScript)
    .Property("bOverride_CutOffDistance", &ThisStruct::bOverride_CutOffDistance, EditAndScript)
    .Property("bOverride_FogInscatteringColor", &ThisStruct::bOverride_FogInscatteringColor, EditAndScript)
    .Property("bOverride_VolumetricScatteringDistribution", &ThisStruct::bOverride_VolumetricScatteringDistribution, EditAndScript)
    .Property("bOverride_VolumetricAlbedo", &ThisStruct::bOverride_VolumetricAlbedo, EditAndScript)
    .Property("bOverride_VolumetricEmissiveColor", &ThisStruct::bOverride_VolumetricEmissiveColor, EditAndScript)
    .Property("bOverride_VolumetricViewDistance", &ThisStruct::bOverride_VolumetricViewDistance, EditAndScript)
    .Property("bOverride_VolumetricExtinctionScale", &ThisStruct::bOverride_VolumetricExtinctionScale, EditAndScript)
    .Property("Density", &ThisStruct::Density, EditAndScript)
    .Property("HeightFalloff", &ThisStruct::HeightFalloff, EditAndScript)
    .Property("FogMaxOpacity", &ThisStruct::FogMaxOpacity, EditAndScript)
    .Property("ScatteringDistribution", &ThisStruct::ScatteringDistribution, EditAndScript)
    .Property("StartDistance", &ThisStruct::StartDistance, EditAndScript)
    .Property("CutOffDistance", &ThisStruct::CutOffDistance, EditAndScript)
    .Property("FogInscatteringColor", &ThisStruct::FogInscatteringColor, EditAndScript)
    .Property("VolumetricScatteringDistribution", &ThisStruct::VolumetricScatteringDistribution, EditAndScript)
    .Property("VolumetricAlbedo", &ThisStruct::VolumetricAlbedo, EditAndScript)
    .Property("VolumetricEmissiveColor", &ThisStruct::VolumetricEmissiveColor, EditAndScript)
    .Property("VolumetricViewDistance", &ThisStruct::VolumetricViewDistance, EditAndScript)
    .Property("VolumetricExtinctionScale", &ThisStruct::VolumetricExtinctionScale, EditAndScript);
// IndirectLightIntensity is the member that ClampSkyLightIndirect limits. Directional lights spell
// theirs IndirectLightingIntensity and are clamped in ULD_Preset::PostLoad, so a search for one
// name misses the other.
IMPLEMENT_STRUCT(FLD_SkyLightDynamicSettings)
    .Property("bOverride_IntensityScale", &ThisStruct::bOverride_IntensityScale, EditAndScript)
    .Property("bOverride_IndirectLightIntensity", &ThisStruct::bOverride_IndirectLightIntensity, EditAndScript)
    .Property("bOverride_VolumetricScatteringIntensity", &ThisStruct::bOverride_VolumetricScatteringIntensity, EditAndScript)
    .Property("bOverride_LightColor", &ThisStruct::bOverride_LightColor, EditAndScript)
    .Property("IntensityScale", &ThisStruct::IntensityScale, EditAndScript)
    .Property("IndirectLightIntensity", &ThisStruct::IndirectLightIntensity, EditAndScript)
    .Property("VolumetricScatteringIntensity", &ThisStruct::VolumetricScatteringIntensity, EditAndScript)
    .Property("LightColor", &ThisStruct::LightColor, EditAndScript);
IMPLEMENT_STRUCT(FLD_PostProcessMaterialDynamicSettings)
    .Property("ParameterEntries", &ThisStruct::ParameterEntries, EditAndScript);
// Collection is read-only for Blueprint while the entries can be changed, so a script can adjust
// values but can't point the block at another collection.
IMPLEMENT_STRUCT(FLD_CollectionParameterDynamicSettings)
    .Property("Collection", &ThisStruct::Collection, ReadOnly)
    .Property("ParameterEntries", &ThisStruct::ParameterEntries, EditAndScript);
// Both ULD_DynamicPreset and ULD_OverridePreset hold three of these. Name has no flags because the
// preset constructors set it, so neither the details panel nor scripts can change the label.
IMPLEMENT_STRUCT(FLD_DayNightOverride)
    .Property("Name", &ThisStruct::Name, CPF_None)
    .Property("PostProcessSettings", &ThisStruct::PostProcessSettings, EditAndScript)
    .Property("PostProcessMaterialSettings", &ThisStruct::PostProcessMaterialSettings, EditAndScript)
    .Property("SkyAtmosphereSettings", &ThisStruct::SkyAtmosphereSettings, EditAndScript)
    .Property("FogSettings", &ThisStruct::FogSettings, EditAndScript)
    .Property("SkyLightSetting", &ThisStruct::SkyLightSetting, EditAndScript)
    .Property("MaterialParameterCollections", &ThisStruct::MaterialParameterCollections, EditAndScript);
IMPLEMENT_STRUCT(FLD_SkyDynamicSettings)
    .Property("ParameterEntries", &ThisStruct::ParameterEntries, EditAndScript);
IMPLEMENT_STRUCT(FLD_GroundFogSettings)
    .Property("IsOverride", &ThisStruct::IsOverride, EditAndScript)
    .Property("UseVolumetricGroundFog", &ThisStruct::UseVolumetricGroundFog, EditAndScript)
    .Property("VolumetricMaterial", &ThisStruct::VolumetricMaterial, EditAndScript)
    .Property("VolumetricFogScale", &ThisStruct::VolumetricFogScale, EditAndScript);
IMPLEMENT_STRUCT(FLD_GroundFogSettingsDynamic)
    .Property("Albedo", &ThisStruct::Albedo, EditAndScript)
    .Property("ExtinctionScale", &ThisStruct::ExtinctionScale, EditAndScript)
    .Property("GroundDistance", &ThisStruct::GroundDistance, EditAndScript);
IMPLEMENT_STRUCT(FLD_CelestialHorizonWindow)
    .Property("Rise", &ThisStruct::Rise, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Set", &ThisStruct::Set, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
// The director takes the post-process material, depth of field and post-process settings from
// here. EnvironmentOverrides is CPF_Edit alone, so it can be edited in the asset but scripts can't
// see it.
IMPLEMENT_CLASS(ULD_DynamicPreset)
    .Property("PostProcessMaterialSettings", &ThisClass::PostProcessMaterialSettings, EditAndScript)
    .Property("PostProcessSettingsDepthOfFieldSettings", &ThisClass::PostProcessSettingsDepthOfFieldSettings, EditAndScript)
    .Property("PostProcessSettings", &ThisClass::PostProcessSettings, EditAndScript)
    .Property("MaterialParameterCollections", &ThisClass::MaterialParameterCollections, EditAndScript)
    .Property("Day", &ThisClass::Day, EditAndScript)
    .Property("DawnDusk", &ThisClass::DawnDusk, EditAndScript)
    .Property("Night", &ThisClass::Night, EditAndScript)
    .Property("EnvironmentOverrides", &ThisClass::EnvironmentOverrides, CPF_Edit);
IMPLEMENT_CLASS(ULD_OverridePreset)
    .Property("ParentPreset", &ThisClass::ParentPreset, CPF_Edit)
    .Property("Day", &ThisClass::Day, EditAndScript)
    .Property("DawnDusk", &ThisClass::DawnDusk, EditAndScript)
    .Property("Night", &ThisClass::Night, EditAndScript);
// This is the asset type that the director's Preset points to. DynamicOverrides may stay empty:
// the director then skips its post-process step and applies the rest. The order of this table has
// no bearing on the order of application, which ARZ_LightDirector::ApplyPresetSettings decides.
IMPLEMENT_CLASS(ULD_Preset)
    .Property("SunLightSettings", &ThisClass::SunLightSettings, EditAndScript)
    .Property("MoonLightSettings", &ThisClass::MoonLightSettings, EditAndScript)
    .Property("ExponentialHeightFogSettings", &ThisClass::ExponentialHeightFogSettings, EditAndScript)
    .Property("SkyAtmosphereSettings", &ThisClass::SkyAtmosphereSettings, EditAndScript)
    .Property("SkyLightSettings", &ThisClass::SkyLightSettings, EditAndScript)
    .Property("SkySettings", &ThisClass::SkySettings, EditAndScript)
    .Property("WorldSettings", &ThisClass::WorldSettings, EditAndScript)
    .Property("ScalibalitySettings", &ThisClass::ScalibalitySettings, EditAndScript)
    .Property("CelestialRotationSettings", &ThisClass::CelestialRotationSettings, EditAndScript)
    .Property("CameraFollowerSettings", &ThisClass::CameraFollowerSettings, EditAndScript)
    .Property("GroundTrackingSettings", &ThisClass::GroundTrackingSettings, EditAndScript)
    .Property("VolumeTrackingSettings", &ThisClass::VolumeTrackingSettings, EditAndScript)
    .Property("DynamicOverrides", &ThisClass::DynamicOverrides, EditAndScript);

// Names are set on construction, before Unreal loads saved properties into the object, so a new
// asset has its labels from the start.
ULD_DynamicPreset::ULD_DynamicPreset() { NameLooks(Day, DawnDusk, Night); }

// Unreal calls this after the object's saved properties have been read, so out-of-range values
// from an asset are corrected before use. Values assigned later don't pass through here.
void ULD_DynamicPreset::PostLoad()
{
    Super::PostLoad();
    // Pointers are listed so that the loop changes the members themselves; a list of the structs
    // by value would clamp copies and lose the result.
    for (FLD_DayNightOverride* Look : {&Day, &DawnDusk, &Night}) ClampSkyLightIndirect(*Look);
}

ULD_OverridePreset::ULD_OverridePreset() { NameLooks(Day, DawnDusk, Night); }

void ULD_OverridePreset::PostLoad()
{
    Super::PostLoad();
    // Keep in step with ULD_DynamicPreset::PostLoad: both classes store looks of their own, so
    // loading one asset doesn't correct the other.
    for (FLD_DayNightOverride* Look : {&Day, &DawnDusk, &Night}) ClampSkyLightIndirect(*Look);
}

// Limits four values in total: the main and the scene light's indirect intensity, for the sun and
// for the moon. Stored values of 2.0 and -1.0 would load as 1.0 and 0.0.
void ULD_Preset::PostLoad()
{
    Super::PostLoad();
    for (FLD_DirectionalLightSettings* Light : {&SunLightSettings, &MoonLightSettings})
    {
        Light->IndirectLightingIntensity = FMath::Clamp(Light->IndirectLightingIntensity, 0.0f, 1.0f);
        // The nested value is clamped even when UseSeparateSceneLight is off, so switching that
        // option on later starts from a value in range.
        Light->SceneLightSettings.IndirectLightingIntensity = FMath::Clamp(Light->SceneLightSettings.IndirectLightingIntensity, 0.0f, 1.0f);
    }
}
