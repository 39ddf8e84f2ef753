/*
 * Restores saved objects from a slot's JSON document into a running world, and decides which save
 * file on disk may be used for that. A load reads and checks the document, drops records of
 * classes the game lacks, then applies the remaining records to objects it finds or makes. While
 * one record is applied, the ids it refers to are resolved through the same code, so restores
 * nest; sets of ids being loaded, restored or deferred stop cycles and repeated work. Beyond a
 * nesting limit an object is only made and registered, and its record waits on a work list.
 * Loading is counted per world, and that count must rise and fall in pairs.
 */
#include "Components/ActorComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameSession.h"
#include "GameFramework/GameStateBase.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformTime.h"
#include "Logging/StructuredLog.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RZSaveLoadLog.h"
#include "RZ_ActorPersistenceSubsystem.h"
#include "RZ_JsonUtilities.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveFileWriter.h"
#include "RZ_SaveLoadHandler.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveUtilities.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Subsystems/EngineSubsystem.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/ScriptExecutionSwitch.h"
#include "UObject/UObjectGlobals.h"

#include <cstdlib>
#include <limits>
#include <string_view>

namespace
{
// Rejects null as well as objects already marked as garbage, which a raw pointer can still reach
// until the collector frees them.
bool IsValidObject(const UObject* Object)
{
    return Object && !Object->IsGarbage();
}

// Loads running per world (game thread only).
TMap<TWeakObjectPtr<UWorld>, int32>& ActiveLoadCounts()
{
    static TMap<TWeakObjectPtr<UWorld>, int32> Counts;
    return Counts;
}

// Adds Delta to the world's count and tells the listeners. A world whose count falls to zero loses
// its entry, so the map holds just the worlds that are loading. For example 1 with Delta -1 gives
// 0: the entry goes and 0 is broadcast.
void ChangeActiveLoadCount(UWorld* World, int32 Delta)
{
    TMap<TWeakObjectPtr<UWorld>, int32>& Counts = ActiveLoadCounts();
    const TWeakObjectPtr<UWorld> Key(World);
    // The lower bound of zero keeps an unmatched decrement from leaving a negative count that a
    // later load would have to climb out of.
    int32 NewCount = FMath::Max(0, (Counts.Contains(Key) ? Counts[Key] : 0) + Delta);
    if (NewCount > 0)
    {
        Counts.Add(Key, NewCount);
    }
    else
    {
        Counts.Remove(Key);
    }
    // The map is updated before the broadcast, so a listener that asks GetActiveLoadCount gets the
    // same number it was handed.
    URZ_SaveLoadObject::OnActiveLoadCountChanged().Broadcast(World, NewCount);
}

// Turns the actor script-execution switch on and gives back the value it found.
class FScopedActorScriptExecution
{
public:
    // The old value is taken before the switch is set, so nested scopes unwind correctly: an inner
    // scope gives back the true it found, and the outermost one gives back the value from before
    // them all.
    FScopedActorScriptExecution() : bPrevious(GAllowActorScriptExecutionInEditor) { GAllowActorScriptExecutionInEditor = true; }
    ~FScopedActorScriptExecution() { GAllowActorScriptExecutionInEditor = bPrevious; }
    FScopedActorScriptExecution(const FScopedActorScriptExecution&) = delete;
    FScopedActorScriptExecution& operator=(const FScopedActorScriptExecution&) = delete;

private:
    bool bPrevious;
};

// Removes a GUID from a set when the scope ends.
class FScopedGuidMark
{
public:
    // Keeps a reference to the set, which must outlive the mark. Marks do not count: a second mark
    // for the same id would remove it while the first is still in scope, so callers test the set
    // before they make one.
    FScopedGuidMark(TSet<FGuid>& InSet, const FGuid& InGuid) : Set(InSet), Guid(InGuid) { Set.Add(Guid); }
    ~FScopedGuidMark() { Set.Remove(Guid); }
    FScopedGuidMark(const FScopedGuidMark&) = delete;
    FScopedGuidMark& operator=(const FScopedGuidMark&) = delete;

private:
    TSet<FGuid>& Set;
    FGuid Guid;
};

// The nearest actor among the object's outers.
AActor* FindOuterActor(UObject* Object)
{
    // The walk starts at the object's outer, so an actor passed in is not its own answer. A null
    // object, or a chain without an actor, gives null.
    for (UObject* Outer = Object ? Object->GetOuter() : nullptr; Outer; Outer = Outer->GetOuter())
    {
        if (AActor* Actor = Cast<AActor>(Outer))
        {
            return Actor;
        }
    }
    return nullptr;
}

// The actor of that name in the level's actor list (found by name first, the list walked only when
// that finds none).
AActor* FindActorInLevel(ULevel* Level, FName Name)
{
    // The lookup can return an actor on its way out, so callers test the result with
    // IsValidObject. The level is compared again because the answer has to be an actor of this
    // very level.
    if (AActor* Named = Cast<AActor>(StaticFindObjectFast(AActor::StaticClass(), Level, Name)); Named && Named->GetLevel() == Level)
    {
        return Named;
    }
    // The actor list can hold null slots left by removed actors, hence the test before each name
    // comparison.
    for (AActor* Candidate : Level->Actors)
    {
        if (Candidate && Candidate->GetFName() == Name)
        {
            return Candidate;
        }
    }
    return nullptr;
}

}

// The event lives inside the function and is built on first use, so a listener can bind during
// start-up whatever order other statics are built in.
FRZ_OnActiveLoadCountChanged& URZ_SaveLoadObject::OnActiveLoadCountChanged()
{
    static FRZ_OnActiveLoadCountChanged Event;
    return Event;
}

int32 URZ_SaveLoadObject::GetActiveLoadCount(const UWorld* World)
{
    // The cast only serves to build a key of the map's type; the world is not changed through it.
    // No entry means zero, since zero counts are removed.
    const int32* Count = ActiveLoadCounts().Find(TWeakObjectPtr<UWorld>(const_cast<UWorld*>(World)));
    return Count ? *Count : 0;
}

// Runs one load of the slot. Nothing is returned: the outcome is in LoadResult, which is final
// once bLoadCompleted is true. The method may be entered again from within its own load, and
// LoadDepth tells the outermost call from the nested ones.
void URZ_SaveLoadObject::Load()
{
    const double StartSeconds = FPlatformTime::Seconds();
    UWorld* World = GetWorld();
    // Paired with the -1 near the end. There is no return between the two, and an early one added
    // there would leave the world counted as loading.
    ChangeActiveLoadCount(World, +1);

    OperationResult = FRZ_OperationResult::Success();
    bLoadCompleted = false;
    if (LoadDepth == 0)
    {
        // A load of this object started from within its own load keeps what the outer one restored.
        RestoredGuids.Empty();
        LoadingGuids.Empty();
        ClassesWithoutHandler.Empty();
        DeferredRestores.Empty();
        DeferredGuids.Empty();
        SpawnsToFinish.Empty();
        RefusedValues.Empty();
    }
    // GuidToObject applies the records of objects that already exist only while this is above
    // zero, so it has to be raised before the first record is touched.
    ++LoadDepth;

    const bool bRead = LoadSlotFromDisk();
    if (bRead)
    {
        // Goes before the record checks, so that records of classes the game has lost are gone
        // from the document by the time the rest is judged.
        SkipRecordsOfRemovedClasses();
    }
    // The checks run only on a document that was read. A failure of either step ends in the else
    // branch, where nothing of the save is applied.
    if (bRead && CheckRecordsBeforeLoad())
    {
        // Records that LoadData leaves on the work list are applied by the drain that follows,
        // before the actors still waiting for construction are finished.
        LoadData();
        DrainDeferredRestores();
        // A nested load must leave these actors alone: the outer load may still hold the records
        // that are to be applied before their construction.
        if (LoadDepth == 1)
        {
            // Actors made for records that could not be applied still finish their spawning.
            for (AActor* Actor : SpawnsToFinish)
            {
                if (IsValidObject(Actor)) Actor->FinishSpawning(FTransform::Identity, true);
            }
            SpawnsToFinish.Empty();
        }
        // Placed actors of the target level recorded as destroyed go again.
        if (URZ_ActorPersistenceSubsystem* Persistence = World ? World->GetSubsystem<URZ_ActorPersistenceSubsystem>() : nullptr)
        {
            Persistence->RestoreDestroyedActors(GetLoadLevel());
        }
    }
    else
    {
        FString Reason = FString(TEXT("Could not read save: ")) + GetReadFilePath();
        if (!ReadFailure.IsEmpty()) Reason += TEXT(": ") + ReadFailure;
        // An error recorded earlier is closer to the cause than the general reason built here, so
        // it is kept.
        if (OperationResult.bSuccess)
        {
            OperationResult = FRZ_OperationResult::Failure(Reason);
        }
        // The parent is given the general reason with the file path even when this object kept its
        // own earlier error. With bLoadFailuresStayHere set, the parent hears nothing.
        if (IsValidObject(ParentSaveLoadObject) && !bLoadFailuresStayHere)
        {
            ParentSaveLoadObject->ReportFailure(Reason);
        }
    }

    --LoadDepth;
    // RestoredGuids is not cleared here; the start of the next outermost load does that.
    if (LoadDepth == 0)
    {
        RefusedValues.Empty();
    }
    // Listeners called from here run before LoadResult and bLoadCompleted are set, so they still
    // see this load as not completed.
    ChangeActiveLoadCount(World, -1);
    // Copied before the completed flag is raised, so code that waits for the flag finds the
    // matching result.
    LoadResult = OperationResult;
    bLoadCompleted = true;

    const int32 NumMembers = SerializedData ? SerializedData->Values.Num() : 0;
    if (OperationResult.bSuccess)
    {
        UE_LOG(LogRZ_SaveLoad, Log, TEXT("Loaded %s with %d objects in %.2f seconds"), *SaveFileName, NumMembers,
               FPlatformTime::Seconds() - StartSeconds);
    }
    else
    {
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("Load failed: %s: %s"), *GetSaveFilePath(), *OperationResult.Error);
    }
}

