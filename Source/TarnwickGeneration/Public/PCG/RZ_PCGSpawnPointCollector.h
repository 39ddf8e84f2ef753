#pragma once

#include "CoreMinimal.h"
#include "PCGSettings.h"
#include "UObject/SoftObjectPtr.h"

class UVoxelFloatMetadata;
class URZ_EncounterSpawnPointComponent;

// Turns the "Points" into spawn areas: each point's bounds, centred on its location, become a spatial
// point tagged with the tags of the microbiome that dominates there (and "Duvude" where the rot value
// is positive), owned by the generating component. In encounter mode the boxes go to one encounter
// spawn point component instead. "OutputPoints" receives nothing.
class URZ_PCGSpawnPointCollector : public UPCGSettings
{
    DECLARE_CLASS(URZ_PCGSpawnPointCollector, UPCGSettings)

public:
    // Its name is the point attribute that holds the rot value.
    TObjectPtr<UVoxelFloatMetadata> DuvudeMetadataAsset;
    bool EncounterSpawner = false;
    TSoftObjectPtr<URZ_EncounterSpawnPointComponent> EncounterSpawnComponent;

    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};
