/*
 * Converts reflected structs to JSON and back by walking their properties. Writing goes from a
 * struct to a map of named values, then into a JSON object and, if asked, into text. Reading takes
 * an object or a map and fills the struct's members one by one. Two recursive methods do the work
 * per value, one for each direction; they test property kinds in a similar order and fall back to
 * the property's own text form for kinds they don't know. A failed read is reported by returning
 * false, but what was already read stays in the output. The same flag filter is applied to struct
 * members in both directions.
 */
#include "JsonObjectConverter.h"

#include "ObjectSystemPrivate.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Policies/PrettyJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

#include <cmath>
#include <limits>

// The log category is static to this translation unit, so the warnings below all appear under one
// name.
DEFINE_LOG_CATEGORY_STATIC(LogJsonConverter, Log, All);

namespace
{
// A property passes if it has at least one of the check flags, none of the skip flags and isn't
// deprecated. A zero mask turns its test off. With CheckFlags CPF_Edit | CPF_SaveGame, having
// either flag is enough; a property that also carries a skip flag is still left out.
bool PassesFlags(const FProperty* Property, int64 CheckFlags, int64 SkipFlags)
{
    const EPropertyFlags Check = static_cast<EPropertyFlags>(CheckFlags);
    const EPropertyFlags Skip = static_cast<EPropertyFlags>(SkipFlags);
    if (Check != CPF_None && !Property->HasAnyPropertyFlags(Check)) return false;
    if (Skip != CPF_None && Property->HasAnyPropertyFlags(Skip)) return false;
    return !Property->HasAnyPropertyFlags(CPF_Deprecated);
}

// The value is exported without a default to compare with and without a parent. It serves the
// property kinds and struct types that have no JSON form of their own, and map keys that give no
// string.
FString ExportText(const FProperty* Property, const void* Value)
{
    FString Text;
    Property->ExportTextItem_Direct(Text, Value, nullptr, nullptr, PPF_None);
    return Text;
}

// Enum-named numbers.
UEnum* EnumOf(const FProperty* Property)
{
    // An enum can be held by an enum property or by a plain numeric property tagged with an enum.
    // Callers get null for everything else and go on to the ordinary number handling.
    if (const FEnumProperty* E = CastField<FEnumProperty>(Property)) return E->GetEnum();
    if (const FNumericProperty* N = CastField<FNumericProperty>(Property)) return N->GetIntPropertyEnum();
    return nullptr;
}

// The values an integer property holds.
void IntegerRange(const FNumericProperty& Property, int64& OutMin, uint64& OutMax)
{
    // The lambda's argument carries just a type; its value isn't used. The minimum goes into a
    // signed and the maximum into an unsigned 64-bit integer, because no single built-in integer
    // type of that size holds both the lowest int64 and the highest uint64. For int8 this gives
    // -128 and 127, for uint8 0 and 255.
    const auto Set = [&]<typename T>(T) {
        OutMin = static_cast<int64>(std::numeric_limits<T>::min());
        OutMax = static_cast<uint64>(std::numeric_limits<T>::max());
    };
    // A property that matches none of the tested types gets the range of uint64, so a new integer
    // property type needs its own branch here.
    if (CastField<FInt8Property>(&Property)) Set(int8());
    else if (CastField<FInt16Property>(&Property)) Set(int16());
    else if (CastField<FIntProperty>(&Property)) Set(int32());
    else if (CastField<FInt64Property>(&Property)) Set(int64());
    else if (CastField<FByteProperty>(&Property)) Set(uint8());
    else if (CastField<FUInt16Property>(&Property)) Set(uint16());
    else if (CastField<FUInt32Property>(&Property)) Set(uint32());
    else Set(uint64());
}

// A value the property cannot hold is refused, never wrapped or clamped, and said so with the property
// and the value.
bool RefuseValue(const FProperty& Property, const FJsonValue& Value, const TCHAR* Why)
{
    // The text is made for the log message alone. The function returns false in every case, so a
    // caller can refuse and fail in one return statement.
    FString Text;
    if (Value.Type == EJson::Number)
    {
        double Number = 0.0;
        Value.TryGetNumber(Number);
        // Fifteen significant digits keep ordinary numbers readable: 300 is logged as 300, while
        // 1234567890123456789 is logged as 1.23456789012346e+18.
        Text = FString::Printf(TEXT("%.15g"), Number);
    }
    else
    {
        Value.TryGetString(Text);
    }
    UE_LOG(LogJsonConverter, Warning, TEXT("JsonValueToUProperty - The value %s is refused for property %s: %s"), *Text, *Property.GetName(), Why);
    return false;
}

// A JSON number into an integer property: rounded to the nearest integer, then in the type's range.
bool ReadInteger(const FJsonValue& Value, const FNumericProperty& Property, void* OutValue)
{
    // The signed reading is tried first and covers everything an int64 can hold. The unsigned
    // reading follows for larger values and just for unsigned properties. The double read before
    // them only asks whether the JSON value is a number at all, so that a non-number fails quietly
    // while a number that doesn't fit is logged.
    int64 Min = 0;
    uint64 Max = 0;
    IntegerRange(Property, Min, Max);
    int64 Signed = 0;
    uint64 Unsigned = 0;
    double Number = 0.0;
    // Values that are no number (objects, arrays, null) are not read, as before; booleans read as 0 and 1.
    if (!Value.TryGetNumber(Number)) return false;
    if (Value.TryGetNumber(Signed))
    {
        // The sign is tested before the cast because -1 cast to uint64 becomes the largest uint64
        // and would be refused even for an int8. With uint8 as the target, 300 is above 255 and -1
        // is below 0, so both are refused.
        if (Signed < Min || (Signed >= 0 && static_cast<uint64>(Signed) > Max)) return RefuseValue(Property, Value, TEXT("out of the property's range"));
        Property.SetIntPropertyValue(OutValue, Signed);
        return true;
    }
    // A minimum of zero identifies the unsigned types. This branch lets a uint64 property take
    // values above the int64 maximum, which the signed reading can't deliver.
    if (Min == 0 && Value.TryGetNumber(Unsigned) && Unsigned <= Max)
    {
        Property.SetIntPropertyValue(OutValue, Unsigned);
        return true;
    }
    return RefuseValue(Property, Value, TEXT("out of the property's range"));
}
}

