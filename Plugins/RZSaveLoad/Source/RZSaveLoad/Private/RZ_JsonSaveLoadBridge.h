#pragma once

// What the property conversions need of the save-load object, its subsystem and its settings,
// kept in one place so the reflection walk does not depend on their headers.

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"

class FRZ_StructLayoutManager;
class UClass;
class UObject;
class URZ_SaveLoadObject;
class UWorld;

namespace RZ_JsonBridge
{
FRZ_StructLayoutManager* GetStructLayoutManager(URZ_SaveLoadObject* SaveLoadObject);
TSharedPtr<FJsonObject> GetDocument(URZ_SaveLoadObject* SaveLoadObject);
bool IsObjectInScope(URZ_SaveLoadObject* SaveLoadObject, const UObject* Object);
// Adds the object's record to the document when saving it is allowed and it has none yet.
void SaveObjectToJson(URZ_SaveLoadObject* SaveLoadObject, UObject* Object);
// The object's GUID in the save subsystem's registry (assigned when it has none); zero without a subsystem.
FGuid FindOrAddGuidByObject(URZ_SaveLoadObject* SaveLoadObject, UObject* Object);
// The registered object of the GUID (nothing is loaded), or null.
UObject* GetObjectByGuid(URZ_SaveLoadObject* SaveLoadObject, const FGuid& Guid);
// The registered object, or the object restored on demand from its record in the document.
UObject* GuidToObject(URZ_SaveLoadObject* SaveLoadObject, const FGuid& Guid);
void ReportFailure(URZ_SaveLoadObject* SaveLoadObject, const FString& Reason);
UWorld* GetWorld(URZ_SaveLoadObject* SaveLoadObject);
// Whether a refused value is to be reported: true the first time a load meets it (its record,
// member and value), false afterwards; always true without a save-load object.
bool NoteRefusedValue(URZ_SaveLoadObject* SaveLoadObject, const void* Property, const void* Value);
// The record being read, for messages: its GUID text, the header's name, or "(none)".
FString DescribeLoadingRecord(URZ_SaveLoadObject* SaveLoadObject);
}
