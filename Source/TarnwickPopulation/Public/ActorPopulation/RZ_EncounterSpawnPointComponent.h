#pragma once

#include "Components/ActorComponent.h"
#include "Math/Box.h"

// One place of an encounter spawner where a character may appear.
struct FRZ_EncounterSpawnPoint
{
    // Its centre is relative to the spawner's location.
    FBox SpawnPointBounds = FBox(ForceInit);
};

// The spawn points of one encounter spawner, filled by procedural generation. Does not tick.
class URZ_EncounterSpawnPointComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_EncounterSpawnPointComponent, UActorComponent)

public:
    URZ_EncounterSpawnPointComponent();

    TArray<FRZ_EncounterSpawnPoint> StoredSpawnPoints;
};
