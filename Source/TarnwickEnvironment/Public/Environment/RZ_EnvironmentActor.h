#pragma once

#include "CoreMinimal.h"
#include "Environment/RZ_EnvironmentProperties.h"
#include "Environment/RZ_SkySphereComponent.h"
#include "Rendering/ExponentialHeightFogComponent.h"
#include "Rendering/LightComponents.h"
#include "Rendering/PostProcessVolume.h"
#include "Rendering/SkyAtmosphereComponent.h"

class URZ_EnvironmentCyclePreset;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRZ_OnAnyEnvironmentPropertyChanged);

// How an editor groups the actor's settings (the running game does not read it).
enum class EEnvironmentParameterCustomizationType : uint8
{
    All,
    PostProcess,
    SkyLight,
    SkyAtmosphere,
    ExponentialHeightFog,
    DirectionalLight,
};

// The sky and light of a level over the whole day: an unbound post-process volume with its sun, fog,
// atmosphere, sky light and sky sphere. Each update reads the world's clock, blends the day cycle's
// two looks of the hour into its own blocks and settings, and copies them to its components.
class ARZ_EnvironmentActor : public APostProcessVolume
{
    DECLARE_CLASS(ARZ_EnvironmentActor, APostProcessVolume)

public:
    ARZ_EnvironmentActor();

    void Tick(float DeltaSeconds) override;
    void PostRegisterAllComponents() override;

    // Time, cycle blend, exposure, components, ray tracing and theatrical staging, in that order.
    void UpdateEnvironment();
    void ApplyPropertiesToComponents();
    void ApplyTheatricalStaging();

    EEnvironmentParameterCustomizationType CustomizationType = EEnvironmentParameterCustomizationType::All;
    TObjectPtr<URZ_EnvironmentCyclePreset> CyclePreset;
    FRZ_DirectionalLightProperties DirectionalLightProperties;
    FRZ_ExponentialHeightFogProperties ExponentialHeightFogProperties;
    FRZ_SkyAtmosphereProperties SkyAtmosphereProperties;
    FRZ_SkySphereMaterialProperties SkySphereMaterialProperties;
    FRZ_SkyLightProperties SkyLightProperties;
    FRZ_TheatricalStagingProperties TheatricalStagingProperties;
    TObjectPtr<UDirectionalLightComponent> DirectionalLightComponent;
    TObjectPtr<UExponentialHeightFogComponent> ExponentialHeightFogComponent;
    TObjectPtr<USkyAtmosphereComponent> SkyAtmosphereComponent;
    TObjectPtr<USkyLightComponent> SkyLightComponent;
    TObjectPtr<URZ_SkySphereComponent> SkySphereComponent;
    float TimeOfDay = 0.0f;
    float TimeOfDayHourly = 0.0f;

private:
    void ReadClock();
    void ApplyExposure();
    void ApplyRayTracing();
    void ApplySkySphere(const FRotator& SkyRotation);
};

// A plain actor through which scripts announce environment changes.
class ATarnwickEnvironmentActor : public AActor
{
    DECLARE_CLASS(ATarnwickEnvironmentActor, AActor)

public:
    // Raise the script events of the same suffix.
    void TriggerEnvironmentSettingsUpdated();
    void TriggerEnvironmentSwitched();

    void OnEnvironmentSettingsUpdated_Implementation() {}
    void OnEnvironmentSwitched_Implementation() {}

    // For scripts to bind and broadcast; the native code never broadcasts it.
    FRZ_OnAnyEnvironmentPropertyChanged OnAnyPropertyChangedDelegate;
};
