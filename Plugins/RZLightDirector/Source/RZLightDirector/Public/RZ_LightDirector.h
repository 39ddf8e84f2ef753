#pragma once

#include "Components/StaticMeshComponent.h"
#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "GameFramework/Actor.h"
#include "Components/LD_CelestialRotationComponent.h"
#include "Components/LD_DirectionalLightComponent.h"
#include "LD_EnvironmentOverrideVolume.h"
#include "LD_Presets.h"
#include "Components/LD_SkySphereComponent.h"
#include "Components/LD_TargetFollowerComponent.h"
#include "Components/LD_TrackingPostProcessComponent.h"
#include "Components/LD_TrackingSourceComponent.h"
#include "Rendering/ExponentialHeightFogComponent.h"
#include "Rendering/LightComponents.h"
#include "Rendering/SkyAtmosphereComponent.h"
#include "Subsystems/WorldSubsystem.h"

class APawn;
class APlayerController;
class URZ_TimeOfDaySubsystem;
class ARZ_LightDirector;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FRZ_OnLightDirectorRegistered, ARZ_LightDirector*, LightDirector);

// One override volume with its current weight, in merge order.
struct FLD_ActiveOverride
{
    ALD_EnvironmentOverrideVolume* Volume = nullptr;
    float Weight = 0.0f;
};

// The outdoor lighting rig of a level: sun and moon with their scene lights, sky atmosphere, sky sphere,
// sky light, height fog, post-process with depth of field, the celestial rotation, the tracking source
// and two followers. Every frame it turns the replicated clock into the sun's and the moon's rotations,
// blends the day, dawn/dusk and night looks with the override volumes around the tracked location and
// applies them; the static look comes from its preset when its components are registered. Nothing of
// it replicates: every machine directs its own lights from the clock and its own player.
class ARZ_LightDirector : public AActor
{
    DECLARE_CLASS(ARZ_LightDirector, AActor)

public:
    ARZ_LightDirector();

    void BeginPlay() override;
    void PostRegisterAllComponents() override;
    void Tick(float DeltaSeconds) override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    void RegisterPlayerController(APlayerController* InPC);
    void UnregisterPlayerController(APlayerController* InPC);
    void HandlePossessedPawnChanged(APawn* OldPawn, APawn* NewPawn);
    void SetTrackingTarget(APawn* Pawn);
    void RefreshCameraFollowMeshes();
    ULD_TrackingSourceComponent* GetTrackingSource() const { return TrackingSource; }

    void ApplyPresetSettings();
    void UpdateLighting();
    void UpdateEnvironmentSettings();
    void UpdateOverrideVolumeWeights(float DeltaSeconds);
    void UpdateAtmosphereAndSky();

    // The volumes with weight, by ascending priority, ties by name.
    TArray<FLD_ActiveOverride> GetActiveOverrides() const;
    float GetVolumeWeight(const ALD_EnvironmentOverrideVolume* Volume) const;
    ULD_OverridePreset* FindOverridePreset(const ALD_EnvironmentOverrideVolume* Volume) const;
    FString BuildOverrideVolumesDebugText() const;
    bool IsLowGlobalIlluminationQuality() const { return bLowGlobalIlluminationQuality; }

    TObjectPtr<ULD_Preset> Preset;
    float TotalTime = 1200.0f;
    FName ClosestPreset;
    float DebugSunPitch = 0.0f;
    float DebugMoonPitch = 0.0f;
    float DebugSunAlpha = 0.0f;
    float DebugMoonAlpha = 0.0f;
    bool DebugIsDay = false;

    TObjectPtr<USceneComponent> Root;
    TObjectPtr<ULD_DirectionalLightComponent> Sun;
    TObjectPtr<ULD_DirectionalLightComponent> Moon;
    TObjectPtr<ULD_DirectionalLightComponent> SunSceneLight;
    TObjectPtr<ULD_DirectionalLightComponent> MoonSceneLight;
    TObjectPtr<ULD_CelestialRotationComponent> CelestialRotation;
    TObjectPtr<USkyAtmosphereComponent> SkyAtmosphere;
    TObjectPtr<ULD_SkySphereComponent> SkySphere;
    TObjectPtr<ULD_TrackingPostProcessComponent> PostProcess;
    TObjectPtr<USkyLightComponent> SkyLight;
    TObjectPtr<ULD_TrackingSourceComponent> TrackingSource;
    TObjectPtr<ULD_TargetFollowerComponent> FogFollower;
    TObjectPtr<ULD_TargetFollowerComponent> CameraFollower;
    TArray<TObjectPtr<UStaticMeshComponent>> CameraFollowMeshes;
    TObjectPtr<UExponentialHeightFogComponent> ExponentialHeightFog;
    TWeakObjectPtr<URZ_TimeOfDaySubsystem> CachedTimeOfDaySubsystem;
    TObjectPtr<ULD_Preset> BoundPreset;
    TWeakObjectPtr<APlayerController> BoundPC;

private:
    void ReadClock();
    void WireComponents();
    void BindPreset();
    void ApplyLightsAndSky();
    void ApplySkyLightSettings();
    void ApplyDynamicPostProcess();
    void ApplyEnvironment(FLD_DayNightOverride& Look);
    void DestroyLeftoverFollowMeshes();
    void UpdateFollowMesh(UStaticMeshComponent* Mesh, const FLD_CameraFollowMeshEntry& Entry, TArray<FLD_FollowerChildHeightCap>& Caps);
    UStaticMeshComponent* CreateFollowMesh();

    TMap<TWeakObjectPtr<ALD_EnvironmentOverrideVolume>, float> VolumeWeights;
    FDelegateHandle PresetChangedHandle;
    FDelegateHandle ScalabilityChangedHandle;
    bool bLowGlobalIlluminationQuality = false;
};

// Knows the world's one light director, keeps the override volumes and forwards distant-focus requests.
class URZ_LightDirectorSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_LightDirectorSubsystem, UWorldSubsystem)

public:
    ARZ_LightDirector* GetDirector() const { return LightDirector.Get(); }
    void SetDistantFocusEnabled(bool bEnabled);
    void SetDistantFocusWeight(float Weight);
    void RegisterDirector(ARZ_LightDirector* Director);
    float GetDistantFocusWeight() const { return DistantFocusWeight; }

    FRZ_OnLightDirectorRegistered OnLightDirectorRegistered;
    TWeakObjectPtr<ARZ_LightDirector> LightDirector;
    TArray<TWeakObjectPtr<ALD_EnvironmentOverrideVolume>> OverrideVolumes;

private:
    float DistantFocusWeight = 0.0f;
};
