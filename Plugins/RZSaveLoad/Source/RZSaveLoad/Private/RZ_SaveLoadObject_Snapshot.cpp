/*
 * Takes an object's saved values out of its memory and later turns them into a JSON document
 * without needing the object again. On capture, a plan made once per struct decides which
 * properties are copied into a raw memory block and which become JSON values at once. Building
 * walks the records in the order they were added, writes copied values as text, slots the
 * converted values in between, and then destroys the copies. Plan order ties both halves together:
 * offsets and converted values only make sense when read back in that same order. Capturing must
 * therefore be finished before the build starts, and a snapshot can be built only once.
 */
#include "RZ_SaveLoadObject_Snapshot.h"

#include "Dom/JsonBlockPool.h"
#include "RZ_JsonConverterRegistry.h"
#include "RZ_JsonUtilities.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveUtilities.h"
#include "RZ_StructLayoutManager.h"
#include "Serialization/JsonSerializer.h"
#include "StructUtils/InstancedStruct.h"

#include <algorithm>
#include <cstring>

namespace
{
// Types nest at most this deep before a value is converted on the game thread instead.
constexpr int32 MaxCopyDepth = 16;
// The alignment the value blocks guarantee.
constexpr int32 MaxCopyAlignment = 16;
constexpr size_t ChunkSize = 256 * 1024;

// Types for which a memcpy is a full copy and no destructor is needed. Adding a type here that
// owns memory would make two owners of one allocation, because these copies skip InitializeValue
// and DestroyValue.
bool IsPlainBytes(const FProperty* Property)
{
    return Property->IsA<FBoolProperty>() || Property->IsA<FNumericProperty>() || Property->IsA<FEnumProperty>();
}

// A failed conversion becomes an explicit JSON null, so that the value still takes up its place
// and the ones after it do not move forward.
TSharedPtr<FJsonValue> OrNull(TSharedPtr<FJsonValue> Value)
{
    return Value ? std::move(Value) : TW::Json::MakeJsonShared<FJsonValueNull>();
}

// The JSON value of a property's value (all elements of a fixed-size array member) in a container,
// as the record's "Data" array holds it.
TSharedPtr<FJsonValue> MemberToJson(const FProperty* Property, const uint8* FirstValue, URZ_SaveLoadObject* SaveLoadObject, uint64 Flags)
{
    // A fixed-size array member becomes one nested array, so it fills a single place in "Data".
    // AppendCopiedMember must keep the same shape for copied members.
    if (Property->ArrayDim > 1)
    {
        TArray<TSharedPtr<FJsonValue>> Elements;
        Elements.Reserve(Property->ArrayDim);
        for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
        {
            Elements.Add(OrNull(FRZ_JsonUtilities::SavePropertyToJson(Property, FirstValue + static_cast<SIZE_T>(Index) * Property->ElementSize,
                                                                      SaveLoadObject, Flags)));
        }
        return TW::Json::MakeJsonShared<FJsonValueArray>(std::move(Elements));
    }
    return OrNull(FRZ_JsonUtilities::SavePropertyToJson(Property, FirstValue, SaveLoadObject, Flags));
}
}

void FRZ_SnapshotTypeKeeper::AddReferencedObjects(FReferenceCollector& Collector)
{
    // Iterated by reference because the collector is given the address of the array's own slot;
    // the address of a local copy would be gone after the loop.
    for (UObject*& Type : Types)
    {
        Collector.AddStableReference(&Type);
    }
}

// The flags hold for the whole snapshot: plans and copy decisions are cached by struct alone, so
// they would be wrong for a different set of flags.
FRZ_SaveSnapshot::FRZ_SaveSnapshot(uint64 InFlags)
    : Tail(TW::Json::MakeJsonShared<FJsonObject>()), TypeKeeper(MakeUnique<FRZ_SnapshotTypeKeeper>()), Flags(InFlags)
{
}

