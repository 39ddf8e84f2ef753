/*
 * Runs two world services as tasks: the start of AI spawning on the server and the generation of
 * the world map. Both do their work inside OnStartTask and then finish, also when the service they
 * need is missing, so a missing service does not hold up what follows.
 */
#include "GameFlow/RZ_WorldServiceTasks.h"

#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapManager.h"
#include "Game/TarnwickGameState.h"
#include "RZ_ProximitySpawningSubsystem.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_StartAISpawning_Task);
IMPLEMENT_CLASS(URZ_GenerateMap_Task)
    .Function("OnWorldGenerationCompleted", &ThisClass::OnWorldGenerationCompleted, FUNC_None, {"GeneratedMap"});

URZ_StartAISpawning_Task::URZ_StartAISpawning_Task()
{
    OptionalTaskName = FName(TEXT("Start AI Spawning Task"));
}

void URZ_StartAISpawning_Task::OnStartTask()
{
    // Without a server world nothing is loaded or started, and the task still finishes.
    if (HasServerWorld())
    {
        // The biome budgets read the microbiomes' population from the collections in memory; world
        // generation lets go of them, so they are loaded (and kept) again first.
        if (UAssetManager* Assets = UAssetManager::GetIfInitialized())
        {
            if (const TSharedPtr<FStreamableHandle> Handle = Assets->LoadPrimaryAssetsWithType(FPrimaryAssetType(TEXT("MicroBiome"))))
            {
                // The wait blocks until the collections are in memory; StartSpawning below would
                // otherwise run before the data it counts on. A null handle means there is nothing
                // to wait for.
                Handle->WaitUntilComplete();
            }
        }
        if (URZ_ProximitySpawningSubsystem* Spawning = GetWorld()->GetSubsystem<URZ_ProximitySpawningSubsystem>()) Spawning->StartSpawning();
    }
    FinishTask();
}

URZ_GenerateMap_Task::URZ_GenerateMap_Task()
{
    OptionalTaskName = FName(TEXT("Generate World Map"));
}

void URZ_GenerateMap_Task::OnStartTask()
{
    if (URZ_GeneratedWorldMapManager* Map = ATarnwickGameState::GetGlobalMapManager(this); IsValid(Map))
    {
        Map->GenerateMap();
    }
    else
    {
        // A missing map manager is logged as an error, yet the task finishes like a successful
        // one.
        UE_LOG(LogTarnwick, Error, TEXT("URZ_GenerateMap_Task::OnStartTask: GeneratedMapManager is not valid."));
    }
    FinishTask();
}

void URZ_GenerateMap_Task::OnWorldGenerationCompleted(URZ_MapManager* /*GeneratedMap*/)
{
    FinishTask();
}