// Puts a fresh empty object in place of the loaded document instead of null, and forgets the files
// that document named, so the two cannot disagree.
void URZ_SaveLoadObject::ResetLoadedDocument()
{
    EnsureSaveDocument();
    SerializedData = MakeShared<FJsonObject>();
    NamedSaveFiles.Reset();
}

// Fills SerializedData, NamedSaveFiles and the struct layouts from the slot's file, or from its
// backup. On false, ReadFailure may hold the reason that Load adds to its message; some failures
// go through ReportFailure or the log instead.
bool URZ_SaveLoadObject::LoadSlotFromDisk()
{
    ReadFailure.Reset();
    // A document already in memory wins over the disk: it is validated again, but its file,
    // layouts and header are not read again here.
    if (HasSerializedData())
    {
        return ValidateLoadedData();
    }
    const FString Path = GetReadFilePath();
    // Tested before the file is opened. The name is cut to 64 characters in the message, so a very
    // long one does not flood the log.
    if (!RZ_SaveUtilities::IsSafePathComponent(SaveFileName))
    {
        // Such a name reads the file another name wrote.
        ReportFailure(FString::Printf(TEXT("Save slot name is not usable as a file name: '%s'"), *SaveFileName.Left(64)));
        return false;
    }
    if (!CheckSavePath())
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "Failed to load save file {0}", Path);
        return false;
    }
    TSharedPtr<FJsonObject> Parsed;
    TMap<FString, uint32> Files;
    FString Reason;
    // A save without a parent names the files of its folder: it is read only with them.
    const auto ReadWithFiles = [this, &Parsed, &Files](const FString& File, FString& OutReason)
    {
        ESaveFileState State = ReadSaveDocument(File, Parsed, &OutReason, &Files);
        // The named files are checked only for a readable document of a save without a parent. A
        // failed check turns Usable into Damaged, and that is the state that allows the backup to
        // be tried.
        if (State == ESaveFileState::Usable && !GetParentSaveLoadObject() && !CheckSaveFiles(GetSaveFolderPath(), Files, OutReason))
        {
            UE_LOGFMT(LogRZ_SaveLoad, Warning, "Save file {0} cannot be read: {1}.", File, OutReason);
            State = ESaveFileState::Damaged;
        }
        return State;
    };
    const ESaveFileState State = ReadWithFiles(Path, Reason);
    if (State != ESaveFileState::Usable)
    {
        // A damaged newest file of a save without a parent gives way to the save before it. A file of
        // a save inside another (a player's, a location's) is one of the files of that save: another
        // of its copies is the parent's choice (an earlier save's), never a backup that went with
        // another save of the parent.
        const FString Backup = RZ_SaveFileWriter::BackupPathOf(Path);
        FString BackupReason;
        // Only a damaged file gives way to its backup. A refused one, such as one with an unusable
        // version, does not: loading the older save in its place would hide that the newer one
        // exists. The order of the tests means the backup is read only when it may be used and
        // exists.
        if (State != ESaveFileState::Damaged || GetParentSaveLoadObject() || !IFileManager::Get().FileExists(*Backup) ||
            ReadWithFiles(Backup, BackupReason) != ESaveFileState::Usable)
        {
            // The reason kept is that of the slot's own file; what was wrong with the backup is
            // not passed on.
            ReadFailure = Reason;
            return false;
        }
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "Save file {0} is damaged; loading the save before it from {1}.", Path, Backup);
    }
    // Parsed and Files belong to the file that was read last, the backup if that was chosen,
    // because ReadSaveDocument resets both outputs at its start.
    NamedSaveFiles = MoveTemp(Files);
    SerializedData = Parsed;
    if (!ValidateLoadedData())
    {
        // A rejected document is not kept: nothing of it is applied, and the next load reads the file anew.
        SerializedData = MakeShared<FJsonObject>();
        return false;
    }
    if (!StructLayoutManager.LoadFromJson(SerializedData))
    {
        // Without layouts no saved value can be placed: the load restores nothing and says so.
        ReadFailure = FString::Printf(TEXT("it has no \"%s\""), *RZ_SaveLoadFieldNames::StructLayouts);
        SerializedData = MakeShared<FJsonObject>();
        return false;
    }
    const TSharedPtr<FJsonObject>* Header = nullptr;
    // The slot's own saved properties lie under its file name and are read into this object. They
    // come after the layouts, which are needed to place saved values. A document without this
    // member still loads.
    if (SerializedData->TryGetObjectField(SaveFileName, Header) && Header && *Header)
    {
        FRZ_JsonUtilities::LoadStructFromJson(GetClass(), this, *Header, this, CPF_SaveGame);
    }
    UE_LOGFMT(LogRZ_SaveLoad, Log, "Successfully loaded save file {0} with {1} objects", Path, SerializedData->Values.Num());
    return true;
}

// Removes records whose class the game lacks, together with the records that have such a record
// among their outers. For example, if A is of a lost class, B has outer A and C has outer B, then
// the walk from C passes C, B and A, and the three are removed.
void URZ_SaveLoadObject::SkipRecordsOfRemovedClasses()
{
    if (!SerializedData)
    {
        return;
    }
    // Class path -> whether the game lacks it; record -> whether it is skipped.
    TMap<FString, bool> RemovedPaths;
    TMap<FGuid, bool> Skipped;
    // Looks each class path up once and remembers the answer, so thousands of records of one class
    // cost one lookup and give one warning.
    const auto IsOfRemovedClass = [&RemovedPaths](const TSharedPtr<FJsonObject>& Record)
    {
        FString Path;
        // A record without a path, or with one that does not begin with a slash, is not judged
        // here and stays in the document for the later checks.
        if (!Record->TryGetStringField(RZ_SaveLoadFieldNames::Path, Path) || !Path.StartsWith(TEXT("/")))
        {
            return false;
        }
        if (const bool* Known = RemovedPaths.Find(Path))
        {
            return *Known;
        }
        const bool bRemoved = RZ_SaveUtilities::LoadClass(Record) == nullptr;
        RemovedPaths.Add(Path, bRemoved);
        if (bRemoved)
        {
            UE_LOGFMT(LogRZ_SaveLoad, Warning, "Saved records of the class {0} are skipped: the game has no such class any more.", Path);
        }
        return bRemoved;
    };
    // Every record an outer chain reaches is one of the entries: when none of them is of a class the
    // game lacks, nothing is skipped, and the chains need no walk (the usual load).
    const TArray<FRZ_SavedObjectEntry> Entries = GetSavedObjectEntries();
    if (!Entries.ContainsByPredicate([&IsOfRemovedClass](const FRZ_SavedObjectEntry& Entry) { return IsOfRemovedClass(Entry.Record); }))
    {
        return;
    }
    // Outer chains are short; one that loops or runs long ends the walk (the checks judge it).
    constexpr int32 MaxChain = 64;
    int32 NumSkipped = 0;
    for (const FRZ_SavedObjectEntry& Entry : Entries)
    {
        TArray<FGuid, TInlineAllocator<8>> Walked;
        bool bSkip = false;
        FGuid Current = Entry.Guid;
        // Three things end the walk apart from a verdict: 64 steps, an invalid id, and an id
        // already walked. With A inside B and B inside A, the walk from A visits A and B, meets A
        // again and stops with nothing skipped.
        for (int32 Step = 0; Step < MaxChain && Current.IsValid() && !Walked.Contains(Current); ++Step)
        {
            // An outer judged in an earlier walk settles this one too, so chains that share outers
            // are not climbed to the top again.
            if (const bool* Known = Skipped.Find(Current))
            {
                bSkip = *Known;
                break;
            }
            const TSharedPtr<FJsonObject> Record = FindSavedRecord(Current);
            // An outer that has no record ends the walk without a verdict of its own; it is no
            // proof that a class was removed.
            if (!Record)
            {
                break;
            }
            Walked.Add(Current);
            if (IsOfRemovedClass(Record))
            {
                bSkip = true;
                break;
            }
            FString OuterText;
            Record->TryGetStringField(RZ_SaveLoadFieldNames::Outer, OuterText);
            Current = RZ_SaveUtilities::ParseSaveGuid(OuterText);
        }
        for (const FGuid& Guid : Walked)
        {
            // The ids of one walk share one verdict, since each of them lies inside the record
            // where the walk ended.
            Skipped.Add(Guid, bSkip);
        }
    }
    // Removal waits until the walks are over. Taking a record out earlier would break the chain of
    // the records inside it, and they would be kept without their outer.
    for (const TPair<FGuid, bool>& Pair : Skipped)
    {
        if (Pair.Value)
        {
            SerializedData->RemoveField(RZ_SaveUtilities::GuidToSaveText(Pair.Key));
            ++NumSkipped;
        }
    }
    if (NumSkipped > 0)
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "{0}: {1} saved records of classes the game no longer has were skipped.", GetSaveFilePath(), NumSkipped);
    }
}