// Needed when the snapshot was never built. It runs before the members are released, while the
// records, plans and value blocks that DestroyCopies reads still exist.
FRZ_SaveSnapshot::~FRZ_SaveSnapshot()
{
    DestroyCopies();
}

FRZ_RecordSnapshot& FRZ_SaveSnapshot::AddRecord(const FGuid& Guid, TSharedPtr<FJsonObject> Record, bool bDeferred)
{
    // True when the chunks in use are full. With 512 records per chunk, record 512 gives remainder
    // 0, so a second chunk is added and GetRecord finds the record at chunk 1, slot 0.
    if (NumRecordsAdded % RecordsPerChunk == 0)
    {
        RecordChunks.push_back(std::make_unique<FRZ_RecordSnapshot[]>(RecordsPerChunk));
    }
    FRZ_RecordSnapshot& Entry = GetRecord(NumRecordsAdded++);
    Entry.Guid = Guid;
    Entry.Record = std::move(Record);
    Entry.bDeferred = bDeferred;
    return Entry;
}

// Stores the path as text during collection, so that a record carries only an index and the build
// never has to ask the class for its name. Repeated classes get the index they were first given.
int32 FRZ_SaveSnapshot::FindOrAddClassPath(const UClass* Class)
{
    const auto Found = ClassPathIndices.find(Class);
    if (Found != ClassPathIndices.end())
    {
        return Found->second;
    }
    const int32 Index = ClassPaths.Add(Class->GetPathName());
    ClassPathIndices.emplace(Class, Index);
    return Index;
}

// Decides whether a value can be copied now and converted later. Depth starts at 0 for a saved
// property and grows by one for each array or struct entered: in an array of arrays of int32, the
// number is checked at depth 2. As a side effect, the enums and structs met are handed to the type
// keeper.
bool FRZ_SaveSnapshot::CanCopy(const FProperty* Property, int32 Depth)
{
    if (!Property || Depth > MaxCopyDepth || !FRZ_JsonConverterRegistry::FindConverter(Property))
    {
        return false;
    }
    if (Property->GetMinAlignment() > MaxCopyAlignment)
    {
        return false;
    }
    if (IsPlainBytes(Property))
    {
        const UEnum* Enum = nullptr;
        if (const FEnumProperty* EnumProperty = CastField<FEnumProperty>(Property))
        {
            Enum = EnumProperty->GetEnum();
        }
        else if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property))
        {
            Enum = Numeric->GetIntPropertyEnum();
        }
        if (Enum)
        {
            // The copied value is converted through its property during the build, so the enum has
            // to stay alive until then. Many properties can share an enum, hence AddUnique.
            TypeKeeper->Types.AddUnique(const_cast<UEnum*>(Enum));
        }
        return true;
    }
    if (Property->IsA<FStrProperty>() || Property->IsA<FNameProperty>())
    {
        return true;
    }
    if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
    {
        // A missing inner property is refused by the null test at the top of the call.
        return CanCopy(Array->Inner, Depth + 1);
    }
    if (const FStructProperty* StructProperty = CastField<FStructProperty>(Property))
    {
        // Only structs with native operations: their copies are made and destroyed without walking
        // their properties.
        const UScriptStruct* Struct = StructProperty->Struct;
        // An instanced struct has native operations and would pass the other tests, but the type
        // it contains is known only from each value, so no member list could be prepared for it.
        return Struct && Struct != FInstancedStruct::StaticStruct() && Struct->GetCppStructOps() && CanCopyStruct(Struct, Depth + 1);
    }
    return false;
}

