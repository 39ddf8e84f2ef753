/*
 * Forwards the requests of the property conversions to the save-load object or to a save
 * subsystem, with a neutral answer when there is no save-load object: null, no effect, in scope,
 * or worth reporting. GUID lookups still work in that case, through the global subsystem. The one
 * thing changed directly here is the save-load object's collection of refused values.
 */
#include "RZ_JsonSaveLoadBridge.h"
#include "RZ_SaveUtilities.h"

#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_StructLayoutManager.h"

namespace
{
// Prefers the subsystem the save-load object holds and falls back to the global one when the
// object is null or its reference is unset. The result can still be null, so the callers test it.
URZ_SaveSubsystem* SubsystemOf(URZ_SaveLoadObject* SaveLoadObject)
{
    if (SaveLoadObject && SaveLoadObject->SaveSubsystem) return SaveLoadObject->SaveSubsystem.Get();
    return URZ_SaveSubsystem::Get();
}
}

FRZ_StructLayoutManager* RZ_JsonBridge::GetStructLayoutManager(URZ_SaveLoadObject* SaveLoadObject)
{
    return SaveLoadObject ? &SaveLoadObject->StructLayoutManager : nullptr;
}

TSharedPtr<FJsonObject> RZ_JsonBridge::GetDocument(URZ_SaveLoadObject* SaveLoadObject)
{
    return SaveLoadObject ? SaveLoadObject->SerializedData : nullptr;
}

bool RZ_JsonBridge::IsObjectInScope(URZ_SaveLoadObject* SaveLoadObject, const UObject* Object)
{
    return SaveLoadObject ? SaveLoadObject->IsObjectInScope(Object) : true;
}

void RZ_JsonBridge::SaveObjectToJson(URZ_SaveLoadObject* SaveLoadObject, UObject* Object)
{
    if (SaveLoadObject && SaveLoadObject->SerializedData) SaveLoadObject->SaveObjectToJson(Object, SaveLoadObject->SerializedData);
}

FGuid RZ_JsonBridge::FindOrAddGuidByObject(URZ_SaveLoadObject* SaveLoadObject, UObject* Object)
{
    URZ_SaveSubsystem* Subsystem = SubsystemOf(SaveLoadObject);
    return Subsystem ? Subsystem->FindOrAddGuidByObject(Object) : FGuid();
}

UObject* RZ_JsonBridge::GetObjectByGuid(URZ_SaveLoadObject* SaveLoadObject, const FGuid& Guid)
{
    URZ_SaveSubsystem* Subsystem = SubsystemOf(SaveLoadObject);
    return Subsystem && Guid.IsValid() ? Subsystem->GetObjectByGuid(Guid) : nullptr;
}

UObject* RZ_JsonBridge::GuidToObject(URZ_SaveLoadObject* SaveLoadObject, const FGuid& Guid)
{
    // Tested before either path, so an invalid GUID never starts a restore from the document.
    if (!Guid.IsValid()) return nullptr;
    if (SaveLoadObject) return SaveLoadObject->GuidToObject(Guid);
    return GetObjectByGuid(nullptr, Guid);
}

void RZ_JsonBridge::ReportFailure(URZ_SaveLoadObject* SaveLoadObject, const FString& Reason)
{
    if (SaveLoadObject) SaveLoadObject->ReportFailure(Reason);
}

UWorld* RZ_JsonBridge::GetWorld(URZ_SaveLoadObject* SaveLoadObject)
{
    return SaveLoadObject ? SaveLoadObject->GetWorld() : nullptr;
}

bool RZ_JsonBridge::NoteRefusedValue(URZ_SaveLoadObject* SaveLoadObject, const void* Property, const void* Value)
{
    // Outside a load nothing is remembered, so the same value is reported again each time.
    if (!SaveLoadObject || !SaveLoadObject->IsLoading()) return true;
    // Property and value are held as addresses, next to the GUID of the record being read.
    const FRZ_RefusedValue Refused{SaveLoadObject->LoadingRecordGuid, Property, Value};
    if (SaveLoadObject->RefusedValues.Contains(Refused)) return false;
    SaveLoadObject->RefusedValues.Add(Refused);
    return true;
}

FString RZ_JsonBridge::DescribeLoadingRecord(URZ_SaveLoadObject* SaveLoadObject)
{
    if (!SaveLoadObject) return TEXT("(none)");
    if (SaveLoadObject->LoadingRecordGuid.IsValid()) return RZ_SaveUtilities::GuidToSaveText(SaveLoadObject->LoadingRecordGuid);
    return SaveLoadObject->GetSaveFileName();
}
