#pragma once

#include "CoreMinimal.h"
#include "Rendering/ExponentialHeightFogComponent.h"
#include "Rendering/LightComponents.h"
#include "Rendering/PostProcessVolume.h"
#include "Rendering/SkyAtmosphereComponent.h"

// One lighting setup of a prototype level (sun, fog, sky, ambient light and post-process values,
// over the whole world). Several are placed; exactly one is switched on.
class ARZ_PrototypeEnvironmentActor : public APostProcessVolume
{
    DECLARE_CLASS(ARZ_PrototypeEnvironmentActor, APostProcessVolume)

public:
    ARZ_PrototypeEnvironmentActor();

    // Switches this setup on when it is marked active (the last active one to begin play wins).
    void BeginPlay() override;

    // Switches this setup on and every other one of the world off: visibility of the four
    // components (with their children) and the post-process volume.
    void SetThisAsOnlyActiveEnvironment();

    bool ActiveEnvironment = false;
    TObjectPtr<UDirectionalLightComponent> DirectionalLightComponent;
    TObjectPtr<UExponentialHeightFogComponent> ExponentialHeightFogComponent;
    TObjectPtr<USkyAtmosphereComponent> SkyAtmosphereComponent;
    TObjectPtr<USkyLightComponent> SkyLightComponent;

private:
    void SetEnvironmentActive(bool bActive);
};
