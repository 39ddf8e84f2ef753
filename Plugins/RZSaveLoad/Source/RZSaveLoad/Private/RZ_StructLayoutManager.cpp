/*
 * Records which properties each saved struct had and of what type, so that a load can compare them
 * with the present ones. While saving, RecordLayout notes the layouts of a struct and its parents
 * and builds a write plan for the struct, and WriteToJson puts the layouts into the document.
 * While loading, LoadFromJson fills a second map, and FindLayout answers from that one until
 * Reset. LookupCache holds pointers into whichever map is in use, so every change to that map has
 * to clear it.
 */
#include "RZ_StructLayoutManager.h"

#include "RZ_JsonConverterRegistry.h"
#include "RZ_JsonPlainValues.h"

#include "RZSaveLoadLog.h"
#include "RZ_JsonUtilities.h"
#include "RZ_PropertyCompatibility.h"
#include "RZ_SaveLoadFieldNames.h"

namespace
{
void AddEntry(FRZ_StructLayout& Layout, const FProperty* Property, int32 Index)
{
    Layout.Add(FRZ_StructLayoutManager::GetLayoutName(Property), FRZ_StructLayoutEntry{Property->GetClass()->GetFName(), Index});
}

// The container's own inner properties, in the engine's order of inner fields. Deeper levels of
// nested containers share their layout name with the first level, so they get no entry.
void AddInnerEntries(FRZ_StructLayout& Layout, const FProperty* Property)
{
    TArray<FField*> Inner;
    Property->GetInnerFields(Inner);
    // The index advances for every inner field, even one that is not a property, so it stays the
    // field's true position. An array Items whose inner property is also called Items yields the
    // entries Items and Items.Items.
    int32 InnerIndex = 0;
    for (FField* Field : Inner)
    {
        if (const FProperty* InnerProperty = CastField<FProperty>(Field)) AddEntry(Layout, InnerProperty, InnerIndex);
        ++InnerIndex;
    }
}
}

// Uses the full path, so structs with the same short name in different packages keep separate
// layouts.
FName FRZ_StructLayoutManager::GetStructKey(const UStruct* Struct)
{
    return Struct ? FName(*Struct->GetPathName()) : FName();
}

FName FRZ_StructLayoutManager::GetLayoutName(const FProperty* Property)
{
    if (!Property) return FName();
    // Only the outermost name and the property's own name are joined; levels between are left out.
    // A property E inside V inside M becomes M.E.
    const FField* Outermost = Property;
    while (const FField* Owner = Outermost->GetOwnerField()) Outermost = Owner;
    if (Outermost == Property) return Property->GetFName();

    // Every element of a container asks for its inner property's name: keep the joined names. A
    // cached name is used only while both names it was made from still match.
    struct FCachedName
    {
        FName Own;
        FName Outer;
        FName Joined;
    };
    // Each thread has its own cache, so no lock is needed. The key is an address that another
    // property may take over later, which is why the names are compared as well.
    thread_local std::unordered_map<const FProperty*, FCachedName> Cache;
    FCachedName& Cached = Cache[Property];
    if (Cached.Joined.IsNone() || Cached.Own != Property->GetFName() || Cached.Outer != Outermost->GetFName())
    {
        Cached = FCachedName{Property->GetFName(), Outermost->GetFName(),
                             FName(*(Outermost->GetName() + TEXT(".") + Property->GetName()))};
    }
    return Cached.Joined;
}

// Adding a name again replaces its entry without counting it twice.
void FRZ_StructLayout::Add(FName LayoutName, const FRZ_StructLayoutEntry& Entry)
{
    if (FRZ_StructLayoutEntry* Existing = Entries.Find(LayoutName))
    {
        *Existing = Entry;
        return;
    }
    Entries.Add(LayoutName, Entry);
    // A dot marks an inner property: Items raises the count, Items.Items does not.
    if (!LayoutName.ToString().Contains(TEXT("."))) ++TopLevelCount;
}

int32 FRZ_StructLayoutManager::CountTopLevelEntries(const FRZ_StructLayout& Layout)
{
    return Layout.NumTopLevelEntries();
}

// Once a document has been loaded, only its layouts count; a struct missing from it gives null
// even if it was recorded during a save. Misses are cached too.
const FRZ_StructLayout* FRZ_StructLayoutManager::FindLayout(const UStruct* Struct) const
{
    if (!Struct) return nullptr;
    if (const auto Cached = LookupCache.find(Struct); Cached != LookupCache.end()) return Cached->second;
    const TMap<FName, FRZ_StructLayout>& Source = bHasLoadedDocument ? LoadedLayouts : RecordedLayouts;
    const FRZ_StructLayout* Found = Source.Find(GetStructKey(Struct));
    LookupCache.emplace(Struct, Found);
    return Found;
}

