/*
 * Holds the tunable data of the lighting rig as plain structures with working defaults, grouped
 * into three data assets. A ULD_Preset carries the settings that stay put between preset changes
 * and refers to one ULD_DynamicPreset. That one carries three FLD_DayNightOverride looks and leads
 * by tag to ULD_OverridePreset assets, which repeat the same three looks and point back to it.
 * Settings come in two kinds: structures applied as a whole, and "Dynamic" ones whose bOverride_
 * flags tell a flag-aware blend which values count. Editing a field notifies nobody by itself;
 * whoever edits must broadcast OnPresetChanged afterwards.
 */
#pragma once

// What content tells the light director: the static preset (lights, fog, sky, followers, tracking), the
// dynamic preset (day, dawn/dusk and night looks, post-process, overrides by environment tag) and the
// override presets of the override volumes, with every settings structure the components read.

#include "CoreMinimal.h"
#include "Curves/CurveFloat.h"
#include "Delegates/Delegate.h"
#include "Engine/DataAsset.h"
#include "Engine/StaticMesh.h"
#include "GameplayTagContainer.h"
#include "Materials/MaterialInterface.h"
#include "Materials/MaterialParameterCollection.h"
#include "Rendering/PostProcessSettings.h"

// Carries no arguments, so a listener has to read the preset again in full. The director keeps
// both the bound preset and the delegate handle, since unbinding needs the pair.
DECLARE_MULTICAST_DELEGATE(FLD_OnPresetChanged);

// The numbers are written out so that a stored value keeps its meaning when the enumerators are
// reordered; give a new mode a new number.
enum class ELD_TrackingMode : uint8
{
    TargetActor = 0,
    PlayerPawn = 1,
    ActiveCamera = 2,
};
DECLARE_ENUM(ELD_TrackingMode)

enum class ELD_FollowerHeightMode : uint8
{
    // Concerns height only: a follower in this mode can still move sideways, because FollowXY is a
    // separate switch.
    KeepOwnHeight = 0,
    FollowTarget = 1,
    // Depends on a measured ground height, which the tracking source reports as valid or not
    // through HasGroundHeight.
    SnapToGround = 2,
};
DECLARE_ENUM(ELD_FollowerHeightMode)

// The values of a light's separate scene light.
struct FLD_SceneLightOverrideSettings
{
    DECLARE_STRUCT(FLD_SceneLightOverrideSettings)

    float Intensity = 20.0f;
    float LightSourceAngle = 2.0f;
    FLinearColor LightColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    bool UseTemperature = true;
    float Temperature = 6500.0f;
    float IndirectLightingIntensity = 1.0f;
    float VolumetricScatteringIntensity = 0.01f;
};

// The sun's or the moon's light; Intensity is the base the light alpha scales each frame.
struct FLD_DirectionalLightSettings
{
    DECLARE_STRUCT(FLD_DirectionalLightSettings)

    float Intensity = 20.0f;
    float LightSourceAngle = 2.0f;
    float DistanceFieldShadowDistance = 51200.0f;
    bool DisableShadowsBelowHorizon = true;
    // An altitude, so its sign is opposite to the pitch: -2 is reached at pitch +2, with the body
    // two degrees below the horizon. Shadows therefore last slightly past the horizon crossing by
    // default.
    float ShadowDisableAltitudeDeg = -2.0f;
    float IndirectLightingIntensity = 1.0f;
    float VolumetricScatteringIntensity = 0.01f;
    FLinearColor LightColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    bool AtmosphereSunLight = true;
    // When set, the light itself serves only the sky atmosphere and a second component lights the
    // scene with the values of SceneLightSettings, so editing this light's own colour no longer
    // changes the scene lighting.
    bool UseSeparateSceneLight = false;
    FLD_SceneLightOverrideSettings SceneLightSettings;
    // Whether the scene light was seeded from this light: carried in the asset, neither editable nor
    // seen by scripts, read by nothing at run time.
    bool SceneLightSettingsSeeded = false;
    bool RayTracedShadows = false;
    bool UseTemperature = true;
    float Temperature = 6500.0f;
    float BloomScale = 0.2f;
    bool LightShaftOcclusion = false;
    float OcclusionMaskDarkness = 0.05f;
    float OcclusionDepthRange = 1000000.0f;
    bool BloomShaft = false;
};