FString FJsonObjectConverter::StandardizeCase(const FString& StringIn)
{
    // Just the front of the name changes: MaxHealth becomes maxHealth, IDCount becomes idCount and
    // Identity becomes identity. The capital ID prefix is handled as a pair, since lowering one
    // letter would give iDCount.
    FString Result = StringIn;
    if (Result.IsEmpty()) return Result;
    if (Result.StartsWith(TEXT("ID"), ESearchCase::CaseSensitive)) return FString(TEXT("id")) + Result.RightChop(2);
    // The cast to unsigned char is required: std::tolower has undefined behaviour for negative
    // arguments other than EOF, and a plain char can be negative for bytes above 127.
    Result[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(Result[0])));
    return Result;
}

// Picks the JSON form by property kind and calls itself for the contents of containers and
// optionals. The flags don't filter the property passed in; they are handed down and take effect
// on the members of nested structs. Null means the value could not be converted, which the struct
// and array writers handle by leaving it out.
TSharedPtr<FJsonValue> FJsonObjectConverter::UPropertyToJsonValue(FProperty* Property, const void* Value, int64 CheckFlags, int64 SkipFlags)
{
    if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property)) return std::make_shared<FJsonValueBoolean>(Bool->GetPropertyValue(Value));
    // Enums must be tested before plain numbers, because a numeric property tagged with an enum
    // would otherwise match the number branch and lose its names.
    if (UEnum* Enum = EnumOf(Property))
    {
        const FEnumProperty* E = CastField<FEnumProperty>(Property);
        const int64 V = E ? E->GetUnderlyingProperty()->GetSignedIntPropertyValue(Value)
                          : CastField<FNumericProperty>(Property)->GetSignedIntPropertyValue(Value);
        const FString Name = Enum->GetNameStringByValue(V);
        // A value with a name is written as that name, which stays valid if the enum's numbers
        // change. A value without a name is written as its number.
        if (!Name.IsEmpty()) return std::make_shared<FJsonValueString>(Name);
        return std::make_shared<FJsonValueNumber>(static_cast<double>(V));
    }
    if (const FNumericProperty* Num = CastField<FNumericProperty>(Property))
    {
        if (Num->IsFloatingPoint()) return std::make_shared<FJsonValueNumber>(Num->GetFloatingPointPropertyValue(Value));
        return std::make_shared<FJsonValueNumber>(static_cast<double>(Num->GetSignedIntPropertyValue(Value)));
    }
    if (CastField<FStrProperty>(Property)) return std::make_shared<FJsonValueString>(*static_cast<const FString*>(Value));
    if (CastField<FNameProperty>(Property)) return std::make_shared<FJsonValueString>(static_cast<const FName*>(Value)->ToString());
    if (CastField<FTextProperty>(Property)) return std::make_shared<FJsonValueString>(static_cast<const FText*>(Value)->ToString());
    if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
    {
        TArray<TSharedPtr<FJsonValue>> Out;
        FScriptArrayHelper Helper(Array, Value);
        for (int32 I = 0; I < Helper.Num(); ++I)
        {
            // An element that can't be converted is dropped, so the JSON array can be shorter than
            // the property's array and later elements move up.
            if (TSharedPtr<FJsonValue> Element = UPropertyToJsonValue(Array->Inner, Helper.GetRawPtr(I), CheckFlags, SkipFlags)) Out.Add(Element);
        }
        return std::make_shared<FJsonValueArray>(Out);
    }
    if (const FSetProperty* Set = CastField<FSetProperty>(Property))
    {
        TArray<TSharedPtr<FJsonValue>> Out;
        FScriptSetHelper Helper(Set, Value);
        // Set storage can have holes left by removed elements. The loop therefore runs to the
        // highest index rather than the element count, and unoccupied slots are skipped; counting
        // to the number of elements would miss those behind a hole.
        for (int32 I = 0; I < Helper.GetMaxIndex(); ++I)
        {
            if (!Helper.IsValidIndex(I)) continue;
            if (TSharedPtr<FJsonValue> Element = UPropertyToJsonValue(Set->ElementProp, Helper.GetElementPtr(I), CheckFlags, SkipFlags)) Out.Add(Element);
        }
        return std::make_shared<FJsonValueArray>(Out);
    }
    if (const FMapProperty* Map = CastField<FMapProperty>(Property))
    {
        // A map becomes one JSON object with a member per pair, so each key has to be turned into
        // a string.
        TSharedRef<FJsonObject> Out = MakeShared<FJsonObject>();
        FScriptMapHelper Helper(Map, Value);
        for (int32 I = 0; I < Helper.GetMaxIndex(); ++I)
        {
            if (!Helper.IsValidIndex(I)) continue;
            const TSharedPtr<FJsonValue> KeyValue = UPropertyToJsonValue(Map->KeyProp, Helper.GetKeyPtr(I), CheckFlags, SkipFlags);
            FString Key;
            // A key whose JSON form yields no string, such as a struct written as an object, is
            // written in the property's text form. The reader has a matching fallback that imports
            // the key from text.
            if (!KeyValue || !KeyValue->TryGetString(Key)) Key = ExportText(Map->KeyProp, Helper.GetKeyPtr(I));
            Out->SetField(Key, UPropertyToJsonValue(Map->ValueProp, Helper.GetValuePtr(I), CheckFlags, SkipFlags));
        }
        return std::make_shared<FJsonValueObject>(Out.ToSharedPtr());
    }
    if (const FOptionalProperty* Optional = CastField<FOptionalProperty>(Property))
    {
        const void* Inner = Optional->GetValuePointerForReadIfSet(Value);
        // An unset optional is written as JSON null, which the reader turns back into an unset
        // optional.
        if (!Inner) return std::make_shared<FJsonValueNull>();
        return UPropertyToJsonValue(Optional->GetValueProperty(), Inner, CheckFlags, SkipFlags);
    }
    if (const FStructProperty* Struct = CastField<FStructProperty>(Property))
    {
        // Struct types with their own text export are written as one string. FInstancedStruct is
        // excepted, so that it reaches the struct writer, which records the held type next to its
        // members.
        if (Struct->Struct->HasStructFlags(STRUCT_ExportTextItemNative) && Struct->Struct != FInstancedStruct::StaticStruct())
        {
            return std::make_shared<FJsonValueString>(ExportText(Property, Value));
        }
        TSharedRef<FJsonObject> Out = MakeShared<FJsonObject>();
        if (!UStructToJsonObject(Struct->Struct, Value, Out, CheckFlags, SkipFlags)) return nullptr;
        return std::make_shared<FJsonValueObject>(Out.ToSharedPtr());
    }
    if (const FObjectPropertyBase* Object = CastField<FObjectPropertyBase>(Property))
    {
        if (CastField<FSoftObjectProperty>(Property))
        {
            // A soft reference is written from its stored path, without resolving the object it
            // points to.
            return std::make_shared<FJsonValueString>(static_cast<const FSoftObjectPtr*>(Value)->ToString());
        }
        const UObject* Target = Object->GetObjectPropertyValue(Value);
        // A null reference is written as an empty string, which the reader accepts as null.
        return std::make_shared<FJsonValueString>(Target ? Target->GetPathName() : FString());
    }
    return std::make_shared<FJsonValueString>(ExportText(Property, Value));
}

