/*
 * Gathers objects into a JSON save document keyed by GUID and works out which file the document
 * belongs to. CollectSaveSnapshot copies the state of the objects into a snapshot, and
 * EnsureSaveDocument later turns that snapshot into JSON; the methods here that read the document
 * call it first. Each object enters through SaveObjectToJson, which filters it, looks for a
 * handler and creates its record. FillRecord then fills the record and comes back to
 * SaveObjectToJson for the components of an actor. Failures land in OperationResult and climb the
 * chain of parents.
 */
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveFileWriter.h"

#include "Components/ActorComponent.h"
#include "Dom/JsonBlockPool.h"
#include "Components/SceneComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/FileManager.h"
#include "Logging/StructuredLog.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "RZSaveLoadLog.h"
#include "RZ_JsonUtilities.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveLoadHandler.h"
#include "RZ_SaveLoadObject_Snapshot.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveUtilities.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_OperationResult)
    .Property("bSuccess", &FRZ_OperationResult::bSuccess, CPF_BlueprintVisible)
    .Property("Error", &FRZ_OperationResult::Error, CPF_BlueprintVisible);

// The object links registered here are transient and carry no CPF_SaveGame. WriteHeaderData asks
// for CPF_SaveGame properties, so a property added here needs that flag if it is to be part of the
// header record.
IMPLEMENT_CLASS(URZ_SaveLoadObject)
    .Property("SaveSubsystem", &ThisClass::SaveSubsystem, CPF_Transient)
    .Property("SaveSettings", &ThisClass::SaveSettings, CPF_Transient)
    .Property("ParentSaveLoadObject", &ThisClass::ParentSaveLoadObject, CPF_Transient)
    .Property("SaveLoadHandlers", &ThisClass::SaveLoadHandlers, CPF_Transient)
    .Property("LevelToSerialize", &ThisClass::LevelToSerialize, CPF_Transient)
    .Function("Save", &ThisClass::Save, FUNC_BlueprintCallable)
    .Function("Load", &ThisClass::Load, FUNC_BlueprintCallable)
    .Function("LoadSlotFromDisk", &ThisClass::LoadSlotFromDisk, FUNC_BlueprintCallable)
    .Function("DeleteSaveFileFromDisk", &ThisClass::DeleteSaveFileFromDisk, FUNC_BlueprintCallable | FUNC_Const)
    .Function("IsSavePending", &ThisClass::IsSavePending, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("DidSaveSucceed", &ThisClass::DidSaveSucceed, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("HasLoadCompleted", &ThisClass::HasLoadCompleted, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("DidLoadSucceed", &ThisClass::DidLoadSucceed, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetOperationError", &ThisClass::GetOperationError, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("ReportFailure", &ThisClass::ReportFailure, FUNC_BlueprintCallable, {{TEXT("Reason")}})
    .Function("HasSerializedData", &ThisClass::HasSerializedData, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("ExistsOnDisk", &ThisClass::ExistsOnDisk, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("DoesSaveFileExistOnDisk", &ThisClass::DoesSaveFileExistOnDisk, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetSaveFileName", &ThisClass::GetSaveFileName, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetSaveFileNameWithExtension", &ThisClass::GetSaveFileNameWithExtension, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetFolderName", &ThisClass::GetFolderName, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetSaveFolderPath", &ThisClass::GetSaveFolderPath, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetSaveFilePath", &ThisClass::GetSaveFilePath, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetParentSaveLoadObject", &ThisClass::GetParentSaveLoadObject, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetFolderName", &ThisClass::SetFolderName, FUNC_BlueprintCallable, {{TEXT("InFolderName")}})
    .Function("SetLevel", &ThisClass::SetLevel, FUNC_BlueprintCallable, {{TEXT("InLevel")}})
    .Function("SetParentSaveLoadObject", &ThisClass::SetParentSaveLoadObject, FUNC_BlueprintCallable, {{TEXT("ParentSlot")}})
    .Function("SetWorldContext", &ThisClass::SetWorldContext, FUNC_BlueprintCallable, {{TEXT("WorldContextObject")}});

namespace
{
// An object marked as garbage still has a non-null pointer until it is collected, hence both
// tests.
bool IsValidObject(const UObject* Object)
{
    return Object && !Object->IsGarbage();
}

// Shared by the code that writes the version and by IsSavedObjectEntry, which must recognise the
// same name to keep the version from being taken for a broken record.
const FString& SaveSystemVersionName()
{
    static const FString Name(TEXT("SaveSystemVersion"));
    return Name;
}

// Folder and slot names may come from players (world names, typed slot names). A folder name may
// hold several folders ("LocalPlayerData/Session"), but never climbs out of the save directory:
// empty, "." and ".." steps are dropped, as is a leading separator.
FString SafeFolderPart(const FString& Part)
{
    // Backslashes are unified first, so that "..\Maps" is split into steps just like "../Maps".
    FString Normalized = Part.Replace(TEXT("\\"), TEXT("/"));
    TArray<FString> Steps;
    // Passing true drops empty steps. "/Maps/./Cave//../A" becomes the steps Maps, ".", Cave, ".."
    // and A, and the result is "Maps/Cave/A": a ".." is left out, it does not remove the step
    // before it.
    Normalized.ParseIntoArray(Steps, TEXT("/"), true);
    FString Result;
    for (const FString& Step : Steps)
    {
        if (Step == TEXT(".") || Step == TEXT("..")) continue;
        Result = Result.IsEmpty() ? Step : Result + TEXT("/") + Step;
    }
    // Any change is logged, even a harmless one such as "Maps/" becoming "Maps", because the
    // folder on disk then differs from the name that was asked for.
    if (!Result.Equals(Part, ESearchCase::CaseSensitive))
    {
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("Save folder name '%s' is used as '%s': it may not leave the save directory."), *Part, *Result);
    }
    return Result;
}

// A slot name is one file name: separators become underscores.
FString SafeFileName(const FString& Name)
{
    FString Result = Name.Replace(TEXT("/"), TEXT("_")).Replace(TEXT("\\"), TEXT("_"));
    // These two names hold no separator, so the replacement above leaves them as they are; "."
    // becomes "_" and ".." becomes "__". Other names keep their dots, as in "v1.2".
    if (Result == TEXT("..") || Result == TEXT("."))
    {
        Result = Result.Replace(TEXT("."), TEXT("_"));
    }
    if (!Result.Equals(Name, ESearchCase::CaseSensitive))
    {
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("Save file name '%s' is used as '%s': it may not name a folder."), *Name, *Result);
    }
    return Result;
}
}

// An empty reason is replaced by a general text, so a failed result made here has a message to
// show.
FRZ_OperationResult FRZ_OperationResult::Failure(const FString& Reason)
{
    FRZ_OperationResult Result;
    Result.bSuccess = false;
    Result.Error = Reason.IsEmpty() ? FString(TEXT("Save operation failed.")) : Reason;
    return Result;
}

URZ_SaveLoadObject::URZ_SaveLoadObject() = default;
URZ_SaveLoadObject::~URZ_SaveLoadObject() = default;

// The order matters: the slot name is set before the world is looked up, because the warning in
// GetWorld prints it, and the world context is set before GetWorld is called, because GetWorld
// relies on it. The document starts empty, so HasSerializedData is false until something is saved
// or loaded.
void URZ_SaveLoadObject::Initialize(UObject* WorldContextObject, const FString& SlotName, URZ_SaveLoadObject* InParentSaveLoadObject,
                                    const FString& InFolderName)
{
    SaveSettings = GetMutableDefault<URZ_SaveSettings>();
    SaveSubsystem = URZ_SaveSubsystem::Get();
    SaveFileName = SlotName;
    ParentSaveLoadObject = InParentSaveLoadObject;
    SerializedData = MakeShared<FJsonObject>();
    SetWorldContext(WorldContextObject);
    // Without a world there is no persistent level to take; the level stays unset.
    if (WorldContext.IsValid())
    {
        if (UWorld* World = GetWorld())
        {
            LevelToSerialize = World->PersistentLevel.Get();
        }
    }
    // Without a folder name the slot gets a folder of its own name: slot "A" without a parent ends
    // up in "A/A.json" below the save directory. GetSlotSaveFilePath relies on the same default.
    FolderName = InFolderName.IsEmpty() ? SlotName : InFolderName;
}

// An object that is invalid or has no valid world leaves the earlier context in place; the call
// only logs a warning.
void URZ_SaveLoadObject::SetWorldContext(UObject* WorldContextObject)
{
    if (!IsValidObject(WorldContextObject))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "SetWorldContext called with an invalid WorldContextObject.");
        return;
    }
    UWorld* World = WorldContextObject->GetWorld();
    if (!IsValidObject(World))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "SetWorldContext: The provided WorldContextObject does not have a valid world.");
        return;
    }
    UGameInstance* GameInstance = World->GetGameInstance();
    if (IsValidObject(GameInstance))
    {
        // The game instance is preferred because it outlives a change of map, whereas an actor or
        // a world passed in would go away with its map and leave this object without a world.
        WorldContext = GameInstance;
    }
    else
    {
        WorldContext = WorldContextObject;
    }
}

UWorld* URZ_SaveLoadObject::GetWorld() const
{
    if (UObject* Context = WorldContext.Get())
    {
        return Context->GetWorld();
    }
    // Class defaults and archetypes never belong to a world, so null is normal for them and is not
    // logged.
    if (!HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject))
    {
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("%s (%s) has no valid world context; it has no world."), *GetName(), *SaveFileName);
    }
    return nullptr;
}

