/*
 * Keeps a snapshot of each location's streamed level, written when the level goes or the world is
 * saved and read back when the level comes. Events from the locations and the save handler at the
 * end both lead to SaveOrRestoreLocation, which decides whether anything may be done and then
 * saves or loads through a save object kept per location name. The restore barrier is the shared
 * guard: a level is registered as pending when loading starts and marked once its restore has
 * ended, and while the barrier does not report it ready its snapshot is not overwritten.
 */
#include "Locations/RZ_LocationsSaveSubsystem.h"

#include "Engine/Level.h"
#include "Engine/LevelStreaming.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "RZ_LevelSaveLoadObject.h"
#include "RZ_Location.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_RestoreBarrierSubsystem.h"
#include "RZ_SaveSubsystem.h"
#include "Subsystems/SubsystemCollection.h"
#include "UObject/ReflectionBuilder.h"

// Transient, since these are links to live objects that are set up anew for each world and do not
// belong in saved data.
IMPLEMENT_CLASS(URZ_LocationsSaveSubsystem)
    .Property("LocationsWorldSubsystem", &ThisClass::LocationsWorldSubsystem, CPF_Transient)
    .Property("RestoreBarrier", &ThisClass::RestoreBarrier, CPF_Transient)
    .Property("LocationSaveObjects", &ThisClass::LocationSaveObjects, CPF_Transient);

IMPLEMENT_CLASS(URZ_LocationSubsystem_SaveLoadHandler);

namespace
{
const TCHAR* const RestoreFailedPrefix = TEXT("Location restore failed; previous snapshot retained: ");

// The location's content streaming when its level is loaded and shown; otherwise null.
ULevelStreaming* GetShownStreaming(const URZ_Location* Location)
{
    if (!IsValid(Location))
    {
        return nullptr;
    }
    ULevelStreaming* Streaming = Location->GetStreamingDynamic();
    if (!IsValid(Streaming))
    {
        return nullptr;
    }
    const ULevel* Level = Streaming->GetLoadedLevel();
    if (!IsValid(Level) || !Level->bIsVisible)
    {
        return nullptr;
    }
    return Streaming;
}

// Null when there is no save subsystem; SaveOrRestoreLocation accepts that as "nothing to save
// to".
URZ_SaveLoadObject* GetWorldSaveObject()
{
    URZ_SaveSubsystem* SaveSubsystem = URZ_SaveSubsystem::Get();
    return SaveSubsystem ? SaveSubsystem->GetOutermostSaveObject() : nullptr;
}
}

// Limited to game worlds and kept off network clients, so snapshots are written and restored only
// where the game has authority.
bool URZ_LocationsSaveSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    const UWorld* World = Cast<UWorld>(Outer);
    return Super::ShouldCreateSubsystem(Outer) && World && World->IsGameWorld() && World->GetNetMode() != NM_Client;
}

void URZ_LocationsSaveSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // Asking for the dependencies here makes sure both subsystems are initialized before this one
    // uses them.
    LocationsWorldSubsystem = Collection.InitializeDependency<URZ_LocationsWorldSubsystem>();
    RestoreBarrier = Collection.InitializeDependency<URZ_RestoreBarrierSubsystem>();
    // Without locations there is nothing to do. A missing barrier is tolerated instead, and is
    // checked for at each use.
    if (!IsValid(LocationsWorldSubsystem))
    {
        return;
    }
    // The callback covers locations registered later, the loop below those already there. A
    // location reached both ways is bound once, because BindLocationEvents checks first.
    LocationsWorldSubsystem->AddLocationsCallback(FRZ_OnLocationRegistered::FDelegate::CreateUObject(this, &ThisClass::BindLocationEvents));
    TArray<URZ_Location*> Locations;
    LocationsWorldSubsystem->GetAllLocations(Locations);
    for (URZ_Location* Location : Locations)
    {
        BindLocationEvents(Location);
    }
}

