#include "PocketWorlds/RZ_LocalPlayerUIPocketWorldsSubsystem.h"

#include "PocketLevelInstance.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_LocalPlayerUIPocketWorldsSubsystem)
    .Property("SpawnedLevelsMap", &ThisClass::SpawnedLevelsMap, CPF_Transient)
    .Function("GetPocketLevelInstance", &ThisClass::GetPocketLevelInstance, FUNC_BlueprintCallable, {"PocketLevelGameplayTag"});

IMPLEMENT_CLASS(URZ_PocketWorldsBlueprintFunctionLibrary)
    .Function("StreamIn", &ThisClass::StreamIn, FUNC_BlueprintCallable | FUNC_Static, {"PocketLevelInstance"})
    .Function("StreamOut", &ThisClass::StreamOut, FUNC_BlueprintCallable | FUNC_Static, {"PocketLevelInstance"});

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