void URZ_SaveLoadObject::SetLevel(ULevel* InLevel)
{
    LevelToSerialize = InLevel;
}

// SaveAll switches off the test by kind in SaveObjectToJson; any other value is used there as a
// mask of the kinds to keep.
int32 URZ_SaveLoadObject::GetSavedObjectKinds() const
{
    return static_cast<int32>(ERZ_ObjectFlag::SaveAll);
}

// Stores this object's own CPF_SaveGame properties in a member named after the slot.
// IsSavedObjectEntry skips a member of that name, so both must go on using SaveFileName.
void URZ_SaveLoadObject::WriteHeaderData()
{
    if (!SerializedData)
    {
        return;
    }
    TSharedPtr<FJsonObject> Header = MakeShared<FJsonObject>();
    SerializedData->SetObjectField(SaveFileName, Header);
    FRZ_JsonUtilities::SaveStructToJson(GetClass(), this, Header, this, CPF_SaveGame);
}

void URZ_SaveLoadObject::BuildSaveDocument()
{
    CollectSaveSnapshot();
    EnsureSaveDocument();
}

// First half of a save: copies what is to be saved and leaves the building of the JSON to
// EnsureSaveDocument or the write. Returns how many top-level members the finished document will
// have, not counting a checksum added by the writer.
int32 URZ_SaveLoadObject::CollectSaveSnapshot()
{
    OperationResult = FRZ_OperationResult::Success();
    // Releasing a large document takes long; the background write does it. A document still being
    // built belongs to its write, which finishes it.
    ReplacedDocument = MoveTemp(SerializedData);
    PendingDocument.reset();
    CollectingSnapshot = MakeUnique<FRZ_SaveSnapshot>(CPF_SaveGame);
    // While collecting, SerializedData takes what is written after the records: the header record,
    // the struct layouts and the save version.
    SerializedData = CollectingSnapshot->Tail;
    // These look-ups hold only for one save. Handlers, class paths and outer GUIDs are asked for
    // afresh, so nothing found during an earlier save, such as a pointer to an object that has
    // since gone, is used again.
    ClassesWithoutHandler.Empty();
    ClassPathNames.Empty();
    LastOuter = nullptr;
    bLastOuterKnown = false;
    StructLayoutManager.BeginSave();
    // The flag is up only around SaveData. It makes SaveObjectToJson look records up by GUID and
    // put them into the snapshot, so it has to be down again before the header is written.
    bCollecting = true;
    SaveData();
    bCollecting = false;
    // The snapshot holds the records; the look-up only lived for the collection.
    WrittenRecords.Empty();
    WriteHeaderData();
    // Must follow SaveData, because CaptureValues is handed the layout manager for each record it
    // copies; layouts written earlier would miss those met later.
    StructLayoutManager.WriteToJson(SerializedData);
    const URZ_SaveSettings* Settings = SaveSettings ? SaveSettings.Get() : URZ_SaveSettings::Get();
    // A version of -1 marks a save made without settings.
    const int32 Version = Settings ? Settings->GetCurrentSaveVersion().Version : -1;
    SerializedData->SetNumberField(SaveSystemVersionName(), static_cast<double>(Version));

    // Counted before the snapshot is moved away and SerializedData is replaced. With 40 records
    // and 3 members in the tail the result is 43.
    const int32 NumMembers = CollectingSnapshot->NumRecords() + SerializedData->Values.Num();
    TSharedPtr<FJsonObject> Document = TW::Json::MakeJsonShared<FJsonObject>();
    // From here on the snapshot belongs to the pending document. SerializedData points to the same
    // JSON object that the pending one will fill, so it looks empty until Build has run, and
    // readers must call EnsureSaveDocument first.
    PendingDocument = MakeShared<FRZ_PendingSaveDocument>(Document, MoveTemp(CollectingSnapshot));
    SerializedData = MoveTemp(Document);
    return NumMembers;
}

