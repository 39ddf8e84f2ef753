/*
 * Keeps the command history on disk as one JSON file per record, and lists save slots by their
 * files. Writing goes through a temporary file, and reading checks name, size, structure and id
 * before a record is accepted, so a damaged file costs a warning and not the whole history. The
 * storage queue runs tasks one after another on the worker pool, which lets file work leave the
 * calling thread and keep its order. WaitUntilIdle is the way to be sure that queued work is done.
 */
#include "RZ_ConsolePersistence.h"

#include "Async/Async.h"
#include "Dom/JsonObject.h"
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Guid.h"
#include "Misc/Paths.h"
#include "Policies/PrettyJsonPrintPolicy.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZDeveloperConsoleLog.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// The member of that name, ignoring case.
TSharedPtr<FJsonValue> FindMember(const FJsonObject& Object, const TCHAR* Name)
{
    for (const auto& [Key, Value] : Object.Values)
    {
        if (Key.Equals(Name, ESearchCase::IgnoreCase)) return Value;
    }
    return nullptr;
}

// A missing member reads as an empty string, so the lack of a text field does not by itself make a
// record unreadable.
FString StringMember(const FJsonObject& Object, const TCHAR* Name)
{
    const TSharedPtr<FJsonValue> Value = FindMember(Object, Name);
    return Value ? Value->AsString() : FString();
}

FString HistoryFolder(const FString& StorageDirectory)
{
    return FPaths::Combine(StorageDirectory, TEXT("History"));
}

// Reads a regular file of at most MaxBytes as text; a larger one (even one that grew after its size
// was read) is never read further than one byte past the limit.
enum class ELoadResult { Loaded, Unreadable, TooLarge };
ELoadResult LoadBoundedText(const FString& Path, int64 MaxBytes, FString& OutText)
{
    std::error_code Error;
    const std::filesystem::path File(*Path);
    if (!std::filesystem::is_regular_file(File, Error)) return ELoadResult::Unreadable;
    std::ifstream Stream(File, std::ios::binary);
    if (!Stream) return ELoadResult::Unreadable;
    // One byte more than allowed is asked for. With a limit of 100, a count of 100 means the file
    // fits, and 101 means it goes on past the limit.
    std::string Bytes(static_cast<size_t>(MaxBytes) + 1, '\0');
    Stream.read(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    // A file shorter than the buffer ends the read with the end and fail flags set, which is the
    // normal case here. Testing for those would reject good files, so only a real stream error
    // counts.
    if (Stream.bad()) return ELoadResult::Unreadable;
    const std::streamsize Read = Stream.gcount();
    if (Read > MaxBytes) return ELoadResult::TooLarge;
    FFileHelper::BufferToString(OutText, reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int32>(Read));
    return ELoadResult::Loaded;
}

void WarnSkippedFile(const FString& Path, const TCHAR* Reason)
{
    UE_LOG(LogRZDeveloperConsole, Warning, TEXT("Developer console: skipped the command history file \"%s\": %s."), *FPaths::GetCleanFilename(Path),
           Reason);
}

// A file of the history folder with what reading it needs.
struct FHistoryFile
{
    FString Path;
    FString Id;
    FFileStatData Stat;
};
}

// Created on first use, which the language makes safe when several threads get here at once.
FRZ_ConsoleStorageQueue& FRZ_ConsoleStorageQueue::Get()
{
    static FRZ_ConsoleStorageQueue Queue;
    return Queue;
}

// Starts a worker only if none is running, so tasks run one at a time in the order they were
// added. The task is added and the flag tested under one lock: a worker that is about to stop
// either still sees the new task or has already cleared the flag, and then a new worker starts.
void FRZ_ConsoleStorageQueue::Enqueue(TUniqueFunction<void()> Task)
{
    std::lock_guard<std::mutex> Lock(Mutex);
    Tasks.push_back(MoveTemp(Task));
    if (bRunning) return;
    bRunning = true;
    // The worker pool runs the queue; the future is not needed.
    (void)Async(EAsyncExecution::ThreadPool, [this] { Drain(); });
}