// For scripts that change a light's look at run time; the flags are not consulted.
struct FLD_DirectionalLightDynamicSettings
{
    DECLARE_STRUCT(FLD_DirectionalLightDynamicSettings)

    bool bOverride_IndirectLightingIntensity = false;
    bool bOverride_VolumetricScatteringIntensity = false;
    bool bOverride_LightColor = false;
    bool bOverride_Temperature = false;
    bool bOverride_BloomScale = false;
    // All five values below are written together. A script that changes only Temperature still
    // sends white as LightColor and 0.2 as BloomScale, so fill in the current values of the others
    // first.
    float IndirectLightingIntensity = 1.0f;
    float VolumetricScatteringIntensity = 0.01f;
    FLinearColor LightColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float Temperature = 6500.0f;
    float BloomScale = 0.2f;
};

struct FLD_ExponentialFogSettings
{
    DECLARE_STRUCT(FLD_ExponentialFogSettings)

    float HeightQueryInterval = 1.0f;
    float HeightOffset = 0.0f;
    float HeightClampZ = -2000.0f;
    FLinearColor SkyAtmosphereAmbientContributionColorScale = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float VolumetricNearFadeInDistance = 0.0f;
    float VolumetricStartDistance = 0.0f;
    TObjectPtr<UTexture> InscatteringColorCubemap;
};

struct FLD_SkyAtmosphereSettings
{
    DECLARE_STRUCT(FLD_SkyAtmosphereSettings)

    float AerialPerspectiveStartDepth = 0.1f;
    float AerialPerspectiveViewDistanceScale = 1.0f;
    // In kilometres, as Unreal's sky atmosphere takes it, and so in the same unit as GroundRadius
    // in the dynamic settings.
    float AtmosphereHeight = 60.0f;
    float MultiScatteringFactor = 1.5f;
};

struct FLD_SkylightSettings
{
    DECLARE_STRUCT(FLD_SkylightSettings)

    float HWRTOffIntensityMultiplier = 1.0f;
    TObjectPtr<UTexture> CubeMap;
    bool bLowerHemisphereIsBlack = true;
    // In Unreal's sky light the flag above paints the lower hemisphere in one solid colour, which
    // is this one; black is merely its default.
    FLinearColor LowerHemisphereColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    float OcclusionMaxDistance = 1000.0f;
    float Contrast = 0.0f;
    float OcclusionExponent = 1.0f;
    float MinOcclusion = 0.0f;
    FColor OcclusionTint = FColor(0, 0, 0, 255);
    // A plain byte and not an enumeration, so the type does not keep the value within the range of
    // valid modes.
    uint8 OcclusionCombineMode = 0;
};

struct FLD_SkySettings
{
    DECLARE_STRUCT(FLD_SkySettings)

    TObjectPtr<UMaterialInterface> SkyMaterial;
    // The sky sphere component writes the sun's and the moon's state into the world's instance of
    // this collection, so the sky material has to read its parameters from the same asset.
    TObjectPtr<UMaterialParameterCollection> MaterialParameterCollection;
    TObjectPtr<UStaticMesh> SkySphereMesh;
    FVector SkySphereScale = FVector(1.0, 1.0, 1.0);
};

struct FLD_WorldSettings
{
    DECLARE_STRUCT(FLD_WorldSettings)

    bool bOverride_DayLightFraction = false;
    // Equal to the default in ULD_CelestialRotationComponent, which keeps a component without a
    // preset in step with an untouched preset; change both together.
    float DayLightFraction = 0.25f;
};

// The multipliers used when global illumination runs at low or medium quality.
struct FLD_ScalibalitySettings
{
    DECLARE_STRUCT(FLD_ScalibalitySettings)

    float SkyLightMultiplier = 0.1f;
    float FogMultiplier = 0.5f;
};

// Two angles in degrees, kept separately for the sun and the moon. The structure neither orders
// nor checks them, so equal or reversed ends reach the reader as written.
struct FLD_CelestialAngleFadeRange
{
    DECLARE_STRUCT(FLD_CelestialAngleFadeRange)

    float FadeStartDeg = 0.0f;
    float FadeEndDeg = 8.0f;
};

// ULD_CelestialRotationComponent::SetSettings copies this structure whole, so a later edit in the
// preset has no effect on the rotations until the settings are handed over again.
struct FLD_CelstialRotationSettings
{
    DECLARE_STRUCT(FLD_CelstialRotationSettings)