// Finishes a document that is still pending and does nothing otherwise, so it can be called before
// each read. It is const because it changes only how the content is held, not what it is. The
// first call after a collection pays for the whole build.
void URZ_SaveLoadObject::EnsureSaveDocument() const
{
    if (!PendingDocument)
    {
        return;
    }
    PendingDocument->Build();
    // The copied types are no longer needed once the document is built; released here, on the
    // game thread.
    PendingDocument->TakeTypeKeeper().reset();
    PendingDocument.reset();
}

// Remembers the last outer, which saves a look-up when objects with the same outer are saved in a
// row, such as the components of one actor.
FGuid URZ_SaveLoadObject::OuterGuidOf(UObject* Object, URZ_SaveSubsystem* Subsystem)
{
    UObject* Outer = Object->GetOuter();
    // A null LastOuter may mean "nothing remembered yet" or "the last object had no outer"; the
    // flag tells the two apart.
    if (Outer != LastOuter || !bLastOuterKnown)
    {
        LastOuter = Outer;
        LastOuterGuid = Subsystem->FindOrAddGuidByObject(Outer);
        bLastOuterKnown = true;
    }
    return LastOuterGuid;
}

// Returns the record of the object, or null if the object is not to be saved. An object reached
// twice, for instance as a component and through a reference, gets the record made the first time.
// A returned record may still be empty when it is being filled further up the stack or waits on
// the work list, so callers should use it just as a sign that the object is part of the save.
TSharedPtr<FJsonObject> URZ_SaveLoadObject::SaveObjectToJson(UObject* Object, TSharedPtr<FJsonObject> Document)
{
    if (!Document || !IsValidObject(Object))
    {
        return nullptr;
    }
    const URZ_SaveSettings* Settings = SaveSettings ? SaveSettings.Get() : URZ_SaveSettings::Get();
    // Tested before a GUID is asked for, so an object rejected here does not get one from this
    // call.
    if (!Settings || !Settings->CanSaveObject(Object) || !IsObjectInScope(Object))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Verbose, "SaveObjectToJson: Object of class {0} cannot be saved.", Object->GetClass()->GetName());
        return nullptr;
    }
    URZ_SaveSubsystem* Subsystem = SaveSubsystem ? SaveSubsystem.Get() : URZ_SaveSubsystem::Get();
    if (!Subsystem)
    {
        ReportFailure(TEXT("SaveObjectToJson: no save subsystem."));
        return nullptr;
    }
    const FGuid Guid = Subsystem->FindOrAddGuidByObject(Object);
    // Records of a collecting save's own document (the one it handed to SaveData) are found by GUID;
    // another document is searched by name and its records are built here, complete.
    const bool bOwnDocument = bCollecting && CollectingSnapshot && Document == CollectingSnapshot->Tail;
    if (bOwnDocument)
    {
        if (const TSharedPtr<FJsonObject>* Written = WrittenRecords.Find(Guid))
        {
            return *Written;
        }
    }
    else
    {
        const TSharedPtr<FJsonObject>* Existing = nullptr;
        if (Document->TryGetObjectField(RZ_SaveUtilities::GuidToSaveText(Guid), Existing) && Existing && *Existing)
        {
            return *Existing;
        }
    }

    URZ_SaveLoadHandler* Handler = GetHandlerForObject(Object);
    const bool bHasHandler = IsValidObject(Handler);
    // The handler is asked before the record is created; a refusal therefore leaves no empty
    // record behind, and the object is asked about again the next time it is reached.
    if (bHasHandler && !Handler->CanSave(Object))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Verbose, "SaveObjectToJson: Handler prevented saving object of class {0}.", Object->GetClass()->GetName());
        return nullptr;
    }

    const ERZ_ObjectFlag Kind = RZ_SaveUtilities::GetObjectType(Object);
    const int32 SavedKinds = GetSavedObjectKinds();
    if (SavedKinds != static_cast<int32>(ERZ_ObjectFlag::SaveAll) && !RZ_HasAnyObjectFlag(SavedKinds, Kind))
    {
        return nullptr;
    }

    // The record is known before its members are filled, so that a reference back to it finds it.
    TSharedPtr<FJsonObject> Record = TW::Json::MakeJsonShared<FJsonObject>();
    if (bOwnDocument)
    {
        WrittenRecords.Add(Guid, Record);
    }
    else
    {
        Document->SetObjectField(RZ_SaveUtilities::GuidToSaveText(Guid), Record);
    }
    FRZ_PendingRecordFill Fill{Object, Guid, static_cast<int32>(Kind), Record, Document, bHasHandler ? Handler : nullptr, bOwnDocument};
    // SaveFillDepth counts the fills now on the stack. With a limit of 3 and a chain A, B, C, D,
    // the first three are filled at depths 0, 1 and 2; D is reached at depth 3 and goes on the
    // list.
    if (SaveFillDepth >= MaxNestedRecordFills)
    {
        // Deep reference chains are filled from the work list, not on the stack.
        PendingRecordFills.Add(MoveTemp(Fill));
        return Record;
    }
    FillRecord(Fill);
    if (SaveFillDepth == 0)
    {
        // The outermost fill finishes what deeper ones left on the work list.
        for (int32 Index = 0; Index < PendingRecordFills.Num(); ++Index)
        {
            // Taken as a copy and by index: filling it may append to the list, which can move its
            // elements and would leave a reference or an iterator dangling.
            const FRZ_PendingRecordFill Next = PendingRecordFills[Index];
            FillRecord(Next);
        }
        PendingRecordFills.Empty();
    }
    return Record;
}

