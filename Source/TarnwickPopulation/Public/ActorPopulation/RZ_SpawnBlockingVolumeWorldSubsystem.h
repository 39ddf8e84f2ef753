#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtr.h"

class ARZ_SpawnBlockingVolume;

// The spawn-blocking volumes of one world, in the order they began play (a volume listed twice is
// kept twice).
class URZ_SpawnBlockingVolumeWorldSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_SpawnBlockingVolumeWorldSubsystem, UWorldSubsystem)

public:
    URZ_SpawnBlockingVolumeWorldSubsystem() = default;

    void RegisterSpawnBlockingVolume(ARZ_SpawnBlockingVolume* Volume);
    // Removes every entry of the volume, keeping the others in order; a null or garbage volume is ignored.
    void UnregisterSpawnBlockingVolume(ARZ_SpawnBlockingVolume* Volume);
    // Whether a live volume, in list order, holds the location.
    bool IsLocationBlockedForSpawning(const FVector& Location) const;

    TArray<TWeakObjectPtr<ARZ_SpawnBlockingVolume>> SpawnBlockingVolumes;
};
