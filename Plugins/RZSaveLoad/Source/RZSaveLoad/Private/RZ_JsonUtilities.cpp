/*
 * Converts reflected properties to JSON and back, storing a struct's values as one array without
 * names, in which a value is found by position. Saving follows the layout manager's write plan, or
 * the struct's property link without one, and appends text to a string. Loading walks the struct
 * and its parents, takes positions from the saved layouts and skips what they do not list. Single
 * values go through the converter registry, with text export and import as the fallback. The check
 * functions take the same path as loading but write to no property.
 */
#include "RZ_JsonUtilities.h"

#include "RZSaveLoadLog.h"
#include "RZ_JsonConverterRegistry.h"
#include "RZ_JsonPlainValues.h"
#include "RZ_JsonSaveLoadBridge.h"
#include "RZ_PropertyCompatibility.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_StructLayoutManager.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Serialization/JsonSerializer.h"

#include <vector>

namespace
{
// Text export and import are the last resort for kinds without a converter. Imports never reach
// delegates or interfaces: a save file must not bind functions or point interfaces at objects.
bool AcceptsTextImport(const FProperty* Property)
{
    // Edit-const properties are refused too, so the text fallback leaves them as they are.
    return !Property->IsA<FDelegateProperty>() && !Property->IsA<FMulticastDelegateProperty>() &&
           !Property->IsA<FInterfaceProperty>() && !Property->HasAnyPropertyFlags(CPF_EditConst);
}

// How deep a property sits inside containers: 0 for a member of a struct, 1 for a container's inner
// property, 2 and more for the inner properties of nested containers.
int32 ContainerDepth(const FProperty* Property)
{
    // The walk ends when the owner is a struct instead of a field. In TMap<FName, TArray<int32>>
    // the map member has depth 0, its key and its array have 1, and the int32 inside the array has
    // 2.
    int32 Depth = 0;
    for (const FField* Owner = Property->GetOwnerField(); Owner; Owner = Owner->GetOwnerField()) ++Depth;
    return Depth;
}
}

// A null property or value gives a null pointer, not a JSON null. A kind without a converter is
// logged and saved as a string, the form that LoadPropertyFromJson expects when it finds no
// converter either.
TSharedPtr<FJsonValue> FRZ_JsonUtilities::SavePropertyToJson(const FProperty* Property, const void* ValuePtr,
                                                             URZ_SaveLoadObject* SaveLoadObject, uint64 Flags)
{
    if (!Property || !ValuePtr) return nullptr;
    if (const IRZ_JsonConverter* Converter = FRZ_JsonConverterRegistry::FindConverter(Property))
    {
        return Converter->PropertyToJson(Property, ValuePtr, SaveLoadObject, Flags);
    }
    UE_LOG(LogRZ_SaveLoad, Warning,
           TEXT("SavePropertyToJson: No JSON converter found for property '%s' of type '%s'. Falling back to default conversion."),
           *Property->GetName(), *Property->GetClass()->GetName());
    FString Text;
    Property->ExportTextItem_Direct(Text, ValuePtr, nullptr, nullptr, 0);
    return TW::Json::MakeJsonShared<FJsonValueString>(Text);
}

// The converter writes straight into Out, so no JSON value has to be built for it. Only null input
// and kinds without a converter take the detour through SavePropertyToJson, which also logs the
// missing converter.
void FRZ_JsonUtilities::AppendPropertyJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject* SaveLoadObject, uint64 Flags,
                                           FString& Out)
{
    if (Property && ValuePtr)
    {
        if (const IRZ_JsonConverter* Converter = FRZ_JsonConverterRegistry::FindConverter(Property))
        {
            Converter->AppendPropertyJson(Property, ValuePtr, SaveLoadObject, Flags, Out);
            return;
        }
    }
    const TSharedPtr<FJsonValue> Value = SavePropertyToJson(Property, ValuePtr, SaveLoadObject, Flags);
    FJsonSerializer::AppendCondensed(Out, Value.get());
}