bool FJsonObjectConverter::UStructToJsonAttributes(const UStruct* StructDefinition, const void* Struct,
                                                   TMap<FString, TSharedPtr<FJsonValue>>& OutJsonAttributes, int64 CheckFlags, int64 SkipFlags)
{
    // False means there was nothing to convert from. A single member that can't be converted is
    // just logged and left out, and the result is still true.
    if (!StructDefinition || !Struct) return false;
    if (StructDefinition == FInstancedStruct::StaticStruct())
    {
        // The held type's path, then its members.
        const FInstancedStruct& Instanced = *static_cast<const FInstancedStruct*>(Struct);
        // An empty instance succeeds and adds nothing. On the way back, an object without
        // structType resets the instance, so emptiness survives the round trip.
        if (!Instanced.IsValid()) return true;
        OutJsonAttributes.Add(TEXT("structType"), std::make_shared<FJsonValueString>(Instanced.GetScriptStruct()->GetPathName()));
        // The recursion uses the held type and its memory. The members land in the same map as
        // structType, side by side and not nested.
        return UStructToJsonAttributes(Instanced.GetScriptStruct(), Instanced.GetMemory(), OutJsonAttributes, CheckFlags, SkipFlags);
    }
    // The iterator visits the struct's properties; each one may be a fixed-size C array, which the
    // inner loop writes as one JSON member per element.
    for (TFieldIterator<FProperty> It(StructDefinition); It; ++It)
    {
        FProperty* Property = *It;
        if (!PassesFlags(Property, CheckFlags, SkipFlags)) continue;
        for (int32 I = 0; I < Property->ArrayDim; ++I)
        {
            TSharedPtr<FJsonValue> Value = UPropertyToJsonValue(Property, Property->ContainerPtrToValuePtr<void>(Struct, I), CheckFlags, SkipFlags);
            if (!Value)
            {
                UE_LOG(LogJsonConverter, Warning, TEXT("UStructToJsonObject - Unhandled property %s"), *Property->GetName());
                continue;
            }
            FString Name = StandardizeCase(Property->GetName());
            // Elements of a fixed-size array get an index suffix: a property Slots of dimension 3
            // is written as slots_0, slots_1 and slots_2. Properties of dimension 1 have no
            // suffix.
            if (Property->ArrayDim > 1) Name += FString::Printf(TEXT("_%d"), I);
            OutJsonAttributes.Add(Name, Value);
        }
    }
    return true;
}