// Fills one record in one of two ways. In a collecting save, an object without a handler is copied
// into the snapshot and becomes JSON later; objects with a handler, and those of another document,
// are written as JSON at once. A change to what is stored has to be made on both ways.
void URZ_SaveLoadObject::FillRecord(const FRZ_PendingRecordFill& Fill)
{
    // Counts this fill for as long as the function runs, the early returns included. A missed
    // decrement would keep the depth above 0, and the work list would never be emptied.
    struct FDepth
    {
        int32& Depth;
        explicit FDepth(int32& In) : Depth(In) { ++Depth; }
        ~FDepth() { --Depth; }
    } Depth(SaveFillDepth);
    UObject* Object = Fill.Object;
    const FGuid& Guid = Fill.Guid;
    const TSharedPtr<FJsonObject>& Record = Fill.Record;
    const TSharedPtr<FJsonObject>& Document = Fill.Document;
    URZ_SaveLoadHandler* Handler = Fill.Handler;
    const bool bHasHandler = Handler != nullptr;
    const ERZ_ObjectFlag Kind = static_cast<ERZ_ObjectFlag>(Fill.Kind);
    URZ_SaveSubsystem* Subsystem = SaveSubsystem ? SaveSubsystem.Get() : URZ_SaveSubsystem::Get();
    // Tested again because the fill may have waited on the work list since SaveObjectToJson
    // checked the object. The record then stays as it is.
    if (!IsValidObject(Object) || !Subsystem)
    {
        return;
    }
    if (Fill.bOwnDocument)
    {
        if (!bHasHandler)
        {
            CollectObjectRecord(Object, Guid, Fill.Kind, Record, Subsystem);
            return;
        }
        // A handler sees and may change its object's record: that record is built here, complete.
        CollectingSnapshot->AddRecord(Guid, Record, false);
    }
    Record->SetNumberField(RZ_SaveLoadFieldNames::Type, static_cast<double>(static_cast<int32>(Kind)));
    const UClass* ObjectClass = Object->GetClass();
    // Path names are built once per class and save. The pointer leads into the map, which a nested
    // save may grow, so it is used up before any members are saved.
    const FString* ClassPath = ClassPathNames.Find(ObjectClass);
    if (!ClassPath)
    {
        ClassPath = &ClassPathNames.Add(ObjectClass, ObjectClass->GetPathName());
    }
    Record->SetStringField(RZ_SaveLoadFieldNames::Path, *ClassPath);
    Record->SetStringField(RZ_SaveLoadFieldNames::Outer, RZ_SaveUtilities::GuidToSaveText(OuterGuidOf(Object, Subsystem)));

    if (bHasHandler)
    {
        // Runs before the members are read, so what the handler changes on the object still
        // reaches the record. OnSaved runs after them and sees the values written here.
        Handler->PrepareSave(Object, Record);
    }

    if (AActor* Actor = Cast<AActor>(Object))
    {
        SaveActorMembers(Actor, Record, Document);
    }
    else
    {
        // Components are stored with their name, other objects only with a mark if they can be
        // replicated. Actors have their own rules in SaveActorMembers.
        if (Object->IsA<UActorComponent>())
        {
            Record->SetStringField(RZ_SaveLoadFieldNames::Name, Object->GetName());
        }
        else if (Object->IsSupportedForNetworking())
        {
            Record->SetBoolField(RZ_SaveLoadFieldNames::ReplicatedObject, true);
        }
        FRZ_JsonUtilities::SaveStructToJson(Object->GetClass(), Object, Record, this, CPF_SaveGame);
    }

    if (bHasHandler)
    {
        Handler->OnSaved(Object, Record);
    }
}