void URZ_LocationsSaveSubsystem::Deinitialize()
{
    // The pointers are weak, so locations destroyed in the meantime are skipped; the others must
    // drop their delegates to this object before it goes.
    for (const TWeakObjectPtr<URZ_Location>& Weak : BoundLocations)
    {
        if (URZ_Location* Location = Weak.Get())
        {
            Location->OnLoadStarted.RemoveAll(this);
            Location->OnLoadedChanged.RemoveAll(this);
        }
    }
    BoundLocations.Empty();
    if (IsValid(LocationsWorldSubsystem))
    {
        LocationsWorldSubsystem->OnLocationRegistered.RemoveAll(this);
    }
    Super::Deinitialize();
}

void URZ_LocationsSaveSubsystem::BindLocationEvents(URZ_Location* Location)
{
    // A second binding would make each load or unload save or restore the level twice.
    if (!IsValid(Location) || Location->OnLoadedChanged.IsBoundToObject(this))
    {
        return;
    }
    Location->OnLoadStarted.AddUObject(this, &ThisClass::HandleLoadStarted);
    Location->OnLoadedChanged.AddUObject(this, &ThisClass::HandleLoadedChanged);
    BoundLocations.Add(Location);
}

void URZ_LocationsSaveSubsystem::HandleLoadStarted(URZ_Location* Location)
{
    // Until its snapshot is restored the level's saved state is not to be relied on, nor saved over.
    if (IsValid(RestoreBarrier) && IsValid(Location))
    {
        RestoreBarrier->RegisterPendingLevel(Location->GetStreamingDynamic());
    }
}

void URZ_LocationsSaveSubsystem::HandleLoadedChanged(URZ_Location* Location, bool bLoaded)
{
    // Has to run before the barrier forgets the level: when saving, MayWriteSnapshot asks the
    // barrier whether this level was restored.
    SaveOrRestoreLocation(Location, bLoaded, GetWorldSaveObject());
    if (!bLoaded && IsValid(RestoreBarrier) && IsValid(Location))
    {
        // The level is going; the next time it comes, its restore starts over.
        RestoreBarrier->OnLevelRemoved(Location->GetStreamingDynamic());
    }
}

// With bRestore the snapshot is loaded into the level, otherwise the level is written to it.
// Either way, a level that is not loaded and visible is left alone.
void URZ_LocationsSaveSubsystem::SaveOrRestoreLocation(URZ_Location* Location, bool bRestore, URZ_SaveLoadObject* Parent)
{
    ULevelStreaming* Streaming = GetShownStreaming(Location);
    if (!Streaming || Location->HasAnyFlags(RF_BeginDestroyed))
    {
        return;
    }
    // A world whose save did not load is saved no more, its locations neither: their snapshots would
    // go under the save that failed.
    if (!bRestore && IsValid(Parent) && Parent->HasLoadCompleted() && !Parent->DidLoadSucceed())
    {
        return;
    }
    // Comes after the check for a failed world save, so such a world is not given a further
    // failure report for each location.
    if (!bRestore && !MayWriteSnapshot(Location, Parent))
    {
        return;
    }
    // With no save object there is nothing to read, so a restore counts as done at once; the level
    // would otherwise stay pending in the barrier.
    if (!IsValid(Parent))
    {
        if (bRestore && IsValid(RestoreBarrier))
        {
            RestoreBarrier->RegisterPendingLevel(Streaming);
            RestoreBarrier->MarkLevelRestored(Streaming, true);
        }
        return;
    }
    URZ_LevelSaveLoadObject* SaveObject = FindOrCreateSaveObject(Location, Parent);
    if (bRestore)
    {
        RestoreSnapshot(Location, SaveObject);
        return;
    }
    SaveObject->Save();
}

// Expects a location whose streaming exists, which the caller has checked. Besides answering, it
// reports a failure to the parent when a snapshot is being held back.
bool URZ_LocationsSaveSubsystem::MayWriteSnapshot(URZ_Location* Location, URZ_SaveLoadObject* Parent) const
{
    const ULevelStreaming* Streaming = Location->GetStreamingDynamic();
    // Stricter than the caller's visibility check: a level already on its way out is in another
    // streaming state and is not written.
    if (Streaming->GetLevelStreamingState() != ELevelStreamingState::LoadedVisible)
    {
        return false;
    }
    if (!IsValid(RestoreBarrier) || RestoreBarrier->IsReady(Streaming->GetLoadedLevel()))
    {
        return true;
    }
    // The snapshot on disk is all there is of this location's saved state: keep it, and make the
    // world save say so, whether the restore failed or never ran.
    if (IsValid(Parent))
    {
        Parent->ReportFailure(RestoreFailedPrefix + Location->GetName());
    }
    return false;
}

