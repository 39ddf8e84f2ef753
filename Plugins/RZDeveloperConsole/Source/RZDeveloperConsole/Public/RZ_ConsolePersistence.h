#pragma once

#include "Containers/Set.h"
#include "CoreMinimal.h"
#include "RZ_ConsoleRecords.h"
#include "RZ_ConsoleValueProvider.h"
#include "Templates/Function.h"

#include <condition_variable>
#include <deque>
#include <mutex>

// The console's one serial queue for disk work, "DeveloperConsoleStorage": tasks run one at a time,
// in the order they were queued, on the worker pool, so a history read never overlaps a write.
class FRZ_ConsoleStorageQueue
{
public:
    static constexpr const TCHAR* Name = TEXT("DeveloperConsoleStorage");

    static FRZ_ConsoleStorageQueue& Get();

    void Enqueue(TUniqueFunction<void()> Task);
    // Blocks until every queued task has run (the module's shut-down waits here).
    void WaitUntilIdle();

private:
    void Drain();

    std::mutex Mutex;
    std::condition_variable Idle;
    std::deque<TUniqueFunction<void()>> Tasks;
    bool bRunning = false;
};

namespace RZ_Console
{
// Limits of reading the history folder back.
inline constexpr int32 MaxHistoryFiles = 500;
inline constexpr int64 MaxHistoryFileBytes = 1 << 20;

// The console's storage folder: "DeveloperConsole/v1" in the project's saved-data folder.
FString GetStorageDirectory();

// Writes a file through a temporary file beside it and a replacing move, so a reader sees the old
// or the new file whole; false (and no temporary file left) when either step fails.
bool WriteFileAtomically(const FString& FinalPath, const FString& Text);

// A record as its history file holds it: one pretty-printed JSON object, members named after the
// fields with a lower-case first letter. Reading matches member names ignoring case.
FString RecordToJson(const FRZ_ConsoleRecord& Record);
bool RecordFromJson(const FString& Text, FRZ_ConsoleRecord& OutRecord);

}

// Writes each record to "History/<Id>.json" under the storage folder (on the storage queue); the Ids
// that failed.
TArray<FString> RZConsole_WriteHistory(const FString& StorageDirectory, const TArray<FRZ_ConsoleRecord>& Records);
// Reads the records of earlier runs (on the storage queue): of the RZ_Console::MaxHistoryFiles newest
// GUID-named files those not known (lower-case Ids) whose record names its own file; older ones are
// deleted. The files are outside input: one larger than RZ_Console::MaxHistoryFileBytes is never read
// past that limit, and a file too large, unreadable, damaged or holding another file's record is
// skipped with a warning naming it. Output past the record's limit is cut off. An unfinished record
// reads back as "Previous session - completion unknown".
TArray<FRZ_ConsoleRecord> RZConsole_ReadHistory(const FString& StorageDirectory, const TSet<FString>& KnownIds);
// The save-slot options of a save root (on the storage queue): for every "*.json" file in each of its
// sub-folders, the file's base name with its time stamp as the detail.
TArray<FRZ_ConsoleOption> RZConsole_ReadSaveSlotNames(const FString& RootFolder);
