#pragma once

// The volume and the component that blend post-process values into the view. Nothing is drawn
// here: they keep the values the game sets.

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "Rendering/PostProcessSettings.h"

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
