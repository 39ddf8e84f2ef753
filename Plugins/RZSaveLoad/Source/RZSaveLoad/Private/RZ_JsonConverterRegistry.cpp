/*
 * Finds the JSON converter for a reflected property by its field class. The first lookup, or an
 * explicit RegisterConverters call, matches the known field classes against an ordered list of
 * rows and stores the results in an open-addressed hash table. After that, lookups only read the
 * table and take no lock.
 */
#include "RZ_JsonConverterRegistry.h"

#include "RZSaveLoadLog.h"
#include "RZ_JsonConverters.h"
#include "Serialization/JsonSerializer.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace
{
struct FConverterRow
{
    FFieldClass* FieldClass;
    const IRZ_JsonConverter* Converter;
};

// The kinds in the order they are matched: a field class takes the converter of the first row it
// is or derives from.
TArray<FConverterRow> MakeRows()
{
    // Static because the table keeps pointers to these converters long after the rows are gone.
    static const FRZ_EnumJsonConverter Enum;
    static const FRZ_NumericJsonConverter Numeric;
    static const FRZ_BoolJsonConverter Bool;
    static const FRZ_StringJsonConverter String;
    static const FRZ_TextJsonConverter Text;
    static const FRZ_NameJsonConverter Name;
    static const FRZ_ArrayJsonConverter Array;
    static const FRZ_SetJsonConverter Set;
    static const FRZ_MapJsonConverter Map;
    static const FRZ_StructJsonConverter Struct;
    static const FRZ_SoftReferenceJsonConverter SoftReference;
    static const FRZ_ClassJsonConverter Class;
    static const FRZ_ObjectReferenceJsonConverter ObjectReference;
    static const FRZ_OptionalJsonConverter Optional;

    TArray<FConverterRow> Rows;
    Rows.Add({FEnumProperty::StaticClass(), &Enum});
    Rows.Add({FNumericProperty::StaticClass(), &Numeric});
    Rows.Add({FBoolProperty::StaticClass(), &Bool});
    Rows.Add({FStrProperty::StaticClass(), &String});
    Rows.Add({FTextProperty::StaticClass(), &Text});
    Rows.Add({FNameProperty::StaticClass(), &Name});
    Rows.Add({FArrayProperty::StaticClass(), &Array});
    Rows.Add({FSetProperty::StaticClass(), &Set});
    Rows.Add({FMapProperty::StaticClass(), &Map});
    Rows.Add({FStructProperty::StaticClass(), &Struct});
    // Soft object and class properties derive from FObjectPropertyBase, so their rows must stay
    // above it. Below it, the general reference converter would match them first.
    Rows.Add({FSoftObjectProperty::StaticClass(), &SoftReference});
    Rows.Add({FClassProperty::StaticClass(), &Class});
    Rows.Add({FObjectPropertyBase::StaticClass(), &ObjectReference});
    Rows.Add({FOptionalProperty::StaticClass(), &Optional});
    return Rows;
}

std::once_flag GRegisterOnce;
std::atomic<bool> GRegistered{false};
}

FRZ_JsonConverterRegistry& FRZ_JsonConverterRegistry::Get()
{
    static FRZ_JsonConverterRegistry Registry;
    return Registry;
}

void FRZ_JsonConverterRegistry::RegisterConverters()
{
    // Concurrent callers wait here until the one running RegisterAll is done, so the flag is set
    // only once the table is complete.
    std::call_once(GRegisterOnce, [] { Get().RegisterAll(); });
    GRegistered.store(true, std::memory_order_release);
}