// Looks only at what was recorded for saving, whether or not a document is loaded, and bypasses
// the cache.
const FRZ_StructLayout* FRZ_StructLayoutManager::FindRecordedLayout(const UStruct* Struct) const
{
    return Struct ? RecordedLayouts.Find(GetStructKey(Struct)) : nullptr;
}

// Returns the struct's write plan, building it on the first call. The first flags win: if a struct
// was planned with one set of flags, a call with another gets null, and both plan and layout stay
// as they were. RecordedStructs owns the plan, so the pointer must not be kept past BeginSave or
// Reset.
const FRZ_StructWritePlan* FRZ_StructLayoutManager::RecordLayout(const UStruct* Struct, uint64 Flags)
{
    if (!Struct) return nullptr;
    const auto Known = RecordedStructs.find(Struct);
    if (Known != RecordedStructs.end() && Known->second.bBuilt)
    {
        return Known->second.Flags == Flags ? &Known->second : nullptr;
    }
    // A struct can be known without having a plan, because recording a child also enters its
    // parents. If Child was recorded first, a later call for Base skips this loop, as its layout
    // exists, and only builds the plan.
    if (Known == RecordedStructs.end())
    {
        for (const UStruct* Level = Struct; Level; Level = Level->GetSuperStruct())
        {
            if (!RecordedStructs.try_emplace(Level).second) continue;
            const FName Key = GetStructKey(Level);
            if (RecordedLayouts.Contains(Key)) continue;

            FRZ_StructLayout& Layout = RecordedLayouts.Add(Key, FRZ_StructLayout());
            // Counts only properties of this level that pass the filter: with A filtered out, B
            // gets 0 and C gets 1.
            int32 Index = 0;
            for (FField* Field = Level->ChildProperties; Field; Field = Field->Next)
            {
                const FProperty* Property = CastField<FProperty>(Field);
                if (!Property || !FRZ_JsonUtilities::PassesFilter(Property, Flags)) continue;
                AddEntry(Layout, Property, Index);
                AddInnerEntries(Layout, Property);
                ++Index;
            }
            // Without a loaded document the cache points into RecordedLayouts. Adding to that map
            // can move its values, and a miss cached earlier for this struct would now be wrong.
            if (!bHasLoadedDocument) LookupCache.clear();
        }
    }
    FRZ_StructWritePlan& Plan = RecordedStructs[Struct];
    Plan.Flags = Flags;
    Plan.bBuilt = true;
    // The plan covers inherited properties as well, whereas each layout holds just one level of
    // the hierarchy.
    for (const FProperty* Property : Struct->GetPropertyLink())
    {
        if (!FRZ_JsonUtilities::PassesFilter(Property, Flags)) continue;
        FRZ_StructWritePlan::FEntry& Entry = Plan.Entries.Add_GetRef({Property, FRZ_JsonConverterRegistry::FindConverter(Property)});
        // Fixed-size arrays keep the default kinds, since the classification is for a single
        // value.
        if (Property->ArrayDim == 1)
        {
            Entry.Kind = RZ_JsonPlain::Classify(Property, Entry.Converter);
            Entry.ElementKind = RZ_JsonPlain::ClassifyElements(Property, Entry.Converter);
        }
    }
    return &Plan;
}

// Starts a new recording but leaves loaded layouts alone; the cache is kept when it points into
// those.
void FRZ_StructLayoutManager::BeginSave()
{
    RecordedLayouts.Empty();
    RecordedStructs.clear();
    if (!bHasLoadedDocument) LookupCache.clear();
}

void FRZ_StructLayoutManager::Reset()
{
    RecordedLayouts.Empty();
    RecordedStructs.clear();
    LoadedLayouts.Empty();
    bHasLoadedDocument = false;
    LookupCache.clear();
}