bool FJsonObjectConverter::UStructToJsonObject(const UStruct* StructDefinition, const void* Struct, TSharedRef<FJsonObject> OutJsonObject,
                                               int64 CheckFlags, int64 SkipFlags)
{
    // The attributes are gathered in a separate map first, so a failed conversion leaves the
    // caller's object unchanged.
    TMap<FString, TSharedPtr<FJsonValue>> Attributes;
    if (!UStructToJsonAttributes(StructDefinition, Struct, Attributes, CheckFlags, SkipFlags)) return false;
    for (const auto& Pair : Attributes) OutJsonObject->SetField(Pair.Key, Pair.Value);
    return true;
}

bool FJsonObjectConverter::UStructToJsonObjectString(const UStruct* StructDefinition, const void* Struct, FString& OutJsonString,
                                                     int64 CheckFlags, int64 SkipFlags, int32 Indent, bool bPrettyPrint)
{
    TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
    if (!UStructToJsonObject(StructDefinition, Struct, Object, CheckFlags, SkipFlags)) return false;
    // The print policy is a template argument, so the two writers have different types and each
    // needs its own variable and Serialize call.
    if (bPrettyPrint)
    {
        auto Writer = TJsonWriterFactory<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>::Create(&OutJsonString, Indent);
        return FJsonSerializer::Serialize(Object, Writer);
    }
    auto Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&OutJsonString, Indent);
    return FJsonSerializer::Serialize(Object, Writer);
}