void FRZ_JsonConverterRegistry::RegisterAll()
{
    if (Count > 0) return;
    // Every field class registers itself on first use; make sure all of them exist.
    FProperty::StaticClass();
    const TArray<FConverterRow> Rows = MakeRows();
    const TArray<FFieldClass*>& FieldClasses = FFieldClass::GetAllFieldClasses();
    // The capacity is a power of two, so that size minus one works as a bit mask, and at least
    // four times the class count. For 30 classes it doubles from 16 to 128. The table stays at
    // most a quarter full, so a probe always meets an empty slot.
    size_t Capacity = 16;
    while (Capacity < static_cast<size_t>(FieldClasses.Num()) * 4) Capacity *= 2;
    Converters.assign(Capacity, FSlot{});
    int32 Unmatched = 0;
    for (FFieldClass* FieldClass : FieldClasses)
    {
        const FConverterRow* Match = nullptr;
        for (const FConverterRow& Row : Rows)
        {
            if (FieldClass == Row.FieldClass || FieldClass->IsChildOf(Row.FieldClass))
            {
                Match = &Row;
                break;
            }
        }
        // A class that fits no row gets no slot, and looking it up later returns null.
        if (!Match)
        {
            ++Unmatched;
            continue;
        }
        const size_t Mask = Converters.size() - 1;
        size_t Slot = SlotOf(FieldClass, Mask);
        while (Converters[Slot].FieldClass && Converters[Slot].FieldClass != FieldClass) Slot = (Slot + 1) & Mask;
        // Only a newly taken slot counts; a class met twice lands on its own slot again.
        if (!Converters[Slot].FieldClass) ++Count;
        Converters[Slot] = FSlot{FieldClass, Match->Converter};
    }
    if (Num() + Unmatched != FieldClasses.Num())
    {
        UE_LOG(LogRZ_JsonProcessors, Warning, TEXT("Not all field classes were registered for JSON conversion!"));
    }
    UE_LOG(LogRZ_JsonProcessors, Verbose, TEXT("Registered JSON converters for %d of %d field classes."), Num(), FieldClasses.Num());
}

size_t FRZ_JsonConverterRegistry::SlotOf(const FFieldClass* FieldClass, size_t Mask)
{
    // The product wraps at 64 bits and the shift keeps its top 24, which depend on all the
    // pointer's bits. Using the low pointer bits directly would cluster, as alignment leaves them
    // zero. A mask of 127 then gives a slot from 0 to 127.
    const uint64 Bits = static_cast<uint64>(reinterpret_cast<std::uintptr_t>(FieldClass));
    return static_cast<size_t>((Bits * 0x9E3779B97F4A7C15ull) >> 40) & Mask;
}

const IRZ_JsonConverter* FRZ_JsonConverterRegistry::FindConverterForClass(const FFieldClass* FieldClass) const
{
    // A null class would compare equal to the key of an empty slot, and on an empty table the mask
    // would wrap round to the largest size_t.
    if (!FieldClass || Converters.empty()) return nullptr;
    const size_t Mask = Converters.size() - 1;
    // Follows the same start and step as RegisterAll. Base classes are not tried here, so a field
    // class that appears after registration is not found.
    for (size_t Slot = SlotOf(FieldClass, Mask);; Slot = (Slot + 1) & Mask)
    {
        if (Converters[Slot].FieldClass == FieldClass) return Converters[Slot].Converter;
        if (!Converters[Slot].FieldClass) return nullptr;
    }
}

const IRZ_JsonConverter* FRZ_JsonConverterRegistry::FindConverter(const FProperty* Property)
{
    if (!Property) return nullptr;
    // The acquire pairs with the release in RegisterConverters: a thread that sees true also sees
    // the filled table.
    if (!GRegistered.load(std::memory_order_acquire)) RegisterConverters();
    return Get().FindConverterForClass(Property->GetClass());
}

void IRZ_JsonConverter::AppendPropertyJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject* SaveLoadObject, uint64 Flags,
                                           FString& Out) const
{
    // Builds the complete JSON value before any text is appended, so a large container exists in
    // memory as a value tree first.
    const TSharedPtr<FJsonValue> Value = PropertyToJson(Property, ValuePtr, SaveLoadObject, Flags);
    FJsonSerializer::AppendCondensed(Out, Value.get());
}