void FRZ_ConsoleStorageQueue::Drain()
{
    for (;;)
    {
        // Lives outside the locked block so that the task runs with the mutex free. Other threads
        // can add tasks meanwhile, and so can the task itself; its addition runs later in this
        // same loop.
        TUniqueFunction<void()> Task;
        {
            std::lock_guard<std::mutex> Lock(Mutex);
            if (Tasks.empty())
            {
                // Cleared under the same lock that found the queue empty, so no task can slip in
                // between and be left without a worker.
                bRunning = false;
                Idle.notify_all();
                return;
            }
            Task = MoveTemp(Tasks.front());
            Tasks.pop_front();
        }
        Task();
    }
}

// Blocks until the queue is empty and the last task has returned. A queued task must not call
// this: the flag stays set while it runs, so it would wait for itself.
void FRZ_ConsoleStorageQueue::WaitUntilIdle()
{
    std::unique_lock<std::mutex> Lock(Mutex);
    Idle.wait(Lock, [this] { return !bRunning && Tasks.empty(); });
}

namespace RZ_Console
{
FString GetStorageDirectory()
{
    return FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("DeveloperConsole/v1"));
}

// The final path is not touched until the whole text is on disk under another name, so a write
// that fails halfway leaves the earlier file as it was. Returns false if saving or moving failed.
bool WriteFileAtomically(const FString& FinalPath, const FString& Text)
{
    IFileManager& Files = IFileManager::Get();
    Files.MakeDirectory(*FPaths::GetPath(FinalPath), true);
    // In the same folder as the target, so the move stays on one volume. The new GUID keeps two
    // writers apart, and the .tmp ending keeps leftovers out of the .json search in
    // RZConsole_ReadHistory.
    const FString TempPath = FinalPath + TEXT(".") + FGuid::NewGuid().ToString(EGuidFormats::Digits) + TEXT(".tmp");
    if (FFileHelper::SaveStringToFile(Text, *TempPath, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM) &&
        Files.Move(*FinalPath, *TempPath, true, true))
    {
        return true;
    }
    // Saving may have failed before the file existed, so its absence is no error here.
    Files.Delete(*TempPath, false, true, true);
    return false;
}

// The field names must match those RecordFromJson looks up, or the values come back empty.
FString RecordToJson(const FRZ_ConsoleRecord& Record)
{
    const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
    Object->SetStringField(TEXT("id"), Record.Id);
    Object->SetStringField(TEXT("command"), Record.Command);
    Object->SetStringField(TEXT("resolvedCommand"), Record.ResolvedCommand);
    Object->SetStringField(TEXT("time"), Record.Time);
    Object->SetStringField(TEXT("context"), Record.Context);
    Object->SetStringField(TEXT("route"), Record.Route);
    Object->SetStringField(TEXT("source"), Record.Source);
    Object->SetStringField(TEXT("state"), Record.State);
    Object->SetStringField(TEXT("output"), Record.Output);
    TArray<TSharedPtr<FJsonValue>> Spans;
    for (const FRZ_ConsoleOutputSpan& Span : Record.OutputSpans)
    {
        const TSharedRef<FJsonObject> Entry = MakeShared<FJsonObject>();
        Entry->SetNumberField(TEXT("start"), Span.Start);
        Entry->SetNumberField(TEXT("length"), Span.Length);
        Entry->SetStringField(TEXT("level"), LexToString(Span.Level));
        Entry->SetStringField(TEXT("category"), Span.Category);
        Spans.Add(MakeShared<FJsonValueObject>(Entry));
    }
    Object->SetArrayField(TEXT("outputSpans"), Spans);
    FString Text;
    FJsonSerializer::Serialize(Object, TJsonWriterFactory<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>::Create(&Text));
    return Text;
}

