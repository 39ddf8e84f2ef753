/*
 * Gives objects a GUID and finds them again by it, using two mirrored maps: object index to GUID,
 * and GUID to weak pointer. As a listener on the engine's object array, it registers savable
 * objects when they are created and drops them when they are deleted. Objects missed at creation
 * get a GUID on their first FindOrAddGuidByObject. Changes to the maps go through AddObjectToSave
 * and RemoveRegistration, which keep the two in step. The subsystem also creates save objects and
 * holds the outermost one.
 */
#include "RZ_SaveSubsystem.h"

#include "Async/TaskGraphInterfaces.h"
#include "Engine/Engine.h"
#include "Logging/StructuredLog.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZSaveLoadLog.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSettings.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_SaveSubsystem)
    .Property("OutermostSaveObject", &ThisClass::OutermostSaveObject, CPF_Transient)
    .Property("OnSaveFilesChanged", &ThisClass::OnSaveFilesChanged, CPF_BlueprintAssignable)
    .Function("FindOrAddGuidByObject", &ThisClass::FindOrAddGuidByObject, FUNC_BlueprintCallable, {{TEXT("Object")}})
    .Function("GetObjectByGuid", &ThisClass::GetObjectByGuid, FUNC_BlueprintCallable, {{TEXT("Guid")}})
    .Function("K2_CreateSaveLoadObject", &ThisClass::K2_CreateSaveLoadObject, FUNC_BlueprintCallable,
              {{TEXT("WorldContextObject")}, {TEXT("SlotName")}, {TEXT("SaveObjectClass")}, {TEXT("FolderName")}})
    .Function("GetOutermostSaveObject", &ThisClass::GetOutermostSaveObject, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetOutermostSaveObject", &ThisClass::SetOutermostSaveObject, FUNC_BlueprintCallable, {{TEXT("InOutermostSaveObject")}})
    .Function("IsASaveGameActive", &ThisClass::IsASaveGameActive, FUNC_BlueprintCallable | FUNC_BlueprintPure);

namespace
{
bool IsValidObject(const UObject* Object)
{
    return Object && !Object->IsGarbage();
}
}

URZ_SaveSubsystem::~URZ_SaveSubsystem()
{
    // The object array keeps plain pointers to its listeners, so none may outlive this object.
    // Deinitialize and array shutdown may have unregistered already; bListening makes a repeated
    // call do nothing.
    StopListening();
}

URZ_SaveSubsystem* URZ_SaveSubsystem::Get()
{
    return GEngine ? GEngine->GetEngineSubsystem<URZ_SaveSubsystem>() : nullptr;
}

void URZ_SaveSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // Set before listening begins, because the creation callback reads the settings.
    CachedSettings = URZ_SaveSettings::Get();
    if (!bListening)
    {
        GUObjectArray.AddUObjectCreateListener(this);
        GUObjectArray.AddUObjectDeleteListener(this);
        bListening = true;
    }
}

void URZ_SaveSubsystem::Deinitialize()
{
    StopListening();
    Super::Deinitialize();
}

void URZ_SaveSubsystem::StopListening()
{
    if (bListening)
    {
        GUObjectArray.RemoveUObjectCreateListener(this);
        GUObjectArray.RemoveUObjectDeleteListener(this);
        bListening = false;
    }
}

void URZ_SaveSubsystem::OnUObjectArrayShutdown()
{
    StopListening();
}

FGuid URZ_SaveSubsystem::FindOrAddGuidByObject(UObject* Object)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_SaveSubsystem::FindOrAddGuidByObject");
    if (!IsValidObject(Object))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Error, "FindOrAddGuidByObject: Object is not valid! Name: '{0}'",
                  Object ? Object->GetName() : FString(TEXT("None")));
        return FGuid();
    }
    if (const FGuid* Existing = GuidsByObjectIndex.Find(Object->GetInternalIndex()))
    {
        return *Existing;
    }
    return AddObjectToSave(Object, FGuid::NewGuid());
}

// Returns the GUID the object ends up with, which may differ from the one passed: an object
// already registered keeps its own. To change a GUID, use UpdateObjectGuid, which removes the old
// entry first.
FGuid URZ_SaveSubsystem::AddObjectToSave(UObject* Object, const FGuid& Guid)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_SaveSubsystem::AddObjectToSave");
    if (!Object || !Guid.IsValid())
    {
        // The zero GUID means no GUID; it is never registered.
        return FGuid();
    }
    const int32 Index = Object->GetInternalIndex();
    if (const FGuid* Existing = GuidsByObjectIndex.Find(Index))
    {
        return *Existing;
    }
    // A GUID names one object: the object that held it until now loses its index entry, so that the
    // two maps keep mirroring each other and no two objects answer the same GUID.
    if (const TWeakObjectPtr<UObject>* Previous = ObjectsByGuid.Find(Guid))
    {
        // Passing true also returns an object marked as garbage, whose index entry would otherwise
        // remain. If X held G and Y now takes it, X's entry goes and FindGuidByObject(X) gives the
        // zero GUID.
        if (UObject* PreviousObject = Previous->Get(true))
        {
            const int32 PreviousIndex = PreviousObject->GetInternalIndex();
            const FGuid* PreviousGuid = GuidsByObjectIndex.Find(PreviousIndex);
            if (PreviousGuid && *PreviousGuid == Guid)
            {
                GuidsByObjectIndex.Remove(PreviousIndex);
            }
        }
    }
    ObjectsByGuid.Add(Guid, TWeakObjectPtr<UObject>(Object));
    GuidsByObjectIndex.Add(Index, Guid);
    return Guid;
}