namespace
{
// One member's values: a fixed-size array member (int32 Slots[4]) holds several under one
// property and writes them as a JSON array, element by element.
void AppendMemberJson(const FProperty* Property, const IRZ_JsonConverter* Converter, const void* Data, URZ_SaveLoadObject* SaveLoadObject,
                      uint64 Flags, FString& Out)
{
    const auto AppendOne = [&](int32 Index)
    {
        const void* ValuePtr = Property->ContainerPtrToValuePtr<void>(Data, Index);
        // A converter the caller has already looked up is used directly. With null,
        // AppendPropertyJson searches the registry itself and ends in the text fallback if it
        // finds none.
        if (Converter)
        {
            Converter->AppendPropertyJson(Property, ValuePtr, SaveLoadObject, Flags, Out);
            return;
        }
        FRZ_JsonUtilities::AppendPropertyJson(Property, ValuePtr, SaveLoadObject, Flags, Out);
    };
    // A member with one element is written bare, without brackets. LoadStructFromJson and
    // CheckStructJson make the same test to decide whether to expect an array, so the three must
    // change together.
    if (Property->ArrayDim <= 1)
    {
        AppendOne(0);
        return;
    }
    for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
    {
        // Three elements with the texts a, b and c come out as [a,b,c]: the bracket goes before
        // element 0 and a comma before each later one.
        Out.AppendChar(Index == 0 ? '[' : ',');
        AppendOne(Index);
    }
    Out.AppendChar(']');
}
}

// Appends the values as one JSON array and returns whether there were any. With a save-load object
// the layout manager supplies a plan that already names each entry's kind and converter; without a
// plan the members are filtered and looked up one at a time.
bool FRZ_JsonUtilities::AppendStructDataJson(const UStruct* Struct, const void* Data, URZ_SaveLoadObject* SaveLoadObject, uint64 Flags,
                                             FString& Out)
{
    if (!Struct || !Data) return false;
    FRZ_StructLayoutManager* Layouts = RZ_JsonBridge::GetStructLayoutManager(SaveLoadObject);
    // The plan comes from the manager that ForEachSavedValue later asks for layouts. The order of
    // the plan's entries has to agree with the indices in those layouts, or values would be read
    // into other members.
    const FRZ_StructWritePlan* Plan = Layouts ? Layouts->RecordLayout(Struct, Flags) : nullptr;

    // Positions stay aligned with the layout: a value that writes nothing is a null.
    const size_t Start = Out.GetStdString().size();
    bool bAny = false;
    if (Plan)
    {
        for (const FRZ_StructWritePlan::FEntry& Entry : Plan->Entries)
        {
            Out.AppendChar(bAny ? ',' : '[');
            bAny = true;
            // This branch writes a single value from element 0 and ignores ArrayDim, so a
            // fixed-size array member must not carry a plain kind; it belongs in the last branch.
            if (Entry.Kind != ERZ_PlainJsonKind::None)
            {
                RZ_JsonPlain::Append(Entry.Kind, Entry.Property->ContainerPtrToValuePtr<void>(Data), Out);
            }
            else if (Entry.ElementKind != ERZ_PlainJsonKind::None)
            {
                // The cast is unchecked and relies on ElementKind being set for array properties
                // only.
                const FArrayProperty* ArrayProperty = static_cast<const FArrayProperty*>(Entry.Property);
                const FScriptArrayHelper Helper(ArrayProperty, ArrayProperty->ContainerPtrToValuePtr<void>(Data));
                // Brackets are written even for an empty array: the resulting [] fills the
                // member's position, and later values keep theirs.
                Out.AppendChar('[');
                for (int32 Index = 0; Index < Helper.Num(); ++Index)
                {
                    if (Index > 0) Out.AppendChar(',');
                    RZ_JsonPlain::Append(Entry.ElementKind, Helper.GetRawPtr(Index), Out);
                }
                Out.AppendChar(']');
            }
            else
            {
                AppendMemberJson(Entry.Property, Entry.Converter, Data, SaveLoadObject, Flags, Out);
            }
        }
    }
    else
    {
        for (const FProperty* Property : Struct->GetPropertyLink())
        {
            // The filter is applied here because the property link holds all members, while the
            // entries of a plan are written as they stand.
            if (!PassesFilter(Property, Flags)) continue;
            Out.AppendChar(bAny ? ',' : '[');
            bAny = true;
            AppendMemberJson(Property, FRZ_JsonConverterRegistry::FindConverter(Property), Data, SaveLoadObject, Flags, Out);
        }
    }
    // With no qualifying member, Out keeps just the text the caller had in it, and false lets
    // SaveStructToJson leave the field out instead of storing an empty array.
    if (!bAny)
    {
        Out.GetStdString().resize(Start);
        return false;
    }
    Out.AppendChar(']');
    return true;
}

