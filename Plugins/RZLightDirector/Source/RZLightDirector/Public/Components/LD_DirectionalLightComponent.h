#pragma once

#include "CoreMinimal.h"
#include "LD_Presets.h"
#include "Rendering/LightComponents.h"

// The sun's or the moon's light: it takes its settings, scales its base intensity by a per-frame alpha,
// hides itself when dark and casts shadows only above an altitude. Split, it lights only the sky
// atmosphere while its scene light carries the scene lighting.
class ULD_DirectionalLightComponent : public UDirectionalLightComponent
{
    DECLARE_CLASS(ULD_DirectionalLightComponent, UDirectionalLightComponent)

public:
    void ApplySettings(const FLD_DirectionalLightSettings& StaticSettings);
    // Sets the five values whatever the structure's flags say.
    void ApplyDynamicSettings(const FLD_DirectionalLightDynamicSettings& DynamicSettings);
    void Update(float IntensityAlpha);
    // The director's step each frame: intensity, then rotation, then shadows by altitude.
    void UpdateWithRotation(float IntensityAlpha, const FRotator& Rotation);

    bool UsesSceneLight() const { return bUsesSceneLight; }
    bool DisablesShadowsBelowHorizon() const { return bDisableShadowsBelowHorizon; }

    float BaseIntensity = 0.0f;
    TObjectPtr<ULD_DirectionalLightComponent> SceneLight;

private:
    void ApplySplit(const FLD_DirectionalLightSettings& StaticSettings);
    void ApplyUnsplit();

    bool bDisableShadowsBelowHorizon = true;
    float ShadowDisableAltitude = 0.0f;
    bool bUsesSceneLight = false;
};
