#include "Async/Async.h"
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Misc/Paths.h"
#include "Logging/StructuredLog.h"
#include "RZSaveLoadLog.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveFileWriter.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveLoadObject_Snapshot.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveUtilities.h"

#include <chrono>
#include <future>

// Set once a write has ended, whatever its outcome; later writes may wait for it on their worker.
struct FRZ_SaveWriteSignal
{
    std::promise<void> Promise;
    std::shared_future<void> Ended = Promise.get_future().share();
    bool bSet = false;
    // Set by the write before it signals: its file, its number, whether it reached the disk, and why
    // not. A write that waits for it reads them once it has ended.
    FString Path;
    uint64 Sequence = 0;
    bool bWritten = false;
    FString Error;
    // The CRC-32 of the bytes written.
    uint32 Crc = 0;

    void Set()
    {
        if (bSet) return;
        bSet = true;
        Promise.set_value();
    }
};

namespace
{
// The write of a save without a parent (a world's save, a player's own file) started last. Each such
// write puts its file on disk only after the one started before it ended, so the newest file holds
// the newest state even when an earlier, larger save takes longer to write (the newest save is the
// one a continued game loads). A write waits only for writes already started, which never wait for
// it; the files a save writes after (its players', WriteAfter) have a parent and take no part.
// Game thread.
TWeakPtr<FRZ_SaveWriteSignal>& LastOrderedWrite()
{
    static TWeakPtr<FRZ_SaveWriteSignal> Last;
    return Last;
}

// What the background write owns: nothing of the save-load object itself.
struct FSaveWriteJob
{
    FString FilePath;
    // The document, built here from what the save collected (unless the game thread needed it first).
    TSharedPtr<FRZ_PendingSaveDocument> Document;
    // The document the save replaced, released here off the game thread.
    TSharedPtr<FJsonObject> ReplacedDocument;
    TWeakObjectPtr<URZ_SaveSubsystem> SaveSubsystem;
    // Told on the game thread when the outcome has arrived, to start a save queued meanwhile.
    TWeakObjectPtr<URZ_SaveLoadObject> Owner;
    TUniquePtr<TPromise<FRZ_OperationResult>> Promise;
    FRZ_OperationResult Result;
    uint64 Sequence = 0;
    // The write ran (or was skipped for a failed collection): Result is the outcome.
    bool bWriteDone = false;
    // A save without a parent: its file lands after that of the one such save started before it.
    bool bOrdered = false;
    TSharedPtr<FRZ_SaveWriteSignal> OrderedAfter;
    // Writes that end before this one writes (started earlier, so never waiting for this one), and
    // this write's own signal.
    TArray<TSharedPtr<FRZ_SaveWriteSignal>> Prerequisites;
    TSharedPtr<FRZ_SaveWriteSignal> Ended;
    // A save with files of its own below its folder (its players', its locations'): the folder, and
    // the files copied into it from the save it continues, by their path below it. The file names
    // them all with their CRCs, so that a reader tells a folder whose files come from one save.
    FString OwnFolder;
    TMap<FString, uint32> CopiedFiles;
    // The files this save named before (its last write, or the file it was loaded from), and those
    // it names now (for its next write).
    TMap<FString, uint32> NamedBefore;
    TMap<FString, uint32> Named;