// Answers whether all saved members can be copied, and remembers the answer. On success it also
// stores the member list that AppendCopiedValue later walks, so a struct marked copyable has an
// entry in StructMembers.
bool FRZ_SaveSnapshot::CanCopyStruct(const UStruct* Struct, int32 Depth)
{
    const auto Known = CopyableStructs.find(Struct);
    if (Known != CopyableStructs.end())
    {
        return Known->second;
    }
    // A struct that holds itself (through an array) is met again while it is being decided: it is
    // then converted on the game thread.
    CopyableStructs[Struct] = false;
    TArray<const FProperty*> Members;
    for (const FProperty* Property : Struct->GetPropertyLink())
    {
        // Members that are not saved have no say in the decision, as they are never written.
        if (!FRZ_JsonUtilities::PassesFilter(Property, Flags))
        {
            continue;
        }
        if (!CanCopy(Property, Depth))
        {
            // The false stored before the loop stays as the remembered answer.
            return false;
        }
        Members.Add(Property);
    }
    CopyableStructs[Struct] = true;
    StructMembers[Struct] = MoveTemp(Members);
    TypeKeeper->Types.Add(const_cast<UStruct*>(Struct));
    return true;
}

// Looks through any number of nested arrays to the innermost element type. Properties without
// structs can then skip the walk over their values in RecordNestedLayouts.
bool FRZ_SaveSnapshot::HoldsStructs(const FProperty* Property)
{
    if (Property->IsA<FStructProperty>())
    {
        return true;
    }
    const FArrayProperty* Array = CastField<FArrayProperty>(Property);
    return Array && Array->Inner && HoldsStructs(Array->Inner);
}

// Lays out the value block for a struct: each copied property gets an aligned offset, while
// converted ones take no room. Plans are held by pointer, so the returned reference stays valid
// when the map grows, which records rely on as they keep its address.
const FRZ_SavedClassPlan& FRZ_SaveSnapshot::FindOrAddPlan(const UStruct* Struct)
{
    const auto Found = Plans.find(Struct);
    if (Found != Plans.end())
    {
        return *Found->second;
    }
    std::unique_ptr<FRZ_SavedClassPlan> Plan = std::make_unique<FRZ_SavedClassPlan>();
    Plan->Struct = Struct;
    TypeKeeper->Types.Add(const_cast<UStruct*>(Struct));
    for (const FProperty* Property : Struct->GetPropertyLink())
    {
        if (!FRZ_JsonUtilities::PassesFilter(Property, Flags))
        {
            continue;
        }
        FRZ_SavedPropertyPlan& Entry = Plan->Properties.AddDefaulted_GetRef();
        Entry.Property = Property;
        Entry.bCopy = CanCopy(Property, 0);
        if (!Entry.bCopy)
        {
            continue;
        }
        Entry.bPlainBytes = IsPlainBytes(Property);
        Entry.bHoldsStructs = HoldsStructs(Property);
        Entry.Size = Property->GetSize();
        // A flag with size 1 and ByteOffset 3 needs 4 bytes in the block; copying only 1 would
        // leave out the byte that holds its bit.
        if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
        {
            // The bit is read at the byte offset from the value's address.
            Entry.Size += Bool->ByteOffset;
        }
        // At least 1, as the next line divides by it. If the block is 1 byte long and the next
        // property needs alignment 8, (1 + 7) / 8 * 8 puts it at offset 8.
        const int32 Alignment = std::max(1, Property->GetMinAlignment());
        Plan->BlockSize = (Plan->BlockSize + Alignment - 1) / Alignment * Alignment;
        Entry.Offset = Plan->BlockSize;
        Plan->BlockSize += Entry.Size;
        Plan->BlockAlignment = std::max(Plan->BlockAlignment, Alignment);
        Plan->bDestroyCopies = Plan->bDestroyCopies || !Entry.bPlainBytes;
    }
    const FRZ_SavedClassPlan& Result = *Plan;
    Plans.emplace(Struct, std::move(Plan));
    return Result;
}

