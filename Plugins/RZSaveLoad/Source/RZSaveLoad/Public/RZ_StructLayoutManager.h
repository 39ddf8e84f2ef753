#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <unordered_map>
#include <unordered_set>

// One property of a saved struct: the engine field class it had when written and its position
// among the struct's own written properties (for an inner property of a container, its position
// among the container's inner properties).
struct FRZ_StructLayoutEntry
{
    FName Type;
    int32 LocalPropertyIndex = 0;

    friend bool operator==(const FRZ_StructLayoutEntry& A, const FRZ_StructLayoutEntry& B)
    {
        return A.Type == B.Type && A.LocalPropertyIndex == B.LocalPropertyIndex;
    }
};

// The layout of one struct or class: layout name -> entry, in insertion order. It also counts its
// top-level entries (names without a dot: the struct's own written properties).
class FRZ_StructLayout
{
public:
    // Adds the entry, or replaces the entry of the same name where it stands.
    void Add(FName LayoutName, const FRZ_StructLayoutEntry& Entry);
    const FRZ_StructLayoutEntry* Find(FName LayoutName) const { return Entries.Find(LayoutName); }
    int32 Num() const { return Entries.Num(); }
    int32 NumTopLevelEntries() const { return TopLevelCount; }

    auto begin() const { return Entries.begin(); }
    auto end() const { return Entries.end(); }

private:
    TMap<FName, FRZ_StructLayoutEntry> Entries;
    int32 TopLevelCount = 0;
};

class IRZ_JsonConverter;

// Kinds whose JSON text follows from the value's bytes alone (numbers without enumerators,
// strings, names): the writer makes it without asking the kind's converter.
enum class ERZ_PlainJsonKind : uint8
{
    None,
    Int8,
    Int16,
    Int32,
    Int64,
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Float,
    Double,
    String,
    Name,
};

// The properties a struct writes into its "Data" array, in order, each with its converter (null
// when its kind has none), for the property filter Flags. Made once per save and struct.
struct FRZ_StructWritePlan
{
    struct FEntry
    {
        const FProperty* Property = nullptr;
        const IRZ_JsonConverter* Converter = nullptr;
        // A single value of a plain kind, or an array of elements of one (ElementKind).
        ERZ_PlainJsonKind Kind = ERZ_PlainJsonKind::None;
        ERZ_PlainJsonKind ElementKind = ERZ_PlainJsonKind::None;
    };
    uint64 Flags = 0;
    bool bBuilt = false;
    TArray<FEntry> Entries;
};

// Which property stands at which position of a document's "Data" arrays, per struct path. Layouts
// recorded while writing describe the current structs; layouts read from a file describe the
// structs as they were when that file was written. The two are kept apart so that a save made
// after a load never writes the old layouts again.
class FRZ_StructLayoutManager
{
public:
    // The layout the reader uses for Struct: the one read from the last loaded document, or, when no
    // document was loaded, the one recorded by the last save. Null when there is none.
    const FRZ_StructLayout* FindLayout(const UStruct* Struct) const;
    // The layout recorded for Struct by the save in progress, or null.
    const FRZ_StructLayout* FindRecordedLayout(const UStruct* Struct) const;

    // Records the layouts of Struct and its parents (those not yet recorded), with the property
    // filter Flags (0 or all ones pass everything). Answers the order in which Struct's values are
    // written, or null when this save recorded Struct with other flags.
    const FRZ_StructWritePlan* RecordLayout(const UStruct* Struct, uint64 Flags);
    // Forgets the recorded layouts; the save path calls it when it starts a new document.
    void BeginSave();

    // Writes the recorded layouts as the document's "StructLayouts".
    void WriteToJson(const TSharedPtr<FJsonObject>& Document) const;
    // Reads "StructLayouts" of Document; they replace the layouts of an earlier loaded document.
    // False (with a warning) when the member is missing: the document then has no layouts at all.
    bool LoadFromJson(const TSharedPtr<FJsonObject>& Document);

    // Forgets everything.
    void Reset();

    int32 NumRecordedLayouts() const { return RecordedLayouts.Num(); }
    int32 NumLoadedLayouts() const { return LoadedLayouts.Num(); }

    // The number of entries whose layout name has no dot: the struct's own written properties.
    static int32 CountTopLevelEntries(const FRZ_StructLayout& Layout);
    // The property's name; for an inner property of a container the outermost owner's name, a dot
    // and the property's own name.
    static FName GetLayoutName(const FProperty* Property);
    // The name a struct's layout is kept under.
    static FName GetStructKey(const UStruct* Struct);

private:
    // Lookups by struct, filled as the reader asks; a copy of the manager starts without them.
    struct FLookupCache : std::unordered_map<const UStruct*, const FRZ_StructLayout*>
    {
        FLookupCache() = default;
        FLookupCache(const FLookupCache&) : std::unordered_map<const UStruct*, const FRZ_StructLayout*>() {}
        FLookupCache& operator=(const FLookupCache&)
        {
            clear();
            return *this;
        }
    };

    TMap<FName, FRZ_StructLayout> RecordedLayouts;
    TMap<FName, FRZ_StructLayout> LoadedLayouts;
    bool bHasLoadedDocument = false;
    // The structs whose layouts this save recorded, with the write order of those written so far.
    std::unordered_map<const UStruct*, FRZ_StructWritePlan> RecordedStructs;
    mutable FLookupCache LookupCache;
};