    FSaveWriteJob() = default;
    FSaveWriteJob(FSaveWriteJob&&) = default;
    FSaveWriteJob& operator=(FSaveWriteJob&&) = default;
    // A job dropped before its completion ran (the engine stopped) still completes its future, and
    // never with a success that did not reach the disk.
    ~FSaveWriteJob()
    {
        if (Ended) Ended->Set();
        if (Promise && !Promise->IsFulfilled())
        {
            Promise->SetValue(bWriteDone ? Result : FRZ_OperationResult::Failure(FString(TEXT("Save did not complete: ")) + FilePath));
        }
    }
};

// On the game thread: fulfils the save's future and raises the subsystem's events.
void CompleteSaveWrite(FSaveWriteJob& Job)
{
    // The document is built: the types its copies belonged to may go.
    if (Job.Document)
    {
        Job.Document->TakeTypeKeeper().reset();
    }
    // A copy: the promise's SetValue moves from an lvalue it is given.
    Job.Promise->EmplaceValue(FRZ_OperationResult(Job.Result));
    if (!Job.Result.bSuccess)
    {
        UE_LOG(LogRZ_SaveLoad, Error, TEXT("Save failed: %s: %s"), *Job.FilePath, *Job.Result.Error);
    }
    if (URZ_SaveSubsystem* Subsystem = Job.SaveSubsystem.Get())
    {
        Subsystem->OnSaveFinished.Broadcast(Job.FilePath, Job.Result.bSuccess ? FString() : Job.Result.Error);
        if (Job.Result.bSuccess)
        {
            Subsystem->GetOnSaveFilesChanged().Broadcast();
        }
    }
    // The owner is kept while it has writes (marked as garbage meanwhile too): the writes waiting
    // behind this one start from here.
    if (URZ_SaveLoadObject* Owner = Job.Owner.Get(/*bEvenIfGarbage*/ true))
    {
        if (Job.Result.bSuccess && !Job.OwnFolder.IsEmpty()) Owner->SetNamedSaveFiles(Job.Named);
        Owner->OnSaveWriteEnded();
    }
}

// Adds to a compact document text the list of the files of this save below its folder: those copied
// into it and those its children wrote for it (the later write of a path wins), each with the CRC of
// its bytes. Nothing for a save without such files.
void AddSaveFileList(FSaveWriteJob& Job, FString& Text)
{
    if (Job.OwnFolder.IsEmpty() || !Text.EndsWith(TEXT("}")))
    {
        return;
    }
    // What it named before stays named while it is there (a file of an earlier write of its children).
    TMap<FString, uint32> Files;
    for (const TPair<FString, uint32>& Before : Job.NamedBefore)
    {
        if (IFileManager::Get().FileExists(*(Job.OwnFolder + Before.Key))) Files.Add(Before.Key, Before.Value);
    }
    Files.Append(Job.CopiedFiles);
    for (const TSharedPtr<FRZ_SaveWriteSignal>& Prerequisite : Job.Prerequisites)
    {
        if (Prerequisite->bWritten && Prerequisite->Path.StartsWith(Job.OwnFolder, ESearchCase::CaseSensitive))
        {
            Files.Add(Prerequisite->Path.RightChop(Job.OwnFolder.Len()), Prerequisite->Crc);
        }
    }
    Job.Named = Files;
    if (Files.IsEmpty())
    {
        return;
    }
    Files.KeySort([](const FString& A, const FString& B) { return A < B; });
    const TSharedPtr<FJsonObject> List = MakeShared<FJsonObject>();
    for (const TPair<FString, uint32>& File : Files)
    {
        List->SetStringField(File.Key, FString::Printf(TEXT("%08X"), File.Value));
    }
    FString ListText;
    if (!URZ_SaveLoadObject::SerializeSaveDocument(List, ListText))
    {
        return;
    }
    const bool bEmptyDocument = Text == TEXT("{}");
    Text = Text.Left(Text.Len() - 1) + (bEmptyDocument ? TEXT("\"") : TEXT(",\"")) + URZ_SaveLoadObject::SaveFileListName() + TEXT("\":") + ListText +
           TEXT("}");
}

// On a worker thread: serialises and writes, then hands the job back to the game thread.
void RunSaveWrite(FSaveWriteJob Job)
{
    Job.ReplacedDocument = nullptr;
    // Built even when the collection failed: the save-load object holds this document.
    const TSharedPtr<FJsonObject> Document = Job.Document ? Job.Document->Build() : nullptr;
    // The writes this one follows have to end first. A worker never blocks on them: the writes it
    // waits for may not have a worker yet (every worker of the pool waiting so would stop them all),
    // so the job goes to the back of the queue until they have ended.
    const auto HasEnded = [](const TSharedPtr<FRZ_SaveWriteSignal>& Signal) {
        return !Signal || Signal->Ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    const bool bWaiting = !HasEnded(Job.OrderedAfter) ||
                          Job.Prerequisites.ContainsByPredicate([&HasEnded](const TSharedPtr<FRZ_SaveWriteSignal>& Signal) { return !HasEnded(Signal); });
    if (bWaiting)
    {
        FPlatformProcess::Sleep(0.0005f);
        AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [Job = MoveTemp(Job)]() mutable { RunSaveWrite(MoveTemp(Job)); });
        return;
    }
    // Whatever its outcome: only the order of the files matters here.
    Job.OrderedAfter.reset();
    // The files this one goes with (a world's players): one that failed fails this save, which then
    // writes nothing.
    for (const TSharedPtr<FRZ_SaveWriteSignal>& Prerequisite : Job.Prerequisites)
    {
        if (Job.Result.bSuccess && !Prerequisite->bWritten)
        {
            Job.Result = FRZ_OperationResult::Failure(FString::Printf(TEXT("A file of this save was not written (%s): %s"), *Prerequisite->Path,
                                                                      *Prerequisite->Error));
        }
    }
    uint32 Crc = 0;
    bool bStopped = false;
    if (Job.Result.bSuccess)
    {
        FString Text;
        FString Cause;
        if (!URZ_SaveLoadObject::SerializeSaveDocument(Document, Text))
        {
            Job.Result = FRZ_OperationResult::Failure(TEXT("Failed to serialize save data to string"));
        }
        else if (RZ_SaveFileWriter::ShouldStopBeforeWriteOf(Job.FilePath))
        {
            bStopped = true;
            Job.Result = FRZ_OperationResult::Failure(FString(TEXT("Failed to save file: ")) + Job.FilePath + TEXT(": stopped before it was written"));
        }
        else
        {
            AddSaveFileList(Job, Text);
            RZ_SaveFileWriter::AppendChecksum(Text);
            const TArray<uint8> Bytes = FFileHelper::EncodeString(Text, FFileHelper::EEncodingOptions::AutoDetect);
            Crc = RZ_SaveFileWriter::CrcOfBytes(Bytes);
            if (!RZ_SaveFileWriter::WriteBytesAtomically(Bytes, Job.FilePath, Job.Sequence, &Cause))
            {
                Job.Result = FRZ_OperationResult::Failure(FString(TEXT("Failed to save file: ")) + Job.FilePath + TEXT(": ") + Cause);
            }
        }
    }
    // A save that did not come to its write has ended all the same.
    RZ_SaveFileWriter::AbandonWrite(Job.Sequence);
    // A save's files land together or not at all: when this one did not, those written for it go back.
    if (!Job.Result.bSuccess && !bStopped)
    {
        for (const TSharedPtr<FRZ_SaveWriteSignal>& Prerequisite : Job.Prerequisites)
        {
            if (Prerequisite->bWritten) RZ_SaveFileWriter::RevertWrite(Prerequisite->Path, Prerequisite->Sequence);
        }
    }
    Job.Prerequisites.Empty();
    Job.bWriteDone = true;
    if (Job.Ended)
    {
        Job.Ended->Path = Job.FilePath;
        Job.Ended->Sequence = Job.Sequence;
        Job.Ended->bWritten = Job.Result.bSuccess;
        Job.Ended->Error = Job.Result.Error;
        Job.Ended->Crc = Crc;
    }
    if (Job.Ended) Job.Ended->Set();
    // The document is the game thread's to drop.
    AsyncTask(ENamedThreads::GameThread, [Job = MoveTemp(Job)]() mutable { CompleteSaveWrite(Job); });
}
}

