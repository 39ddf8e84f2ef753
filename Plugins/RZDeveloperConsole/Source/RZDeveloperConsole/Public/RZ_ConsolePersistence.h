#pragma once

#include "Containers/Set.h"
#include "CoreMinimal.h"
#include "RZ_ConsoleRecords.h"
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

// Writes each record to "History/<Id>.json" under the storage folder; the Ids that failed.
TArray<FString> WriteHistory(const FString& StorageDirectory, const TArray<FRZ_ConsoleRecord>& Records);
// Reads the records of earlier runs: of the MaxHistoryFiles newest GUID-named files those not known
// (lower-case Ids), not too large, whose record names its own file; older ones are deleted. An
// unfinished record reads back as "Previous session - completion unknown".
TArray<FRZ_ConsoleRecord> ReadHistory(const FString& StorageDirectory, const TSet<FString>& KnownIds);
}