// Snapshot counterpart of the direct JSON path in FillRecord and SaveActorMembers: it notes the
// same facts about the object as plain values. The entry is added before the components are saved,
// so an actor comes ahead of components first reached through it; an actor at index 5 has its
// first such component at index 6.
void URZ_SaveLoadObject::CollectObjectRecord(UObject* Object, const FGuid& Guid, int32 Kind, const TSharedPtr<FJsonObject>& Record,
                                             URZ_SaveSubsystem* Subsystem)
{
    FRZ_SaveSnapshot& Snapshot = *CollectingSnapshot;
    // Records are added while this one is collected (components, referenced objects): it is found
    // again by its index.
    const int32 Index = Snapshot.NumRecords();
    {
        FRZ_RecordSnapshot& Entry = Snapshot.AddRecord(Guid, Record, true);
        Entry.Kind = Kind;
        Entry.ClassPathIndex = Snapshot.FindOrAddClassPath(Object->GetClass());
        Entry.OuterGuid = OuterGuidOf(Object, Subsystem);
    }

    AActor* Actor = Cast<AActor>(Object);
    if (!Actor)
    {
        FRZ_RecordSnapshot& Entry = Snapshot.GetRecord(Index);
        if (Object->IsA<UActorComponent>())
        {
            Entry.bHasName = true;
            Entry.Name = Object->GetName();
        }
        else if (Object->IsSupportedForNetworking())
        {
            Entry.bReplicatedObject = true;
        }
        Snapshot.CaptureValues(Index, Object->GetClass(), Object, this, StructLayoutManager);
        return;
    }

    {
        FRZ_RecordSnapshot& Entry = Snapshot.GetRecord(Index);
        Entry.bActor = true;
        if (USceneComponent* Root = Actor->GetRootComponent())
        {
            // A root that is being destroyed costs the actor just its transform; the rest is still
            // saved.
            if (Root->IsGarbage())
            {
                UE_LOGFMT(LogRZ_SaveLoad, Warning, "RZ_SaveUtilities::SaveTransform: Component is not valid");
            }
            else
            {
                Entry.bHasTransform = true;
                // The values are relative to the attach parent, not to the world, and must be
                // applied the same way.
                Entry.Location = Root->GetRelativeLocation();
                Entry.Rotation = Root->GetRelativeRotation();
                Entry.Scale = Root->GetRelativeScale3D();
            }
        }
        AActor* Owner = Actor->GetOwner();
        const URZ_SaveSettings* Settings = SaveSettings ? SaveSettings.Get() : URZ_SaveSettings::Get();
        // An owner that is a template, transient or excluded by the settings would have no record
        // to point to, so it is not mentioned. Only its GUID is noted; the owner itself is not
        // saved from here.
        if (IsValidObject(Owner) && !Owner->HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject | RF_Transient) && Settings &&
            Settings->CanSaveObject(Owner))
        {
            Entry.bHasOwner = true;
            Entry.OwnerGuid = Subsystem->FindOrAddGuidByObject(Owner);
        }
        // Actors loaded with the level keep their name from run to run, while the names of spawned
        // actors can differ, so only the former have it stored.
        if (Actor->IsNetStartupActor())
        {
            Entry.bHasName = true;
            Entry.Name = Actor->GetName();
        }
        Entry.bSingleton = RZ_HasAnyObjectFlag(static_cast<int32>(ERZ_ObjectFlag::Singleton), static_cast<ERZ_ObjectFlag>(Kind));
    }

    if (!Actor->GetComponents().IsEmpty())
    {
        TArray<FGuid> ComponentGuids;
        // A copy: saving a component may not change the actor's set, but the walk must not depend on it.
        const TArray<TObjectPtr<UActorComponent>> Components = Actor->GetComponents();
        for (UActorComponent* Component : Components)
        {
            if (!Component)
            {
                continue;
            }
            // Listed only if the component has a record, whether new or from an earlier visit, so
            // the list holds no GUID of a component that was refused.
            if (SaveObjectToJson(Component, Snapshot.Tail))
            {
                ComponentGuids.Add(Subsystem->FindOrAddGuidByObject(Component));
            }
            else
            {
                UE_LOGFMT(LogRZ_SaveLoad, Verbose, "Skipped to save component of class {0}", Component->GetClass()->GetName());
            }
        }
        Snapshot.GetRecord(Index).ComponentGuids = MoveTemp(ComponentGuids);
    }

    // Comes after the components, so a property that refers to one of them finds its record
    // already there.
    Snapshot.CaptureValues(Index, Actor->GetClass(), Actor, this, StructLayoutManager);
}