void URZ_SaveLoadObject::Save()
{
    if (bCollecting)
    {
        UE_LOG(LogRZ_SaveLoad, Error, TEXT("Save of %s was asked while it collects its objects; it is not started again."), *SaveFileName);
        return;
    }
    const double StartSeconds = FPlatformTime::Seconds();
    const int32 NumMembers = CollectSaveSnapshot();
    CheckSaveFileName();
    StartSaveWrite();
    UE_LOG(LogRZ_SaveLoad, Verbose, TEXT("Saved %s with %d objects in %.2f seconds"), *SaveFileName, NumMembers,
           FPlatformTime::Seconds() - StartSeconds);
}

bool URZ_SaveLoadObject::CheckSaveFileName()
{
    // The slot name itself: one with a separator would share its file with another name ("a/b" and
    // "a\\b" both become "a_b").
    if (!RZ_SaveUtilities::IsSafePathComponent(SaveFileName))
    {
        ReportFailure(FString::Printf(TEXT("Save slot name is not usable as a file name: '%s'"), *SaveFileName.Left(64)));
        return false;
    }
    if (!CheckSavePath())
    {
        ReportFailure(FString::Printf(TEXT("Save folder name is not usable as a folder name: '%s'"), *FolderName.Left(64)));
        return false;
    }
    return true;
}

bool URZ_SaveLoadObject::CheckSavePath() const
{
    return RZ_SaveUtilities::IsSafeSavePath(GetSaveFilePath());
}

