#pragma once

// What a save takes from the world on the game thread, and the document the save's write builds from
// it. Collecting an object records its GUID, the GUIDs it refers to and copies of its saved values;
// the JSON document is built later, on the write's worker thread, from these copies alone. Nothing in
// a snapshot points at a live game object, so the game thread may change or collect the world while
// the document is built.
//
// Saved properties whose JSON form depends on their value alone (numbers, booleans, enums, strings,
// names, and arrays and native structs made of these) are copied. Every other kind (object, class and soft
// references, texts, sets, maps, optionals, instanced structs, kinds without a converter) is converted
// to its JSON value at once on the game thread, as the objects it reaches must be written or
// looked up there.

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "UObject/GCObject.h"
#include "UObject/UnrealType.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class FRZ_StructLayoutManager;
class URZ_SaveLoadObject;

// One saved property of a class, as a snapshot takes it.
struct FRZ_SavedPropertyPlan
{
    const FProperty* Property = nullptr;
    // Copied into the record's value block; otherwise converted on the game thread.
    bool bCopy = false;
    // Copied byte for byte and never destroyed (numbers, booleans, enums).
    bool bPlainBytes = false;
    // Holds structs whose layouts the document records as their values are met.
    bool bHoldsStructs = false;
    // Where the copy lies in the value block, and its size.
    int32 Offset = 0;
    int32 Size = 0;
};

// The saved properties of one class in document order (its own, then its parents').
struct FRZ_SavedClassPlan
{
    const UStruct* Struct = nullptr;
    TArray<FRZ_SavedPropertyPlan> Properties;
    int32 BlockSize = 0;
    int32 BlockAlignment = 1;
    // Some copies need their destructor run (strings, names, arrays, structs).
    bool bDestroyCopies = false;
};

// One record of the document, in the order the records are written. A record is either complete
// (built on the game thread: objects with a save-load handler, which sees and changes its record)
// or filled when the document is built, from the members below.
struct FRZ_RecordSnapshot
{
    FGuid Guid;
    TSharedPtr<FJsonObject> Record;
    bool bDeferred = false;

    int32 Kind = 0;
    int32 ClassPathIndex = INDEX_NONE;
    FGuid OuterGuid;
    bool bActor = false;
    bool bHasTransform = false;
    bool bHasOwner = false;
    bool bHasName = false;
    bool bSingleton = false;
    bool bReplicatedObject = false;
    FVector Location;
    FRotator Rotation;
    FVector Scale;
    FGuid OwnerGuid;
    FString Name;
    TArray<FGuid> ComponentGuids;

    // The saved values: copies in the block, game-thread conversions in order.
    const FRZ_SavedClassPlan* Plan = nullptr;
    uint8* Values = nullptr;
    TArray<TSharedPtr<FJsonValue>> Converted;
};

// Keeps the types a snapshot's copies belong to alive until the save completes. Created and
// destroyed on the game thread.
class FRZ_SnapshotTypeKeeper final : public FGCObject
{
public:
    void AddReferencedObjects(FReferenceCollector& Collector) override;
    FString GetReferencerName() const override { return TEXT("FRZ_SnapshotTypeKeeper"); }

    TArray<UObject*> Types;
};

// The objects of one save, taken on the game thread.
class FRZ_SaveSnapshot
{
public:
    explicit FRZ_SaveSnapshot(uint64 InFlags);
    ~FRZ_SaveSnapshot();
    FRZ_SaveSnapshot(const FRZ_SaveSnapshot&) = delete;
    FRZ_SaveSnapshot& operator=(const FRZ_SaveSnapshot&) = delete;

    // Adds a record in document order and answers it. Records never move: references to them stay
    // valid while further records are added.
    FRZ_RecordSnapshot& AddRecord(const FGuid& Guid, TSharedPtr<FJsonObject> Record, bool bDeferred);
    FRZ_RecordSnapshot& GetRecord(int32 Index) { return RecordChunks[Index / RecordsPerChunk][Index % RecordsPerChunk]; }
    // The index of a class path in the snapshot's table.
    int32 FindOrAddClassPath(const UClass* Class);

