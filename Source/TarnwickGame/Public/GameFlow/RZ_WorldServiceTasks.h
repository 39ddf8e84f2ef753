#pragma once

#include "CoreMinimal.h"
#include "RZ_Task.h"

class URZ_MapManager;

// Starts proximity spawning of the world (server worlds only), then finishes.
class URZ_StartAISpawning_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_StartAISpawning_Task, URZ_Task)

public:
    URZ_StartAISpawning_Task();

    void OnStartTask() override;
};

// Asks the game state's map manager to generate the world map, then finishes at once; the map
// itself becomes generated when its layers are done.
class URZ_GenerateMap_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_GenerateMap_Task, URZ_Task)

public:
    URZ_GenerateMap_Task();

    void OnStartTask() override;

    // Finishes the task; for a map manager's generated event (nothing binds it on the way into a
    // world, since the task does not wait for the map).
    void OnWorldGenerationCompleted(URZ_MapManager* GeneratedMap);
};
