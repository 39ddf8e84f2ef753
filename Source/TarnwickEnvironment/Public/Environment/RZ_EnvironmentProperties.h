/*
 * Values travel in one direction: presets hold authored blocks, a cycle preset blends two of them
 * into the environment actor's own blocks, and the actor then writes those to its components. Lerp
 * changes the block it is called on, while the apply methods are const and change only their
 * target, so a blend has to come before the apply that should show it. The two lights share a
 * polymorphic base; fog, atmosphere, sky sphere and staging stand alone. Distances are in
 * centimetres unless a comment says otherwise.
 */
#pragma once

// The blocks an environment look is described in: the sun, the sky light, the height fog, the
// atmosphere, the sky-sphere material and the theatrical staging. Each blends two of its kind into
// itself and copies itself into its component or material.

#include "CoreMinimal.h"
#include "Curves/CurveFloat.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Rendering/LightComponents.h"
#include "Rendering/SkyAtmosphereComponent.h"
#include "UObject/ReflectionBuilder.h"

// Used here only through pointers, so declarations are enough and their headers stay out of this
// one.
class UExponentialHeightFogComponent;
class URZ_SkySphereComponent;

// The values both lights share.
struct FRZ_BaseLightProperties
{
    DECLARE_STRUCT(FRZ_BaseLightProperties)

    FRZ_BaseLightProperties() = default;
    // Declaring a copy constructor suppresses the implicit default one, which is why that is
    // defaulted too. No move operations are generated, so moving a block copies it.
    FRZ_BaseLightProperties(const FRZ_BaseLightProperties&) = default;
    FRZ_BaseLightProperties& operator=(const FRZ_BaseLightProperties&) = default;
    virtual ~FRZ_BaseLightProperties() = default;

    // Writes the shared values (colour as sRGB) into any light; nothing without a live component.
    virtual void ApplyToComponent(ULightComponentBase* Component) const;
    // Blends the shared values from From to To by Alpha; IntensityLerpCurve stays this block's own.
    void Lerp(const FRZ_BaseLightProperties& From, const FRZ_BaseLightProperties& To, float Alpha);

    float Intensity = 3.1415927f;
    TObjectPtr<UCurveFloat> IntensityLerpCurve;
    // A linear colour; a value picked as sRGB has to be converted before it is stored here.
    FLinearColor LightColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float IndirectLightingIntensity = 1.0f;
    float VolumetricScatteringIntensity = 0.0f;
    bool CastShadows = true;

protected:
    // Takes a reference, so the caller must have checked the component. Overrides can test for
    // their own light type first and then write the shared part through this.
    void WriteBaseFields(ULightComponentBase& Component) const;
};

// Copying this into a FRZ_BaseLightProperties by value keeps only the shared fields; pass it by
// reference or by its own type.
struct FRZ_DirectionalLightProperties : FRZ_BaseLightProperties
{
    DECLARE_STRUCT(FRZ_DirectionalLightProperties)

    FRZ_DirectionalLightProperties();

    // Writes the shared and the sun's values, only into a directional light.
    void ApplyToComponent(ULightComponentBase* Component) const override;
    // Does not override the base Lerp, which is not virtual and takes other parameter types, but
    // hides it. A call through a base reference therefore blends the shared values only.
    virtual void Lerp(const FRZ_DirectionalLightProperties& From, const FRZ_DirectionalLightProperties& To, float Alpha);

    float SpecularScale = 1.0f;
    float DiffuseScale = 1.0f;
    float ShadowResolutionScale = 1.0f;
    // In degrees; a larger angle gives softer shadow edges.
    float LightSourceAngle = 0.5357f;
    TObjectPtr<UMaterialInterface> LightFunctionMaterial;
    FVector LightFunctionScale = FVector(1024.0, 1024.0, 1024.0);
    TObjectPtr<UTexture> IESTexture;
    // While false, Intensity sets the brightness and IESBrightnessScale has no effect.
    bool bUseIESBrightness = false;
    float IESBrightnessScale = 1.0f;
    // Past this distance, 1 km by default, the light function fades out to DisabledBrightness.
    float LightFunctionFadeDistance = 100000.0f;
    float DisabledBrightness = 0.5f;
    FLightingChannels LightingChannels;
    FViewLightingChannels ViewLightingChannels;
};

struct FRZ_SkyLightProperties : FRZ_BaseLightProperties
{
    DECLARE_STRUCT(FRZ_SkyLightProperties)

    // Writes the shared and the sky light's values, only into a sky light.
    void ApplyToComponent(ULightComponentBase* Component) const override;
    void Lerp(const FRZ_SkyLightProperties& From, const FRZ_SkyLightProperties& To, float Alpha);

