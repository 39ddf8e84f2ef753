#pragma once

#include "CoreMinimal.h"
#include "Async/MoveOnlyFunction.h"
#include "Async/Future.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "RZ_StructLayoutManager.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class AActor;
class FRZ_PendingSaveDocument;
class FRZ_SaveSnapshot;
struct FRZ_SaveWriteSignal;
class ULevel;
class URZ_SaveLoadHandler;
class URZ_SaveSettings;
class URZ_SaveSubsystem;
class UWorld;

// The outcome of a save or load: success, or failure with the first error reported.
struct FRZ_OperationResult
{
    DECLARE_STRUCT(FRZ_OperationResult)

    bool bSuccess = true;
    FString Error;

    static FRZ_OperationResult Success() { return FRZ_OperationResult(); }
    // A failure; an empty reason reads "Save operation failed.".
    static FRZ_OperationResult Failure(const FString& Reason);
};

// One saved record of a document: the GUID it is filed under and its JSON object.
struct FRZ_SavedObjectEntry
{
    FGuid Guid;
    TSharedPtr<FJsonObject> Record;
};

// A saved value a load refused: the record, the member and the value (reported once per load).
struct FRZ_RefusedValue
{
    FGuid Record;
    const void* Property = nullptr;
    const void* Value = nullptr;

    bool operator==(const FRZ_RefusedValue& Other) const
    {
        return Record == Other.Record && Property == Other.Property && Value == Other.Value;
    }
    friend uint32 GetTypeHash(const FRZ_RefusedValue& Refused)
    {
        return GetTypeHash(Refused.Record) ^ static_cast<uint32>(reinterpret_cast<UPTRINT>(Refused.Property) >> 4) * 31u ^
               static_cast<uint32>(reinterpret_cast<UPTRINT>(Refused.Value) >> 4);
    }
};

// An object whose record was placed in a document and still has to be filled.
struct FRZ_PendingRecordFill
{
    UObject* Object = nullptr;
    FGuid Guid;
    int32 Kind = 0;
    TSharedPtr<FJsonObject> Record;
    TSharedPtr<FJsonObject> Document;
    URZ_SaveLoadHandler* Handler = nullptr;
    bool bOwnDocument = false;
};

// The number of loads running for a world changed (the world, the new count).
DECLARE_MULTICAST_DELEGATE_TwoParams(FRZ_OnActiveLoadCountChanged, UWorld* /*World*/, int32 /*NewCount*/);

// The unit of saving: one save-load object stands for one save file. It knows its slot name, its
// folder and parent (files of children lie in their parents' folders), the world it saves, the
// handlers of the classes it meets, the JSON document being written or read, and the outcome of its
// current operation. Subclasses decide which objects belong to the file (SaveData / LoadData).
//
// The document: one record per saved object under its GUID text (records added depth first, each
// object once), then the header record named after SaveFileName, then "StructLayouts", then
// "SaveSystemVersion".
class URZ_SaveLoadObject : public UObject
{
    DECLARE_CLASS(URZ_SaveLoadObject, UObject)

public:
    URZ_SaveLoadObject();
    ~URZ_SaveLoadObject() override;