// Hands out uninitialized memory by moving a cursor through the current chunk. Single blocks are
// never given back; they live until the snapshot is destroyed, and whatever is left of a chunk
// when a new one is started stays unused.
uint8* FRZ_SaveSnapshot::Allocate(int32 Size, int32 Alignment)
{
    const size_t Align = static_cast<size_t>(std::max(1, Alignment));
    // The bytes to skip to reach the next aligned address: for an address ending in 5 and
    // alignment 8, (5 + 7) / 8 * 8 - 5 gives 3.
    auto AlignedCursor = [Align](uint8* Cursor) {
        const uintptr_t Address = reinterpret_cast<uintptr_t>(Cursor);
        return (Address + Align - 1) / Align * Align - Address;
    };
    size_t Padding = ChunkCursor ? AlignedCursor(ChunkCursor) : 0;
    if (!ChunkCursor || Padding + static_cast<size_t>(Size) > ChunkLeft)
    {
        // The extra Align bytes leave room for padding at the start of the new chunk. A block of
        // 300000 bytes with alignment 16 exceeds the usual 262144, so it gets a chunk of 300016.
        const size_t NewSize = std::max(ChunkSize, static_cast<size_t>(Size) + Align);
        Chunks.push_back(std::make_unique_for_overwrite<uint8[]>(NewSize));
        ChunkCursor = Chunks.back().get();
        ChunkLeft = NewSize;
        Padding = AlignedCursor(ChunkCursor);
    }
    uint8* Result = ChunkCursor + Padding;
    ChunkCursor = Result + Size;
    ChunkLeft -= Padding + static_cast<size_t>(Size);
    return Result;
}

// Records a struct's layout before those of the structs inside it, walking the live values.
// Handles one element per call, so callers loop over the elements of fixed-size arrays themselves.
void FRZ_SaveSnapshot::RecordNestedLayouts(const FProperty* Property, const void* Value, FRZ_StructLayoutManager& Layouts) const
{
    if (const FStructProperty* StructProperty = CastField<FStructProperty>(Property))
    {
        Layouts.RecordLayout(StructProperty->Struct, Flags);
        for (const FProperty* Inner : StructProperty->Struct->GetPropertyLink())
        {
            if (!FRZ_JsonUtilities::PassesFilter(Inner, Flags) || !HoldsStructs(Inner))
            {
                continue;
            }
            for (int32 Index = 0; Index < Inner->ArrayDim; ++Index)
            {
                RecordNestedLayouts(Inner, Inner->ContainerPtrToValuePtr<void>(Value, Index), Layouts);
            }
        }
    }
    else if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
    {
        // The element struct's layout is recorded through actual elements, so an empty array adds
        // none.
        const FScriptArrayHelper Helper(Array, Value);
        for (int32 Index = 0; Index < Helper.Num(); ++Index)
        {
            RecordNestedLayouts(Array->Inner, Helper.GetRawPtr(Index), Layouts);
        }
    }
}

// The record is named by index and must have been added already. Converting a property can add
// further records and come back into this method for another object, so the values are gathered in
// locals and stored in the record at the end.
void FRZ_SaveSnapshot::CaptureValues(int32 Index, const UStruct* Struct, const void* Object, URZ_SaveLoadObject* SaveLoadObject,
                                     FRZ_StructLayoutManager& Layouts)
{
    // The class's layouts come first, as a direct conversion records them.
    Layouts.RecordLayout(Struct, Flags);
    const FRZ_SavedClassPlan& Plan = FindOrAddPlan(Struct);
    // Null when the plan copies nothing, which DestroyCopies checks for.
    uint8* Values = Plan.BlockSize > 0 ? Allocate(Plan.BlockSize, Plan.BlockAlignment) : nullptr;
    TArray<TSharedPtr<FJsonValue>> Converted;
    for (const FRZ_SavedPropertyPlan& Property : Plan.Properties)
    {
        const uint8* Source = Property.Property->ContainerPtrToValuePtr<uint8>(Object);
        if (!Property.bCopy)
        {
            // Converted now, in document order: the objects it refers to are written or looked up here.
            Converted.Add(MemberToJson(Property.Property, Source, SaveLoadObject, Flags));
            continue;
        }
        if (Property.bHoldsStructs)
        {
            for (int32 Element = 0; Element < Property.Property->ArrayDim; ++Element)
            {
                RecordNestedLayouts(Property.Property, Property.Property->ContainerPtrToValuePtr<void>(Object, Element), Layouts);
            }
        }
        uint8* Copy = Values + Property.Offset;
        if (Property.bPlainBytes)
        {
            std::memcpy(Copy, Source, static_cast<size_t>(Property.Size));
        }
        else
        {
            // The block is raw memory, and CopyCompleteValue assigns to an existing value. Without
            // this step, a string or array would try to release whatever its uninitialized bytes
            // seem to point at. Both calls cover all elements of a fixed-size array.
            Property.Property->InitializeValue(Copy);
            Property.Property->CopyCompleteValue(Copy, Source);
        }
    }
    // Set last: the copies are destroyed with the record only once they are all made.
    FRZ_RecordSnapshot& Entry = GetRecord(Index);
    Entry.Plan = &Plan;
    Entry.Values = Values;
    Entry.Converted = MoveTemp(Converted);
}