void URZ_SaveLoadObject::StartSaveWrite()
{
    TUniquePtr<TPromise<FRZ_OperationResult>> Promise = MakeUnique<TPromise<FRZ_OperationResult>>();
    SaveResultFuture = Promise->GetFuture();

    const FString FilePath = GetSaveFilePath();
    URZ_SaveSubsystem* Subsystem = SaveSubsystem ? SaveSubsystem.Get() : URZ_SaveSubsystem::Get();
    if (Subsystem)
    {
        Subsystem->OnSaveStarted.Broadcast(FilePath);
    }

    FSaveWriteJob Job;
    Job.FilePath = FilePath;
    Job.Document = PendingDocument;
    if (!Job.Document)
    {
        Job.Document = MakeShared<FRZ_PendingSaveDocument>(SerializedData, nullptr);
    }
    Job.ReplacedDocument = MoveTemp(ReplacedDocument);
    Job.SaveSubsystem = Subsystem;
    Job.Owner = this;
    Job.Promise = MoveTemp(Promise);
    Job.Result = OperationResult;
    Job.Sequence = RZ_SaveFileWriter::BeginWrite(FilePath);
    Job.Prerequisites = MoveTemp(WriteAfterSignals);
    WriteAfterSignals.Empty();
    LastWriteSignal = MakeShared<FRZ_SaveWriteSignal>();
    LastWriteSignal->Path = FilePath;
    Job.Ended = LastWriteSignal;
    Job.bOrdered = !GetParentSaveLoadObject();
    if (Job.bOrdered)
    {
        // The files written for this save below its folder since its last write: this file lands
        // after them and names them.
        for (TSharedPtr<FRZ_SaveWriteSignal>& Child : ChildWriteSignals)
        {
            Job.Prerequisites.AddUnique(MoveTemp(Child));
        }
        ChildWriteSignals.Empty();
        Job.CopiedFiles = MoveTemp(CopiedSaveFiles);
        CopiedSaveFiles.Empty();
        Job.OwnFolder = GetSaveFolderPath() + TEXT("/");
    }
    else
    {
        // The outermost save this file belongs to lands after it and names it.
        URZ_SaveLoadObject* Root = this;
        for (int32 Step = 0; Step < 64 && IsValid(Root->GetParentSaveLoadObject()); ++Step) Root = Root->GetParentSaveLoadObject();
        if (Root != this) Root->NoteChildWrite(LastWriteSignal);
    }
    TW::TMoveOnlyFunction<void()> Write = [Job = MoveTemp(Job)]() mutable {
        // Started on the game thread: the ordered writes follow one another in the order they start.
        if (Job.bOrdered)
        {
            Job.OrderedAfter = LastOrderedWrite().lock();
            LastOrderedWrite() = Job.Ended;
            // What the write before it named, now that it has ended.
            if (const URZ_SaveLoadObject* Owner = Job.Owner.Get()) Job.NamedBefore = Owner->GetNamedSaveFiles();
        }
        AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [Job = MoveTemp(Job)]() mutable { RunSaveWrite(MoveTemp(Job)); });
    };
    if (!IsRooted())
    {
        AddToRoot();
        bRootedForWrites = true;
    }
    // A write of this object runs: this one waits for its outcome, and never shares what it builds.
    if (bWriteRunning)
    {
        UE_LOG(LogRZ_SaveLoad, Verbose, TEXT("Save of %s waits for its running write."), *FilePath);
        WaitingWrites.Add(MoveTemp(Write));
        return;
    }
    bWriteRunning = true;
    Write();
}

void URZ_SaveLoadObject::NoteChildWrite(const TSharedPtr<FRZ_SaveWriteSignal>& Signal)
{
    // One write per file is named: the last one of a path.
    ChildWriteSignals.RemoveAll([&Signal](const TSharedPtr<FRZ_SaveWriteSignal>& Other) { return Other->Path == Signal->Path; });
    ChildWriteSignals.Add(Signal);
}

void URZ_SaveLoadObject::NoteCopiedSaveFile(const FString& RelativePath, uint32 Crc)
{
    CopiedSaveFiles.Add(RelativePath, Crc);
}

const FString& URZ_SaveLoadObject::SaveFileListName()
{
    static const FString Name(TEXT("SaveFiles"));
    return Name;
}

void URZ_SaveLoadObject::WriteAfter(const URZ_SaveLoadObject* Other)
{
    if (Other && Other != this && Other->LastWriteSignal && Other->IsSavePending()) WriteAfterSignals.Add(Other->LastWriteSignal);
}

void URZ_SaveLoadObject::OnSaveWriteEnded()
{
    bWriteRunning = false;
    if (WaitingWrites.IsEmpty())
    {
        if (bRootedForWrites)
        {
            bRootedForWrites = false;
            RemoveFromRoot();
        }
        return;
    }
    TW::TMoveOnlyFunction<void()> Next = MoveTemp(WaitingWrites[0]);
    WaitingWrites.RemoveAt(0);
    bWriteRunning = true;
    Next();
}

bool URZ_SaveLoadObject::IsSavePending() const
{
    return SaveResultFuture.IsValid() && !SaveResultFuture.IsReady();
}

bool URZ_SaveLoadObject::DidSaveSucceed() const
{
    return SaveResultFuture.IsValid() && SaveResultFuture.IsReady() && SaveResultFuture.Get().bSuccess;
}

FString URZ_SaveLoadObject::GetOperationError() const
{
    if (!OperationResult.bSuccess)
    {
        return OperationResult.Error;
    }
    if (SaveResultFuture.IsValid() && SaveResultFuture.IsReady())
    {
        return SaveResultFuture.Get().Error;
    }
    return FString();
}