// Works on a local record and moves it out at the end, so OutRecord is unchanged when this returns
// false. Text that is not a JSON object and spans that break the rules below are refused.
bool RecordFromJson(const FString& Text, FRZ_ConsoleRecord& OutRecord)
{
    TSharedPtr<FJsonObject> Object;
    if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Object) || !Object) return false;
    FRZ_ConsoleRecord Record;
    Record.Id = StringMember(*Object, TEXT("id"));
    Record.Command = StringMember(*Object, TEXT("command"));
    Record.ResolvedCommand = StringMember(*Object, TEXT("resolvedCommand"));
    Record.Time = StringMember(*Object, TEXT("time"));
    Record.Context = StringMember(*Object, TEXT("context"));
    Record.Route = StringMember(*Object, TEXT("route"));
    Record.Source = StringMember(*Object, TEXT("source"));
    Record.State = StringMember(*Object, TEXT("state"));
    // Output past the record's limit is cut off, with the spans that cover it.
    const FString FullOutput = StringMember(*Object, TEXT("output"));
    Record.Output = FullOutput.Left(FRZ_ConsoleRecord::MaxOutputCharacters);
    // A record without this member is accepted and simply has no spans; one of another type is
    // refused.
    if (const TSharedPtr<FJsonValue> Spans = FindMember(*Object, TEXT("outputSpans")))
    {
        if (Spans->Type != EJson::Array) return false;
        int32 End = 0;
        for (const TSharedPtr<FJsonValue>& Value : Spans->AsArray())
        {
            const TSharedPtr<FJsonObject> Entry = Value && Value->Type == EJson::Object ? Value->AsObject() : nullptr;
            if (!Entry) return false;
            const TSharedPtr<FJsonValue> Start = FindMember(*Entry, TEXT("start"));
            const TSharedPtr<FJsonValue> Length = FindMember(*Entry, TEXT("length"));
            if (!Start || !Length || Start->Type != EJson::Number || Length->Type != EJson::Number) return false;
            // Kept as doubles until checked, so a huge number is refused before the cast to int32.
            // For an output of 10 characters, 0+4 and then 4+6 pass; 0+4 and then 5+5 leaves a gap
            // and fails, and 4+7 runs past the end and fails.
            const double StartValue = Start->AsNumber();
            const double LengthValue = Length->AsNumber();
            // The spans cover the output in order without gaps; a level must be one of ours.
            if (StartValue != End || LengthValue < 0 || StartValue + LengthValue > FullOutput.Len()) return false;
            FRZ_ConsoleOutputSpan Span;
            Span.Start = End;
            Span.Length = static_cast<int32>(LengthValue);
            // Advanced before the span is cut or dropped below, so later spans are still checked
            // against their place in the full output.
            End += Span.Length;
            if (!LexTryParseString(Span.Level, *StringMember(*Entry, TEXT("level")))) return false;
            Span.Category = StringMember(*Entry, TEXT("category"));
            // Fits the span to the shortened output. If that were 100 characters long, a span
            // 90+30 would become 90+10 and one starting at 120 would be dropped.
            if (Span.Start >= Record.Output.Len()) continue;
            Span.Length = FMath::Min(Span.Length, Record.Output.Len() - Span.Start);
            Record.OutputSpans.Add(MoveTemp(Span));
        }
    }
    OutRecord = MoveTemp(Record);
    return true;
}

}

// Returns the ids that were not saved, so the caller can tell them from the rest. One failure does
// not stop the records after it.
TArray<FString> RZConsole_WriteHistory(const FString& StorageDirectory, const TArray<FRZ_ConsoleRecord>& Records)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("RZConsole_WriteHistory");
    TArray<FString> Failed;
    const FString Folder = HistoryFolder(StorageDirectory);
    for (const FRZ_ConsoleRecord& Record : Records)
    {
        FGuid Parsed;
        // RZConsole_ReadHistory puts file names to the same test, so an id that is not a GUID
        // would give a file it never reads. Such a record counts as failed.
        const bool bNamed = FGuid::Parse(Record.Id, Parsed);
        if (!bNamed || !RZ_Console::WriteFileAtomically(FPaths::Combine(Folder, Record.Id + TEXT(".json")), RZ_Console::RecordToJson(Record)))
        {
            Failed.Add(Record.Id);
        }
    }
    if (!Failed.IsEmpty()) UE_LOG(LogRZDeveloperConsole, Warning, TEXT("Developer console: some command history could not be saved."));
    return Failed;
}