    float SunNoonAltitudeDeg = 20.0f;
    // Positive by default although it lies below the horizon: a sun 20 degrees down has altitude
    // -20 and, in the component's convention, pitch +20.
    float SunDepthDeg = 20.0f;
    float MoonNoonAltitudeDeg = 20.0f;
    float MoonAboveHorizonFractionScale = 0.9f;
    float MoonSunGateOffsetDeg = 0.0f;
    float SkyAzimuthOffsetDeg = 0.0f;
    float MoonAzimuthOffsetDegrees = 0.0f;
    int32 MoonCycleDays = 1;
    bool LockMoonAltitude = false;
    float DirectionalLightMinAltitudeDeg = 5.0f;
    float DirectionalLightOffsetDeg = 15.0f;
    FLD_CelestialAngleFadeRange SunLightFadeRange;
    FLD_CelestialAngleFadeRange MoonLightFadeRange;
    // Both curves are null until content assigns them, so code that reads them needs a path that
    // works without a curve.
    TObjectPtr<UCurveFloat> DayTimeCycleBlendCurve;
    TObjectPtr<UCurveFloat> NightTimeCycleBlendCurve;
};

struct FLD_CameraFollowMeshEntry
{
    DECLARE_STRUCT(FLD_CameraFollowMeshEntry)

    TObjectPtr<UStaticMesh> Mesh;
    TObjectPtr<UMaterialInterface> Material;
    bool VisibleInRayTracing = false;
    FVector Scale = FVector(1.0, 1.0, 1.0);
    bool UseMaxHeightZ = false;
    // A world height that counts with UseMaxHeightZ. At the default, a capped mesh stays at 100000
    // while its follower climbs on to 120000.
    float MaxHeightZ = 100000.0f;
};

struct FLD_CameraFollowerSettings
{
    DECLARE_STRUCT(FLD_CameraFollowerSettings)

    float InterpSpeed = 0.0f;
    ELD_FollowerHeightMode HeightMode = ELD_FollowerHeightMode::FollowTarget;
    // ULD_TargetFollowerComponent keeps its offset within plus or minus 10000, so 15000 passed to
    // SetHeightOffset ends up as 10000.
    float HeightOffset = 0.0f;
    float HeightClampZ = -2000.0f;
    TArray<FLD_CameraFollowMeshEntry> Meshes;
};

// Matches the tracking source's fields of the same names, defaults included; keep the two sets
// equal so that a component behaves alike with and without a fresh preset.
struct FLD_GroundTrackingSettings
{
    DECLARE_STRUCT(FLD_GroundTrackingSettings)

    bool OverrideGroundQueryMode = false;
    ELD_TrackingMode GroundQueryMode = ELD_TrackingMode::ActiveCamera;
    TObjectPtr<UMaterialParameterCollection> GroundHeightMPC;
    FName GroundHeightParameterName = FName(TEXT("GroundHeight"));
};

struct FLD_VolumeTrackingSettings
{
    DECLARE_STRUCT(FLD_VolumeTrackingSettings)

    bool OverrideVolumeQueryMode = true;
    ELD_TrackingMode VolumeQueryMode = ELD_TrackingMode::ActiveCamera;
};

struct FLD_PostProcessDepthOfFieldSettings
{
    DECLARE_STRUCT(FLD_PostProcessDepthOfFieldSettings)

    bool bOverride_MinSensorWidth = false;
    bool bOverride_MaxSensorWidth = false;
    bool bOverride_MinFocalDepth = false;
    bool bOverride_MaxFocalDepth = false;
    bool bOverride_TrackingTargetMPC = true;
    float MinSensorWidth = 24.576f;
    float MaxSensorWidth = 24.576f;
    // The two depths span the distances over which the sensor width changes. With depths 1000 and
    // 3000 and widths 20 and 30, a target at 2000 is halfway and gets 25 if no curve bends the
    // blend. The defaults span nothing, and their equal widths make the distance irrelevant.
    float MinFocalDepth = 0.0f;
    float MaxFocalDepth = 0.0f;
    // The far focus is mixed in by the distant-focus weight. In a straight blend, a target at
    // 20000 with weight 0.25 gives 20000 + 0.25 * 80000 = 40000.
    float DistantFocusDistance = 100000.0f;
    float DistantFocusSensorWidth = 24.576f;
    float DistantFocusEasingSpeed = 6.0f;
    TObjectPtr<UCurveFloat> BlendCurve;
    float DistanceEasingSpeed = 6.0f;
    // Time between two measurements of the target's distance, five a second by default. The focus
    // distance is eased toward the latest measurement in between, so a longer interval costs less
    // but reacts later.
    float UpdateIntervalSeconds = 0.2f;
    TObjectPtr<UMaterialParameterCollection> TrackingTargetMPC;
    FName TargetPosParameterName = FName(TEXT("TrackedTargetLocation"));
};

