#pragma once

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
};
