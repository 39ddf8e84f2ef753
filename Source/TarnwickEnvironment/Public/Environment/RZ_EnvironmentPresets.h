#pragma once

// The looks of the world and their layout over the day: an environment preset is one look, a cycle
// preset lays looks over the 24 hours, an exposure preset gives auto-exposure values by span of hours.

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "Engine/StaticMesh.h"
#include "Environment/RZ_EnvironmentProperties.h"
#include "Rendering/PostProcessSettings.h"

class ARZ_EnvironmentActor;

class URZ_EnvironmentPreset : public UDataAsset
{
    DECLARE_CLASS(URZ_EnvironmentPreset, UDataAsset)

public:
    FRZ_DirectionalLightProperties DirectionalLightProperties;
    FRZ_ExponentialHeightFogProperties ExponentialHeightFogProperties;
    FRZ_SkyAtmosphereProperties SkyAtmosphereProperties;
    FRZ_SkyLightProperties SkyLightProperties;
    FPostProcessSettings PostProcessSettings;
    FRZ_SkySphereMaterialProperties SkySphereMaterialProperties;
    FRZ_TheatricalStagingProperties TheatricalStagingProperties;
};

// One look over a span of hours; a span whose start is after its end runs across midnight.
// CenterTime (hours, past 24 for spans across midnight) and Duration are stored by the tools.
struct FRZ_EnvironmentCycleEntry
{
    DECLARE_STRUCT(FRZ_EnvironmentCycleEntry)

    TObjectPtr<URZ_EnvironmentPreset> EntryPreset;
    float StartTime = 0.0f;
    float EndTime = 0.0f;
    bool UseCustomPeakHours = false;
    float PeakStart = 0.0f;
    float PeakEnd = 0.0f;
    float CenterTime = 0.0f;
    float Duration = 0.0f;
};

struct FRZ_SkySphereProperties
{
    DECLARE_STRUCT(FRZ_SkySphereProperties)

    TObjectPtr<UStaticMesh> SkySphereMesh;
    TObjectPtr<UMaterialInterface> SkySphereMaterial;
};

struct FRZ_RayTracingProperties
{
    DECLARE_STRUCT(FRZ_RayTracingProperties)

    float ContactShadowLength = 20.0f;
};

struct FRZ_ExposurePresetEntry
{
    DECLARE_STRUCT(FRZ_ExposurePresetEntry)

    float StartTime = 0.0f;
    float EndTime = 0.0f;
    float Duration = 0.0f;
    float AutoExposureBias = -1.5f;
    float AutoExposureMinBrightness = -8.5f;
    float AutoExposureMaxBrightness = -3.0f;
    float AutoExposureSpeedUp = 1.0f;
    float AutoExposureSpeedDown = 1.0f;
    float AutoExposureLowPercent = 75.0f;
    float AutoExposureHighPercent = 40.0f;
    float HistogramLogMin = -10.0f;
    float HistogramLogMax = 0.1f;
};

class URZ_EnvironmentExposurePreset : public UDataAsset
{
    DECLARE_CLASS(URZ_EnvironmentExposurePreset, UDataAsset)

public:
    // The first entry whose span holds the hour, or null.
    const FRZ_ExposurePresetEntry* FindEntryForHour(float Hour) const;

    TArray<FRZ_ExposurePresetEntry> ExposureEntries;
};

class URZ_EnvironmentCyclePreset : public UDataAsset
{
    DECLARE_CLASS(URZ_EnvironmentCyclePreset, UDataAsset)

public:
    // The look of the entry covering the hour (0 to 24), the look of its neighbour on the hour's side
    // and the covering entry's weight (1 at its centre or plateau, 0.5 at its ends); false when no
    // entry covers the hour.
    bool GetPresetsForTime(float Hour, URZ_EnvironmentPreset*& Current, URZ_EnvironmentPreset*& Neighbour, float& Weight) const;
    // Blends the looks of the time of day (a fraction of the day) into the actor's blocks and settings.
    void ApplyToEnvironment(float InTimeOfDay, ARZ_EnvironmentActor* Environment) const;

    float DirectionalLightAltitude = 60.0f;
    float DirectionalLightStartAngle = 0.0f;
    TObjectPtr<URZ_EnvironmentExposurePreset> ExposurePreset;
    FRZ_SkySphereProperties SkySphereProperties;
    FRZ_RayTracingProperties RayTracingProperties;
    TArray<FRZ_EnvironmentCycleEntry> CycleEntries;
};