void FRZ_JsonUtilities::SaveStructToJson(const UStruct* Struct, const void* Data, const TSharedPtr<FJsonObject>& Record,
                                         URZ_SaveLoadObject* SaveLoadObject, uint64 Flags)
{
    if (!Struct || !Data || !Record) return;
    // The list is written into a buffer this thread keeps for the next record; the value copies
    // it. Nested structs that make records of their own take buffers of their own.
    thread_local std::vector<FString> SpareBuffers;
    FString Text;
    // The buffer leaves the pool before the values are written, because a converter may come back
    // into this method on the same thread. Three nested calls use three buffers, and all three are
    // in the pool once the outermost call returns.
    if (!SpareBuffers.empty())
    {
        Text = std::move(SpareBuffers.back());
        SpareBuffers.pop_back();
        // The buffer still holds the text of an earlier record, and AppendStructDataJson adds to
        // what is there.
        Text.Reset();
    }
    if (AppendStructDataJson(Struct, Data, SaveLoadObject, Flags, Text))
    {
        Record->SetField(RZ_SaveLoadFieldNames::Data, TW::Json::MakeRawValue(EJson::Array, Text.View()));
    }
    // Given back only after the record's value has been made, since the view passed to it points
    // into this buffer.
    SpareBuffers.push_back(std::move(Text));
}