// Names the file a load of Path could use: Path itself, its backup if Path is damaged, or an empty
// string. The two optional outputs describe Path even when the backup is returned. The class
// default object does the reading, so no slot object is needed.
FString URZ_SaveLoadObject::FindLoadableFile(const FString& Path, bool* bOutNotForThisGame, FString* OutReason)
{
    const URZ_SaveLoadObject* Reader = GetDefault<URZ_SaveLoadObject>();
    const FString Folder = FPaths::GetPath(Path);
    const auto Read = [Reader, &Folder](const FString& File, FString& OutFileReason)
    {
        TSharedPtr<FJsonObject> Parsed;
        TMap<FString, uint32> Files;
        ESaveFileState State = Reader->ReadSaveDocument(File, Parsed, &OutFileReason, &Files);
        // The files are looked for in the folder of Path for the backup as well, because both
        // documents name files of the same folder.
        if (State == ESaveFileState::Usable && !CheckSaveFiles(Folder, Files, OutFileReason))
        {
            UE_LOGFMT(LogRZ_SaveLoad, Warning, "Save file {0} cannot be read: {1}.", File, OutFileReason);
            State = ESaveFileState::Damaged;
        }
        return State;
    };
    FString Reason;
    const ESaveFileState State = Read(Path, Reason);
    if (bOutNotForThisGame)
    {
        *bOutNotForThisGame = State == ESaveFileState::Refused;
    }
    if (OutReason)
    {
        *OutReason = Reason;
    }
    if (State == ESaveFileState::Usable)
    {
        return Path;
    }
    const FString Backup = RZ_SaveFileWriter::BackupPathOf(Path);
    FString BackupReason;
    // As in LoadSlotFromDisk, a missing or refused file does not fall back to the backup.
    if (State == ESaveFileState::Damaged && IFileManager::Get().FileExists(*Backup) && Read(Backup, BackupReason) == ESaveFileState::Usable)
    {
        return Backup;
    }
    return FString();
}

// Tells whether the folder still holds the files a save was written with, by comparing checksums.
// It stops at the first file that fails and gives the reason; an empty list passes. Files in the
// player folder are allowed to be missing or damaged, so one lost player file does not block the
// whole save.
bool URZ_SaveLoadObject::CheckSaveFiles(const FString& Folder, const TMap<FString, uint32>& Files, FString& OutReason)
{
    const URZ_SaveLoadObject* Reader = GetDefault<URZ_SaveLoadObject>();
    const URZ_SaveSettings* Settings = URZ_SaveSettings::Get();
    // Without settings the limit is 1 << 30, that is 1073741824 bytes.
    const int64 Limit = Settings ? Settings->MaxSaveFileBytes : (int64(1) << 30);
    // The slash at the end keeps a folder whose name merely begins with the same letters from
    // counting as the player folder.
    const FString PlayerFolder = RZ_SaveLoadFieldNames::ServerPlayerData + TEXT("/");
    for (const TPair<FString, uint32>& File : Files)
    {
        const FString& Relative = File.Key;
        // The names come from the file's contents and are joined to the folder below, so a name
        // that could lead out of it is turned down before a path is built. The test is on the text
        // alone: "a/../b" is refused although it would end inside the folder.
        if (Relative.IsEmpty() || !FPaths::IsRelative(Relative) || Relative.Contains(TEXT("..")) || Relative.Contains(TEXT("\\")))
        {
            OutReason = FString::Printf(TEXT("it names the file '%s', which is not one of its folder"), *Relative.Left(128));
            return false;
        }
        const bool bPlayerFile = Relative.StartsWith(PlayerFolder, ESearchCase::CaseSensitive);
        const FString Path = FPaths::Combine(Folder, Relative);
        uint32 Crc = 0;
        bool bMissing = false;
        // A file passes when it can be read within the limit and its checksum equals the recorded
        // one. bMissing separates a file that is not there from one that cannot be read or
        // differs.
        if (RZ_SaveFileWriter::CrcOfFile(Path, Limit, Crc, &bMissing) && Crc == File.Value)
        {
            continue;
        }
        if (bMissing)
        {
            if (bPlayerFile) continue;
            OutReason = FString::Printf(TEXT("its file %s is missing"), *Relative);
            return false;
        }
        // Another file than the one named: whole (a file of another save of the folder), or damaged.
        TSharedPtr<FJsonObject> Parsed;
        FString FileReason;
        // The file is read in full only to learn why the checksum differs, since a damaged file
        // and a whole file of another save need different messages.
        const ESaveFileState State = Reader->ReadSaveDocument(Path, Parsed, &FileReason);
        // A damaged player file is tolerated, but a whole one with another checksum is not: it
        // belongs to a different save, and loading it would mix the two.
        if (State == ESaveFileState::Damaged && bPlayerFile) continue;
        OutReason = State == ESaveFileState::Damaged ? FString::Printf(TEXT("its file %s is damaged (%s)"), *Relative, *FileReason)
                                                     : FString::Printf(TEXT("its file %s is not the one it was saved with (the folder holds files of two saves)"), *Relative);
        return false;
    }
    return true;
}

FString URZ_SaveLoadObject::KeepFileAside(const FString& Path)
{
    FString Aside = Path + TEXT(".damaged");
    for (int32 Number = 1; IFileManager::Get().FileExists(*Aside); ++Number)
    {
        Aside = FString::Printf(TEXT("%s.damaged%d"), *Path, Number);
    }
    // Move takes the destination first. Replacing is off, so a file that appears under the chosen
    // name in the meantime is not overwritten.
    return IFileManager::Get().Move(*Aside, *Path, false) ? Aside : FString();
}

// Reads a document without asking for layouts, judging its version or upgrading it, so a file that
// a load would refuse can still be looked at. OutDocument is set only when the result is Usable.
// Problems are told through the result and OutReason, not logged here.
URZ_SaveLoadObject::EInspectedFile URZ_SaveLoadObject::ReadSaveFileForInspection(const FString& Path, int64 MaxBytes, TSharedPtr<FJsonObject>& OutDocument,
                                                                                  int64& OutSize, FString& OutReason)
{
    OutDocument = nullptr;
    OutReason.Reset();
    FString Text;
    switch (RZ_SaveFileWriter::ReadSaveFile(Path, MaxBytes, Text, OutSize))
    {
    case RZ_SaveFileWriter::EReadResult::Ok: break;
    case RZ_SaveFileWriter::EReadResult::Missing: OutReason = TEXT("the file does not exist"); return EInspectedFile::Missing;
    case RZ_SaveFileWriter::EReadResult::TooLarge:
        OutReason = FString::Printf(TEXT("it is %lld bytes, more than the %lld bytes it may have"), static_cast<long long>(OutSize),
                                    static_cast<long long>(MaxBytes));
        return EInspectedFile::TooLarge;
    // Read results other than those named above count as damage.
    default: OutReason = TEXT("the file cannot be read"); return EInspectedFile::Damaged;
    }
    // Only a mismatch stops the read; other outcomes of the checksum test go on to the parser.
    if (RZ_SaveFileWriter::CheckChecksum(Text) == RZ_SaveFileWriter::EChecksum::Mismatch)
    {
        OutReason = TEXT("it is damaged: its checksum does not match its contents");
        return EInspectedFile::Damaged;
    }
    TSharedPtr<FJsonObject> Parsed;
    if (!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(MoveTemp(Text)), Parsed) || !Parsed)
    {
        OutReason = TEXT("it is damaged: it is not a JSON object");
        return EInspectedFile::Damaged;
    }
    // These two members describe the file and not the saved objects, so the caller gets the same
    // data members a load would see.
    Parsed->RemoveField(RZ_SaveFileWriter::ChecksumMemberName());
    Parsed->RemoveField(SaveFileListName());
    OutDocument = MoveTemp(Parsed);
    return EInspectedFile::Usable;
}