// Holds a name and a switch but no value; values sit in the parameter entries of each look. FName
// compares without regard to case, so spelling matters but capitals do not.
struct FLD_MaterialParameterToggle
{
    DECLARE_STRUCT(FLD_MaterialParameterToggle)

    FName Name;
    bool InUse = false;
};

struct FLD_MaterialParameterToggles
{
    DECLARE_STRUCT(FLD_MaterialParameterToggles)

    TArray<FLD_MaterialParameterToggle> ScalarParameterToggles;
    TArray<FLD_MaterialParameterToggle> VectorParameterToggles;
};

struct FLD_PostProcessMaterialSettings
{
    DECLARE_STRUCT(FLD_PostProcessMaterialSettings)

    TObjectPtr<UMaterialInterface> PostProcessMaterial;
    FLD_MaterialParameterToggles MaterialParameterToggles;
};

struct FLD_CollectionParameterSettings
{
    DECLARE_STRUCT(FLD_CollectionParameterSettings)

    TObjectPtr<UMaterialParameterCollection> Collection;
    FLD_MaterialParameterToggles MaterialParameterToggles;
};

struct FLD_ScalarMaterialParamaterEntry
{
    DECLARE_STRUCT(FLD_ScalarMaterialParamaterEntry)

    FName Name;
    float Value = 0.0f;
    // Consulted by the override-aware blend and the weighted merge; the plain blend moves the
    // value even when this is false.
    bool bOverride = false;
};

struct FLD_VectorMaterialParameterEntry
{
    DECLARE_STRUCT(FLD_VectorMaterialParameterEntry)

    FName Name;
    FLinearColor Value = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    bool bOverride = false;
};

struct FLD_MaterialParameterEntries
{
    DECLARE_STRUCT(FLD_MaterialParameterEntries)

    TArray<FLD_ScalarMaterialParamaterEntry> ScalarParameterEntries;
    TArray<FLD_VectorMaterialParameterEntry> VectorParameterEntries;
};

// The dynamic structures' flags mark the values an entry sets; the plain blend ignores them.
struct FLD_PostProcessDynamicSettings
{
    DECLARE_STRUCT(FLD_PostProcessDynamicSettings)

    bool bOverride_MinEV100 = false;
    bool bOverride_MaxEV100 = false;
    bool bOverride_Temperature = false;
    bool bOverride_ExposureCompensation = false;
    // EV100 is logarithmic: one step doubles the luminance. The default range of -10 to 20 spans
    // 30 steps and so hardly limits the exposure.
    float MinEV100 = -10.0f;
    float MaxEV100 = 20.0f;
    float Temperature = 6500.0f;
    float ExposureCompensation = 1.0f;
};

struct FLD_SkyAtmosphereDynamicSettings
{
    DECLARE_STRUCT(FLD_SkyAtmosphereDynamicSettings)

    bool bOverride_GroundAlbedo = false;
    bool bOverride_RayleighScatteringScale = false;
    bool bOverride_RayleighScattering = false;
    bool bOverride_GroundRadius = false;
    bool bOverride_MieScatteringScale = false;
    bool bOverride_MieAbsorptionScale = false;
    bool bOverride_AbsorptionScale = false;
    bool bOverride_Absorption = false;
    bool bOverride_SkyLuminanceFactor = false;
    bool bOverride_SkyAndAerialPerspectiveLuminanceFactor = false;
    bool bOverride_HeightFogContribution = false;
    // The plain blend takes albedos through HSV and 8-bit sRGB, which rounds them and cannot carry
    // channels above 1, while the override-aware blend works on linear channels. The same two
    // looks can thus differ halfway between them.
    FLinearColor GroundAlbedo = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    float RayleighScatteringScale = 0.0331f;
    // A colour whose largest channel is 1, multiplied by RayleighScatteringScale: 0.0331 times it
    // gives about 0.0058, 0.0136 and 0.0331, strongest in blue. Change the hue here and the
    // strength there.
    FLinearColor RayleighScattering = FLinearColor(0.175287f, 0.409607f, 1.0f, 1.0f);
    float GroundRadius = 6360.0f;
    float MieScatteringScale = 0.0331f;
    float MieAbsorptionScale = 0.000444f;
    float AbsorptionScale = 0.001881f;
    FLinearColor Absorption = FLinearColor(0.345561f, 1.0f, 0.045189f, 1.0f);
    FLinearColor SkyLuminanceFactor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    FLinearColor SkyAndAerialPerspectiveLuminanceFactor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float HeightFogContribution = 1.0f;
};