    bool bRealTimeCapture = false;
    // The engine's source type kept as a byte. 0 captures the scene, and Cubemap and its angle
    // matter only for a specified cubemap.
    uint8 SourceType = 0;
    TObjectPtr<UTexture> Cubemap;
    float SourceCubemapAngle = 0.0f;
    // Texels along one edge of a cube face; going from 128 to 256 takes four times the memory.
    int32 CubemapResolution = 128;
    // Geometry farther from the light than this, 1.5 km by default, is captured as part of the
    // sky.
    float SkyDistanceThreshold = 150000.0f;
    bool bCaptureEmissiveOnly = false;
    bool bLowerHemisphereIsBlack = false;
    // Takes effect only while bLowerHemisphereIsBlack is true, so despite that name the lower half
    // can have any colour.
    FLinearColor LowerHemisphereColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    float OcclusionMaxDistance = 1000.0f;
    float Contrast = 0.0f;
    float OcclusionExponent = 1.0f;
    float MinOcclusion = 0.0f;
    FLinearColor OcclusionTint = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    bool bCloudAmbientOcclusion = false;
    float CloudAmbientOcclusionStrength = 1.0f;
    // In kilometres, unlike OcclusionMaxDistance above.
    float CloudAmbientOcclusionExtent = 150.0f;
    float CloudAmbientOcclusionMapResolutionScale = 1.0f;
    float CloudAmbientOcclusionApertureScale = 0.05f;
    // 0 takes the minimum of the two occlusion terms, 1 multiplies them: 0.5 and 0.6 give 0.5 or
    // 0.3.
    uint8 OcclusionCombineMode = 0;
};

// Because Lerp clamps Alpha, a value of 1.2 gives the same fog as 1.
struct FRZ_ExponentialHeightFogProperties
{
    DECLARE_STRUCT(FRZ_ExponentialHeightFogProperties)

    // Blends from From to To by Alpha clamped to 0..1.
    void Lerp(const FRZ_ExponentialHeightFogProperties& From, const FRZ_ExponentialHeightFogProperties& To, float Alpha);
    // Writes every value into a live fog component.
    void ApplyToComponent(UExponentialHeightFogComponent* Component) const;

    float FogDensity = 0.02f;
    float FogHeightFalloff = 0.2f;
    FLinearColor FogInscatteringLuminance = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    FLinearColor SkyAtmosphereAmbientContributionColorScale = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    TObjectPtr<UTexture> InscatteringColorCubemap;
    float InscatteringColorCubemapAngle = 0.0f;
    FLinearColor InscatteringTextureTint = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Used with a cubemap only. Up to the non-directional distance (10 m) the fog has the
    // cubemap's average colour, and from this distance (1 km) its full directional detail, with a
    // blend in between.
    float FullyDirectionalInscatteringColorDistance = 100000.0f;
    float NonDirectionalInscatteringColorDistance = 1000.0f;
    float DirectionalInscatteringExponent = 4.0f;
    float DirectionalInscatteringStartDistance = 10000.0f;
    FLinearColor DirectionalInscatteringLuminance = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The most the fog may cover: 0.8 would leave a fifth of the scene's light visible at any
    // distance.
    float FogMaxOpacity = 1.0f;
    float StartDistance = 0.0f;
    float EndDistance = 0.0f;
    // 0 turns the cutoff off; otherwise, anything farther away gets no fog.
    float FogCutoffDistance = 0.0f;
    // The volumetric values below have no visible effect while this is false.
    bool bEnableVolumetricFog = false;
    float VolumetricFogScatteringDistribution = 0.2f;
    FLinearColor VolumetricFogAlbedo = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    FLinearColor VolumetricFogEmissive = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    float VolumetricFogExtinctionScale = 1.0f;
    // Volumetric fog reaches 60 m by default; the ordinary height fog takes over beyond it.
    float VolumetricFogDistance = 6000.0f;
    float VolumetricFogStartDistance = 0.0f;
    float VolumetricFogNearFadeInDistance = 0.0f;
    float VolumetricFogStaticLightingScatteringIntensity = 1.0f;
    bool bOverrideLightColorsWithFogInscatteringColors = false;
};

struct FRZ_SkyAtmosphereProperties
{
    DECLARE_STRUCT(FRZ_SkyAtmosphereProperties)

    void Lerp(const FRZ_SkyAtmosphereProperties& From, const FRZ_SkyAtmosphereProperties& To, float Alpha);
    // Writes every value but the light override angle into a live atmosphere component.
    void ApplyToComponent(USkyAtmosphereComponent* Component) const;

