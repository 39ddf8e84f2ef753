#pragma once

#include "Containers/Set.h"
#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

// Severity of a piece of a command's output (not the engine's verbosity numbers).
enum class ERZ_ConsoleOutputLevel : uint8
{
    Log = 0,
    Display = 1,
    Warning = 2,
    Error = 3,
    Fatal = 4,
    Verbose = 5,
    VeryVerbose = 6,
};
DECLARE_ENUM(ERZ_ConsoleOutputLevel)

// The enumerator's name ("Warning"), and back (false for an unknown name).
const TCHAR* LexToString(ERZ_ConsoleOutputLevel Level);
bool LexTryParseString(ERZ_ConsoleOutputLevel& OutLevel, const TCHAR* Text);

// One output line before it joins a record.
struct FRZ_ConsoleOutputMessage
{
    DECLARE_STRUCT(FRZ_ConsoleOutputMessage)

    FString Text;
    ERZ_ConsoleOutputLevel Level = ERZ_ConsoleOutputLevel::Log;
    FString Category;
};

// A piece of a record's output: its place, level and category.
struct FRZ_ConsoleOutputSpan
{
    DECLARE_STRUCT(FRZ_ConsoleOutputSpan)

    int32 Start = 0;
    int32 Length = 0;
    ERZ_ConsoleOutputLevel Level = ERZ_ConsoleOutputLevel::Log;
    FString Category;
};

// One submitted command line with its outcome: the unit of the history and of its files.
struct FRZ_ConsoleRecord
{
    DECLARE_STRUCT(FRZ_ConsoleRecord)

    static constexpr int32 MaxOutputCharacters = 65536;

    // A GUID of 32 hexadecimal digits; also the history file's name.
    FString Id;
    FString Command;
    FString ResolvedCommand;
    // UTC, "%Y-%m-%dT%H:%M:%S.%sZ".
    FString Time;
    FString Context;
    FString Route;
    FString Source;
    FString State;
    FString Output;
    // Cover Output in order without gaps.
    TArray<FRZ_ConsoleOutputSpan> OutputSpans;

    // Adds a message within the output limit; a span of the same level and category at the end grows.
    void AppendOutput(const FRZ_ConsoleOutputMessage& Message);
};

// One player's command history (newest first, at most MaxRecords, one record per distinct command
// text) with the records made and changed in this run, and the console log: a ring of recent
// messages and the tail of the latest output. Game thread only.
class FRZ_ConsoleHistory
{
public:
    static constexpr int32 MaxRecords = 500;
    static constexpr int32 LogSlots = 1000;
    static constexpr int32 LogCharacters = 262144;
    static constexpr int32 TailCharacters = 720;
    // Records written by one background batch in normal operation.
    static constexpr int32 SnapshotBatch = 8;

    // Puts a new record of this run at the front (changed, so written by the next snapshot unless
    // bSensitive: the lines of sensitive commands never reach the disk) and bounds the history.
    void AddRecord(FRZ_ConsoleRecord Record, bool bSensitive = false);
    // Adds output and, when not empty, a state word to the record with that Id; false without one.
    bool AppendRecordOutput(const FString& Id, const TArray<FRZ_ConsoleOutputMessage>& Messages, const FString& State);
    // One record per distinct command text (the newest), at most MaxRecords.
    void TrimHistory();
    // The player's session ends: unfinished records are interrupted (and changed).
    void EndSession();

    // The changed records of this run to write, newest first: at most SnapshotBatch, or all of them
    // at the end of the session. They count as unchanged from now on.
    TArray<FRZ_ConsoleRecord> TakeSnapshot(bool bAll);
    // Records whose write failed are changed again (when they still belong to this run).
    void MarkUnsaved(const TArray<FString>& Ids);
    // Records read back from earlier runs join the history (those not there yet), newest first.
    void MergeLoaded(TArray<FRZ_ConsoleRecord> Loaded);
    // The Ids of the records in the history, lower case.
    TSet<FString> GetKnownIds() const;
    bool HasUnsaved() const { return !DirtyIds.IsEmpty(); }

    const TArray<FRZ_ConsoleRecord>& GetHistory() const { return History; }
    const FRZ_ConsoleRecord* FindRecord(const FString& Id) const;
    // The log ring, oldest first.
    const TArray<FRZ_ConsoleOutputMessage>& GetLogMessages() const { return Log; }
    int32 GetLogCharacters() const { return LogTotal; }
    const TArray<FRZ_ConsoleOutputMessage>& GetLogTail() const { return Tail; }
    int32 GetHistoryRevision() const { return HistoryRevision; }
    int32 GetOutputRevision() const { return OutputRevision; }

private:
    void AddToLog(const FRZ_ConsoleOutputMessage& Message);
    void AddToTail(const FRZ_ConsoleOutputMessage& Message);

    TArray<FRZ_ConsoleRecord> History;
    // Lower-case Ids: made in this run, changed since the last snapshot, never to be written.
    TSet<FString> RunIds;
    TSet<FString> DirtyIds;
    TSet<FString> SensitiveIds;
    TArray<FRZ_ConsoleOutputMessage> Log;
    int32 LogTotal = 0;
    TArray<FRZ_ConsoleOutputMessage> Tail;
    int32 HistoryRevision = 0;
    int32 OutputRevision = 0;
};