void FRZ_SaveSnapshot::AppendCopiedMember(const FProperty* Property, const uint8* FirstValue, FString& Out) const
{
    if (Property->ArrayDim > 1)
    {
        for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
        {
            Out.AppendChar(Index == 0 ? '[' : ',');
            AppendCopiedValue(Property, FirstValue + static_cast<SIZE_T>(Index) * Property->ElementSize, Out);
        }
        Out.AppendChar(']');
        return;
    }
    AppendCopiedValue(Property, FirstValue, Out);
}

void FRZ_SaveSnapshot::AppendCopiedValue(const FProperty* Property, const uint8* Value, FString& Out) const
{
    if (const FStructProperty* StructProperty = CastField<FStructProperty>(Property))
    {
        // As the struct converter writes it: an object whose "Data" lists the saved members.
        const auto Members = StructMembers.find(StructProperty->Struct);
        // A struct with no saved members is written without a "Data" list.
        if (Members == StructMembers.end() || Members->second.IsEmpty())
        {
            Out.Append(TEXT("{}"));
            return;
        }
        Out.Append(TEXT("{\"Data\":"));
        // Members whose texts are a and b give {"Data":[a,b]}. Values carry no names, so their
        // position is what identifies them.
        for (int32 Index = 0; Index < Members->second.Num(); ++Index)
        {
            const FProperty* Member = Members->second[Index];
            Out.AppendChar(Index == 0 ? '[' : ',');
            AppendCopiedMember(Member, Member->ContainerPtrToValuePtr<uint8>(Value), Out);
        }
        Out.Append(TEXT("]}"));
        return;
    }
    if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
    {
        const FScriptArrayHelper Helper(Array, Value);
        Out.AppendChar('[');
        for (int32 Index = 0; Index < Helper.Num(); ++Index)
        {
            if (Index > 0) Out.AppendChar(',');
            // Elements lie in the array's own copied storage, reached through the helper, and may
            // be structs or arrays again.
            AppendCopiedValue(Array->Inner, Helper.GetRawPtr(Index), Out);
        }
        Out.AppendChar(']');
        return;
    }
    // Numbers, booleans, enums, strings and names convert by value alone: no save-load object is
    // needed, and none is touched.
    FRZ_JsonUtilities::AppendPropertyJson(Property, Value, nullptr, Flags, Out);
}