    // Takes the settings and subsystem, the slot name, the parent, a fresh empty document, the world
    // context and its persistent level; FolderName defaults to the slot name.
    virtual void Initialize(UObject* WorldContextObject, const FString& SlotName, URZ_SaveLoadObject* InParentSaveLoadObject,
                            const FString& InFolderName);
    // Writes the header record: this object's own SaveGame properties under SaveFileName.
    virtual void WriteHeaderData();
    // The mask of ERZ_ObjectFlag kinds this object saves; 255 saves every kind.
    virtual int32 GetSavedObjectKinds() const;
    // Removes this save from disk: its folder, with its own file and the folders of the save-load
    // objects below it.
    virtual void DeleteSaveFileFromDisk() const;
    // Subclasses write their objects with SaveObjectToJson. Nothing in the base.
    virtual void SaveData() {}
    // Subclasses restore their objects. Nothing in the base.
    virtual void LoadData() {}
    // Checks a document after it was read, before anything of it is applied. The base checks the
    // component records: each named and owned, no two with one owner and one name.
    virtual bool ValidateLoadedData();
    // Checks, before anything of the world changes, that every saved record can be restored: its
    // kind is one kind, its class loads, an existing object is in scope, a placed actor exists, a
    // component has an actor, a plain object an outer chain that ends in the world, a subsystem
    // exists, an actor's listed components are its own, and every value fits the property it goes
    // into (values it cannot hold are reported here and refused when read; an unavailable external
    // reference fails). A record that would fail the load fails it here, with the same text, and
    // nothing is applied. Records that restoring skips (a component the actor no longer has, a
    // subsystem its owner does not create, a placed actor recorded as destroyed) are skipped here too.
    virtual bool CheckRecordsBeforeLoad();
    // The values of a record, checked against the class they will be read into (what the record's
    // restore reads them into): refused values are reported now; false when reading one would fail
    // the load (an external reference that is unavailable), with the failure reported.
    bool CheckRecordValues(const FRZ_SavedObjectEntry& Entry, const UClass* TargetClass);
    // The records an actor's "Components" lists: each owned by the actor and named, as restoring it
    // requires; false with the failure reported otherwise.
    bool CheckActorComponentList(const FRZ_SavedObjectEntry& Entry);
    // Whether the check above covers a record (its class may be null). All records in the base.
    virtual bool IsRecordCheckedBeforeLoad(const FRZ_SavedObjectEntry& Entry, const UClass* SavedClass) const { return true; }
    // Whether an object belongs to this file; out-of-scope objects are referred to by
    // "ExternalObjectGuid" and not written. True in the base.
    virtual bool IsObjectInScope(const UObject* Object) const { return true; }

    // The world of the world context; none (with a warning) when the context is gone.
    UWorld* GetWorld() const override;

    // Saves: collects the objects on the game thread (their GUIDs, the records of objects with a
    // handler, and copies of the other objects' saved values), then builds the document from what was
    // collected, serialises and writes it on a background task; the outcome arrives on the game thread
    // (SaveResultFuture, the subsystem's events). SerializedData is the document from the start of the
    // write; the readers below wait for it to be built when they need it earlier. The file is replaced
    // only by a complete new file; of two saves of one path the one started last stays.
    // One write of an object runs at a time: a Save asked while its write runs collects at once and
    // its write waits for the running one (writes go in the order they were asked). A Save asked while
    // the object collects is refused (logged). The file of a save without a parent lands after those
    // of the saves without a parent whose writes started before its own (they are built side by side).
    void Save();
    // The running write's outcome has arrived (game thread): the next waiting write starts.
    void OnSaveWriteEnded();
    // The next Save's file is written only once Other's running write has ended (at once when none
    // runs): a save that starts other saves (its players' files) makes its own file the last one on
    // disk, so that a process stopped between the writes never leaves a newer file beside older ones.
    // Other is one of this save's children (a save with a parent).
    void WriteAfter(const URZ_SaveLoadObject* Other);
    // A save without a parent lands after every file written below it since its last write (its
    // children's, whenever they were saved) and names them, with those it named before, in its own file ("SaveFiles": each file's
    // path below its folder with the CRC-32 of its bytes), together with the files copied into its
    // folder for it (NoteCopiedSaveFile). A reader takes the folder as one save only while its files
    // are the ones named (CheckSaveFiles), so a process stopped between the files of a save never
    // leaves a folder read as one save that holds files of two.
    void NoteChildWrite(const TSharedPtr<FRZ_SaveWriteSignal>& Signal);
    void NoteCopiedSaveFile(const FString& RelativePath, uint32 Crc);
    static const FString& SaveFileListName();
    // Whether the files a save's file names (its "SaveFiles", read with it) are those in its folder:
    // each there with the bytes named. A player's file (below "ServerPlayerData") that is missing or
    // damaged leaves the folder usable (the player's own load looks for another copy); one that is
    // whole but another than the one named, or any other file missing, damaged or another, does not
    // (OutReason says which and why).
    static bool CheckSaveFiles(const FString& Folder, const TMap<FString, uint32>& Files, FString& OutReason);
    // The files the document read or written last names (empty for a save that names none). A write
    // names them again while they are there, with the files written or copied for it since.
    const TMap<FString, uint32>& GetNamedSaveFiles() const { return NamedSaveFiles; }
    void SetNamedSaveFiles(const TMap<FString, uint32>& Files) { NamedSaveFiles = Files; }