// Returns the readable records not yet in KnownIds, newest file first, and deletes the oldest
// files beyond the limit. It therefore changes the folder, and should not run alongside a write to
// it.
TArray<FRZ_ConsoleRecord> RZConsole_ReadHistory(const FString& StorageDirectory, const TSet<FString>& KnownIds)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("RZConsole_ReadHistory");
    const FString Folder = HistoryFolder(StorageDirectory);
    IFileManager& Files = IFileManager::Get();
    TArray<FString> Names;
    Files.FindFiles(Names, *Folder, TEXT(".json"));
    TArray<FHistoryFile> Found;
    for (const FString& Name : Names)
    {
        FHistoryFile File;
        File.Path = FPaths::Combine(Folder, FPaths::GetCleanFilename(Name));
        File.Id = FPaths::GetBaseFilename(Name);
        FGuid Parsed;
        // Files of another name pattern are not the history's: never read, never deleted.
        if (!FGuid::Parse(File.Id, Parsed)) continue;
        File.Stat = Files.GetStatData(*File.Path);
        // A file that vanished after the listing has no valid data and is left out.
        if (File.Stat.bIsValid) Found.Add(MoveTemp(File));
    }
    // The order makes the index a rank by age, which the limit below relies on: with a limit of 3
    // and five files, indices 3 and 4 are the two oldest and are deleted.
    Found.StableSort([](const FHistoryFile& A, const FHistoryFile& B) { return A.Stat.ModificationTime > B.Stat.ModificationTime; });
    TArray<FRZ_ConsoleRecord> Loaded;
    for (int32 Index = 0; Index < Found.Num(); ++Index)
    {
        const FHistoryFile& File = Found[Index];
        if (Index >= RZ_Console::MaxHistoryFiles)
        {
            Files.Delete(*File.Path, false, true, true);
            continue;
        }
        // Tested after the limit, so a known record still takes up a place among the files kept,
        // but its file is not opened again.
        if (KnownIds.Contains(File.Id.ToLower())) continue;
        FString Text;
        // A size already over the limit saves opening the file; one exactly at the limit is read.
        const ELoadResult Result = File.Stat.FileSize > RZ_Console::MaxHistoryFileBytes ? ELoadResult::TooLarge
                                                                                        : LoadBoundedText(File.Path, RZ_Console::MaxHistoryFileBytes, Text);
        if (Result == ELoadResult::TooLarge)
        {
            // The number is written out by hand and has to change together with
            // MaxHistoryFileBytes.
            WarnSkippedFile(File.Path, TEXT("it is larger than 1048576 bytes"));
            continue;
        }
        if (Result == ELoadResult::Unreadable)
        {
            WarnSkippedFile(File.Path, TEXT("it could not be read"));
            continue;
        }
        FRZ_ConsoleRecord Record;
        if (!RZ_Console::RecordFromJson(Text, Record))
        {
            WarnSkippedFile(File.Path, TEXT("it is damaged (not a whole command record)"));
            continue;
        }
        // Without this, a file copied under another GUID would bring the same record in twice.
        if (!Record.Id.Equals(File.Id, ESearchCase::IgnoreCase))
        {
            WarnSkippedFile(File.Path, TEXT("the record in it belongs to another file"));
            continue;
        }
        // Left out without a warning, since nothing is wrong with the file; it stays on disk and
        // counts towards the limit.
        if (Record.Source == TEXT("Console callback")) continue;
        // These states describe a command still under way when it was saved, and its end was not
        // recorded. The change is made in memory; the file keeps the old state.
        if (Record.State == TEXT("Pending output") || Record.State == TEXT("Dispatching")) Record.State = TEXT("Previous session - completion unknown");
        Loaded.Add(MoveTemp(Record));
    }
    return Loaded;
}

TArray<FRZ_ConsoleOption> RZConsole_ReadSaveSlotNames(const FString& RootFolder)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("RZConsole_ReadSaveSlotNames");
    TArray<FRZ_ConsoleOption> Options;
    IFileManager& Files = IFileManager::Get();
    TArray<FString> Folders;
    Files.FindFiles(Folders, *FPaths::Combine(RootFolder, TEXT("*")), false, true);
    for (const FString& Folder : Folders)
    {
        const FString FolderPath = FPaths::Combine(RootFolder, Folder);
        TArray<FString> Names;
        Files.FindFiles(Names, *FPaths::Combine(FolderPath, TEXT("*.json")), true, false);
        for (const FString& Name : Names)
        {
            FRZ_ConsoleOption Option;
            Option.Value = FPaths::GetBaseFilename(Name);
            Option.Label = Option.Value;
            Option.Detail = Files.GetTimeStamp(*FPaths::Combine(FolderPath, Name)).ToString(TEXT("%Y.%m.%d-%H.%M.%S"));
            Options.Add(MoveTemp(Option));
        }
    }
    return Options;
}
