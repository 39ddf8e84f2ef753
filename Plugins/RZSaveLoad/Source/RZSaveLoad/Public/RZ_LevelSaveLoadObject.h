#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadObject.h"

class ULevel;

// Saves one level into one file: the persistent level with everything global (the game instance,
// the map's static sub-levels, world, game-instance and engine subsystems), or another level such
// as a placed location. The target level is the level to serialize, or the world's persistent level
// when that is unset. A save given a level that has since been streamed out (or collected) neither
// saves nor loads: it fails instead of putting the persistent level's objects into the level's file
// or the level's records into the persistent level.
class URZ_LevelSaveLoadObject : public URZ_SaveLoadObject
{
    DECLARE_CLASS(URZ_LevelSaveLoadObject, URZ_SaveLoadObject)

public:
    URZ_LevelSaveLoadObject() = default;

    // The base header; for a level other than the persistent level also "LevelGuid".
    void WriteHeaderData() override;
    int32 GetSavedObjectKinds() const override;
    void SaveData() override;
    // Restores every saved record; after a persistent-level load, levels restored earlier get their
    // recorded destroyed actors destroyed again.
    void LoadData() override;
    // For a level other than the persistent level: the header's level and the actor records must
    // name one level, and actor names must be unique; then the base checks.
    bool ValidateLoadedData() override;
    bool IsObjectInScope(const UObject* Object) const override;

    ULevel* GetTargetLevel() const { return GetLoadLevel(); }
    bool IsTargetPersistentLevel() const;

private:
    // A level was given to this save and is no longer loaded.
    bool HasLostTargetLevel() const;
    // Whether the level is a static sub-level of the map: the loaded level of one of its world's
    // streaming levels that is not a level instance.
    static bool IsStaticSubLevel(const ULevel* Level);
};