    // The folders of the saves this one continues, newest first (the save a world was loaded from,
    // then the older ones): a file of this save's children that is missing or damaged is looked for
    // there (the players' files, URZ_PlayerSaveComponent::LoadPlayerData). Empty by default.
    void SetSourceSaveFolders(const TArray<FString>& Folders) { SourceSaveFolders = Folders; }
    const TArray<FString>& GetSourceSaveFolders() const { return SourceSaveFolders; }
    // Why the last read of the file failed (empty when it did not): the text the load's failure and
    // its messages carry after the file's path.
    const FString& GetReadFailure() const { return ReadFailure; }
    // Loads: reads and checks the file (once per object), restores the header properties, then lets
    // the subclass restore its objects. Synchronous; the outcome is LoadResult.
    void Load();
    // Reads and checks the file without restoring objects. With a document already held (loaded or
    // saved before) the file is not read again.
    bool LoadSlotFromDisk();
    // Drops the document held, so that the next load reads the file again (another file may lie
    // there now).
    void ResetLoadedDocument();
    // The file the next loads read in place of this save's own (another copy of it); empty: its own.
    void SetReadFilePath(const FString& Path) { ReadFilePathOverride = Path; }
    // While set, a failed load of this object fails this object only, not its parents (whose loads
    // go on as if it had not been asked): its caller deals with it, as a player's load does.
    void SetLoadFailuresStayHere(bool bStay) { bLoadFailuresStayHere = bStay; }
    FString GetReadFilePath() const { return ReadFilePathOverride.IsEmpty() ? GetSaveFilePath() : ReadFilePathOverride; }
    // The file a load of the save file Path would read: Path itself when it is usable, else its
    // backup when Path is damaged and the backup usable; empty when neither is (each reason logged).
    // bOutNotForThisGame tells that Path is whole but this game does not read it (a newer version).
    // A file that names the files of its folder is usable only while they agree (CheckSaveFiles).
    // OutReason, when given, gets why Path itself is not usable.
    static FString FindLoadableFile(const FString& Path, bool* bOutNotForThisGame = nullptr, FString* OutReason = nullptr);
    // Moves the save file Path to "<Path>.damaged" (or the first free "<Path>.damagedN"), where it
    // can still be recovered and no load takes it. The new path; empty when it could not be moved.
    static FString KeepFileAside(const FString& Path);
    // Reads a save file to look at it, bounded as a load reads it: at most MaxBytes, its checksum
    // checked, the checksum and the file list taken out (they are not part of its data). Nothing is
    // restored and no object is touched, so any thread may call it. OutReason says why it is not
    // usable; OutSize is the file's size in bytes.
    enum class EInspectedFile : uint8
    {
        Usable,
        Missing,
        TooLarge,
        Damaged,
    };
    static EInspectedFile ReadSaveFileForInspection(const FString& Path, int64 MaxBytes, TSharedPtr<FJsonObject>& OutDocument, int64& OutSize,
                                                    FString& OutReason);

    // Status.
    bool IsSavePending() const;
    bool DidSaveSucceed() const;
    bool HasLoadCompleted() const { return bLoadCompleted; }
    bool DidLoadSucceed() const { return bLoadCompleted && LoadResult.bSuccess; }
    FString GetOperationError() const;

    // The number of Load calls running for World (0 when none).
    static int32 GetActiveLoadCount(const UWorld* World);
    // Raised on the game thread whenever a world's load count changes.
    static FRZ_OnActiveLoadCountChanged& OnActiveLoadCountChanged();

    // Builds the document at once, on the calling (game) thread: what Save collects, then the
    // document Save's write would build from it, in SerializedData.
    void BuildSaveDocument();

    // Adds Object's record to Document when the settings allow it, it is in scope, its handler does
    // not veto it and its kind is saved; returns the record (the existing one when the object was
    // written before), or null. While a save collects into its own document, the record of an object
    // without a handler stays empty until the document is built from the collected values.
    TSharedPtr<FJsonObject> SaveObjectToJson(UObject* Object, TSharedPtr<FJsonObject> Document);
    // The handler serving Object's class: a cached one (a parent class's serves its subclasses) or a
    // new one from the settings, remembered under the object's class. Null when there is none.
    URZ_SaveLoadHandler* GetHandlerForObject(const UObject* Object);

