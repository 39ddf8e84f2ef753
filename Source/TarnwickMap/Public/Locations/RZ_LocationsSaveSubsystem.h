#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadHandler.h"
#include "Subsystems/WorldSubsystem.h"

class URZ_LevelSaveLoadObject;
class URZ_Location;
class URZ_LocationsWorldSubsystem;
class URZ_RestoreBarrierSubsystem;
class URZ_SaveLoadObject;

// Keeps the saved state of every placed location in a snapshot file of its own, in the "Locations"
// folder under the world save's folder. A location's snapshot is restored when its level is shown
// (the restore barrier learns the outcome) and written before its level goes and with every world
// save. A location whose restore did not succeed is never written over its snapshot: the save
// reports a failure on the world save instead. Exists in game worlds that are not clients.
class URZ_LocationsSaveSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_LocationsSaveSubsystem, UWorldSubsystem)

public:
    URZ_LocationsSaveSubsystem() = default;

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // Restores (bRestore) or writes the location's snapshot as a child of Parent. Nothing happens for
    // a location whose level is not loaded and shown. Without a parent nothing is read or written;
    // a restore then counts as done.
    void SaveOrRestoreLocation(URZ_Location* Location, bool bRestore, URZ_SaveLoadObject* Parent);

    // The snapshot object of a location, by the location's object name; null before its first use.
    URZ_LevelSaveLoadObject* FindLocationSaveObject(const URZ_Location* Location) const;

    static inline const TCHAR* LocationsFolderName = TEXT("Locations");

    TObjectPtr<URZ_LocationsWorldSubsystem> LocationsWorldSubsystem;
    TObjectPtr<URZ_RestoreBarrierSubsystem> RestoreBarrier;
    TMap<FString, TObjectPtr<URZ_LevelSaveLoadObject>> LocationSaveObjects;

private:
    void BindLocationEvents(URZ_Location* Location);
    void HandleLoadStarted(URZ_Location* Location);
    void HandleLoadedChanged(URZ_Location* Location, bool bLoaded);

    // Saving is held back for a level whose restore has not succeeded; the failure goes to Parent.
    bool MayWriteSnapshot(URZ_Location* Location, URZ_SaveLoadObject* Parent) const;
    URZ_LevelSaveLoadObject* FindOrCreateSaveObject(URZ_Location* Location, URZ_SaveLoadObject* Parent);
    void RestoreSnapshot(URZ_Location* Location, URZ_LevelSaveLoadObject* SaveObject);

    TArray<TWeakObjectPtr<URZ_Location>> BoundLocations;
};

// Writes the snapshot of every loaded location whenever a world save writes the locations save
// subsystem, each as a child of that world save.
class URZ_LocationSubsystem_SaveLoadHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_LocationSubsystem_SaveLoadHandler, URZ_SaveLoadHandler)

public:
    URZ_LocationSubsystem_SaveLoadHandler() = default;

    void OnSaved(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
