#pragma once

#include "CoreMinimal.h"
#include "Subsystems/EngineSubsystem.h"
#include "UObject/ObjectPtr.h"
#include "UObject/UObjectArray.h"
#include "UObject/WeakObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class URZ_SaveLoadObject;
class URZ_SaveSettings;

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnObjectNotified, UObject*);
DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnSaveStarted, const FString& /*SaveFilePath*/);
DECLARE_MULTICAST_DELEGATE_TwoParams(FRZ_OnSaveFinished, const FString& /*SaveFilePath*/, const FString& /*Error*/);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRZ_OnSaveFilesChanged);

// The save system's registry: every object that may be saved carries a GUID for the whole run of the
// program, and save records name objects by it. The registry is runtime state only; loading hands a
// saved GUID back with UpdateObjectGuid. It also holds the save-load object of the running save game
// and the save system's events.
//
// Objects are known by their index in the global object array. The registry listens to object
// creation (objects of classes the save settings admit get a GUID at once) and deletion (their entry
// goes). Both maps are touched on the game thread only.
class URZ_SaveSubsystem : public UEngineSubsystem,
                          public FUObjectArray::FUObjectCreateListener,
                          public FUObjectArray::FUObjectDeleteListener
{
    DECLARE_CLASS(URZ_SaveSubsystem, UEngineSubsystem)

public:
    URZ_SaveSubsystem() = default;
    ~URZ_SaveSubsystem() override;

    // The engine's instance; null while no engine runs.
    static URZ_SaveSubsystem* Get();

    bool ShouldCreateSubsystem(UObject* Outer) const override { return true; }
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // The object's GUID, made and registered when it has none. The zero GUID (with an error) for an
    // object that is null or marked as garbage.
    FGuid FindOrAddGuidByObject(UObject* Object);
    // Registers Object under Guid unless it already has a GUID (that one is returned then). A Guid
    // that belonged to another object now names Object only: the other object loses its entry.
    FGuid AddObjectToSave(UObject* Object, const FGuid& Guid);
    // The live object registered under Guid; null for the zero GUID, an unknown or stale GUID, and an
    // object whose outer is gone (its registration is dropped then: a look-up that tidies the
    // registry, hence the mutable maps).
    UObject* GetObjectByGuid(const FGuid& Guid) const;
    // Drops Object's index entry, and Guid's entry when it is stale or names Object.
    void RemoveObjectFromSave(UObject* Object, const FGuid& Guid);
    // Gives Object the GUID NewGuid in place of the one it has (a load re-keys live objects so).
    void UpdateObjectGuid(UObject* Object, const FGuid& NewGuid);

    // The GUID registered for the object's index, or the zero GUID. Registers nothing.
    FGuid FindGuidByObject(const UObject* Object) const;

    void NotifyUObjectCreated(const UObjectBase* Object, int32 Index) override;
    void NotifyUObjectDeleted(const UObjectBase* Object, int32 Index) override;
    void OnUObjectArrayShutdown() override;

    // Creates a save-load object of SaveObjectClass inside this subsystem and initialises it without a
    // parent. Null when the class is not a save-load object class.
    URZ_SaveLoadObject* K2_CreateSaveLoadObject(UObject* WorldContextObject, FString SlotName,
                                                TSubclassOf<URZ_SaveLoadObject> SaveObjectClass, FString FolderName);

    URZ_SaveLoadObject* GetOutermostSaveObject() const;
    void SetOutermostSaveObject(URZ_SaveLoadObject* InOutermostSaveObject);
    // True while OutermostSaveObject is a valid object.
    bool IsASaveGameActive() const;
    FRZ_OnSaveFilesChanged& GetOnSaveFilesChanged() { return OnSaveFilesChanged; }

    int32 NumRegisteredObjects() const { return GuidsByObjectIndex.Num(); }
    int32 NumRegisteredGuids() const { return ObjectsByGuid.Num(); }

    // Raised by whoever restores or watches an object that others wait for (the player save data).
    FRZ_OnObjectNotified OnObjectNotified;
    // Raised when a save-load object starts a save (the file path).
    FRZ_OnSaveStarted OnSaveStarted;
    // Raised on the game thread after a save's write ended (file path, error text; empty on success).
    FRZ_OnSaveFinished OnSaveFinished;
    // The save-load object of the save game running now; null when none.
    TObjectPtr<URZ_SaveLoadObject> OutermostSaveObject;

private:
    mutable TMap<FGuid, TWeakObjectPtr<UObject>> ObjectsByGuid;
    mutable TMap<int32, FGuid> GuidsByObjectIndex;
    // Raised after a save file was written successfully.
    FRZ_OnSaveFilesChanged OnSaveFilesChanged;

    // The settings' default object, taken before the listeners are registered so that the listeners
    // never make it while an object is being constructed.
    const URZ_SaveSettings* CachedSettings = nullptr;
    bool bListening = false;

    void StopListening();
    // RemoveObjectFromSave without the trace scope, for the const look-up.
    void RemoveRegistration(UObject* Object, const FGuid& Guid) const;
};
