#pragma once

#include "CoreMinimal.h"
#include "Misc/DateTime.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "UObject/ObjectMacros.h"

// The world being played, or one the player has: its name (also the name of its folder under the
// save-game directory), seed and local creation time.
struct FRZ_WorldInfo
{
    DECLARE_STRUCT(FRZ_WorldInfo)

    FString Name;
    // 0 = not chosen yet.
    int32 Seed = 0;
    // Local time; 0 ticks = none.
    FDateTime CreationTime;

    // A name and a creation time.
    bool IsValid() const { return !Name.IsEmpty() && CreationTime.GetTicks() != 0; }
};

// One world with its save files, as the front end lists them.
struct FRZ_WorldSaveData
{
    DECLARE_STRUCT(FRZ_WorldSaveData)

    FRZ_WorldInfo WorldInfo;
    TArray<FRZ_SaveFileInfo> SaveFiles;

    // The latest save's time, or the world's creation time when it has no save, in UTC: save files
    // carry UTC times and the creation time is local, so the creation time is converted.
    FDateTime GetMostRecentTime() const;
};

// A local date-time as UTC, through the time zone rules of the process (TZ) for that moment.
FDateTime LocalDateTimeToUtc(const FDateTime& Local);