// Writes the facts of an actor as JSON at once, for actors with a handler or in another document.
// The fields match those that CollectObjectRecord notes; keep the two in step, or an actor's
// record would differ depending on whether it has a handler.
void URZ_SaveLoadObject::SaveActorMembers(AActor* Actor, const TSharedPtr<FJsonObject>& Record, const TSharedPtr<FJsonObject>& Document)
{
    if (USceneComponent* Root = Actor->GetRootComponent())
    {
        if (Root->IsGarbage())
        {
            UE_LOGFMT(LogRZ_SaveLoad, Warning, "RZ_SaveUtilities::SaveTransform: Component is not valid");
        }
        else
        {
            Record->SetStringField(RZ_SaveLoadFieldNames::Transform,
                                   RZ_SaveUtilities::TransformToSaveText(Root->GetRelativeLocation(), Root->GetRelativeRotation(),
                                                                         Root->GetRelativeScale3D()));
        }
    }

    AActor* Owner = Actor->GetOwner();
    const URZ_SaveSettings* Settings = SaveSettings ? SaveSettings.Get() : URZ_SaveSettings::Get();
    if (IsValidObject(Owner) && !Owner->HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject | RF_Transient) && Settings &&
        Settings->CanSaveObject(Owner))
    {
        URZ_SaveSubsystem* Subsystem = SaveSubsystem ? SaveSubsystem.Get() : URZ_SaveSubsystem::Get();
        Record->SetStringField(RZ_SaveLoadFieldNames::Owner, RZ_SaveUtilities::GuidToSaveText(Subsystem->FindOrAddGuidByObject(Owner)));
    }

    if (Actor->IsNetStartupActor())
    {
        Record->SetStringField(RZ_SaveLoadFieldNames::Name, Actor->GetName());
    }

    if (RZ_HasAnyObjectFlag(static_cast<int32>(ERZ_ObjectFlag::Singleton), RZ_SaveUtilities::GetObjectType(Actor)))
    {
        Record->SetBoolField(RZ_SaveLoadFieldNames::Singleton, true);
    }

    TArray<TSharedPtr<FJsonValue>> ComponentGuids;
    // A copy: saving a component may not change the actor's set, but the walk must not depend on it.
    const TArray<TObjectPtr<UActorComponent>> Components = Actor->GetComponents();
    for (UActorComponent* Component : Components)
    {
        if (!Component)
        {
            continue;
        }
        if (SaveObjectToJson(Component, Document))
        {
            URZ_SaveSubsystem* Subsystem = SaveSubsystem ? SaveSubsystem.Get() : URZ_SaveSubsystem::Get();
            ComponentGuids.Add(MakeShared<FJsonValueString>(RZ_SaveUtilities::GuidToSaveText(Subsystem->FindOrAddGuidByObject(Component))));
        }
        else
        {
            UE_LOGFMT(LogRZ_SaveLoad, Verbose, "Skipped to save component of class {0}", Component->GetClass()->GetName());
        }
    }
    // Without saved components the field is left out, so whoever reads a record must take a
    // missing field as an empty list.
    if (!ComponentGuids.IsEmpty())
    {
        Record->SetArrayField(RZ_SaveLoadFieldNames::Components, ComponentGuids);
    }

    FRZ_JsonUtilities::SaveStructToJson(Actor->GetClass(), Actor, Record, this, CPF_SaveGame);
}