// An entry whose object is no longer valid counts as not found, so FindOrCreateSaveObject makes a
// new one and replaces it under the same name.
URZ_LevelSaveLoadObject* URZ_LocationsSaveSubsystem::FindLocationSaveObject(const URZ_Location* Location) const
{
    if (!Location)
    {
        return nullptr;
    }
    const TObjectPtr<URZ_LevelSaveLoadObject>* Found = LocationSaveObjects.Find(Location->GetName());
    return Found && IsValid(*Found) ? Found->Get() : nullptr;
}

URZ_LevelSaveLoadObject* URZ_LocationsSaveSubsystem::FindOrCreateSaveObject(URZ_Location* Location, URZ_SaveLoadObject* Parent)
{
    URZ_LevelSaveLoadObject* SaveObject = FindLocationSaveObject(Location);
    if (!SaveObject)
    {
        SaveObject = NewObject<URZ_LevelSaveLoadObject>(URZ_SaveSubsystem::Get());
        SaveObject->Initialize(this, Location->GetName(), Parent, FString());
        SaveObject->SetFolderName(LocationsFolderName);
        LocationSaveObjects.Add(Location->GetName(), SaveObject);
    }
    // Set on each call, not only at creation: the object is reused across reloads and saves, and
    // the parent or the level may have changed since.
    SaveObject->SetParentSaveLoadObject(Parent);
    SaveObject->SetLevel(Location->GetLevel());
    return SaveObject;
}

void URZ_LocationsSaveSubsystem::RestoreSnapshot(URZ_Location* Location, URZ_LevelSaveLoadObject* SaveObject)
{
    ULevelStreaming* Streaming = Location->GetStreamingDynamic();
    // Registers the level again unless it is already pending, for instance when an earlier restore
    // has been completed, so the mark below ends a restore that was open.
    if (IsValid(RestoreBarrier) && RestoreBarrier->GetRestoreState(Streaming) != ERZ_LevelRestoreState::Pending)
    {
        RestoreBarrier->RegisterPendingLevel(Streaming);
    }
    bool bSuccess = true;
    // A location without a snapshot on disk has simply not been saved yet. That counts as success,
    // and the level keeps the content it was loaded with.
    if (SaveObject->ExistsOnDisk())
    {
        SaveObject->Load();
        bSuccess = SaveObject->DidLoadSucceed();
    }
    if (IsValid(RestoreBarrier))
    {
        // A failed load is passed on as well, so that the barrier knows the outcome before a later
        // save asks whether the level is ready.
        RestoreBarrier->MarkLevelRestored(Streaming, bSuccess);
    }
}

// Carries a world save over to the locations: once the subsystem's own record is saved, each
// location with a loaded level is saved under the same save object, through the same checks as on
// unload.
void URZ_LocationSubsystem_SaveLoadHandler::OnSaved(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::OnSaved(Object, Record);
    URZ_LocationsSaveSubsystem* Subsystem = Cast<URZ_LocationsSaveSubsystem>(Object);
    if (!Subsystem || !IsValid(Subsystem->LocationsWorldSubsystem))
    {
        return;
    }
    URZ_SaveLoadObject* WorldSave = GetSaveLoadObject();
    TArray<URZ_Location*> Locations;
    Subsystem->LocationsWorldSubsystem->GetAllLocations(Locations);
    for (URZ_Location* Location : Locations)
    {
        const ULevelStreaming* Streaming = IsValid(Location) ? Location->GetStreamingDynamic() : nullptr;
        if (IsValid(Streaming) && Streaming->GetLoadedLevel())
        {
            Subsystem->SaveOrRestoreLocation(Location, false, WorldSave);
        }
    }
}