    // Marks this object and every ancestor failed; each keeps its first error.
    void ReportFailure(const FString& Reason);

    // The live object the registry holds for Guid, or null.
    UObject* FindSavedObject(const FGuid& Guid) const;
    // The object of Guid, restored on demand: a live registered object (its record applied first when
    // this load has not applied it yet), else the object made from the document's record, else null.
    UObject* GuidToObject(const FGuid& Guid);

    // Restores one record into a found, spawned or created object; null when it cannot (the reason is
    // reported with ReportFailure, and the load goes on).
    UObject* StartLoadingObject(const FRZ_SavedObjectEntry& Entry);
    // Restores a known object from the record of Guid.
    void LoadExistingObject(const FGuid& Guid, UObject* Object);
    // Applies an actor's record: its properties, root transform and listed components.
    void LoadActor(AActor* Actor, const FRZ_SavedObjectEntry& Entry);
    // Applies a record to an object: registers it under the saved GUID, reads its properties and
    // replays its replication notifications.
    void LoadUObjectFromJson(UObject* Object, const FRZ_SavedObjectEntry& Entry);
    // The existing subsystem of Class restored from the record; subsystems are never created here.
    UObject* LoadSubsystemFromJson(UClass* Class, const FRZ_SavedObjectEntry& Entry);
    // Applies the record to an existing object at most once per load.
    void RestoreRegisteredObject(UObject* Object, const FGuid& Guid, const TSharedPtr<FJsonObject>& Record);
    // LevelToSerialize when valid, else the persistent level of the world.
    ULevel* GetLoadLevel() const;

    // The top-level rule of the document: a member is a saved record when its name is not the header
    // record, "SaveSystemVersion" or "StructLayouts" (case ignored; skipped silently), parses as a
    // non-zero GUID and holds a JSON object. Anything else is skipped with a warning.
    bool IsSavedObjectEntry(const FString& Name, const TSharedPtr<FJsonValue>& Value, FGuid& OutGuid) const;
    // Every saved record of SerializedData in document order.
    TArray<FRZ_SavedObjectEntry> GetSavedObjectEntries() const;
    // The record filed under Guid (its 32-digit text), or null.
    TSharedPtr<FJsonObject> FindSavedRecord(const FGuid& Guid) const;

    // The compact JSON text of a document ("%.17g" numbers, no white space). False when the document
    // cannot be written.
    static bool SerializeSaveDocument(const TSharedPtr<FJsonObject>& Document, FString& OutText);
    // Writes the text: one byte per character when all are 7-bit, otherwise UTF-16 LE after FF FE.
    // The folder chain is created.
    static bool WriteSaveDocumentFile(const FString& Text, const FString& FilePath);

    // Status and paths.
    bool HasSerializedData() const;
    const FRZ_OperationResult& GetOperationResult() const { return OperationResult; }
    FString GetSaveFileName() const { return SaveFileName; }
    FString GetSaveFileNameWithExtension() const { return SaveFileName + TEXT(".json"); }
    FString GetFolderName() const { return FolderName; }
    // The save directory, then the parents' folders (outermost first), then this object's folder.
    FString GetSaveFolderPath() const;
    FString GetSaveFilePath() const;
    bool ExistsOnDisk() const;
    bool DoesSaveFileExistOnDisk() const { return ExistsOnDisk(); }
    URZ_SaveLoadObject* GetParentSaveLoadObject() const { return ParentSaveLoadObject; }
    void SetFolderName(const FString& InFolderName) { FolderName = InFolderName; }
    void SetLevel(ULevel* InLevel);
    void SetParentSaveLoadObject(URZ_SaveLoadObject* ParentSlot) { ParentSaveLoadObject = ParentSlot; }
    // The game instance of the object's world when it has one, else the object itself; an invalid
    // object or one without a world changes nothing (with a warning).
    void SetWorldContext(UObject* WorldContextObject);