// Fills in a deferred record from its captured members. Shared carries JSON values over from
// earlier records, so that equal kinds, class paths and consecutive equal outers do not each need
// a new one.
void FRZ_SaveSnapshot::FillRecord(FRZ_RecordSnapshot& Entry, FSharedValues& Shared)
{
    FJsonObject& Record = *Entry.Record;
    TSharedPtr<FJsonValue>* Kind = nullptr;
    for (TPair<int32, TSharedPtr<FJsonValue>>& Known : Shared.Kinds)
    {
        if (Known.Key == Entry.Kind)
        {
            Kind = &Known.Value;
            break;
        }
    }
    if (!Kind)
    {
        Kind = &Shared.Kinds.Emplace_GetRef(Entry.Kind, TW::Json::MakeJsonShared<FJsonValueNumber>(static_cast<double>(Entry.Kind))).Value;
    }
    Record.SetField(RZ_SaveLoadFieldNames::Type, *Kind);

    if (Shared.ClassPaths.Num() < ClassPaths.Num())
    {
        Shared.ClassPaths.SetNum(ClassPaths.Num());
    }
    // A record left at INDEX_NONE fails this test and gets an empty path instead of no field.
    if (ClassPaths.IsValidIndex(Entry.ClassPathIndex))
    {
        TSharedPtr<FJsonValue>& Path = Shared.ClassPaths[Entry.ClassPathIndex];
        if (!Path)
        {
            Path = TW::Json::MakeJsonShared<FJsonValueString>(ClassPaths[Entry.ClassPathIndex]);
        }
        Record.SetField(RZ_SaveLoadFieldNames::Path, Path);
    }
    else
    {
        Record.SetStringField(RZ_SaveLoadFieldNames::Path, FString());
    }

    // The null test matters for the first record: if its outer equals the initial LastOuter,
    // comparing GUIDs alone would leave the field without a value.
    if (!Shared.LastOuterText || Entry.OuterGuid != Shared.LastOuter)
    {
        Shared.LastOuter = Entry.OuterGuid;
        Shared.LastOuterText = TW::Json::MakeJsonShared<FJsonValueString>(RZ_SaveUtilities::GuidToSaveText(Entry.OuterGuid));
    }
    Record.SetField(RZ_SaveLoadFieldNames::Outer, Shared.LastOuterText);

    // Optional fields are written only when they apply, so a missing field stands for false or
    // empty. For records that are not actors, a name takes precedence over the replicated mark.
    if (Entry.bActor)
    {
        if (Entry.bHasTransform)
        {
            Record.SetStringField(RZ_SaveLoadFieldNames::Transform,
                                  RZ_SaveUtilities::TransformToSaveText(Entry.Location, Entry.Rotation, Entry.Scale));
        }
        if (Entry.bHasOwner)
        {
            Record.SetStringField(RZ_SaveLoadFieldNames::Owner, RZ_SaveUtilities::GuidToSaveText(Entry.OwnerGuid));
        }
        if (Entry.bHasName)
        {
            Record.SetStringField(RZ_SaveLoadFieldNames::Name, Entry.Name);
        }
        if (Entry.bSingleton)
        {
            Record.SetBoolField(RZ_SaveLoadFieldNames::Singleton, true);
        }
        if (!Entry.ComponentGuids.IsEmpty())
        {
            TArray<TSharedPtr<FJsonValue>> Components;
            Components.Reserve(Entry.ComponentGuids.Num());
            for (const FGuid& Component : Entry.ComponentGuids)
            {
                Components.Add(TW::Json::MakeJsonShared<FJsonValueString>(RZ_SaveUtilities::GuidToSaveText(Component)));
            }
            Record.SetField(RZ_SaveLoadFieldNames::Components, TW::Json::MakeJsonShared<FJsonValueArray>(std::move(Components)));
        }
    }
    else if (Entry.bHasName)
    {
        Record.SetStringField(RZ_SaveLoadFieldNames::Name, Entry.Name);
    }
    else if (Entry.bReplicatedObject)
    {
        Record.SetBoolField(RZ_SaveLoadFieldNames::ReplicatedObject, true);
    }

    // No values were captured for this record, so it gets no "Data" field.
    if (!Entry.Plan)
    {
        return;
    }
    FString& Text = Shared.DataText;
    Text.Reset();
    int32 NextConverted = 0;
    for (const FRZ_SavedPropertyPlan& Property : Entry.Plan->Properties)
    {
        // The empty text doubles as the mark for the first value, so each property must append
        // something. A copied a, a converted b and a copied c give [a,b,c].
        Text.AppendChar(Text.IsEmpty() ? '[' : ',');
        if (Property.bCopy)
        {
            AppendCopiedMember(Property.Property, Entry.Values + Property.Offset, Text);
        }
        else if (Entry.Converted.IsValidIndex(NextConverted))
        {
            // Converted values carry no property of their own. They match only because
            // CaptureValues added them in plan order, so the index moves on just for properties
            // that were not copied.
            FJsonSerializer::AppendCondensed(Text, Entry.Converted[NextConverted++].get());
        }
        else
        {
            Text.Append(TEXT("null"));
        }
    }
    // Still empty when the plan has no properties; the record then has no "Data" field.
    if (!Text.IsEmpty())
    {
        Text.AppendChar(']');
        Record.SetField(RZ_SaveLoadFieldNames::Data, TW::Json::MakeRawValue(EJson::Array, Text.View()));
    }
}