UObject* URZ_SaveSubsystem::GetObjectByGuid(const FGuid& Guid) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_SaveSubsystem::GetObjectByGuid");
    if (!Guid.IsValid())
    {
        return nullptr;
    }
    const TWeakObjectPtr<UObject>* Entry = ObjectsByGuid.Find(Guid);
    if (!Entry)
    {
        return nullptr;
    }
    // Null here covers garbage objects too; the entry itself is left for the deletion callback.
    UObject* Object = Entry->Get();
    if (!Object)
    {
        return nullptr;
    }
    // An object whose outer is gone or garbage is no longer handed out, and its registration is
    // dropped during the lookup.
    if (!IsValidObject(Object->GetOuter()))
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_SaveSubsystem::RemoveObjectFromSave");
        RemoveRegistration(Object, Guid);
        return nullptr;
    }
    return Object;
}

void URZ_SaveSubsystem::RemoveObjectFromSave(UObject* Object, const FGuid& Guid)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_SaveSubsystem::RemoveObjectFromSave");
    RemoveRegistration(Object, Guid);
}

void URZ_SaveSubsystem::RemoveRegistration(UObject* Object, const FGuid& Guid) const
{
    if (Object)
    {
        GuidsByObjectIndex.Remove(Object->GetInternalIndex());
    }
    if (const TWeakObjectPtr<UObject>* Entry = ObjectsByGuid.Find(Guid))
    {
        // The GUID may have passed to another object in the meantime. It is removed only if its
        // entry is stale or still points to this object, so the new holder keeps its registration.
        if (Entry->IsStale() || Entry->Get(true) == Object)
        {
            ObjectsByGuid.Remove(Guid);
        }
    }
}

void URZ_SaveSubsystem::UpdateObjectGuid(UObject* Object, const FGuid& NewGuid)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_SaveSubsystem::UpdateObjectGuid");
    const FGuid Current = FindOrAddGuidByObject(Object);
    if (!Current.IsValid())
    {
        return;
    }
    // Must come before the add, which would otherwise return the current GUID and ignore the new
    // one. If NewGuid is invalid, the add registers nothing and the object is left without a GUID.
    RemoveObjectFromSave(Object, Current);
    AddObjectToSave(Object, NewGuid);
}

// Unlike FindOrAddGuidByObject, this never registers anything; an unknown object gives the zero
// GUID.
FGuid URZ_SaveSubsystem::FindGuidByObject(const UObject* Object) const
{
    if (!Object)
    {
        return FGuid();
    }
    const FGuid* Guid = GuidsByObjectIndex.Find(Object->GetInternalIndex());
    return Guid ? *Guid : FGuid();
}

void URZ_SaveSubsystem::NotifyUObjectCreated(const UObjectBase* ObjectBase, int32 Index)
{
    // The maps have no lock, so callbacks from other threads are ignored.
    if (!IsInGameThread())
    {
        return;
    }
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_SaveSubsystem::NotifyUObjectCreated");
    UObject* Object = const_cast<UObject*>(static_cast<const UObject*>(ObjectBase));
    if (CachedSettings && CachedSettings->CanSaveObject(Object))
    {
        AddObjectToSave(Object, FGuid::NewGuid());
    }
}

void URZ_SaveSubsystem::NotifyUObjectDeleted(const UObjectBase* ObjectBase, int32 Index)
{
    if (!IsInGameThread() || GuidsByObjectIndex.IsEmpty())
    {
        return;
    }
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_SaveSubsystem::NotifyUObjectDeleted");
    // The engine reuses object indices, so an entry left behind would give a later object at the
    // same index this one's GUID.
    if (const FGuid* Guid = GuidsByObjectIndex.Find(Index))
    {
        // Removal erases the map entry that Guid points into while still needing the value, hence
        // the copy.
        const FGuid Copy = *Guid;
        RemoveObjectFromSave(const_cast<UObject*>(static_cast<const UObject*>(ObjectBase)), Copy);
    }
}

URZ_SaveLoadObject* URZ_SaveSubsystem::K2_CreateSaveLoadObject(UObject* WorldContextObject, FString SlotName,
                                                               TSubclassOf<URZ_SaveLoadObject> SaveObjectClass, FString FolderName)
{
    UClass* Class = SaveObjectClass.Get();
    // Null, unrelated and abstract classes give null, so Blueprint callers must check the result.
    if (!Class || !Class->IsChildOf(URZ_SaveLoadObject::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract))
    {
        return nullptr;
    }
    URZ_SaveLoadObject* SaveLoadObject = NewObject<URZ_SaveLoadObject>(this, Class);
    if (SaveLoadObject)
    {
        SaveLoadObject->Initialize(WorldContextObject, SlotName, nullptr, FolderName);
    }
    return SaveLoadObject;
}

URZ_SaveLoadObject* URZ_SaveSubsystem::GetOutermostSaveObject() const
{
    return OutermostSaveObject;
}

void URZ_SaveSubsystem::SetOutermostSaveObject(URZ_SaveLoadObject* InOutermostSaveObject)
{
    OutermostSaveObject = InOutermostSaveObject;
}

bool URZ_SaveSubsystem::IsASaveGameActive() const
{
    // A save object that is set but already garbage does not count as active.
    return IsValidObject(OutermostSaveObject.Get());
}