// Takes a file through its tests in a fixed order: size, checksum, JSON, file list, layouts,
// version. The first that fails decides the state: Damaged lets callers try a backup, Refused and
// Missing do not. OutFiles may be partly filled when a later test fails, so it counts only
// together with Usable.
URZ_SaveLoadObject::ESaveFileState URZ_SaveLoadObject::ReadSaveDocument(const FString& Path, TSharedPtr<FJsonObject>& OutDocument, FString* OutReason,
                                                                       TMap<FString, uint32>* OutFiles) const
{
    OutDocument = nullptr;
    if (OutFiles) OutFiles->Reset();
    // The reason is optional. It is cleared just below, so a text from an earlier call cannot be
    // taken for this one's.
    const auto Say = [OutReason](const FString& Reason)
    {
        if (OutReason) *OutReason = Reason;
    };
    Say(FString());
    RZ_SaveFileWriter::RemoveStaleTemporaryFilesOnce();
    // Settings given to this object go before the global ones.
    const URZ_SaveSettings* Settings = SaveSettings ? SaveSettings.Get() : URZ_SaveSettings::Get();
    const int64 Limit = Settings ? Settings->MaxSaveFileBytes : (int64(1) << 30);
    FString Text;
    int64 Size = 0;
    switch (RZ_SaveFileWriter::ReadSaveFile(Path, Limit, Text, Size))
    {
    case RZ_SaveFileWriter::EReadResult::Ok: break;
    case RZ_SaveFileWriter::EReadResult::TooLarge:
    {
        // The message shows the limit that really applies, which is also bound by the largest
        // int32. With a limit of 4294967296 bytes it names 2147483647.
        const int64 Most = FMath::Min(Limit, int64(std::numeric_limits<int32>::max()));
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "Save file {0} is {1} bytes, more than the {2} bytes a save file may have (MaxSaveFileBytes).", Path, Size, Most);
        Say(FString::Printf(TEXT("it is %lld bytes, more than the %lld bytes a save file may have"), static_cast<long long>(Size),
                            static_cast<long long>(Most)));
        // Refused and not Damaged: the file may be whole, so it must not be replaced quietly by
        // its backup.
        return ESaveFileState::Refused;
    }
    case RZ_SaveFileWriter::EReadResult::Missing:
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "Failed to load save file {0}", Path);
        Say(TEXT("the file does not exist"));
        return ESaveFileState::Missing;
    default:
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "Failed to load save file {0}", Path);
        Say(TEXT("the file cannot be read"));
        return ESaveFileState::Damaged;
    }
    // Needs the text as it was read, so it has to run before the parser below takes Text away.
    const RZ_SaveFileWriter::EChecksum Checksum = RZ_SaveFileWriter::CheckChecksum(Text);
    if (Checksum == RZ_SaveFileWriter::EChecksum::Mismatch)
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "Save file {0} is damaged: its checksum does not match its contents.", Path);
        Say(TEXT("it is damaged: its checksum does not match its contents"));
        return ESaveFileState::Damaged;
    }
    TSharedPtr<FJsonObject> Parsed;
    // The reader takes the text (no copy of it is made) and drops it once parsed: the document alone
    // stays in memory from here on.
    const bool bParsed = FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(MoveTemp(Text)), Parsed) && Parsed;
    if (!bParsed)
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "Failed to deserialize save file {0}", Path);
        Say(TEXT("it is damaged: it is not a JSON object"));
        return ESaveFileState::Damaged;
    }
    // Checked: the member is not part of the document's data. (One that is not the last member, as
    // the writer puts it, was moved by an editor and checks nothing.)
    Parsed->RemoveField(RZ_SaveFileWriter::ChecksumMemberName());
    // The files of the folder the save names: not part of its data either.
    if (const TSharedPtr<FJsonValue> Named = Parsed->TryGetField(SaveFileListName()))
    {
        const TSharedPtr<FJsonObject> List = Named->Type == EJson::Object ? Named->AsObject() : nullptr;
        if (!List)
        {
            UE_LOGFMT(LogRZ_SaveLoad, Warning, "Save file {0} is damaged: its list of files is not an object.", Path);
            Say(TEXT("it is damaged: its list of files is not an object"));
            return ESaveFileState::Damaged;
        }
        for (const auto& Member : List->Values)
        {
            FString CrcText;
            uint32 Crc = 0;
            // A checksum must be exactly eight digits with capital letters: "00AB12CD" passes,
            // "00ab12cd" and "AB12CD" do not.
            const bool bHex = Member.Value && Member.Value->TryGetString(CrcText) && CrcText.Len() == 8 &&
                              std::string_view(*CrcText).find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
            if (!bHex)
            {
                UE_LOGFMT(LogRZ_SaveLoad, Warning, "Save file {0} is damaged: its list of files names {1} without a checksum.", Path, Member.Key);
                Say(TEXT("it is damaged: its list of files is not readable"));
                return ESaveFileState::Damaged;
            }
            // The conversion needs no error test of its own: eight hex digits reach at most
            // FFFFFFFF, which just fits in 32 bits.
            Crc = static_cast<uint32>(std::strtoul(*CrcText, nullptr, 16));
            if (OutFiles) OutFiles->Add(Member.Key, Crc);
        }
        Parsed->RemoveField(SaveFileListName());
    }
    // Every save file holds the layouts of what it saved: a document without them is not one (a file
    // emptied to "{}", say) and restores nothing.
    if (!Parsed->HasTypedField<EJson::Object>(RZ_SaveLoadFieldNames::StructLayouts))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "Save file {0} cannot be read: it has no \"{1}\".", Path, RZ_SaveLoadFieldNames::StructLayouts);
        Say(FString::Printf(TEXT("it has no \"%s\""), *RZ_SaveLoadFieldNames::StructLayouts));
        return ESaveFileState::Damaged;
    }
    // The save version: newer files are refused, older ones upgraded.
    int32 FileVersion = -1;
    if (const TSharedPtr<FJsonValue> Version = Parsed->TryGetField(TEXT("SaveSystemVersion")))
    {
        double Number = 0.0;
        // JSON numbers arrive as doubles. The value must be whole and within int32 before the cast
        // below, because casting a double outside that range is undefined. So 3.0 becomes 3, while
        // 3.5 and 3000000000 are refused.
        if (Version->Type != EJson::Number || !Version->TryGetNumber(Number) || Number != FMath::FloorToDouble(Number) ||
            Number < double(std::numeric_limits<int32>::min()) || Number > double(std::numeric_limits<int32>::max()))
        {
            UE_LOGFMT(LogRZ_SaveLoad, Warning, "Save file {0} cannot be read: its save version is not a version number.", Path);
            Say(TEXT("its save version is not a version number"));
            return ESaveFileState::Refused;
        }
        FileVersion = static_cast<int32>(Number);
    }
    FString Reason;
    // The upgrade changes Parsed in place, so callers see data in the current form. Without
    // settings the document is neither upgraded nor refused for its version.
    if (Settings && !Settings->UpgradeDocument(FileVersion, *Parsed, Reason))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "Save file {0} cannot be read: {1}.", Path, Reason);
        Say(Reason);
        return ESaveFileState::Refused;
    }
    // Set at the very end, so a non-null document means that the whole sequence of tests was
    // passed.
    OutDocument = Parsed;
    return ESaveFileState::Usable;
}

// The level that saved actors are looked up and spawned in: the chosen one if there is one,
// otherwise the world's persistent level. Without a world it is null, and callers have to cope
// with that.
ULevel* URZ_SaveLoadObject::GetLoadLevel() const
{
    if (ULevel* Level = LevelToSerialize.Get())
    {
        return Level;
    }
    UWorld* World = GetWorld();
    return World ? World->PersistentLevel.Get() : nullptr;
}

// Turns a saved id into a live object, restoring its record on the way if needed. Reading a
// record's references leads back here, so this is where nesting is controlled. Null means the id
// is invalid, has no record, is still being restored without a registered object, or could not be
// restored.
UObject* URZ_SaveLoadObject::GuidToObject(const FGuid& Guid)
{
    if (!Guid.IsValid())
    {
        return nullptr;
    }
    // At the limit no further record is applied on this stack; an object is just found or made,
    // and its data waits on the work list. This bounds the stack for long chains of references.
    const bool bDeep = RestoreDepth >= MaxNestedRestores;
    UObject* Found = FindSavedObject(Guid);
    if (IsValidObject(Found))
    {
        // A live object whose record this load has not applied yet gets it now (once per load); deep
        // inside other restores it goes to the work list instead.
        if (LoadDepth > 0 && !RestoredGuids.Contains(Guid) && !LoadingGuids.Contains(Guid) && !DeferredGuids.Contains(Guid))
        {
            if (TSharedPtr<FJsonObject> Record = FindSavedRecord(Guid))
            {
                if (bDeep)
                {
                    DeferRestore(FRZ_SavedObjectEntry{Guid, Record});
                }
                else
                {
                    StartLoadingObject(FRZ_SavedObjectEntry{Guid, Record});
                }
            }
        }
        // The object is returned even when its record was only queued, so a reference can be set
        // now while the values follow later.
        return Found;
    }
    if (LoadingGuids.Contains(Guid))
    {
        // A reference back to a record being restored, before its object is registered.
        return nullptr;
    }
    if (TSharedPtr<FJsonObject> Record = FindSavedRecord(Guid))
    {
        // Near the limit the object is made empty and queued; otherwise it is restored in full,
        // including what it refers to.
        return bDeep ? MaterialiseSavedObject(Guid) : StartLoadingObject(FRZ_SavedObjectEntry{Guid, Record});
    }
    return nullptr;
}

