#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class URZ_ActorTypeSettings;
class UWorld;

// Keeps one actor type populated around the players; owned by the proximity spawning subsystem.
class URZ_ProximitySpawnManager : public UObject
{
    DECLARE_CLASS(URZ_ProximitySpawnManager, UObject)

public:
    URZ_ProximitySpawnManager() = default;

    // The world of the owning subsystem.
    UWorld* GetWorld() const override { return GetOuter() ? GetOuter()->GetWorld() : nullptr; }

    // Makes this the manager of the type; done once, before the manager is used.
    void InitializeForActorType(URZ_ActorTypeSettings* InActorTypeSettings);

    // One update: gathers where the players are and reports it to the debug listeners.
    void SampleProximityForSpawning();

    // The root locations of the pawns of the world's players, in player-array order (the origin for
    // a pawn without a root). Players without a live pawn count for nothing. Without a live game
    // state the output is left as it is.
    static void GetPlayerLocations(const UWorld* World, TArray<FVector>& OutPlayerLocations);

    URZ_ActorTypeSettings* GetActorTypeSettings() const { return ActorTypeSettings; }

    // Saved with the world.
    TObjectPtr<URZ_ActorTypeSettings> ActorTypeSettings;
};
