#include "PocketWorlds/RZ_LocalPlayerUIPocketWorldsSubsystem.h"

#include "Engine/World.h"
#include "PocketLevelInstance.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_PocketLevel)
    .Property("IdentifingGameplayTag", &ThisClass::IdentifingGameplayTag, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);

IMPLEMENT_CLASS(URZ_LocalPlayerUIPocketWorldsSubsystem)
    .Property("SpawnedLevelsMap", &ThisClass::SpawnedLevelsMap, CPF_Transient)
    .Function("SpawnPocketLevel", &ThisClass::SpawnPocketLevel, FUNC_BlueprintCallable, {"InPlayer", "PocketLevel", "SpawnLocation"})
    .Function("GetPocketLevelInstance", &ThisClass::GetPocketLevelInstance, FUNC_BlueprintCallable, {"PocketLevelGameplayTag"});

IMPLEMENT_CLASS(URZ_PocketWorldsBlueprintFunctionLibrary)
    .Function("StreamIn", &ThisClass::StreamIn, FUNC_BlueprintCallable | FUNC_Static, {"PocketLevelInstance"})
    .Function("StreamOut", &ThisClass::StreamOut, FUNC_BlueprintCallable | FUNC_Static, {"PocketLevelInstance"});

UPocketLevelInstance* URZ_LocalPlayerUIPocketWorldsSubsystem::SpawnPocketLevel(ULocalPlayer* InPlayer, URZ_PocketLevel* PocketLevel,
                                                                               const FVector& SpawnLocation)
{
    UPocketLevelSubsystem* PocketLevels = UWorld::GetSubsystem<UPocketLevelSubsystem>(GetWorld());
    if (!IsValid(PocketLevels)) return nullptr;
    UPocketLevelInstance* Instance = PocketLevels->GetOrCreatePocketLevelFor(InPlayer, PocketLevel, SpawnLocation);
    if (Instance && PocketLevel) SpawnedLevelsMap.Add(PocketLevel->IdentifingGameplayTag, Instance);
    return Instance;
}

UPocketLevelInstance* URZ_LocalPlayerUIPocketWorldsSubsystem::GetPocketLevelInstance(FGameplayTag PocketLevelGameplayTag) const
{
    const TObjectPtr<UPocketLevelInstance>* Found = SpawnedLevelsMap.Find(PocketLevelGameplayTag);
    return Found && IsValid(Found->Get()) ? Found->Get() : nullptr;
}

void URZ_PocketWorldsBlueprintFunctionLibrary::StreamIn(UPocketLevelInstance* PocketLevelInstance)
{
    if (IsValid(PocketLevelInstance)) PocketLevelInstance->StreamIn();
}

void URZ_PocketWorldsBlueprintFunctionLibrary::StreamOut(UPocketLevelInstance* PocketLevelInstance)
{
    if (IsValid(PocketLevelInstance)) PocketLevelInstance->StreamOut();
}