// DeferredGuids mirrors the ids waiting in the list, so an entry is queued once however many
// references lead to it, without a search through the list.
void URZ_SaveLoadObject::DeferRestore(const FRZ_SavedObjectEntry& Entry)
{
    if (!DeferredGuids.Contains(Entry.Guid))
    {
        DeferredGuids.Add(Entry.Guid);
        DeferredRestores.Add(Entry);
    }
}

// Applies the queued records, including those queued while it runs. A nested call returns at once,
// because the loop already running reaches the new entries itself.
void URZ_SaveLoadObject::DrainDeferredRestores()
{
    if (bDrainingRestores)
    {
        return;
    }
    bDrainingRestores = true;
    // Num is read again on each pass since restoring an entry can append more. If two entries are
    // queued and the first adds a third, the loop runs three times.
    for (int32 Index = 0; Index < DeferredRestores.Num(); ++Index)
    {
        // This has to be a copy: an append during the restore may move the array's memory and
        // leave a reference dangling.
        const FRZ_SavedObjectEntry Entry = DeferredRestores[Index];
        // From here the id is guarded by LoadingGuids and then by RestoredGuids, which
        // RestoreSavedRecord and the methods below it fill.
        DeferredGuids.Remove(Entry.Guid);
        RestoreSavedRecord(Entry);
    }
    DeferredRestores.Empty();
    DeferredGuids.Empty();
    bDrainingRestores = false;
}

// Makes an object exist without applying its data, for use at the nesting limit. For a plain
// object P in a component C of an actor A, the chain is P, C, A; then A, C and P are made in that
// order, and each finds its outer in place.
UObject* URZ_SaveLoadObject::MaterialiseSavedObject(const FGuid& Guid)
{
    // The chain of records that must exist before this one (outers of components and plain
    // objects), walked upwards without recursion, then made from the outermost down.
    TArray<FGuid> Chain;
    TSet<FGuid> InChain;
    // InChain ends the walk when outers form a loop, which would otherwise go round for ever.
    for (FGuid Current = Guid; Current.IsValid() && !InChain.Contains(Current);)
    {
        // A link that exists needs no making, and one being restored further up the stack is left
        // to that restore.
        if (IsValidObject(FindSavedObject(Current)) || LoadingGuids.Contains(Current))
        {
            break;
        }
        const TSharedPtr<FJsonObject> Record = FindSavedRecord(Current);
        if (!Record)
        {
            break;
        }
        Chain.Add(Current);
        InChain.Add(Current);
        UClass* SavedClass = RZ_SaveUtilities::LoadAdmittedClass(Record, nullptr);
        // Actors, game instances and subsystems are found or spawned without an outer record, so
        // the chain can end with them. An unavailable class ends it too, and MaterialiseOne
        // reports that one.
        if (!SavedClass || SavedClass->IsChildOf(AActor::StaticClass()) || SavedClass->IsChildOf(UGameInstance::StaticClass()) ||
            SavedClass->IsChildOf(USubsystem::StaticClass()))
        {
            break;
        }
        FString OuterText;
        Record->TryGetStringField(RZ_SaveLoadFieldNames::Outer, OuterText);
        Current = RZ_SaveUtilities::ParseSaveGuid(OuterText);
    }
    for (int32 Index = Chain.Num() - 1; Index >= 0; --Index)
    {
        const FGuid& Link = Chain[Index];
        // Tested again because making an outer link can already have brought this one into being.
        if (IsValidObject(FindSavedObject(Link)))
        {
            continue;
        }
        MaterialiseOne(FRZ_SavedObjectEntry{Link, FindSavedRecord(Link)});
    }
    // MaterialiseOne returns nothing, so the outcome is read from the registry. If a link could
    // not be made, this gives null.
    UObject* Made = FindSavedObject(Guid);
    return IsValidObject(Made) ? Made : nullptr;
}

// Finds or makes the object of one record, registers it under its saved id and queues the record.
// Outers must exist by now. Except for game instances and subsystems no data is applied here,
// which keeps the stack flat.
void URZ_SaveLoadObject::MaterialiseOne(const FRZ_SavedObjectEntry& Entry)
{
    const TSharedPtr<FJsonObject>& Record = Entry.Record;
    UClass* SavedClass = RZ_SaveUtilities::LoadAdmittedClass(Record, nullptr);
    if (!SavedClass)
    {
        ReportFailure(TEXT("Saved class is unavailable."));
        return;
    }
    URZ_SaveSubsystem* Subsystem = SaveSubsystem ? SaveSubsystem.Get() : URZ_SaveSubsystem::Get();
    UObject* Made = nullptr;
    if (SavedClass->IsChildOf(AActor::StaticClass()))
    {
        bool bSpawned = false;
        bool bDestroyed = false;
        AActor* Actor = FindOrSpawnSavedActor(SavedClass, Entry, bSpawned, bDestroyed);
        // The save records this actor as destroyed, so having no object is the expected result and
        // not a failure.
        if (bDestroyed)
        {
            return;
        }
        if (!Actor)
        {
            ReportFailure(FString(TEXT("Could not restore actor: ")) + SavedClass->GetName());
            UE_LOGFMT(LogRZ_SaveLoad, Warning, "LoadObjectFromJson: Failed to spawn actor of class {0}.", SavedClass->GetName());
            return;
        }
        // An actor found by name may be of another class than the saved one. One spawned just now
        // is destroyed again; one that was already in the level is left as it is.
        if (!Actor->GetClass()->IsChildOf(SavedClass) || !IsObjectInScope(Actor))
        {
            ReportFailure(FString(TEXT("Saved actor identity does not match its level or class: ")) + Actor->GetPathName());
            if (bSpawned)
            {
                Actor->Destroy();
            }
            return;
        }
        if (bSpawned)
        {
            // Remembers that construction is still open. RestoreSavedRecord finishes it after the
            // record is applied, and Load finishes those whose record never could be.
            SpawnsToFinish.Add(Actor);
        }
        Made = Actor;
    }
    else if (SavedClass->IsChildOf(UGameInstance::StaticClass()) || SavedClass->IsChildOf(USubsystem::StaticClass()))
    {
        // One of each at most: restored at once.
        RestoreSavedRecord(Entry);
        // The record has been applied by now, so the registration and queueing at the end of the
        // method are skipped.
        return;
    }
    else
    {
        FString OuterText;
        Record->TryGetStringField(RZ_SaveLoadFieldNames::Outer, OuterText);
        // The outer is only looked up. Going through GuidToObject would restore it here and deepen
        // the stack that this path exists to limit.
        UObject* Outer = FindSavedObject(RZ_SaveUtilities::ParseSaveGuid(OuterText));
        if (SavedClass->IsChildOf(UActorComponent::StaticClass()))
        {
            FString ComponentName;
            AActor* Actor = Cast<AActor>(Outer);
            // A component is recognised by name alone, so a missing name or one that reads as None
            // leaves nothing to search for.
            if (!Record->TryGetStringField(RZ_SaveLoadFieldNames::Name, ComponentName) || FName(*ComponentName).IsNone())
            {
                ReportFailure(FString(TEXT("Cannot restore an unnamed component: ")) + SavedClass->GetName());
                return;
            }
            if (!IsValidObject(Actor))
            {
                ReportFailure(FString(TEXT("Saved component has no actor: ")) + ComponentName);
                return;
            }
            UActorComponent* Component = RZ_SaveUtilities::FindComponentByName(Actor, FName(*ComponentName));
            // Components are not created here. One that is gone or has changed class is logged and
            // skipped, and the load still counts as successful.
            if (!IsValidObject(Component) || !Component->GetClass()->IsChildOf(SavedClass))
            {
                UE_LOG(LogRZ_SaveLoad, Warning, TEXT("Skipping missing or changed saved component %s on %s."), *ComponentName,
                       *Actor->GetPathName());
                return;
            }
            Made = Component;
        }
        else
        {
            if (!IsValidObject(Outer))
            {
                ReportFailure(FString(TEXT("Saved object has a missing outer: ")) + SavedClass->GetName());
                UE_LOGFMT(LogRZ_SaveLoad, Warning, "LoadObjectFromJson: Outer with GUID {0} not found for object of class {1}.", OuterText,
                          SavedClass->GetName());
                return;
            }
            // An abstract class cannot be instantiated, so it takes the same failure path as an
            // object that could not be made.
            Made = SavedClass->HasAnyClassFlags(CLASS_Abstract) ? nullptr : NewObject<UObject>(Outer, SavedClass);
            if (!Made)
            {
                ReportFailure(FString(TEXT("Could not restore object: ")) + SavedClass->GetName());
                UE_LOGFMT(LogRZ_SaveLoad, Warning, "LoadObjectFromJson: Failed to load object of class {0}.", SavedClass->GetName());
                return;
            }
        }
    }
    // Known under its saved GUID from now on; its record is applied from the work list.
    if (Subsystem)
    {
        // The queued record finds its object through this registration. Without it, applying the
        // record could make a second object beside this one.
        Subsystem->UpdateObjectGuid(Made, Entry.Guid);
    }
    DeferRestore(Entry);
}