// Writes one object keyed by struct path, each holding an array of entries with name, type and
// index, the shape LoadFromJson reads back.
void FRZ_StructLayoutManager::WriteToJson(const TSharedPtr<FJsonObject>& Document) const
{
    if (!Document) return;
    TSharedPtr<FJsonObject> Layouts = MakeShared<FJsonObject>();
    for (const auto& StructPair : RecordedLayouts)
    {
        TArray<TSharedPtr<FJsonValue>> Entries;
        Entries.Reserve(StructPair.Value.Num());
        for (const auto& EntryPair : StructPair.Value)
        {
            TSharedPtr<FJsonObject> Entry = MakeShared<FJsonObject>();
            Entry->SetStringField(RZ_SaveLoadFieldNames::StructLayoutName, EntryPair.Key.ToString());
            Entry->SetStringField(RZ_SaveLoadFieldNames::StructLayoutType, EntryPair.Value.Type.ToString());
            Entry->SetNumberField(RZ_SaveLoadFieldNames::LocalPropertyIndex, EntryPair.Value.LocalPropertyIndex);
            Entries.Add(MakeShared<FJsonValueObject>(Entry));
        }
        Layouts->SetArrayField(StructPair.Key.ToString(), Entries);
    }
    Document->SetObjectField(RZ_SaveLoadFieldNames::StructLayouts, Layouts);
}

// False means the document has no layouts at all. A malformed struct or entry is skipped and the
// result is still true.
bool FRZ_StructLayoutManager::LoadFromJson(const TSharedPtr<FJsonObject>& Document)
{
    const TSharedPtr<FJsonObject>* Layouts = nullptr;
    if (!Document || !Document->TryGetObjectField(RZ_SaveLoadFieldNames::StructLayouts, Layouts) || !Layouts || !*Layouts)
    {
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("FRZ_StructLayoutManager: '%s' field missing from save data."),
               *RZ_SaveLoadFieldNames::StructLayouts);
        // The document is read without layouts: no property takes a saved value.
        LoadedLayouts.Empty();
        // Set on failure too; otherwise FindLayout would answer from layouts recorded by an
        // earlier save.
        bHasLoadedDocument = true;
        LookupCache.clear();
        return false;
    }

    // The layouts describe this document only.
    LoadedLayouts.Empty();
    bHasLoadedDocument = true;
    LookupCache.clear();
    for (const auto& [StructPath, Value] : (*Layouts)->Values)
    {
        const TArray<TSharedPtr<FJsonValue>>* Entries = nullptr;
        if (!Value || !Value->TryGetArray(Entries) || !Entries) continue;

        FRZ_StructLayout Layout;
        for (const TSharedPtr<FJsonValue>& Element : *Entries)
        {
            const TSharedPtr<FJsonObject>* EntryObject = nullptr;
            if (!Element || !Element->TryGetObject(EntryObject) || !EntryObject || !*EntryObject)
            {
                UE_LOG(LogRZ_SaveLoad, Warning, TEXT("FRZ_StructLayoutManager: Invalid property entry for struct '%s'."), *StructPath);
                continue;
            }
            FString Name;
            FString Type;
            int32 LocalIndex = 0;
            (*EntryObject)->TryGetStringField(RZ_SaveLoadFieldNames::StructLayoutName, Name);
            (*EntryObject)->TryGetStringField(RZ_SaveLoadFieldNames::StructLayoutType, Type);
            // A missing index reads as 0. A missing type ends up as the None name, which
            // IsCompatibleProperty refuses.
            if (!(*EntryObject)->TryGetNumberField(RZ_SaveLoadFieldNames::LocalPropertyIndex, LocalIndex)) LocalIndex = 0;
            Layout.Add(FName(*Name), FRZ_StructLayoutEntry{FName(*Type), LocalIndex});
        }
        LoadedLayouts.Add(FName(*StructPath), std::move(Layout));
    }
    return true;
}

// The saved type must be the property's own field class or derive from it, not the reverse. A
// saved ClassProperty fits an ObjectProperty, but a saved ObjectProperty does not fit a
// ClassProperty, and IntProperty and FloatProperty do not fit each other.
bool RZ_SaveUtilities::IsCompatibleProperty(FName SavedType, const FFieldClass* PropertyFieldClass)
{
    if (SavedType.IsNone() || !PropertyFieldClass) return false;
    // Every property of a file is checked: look the field classes up in a table built once.
    static const std::unordered_map<FName, const FFieldClass*> FieldClassesByName = []
    {
        FProperty::StaticClass();
        std::unordered_map<FName, const FFieldClass*> Table;
        for (const FFieldClass* FieldClass : FFieldClass::GetAllFieldClasses()) Table.emplace(FieldClass->GetFName(), FieldClass);
        return Table;
    }();
    const auto Found = FieldClassesByName.find(SavedType);
    // The search by name catches a field class registered after the table was built.
    const FFieldClass* SavedClass = Found != FieldClassesByName.end() ? Found->second : FFieldClass::FindByName(SavedType);
    if (!SavedClass)
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "IsCompatibleProperty: No field class found for name '{0}'.", SavedType.ToString());
        return false;
    }
    return SavedClass == PropertyFieldClass || SavedClass->IsChildOf(PropertyFieldClass);
}
