#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPtr.h"

class ULevelStreamingDynamic;
class URZ_SpatialStreamingComponent;
class USceneComponent;
class UWorld;

// Stands for one level instance on the "OuterGrid" loading grid: when its cell streams in the
// instance's streaming object is asked to load, when it streams out to unload. Content assigns
// LevelInstance and LevelStreaming; without a streaming object the actor does nothing.
class ARZ_LevelInstanceManager : public AActor
{
    DECLARE_CLASS(ARZ_LevelInstanceManager, AActor)

public:
    ARZ_LevelInstanceManager();

    TObjectPtr<URZ_SpatialStreamingComponent> StreamingComponent;
    TObjectPtr<USceneComponent> DefaultSceneRoot;
    TSoftObjectPtr<UWorld> LevelInstance;
    TObjectPtr<ULevelStreamingDynamic> LevelStreaming;

    void OnStreamed();
    void OnUnloaded();

protected:
    void BeginPlay() override;
};
