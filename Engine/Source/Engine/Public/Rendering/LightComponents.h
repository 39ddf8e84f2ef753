#pragma once

// The lights an environment is lit with: the sun (a directional light) and the sky light, on what
// every light has. Nothing is drawn here: the components keep their visibility (through the scene
// component) and the values the game sets.

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Materials/MaterialInterface.h"
#include "Math/Color.h"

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
