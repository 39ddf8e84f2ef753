#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class ULevel;
class UWorld;

// A level of a world other than its persistent level, as the save system sees it: the loaded level,
// whether it is shown, and whether it is streamed in at run time (a level instance such as a placed
// location) rather than being part of the world's map. Its outer is the world.
//
// The engine stand-in keeps no streaming records of its own, so whoever adds a sub-level to a world
// makes one of these for it (AddToWorld does both).
class URZ_StreamingLevel : public UObject
{
    DECLARE_CLASS(URZ_StreamingLevel, UObject)

public:
    URZ_StreamingLevel() = default;

    // Makes a new level named LevelName inside World, lists it among the world's levels and returns
    // its streaming record. Null for an invalid world or a name that is taken.
    static URZ_StreamingLevel* AddToWorld(UWorld* World, FName LevelName, bool bInDynamicallyStreamed);
    // The streaming records of World that are not garbage, in creation order.
    static TArray<URZ_StreamingLevel*> GetStreamingLevels(const UWorld* World);
    // The record whose loaded level is Level, or null.
    static URZ_StreamingLevel* FindForLevel(const ULevel* Level);

    ULevel* GetLoadedLevel() const { return LoadedLevel.Get(); }
    bool IsLevelVisible() const { return bVisible; }
    void SetLevelVisible(bool bInVisible) { bVisible = bInVisible; }
    // Streamed in at run time (a level instance); its actors belong to saves of their own.
    bool IsDynamicallyStreamed() const { return bDynamicallyStreamed; }

    UWorld* GetWorld() const override;

    TObjectPtr<ULevel> LoadedLevel;
    bool bVisible = true;
    bool bDynamicallyStreamed = false;
};
