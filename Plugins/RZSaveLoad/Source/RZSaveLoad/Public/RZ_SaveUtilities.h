#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Math/Transform.h"
#include "RZ_ObjectFlag.h"

class AActor;
class UActorComponent;
class UClass;
class UObject;
class URZ_SaveLoadObject;
class USceneComponent;
struct FRZ_SaveFileInfo;

// Static helpers every save-load object uses. RZ_PropertyCompatibility.h adds IsCompatibleProperty
// to this namespace.
namespace RZ_SaveUtilities
{
// The object's kind: exactly one bit of ERZ_ObjectFlag (None for null).
ERZ_ObjectFlag GetObjectType(const UObject* Object);

// The class named by the record's "Path", loaded when it is not in memory; null (with a warning when
// "Path" is missing) when there is none.
UClass* LoadClass(const TSharedPtr<FJsonObject>& Record);
// LoadClass, admitted only when the save settings allow the class and it is RequiredBase or derives
// from it (null RequiredBase: any class). Anything that creates objects of classes named by a save
// file goes through this. Null (with a warning naming the path) when the class is refused.
UClass* LoadAdmittedClass(const TSharedPtr<FJsonObject>& Record, const UClass* RequiredBase);
// The admission test alone, for a class found by other means (a path inside a property value).
bool IsClassAdmitted(const UClass* Class, const UClass* RequiredBase);

// The record's "Transform" parsed from the engine's text form, starting from the identity; the
// identity (with a warning) when the member is missing.
FTransform LoadTransform(const TSharedPtr<FJsonObject>& Record);
// Applies the record's transform to the component as its relative transform when it is finite and
// its rotation is a unit quaternion within 0.01; otherwise warns and leaves the component as it was.
void LoadTransform(USceneComponent* Component, const TSharedPtr<FJsonObject>& Record);
// Whether a saved transform may be applied: every component finite and the rotation a unit
// quaternion within 0.01 (|1 - |q|^2| <= 0.01).
bool IsAcceptableSavedTransform(const FTransform& Transform);
// The text "Transform" holds: relative location, rotation (pitch, yaw, roll) and scale, six
// decimals each.
FString TransformToSaveText(const FVector& Location, const FRotator& Rotation, const FVector& Scale);

// Appends one entry per "*.json" file lying directly in a sub-folder of BaseFolder (sub-folders in
// the file system's order); Size is the total of every file below that sub-folder. With bSortByDate
// all entries are ordered newest first. A missing base folder lists nothing.
void GetSaveFiles(const FString& BaseFolder, TArray<FRZ_SaveFileInfo>& OutFiles, bool bSortByDate);

// The longest slot or folder name, in bytes, that becomes one file or folder name on disk (the
// file system's limit less room for the extension and a temporary suffix).
constexpr int32 MaxPathComponentLength = 200;
// Whether Name may stand as one file or folder name below the save directory: not empty, not "." or
// "..", no separator, drive colon or control character, at most MaxPathComponentLength bytes.
bool IsSafePathComponent(const FString& Name);
// Whether every step of Path below the save directory (folders and the file's base name) is a safe
// path component. False for a path outside the save directory.
bool IsSafeSavePath(const FString& Path);
// The file a save-load object of SlotName without parent or folder name of its own saves to: the
// same mapping of the name onto a folder and a file.
FString GetSlotSaveFilePath(const FString& SlotName);
// Whether Path names a folder or file strictly inside the save-game directory (the directory itself
// is not inside it). Relative steps and links are resolved before the test.
bool IsInsideSaveDirectory(const FString& Path);

// Deletes the folder that holds Path (everything before its last separator) with everything below
// it. Only folders strictly inside the save-game directory are deleted; anything else is refused
// with a warning.
void DeleteSave(const FString& Path);
// Carries the files below the source's save folder, except the source's own file, into the
// destination's save folder; a failure marks the destination failed. The destination's next file
// names the files carried (URZ_SaveLoadObject::NoteCopiedSaveFile).
void CopySaveGame(URZ_SaveLoadObject* Source, URZ_SaveLoadObject* Destination, bool bOverwrite);
// Copies every "*.json" file below SourceFolder except SourceSaveFile to the same place below
// DestinationFolder; existing targets are kept unless bOverwrite. A file whose checksum does not
// match its contents is not copied (logged): damage is never carried into another save. False with
// the reason on failure
// (files copied before it stay).
// OutCopied, when given, gets each file now at its target (copied, or kept) by its path below the
// destination folder, with the CRC-32 of its bytes.
bool CopySupportingSaveFiles(const FString& SourceFolder, const FString& DestinationFolder, bool bOverwrite, const FString& SourceSaveFile,
                             FString& OutError, TMap<FString, uint32>* OutCopied = nullptr);

// The actor's component of that name, or null.
UActorComponent* FindComponentByName(AActor* Actor, FName Name);

// A GUID as record names and references write it: 32 upper-case hexadecimal digits.
FString GuidToSaveText(const FGuid& Guid);
// A GUID text of a record (any form the engine's parser accepts); the zero GUID when it is none.
FGuid ParseSaveGuid(const FString& Text);
}
