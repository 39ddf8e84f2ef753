#pragma once

class URZ_SaveLoadObject;

#include "CoreMinimal.h"
#include "Misc/DateTime.h"
#include "UObject/NoExportTypes.h"
#include "UObject/Object.h"

// One listed save file.
struct FRZ_SaveFileInfo
{
    DECLARE_STRUCT(FRZ_SaveFileInfo)

    // The file's base name without folder and extension (the slot name).
    FString Name;
    // Folder and file name of the JSON file.
    FString Path;
    // The file's time stamp (UTC).
    FDateTime LastModified;
    // The total size in bytes of all files below the slot's folder.
    int64 Size = 0;
};

// Script functions of the save system for menus and scripts.
class URZ_SaveBlueprintFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_SaveBlueprintFunctionLibrary, UObject)

public:
    // The project's saved-data folder joined with "SaveGames"; computed on first use and kept.
    static FString GetSaveGameDirectory();
    // Appends one entry per "*.json" file lying directly in a sub-folder of BaseFolder; with
    // SortByDate the entries are ordered newest first.
    static void GetSaveSlots(const FString& BaseFolder, TArray<FRZ_SaveFileInfo>& OutSlots, bool SortByDate);
    // The newest listed save of BaseFolder; OutSlot keeps what it held when there is none.
    static void GetLatestModifiedSaveFile(const FString& BaseFolder, FRZ_SaveFileInfo& OutSlot);
    // Whether the save of a slot without parent or folder of its own exists: SaveGames/Slot/Slot.json.
    // False for a slot name that is not one safe file name.
    static bool IsSlotOccupied(const FString& SlotName);
    // The age of the save as "{0}{1} ago" (5m ago).
    static FText GetFormattedDateTime(const FRZ_SaveFileInfo& SaveFileInfo);
    // The size of the save in units of powers of 1024 (1.5 KiB).
    static FText GetFormattedFileSize(const FRZ_SaveFileInfo& SaveFileInfo);
    // The age text for a given moment (GetFormattedDateTime with the current time).
    static FText FormatSaveAge(const FDateTime& LastModified, const FDateTime& Now);
    // Deletes the folder that holds Path, when it lies inside the save-game directory.
    static void DeleteSave(const FString& Path);
    // Saves the game now with the configured auto-save class into CustomName, or into a time-stamped
    // slot when it is empty. Without a configured class nothing is saved and an error is logged.
    static void RequestAutoSave(UObject* WorldContextObject, const FString& CustomName);
    // RequestAutoSave for native callers: the save object whose save was started (null when none was).
    static URZ_SaveLoadObject* StartAutoSave(UObject* WorldContextObject, const FString& CustomName);
    // The slot name of an automatic save made at LocalTime: "AutoSave_%Y%m%d-%H%M%S".
    static FString MakeAutoSaveSlotName(const FDateTime& LocalTime);
};
