#pragma once

// The scene components an environment is lit and framed with. Nothing is drawn here: the components
// keep their visibility (through the scene component) and a few values the game sets.

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "Rendering/PostProcessSettings.h"

class UDirectionalLightComponent : public USceneComponent
{
    DECLARE_CLASS(UDirectionalLightComponent, USceneComponent)

public:
    UDirectionalLightComponent() = default;

    float Intensity = 10.0f;
};

class UExponentialHeightFogComponent : public USceneComponent
{
    DECLARE_CLASS(UExponentialHeightFogComponent, USceneComponent)

public:
    UExponentialHeightFogComponent() = default;

    float FogDensity = 0.02f;
};

class USkyAtmosphereComponent : public USceneComponent
{
    DECLARE_CLASS(USkyAtmosphereComponent, USceneComponent)

public:
    USkyAtmosphereComponent() = default;
};

class USkyLightComponent : public USceneComponent
{
    DECLARE_CLASS(USkyLightComponent, USceneComponent)

public:
    USkyLightComponent() = default;

    float Intensity = 1.0f;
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
