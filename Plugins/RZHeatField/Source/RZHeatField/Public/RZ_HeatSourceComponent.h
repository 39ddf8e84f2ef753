#pragma once

#include "Components/SceneComponent.h"
#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ARZ_HeatFieldRenderer;
class UCurveFloat;
class USphereComponent;

// Something that warms its surroundings in the heat field: a strength, a reach (its own Radius or the
// scaled radius of the sphere it follows) and a falloff shape over that reach. It enters the world's
// heat-field subsystem while registered, so the renderer finds it without searching the world.
class URZ_HeatSourceComponent : public USceneComponent
{
    DECLARE_CLASS(URZ_HeatSourceComponent, USceneComponent)

public:
    void OnRegister() override;
    void OnUnregister() override;

    // The heat at full falloff; scripts may override it (the renderer skips a source answering 0 or less
    // and uses at most 1). It does not look at bHeatEnabled, which the renderer checks itself.
    float GetHeatStrength() const;
    virtual float GetHeatStrength_Implementation() const { return Strength; }

    bool bHeatEnabled = true;
    float Strength = 1.0f;
    float Radius = 400.0f;
    // When set, its scaled radius and location stand for Radius and this component's location.
    TObjectPtr<USphereComponent> SourceSphere;
    // The falloff over the radius; without it a linear ramp (bLinearIntensity) or a flat table.
    TObjectPtr<UCurveFloat> IntensityCurve;
    bool bLinearIntensity = true;
    // Fraction of the radius that stays at full heat, sent clamped to 0..1.
    float InnerRadiusFraction = 0.0f;
};

// The world's registered heat sources, in registration order, and its one active heat field renderer.
// Game thread only.
class URZ_HeatFieldSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_HeatFieldSubsystem, UWorldSubsystem)

public:
    TArray<TWeakObjectPtr<URZ_HeatSourceComponent>> Sources;
    TWeakObjectPtr<ARZ_HeatFieldRenderer> ActiveRenderer;
};