// Finds an actor that the world has one of, chosen by the number in the record's Type member. An
// unknown number, or a world that lacks the actor, gives null.
AActor* URZ_SaveLoadObject::FindSingletonActor(const TSharedPtr<FJsonObject>& Record) const
{
    double TypeNumber = 0.0;
    Record->TryGetNumberField(RZ_SaveLoadFieldNames::Type, TypeNumber);
    UWorld* World = GetWorld();
    UObject* Singleton = nullptr;
    if (World)
    {
        switch (static_cast<int32>(TypeNumber))
        {
        // The game mode exists only on the server, so on a client this case and the session below
        // come out as null.
        case static_cast<int32>(ERZ_ObjectFlag::GameMode): Singleton = World->GetAuthGameMode(); break;
        case static_cast<int32>(ERZ_ObjectFlag::GameState): Singleton = World->GetGameState(); break;
        case static_cast<int32>(ERZ_ObjectFlag::GameSession):
            if (AGameModeBase* GameMode = World->GetAuthGameMode()) Singleton = GameMode->GameSession.Get();
            break;
        case static_cast<int32>(ERZ_ObjectFlag::GameInstance): Singleton = World->GetGameInstance(); break;
        default: break;
        }
    }
    // A game instance is not an actor, so the cast turns it into null here; RestoreSavedRecord has
    // a branch of its own for it.
    AActor* Actor = Cast<AActor>(Singleton);
    return IsValidObject(Actor) ? Actor : nullptr;
}

// Decides by what the record holds. A name means an actor expected in the level, a singleton mark
// means one the world already has, and a record with neither gets a new actor. bOutSpawned tells
// the caller that it still has to finish the spawning, and bOutDestroyed that a null result is no
// error.
AActor* URZ_SaveLoadObject::FindOrSpawnSavedActor(UClass* SavedClass, const FRZ_SavedObjectEntry& Entry, bool& bOutSpawned,
                                                  bool& bOutDestroyed)
{
    bOutSpawned = false;
    bOutDestroyed = false;
    const TSharedPtr<FJsonObject>& Record = Entry.Record;
    FString ActorName;
    if (Record->TryGetStringField(RZ_SaveLoadFieldNames::Name, ActorName))
    {
        ULevel* Level = GetLoadLevel();
        AActor* Actor = Level ? FindActorInLevel(Level, FName(*ActorName)) : nullptr;
        if (IsValidObject(Actor))
        {
            if (IsPlacedActorRecordedDestroyed(Actor))
            {
                // The level brings its placed actors back, so one that was destroyed before the
                // save has to be removed again.
                Actor->Destroy();
                bOutDestroyed = true;
                return nullptr;
            }
            return Actor;
        }
        if (Level && StaticFindObjectFast(AActor::StaticClass(), Level, FName(*ActorName)))
        {
            // The placed actor is being destroyed: a new one takes its place.
            AActor* Spawned = SpawnSavedActor(SavedClass, Entry);
            bOutSpawned = Spawned != nullptr;
            return Spawned;
        }
        // A named actor that the level does not have is not spawned in its place; the caller
        // reports the failure.
        return nullptr;
    }
    if (Record->HasField(RZ_SaveLoadFieldNames::Singleton))
    {
        return FindSingletonActor(Record);
    }
    AActor* Spawned = SpawnSavedActor(SavedClass, Entry);
    bOutSpawned = Spawned != nullptr;
    return Spawned;
}

// Restores one record and, when no other restore surrounds it, empties the work list. RestoreDepth
// is back at its earlier value here, so zero marks the outermost call.
UObject* URZ_SaveLoadObject::StartLoadingObject(const FRZ_SavedObjectEntry& Entry)
{
    UObject* Restored = RestoreSavedRecord(Entry);
    if (RestoreDepth == 0)
    {
        // The outermost restore finishes what deeper ones left on the work list.
        DrainDeferredRestores();
    }
    return Restored;
}