struct FLD_ExponentialFogDynamicSettings
{
    DECLARE_STRUCT(FLD_ExponentialFogDynamicSettings)

    bool bOverride_Density = false;
    bool bOverride_HeightFalloff = false;
    bool bOverride_FogMaxOpacity = false;
    bool bOverride_ScatteringDistribution = false;
    bool bOverride_StartDistance = false;
    bool bOverride_CutOffDistance = false;
    bool bOverride_FogInscatteringColor = false;
    bool bOverride_VolumetricScatteringDistribution = false;
    bool bOverride_VolumetricAlbedo = false;
    bool bOverride_VolumetricEmissiveColor = false;
    bool bOverride_VolumetricViewDistance = false;
    bool bOverride_VolumetricExtinctionScale = false;
    float Density = 0.1f;
    float HeightFalloff = 0.2f;
    float FogMaxOpacity = 1.0f;
    float ScatteringDistribution = 0.2f;
    float StartDistance = 0.0f;
    // Zero means no cut-off in Unreal's height fog, yet it blends as an ordinary number: from 0 to
    // 50000, T = 0.1 gives 5000, a very near cut-off. Give looks that blend together either all
    // zeros or all positive distances.
    float CutOffDistance = 0.0f;
    FLinearColor FogInscatteringColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    float VolumetricScatteringDistribution = 0.2f;
    FLinearColor VolumetricAlbedo = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    FLinearColor VolumetricEmissiveColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    float VolumetricViewDistance = 6000.0f;
    float VolumetricExtinctionScale = 1.0f;
};

struct FLD_SkyLightDynamicSettings
{
    DECLARE_STRUCT(FLD_SkyLightDynamicSettings)

    bool bOverride_IntensityScale = false;
    bool bOverride_IndirectLightIntensity = false;
    bool bOverride_VolumetricScatteringIntensity = false;
    bool bOverride_LightColor = false;
    float IntensityScale = 1.0f;
    float IndirectLightIntensity = 1.0f;
    float VolumetricScatteringIntensity = 1.0f;
    FLinearColor LightColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
};

struct FLD_PostProcessMaterialDynamicSettings
{
    DECLARE_STRUCT(FLD_PostProcessMaterialDynamicSettings)

    FLD_MaterialParameterEntries ParameterEntries;
};

struct FLD_CollectionParameterDynamicSettings
{
    DECLARE_STRUCT(FLD_CollectionParameterDynamicSettings)

    TObjectPtr<UMaterialParameterCollection> Collection;
    FLD_MaterialParameterEntries ParameterEntries;
};

// One look of the environment: the unit the director blends.
struct FLD_DayNightOverride
{
    DECLARE_STRUCT(FLD_DayNightOverride)

    FName Name;
    FLD_PostProcessDynamicSettings PostProcessSettings;
    FLD_PostProcessMaterialDynamicSettings PostProcessMaterialSettings;
    FLD_SkyAtmosphereDynamicSettings SkyAtmosphereSettings;
    FLD_ExponentialFogDynamicSettings FogSettings;
    FLD_SkyLightDynamicSettings SkyLightSetting;
    TArray<FLD_CollectionParameterDynamicSettings> MaterialParameterCollections;
};

// Declared for scripts; no class of the director reads them.
struct FLD_SkyDynamicSettings
{
    DECLARE_STRUCT(FLD_SkyDynamicSettings)

    FLD_MaterialParameterEntries ParameterEntries;
};

struct FLD_GroundFogSettings
{
    DECLARE_STRUCT(FLD_GroundFogSettings)

