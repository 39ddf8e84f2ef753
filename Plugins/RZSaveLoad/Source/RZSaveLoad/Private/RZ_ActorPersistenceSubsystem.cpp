/*
 * Remembers which placed actors were destroyed during play and destroys them again when their
 * level is restored. Registration fills a map from level to a set of actors, and both the query
 * and the restore read it. Levels and actors are held as soft references, so an entry outlives the
 * objects it names, and the map is marked CPF_SaveGame.
 */
#include "RZ_ActorPersistenceSubsystem.h"

#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZSaveLoadLog.h"
#include "RZ_SaveSettings.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_LevelPersistenceData).Property("DestroyedPlacedActors", &FRZ_LevelPersistenceData::DestroyedPlacedActors, CPF_SaveGame);

IMPLEMENT_CLASS(URZ_ActorPersistenceSubsystem)
    .Property("DestroyedPlacedActors", &ThisClass::DestroyedPlacedActors, CPF_SaveGame)
    .Function("RegisterDestroyedActor", &ThisClass::RegisterDestroyedActor, FUNC_BlueprintCallable, {{TEXT("Actor")}});

namespace
{
// An actor that came with its level rather than being spawned during play.
bool IsPlacedActor(const AActor* Actor)
{
    return Actor && Actor->IsNetStartupActor();
}
}

bool URZ_ActorPersistenceSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    const UWorld* World = Cast<UWorld>(Outer);
    // Network clients and worlds that are not game worlds get no subsystem; an Outer that is not a
    // world fails the null check.
    return Super::ShouldCreateSubsystem(Outer) && World && World->IsGameWorld() && World->GetNetMode() != NM_Client;
}

void URZ_ActorPersistenceSubsystem::RegisterDestroyedActor(AActor* Actor)
{
    const UWorld* World = GetWorld();
    // Teardown destroys actors as well, and recording those would remove them from the next load.
    // Spawned actors are left out because no level brings them back.
    if (!World || World->IsTearingDown() || !IsPlacedActor(Actor))
    {
        return;
    }
    const URZ_SaveSettings* Settings = URZ_SaveSettings::Get();
    if (!Settings || !Settings->CanSaveObject(Actor))
    {
        return;
    }
    FRZ_LevelPersistenceData& Data = DestroyedPlacedActors.FindOrAdd(TSoftObjectPtr<ULevel>(Actor->GetLevel()));
    // The container is a set, so registering the same actor twice leaves one entry.
    Data.DestroyedPlacedActors.Add(TSoftObjectPtr<AActor>(Actor));
}

bool URZ_ActorPersistenceSubsystem::IsPlacedActorDestroyed(const AActor* Actor) const
{
    if (!Actor)
    {
        return false;
    }
    const FRZ_LevelPersistenceData* Data = DestroyedPlacedActors.Find(TSoftObjectPtr<ULevel>(Actor->GetLevel()));
    return Data && Data->DestroyedPlacedActors.Contains(TSoftObjectPtr<AActor>(Actor));
}

void URZ_ActorPersistenceSubsystem::RestoreDestroyedActors(ULevel* Level)
{
    const FRZ_LevelPersistenceData* Data = Level ? DestroyedPlacedActors.Find(TSoftObjectPtr<ULevel>(Level)) : nullptr;
    if (!Data)
    {
        return;
    }
    // A copy: destroying an actor may record it again.
    const TArray<TSoftObjectPtr<AActor>> Recorded = Data->DestroyedPlacedActors.Array();
    int32 Destroyed = 0;
    int32 Unresolved = 0;
    for (const TSoftObjectPtr<AActor>& Reference : Recorded)
    {
        // Get does not load anything. A reference to an actor not in memory is counted as
        // unresolved, and its entry stays in the record.
        AActor* Actor = Reference.Get();
        if (!Actor || Actor->IsGarbage())
        {
            ++Unresolved;
            continue;
        }
        // A refused destroy raises neither counter. With 5 saved, 1 unresolved and 1 refused, the
        // log shows destroyed=3.
        if (Actor->Destroy(false, true))
        {
            ++Destroyed;
        }
    }
    UE_LOG(LogRZ_SaveLoad, Log, TEXT("Restore destroyed actors: level=%s saved=%d destroyed=%d unresolved=%d"), *Level->GetPathName(),
           Recorded.Num(), Destroyed, Unresolved);
}