// Applies one record to its object and returns that object. An object known under the id is used
// first; otherwise the saved class decides between actor, component, game instance, subsystem and
// plain object. The id is marked as loading and the depth raised for the whole call, and both are
// undone on each return.
UObject* URZ_SaveLoadObject::RestoreSavedRecord(const FRZ_SavedObjectEntry& Entry)
{
    const FGuid& Guid = Entry.Guid;
    const TSharedPtr<FJsonObject>& Record = Entry.Record;
    if (!Guid.IsValid() || !Record)
    {
        UE_LOGFMT(LogRZ_SaveLoad, Verbose, "LoadObjectFromJson: Object data is not valid for object with GUID {0}.",
                  RZ_SaveUtilities::GuidToSaveText(Guid));
        return nullptr;
    }
    // A cycle has led back to a record in progress. Its object is handed out if it is registered,
    // perhaps with some values still to come; otherwise the reference is null.
    if (LoadingGuids.Contains(Guid))
    {
        UObject* InProgress = FindSavedObject(Guid);
        return IsValidObject(InProgress) ? InProgress : nullptr;
    }
    // Must follow the test above: a second mark for this id would clear the first one when it
    // ends.
    const FScopedGuidMark LoadingMark(LoadingGuids, Guid);
    // Lowers the depth in a destructor because the method has many returns, and one forgotten
    // decrement would bring later restores closer to the limit.
    struct FDepth
    {
        int32& Depth;
        explicit FDepth(int32& In) : Depth(In) { ++Depth; }
        ~FDepth() { --Depth; }
    } Depth(RestoreDepth);

    // An object that exists already (placed, restored before, or kept from earlier in this run).
    if (UObject* Existing = FindSavedObject(Guid); IsValidObject(Existing))
    {
        if (!IsObjectInScope(Existing))
        {
            ReportFailure(FString(TEXT("Saved object belongs to another level: ")) + Existing->GetPathName());
            return nullptr;
        }
        // This load has applied the record already, so the object keeps whatever has changed in it
        // since.
        if (RestoredGuids.Contains(Guid))
        {
            return Existing;
        }
        if (AActor* Actor = Cast<AActor>(Existing))
        {
            FString OwnerText;
            if (Record->TryGetStringField(RZ_SaveLoadFieldNames::Owner, OwnerText))
            {
                // Looking up the owner may restore the owner's record first. An owner that cannot
                // be resolved leaves the present one in place.
                if (AActor* NewOwner = Cast<AActor>(GuidToObject(RZ_SaveUtilities::ParseSaveGuid(OwnerText))))
                {
                    Actor->SetOwner(NewOwner);
                }
            }
            LoadActor(Actor, Entry);
            // Remove gives the number of entries taken out, so the test also says whether this
            // actor was spawned with its construction deferred. Finishing an actor that was not
            // would construct it again.
            if (SpawnsToFinish.Remove(Actor) > 0)
            {
                // Spawned from the work list: its construction waited for its record.
                Actor->FinishSpawning(FTransform::Identity, true);
            }
            // Runs after construction, so the handler sees the actor with both its saved values
            // and the results of its construction.
            RunLoadedHook(Actor, Record);
        }
        else
        {
            // Runs the loaded hook itself, so none is called here.
            RestoreRegisteredObject(Existing, Guid, Record);
        }
        return Existing;
    }

    UClass* SavedClass = RZ_SaveUtilities::LoadAdmittedClass(Record, nullptr);
    if (!SavedClass)
    {
        ReportFailure(TEXT("Saved class is unavailable."));
        return nullptr;
    }
    UWorld* World = GetWorld();

    if (SavedClass->IsChildOf(AActor::StaticClass()))
    {
        bool bSpawned = false;
        bool bDestroyed = false;
        AActor* Actor = FindOrSpawnSavedActor(SavedClass, Entry, bSpawned, bDestroyed);
        if (bDestroyed)
        {
            return nullptr;
        }
        if (!Actor)
        {
            ReportFailure(FString(TEXT("Could not restore actor: ")) + SavedClass->GetName());
            UE_LOGFMT(LogRZ_SaveLoad, Warning, "LoadObjectFromJson: Failed to spawn actor of class {0}.", SavedClass->GetName());
            return nullptr;
        }
        if (!Actor->GetClass()->IsChildOf(SavedClass) || !IsObjectInScope(Actor))
        {
            ReportFailure(FString(TEXT("Saved actor identity does not match its level or class: ")) + Actor->GetPathName());
            if (bSpawned)
            {
                Actor->Destroy();
            }
            return nullptr;
        }
        FString OwnerText;
        if (Record->TryGetStringField(RZ_SaveLoadFieldNames::Owner, OwnerText))
        {
            // Set before the actor's own record is applied and before its construction, so that
            // both can rely on the owner. A missing owner is only logged, and the actor is
            // restored without it.
            UObject* OwnerObject = GuidToObject(RZ_SaveUtilities::ParseSaveGuid(OwnerText));
            if (AActor* NewOwner = Cast<AActor>(OwnerObject))
            {
                Actor->SetOwner(NewOwner);
            }
            else
            {
                UE_LOG(LogRZ_SaveLoad, Warning, TEXT("Failed to set owner for actor %s. Owner with GUID %s not found."), *Actor->GetName(),
                       *OwnerText);
            }
        }
        LoadActor(Actor, Entry);
        if (bSpawned)
        {
            // Construction comes after LoadActor, so that it works with saved values. The identity
            // is marked as a default transform and not one chosen for the actor.
            Actor->FinishSpawning(FTransform::Identity, true);
        }
        RunLoadedHook(Actor, Record);
        return Actor;
    }

    if (SavedClass->IsChildOf(UActorComponent::StaticClass()))
    {
        FString ComponentName;
        if (!Record->TryGetStringField(RZ_SaveLoadFieldNames::Name, ComponentName) || FName(*ComponentName).IsNone())
        {
            ReportFailure(FString(TEXT("Cannot restore an unnamed component: ")) + SavedClass->GetName());
            return nullptr;
        }
        FString OuterText;
        Record->TryGetStringField(RZ_SaveLoadFieldNames::Outer, OuterText);
        // May restore the whole actor, and LoadActor then restores the components that the actor's
        // record lists.
        AActor* Actor = Cast<AActor>(GuidToObject(RZ_SaveUtilities::ParseSaveGuid(OuterText)));
        if (!IsValidObject(Actor))
        {
            ReportFailure(FString(TEXT("Saved component has no actor: ")) + ComponentName);
            return nullptr;
        }
        // The actor's restore may have registered this very component. RestoreRegisteredObject
        // then does nothing if the record has been applied, so the values are not written twice.
        if (UObject* Restored = FindSavedObject(Guid); IsValidObject(Restored))
        {
            RestoreRegisteredObject(Restored, Guid, Record);
            return Restored;
        }
        UActorComponent* Component = RZ_SaveUtilities::FindComponentByName(Actor, FName(*ComponentName));
        if (IsValidObject(Component) && Component->GetClass()->IsChildOf(SavedClass))
        {
            RestoreRegisteredObject(Component, Guid, Record);
            return Component;
        }
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("Skipping missing or changed saved component %s on %s."), *ComponentName, *Actor->GetPathName());
        return nullptr;
    }

    if (SavedClass->IsChildOf(UGameInstance::StaticClass()))
    {
        UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
        // A game instance is not made for the save; the running one must be of the saved class or
        // derived from it.
        if (IsValidObject(GameInstance) && GameInstance->GetClass()->IsChildOf(SavedClass))
        {
            LoadUObjectFromJson(GameInstance, Entry);
            RunLoadedHook(GameInstance, Record);
            return GameInstance;
        }
        ReportFailure(FString(TEXT("Current GameInstance does not match the saved class: ")) + SavedClass->GetName());
        return nullptr;
    }

    if (SavedClass->IsChildOf(USubsystem::StaticClass()))
    {
        UObject* Subsystem = LoadSubsystemFromJson(SavedClass, Entry);
        if (IsValidObject(Subsystem))
        {
            RunLoadedHook(Subsystem, Record);
        }
        return Subsystem;
    }

    FString OuterText;
    Record->TryGetStringField(RZ_SaveLoadFieldNames::Outer, OuterText);
    // Restores the outer first, since an object cannot be made without one.
    UObject* Outer = GuidToObject(RZ_SaveUtilities::ParseSaveGuid(OuterText));
    if (!IsValidObject(Outer))
    {
        ReportFailure(FString(TEXT("Saved object has a missing outer: ")) + SavedClass->GetName());
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "LoadObjectFromJson: Outer with GUID {0} not found for object of class {1}.", OuterText,
                  SavedClass->GetName());
        return nullptr;
    }
    // Looked up again because restoring the outer may have registered an object under this id;
    // making another would split the references between two objects.
    if (UObject* Restored = FindSavedObject(Guid); IsValidObject(Restored))
    {
        return Restored;
    }
    UObject* Created = SavedClass->HasAnyClassFlags(CLASS_Abstract) ? nullptr : NewObject<UObject>(Outer, SavedClass);
    if (!Created)
    {
        ReportFailure(FString(TEXT("Could not restore object: ")) + SavedClass->GetName());
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "LoadObjectFromJson: Failed to load object of class {0}.", SavedClass->GetName());
        return nullptr;
    }
    LoadUObjectFromJson(Created, Entry);
    RunLoadedHook(Created, Record);
    return Created;
}

// Spawns an actor with its construction still open, so a caller that gets one must call
// FinishSpawning. Null comes back without a world, or for a class that is abstract or not an
// actor.
AActor* URZ_SaveLoadObject::SpawnSavedActor(UClass* Class, const FRZ_SavedObjectEntry& Entry)
{
    ULevel* Level = GetLoadLevel();
    UWorld* World = Level ? Level->GetWorld() : GetWorld();
    if (!World || !Class || !Class->IsChildOf(AActor::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract))
    {
        return nullptr;
    }
    // An actor saved without a root component has no transform in its record: it spawns at the
    // identity, as it would have been read, without a warning about what was never written.
    const FTransform Transform =
        Entry.Record && Entry.Record->HasField(RZ_SaveLoadFieldNames::Transform) ? RZ_SaveUtilities::LoadTransform(Entry.Record) : FTransform();
    FActorSpawnParameters Parameters;
    // Puts the actor into the level being loaded, which need not be the persistent one.
    Parameters.OverrideLevel = Level;
    // A saved position may overlap something that stands there now; the actor has to appear
    // nonetheless.
    Parameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    // Leaves time to apply the record before construction runs.
    Parameters.bDeferConstruction = true;
    return World->SpawnActor(Class, &Transform, Parameters);
}

// Applies the record of an object the caller already holds. An actor gets LoadActor directly,
// without the owner, hook and work list steps of a full restore. Other objects are restored
// through the id, so Object itself is not passed on.
void URZ_SaveLoadObject::LoadExistingObject(const FGuid& Guid, UObject* Object)
{
    TSharedPtr<FJsonObject> Record = FindSavedRecord(Guid);
    if (!Record)
    {
        const FString Reason =
            FString::Printf(TEXT("Missing saved object record %s in %s"), *RZ_SaveUtilities::GuidToSaveText(Guid), *GetSaveFilePath());
        ReportFailure(Reason);
        UE_LOGFMT(LogRZ_SaveLoad, Error, "LoadExistingObject: {0}", Reason);
        return;
    }
    if (AActor* Actor = Cast<AActor>(Object))
    {
        LoadActor(Actor, FRZ_SavedObjectEntry{Guid, Record});
    }
    else
    {
        StartLoadingObject(FRZ_SavedObjectEntry{Guid, Record});
    }
}

// Applies a record to an actor in the order own properties, root transform, components. Component
// entries that are unreadable or have no record are passed over, so one bad entry does not stop
// the others.
void URZ_SaveLoadObject::LoadActor(AActor* Actor, const FRZ_SavedObjectEntry& Entry)
{
    if (!IsValidObject(Actor) || !Entry.Record)
    {
        return;
    }
    LoadUObjectFromJson(Actor, Entry);
    if (USceneComponent* Root = Actor->GetRootComponent(); IsValidObject(Root))
    {
        RZ_SaveUtilities::LoadTransform(Root, Entry.Record);
    }
    const TArray<TSharedPtr<FJsonValue>>* Components = nullptr;
    if (!Entry.Record->TryGetArrayField(RZ_SaveLoadFieldNames::Components, Components) || !Components)
    {
        return;
    }
    for (const TSharedPtr<FJsonValue>& Value : *Components)
    {
        FString GuidText;
        if (!Value || !Value->TryGetString(GuidText))
        {
            continue;
        }
        const FGuid ComponentGuid = RZ_SaveUtilities::ParseSaveGuid(GuidText);
        const TSharedPtr<FJsonObject> ComponentRecord = FindSavedRecord(ComponentGuid);
        if (!ComponentGuid.IsValid() || !ComponentRecord)
        {
            continue;
        }
        FString OuterText;
        // The link has to hold both ways: the actor lists the component, and the component names
        // this actor as its outer. Otherwise one actor's record could write another actor's
        // component data.
        if (!ComponentRecord->TryGetStringField(RZ_SaveLoadFieldNames::Outer, OuterText) ||
            RZ_SaveUtilities::ParseSaveGuid(OuterText) != Entry.Guid)
        {
            ReportFailure(FString(TEXT("Saved component belongs to a different actor: ")) + GuidText);
            continue;
        }
        FString ComponentName;
        if (!ComponentRecord->TryGetStringField(RZ_SaveLoadFieldNames::Name, ComponentName))
        {
            ReportFailure(FString(TEXT("Cannot restore an unnamed component: ")) + GuidText);
            continue;
        }
        UActorComponent* Component = RZ_SaveUtilities::FindComponentByName(Actor, FName(*ComponentName));
        UClass* ComponentClass = RZ_SaveUtilities::LoadAdmittedClass(ComponentRecord, UActorComponent::StaticClass());
        // The live component may be of a class derived from the saved one, but not the reverse.
        // One that does not fit is passed over without a failure.
        if (IsValidObject(Component) && ComponentClass && Component->GetClass()->IsChildOf(ComponentClass))
        {
            RestoreRegisteredObject(Component, ComponentGuid, ComponentRecord);
        }
    }
}