    // Fields (reflected ones first, none saved).
    TObjectPtr<URZ_SaveSubsystem> SaveSubsystem;
    TObjectPtr<URZ_SaveSettings> SaveSettings;
    TObjectPtr<URZ_SaveLoadObject> ParentSaveLoadObject;
    TMap<UClass*, URZ_SaveLoadHandler*> SaveLoadHandlers;
    TWeakObjectPtr<ULevel> LevelToSerialize;
    FRZ_StructLayoutManager StructLayoutManager;
    TSharedPtr<FJsonObject> SerializedData;
    TSet<FGuid> RestoredGuids;
    TWeakObjectPtr<UObject> WorldContext;
    TFuture<FRZ_OperationResult> SaveResultFuture;
    FRZ_OperationResult OperationResult;
    bool bLoadCompleted = false;
    FRZ_OperationResult LoadResult;
    FString SaveFileName;
    FString FolderName;
    // The record whose properties are being read (zero while the header is read), for messages.
    FGuid LoadingRecordGuid;
    // The saved values refused while the current load ran (reported when first met).
    TSet<FRZ_RefusedValue> RefusedValues;
    bool IsLoading() const { return LoadDepth > 0; }

private:
    // Takes out of the document the records of classes the game no longer has (a "Path" that names a
    // class path but loads no class), with the records inside them (their outer chain reaches one),
    // warning once per class: the rest of the document restores. A record without a class path is
    // damage and stays, to be refused by the checks.
    void SkipRecordsOfRemovedClasses();
    // Restores one record (the body of StartLoadingObject, without finishing the work list).
    UObject* RestoreSavedRecord(const FRZ_SavedObjectEntry& Entry);
    // Deep inside other restores, a record's object is only made (with the objects it needs first,
    // its outers) and registered; its record is applied from the work list by the outermost restore.
    UObject* MaterialiseSavedObject(const FGuid& Guid);
    void MaterialiseOne(const FRZ_SavedObjectEntry& Entry);
    void DeferRestore(const FRZ_SavedObjectEntry& Entry);
    void DrainDeferredRestores();
    // The actor a record restores into: the placed one of its name, the singleton of its kind, or a
    // new one spawned with construction deferred. A placed actor recorded as destroyed is destroyed.
    AActor* FindOrSpawnSavedActor(UClass* SavedClass, const FRZ_SavedObjectEntry& Entry, bool& bOutSpawned, bool& bOutDestroyed);
    // The world's singleton of the record's kind (game mode, game state, game session), or null.
    AActor* FindSingletonActor(const TSharedPtr<FJsonObject>& Record) const;

    // Whether the settings let a record be applied to an existing object (CanSaveObject).
    bool IsRestoreAllowed(const UObject* Object) const;
    // The live subsystem of Class a record restores into; null when there is none, with bOutDeclined
    // telling whether its owner chose not to create one (the record is then skipped quietly).
    UObject* FindRestorableSubsystem(UClass* Class, bool& bOutDeclined) const;
    void ReportMissingSubsystem(const UClass* Class);

    // Spawns an actor of Class into the load level at the record's transform, construction deferred.
    AActor* SpawnSavedActor(UClass* Class, const FRZ_SavedObjectEntry& Entry);
    // Whether the world records this placed actor as destroyed (it is then destroyed, not restored).
    bool IsPlacedActorRecordedDestroyed(const AActor* Actor) const;
    // The handler's OnLoaded for a restored object.
    void RunLoadedHook(UObject* Object, const TSharedPtr<FJsonObject>& Record);
    // Calls the notification functions of the saved replicated properties of Object.
    void ReplayReplicationNotifications(UObject* Object);
    // Collects a save on the game thread: resets the outcome, lets the subclass write its objects,
    // then the header record, the struct layouts and the save version. SerializedData becomes the
    // document still to be built from what was collected. Answers the document's member count.
    int32 CollectSaveSnapshot();
    // The record of an object without a handler: its GUIDs, members and saved values, collected for
    // the document build.
    void CollectObjectRecord(UObject* Object, const FGuid& Guid, int32 Kind, const TSharedPtr<FJsonObject>& Record,
                             URZ_SaveSubsystem* Subsystem);
    // The outer's GUID, remembered for the next object with the same outer.
    FGuid OuterGuidOf(UObject* Object, URZ_SaveSubsystem* Subsystem);
    // Builds the document of the last collection when it has not been built yet (waiting when the
    // write is building it).
    void EnsureSaveDocument() const;
    // Starts the background write of the collected document.
    void StartSaveWrite();
    // Whether the slot name is usable as a file name; reports the failure when not.
    bool CheckSaveFileName();
    // Whether every folder step and the file name of the save path are usable names.
    bool CheckSavePath() const;
    enum class ESaveFileState : uint8
    {
        Usable,
        Missing,
        // Unreadable, not JSON, or its checksum does not match: the backup may serve.
        Damaged,
        // Readable but not for this game (too large, a newer or unreadable version).
        Refused,
    };
    // Reads, checks and parses a save file (its checksum, size and version; older versions are
    // upgraded), with the warning that says why it is not usable.
    // OutReason gets that reason; OutFiles the files the document names (its "SaveFiles", taken out
    // of the document).
    ESaveFileState ReadSaveDocument(const FString& Path, TSharedPtr<FJsonObject>& OutDocument, FString* OutReason = nullptr,
                                    TMap<FString, uint32>* OutFiles = nullptr) const;
    // The file list of a read save, and the check of its folder for a save without a parent.
    TMap<FString, uint32> NamedSaveFiles;
    TArray<FString> SourceSaveFolders;
    FString ReadFilePathOverride;
    bool bLoadFailuresStayHere = false;
    FString ReadFailure;
    // The writes of this save's children since its last write, and the files copied into its folder.
    TArray<TSharedPtr<FRZ_SaveWriteSignal>> ChildWriteSignals;
    TMap<FString, uint32> CopiedSaveFiles;