namespace
{
// Whether the layouts list the property with a saved type it can read. Members and the first level
// of container inner properties are listed with their saved type; deeper levels of nested
// containers share their names with the first level, and their container was checked when its own
// value was read.
bool IsListedCompatibly(const FProperty* Property, URZ_SaveLoadObject* SaveLoadObject)
{
    const FRZ_StructLayoutManager* Layouts = RZ_JsonBridge::GetStructLayoutManager(SaveLoadObject);
    // Looked up under the struct that declares the property, so an inherited member is checked
    // against its parent's layout. Without a layout the answer is false and the value is not
    // loaded.
    const FRZ_StructLayout* Layout = Layouts ? Layouts->FindLayout(Property->GetOwnerStruct()) : nullptr;
    if (!Layout) return false;
    if (ContainerDepth(Property) <= 1)
    {
        const FRZ_StructLayoutEntry* Entry = Layout->Find(FRZ_StructLayoutManager::GetLayoutName(Property));
        if (!Entry) return false;
        // A member whose type has changed since the save is refused here unless the saved type
        // counts as compatible with the new one.
        if (!RZ_SaveUtilities::IsCompatibleProperty(Entry->Type, Property->GetClass())) return false;
    }
    return true;
}

// Calls Visit(Property, Value) for every property of Struct (and its parents) that the record's
// "Data" holds a value for, position by position as the layouts give them; fixed-size array members
// get their whole JSON value. Visit answers whether to go on.
template <typename FVisit>
bool ForEachSavedValue(const UStruct* Struct, const TSharedPtr<FJsonObject>& Record, URZ_SaveLoadObject* SaveLoadObject, uint64 Flags,
                       FVisit&& Visit)
{
    const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
    // A record without the array counts as success: loading leaves the members as they are and
    // checking passes.
    if (!Record || !Record->TryGetArrayField(RZ_SaveLoadFieldNames::Data, Values) || !Values)
    {
        UE_LOGFMT(LogRZ_SaveLoad, Verbose, "SerializeTypeFromJson: No properties found in JSON data for struct '{0}'. Skipping deserialization.",
                  Struct->GetName());
        return true;
    }
    const FRZ_StructLayoutManager* Layouts = RZ_JsonBridge::GetStructLayoutManager(SaveLoadObject);

    // Base is the position of the current level's first value. If the struct's layout has 3
    // top-level entries, its parent starts at 3, and the parent's entry with local index 1 is read
    // from position 4.
    int64 Base = 0;
    for (const UStruct* Level = Struct; Level; Level = Level->GetSuperStruct())
    {
        const FRZ_StructLayout* Layout = Layouts ? Layouts->FindLayout(Level) : nullptr;
        if (!Layout)
        {
            UE_LOGFMT(LogRZ_SaveLoad, Verbose, "SerializeTypeFromJson: No struct layout found for struct '{0}'. Skipping properties of this struct.",
                      Level->GetName());
            // Base does not move, so a level without a layout takes up no positions in the array.
            continue;
        }
        // ChildProperties holds only the fields this level declares; the outer loop brings in
        // those of the parents.
        for (FField* Field = Level->ChildProperties; Field; Field = Field->Next)
        {
            FProperty* Property = CastField<FProperty>(Field);
            // Skipping a member here does not shift the others, as each position comes from its
            // layout entry and not from a running count.
            if (!Property || !FRZ_JsonUtilities::PassesFilter(Property, Flags)) continue;
            const FRZ_StructLayoutEntry* Entry = Layout->Find(Property->GetFName());
            // A member the layout does not list, such as one added after the save, gets -1 and is
            // skipped. The sum is kept in 64 bits until the range check has passed, so the later
            // cast to int32 loses nothing.
            const int64 Index = Entry ? Base + Entry->LocalPropertyIndex : -1;
            if (!Entry || Index < 0 || Index >= Values->Num())
            {
                UE_LOGFMT(LogRZ_SaveLoad, Verbose,
                          "SerializeTypeFromJson: No JSON data found for property {0} at index {1} in struct {2}. Skipping this property.",
                          Property->GetName(), Index, Level->GetName());
                continue;
            }
            if (!Visit(Property, (*Values)[static_cast<int32>(Index)])) return false;
        }
        // Advances by the entries of the saved layout, not by the members the struct has now, so
        // members removed since the save still account for their positions.
        Base += Layout->NumTopLevelEntries();
    }
    return true;
}

// The elements of a fixed-size array member's JSON array, one per element it can hold.
template <typename FVisit>
bool ForEachFixedArrayElement(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue, FVisit&& Visit)
{
    const TArray<TSharedPtr<FJsonValue>>* Elements = nullptr;
    // A value that is not an array is passed over and does not stop the walk.
    if (!JsonValue || !JsonValue->TryGetArray(Elements) || !Elements) return true;
    // The shorter side sets the limit. With 4 saved elements and room for 2, the first two are
    // read; with 2 saved and room for 4, the last two keep their present values.
    for (int32 Index = 0; Index < Property->ArrayDim && Index < Elements->Num(); ++Index)
    {
        if (!Visit(Index, (*Elements)[Index])) return false;
    }
    return true;
}
}