    bool IsOverride = false;
    bool UseVolumetricGroundFog = false;
    TObjectPtr<UMaterialInterface> VolumetricMaterial;
    FVector VolumetricFogScale = FVector(300.0, 300.0, 300.0);
};

struct FLD_GroundFogSettingsDynamic
{
    DECLARE_STRUCT(FLD_GroundFogSettingsDynamic)

    FLinearColor Albedo = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float ExtinctionScale = 0.9f;
    float GroundDistance = 175.0f;
};

struct FLD_CelestialHorizonWindow
{
    DECLARE_STRUCT(FLD_CelestialHorizonWindow)

    float Rise = 0.0f;
    float Set = 0.0f;
};

// Needed ahead of the definition because the two preset classes refer to each other.
class ULD_OverridePreset;

// The day, dawn/dusk and night looks with the post-process the director starts from, and the override
// presets by environment tag.
class ULD_DynamicPreset : public UDataAsset
{
    DECLARE_CLASS(ULD_DynamicPreset, UDataAsset)

public:
    ULD_DynamicPreset();
    // Unreal calls this on objects loaded from disk, not on ones created at run time, so a preset
    // built in code cannot rely on it.
    void PostLoad() override;

    FLD_PostProcessMaterialSettings PostProcessMaterialSettings;
    FLD_PostProcessDepthOfFieldSettings PostProcessSettingsDepthOfFieldSettings;
    FPostProcessSettings PostProcessSettings;
    TArray<FLD_CollectionParameterSettings> MaterialParameterCollections;
    FLD_DayNightOverride Day;
    // The middle look, present on both sides of the horizon. At elevation phase 0 it stands alone;
    // at 0.25 the result is a quarter of the way to Day, so densities of 0.1 here and 0.3 in Day
    // give 0.15. Night has no share until the phase turns negative.
    FLD_DayNightOverride DawnDusk;
    FLD_DayNightOverride Night;
    // A tag leads to one preset at most. Keys compare as whole tags, so an entry for a parent tag
    // is not an entry for its children.
    TMap<FGameplayTag, TObjectPtr<ULD_OverridePreset>> EnvironmentOverrides;

    // Raised by whatever edits the preset at run time.
    FLD_OnPresetChanged OnPresetChanged;
};

// The looks an override volume blends in while the tracked location is inside it.
class ULD_OverridePreset : public UDataAsset
{
    DECLARE_CLASS(ULD_OverridePreset, UDataAsset)

public:
    ULD_OverridePreset();
    void PostLoad() override;

    // Assigning this pointer does not add the preset to the parent's EnvironmentOverrides, and a
    // volume's tag is looked up in that map.
    TObjectPtr<ULD_DynamicPreset> ParentPreset;
    // Only flagged values are laid over the current look, by the volume's weight and in ascending
    // priority. Over a base of 0, a volume setting 10 at weight 1 and then one setting 20 at
    // weight 0.5 leave 15.
    FLD_DayNightOverride Day;
    FLD_DayNightOverride DawnDusk;
    FLD_DayNightOverride Night;
};

// The static look of the director: applied when its components are registered and on every change.
class ULD_Preset : public UDataAsset
{
    DECLARE_CLASS(ULD_Preset, UDataAsset)

public:
    void PostLoad() override;

    FLD_DirectionalLightSettings SunLightSettings;
    // Shares its type and defaults with the sun, so an untouched preset gives the moon the same
    // base intensity of 20.
    FLD_DirectionalLightSettings MoonLightSettings;
    FLD_ExponentialFogSettings ExponentialHeightFogSettings;
    FLD_SkyAtmosphereSettings SkyAtmosphereSettings;
    FLD_SkylightSettings SkyLightSettings;
    FLD_SkySettings SkySettings;
    FLD_WorldSettings WorldSettings;
    FLD_ScalibalitySettings ScalibalitySettings;
    FLD_CelstialRotationSettings CelestialRotationSettings;
    FLD_CameraFollowerSettings CameraFollowerSettings;
    FLD_GroundTrackingSettings GroundTrackingSettings;
    FLD_VolumeTrackingSettings VolumeTrackingSettings;
    // A reference, not a copy: several static presets can share one set of looks. It has its own
    // OnPresetChanged, so a broadcast there does not raise the one below.
    TObjectPtr<ULD_DynamicPreset> DynamicOverrides;

    // Raised by whatever edits the preset at run time; the director re-applies the preset.
    FLD_OnPresetChanged OnPresetChanged;
};
