#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/SoftObjectPtr.h"

class AActor;
class ULevel;

// The placed actors of one level that were destroyed for good.
struct FRZ_LevelPersistenceData
{
    DECLARE_STRUCT(FRZ_LevelPersistenceData)

    TSet<TSoftObjectPtr<AActor>> DestroyedPlacedActors;
};

// Remembers placed actors (those that come with their level) that were destroyed during play, per
// level, so that a load, which brings the level's placed actors back, destroys them again. Its map is
// saved with the persistent level's save when the class is listed in the save settings. Only game
// worlds with authority have one (standalone games and listen servers).
class URZ_ActorPersistenceSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_ActorPersistenceSubsystem, UWorldSubsystem)

public:
    URZ_ActorPersistenceSubsystem() = default;

    bool ShouldCreateSubsystem(UObject* Outer) const override;

    // Records a placed actor that was destroyed for good. Nothing while the world tears down, for a
    // spawned actor, or for one the save settings do not admit.
    void RegisterDestroyedActor(AActor* Actor);
    // Destroys again the recorded actors of Level that exist, and logs what it found.
    void RestoreDestroyedActors(ULevel* Level);
    // Whether Actor is recorded as destroyed in its level.
    bool IsPlacedActorDestroyed(const AActor* Actor) const;

    TMap<TSoftObjectPtr<ULevel>, FRZ_LevelPersistenceData> DestroyedPlacedActors;
};