void FRZ_JsonUtilities::LoadPropertyFromJson(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                             URZ_SaveLoadObject* SaveLoadObject, uint64 Flags)
{
    // Whatever fails these tests leaves the value unchanged. Without a save-load object there are
    // no layouts, so nothing is loaded at all.
    if (!Property || !ValuePtr || !JsonValue || !IsListedCompatibly(Property, SaveLoadObject)) return;
    if (const IRZ_JsonConverter* Converter = FRZ_JsonConverterRegistry::FindConverter(Property))
    {
        Converter->JsonToProperty(Property, ValuePtr, JsonValue, SaveLoadObject, Flags);
        return;
    }
    UE_LOG(LogRZ_SaveLoad, Warning,
           TEXT("LoadPropertyFromJson: No JSON converter found for property '%s' of type '%s'. Falling back to default conversion."),
           *Property->GetName(), *Property->GetClass()->GetName());
    FString Text;
    // Only non-empty text is imported, and only for kinds that AcceptsTextImport lets through;
    // otherwise the value stays as it was.
    if (!JsonValue->TryGetString(Text) || Text.IsEmpty() || !AcceptsTextImport(Property)) return;
    Property->ImportText_Direct(*Text, ValuePtr, nullptr, 0x8000000, GLog);
}

bool FRZ_JsonUtilities::CheckPropertyJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue, URZ_SaveLoadObject* SaveLoadObject,
                                          uint64 Flags)
{
    // Values that LoadPropertyFromJson would skip pass the check, since they cannot affect the
    // load.
    if (!Property || !JsonValue || !IsListedCompatibly(Property, SaveLoadObject)) return true;
    const IRZ_JsonConverter* Converter = FRZ_JsonConverterRegistry::FindConverter(Property);
    // Only a converter can reject a value; one that would go to the text fallback passes.
    return !Converter || Converter->CheckJson(Property, JsonValue, SaveLoadObject, Flags);
}

void FRZ_JsonUtilities::LoadStructFromJson(const UStruct* Struct, void* Data, const TSharedPtr<FJsonObject>& Record,
                                           URZ_SaveLoadObject* SaveLoadObject, uint64 Flags)
{
    if (!Struct || !Data) return;
    // Both visitors return true whatever happens to a value, so one that is not loaded does not
    // keep the rest from being read. Members without a saved value keep what Data already holds.
    ForEachSavedValue(Struct, Record, SaveLoadObject, Flags,
                      [&](const FProperty* Property, const TSharedPtr<FJsonValue>& Value)
                      {
                          if (Property->ArrayDim <= 1)
                          {
                              LoadPropertyFromJson(Property, Property->ContainerPtrToValuePtr<void>(Data), Value, SaveLoadObject, Flags);
                              return true;
                          }
                          return ForEachFixedArrayElement(Property, Value,
                                                          [&](int32 Index, const TSharedPtr<FJsonValue>& Element)
                                                          {
                                                              LoadPropertyFromJson(Property, Property->ContainerPtrToValuePtr<void>(Data, Index),
                                                                                   Element, SaveLoadObject, Flags);
                                                              return true;
                                                          });
                      });
}

bool FRZ_JsonUtilities::CheckStructJson(const UStruct* Struct, const TSharedPtr<FJsonObject>& Record, URZ_SaveLoadObject* SaveLoadObject,
                                        uint64 Flags)
{
    // Passes because LoadStructFromJson does nothing for a null struct.
    if (!Struct) return true;
    // Uses the same walk as loading, so both visit the same values for the same flags. Here the
    // first rejected value or array element ends the walk, and its false becomes the result.
    return ForEachSavedValue(Struct, Record, SaveLoadObject, Flags,
                             [&](const FProperty* Property, const TSharedPtr<FJsonValue>& Value)
                             {
                                 if (Property->ArrayDim <= 1) return CheckPropertyJson(Property, Value, SaveLoadObject, Flags);
                                 return ForEachFixedArrayElement(Property, Value,
                                                                 [&](int32, const TSharedPtr<FJsonValue>& Element)
                                                                 { return CheckPropertyJson(Property, Element, SaveLoadObject, Flags); });
                             });
}
