#pragma once

// The scene components an environment is lit and framed with. Nothing is drawn here: the components
// keep their visibility (through the scene component) and the values the game sets.

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "Materials/MaterialInterface.h"
#include "Rendering/PostProcessSettings.h"
#include "UObject/ReflectionBuilder.h"

// The lighting channels a light affects.
struct FLightingChannels
{
    DECLARE_STRUCT(FLightingChannels)

    bool bChannel0 = true;
    bool bChannel1 = false;
    bool bChannel2 = false;

    friend bool operator==(const FLightingChannels&, const FLightingChannels&) = default;
};

// The view lighting channels a light shows in.
struct FViewLightingChannels
{
    DECLARE_STRUCT(FViewLightingChannels)

    bool bChannel0 = true;
    bool bChannel1 = false;
    bool bChannel2 = false;
    bool bChannel3 = false;
    bool bChannel4 = false;

    friend bool operator==(const FViewLightingChannels&, const FViewLightingChannels&) = default;
};

// A tent-shaped density over altitude (km) used by the atmosphere's other absorption.
struct FTentDistribution
{
    DECLARE_STRUCT(FTentDistribution)

    float TipAltitude = 0.0f;
    float TipValue = 0.0f;
    float Width = 0.0f;

    friend bool operator==(const FTentDistribution&, const FTentDistribution&) = default;
};

// No rays are traced here: there is no renderer.
inline bool IsRayTracingEnabled() { return false; }

// Whether a light's shadows are ray traced.
enum class ECastRayTracedShadow : uint8
{
    Disabled,
    UseProjectSetting,
    Enabled,
};

// What every light has: brightness, colour (8-bit sRGB), indirect and volumetric share, shadows.
class ULightComponentBase : public USceneComponent
{
    DECLARE_CLASS(ULightComponentBase, USceneComponent)

public:
    ULightComponentBase() = default;

    float Intensity = 1.0f;
    FColor LightColor = FColor::White;
    float IndirectLightingIntensity = 1.0f;
    float VolumetricScatteringIntensity = 1.0f;
    bool CastShadows = true;
    ECastRayTracedShadow CastRaytracedShadow = ECastRayTracedShadow::UseProjectSetting;
    bool bAffectTranslucentLighting = true;
    bool bUseTemperature = false;
    float Temperature = 6500.0f;
};

class UDirectionalLightComponent : public ULightComponentBase
{
    DECLARE_CLASS(UDirectionalLightComponent, ULightComponentBase)

public:
    UDirectionalLightComponent() { Intensity = 10.0f; }

    float SpecularScale = 1.0f;
    float DiffuseScale = 1.0f;
    float ShadowResolutionScale = 1.0f;
    float LightSourceAngle = 0.5357f;
    TObjectPtr<UMaterialInterface> LightFunctionMaterial;
    FVector LightFunctionScale = FVector(1024.0, 1024.0, 1024.0);
    TObjectPtr<UTexture> IESTexture;
    bool bUseIESBrightness = false;
    float IESBrightnessScale = 1.0f;
    float LightFunctionFadeDistance = 100000.0f;
    float DisabledBrightness = 0.5f;
    FLightingChannels LightingChannels;
    FViewLightingChannels ViewLightingChannels;
    bool bContactShadowLengthInWS = false;
    float ContactShadowLength = 0.0f;
    float ContactShadowCastingIntensity = 1.0f;
    float ContactShadowNonCastingIntensity = 0.0f;
    bool bAtmosphereSunLight = false;
    int32 AtmosphereSunLightIndex = 0;
    int32 ForwardShadingPriority = 0;
    bool bAllowMegaLights = true;
    float BloomScale = 0.2f;
    bool bEnableLightShaftOcclusion = false;
    float OcclusionMaskDarkness = 0.05f;
    float OcclusionDepthRange = 100000.0f;
    bool bEnableLightShaftBloom = false;
};

class UExponentialHeightFogComponent : public USceneComponent
{
    DECLARE_CLASS(UExponentialHeightFogComponent, USceneComponent)

public:
    UExponentialHeightFogComponent() = default;

    float FogDensity = 0.02f;
    float FogHeightFalloff = 0.2f;
    FLinearColor FogInscatteringLuminance = FLinearColor(0.447f, 0.638f, 1.0f, 1.0f);
    FLinearColor SkyAtmosphereAmbientContributionColorScale = FLinearColor::White;
    TObjectPtr<UTexture> InscatteringColorCubemap;
    float InscatteringColorCubemapAngle = 0.0f;
    FLinearColor InscatteringTextureTint = FLinearColor::White;
    float FullyDirectionalInscatteringColorDistance = 100000.0f;
    float NonDirectionalInscatteringColorDistance = 1000.0f;
    float DirectionalInscatteringExponent = 4.0f;
    float DirectionalInscatteringStartDistance = 10000.0f;
    FLinearColor DirectionalInscatteringLuminance = FLinearColor(0.25f, 0.25f, 0.125f, 1.0f);
    float FogMaxOpacity = 1.0f;
    float StartDistance = 0.0f;
    float EndDistance = 0.0f;
    float FogCutoffDistance = 0.0f;
    bool bEnableVolumetricFog = false;
    float VolumetricFogScatteringDistribution = 0.2f;
    FColor VolumetricFogAlbedo = FColor::White;
    FLinearColor VolumetricFogEmissive = FLinearColor::Black;
    float VolumetricFogExtinctionScale = 1.0f;
    float VolumetricFogDistance = 6000.0f;
    float VolumetricFogStartDistance = 0.0f;
    float VolumetricFogNearFadeInDistance = 0.0f;
    float VolumetricFogStaticLightingScatteringIntensity = 1.0f;
    bool bOverrideLightColorsWithFogInscatteringColors = false;
};