    // Game thread: takes the saved values of Object (an instance of Struct) into the record at Index,
    // recording the struct layouts the document needs, in the order a direct conversion would record
    // them. Properties that cannot be copied are converted now, with SaveLoadObject (which may add
    // records on the way).
    void CaptureValues(int32 Index, const UStruct* Struct, const void* Object, URZ_SaveLoadObject* SaveLoadObject,
                       FRZ_StructLayoutManager& Layouts);

    // Any thread: fills Document with the records, then with the members of Tail (header, layouts,
    // version). Reads nothing but the snapshot.
    void BuildDocument(FJsonObject& Document);

    int32 NumRecords() const { return NumRecordsAdded; }

    // The members written after the records.
    TSharedPtr<FJsonObject> Tail;
    // Keeps the copied types alive; the save hands it back to the game thread.
    TUniquePtr<FRZ_SnapshotTypeKeeper> TypeKeeper;

private:
    const FRZ_SavedClassPlan& FindOrAddPlan(const UStruct* Struct);
    bool CanCopy(const FProperty* Property, int32 Depth);
    bool CanCopyStruct(const UStruct* Struct, int32 Depth);
    static bool HoldsStructs(const FProperty* Property);
    void RecordNestedLayouts(const FProperty* Property, const void* Value, FRZ_StructLayoutManager& Layouts) const;
    uint8* Allocate(int32 Size, int32 Alignment);
    // JSON values that many records share (they are never changed once made): the class paths, the
    // last outer's GUID text and the kind numbers.
    struct FSharedValues
    {
        TArray<TSharedPtr<FJsonValue>> ClassPaths;
        FGuid LastOuter;
        TSharedPtr<FJsonValue> LastOuterText;
        TArray<TPair<int32, TSharedPtr<FJsonValue>>> Kinds;
        // The text of one record's "Data", reused from record to record.
        FString DataText;
    };
    void FillRecord(FRZ_RecordSnapshot& Entry, FSharedValues& Shared);
    // The compact JSON text of a copied member (every element of a fixed-size array member), and
    // of one copied value, appended to Out. Structs and arrays are walked here, through the member
    // lists taken on the game thread, so that the worker never asks a type for its properties.
    void AppendCopiedMember(const FProperty* Property, const uint8* FirstValue, FString& Out) const;
    void AppendCopiedValue(const FProperty* Property, const uint8* Value, FString& Out) const;
    void DestroyCopies();

    uint64 Flags;
    // The records in chunks, so that a large world's records are neither moved nor copied as they grow.
    static constexpr int32 RecordsPerChunk = 512;
    std::vector<std::unique_ptr<FRZ_RecordSnapshot[]>> RecordChunks;
    int32 NumRecordsAdded = 0;
    TArray<FString> ClassPaths;
    std::unordered_map<const UClass*, int32> ClassPathIndices;
    std::unordered_map<const UStruct*, std::unique_ptr<FRZ_SavedClassPlan>> Plans;
    std::unordered_map<const UStruct*, bool> CopyableStructs;
    // The saved members of each copyable struct, in document order.
    std::unordered_map<const UStruct*, TArray<const FProperty*>> StructMembers;
    // The value blocks, in large chunks.
    std::vector<std::unique_ptr<uint8[]>> Chunks;
    uint8* ChunkCursor = nullptr;
    size_t ChunkLeft = 0;
    bool bCopiesDestroyed = false;
};

// The document of a save, built from its snapshot exactly once: by the write's worker thread, or
// earlier by the game thread when it needs the document first. A second caller waits for the first.
class FRZ_PendingSaveDocument
{
public:
    FRZ_PendingSaveDocument(TSharedPtr<FJsonObject> InDocument, TUniquePtr<FRZ_SaveSnapshot> InSnapshot);

    // Builds the document unless it was built; answers it.
    const TSharedPtr<FJsonObject>& Build();
    // The type keeper of the snapshot, for release on the game thread after the build.
    TUniquePtr<FRZ_SnapshotTypeKeeper> TakeTypeKeeper();

private:
    std::once_flag Once;
    TSharedPtr<FJsonObject> Document;
    TUniquePtr<FRZ_SaveSnapshot> Snapshot;
    TUniquePtr<FRZ_SnapshotTypeKeeper> TypeKeeper;
};