// Ends by destroying the copies, so a second call would read dead values; FRZ_PendingSaveDocument
// makes sure that it runs once. Records that are not deferred go in as they are.
void FRZ_SaveSnapshot::BuildDocument(FJsonObject& Document)
{
    FSharedValues Shared;
    Document.Values.Reserve(Document.Values.Num() + NumRecordsAdded + (Tail ? Tail->Values.Num() : 0));
    for (int32 Index = 0; Index < NumRecordsAdded; ++Index)
    {
        FRZ_RecordSnapshot& Entry = GetRecord(Index);
        if (!Entry.Record)
        {
            continue;
        }
        if (Entry.bDeferred)
        {
            FillRecord(Entry, Shared);
        }
        Document.SetObjectField(RZ_SaveUtilities::GuidToSaveText(Entry.Guid), Entry.Record);
    }
    if (Tail)
    {
        for (const FJsonObjectMember& Member : Tail->Values)
        {
            Document.SetField(Member.Key, Member.Value);
        }
    }
    DestroyCopies();
}

// Reached from both BuildDocument and the destructor, so the flag keeps strings and arrays from
// being freed twice. The copied types must still be alive, as each value is destroyed through its
// property.
void FRZ_SaveSnapshot::DestroyCopies()
{
    if (bCopiesDestroyed)
    {
        return;
    }
    bCopiesDestroyed = true;
    for (int32 Index = 0; Index < NumRecordsAdded; ++Index)
    {
        const FRZ_RecordSnapshot& Entry = GetRecord(Index);
        // The plan is null for records that captured nothing. Plans made up only of plain bytes
        // are skipped whole.
        if (!Entry.Plan || !Entry.Values || !Entry.Plan->bDestroyCopies)
        {
            continue;
        }
        for (const FRZ_SavedPropertyPlan& Property : Entry.Plan->Properties)
        {
            if (Property.bCopy && !Property.bPlainBytes)
            {
                Property.Property->DestroyValue(Entry.Values + Property.Offset);
            }
        }
    }
}

// Takes the type keeper out of the snapshot, because Build destroys the snapshot, possibly on a
// worker thread, while the keeper has to outlive it. No values can be captured into the snapshot
// after this, as making a plan needs its keeper.
FRZ_PendingSaveDocument::FRZ_PendingSaveDocument(TSharedPtr<FJsonObject> InDocument, TUniquePtr<FRZ_SaveSnapshot> InSnapshot)
    : Document(std::move(InDocument)), Snapshot(std::move(InSnapshot))
{
    if (Snapshot)
    {
        TypeKeeper = std::move(Snapshot->TypeKeeper);
    }
}

const TSharedPtr<FJsonObject>& FRZ_PendingSaveDocument::Build()
{
    // The snapshot is released inside the guarded call, so its memory goes as soon as the document
    // is complete and no other caller can see it half gone. Without a document, the snapshot is
    // dropped unused and the result is null.
    std::call_once(Once, [this]() {
        if (Snapshot && Document)
        {
            Snapshot->BuildDocument(*Document);
        }
        Snapshot.reset();
    });
    return Document;
}

// Passes on ownership, so a second call returns null. Taking and releasing the keeper before Build
// has finished would let go of types that the build still reads.
TUniquePtr<FRZ_SnapshotTypeKeeper> FRZ_PendingSaveDocument::TakeTypeKeeper()
{
    return std::move(TypeKeeper);
}