class USkyAtmosphereComponent : public USceneComponent
{
    DECLARE_CLASS(USkyAtmosphereComponent, USceneComponent)

public:
    USkyAtmosphereComponent() = default;

    uint8 TransformMode = 0;
    float BottomRadius = 6360.0f;
    FColor GroundAlbedo = FColor(170, 170, 170);
    float AtmosphereHeight = 60.0f;
    float MultiScatteringFactor = 1.0f;
    float TraceSampleCountScale = 1.0f;
    float RayleighScatteringScale = 0.0331f;
    FLinearColor RayleighScattering = FLinearColor(0.175287f, 0.409607f, 1.0f, 1.0f);
    float RayleighExponentialDistribution = 8.0f;
    float MieScatteringScale = 0.003996f;
    FLinearColor MieScattering = FLinearColor::White;
    float MieAbsorptionScale = 0.000444f;
    FLinearColor MieAbsorption = FLinearColor::White;
    float MieAnisotropy = 0.8f;
    float MieExponentialDistribution = 1.2f;
    float OtherAbsorptionScale = 0.001881f;
    FLinearColor OtherAbsorption = FLinearColor(0.345561f, 1.0f, 0.045189f, 1.0f);
    FTentDistribution OtherTentDistribution{25.0f, 1.0f, 15.0f};
    FLinearColor SkyLuminanceFactor = FLinearColor::White;
    FLinearColor SkyAndAerialPerspectiveLuminanceFactor = FLinearColor::White;
    float AerialPespectiveViewDistanceScale = 1.0f;
    float HeightFogContribution = 1.0f;
    float TransmittanceMinLightElevationAngle = -90.0f;
    float AerialPerspectiveStartDepth = 0.1f;

    // Lights the atmosphere from the given direction instead of its light's (index 0 or 1).
    void OverrideAtmosphereLightDirection(int32 AtmosphereLightIndex, const FVector& LightDirection);
    bool bOverrideAtmosphericLight[2] = {false, false};
    FVector OverrideAtmosphericLightDirection[2] = {FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 0.0)};
};

class USkyLightComponent : public ULightComponentBase
{
    DECLARE_CLASS(USkyLightComponent, ULightComponentBase)

public:
    USkyLightComponent() = default;

    bool bRealTimeCapture = false;
    uint8 SourceType = 0;
    TObjectPtr<UTexture> Cubemap;
    float SourceCubemapAngle = 0.0f;
    int32 CubemapResolution = 128;
    float SkyDistanceThreshold = 150000.0f;
    bool bCaptureEmissiveOnly = false;
    bool bLowerHemisphereIsBlack = true;
    FLinearColor LowerHemisphereColor = FLinearColor::Black;
    float OcclusionMaxDistance = 1000.0f;
    float Contrast = 0.0f;
    float OcclusionExponent = 1.0f;
    float MinOcclusion = 0.0f;
    FColor OcclusionTint = FColor::Black;
    bool bCloudAmbientOcclusion = false;
    float CloudAmbientOcclusionStrength = 1.0f;
    float CloudAmbientOcclusionExtent = 150.0f;
    float CloudAmbientOcclusionMapResolutionScale = 1.0f;
    float CloudAmbientOcclusionApertureScale = 0.05f;
    uint8 OcclusionCombineMode = 0;

    // Asks for a new capture of the sky; counted, there being no renderer.
    void RecaptureSky() { ++RecaptureCount; }
    int32 RecaptureCount = 0;
};

// A volume that blends its post-process values into the view: inside its bounds, or everywhere when
// unbound; only while enabled.
class APostProcessVolume : public AActor
{
    DECLARE_CLASS(APostProcessVolume, AActor)

public:
    APostProcessVolume() = default;

    FPostProcessSettings Settings;
    float Priority = 0.0f;
    float BlendWeight = 1.0f;
    bool bEnabled = true;
    bool bUnbound = false;
};

// A component that blends its post-process values into the view, like an unbound volume while enabled.
class UPostProcessComponent : public USceneComponent
{
    DECLARE_CLASS(UPostProcessComponent, USceneComponent)

public:
    UPostProcessComponent() = default;

    FPostProcessSettings Settings;
    float Priority = 0.0f;
    float BlendWeight = 1.0f;
    bool bEnabled = true;
    bool bUnbound = true;
};