    // GUIDs whose records are being restored now: a reference back to one of them during its own
    // restore yields what the registry holds instead of restoring it a second time.
    TSet<FGuid> LoadingGuids;
    // Per save: the records written into SerializedData by GUID, the path names of the classes met,
    // and the GUID text of the last outer met (most records share their level).
    TMap<FGuid, TSharedPtr<FJsonObject>> WrittenRecords;
    bool bCollecting = false;
    TMap<const UClass*, FString> ClassPathNames;
    const UObject* LastOuter = nullptr;
    FGuid LastOuterGuid;
    bool bLastOuterKnown = false;
    // What the running collection takes; and the document of the last one, until it is built.
    TUniquePtr<FRZ_SaveSnapshot> CollectingSnapshot;
    mutable TSharedPtr<FRZ_PendingSaveDocument> PendingDocument;
    // Classes the settings gave no handler for, during the current save or load.
    TSet<const UClass*> ClassesWithoutHandler;
    // The writes the next write waits for, and the signal of the last write started.
    TArray<TSharedPtr<FRZ_SaveWriteSignal>> WriteAfterSignals;
    TSharedPtr<FRZ_SaveWriteSignal> LastWriteSignal;
    // A write of this object runs; the writes asked meanwhile wait here, in order.
    bool bWriteRunning = false;
    TArray<TW::TMoveOnlyFunction<void()>> WaitingWrites;
    // Rooted by its writes: a save whose object nobody holds any more (a departed player's) still
    // reaches the disk, with the writes waiting behind it, and is told as ended.
    bool bRootedForWrites = false;
    // The document a save replaced; released by its background write, off the game thread.
    TSharedPtr<FJsonObject> ReplacedDocument;
    // Restores running inside one another; past the limit, records go to the work list.
    static constexpr int32 MaxNestedRestores = 32;
    int32 RestoreDepth = 0;
    bool bDrainingRestores = false;
    TArray<FRZ_SavedObjectEntry> DeferredRestores;
    TSet<FGuid> DeferredGuids;
    // Actors spawned from the work list whose construction waits for their record.
    TSet<AActor*> SpawnsToFinish;
    // Loads of this object running now (a handler may start the same object's load again).
    int32 LoadDepth = 0;

    // Records filled inside one another before the rest go to the work list: a chain of references
    // of any length is written without deep recursion. Shallower graphs are written depth first, as
    // the document's order has always been.
    static constexpr int32 MaxNestedRecordFills = 64;
    int32 SaveFillDepth = 0;
    TArray<FRZ_PendingRecordFill> PendingRecordFills;
    // Fills one placed record: its members and saved values (or what the document build takes).
    void FillRecord(const FRZ_PendingRecordFill& Fill);

    // The actor members of a record: transform, owner, name, singleton, components, data.
    void SaveActorMembers(class AActor* Actor, const TSharedPtr<FJsonObject>& Record, const TSharedPtr<FJsonObject>& Document);
};
