/*
 * Creates pocket levels for a local player, remembers them by gameplay tag and streams them in or
 * out by that tag. SpawnPocketLevel fills SpawnedLevelsMap, and the other tag-based calls go
 * through GetPocketLevelInstance, so a tag must have been spawned before they have an effect. The
 * static library offers the same streaming for an instance the caller already holds.
 */
#include "PocketWorlds/RZ_LocalPlayerUIPocketWorldsSubsystem.h"

#include "EngineUtils.h"
#include "Engine/World.h"
#include "PocketWorlds/RZ_PocketLevelStageManager.h"
#include "PocketLevelInstance.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_PocketLevel)
    .Property("IdentifingGameplayTag", &ThisClass::IdentifingGameplayTag, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);

IMPLEMENT_CLASS(URZ_LocalPlayerUIPocketWorldsSubsystem)
    .Property("SpawnedLevelsMap", &ThisClass::SpawnedLevelsMap, CPF_Transient)
    .Function("SpawnPocketLevel", &ThisClass::SpawnPocketLevel, FUNC_BlueprintCallable, {"InPlayer", "PocketLevel", "SpawnLocation"})
    .Function("GetPocketLevelInstance", &ThisClass::GetPocketLevelInstance, FUNC_BlueprintCallable, {"PocketLevelGameplayTag"})
    .Function("GetStageManager", &ThisClass::GetStageManager, FUNC_BlueprintCallable, {"PocketLevelGameplayTag"})
    .Function("StreamInLevel", &ThisClass::StreamInLevel, FUNC_BlueprintCallable, {"LevelIdentifier"})
    .Function("StreamOutLevel", &ThisClass::StreamOutLevel, FUNC_BlueprintCallable, {"LevelIdentifier"});

IMPLEMENT_CLASS(URZ_PocketWorldsBlueprintFunctionLibrary)
    .Function("StreamIn", &ThisClass::StreamIn, FUNC_BlueprintCallable | FUNC_Static, {"PocketLevelInstance"})
    .Function("StreamOut", &ThisClass::StreamOut, FUNC_BlueprintCallable | FUNC_Static, {"PocketLevelInstance"});

UPocketLevelInstance* URZ_LocalPlayerUIPocketWorldsSubsystem::SpawnPocketLevel(ULocalPlayer* InPlayer, URZ_PocketLevel* PocketLevel,
                                                                               const FVector& SpawnLocation)
{
    UPocketLevelSubsystem* PocketLevels = UWorld::GetSubsystem<UPocketLevelSubsystem>(GetWorld());
    if (!IsValid(PocketLevels)) return nullptr;
    UPocketLevelInstance* Instance = PocketLevels->GetOrCreatePocketLevelFor(InPlayer, PocketLevel, SpawnLocation);
    // Add replaces an earlier entry: if two levels are spawned under one tag, the tag finds the
    // second from then on.
    if (Instance && PocketLevel) SpawnedLevelsMap.Add(PocketLevel->IdentifingGameplayTag, Instance);
    return Instance;
}

UPocketLevelInstance* URZ_LocalPlayerUIPocketWorldsSubsystem::GetPocketLevelInstance(FGameplayTag PocketLevelGameplayTag) const
{
    const TObjectPtr<UPocketLevelInstance>* Found = SpawnedLevelsMap.Find(PocketLevelGameplayTag);
    // An entry can outlast its instance, so one that is destroyed or being destroyed is reported
    // as null, just like an unknown tag.
    return Found && IsValid(Found->Get()) ? Found->Get() : nullptr;
}

ARZ_PocketLevelStageManager* URZ_LocalPlayerUIPocketWorldsSubsystem::GetStageManager(FGameplayTag PocketLevelGameplayTag) const
{
    const UPocketLevelInstance* Instance = GetPocketLevelInstance(PocketLevelGameplayTag);
    if (!Instance) return nullptr;
    // The instance's own world is searched first; the subsystem's world stands in when the
    // instance has none.
    UWorld* World = Instance->GetWorld() ? Instance->GetWorld() : GetWorld();
    if (!World) return nullptr;
    for (TActorIterator<ARZ_PocketLevelStageManager> It(World); It; ++It)
    {
        // MatchesTag also accepts a child tag on the manager: asking for "A" finds a manager
        // tagged "A.B", but asking for "A.B" does not find one tagged "A". The first match in
        // iteration order wins, while the map lookup above needs the exact tag.
        if (It->IdentifyingGameplayTag.MatchesTag(PocketLevelGameplayTag)) return *It;
    }
    return nullptr;
}

void URZ_LocalPlayerUIPocketWorldsSubsystem::StreamInLevel(FGameplayTag LevelIdentifier)
{
    if (UPocketLevelInstance* Instance = GetPocketLevelInstance(LevelIdentifier)) Instance->StreamIn();
}

void URZ_LocalPlayerUIPocketWorldsSubsystem::StreamOutLevel(FGameplayTag LevelIdentifier)
{
    // The map entry stays, so StreamInLevel can bring the level back without another spawn.
    if (UPocketLevelInstance* Instance = GetPocketLevelInstance(LevelIdentifier)) Instance->StreamOut();
}

void URZ_PocketWorldsBlueprintFunctionLibrary::StreamIn(UPocketLevelInstance* PocketLevelInstance)
{
    // Checked here because a Blueprint may pass an empty or destroyed reference; the call then
    // does nothing.
    if (IsValid(PocketLevelInstance)) PocketLevelInstance->StreamIn();
}

void URZ_PocketWorldsBlueprintFunctionLibrary::StreamOut(UPocketLevelInstance* PocketLevelInstance)
{
    if (IsValid(PocketLevelInstance)) PocketLevelInstance->StreamOut();
}