// Reads one JSON value into memory that already holds a constructed value of the property's type.
// The branches follow the kinds handled by UPropertyToJsonValue. On false the output can be partly
// changed: containers are emptied before their elements are read, and one bad element doesn't stop
// the rest.
bool FJsonObjectConverter::JsonValueToUProperty(const TSharedPtr<FJsonValue>& JsonValue, FProperty* Property, void* OutValue, int64 CheckFlags,
                                                int64 SkipFlags)
{
    if (!JsonValue || !Property || !OutValue) return false;
    if (FBoolProperty* Bool = CastField<FBoolProperty>(Property))
    {
        bool B = false;
        if (JsonValue->TryGetBool(B))
        {
            Bool->SetPropertyValue(OutValue, B);
            return true;
        }
        // A value that doesn't read as a boolean is offered to the property's text import, whose
        // null result means that it wasn't understood.
        return Property->ImportText_Direct(*JsonValue->AsString(), OutValue, nullptr, PPF_None) != nullptr;
    }
    if (UEnum* Enum = EnumOf(Property))
    {
        FEnumProperty* E = CastField<FEnumProperty>(Property);
        FNumericProperty* Numeric = E ? E->GetUnderlyingProperty() : CastField<FNumericProperty>(Property);
        FString Name;
        // The type is tested as well as the reading, so that a JSON number goes to the numeric
        // path below and isn't looked up as a name.
        if (JsonValue->Type == EJson::String && JsonValue->TryGetString(Name))
        {
            const int64 V = Enum->GetValueByNameString(Name, UEnum::EGetByNameFlags::CheckAuthoredName);
            // INDEX_NONE is -1, which can also be the genuine value of an enumerator. The second
            // lookup asks for the name's position, so a name declared with the value -1 is
            // accepted and an unknown name is refused.
            if (V == INDEX_NONE && Enum->GetIndexByNameString(Name, UEnum::EGetByNameFlags::CheckAuthoredName) == INDEX_NONE)
            {
                UE_LOG(LogJsonConverter, Warning, TEXT("JsonValueToUProperty - Unable to import enum %s from string value %s for property %s"),
                       *Enum->GetName(), *Name, *Property->GetName());
                return false;
            }
            Numeric->SetIntPropertyValue(OutValue, V);
            return true;
        }
        int64 Number = 0;
        if (!JsonValue->TryGetNumber(Number)) return RefuseValue(*Property, *JsonValue, TEXT("not a whole number"));
        // Two conditions must hold: the number is a value of the enum, and the property's integer
        // type can store it. Either failure leaves the property unchanged.
        if (!Enum->IsValidEnumValue(Number) || !Numeric->CanHoldValue(Number))
        {
            return RefuseValue(*Property, *JsonValue, TEXT("no value of its enum"));
        }
        Numeric->SetIntPropertyValue(OutValue, Number);
        return true;
    }
    if (FNumericProperty* Num = CastField<FNumericProperty>(Property))
    {
        if (JsonValue->Type == EJson::String)
        {
            // Read as the property reads its text, which refuses what the type cannot hold.
            return Num->ImportText_Direct(*JsonValue->AsString(), OutValue, nullptr, PPF_None) != nullptr;
        }
        if (Num->IsFloatingPoint())
        {
            double D = 0;
            if (!JsonValue->TryGetNumber(D)) return false;
            // A finite double beyond the largest float, about 3.4e38, is refused, so 1e39 isn't
            // stored in a float property. Infinities and NaN skip this test, and double properties
            // have no limit here.
            if (CastField<FFloatProperty>(Num) && std::isfinite(D) && std::fabs(D) > static_cast<double>(std::numeric_limits<float>::max()))
            {
                return RefuseValue(*Property, *JsonValue, TEXT("out of the range of a float"));
            }
            Num->SetFloatingPointPropertyValue(OutValue, D);
            return true;
        }
        return ReadInteger(*JsonValue, *Num, OutValue);
    }
    if (CastField<FStrProperty>(Property))
    {
        FString S;
        if (!JsonValue->TryGetString(S)) return false;
        *static_cast<FString*>(OutValue) = S;
        return true;
    }
    if (CastField<FTextProperty>(Property))
    {
        FString S;
        if (!JsonValue->TryGetString(S)) return false;
        *static_cast<FText*>(OutValue) = FText::FromString(S);
        return true;
    }
    if (CastField<FNameProperty>(Property))
    {
        FString S;
        if (!JsonValue->TryGetString(S)) return false;
        *static_cast<FName*>(OutValue) = FName(*S);
        return true;
    }
    if (FArrayProperty* Array = CastField<FArrayProperty>(Property))
    {
        const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
        if (!JsonValue->TryGetArray(Values)) return false;
        FScriptArrayHelper Helper(Array, OutValue);
        Helper.EmptyAndAddValues(Values->Num());
        bool bOk = true;
        // The &= form evaluates the right side even when bOk is already false, so the elements
        // after a failure are still read.
        for (int32 I = 0; I < Values->Num(); ++I) bOk &= JsonValueToUProperty((*Values)[I], Array->Inner, Helper.GetRawPtr(I), CheckFlags, SkipFlags);
        return bOk;
    }
    if (FSetProperty* Set = CastField<FSetProperty>(Property))
    {
        const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
        if (!JsonValue->TryGetArray(Values)) return false;
        FScriptSetHelper Helper(Set, OutValue);
        Helper.EmptyElements();
        bool bOk = true;
        for (const TSharedPtr<FJsonValue>& V : *Values)
        {
            // The element is added first and then filled in place, which leaves the set's hash out
            // of date until the Rehash after the loop. Lookups before that would not find the new
            // elements.
            const int32 Index = Helper.AddDefaultValue_Invalid_NeedsRehash();
            bOk &= JsonValueToUProperty(V, Set->ElementProp, Helper.GetElementPtr(Index), CheckFlags, SkipFlags);
        }
        Helper.Rehash();
        return bOk;
    }
    if (FMapProperty* Map = CastField<FMapProperty>(Property))
    {
        const TSharedPtr<FJsonObject>* Object = nullptr;
        if (!JsonValue->TryGetObject(Object) || !*Object) return false;
        FScriptMapHelper Helper(Map, OutValue);
        Helper.EmptyValues();
        bool bOk = true;
        for (const auto& Member : (*Object)->Values)
        {
            const int32 Index = Helper.AddDefaultValue_Invalid_NeedsRehash();
            // The member name is wrapped as a JSON string so that a key goes through the same
            // conversion as a value. With an integer key property, the name 12 is imported as the
            // number 12.
            const TSharedPtr<FJsonValue> KeyValue = std::make_shared<FJsonValueString>(Member.Key);
            // The text import is the second attempt, made when the ordinary conversion refuses the
            // key. If both fail, the pair stays in the map and the whole read reports false.
            if (!JsonValueToUProperty(KeyValue, Map->KeyProp, Helper.GetKeyPtr(Index), CheckFlags, SkipFlags) &&
                !Map->KeyProp->ImportText_Direct(*Member.Key, Helper.GetKeyPtr(Index), nullptr, PPF_None))
            {
                bOk = false;
            }
            bOk &= JsonValueToUProperty(Member.Value, Map->ValueProp, Helper.GetValuePtr(Index), CheckFlags, SkipFlags);
        }
        // Keys were written directly into their slots, so the hash can be built only after the
        // last of them has its final value.
        Helper.Rehash();
        return bOk;
    }
    if (FOptionalProperty* Optional = CastField<FOptionalProperty>(Property))
    {
        if (JsonValue->IsNull())
        {
            Optional->MarkUnset(OutValue);
            return true;
        }
        // The optional is marked as set while the arguments are evaluated, before the inner value
        // is read. A failed inner read therefore returns false with the optional already set.
        return JsonValueToUProperty(JsonValue, Optional->GetValueProperty(), Optional->MarkSetAndGetInitializedValuePointerToReplace(OutValue),
                                    CheckFlags, SkipFlags);
    }
    if (FStructProperty* Struct = CastField<FStructProperty>(Property))
    {
        const TSharedPtr<FJsonObject>* Object = nullptr;
        // Structs have two accepted forms: an object read member by member, or a string handed to
        // the struct's text import. These are the two forms the writer produces.
        if (JsonValue->TryGetObject(Object) && *Object)
        {
            return JsonObjectToUStruct(ToSharedRef(*Object), Struct->Struct, OutValue, CheckFlags, SkipFlags);
        }
        FString Text;
        if (JsonValue->TryGetString(Text)) return Property->ImportText_Direct(*Text, OutValue, nullptr, PPF_None) != nullptr;
        return false;
    }
    if (FObjectPropertyBase* Object = CastField<FObjectPropertyBase>(Property))
    {
        FString Path;
        // JSON null clears the reference and counts as success. Other values that yield no string
        // are an error and leave the reference as it was.
        if (!JsonValue->TryGetString(Path)) return JsonValue->IsNull() ? (Object->SetObjectPropertyValue(OutValue, nullptr), true) : false;
        // A soft reference just stores the path, so it can name an object that isn't in memory.
        // Hard references go on to the text import.
        if (CastField<FSoftObjectProperty>(Property))
        {
            *static_cast<FSoftObjectPtr*>(OutValue) = FSoftObjectPath(Path);
            return true;
        }
        if (Path.IsEmpty() || Path == TEXT("None"))
        {
            Object->SetObjectPropertyValue(OutValue, nullptr);
            return true;
        }
        return Property->ImportText_Direct(*Path, OutValue, nullptr, PPF_None) != nullptr;
    }
    // Remaining property kinds are read from their text form, the counterpart of the ExportText
    // fallback at the end of UPropertyToJsonValue.
    FString Text;
    if (!JsonValue->TryGetString(Text)) return false;
    return Property->ImportText_Direct(*Text, OutValue, nullptr, PPF_None) != nullptr;
}

