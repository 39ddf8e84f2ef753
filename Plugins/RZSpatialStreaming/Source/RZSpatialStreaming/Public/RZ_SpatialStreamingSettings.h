#pragma once

#include "Engine/DeveloperSettings.h"
#include "RZ_SpatialStreamingTypes.h"

// The spatial loading configuration ("Game" configuration file).
class URZ_SpatialStreamingSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_SpatialStreamingSettings, UDeveloperSettings)

public:
    URZ_SpatialStreamingSettings() = default;

    // The grids of the first entry naming this object; false when none does.
    bool GetGridNamesForObject(const UObject* Object, TArray<FName>& OutGridNames) const;

    // Whether the subsystem starts its update timer when it initializes.
    bool StartStreamingOnBeginPlay = true;
    TArray<FRZ_PartitionedGridSettings> GridSettings;
    // The grid of each level-instance asset.
    TMap<TSoftObjectPtr<UObject>, FName> LevelInstanceGrids;
    // Seconds between timer updates.
    int32 UpdateRate = 2;
    // Horizontal distance a source must move before it counts as moved.
    float UpdateDistance = 1000.0f;
    TArray<FRZ_ObjectGridSettings> ObjectGrids;
};