// Looks first among the handlers already in use, then asks the settings, and remembers either
// answer. Null means that the object is saved without a handler.
URZ_SaveLoadHandler* URZ_SaveLoadObject::GetHandlerForObject(const UObject* Object)
{
    if (!IsValidObject(Object))
    {
        return nullptr;
    }
    UClass* ObjectClass = Object->GetClass();
    for (const auto& Pair : SaveLoadHandlers)
    {
        // A handler kept for a class also serves its subclasses, and the first match in the map
        // wins. ClassesWithoutHandler, in contrast, holds just the exact class.
        if (Pair.Key && ObjectClass->IsChildOf(Pair.Key) && IsValidObject(Pair.Value))
        {
            return Pair.Value;
        }
    }
    if (ClassesWithoutHandler.Contains(ObjectClass))
    {
        return nullptr;
    }
    const URZ_SaveSettings* Settings = SaveSettings ? SaveSettings.Get() : URZ_SaveSettings::Get();
    URZ_SaveLoadHandler* Handler = Settings ? Settings->GetSaveLoadHandler(this, Object) : nullptr;
    if (Handler)
    {
        SaveLoadHandlers.Add(ObjectClass, Handler);
    }
    else
    {
        // Asked again at the next save or load, not for every object of the class.
        ClassesWithoutHandler.Add(ObjectClass);
    }
    return Handler;
}

// Records a failure here and on the parents, so that the outcome of a parent covers its children.
void URZ_SaveLoadObject::ReportFailure(const FString& Reason)
{
    const FRZ_OperationResult Failure = FRZ_OperationResult::Failure(Reason);
    // A parent chain is a tree walked upwards; a cycle set up by mistake stops at its first repeat.
    TSet<const URZ_SaveLoadObject*> Visited;
    for (URZ_SaveLoadObject* Current = this; IsValidObject(Current) && !Visited.Contains(Current); Current = Current->ParentSaveLoadObject)
    {
        Visited.Add(Current);
        // The first failure stays: if "A" is reported and then "B", the error remains "A". A
        // parent that has already failed likewise keeps its own reason, but the walk goes on above
        // it.
        if (Current->OperationResult.bSuccess)
        {
            Current->OperationResult = Failure;
        }
        // A load whose failure its caller handles leaves the parents' outcome alone.
        if (Current == this && bLoadFailuresStayHere && IsLoading()) break;
    }
}

// Only looks the object up; null if the GUID is invalid or there is no subsystem.
UObject* URZ_SaveLoadObject::FindSavedObject(const FGuid& Guid) const
{
    URZ_SaveSubsystem* Subsystem = SaveSubsystem ? SaveSubsystem.Get() : URZ_SaveSubsystem::Get();
    return Subsystem && Guid.IsValid() ? Subsystem->GetObjectByGuid(Guid) : nullptr;
}

// Tells the record of an object from the other top-level members. OutGuid is valid only when the
// result is true.
bool URZ_SaveLoadObject::IsSavedObjectEntry(const FString& Name, const TSharedPtr<FJsonValue>& Value, FGuid& OutGuid) const
{
    OutGuid = FGuid();
    // The reserved names are tested before the GUID is parsed, so they pass without a warning, and
    // a slot whose own name reads as a GUID does not have its header taken for an object.
    if (Name.Equals(SaveFileName, ESearchCase::IgnoreCase) || Name.Equals(SaveSystemVersionName(), ESearchCase::IgnoreCase) ||
        Name.Equals(RZ_SaveLoadFieldNames::StructLayouts, ESearchCase::IgnoreCase) ||
        Name.Equals(RZ_SaveFileWriter::ChecksumMemberName(), ESearchCase::IgnoreCase))
    {
        return false;
    }
    FGuid Parsed;
    if (FGuid::Parse(Name, Parsed) && Parsed.IsValid() && Value && Value->Type == EJson::Object && Value->AsObject())
    {
        OutGuid = Parsed;
        return true;
    }
    UE_LOG(LogRZ_SaveLoad, Warning, TEXT("Skipping malformed saved object '%s' in %s; expected a valid GUID and JSON object."), *Name,
           *GetSaveFilePath());
    return false;
}

// The entries share their records with the document, so a change made through an entry changes the
// document as well. Malformed members are left out with a warning.
TArray<FRZ_SavedObjectEntry> URZ_SaveLoadObject::GetSavedObjectEntries() const
{
    TArray<FRZ_SavedObjectEntry> Entries;
    EnsureSaveDocument();
    if (!SerializedData)
    {
        return Entries;
    }
    for (const FJsonObjectMember& Member : SerializedData->Values)
    {
        FGuid Guid;
        if (IsSavedObjectEntry(Member.Key, Member.Value, Guid))
        {
            Entries.Add(FRZ_SavedObjectEntry{Guid, Member.Value->AsObject()});
        }
    }
    return Entries;
}

