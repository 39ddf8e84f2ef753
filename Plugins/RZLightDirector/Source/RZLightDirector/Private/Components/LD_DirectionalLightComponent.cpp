/*
 * Copies light settings onto a directional light and scales its intensity by an alpha on each
 * update. ApplySettings stores the base intensity and decides whether a second light, SceneLight,
 * takes over the lighting of the scene while this one serves the atmosphere. The update methods
 * rely on that stored state and pass the same alpha on to the scene light. SceneLight therefore
 * has to be set before ApplySettings, and ApplySettings has to run before the updates.
 */
#include "Components/LD_DirectionalLightComponent.h"

#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_CLASS(ULD_DirectionalLightComponent)
    .Property("BaseIntensity", &ThisClass::BaseIntensity, CPF_Transient | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SceneLight", &ThisClass::SceneLight, CPF_Transient | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Function("ApplySettings", &ThisClass::ApplySettings, FUNC_BlueprintCallable, {"StaticSettings"})
    .Function("ApplyDynamicSettings", &ThisClass::ApplyDynamicSettings, FUNC_BlueprintCallable, {"DynamicSettings"})
    .Function("Update", &ThisClass::Update, FUNC_BlueprintCallable, {"IntensityAlpha"});

void ULD_DirectionalLightComponent::ApplySettings(const FLD_DirectionalLightSettings& S)
{
    // Only the base is stored here; Intensity itself changes at the next update.
    BaseIntensity = S.Intensity;
    LightSourceAngle = S.LightSourceAngle;
    bUseTemperature = S.UseTemperature;
    IndirectLightingIntensity = S.IndirectLightingIntensity;
    VolumetricScatteringIntensity = S.VolumetricScatteringIntensity;
    LightColor = S.LightColor.ToFColor(true);
    Temperature = S.Temperature;
    BloomScale = S.BloomScale;
    bAtmosphereSunLight = S.AtmosphereSunLight;
    bEnableLightShaftOcclusion = S.LightShaftOcclusion;
    OcclusionMaskDarkness = S.OcclusionMaskDarkness;
    OcclusionDepthRange = S.OcclusionDepthRange;
    bEnableLightShaftBloom = S.BloomShaft;
    bDisableShadowsBelowHorizon = S.DisableShadowsBelowHorizon;
    ShadowDisableAltitude = S.ShadowDisableAltitudeDeg;
    CastRaytracedShadow = S.RayTracedShadows ? ECastRayTracedShadow::Enabled : ECastRayTracedShadow::Disabled;
    // The choice is kept until the next ApplySettings, so a scene light assigned later is not used
    // before then.
    bUsesSceneLight = S.AtmosphereSunLight && S.UseSeparateSceneLight && SceneLight;
    // Either branch has to follow the copies above, because ApplySplit overwrites several of them
    // with zero or false.
    if (bUsesSceneLight) ApplySplit(S);
    else ApplyUnsplit();
    MarkRenderStateDirty();
}

// This light keeps only the atmosphere; the scene light takes the scene values of the settings.
void ULD_DirectionalLightComponent::ApplySplit(const FLD_DirectionalLightSettings& S)
{
    CastShadows = false;
    // Without this, UpdateWithRotation would turn CastShadows on again once the light rose above
    // the shadow altitude.
    bDisableShadowsBelowHorizon = false;
    IndirectLightingIntensity = 0.0f;
    VolumetricScatteringIntensity = 0.0f;
    bEnableLightShaftOcclusion = false;
    bEnableLightShaftBloom = false;
    LightingChannels = FLightingChannels{false, false, false};
    bAffectTranslucentLighting = false;

    // Starts from all the settings, so values without an override, such as the bloom and shadow
    // altitude, reach the scene light as well.
    FLD_DirectionalLightSettings Scene = S;
    const FLD_SceneLightOverrideSettings& Values = S.SceneLightSettings;
    Scene.Intensity = Values.Intensity;
    Scene.LightSourceAngle = Values.LightSourceAngle;
    Scene.LightColor = Values.LightColor;
    Scene.UseTemperature = Values.UseTemperature;
    Scene.Temperature = Values.Temperature;
    Scene.IndirectLightingIntensity = Values.IndirectLightingIntensity;
    Scene.VolumetricScatteringIntensity = Values.VolumetricScatteringIntensity;
    // With these two off, the nested ApplySettings takes the unsplit branch, which ends the
    // recursion after one level and gives the scene light its shadows and lighting channel.
    Scene.AtmosphereSunLight = false;
    Scene.UseSeparateSceneLight = false;
    // The settings do not carry the contact shadow values, so they are copied from this light
    // directly.
    SceneLight->ContactShadowLength = ContactShadowLength;
    SceneLight->bContactShadowLengthInWS = bContactShadowLengthInWS;
    SceneLight->ContactShadowCastingIntensity = ContactShadowCastingIntensity;
    SceneLight->ContactShadowNonCastingIntensity = ContactShadowNonCastingIntensity;
    SceneLight->ApplySettings(Scene);
}

void ULD_DirectionalLightComponent::ApplyUnsplit()
{
    // Puts back what ApplySplit switched off, for a light that goes from split to unsplit. The
    // intensities and light shafts need nothing here, as ApplySettings has just written them
    // again.
    LightingChannels = FLightingChannels{true, false, false};
    CastShadows = true;
    bAffectTranslucentLighting = true;
    DiffuseScale = 1.0f;
    SpecularScale = 1.0f;
    if (!SceneLight) return;
    // A base of zero keeps the light dark even if it is updated again: any finite alpha gives 0,
    // which is below the lit threshold.
    SceneLight->BaseIntensity = 0.0f;
    SceneLight->SetVisibility(false, true);
}

void ULD_DirectionalLightComponent::ApplyDynamicSettings(const FLD_DirectionalLightDynamicSettings& D)
{
    IndirectLightingIntensity = D.IndirectLightingIntensity;
    VolumetricScatteringIntensity = D.VolumetricScatteringIntensity;
    LightColor = D.LightColor.ToFColor(true);
    Temperature = D.Temperature;
    BloomScale = D.BloomScale;
}

void ULD_DirectionalLightComponent::Update(float IntensityAlpha)
{
    Intensity = IntensityAlpha * BaseIntensity;
    // A base of 10 and an alpha of 0.5 give 5 and a visible light; at 0.0001 or less it is hidden.
    // Visibility is set only when it differs.
    const bool bLit = Intensity > 0.0001f;
    if (IsVisible() != bLit) SetVisibility(bLit, true);
    // The alpha is passed on, not the product, because the scene light multiplies it by its own
    // base.
    if (bUsesSceneLight && SceneLight) SceneLight->Update(IntensityAlpha);
}

void ULD_DirectionalLightComponent::UpdateWithRotation(float IntensityAlpha, const FRotator& Rotation)
{
    Intensity = IntensityAlpha * BaseIntensity;
    const bool bLit = Intensity > 0.0001f;
    if (IsVisible() != bLit) SetVisibility(bLit, true);
    // The rotation has to be set before the altitude is taken, since that reads the forward
    // vector.
    SetWorldRotation(Rotation);
    if (bDisableShadowsBelowHorizon)
    {
        const double Up = FVector::DotProduct(GetForwardVector(), FVector::UpVector);
        // A light pointing 30 degrees down has Up = -0.5, and asin(0.5) in degrees gives altitude
        // 30. The clamp keeps rounding from taking asin out of its domain, which would give NaN.
        const float Altitude = static_cast<float>(std::asin(FMath::Clamp(-Up, -1.0, 1.0))) * 57.295776f;
        const bool bCasts = Altitude > ShadowDisableAltitude;
        if (CastShadows != bCasts) CastShadows = bCasts;
    }
    if (bUsesSceneLight && SceneLight) SceneLight->UpdateWithRotation(IntensityAlpha, Rotation);
}