// Applies a record to an object that exists, at most once per load. The test of RestoredGuids lets
// several paths reach one component, from its actor or from a reference, without harm.
void URZ_SaveLoadObject::RestoreRegisteredObject(UObject* Object, const FGuid& Guid, const TSharedPtr<FJsonObject>& Record)
{
    if (!IsValidObject(Object) || !Record || !IsRestoreAllowed(Object) || RestoredGuids.Contains(Guid))
    {
        return;
    }
    // Marked before the properties are read, so a reference that leads back to this object does
    // not start the same work again.
    RestoredGuids.Add(Guid);
    // Only an actor's record carries a transform (its root's): a component's record has none, and
    // reading one there would put the component at the identity transform with a warning.
    USceneComponent* SceneComponent = Cast<USceneComponent>(Object);
    if (SceneComponent && Record->HasField(RZ_SaveLoadFieldNames::Transform))
    {
        RZ_SaveUtilities::LoadTransform(SceneComponent, Record);
    }
    LoadUObjectFromJson(Object, FRZ_SavedObjectEntry{Guid, Record});
    RunLoadedHook(Object, Record);
}

// The common last step of the restore paths: marks the id as restored, registers the object under
// it, reads the SaveGame properties and then replays their notifications.
void URZ_SaveLoadObject::LoadUObjectFromJson(UObject* Object, const FRZ_SavedObjectEntry& Entry)
{
    if (!IsValidObject(Object) || !Entry.Record)
    {
        return;
    }
    RestoredGuids.Add(Entry.Guid);
    if (Entry.Record->HasField(RZ_SaveLoadFieldNames::ReplicatedObject))
    {
        if (AActor* OwningActor = FindOuterActor(Object))
        {
            OwningActor->AddReplicatedSubObject(Object);
        }
        else
        {
            // Only actors replicate sub-objects; the mark is kept in the record and nothing else happens.
            UE_LOG(LogRZ_SaveLoad, Verbose, TEXT("%s is marked as a replicated object but has no actor among its outers."),
                   *Object->GetPathName());
        }
    }
    if (URZ_SaveSubsystem* Subsystem = SaveSubsystem ? SaveSubsystem.Get() : URZ_SaveSubsystem::Get())
    {
        // Registered before the properties are read. If A refers to B and B refers back to A, the
        // second lookup finds A here instead of returning null.
        Subsystem->UpdateObjectGuid(Object, Entry.Guid);
    }
    // Reading properties can restore other records, which set this member too. The previous value
    // is put back afterwards, so that the outer record goes on under its own id.
    const FGuid OuterRecord = LoadingRecordGuid;
    LoadingRecordGuid = Entry.Guid;
    FRZ_JsonUtilities::LoadStructFromJson(Object->GetClass(), Object, Entry.Record, this, CPF_SaveGame);
    LoadingRecordGuid = OuterRecord;
    ReplayReplicationNotifications(Object);
}

// Calls the notify functions of saved, replicated properties, because writing a value directly
// does not trigger them. It runs once the whole record is read, so a function can also look at
// other properties and find their saved values.
void URZ_SaveLoadObject::ReplayReplicationNotifications(UObject* Object)
{
    const FScopedActorScriptExecution AllowScripts;
    for (TFieldIterator<FProperty> It(Object->GetClass()); It; ++It)
    {
        const FProperty* Property = *It;
        // A property takes part when it is saved, replicated and names a notify function. Calling
        // one for an unsaved property would announce a value that the load did not set.
        if (!Property->HasAnyPropertyFlags(CPF_SaveGame) || !Property->HasAnyPropertyFlags(CPF_Net) || Property->RepNotifyFunc.IsNone())
        {
            continue;
        }
        UFunction* Function = Object->FindFunction(Property->RepNotifyFunc);
        if (!Function)
        {
            continue;
        }
        // A function without parameters needs no buffer and is called straight away.
        if (Function->ParmsSize == 0)
        {
            Object->ProcessEvent(Function, nullptr);
            continue;
        }
        // The property's current value is handed as the first parameter when the types agree.
        TW::Reflection::FParamBuffer Buffer(Function);
        TFieldIterator<FProperty> Param(Function);
        // If the types differ, or there is no first parameter, nothing is copied and the function
        // still runs with the buffer as it was built.
        if (Param && (*Param)->SameType(Property))
        {
            (*Param)->CopyCompleteValue((*Param)->ContainerPtrToValuePtr<void>(Buffer.Get()), Property->ContainerPtrToValuePtr<void>(Object));
        }
        Object->ProcessEvent(Function, Buffer.Get());
    }
}

// Finds the running subsystem of a class through the engine, the world or the game instance,
// whichever that kind belongs to. With null, bOutDeclined tells an intended absence from a real
// one.
UObject* URZ_SaveLoadObject::FindRestorableSubsystem(UClass* Class, bool& bOutDeclined) const
{
    bOutDeclined = false;
    UWorld* World = GetWorld();
    UObject* Subsystem = nullptr;
    UObject* Owner = nullptr;
    // Tested first and without a world, since engine subsystems do not depend on one. The other
    // two kinds need it to reach their owner.
    if (Class->IsChildOf(UEngineSubsystem::StaticClass()))
    {
        Owner = GEngine;
        Subsystem = GEngine ? GEngine->GetEngineSubsystemBase(Class) : nullptr;
    }
    else if (World && Class->IsChildOf(UWorldSubsystem::StaticClass()))
    {
        Owner = World;
        Subsystem = World->GetSubsystemBase(Class);
    }
    else if (World && Class->IsChildOf(UGameInstanceSubsystem::StaticClass()))
    {
        UGameInstance* GameInstance = World->GetGameInstance();
        Owner = GameInstance;
        Subsystem = GameInstance ? GameInstance->GetSubsystemBase(Class) : nullptr;
    }
    if (IsValidObject(Subsystem))
    {
        return Subsystem;
    }
    if (Owner)
    {
        const USubsystem* Default = Cast<USubsystem>(Class->GetDefaultObject());
        // Asks the class itself, through its default object, whether it wanted to exist for this
        // owner. A subsystem that turned creation down is absent by design; without an owner the
        // question cannot be put, and the absence counts as a failure.
        bOutDeclined = Default && !Default->ShouldCreateSubsystem(Owner);
    }
    return nullptr;
}

void URZ_SaveLoadObject::ReportMissingSubsystem(const UClass* Class)
{
    ReportFailure(FString(TEXT("Could not restore subsystem: ")) + Class->GetName());
    UE_LOGFMT(LogRZ_SaveLoad, Warning, "LoadSubsystemFromJson: Missing expected subsystem of class {0}.", Class->GetName());
}

// Subsystems are not created here, only found. A declined one gives null without a report, so a
// save from a setup that had it still loads cleanly in one that does not.
UObject* URZ_SaveLoadObject::LoadSubsystemFromJson(UClass* Class, const FRZ_SavedObjectEntry& Entry)
{
    bool bDeclined = false;
    if (UObject* Subsystem = FindRestorableSubsystem(Class, bDeclined))
    {
        LoadUObjectFromJson(Subsystem, Entry);
        return Subsystem;
    }
    if (!bDeclined)
    {
        ReportMissingSubsystem(Class);
    }
    return nullptr;
}

// Tells the object's handler that its record has been applied. Restore paths call it last; an
// object without a handler is complete without it.
void URZ_SaveLoadObject::RunLoadedHook(UObject* Object, const TSharedPtr<FJsonObject>& Record)
{
    if (!IsValidObject(Object))
    {
        return;
    }
    if (URZ_SaveLoadHandler* Handler = GetHandlerForObject(Object); IsValidObject(Handler))
    {
        Handler->OnLoaded(Object, Record);
    }
}

// Without an actor, a world or the persistence subsystem the answer is false, so the actor is kept
// when nothing is known about it.
bool URZ_SaveLoadObject::IsPlacedActorRecordedDestroyed(const AActor* Actor) const
{
    const UWorld* World = Actor ? Actor->GetWorld() : nullptr;
    const URZ_ActorPersistenceSubsystem* Persistence = World ? World->GetSubsystem<URZ_ActorPersistenceSubsystem>() : nullptr;
    return Persistence && Persistence->IsPlacedActorDestroyed(Actor);
}