bool FJsonObjectConverter::JsonAttributesToUStruct(const TMap<FString, TSharedPtr<FJsonValue>>& JsonAttributes, const UStruct* StructDefinition,
                                                   void* OutStruct, int64 CheckFlags, int64 SkipFlags, bool bStrictMode)
{
    // The map is copied into a temporary object so that one reader serves both input forms.
    TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
    for (const auto& Pair : JsonAttributes) Object->SetField(Pair.Key, Pair.Value);
    return JsonObjectToUStruct(Object, StructDefinition, OutStruct, CheckFlags, SkipFlags, bStrictMode);
}

bool FJsonObjectConverter::JsonObjectToUStruct(const TSharedRef<FJsonObject>& JsonObject, const UStruct* StructDefinition, void* OutStruct,
                                               int64 CheckFlags, int64 SkipFlags, bool bStrictMode)
{
    if (!StructDefinition || !OutStruct) return false;
    if (StructDefinition == FInstancedStruct::StaticStruct())
    {
        FInstancedStruct& Instanced = *static_cast<FInstancedStruct*>(OutStruct);
        FString Path;
        // An object without structType stands for an empty instance, as the writer produces it.
        // Whatever the instance held before is dropped, and this counts as success.
        if (!JsonObject->TryGetStringField(TEXT("structType"), Path))
        {
            Instanced.Reset();
            return true;
        }
        // The lookup finds types that are already in memory and loads nothing. The UScriptStruct
        // filter passed to it is what makes the static_cast valid. An unknown path fails before
        // the instance is changed.
        UScriptStruct* Held = static_cast<UScriptStruct*>(StaticFindObject(UScriptStruct::StaticClass(), nullptr, *Path));
        if (!Held) return false;
        // The instance must hold the new type before its memory is asked for, because the members
        // are read into that memory.
        Instanced.InitializeAs(Held, nullptr);
        return JsonObjectToUStruct(JsonObject, Held, Instanced.GetMutableMemory(), CheckFlags, SkipFlags, bStrictMode);
    }
    bool bOk = true;
    for (TFieldIterator<FProperty> It(StructDefinition); It; ++It)
    {
        FProperty* Property = *It;
        if (!PassesFlags(Property, CheckFlags, SkipFlags)) continue;
        for (int32 I = 0; I < Property->ArrayDim; ++I)
        {
            FString Name = Property->GetName();
            if (Property->ArrayDim > 1) Name += FString::Printf(TEXT("_%d"), I);
            TSharedPtr<FJsonValue> Value = JsonObject->TryGetField(Name);
            // The exact property name wins over the standardized one, so both MaxHealth and
            // maxHealth are accepted. The index suffix is already appended here, whereas the
            // writer adds it afterwards; the result is the same because StandardizeCase changes
            // just the front of the name.
            if (!Value) Value = JsonObject->TryGetField(StandardizeCase(Name));
            if (!Value)
            {
                // A missing member keeps the value the struct already has. Strict mode turns this
                // into a failure, yet the loop goes on so that the log lists each missing member.
                if (bStrictMode)
                {
                    UE_LOG(LogJsonConverter, Warning, TEXT("JsonObjectToUStruct - Missing JSON value for property %s"), *Name);
                    bOk = false;
                }
                continue;
            }
            if (!JsonValueToUProperty(Value, Property, Property->ContainerPtrToValuePtr<void>(OutStruct, I), CheckFlags, SkipFlags))
            {
                UE_LOG(LogJsonConverter, Warning, TEXT("JsonObjectToUStruct - Unable to import JSON value into property %s"), *Name);
                bOk = false;
            }
        }
    }
    return bOk;
}

TSharedPtr<FJsonObject> FJsonObjectConverter::ParseJsonObject(const FString& JsonString)
{
    // Null is returned when the text can't be parsed, so callers must test the result before using
    // it.
    TSharedPtr<FJsonObject> Object;
    auto Reader = TJsonReaderFactory<TCHAR>::Create(JsonString);
    if (!FJsonSerializer::Deserialize(Reader, Object)) return nullptr;
    return Object;
}
