#include "ActorPopulation/RZ_SpawnBlockingVolume.h"

#include "ActorPopulation/RZ_SpawnBlockingVolumeWorldSubsystem.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

void ARZ_SpawnBlockingVolume::BeginPlay()
{
    Super::BeginPlay();
    UWorld* World = GetWorld();
    if (!IsValid(this) || !World) return;
    if (URZ_SpawnBlockingVolumeWorldSubsystem* Registry = World->GetSubsystem<URZ_SpawnBlockingVolumeWorldSubsystem>())
    {
        Registry->RegisterSpawnBlockingVolume(this);
    }
}

void ARZ_SpawnBlockingVolume::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Super::EndPlay(EndPlayReason);
    // Compared by address: the volume may already be on its way out, and it must not stay listed.
    UWorld* World = GetWorld();
    if (!World) return;
    if (URZ_SpawnBlockingVolumeWorldSubsystem* Registry = World->GetSubsystem<URZ_SpawnBlockingVolumeWorldSubsystem>())
    {
        Registry->SpawnBlockingVolumes.RemoveAll([this](const TWeakObjectPtr<ARZ_SpawnBlockingVolume>& Entry) { return Entry.Get(true) == this; });
    }
}

void URZ_SpawnBlockingVolumeWorldSubsystem::RegisterSpawnBlockingVolume(ARZ_SpawnBlockingVolume* Volume)
{
    if (IsValid(Volume)) SpawnBlockingVolumes.Add(Volume);
}

void URZ_SpawnBlockingVolumeWorldSubsystem::UnregisterSpawnBlockingVolume(ARZ_SpawnBlockingVolume* Volume)
{
    if (!IsValid(Volume)) return;
    SpawnBlockingVolumes.RemoveAll([Volume](const TWeakObjectPtr<ARZ_SpawnBlockingVolume>& Entry) { return Entry.Get() == Volume; });
}

IMPLEMENT_CLASS(ARZ_SpawnBlockingVolume);
IMPLEMENT_CLASS(URZ_SpawnBlockingVolumeWorldSubsystem)
    .Function("UnregisterSpawnBlockingVolume", &ThisClass::UnregisterSpawnBlockingVolume, FUNC_BlueprintCallable, {"Volume"});