    float AtmosphereLightOverrideAngle = 18.0f;
    uint8 TransformMode = 0;
    // In kilometres, as is AtmosphereHeight: 6360 and 60 put the top of the atmosphere 6420 km
    // from the planet's centre.
    float BottomRadius = 6360.0f;
    FLinearColor GroundAlbedo = FLinearColor(0.402f, 0.402f, 0.402f, 0.402f);
    float AtmosphereHeight = 60.0f;
    float MultiScatteringFactor = 1.0f;
    float TraceSampleCountScale = 170.0f;
    // Multiplied by RayleighScattering to give the coefficient per kilometre: red is 0.0331 *
    // 0.175287, about 0.0058, and blue is the full 0.0331. Changing the scale alone keeps the
    // tint.
    float RayleighScatteringScale = 0.0331f;
    FLinearColor RayleighScattering = FLinearColor(0.175287f, 0.409607f, 1.0f, 1.0f);
    // The height in kilometres over which density drops to about 37 percent, so at 16 km some 14
    // percent is left.
    float RayleighExponentialDistribution = 8.0f;
    float MieScatteringScale = 0.003996f;
    FLinearColor MieScattering = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Adds to the scattering in what the haze removes from light: 0.003996 + 0.000444 = 0.00444
    // per kilometre.
    float MieAbsorptionScale = 0.000444f;
    FLinearColor MieAbsorption = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // 0 scatters evenly in all directions; values towards 1 gather the light into a glow around
    // the sun.
    float MieAnisotropy = 0.8f;
    float MieExponentialDistribution = 1.2f;
    float OtherAbsorptionScale = 0.001881f;
    FLinearColor OtherAbsorption = FLinearColor(0.345561f, 1.0f, 0.045189f, 1.0f);
    // Tip altitude, tip value and width, in that order. Density peaks at 25 km and falls in a
    // straight line to zero 15 km to either side, at 10 and 40 km.
    FTentDistribution OtherTentDistribution{25.0f, 1.0f, 15.0f};
    FLinearColor SkyLuminanceFactor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    FLinearColor SkyAndAerialPerspectiveLuminanceFactor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float AerialPespectiveViewDistanceScale = 1.0f;
    float HeightFogContribution = 1.0f;
    // At -90 degrees the sun's elevation is never held up, so its light can fade out fully below
    // the horizon.
    float TransmittanceMinLightElevationAngle = -90.0f;
    // In kilometres, so 0.1 starts the effect 100 m from the camera.
    float AerialPerspectiveStartDepth = 0.1f;
};

// Has no apply method of its own: the free function at the end writes it, since the moon's place
// also needs the sky rotation.
struct FRZ_SkySphereMaterialProperties
{
    DECLARE_STRUCT(FRZ_SkySphereMaterialProperties)

    void Lerp(const FRZ_SkySphereMaterialProperties& From, const FRZ_SkySphereMaterialProperties& To, float Alpha);

    float ContrastShapeClouds = 0.02f;
    float CoverageClouds = 0.8f;
    float HueClouds = 0.38f;
    float SaturationClouds = 1.5f;
    // A vector stored as a colour, so components above 1, such as 2.4, are valid.
    FLinearColor ScaleClouds = FLinearColor(0.6f, 0.6f, 2.4f, 1.0f);
    float SpeedXAxleClouds = 1.0f;
    float SpeedYAxleClouds = 1.0f;
    float ThicknessClouds = 0.6f;
    float HueWisp = 0.38f;
    float SaturationWisp = 1.5f;
    // The sign gives the direction of rotation.
    float SpeedRotationWisp = -0.03f;
    FLinearColor ColorMoon = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    FLinearColor ColorMoonGlow = FLinearColor(0.417194f, 0.773913f, 0.758398f, 0.1f);
    float ScaleMoon = 1.0f;
    float ScaleMoonGlow = 1.0f;
    FLinearColor ColorHorizon = FLinearColor(0.01571f, 0.036458f, 0.013292f, 1.0f);
    FLinearColor ColorSky = FLinearColor(0.065104f, 0.130208f, 0.118318f, 1.0f);
    float HeightHorizon = 0.3f;
    float SharpnessHorizon = 4.2f;
};

struct FRZ_TheatricalStagingProperties
{
    DECLARE_STRUCT(FRZ_TheatricalStagingProperties)

    void Lerp(const FRZ_TheatricalStagingProperties& From, const FRZ_TheatricalStagingProperties& To, float Alpha);
    // Writes the thirteen amounts and the two colours as parameters of a live instance.
    void ApplyToMaterial(UMaterialInstanceDynamic* Material) const;

    // Not among the values ApplyToMaterial writes; the instance passed there needs parameters of
    // the expected names for the values to show.
    TObjectPtr<UMaterialInterface> TheatricalStagingMaterial;
    float AddToMaskDistanceAmount = -0.016f;
    float BacgroundRemovalAMount = 0.36f;
    float BackgroundDistanceMultiplier = 0.490241f;
    float BackgroundSubtractDistanceMultiplier = 15151.868f;
    float Darken = 0.0f;
    float DarkenBackground = 0.098f;
    float Distance = 0.98f;
    float DistanceMaskAlpha = 0.634401f;
    float DistancePower = 5.0f;
    float FinalMask = 2.97f;
    float MaxDistanceDarkClamp = 0.12f;
    float MultiplyMaskDistanceAmount = 6.722885f;
    float PowBackgroundDark = 1.0f;
    FLinearColor BackgroundColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    FLinearColor BackStagingColor = FLinearColor(0.3f, 0.42f, 0.44f, 1.0f);
};

// Writes the sky-sphere values and the moon's place (from the sky rotation: yaw turns it round,
// pitch sets its height) into the sphere's dynamic material instance; nothing without one.
void ApplySkySphereMaterialProperties(URZ_SkySphereComponent* SkySphere, const FRZ_SkySphereMaterialProperties& Properties,
                                      const FRotator& Rotation);