// Gives null for an unknown or invalid GUID. The key must be made by GuidToSaveText, as it is when
// records are stored, since another spelling of the same GUID would not be found.
TSharedPtr<FJsonObject> URZ_SaveLoadObject::FindSavedRecord(const FGuid& Guid) const
{
    EnsureSaveDocument();
    if (!SerializedData || !Guid.IsValid())
    {
        return nullptr;
    }
    const TSharedPtr<FJsonObject>* Record = nullptr;
    if (SerializedData->TryGetObjectField(RZ_SaveUtilities::GuidToSaveText(Guid), Record) && Record)
    {
        return *Record;
    }
    return nullptr;
}

// Turns a document into JSON text without extra white space. It takes the old checksum out of the
// document passed in, not out of a copy. OutText is emptied first, so a null document gives false
// and no text.
bool URZ_SaveLoadObject::SerializeSaveDocument(const TSharedPtr<FJsonObject>& Document, FString& OutText)
{
    OutText.Reset();
    if (!Document)
    {
        return false;
    }
    // A checksum read with a document belongs to the file it came from; the writer adds a fresh one.
    Document->RemoveField(RZ_SaveFileWriter::ChecksumMemberName());
    TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer =
        TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&OutText);
    return FJsonSerializer::Serialize(Document, Writer);
}

// AutoDetect picks the encoding from the text, so a reader must not count on a fixed one.
bool URZ_SaveLoadObject::WriteSaveDocumentFile(const FString& Text, const FString& FilePath)
{
    return FFileHelper::SaveStringToFile(Text, *FilePath, FFileHelper::EEncodingOptions::AutoDetect);
}

// A pending document is built first, as it would otherwise seem empty right after a collection.
bool URZ_SaveLoadObject::HasSerializedData() const
{
    EnsureSaveDocument();
    return SerializedData && SerializedData->Values.Num() > 0;
}

// Joins the save directory, the folders of all parents from the topmost down, and this object's
// own folder. With a parent folder "World" and an own folder "Player" the path ends in
// "World/Player".
FString URZ_SaveLoadObject::GetSaveFolderPath() const
{
    TArray<FString> Parts;
    TSet<const URZ_SaveLoadObject*> Visited;
    Visited.Add(this);
    // Starting with this object in Visited ends the walk if the parents lead back to it, so a
    // cycle cannot loop forever.
    for (const URZ_SaveLoadObject* Parent = ParentSaveLoadObject; IsValidObject(Parent) && !Visited.Contains(Parent);
         Parent = Parent->ParentSaveLoadObject)
    {
        Visited.Add(Parent);
        const FString Part = SafeFolderPart(Parent->FolderName);
        if (!Part.IsEmpty())
        {
            // The walk meets the nearest parent first, so each further one goes in front.
            Parts.Insert(Part, 0);
        }
    }
    const FString OwnPart = SafeFolderPart(FolderName);
    if (!OwnPart.IsEmpty())
    {
        Parts.Add(OwnPart);
    }
    FString Path = URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory();
    for (const FString& Part : Parts)
    {
        Path = FPaths::Combine(Path, Part);
    }
    return Path;
}

namespace RZ_SaveUtilities
{
bool IsSafeSavePath(const FString& Path)
{
    // Every step below the save directory is checked as a file name is.
    const FString Root = URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory();
    // The comparison respects case, and the path must be spelled as GetSaveGameDirectory returns
    // it; a relative form of the same place is refused.
    if (!Path.StartsWith(Root, ESearchCase::CaseSensitive))
    {
        return false;
    }
    TArray<FString> Steps;
    Path.Mid(Root.Len()).ParseIntoArray(Steps, TEXT("/"), true);
    for (int32 Index = 0; Index < Steps.Num(); ++Index)
    {
        // Only the last step is a file, so only there the extension is removed before the check:
        // for "World/Slot.json" the steps tested are "World" and "Slot".
        const FString Step = Index + 1 == Steps.Num() ? FPaths::GetBaseFilename(Steps[Index]) : Steps[Index];
        if (!IsSafePathComponent(Step))
        {
            return false;
        }
    }
    // The save directory itself has no steps left and is refused, since it names no file.
    return !Steps.IsEmpty();
}

// Finds the file of a slot without a save object. It matches GetSaveFilePath for an object that
// has no parent and uses the slot name as its folder: "Slot1" gives "Slot1/Slot1.json". Change
// both together.
FString GetSlotSaveFilePath(const FString& SlotName)
{
    const FString Folder = SafeFolderPart(SlotName);
    FString Path = URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory();
    if (!Folder.IsEmpty())
    {
        Path = FPaths::Combine(Path, Folder);
    }
    return FPaths::Combine(Path, SafeFileName(SlotName) + TEXT(".json"));
}
}

// Worked out afresh on each call, so a change to a folder name or parent moves the file this
// object refers to; a file already written stays where it is.
FString URZ_SaveLoadObject::GetSaveFilePath() const
{
    return FPaths::Combine(GetSaveFolderPath(), SafeFileName(SaveFileName) + TEXT(".json"));
}

// Asks the disk and not the document: it can be false while HasSerializedData is true, as after a
// collection that has not been written yet.
bool URZ_SaveLoadObject::ExistsOnDisk() const
{
    return IFileManager::Get().FileExists(*GetSaveFilePath());
}
