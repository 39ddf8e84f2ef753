/*
 * Converts the values of reflected Unreal properties to JSON and back, with converters chosen by
 * the kind of property. A save either builds JSON values through PropertyToJson or writes the same
 * content straight into a string through AppendPropertyJson, so a change to one form has to be
 * made in the other. On a load, CheckJson looks at the saved value beforehand and JsonToProperty
 * then writes it into the property; both lean on the same read helpers so that they judge a value
 * alike. Containers, optionals and structs pass their inner values back to FRZ_JsonUtilities,
 * which makes the conversion recursive. Object references are resolved through RZ_JsonBridge with
 * the URZ_SaveLoadObject that travels along with each call. The RZ_JsonPlain functions at the end
 * let a caller write simple numbers, strings and names without a converter.
 */
#include "RZ_JsonConverters.h"

#include "RZ_JsonPlainValues.h"

#include "RZSaveLoadLog.h"
#include "RZ_JsonSaveLoadBridge.h"
#include "RZ_JsonUtilities.h"
#include "RZ_SaveLoadFieldNames.h"
#include "Policies/JsonPrintPolicy.h"
#include "StructUtils/InstancedStruct.h"
#include "UObject/UObjectGlobals.h"

#if __has_include("Net/Serialization/FastArraySerializer.h")
#include "Net/Serialization/FastArraySerializer.h"
// MarkFastArrayRestored has a working body and an empty one, and this switch picks between them,
// so the struct converter can call it whether or not the engine's fast array header exists.
#define RZ_WITH_FAST_ARRAYS 1
#else
#define RZ_WITH_FAST_ARRAYS 0
#endif

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Signed on purpose: the helpers below compare against -MaxExact, and negating an unsigned
// constant would wrap to a huge positive number.
constexpr int64 MaxExact = static_cast<int64>(FRZ_JsonUtilities::MaxExactJsonInteger);

// The common small integers and the booleans are the JSON module's shared values.
using TW::Json::FirstSharedInteger;
using TW::Json::LastSharedInteger;
using TW::Json::SharedInteger;

TSharedPtr<FJsonValue> MakeBoolValue(bool bValue)
{
    return TW::Json::SharedBoolean(bValue);
}

// The size of the value picks its form. Small common values reuse shared objects, values a double
// holds exactly become JSON numbers, and the rest become decimal text. For example
// 9007199254740993 (2^53 + 1) would round to 9007199254740992 as a double, so it is stored as text
// and ReadIntegerInto reads it back digit by digit.
TSharedPtr<FJsonValue> MakeSignedValue(int64 Value)
{
    if (Value >= FirstSharedInteger && Value <= LastSharedInteger) return SharedInteger(Value);
    if (Value >= -MaxExact && Value <= MaxExact) return TW::Json::MakeJsonShared<FJsonValueNumber>(Value);
    return TW::Json::MakeJsonShared<FJsonValueString>(TW::Private::FormatIntegerText(Value));
}

TSharedPtr<FJsonValue> MakeUnsignedValue(uint64 Value)
{
    // Only the upper bound of the shared range needs a test, since an unsigned value cannot be
    // negative. The cast to int64 on the same line cannot overflow, because the value is already
    // known to be within that bound.
    if (Value <= static_cast<uint64>(LastSharedInteger)) return SharedInteger(static_cast<int64>(Value));
    if (Value <= FRZ_JsonUtilities::MaxExactJsonInteger) return TW::Json::MakeJsonShared<FJsonValueNumber>(static_cast<int64>(Value));
    return TW::Json::MakeJsonShared<FJsonValueString>(TW::Private::FormatUnsignedText(Value));
}

// The text forms of the values above, as the compact writer writes them.
void AppendQuoted(FString& Out, const FString& Text)
{
    TW::Json::AppendQuotedString(Out, Text.View());
}

// Has to draw the line between number and text at the same place as MakeSignedValue, or a value
// would be saved in a different form depending on which route wrote it. The shared objects need no
// case here, as they are plain numbers in text too.
void AppendSigned(FString& Out, int64 Value)
{
    // Within +-2^53 a double writes an integer's plain digits.
    if (Value >= -MaxExact && Value <= MaxExact)
    {
        TW::Json::AppendInteger(Out, Value);
        return;
    }
    AppendQuoted(Out, TW::Private::FormatIntegerText(Value));
}

// The unsigned counterpart of AppendSigned, paired with MakeUnsignedValue. A uint64 such as
// 18446744073709551615 is far past the exact range of a double and comes out as quoted digits.
void AppendUnsigned(FString& Out, uint64 Value)
{
    if (Value <= FRZ_JsonUtilities::MaxExactJsonInteger)
    {
        TW::Json::AppendUnsigned(Out, Value);
        return;
    }
    AppendQuoted(Out, TW::Private::FormatUnsignedText(Value));
}

// An enumerator's name, or the value as a number when no enumerator has that value.
void AppendEnum(FString& Out, const UEnum* Enum, int64 Value)
{
    // Text twin of MakeEnumValue: an empty name is the sign that no enumerator has the value.
    const FString Name = Enum->GetNameStringByValue(Value);
    if (Name.IsEmpty())
    {
        AppendSigned(Out, Value);
        return;
    }
    AppendQuoted(Out, Name);
}

// A double as a 64-bit integer, toward zero and saturated (NaN reads 0).
int64 SaturatingToInt64(double Value)
{
    // NaN has to be caught first, since every comparison with it is false and it would fall
    // through to the cast, which C++ leaves undefined for NaN.
    if (std::isnan(Value)) return 0;
    // The literal rounds up to 2^63 as a double, which int64 cannot hold. Every double below it is
    // at most 2^63 - 1024, so the cast at the end stays within range.
    if (Value >= 9223372036854775807.0) return std::numeric_limits<int64>::max();
    if (Value <= -9223372036854775808.0) return std::numeric_limits<int64>::min();
    return static_cast<int64>(Value);
}

// Types that are not listed count as signed. A further unsigned type has to be added here and in
// IntegerRange together, because ReadIntegerInto uses both.
bool IsUnsignedInteger(const FNumericProperty* Property)
{
    return Property->IsA<FUInt64Property>() || Property->IsA<FUInt32Property>() || Property->IsA<FUInt16Property>() ||
           Property->IsA<FByteProperty>();
}

// The range of an integer property's values.
void IntegerRange(const FNumericProperty* Property, int64& OutMin, uint64& OutMax)
{
    // These starting values are the full uint64 range, and a uint64 property keeps them, as no
    // branch below names it. The unsigned branches only lower the maximum and leave the minimum at
    // 0; the signed ones replace both.
    OutMin = 0;
    OutMax = std::numeric_limits<uint64>::max();
    if (Property->IsA<FInt8Property>()) { OutMin = std::numeric_limits<int8>::min(); OutMax = std::numeric_limits<int8>::max(); }
    else if (Property->IsA<FInt16Property>()) { OutMin = std::numeric_limits<int16>::min(); OutMax = std::numeric_limits<int16>::max(); }
    else if (Property->IsA<FIntProperty>()) { OutMin = std::numeric_limits<int32>::min(); OutMax = std::numeric_limits<int32>::max(); }
    else if (Property->IsA<FInt64Property>()) { OutMin = std::numeric_limits<int64>::min(); OutMax = std::numeric_limits<int64>::max(); }
    else if (Property->IsA<FByteProperty>()) OutMax = std::numeric_limits<uint8>::max();
    else if (Property->IsA<FUInt16Property>()) OutMax = std::numeric_limits<uint16>::max();
    else if (Property->IsA<FUInt32Property>()) OutMax = std::numeric_limits<uint32>::max();
}

// A saved value the property cannot take is refused: the property keeps its value, with a warning
// that names the record and the member.
// A load reports each refused value once: the check before the load reports it, and reading the
// value afterwards refuses it again without a second warning.
void WarnRefusedValue(const FProperty* Property, const FJsonValue& Json, URZ_SaveLoadObject* SaveLoadObject, const TCHAR* Why)
{
    // The bridge decides whether this refusal is new. Asking it before building the text also
    // spares repeated refusals the formatting work.
    if (!RZ_JsonBridge::NoteRefusedValue(SaveLoadObject, Property, &Json)) return;
    FString Text;
    switch (Json.Type)
    {
    // Seventeen significant digits are enough to tell any two doubles apart, so the log shows the
    // exact number that was refused.
    case EJson::Number: Text = FString::Printf(TEXT("%.17g"), Json.AsNumber()); break;
    // Only the first 64 characters are logged, which keeps a long saved text from flooding the
    // log.
    case EJson::String: Text = TEXT("\"") + Json.AsString().Left(64) + TEXT("\""); break;
    case EJson::Boolean: Text = Json.AsBool() ? TEXT("true") : TEXT("false"); break;
    case EJson::Null: Text = TEXT("null"); break;
    case EJson::Array: Text = TEXT("an array"); break;
    case EJson::Object: Text = TEXT("an object"); break;
    default: Text = TEXT("nothing"); break;
    }
    UE_LOG(LogRZ_SaveLoad, Warning, TEXT("JsonToProperty: Refused the saved value %s of '%s' (%s) in record %s: %s; the property keeps its value."),
           *Text, *Property->GetName(), *Property->GetClass()->GetName(), *RZ_JsonBridge::DescribeLoadingRecord(SaveLoadObject), Why);
}

// Non-finite values and negative zero, which JSON numbers cannot carry, are written as these texts.
const TCHAR* SpecialFloatText(double Value)
{
    // The order matters little for NaN and infinity, but zero needs two tests: 0.0 == -0.0 is
    // true, so only signbit tells a negative zero from a plain one. Plain zero returns nullptr and
    // is written as a number.
    if (std::isnan(Value)) return TEXT("NaN");
    if (std::isinf(Value)) return Value > 0 ? TEXT("Infinity") : TEXT("-Infinity");
    if (Value == 0.0 && std::signbit(Value)) return TEXT("-0");
    return nullptr;
}

// The exact inverse of SpecialFloatText, so the two lists of texts must stay the same. OutValue is
// left alone when the text is none of them, and ReadFloatingPoint then tries it as an ordinary
// number.
bool ParseSpecialFloat(const FString& Text, double& OutValue)
{
    if (Text == TEXT("NaN")) OutValue = std::numeric_limits<double>::quiet_NaN();
    else if (Text == TEXT("Infinity")) OutValue = std::numeric_limits<double>::infinity();
    else if (Text == TEXT("-Infinity")) OutValue = -std::numeric_limits<double>::infinity();
    else if (Text == TEXT("-0")) OutValue = -0.0;
    else return false;
    return true;
}

TSharedPtr<FJsonValue> MakeFloatValue(double Value)
{
    // A null result means the value is an ordinary finite number that JSON can carry.
    if (const TCHAR* Special = SpecialFloatText(Value)) return TW::Json::MakeJsonShared<FJsonValueString>(FString(Special));
    return TW::Json::MakeJsonShared<FJsonValueNumber>(Value);
}

// Text form of MakeFloatValue. The special texts contain no characters that need escaping, so they
// are put between quotes directly.
void AppendFloat(FString& Out, double Value)
{
    if (const TCHAR* Special = SpecialFloatText(Value))
    {
        Out.AppendChar('"');
        Out.Append(Special);
        Out.AppendChar('"');
        return;
    }
    TW::Json::AppendNumber(Out, Value);
}

// Reads a floating-point value: numbers, the special texts above, and numeric texts. False for
// anything else and for a finite value beyond a float property's range.
bool ReadFloatingPoint(const FNumericProperty* Property, const FJsonValue& Json, double& OutValue)
{
    if (Json.Type == EJson::Number)
    {
        OutValue = Json.AsNumber();
    }
    else if (Json.Type == EJson::String)
    {
        const FString Text = Json.AsString();
        // The special texts are tried first so that "-0" keeps its sign and the non-finite values
        // do not depend on what the general number parser accepts.
        if (!ParseSpecialFloat(Text, OutValue) && !Json.TryGetNumber(OutValue)) return false;
    }
    else
    {
        return false;
    }
    // Infinity and NaN pass, because a float can hold them. A finite 1e39 is refused for a float
    // property, whose largest value is about 3.4e38, since narrowing it would lose the number; a
    // double property takes it. OutValue may already be set when this returns false, so callers
    // must look at the result before they use it.
    if (Property->IsA<FFloatProperty>() && std::isfinite(OutValue) && std::fabs(OutValue) > double(std::numeric_limits<float>::max()))
    {
        return false;
    }
    return true;
}

// Whether the integer property can take the value (ReadIntegerInto below, into a scratch value).
bool ReadIntegerInto(const FNumericProperty* Property, void* ValuePtr, const FJsonValue& Json);
bool AcceptsInteger(const FNumericProperty* Property, const FJsonValue& Json)
{
    // Sixteen aligned bytes hold any integer property's value, the widest being eight. Running the
    // real read into this buffer means CheckJson and JsonToProperty cannot come to different
    // answers, and the property itself is not touched.
    alignas(16) uint8 Scratch[16] = {};
    return ReadIntegerInto(Property, Scratch, Json);
}

// true and false, and the texts and numbers that plainly mean them.
bool IsPlainBool(const FJsonValue& Json)
{
    // Texts match in any letter case, so "TRUE" counts. Among numbers only 0 and 1 do: 2 or 0.5 is
    // refused instead of being taken as true.
    return Json.Type == EJson::Boolean ||
           (Json.Type == EJson::String &&
            (Json.AsString().Equals(TEXT("true"), ESearchCase::IgnoreCase) || Json.AsString().Equals(TEXT("false"), ESearchCase::IgnoreCase))) ||
           (Json.Type == EJson::Number && (Json.AsNumber() == 0.0 || Json.AsNumber() == 1.0));
}

// The values the text kinds (strings, texts, names, soft paths, class paths) read: strings, and
// numbers and booleans through their text. Arrays, objects and null would only read as empty text.
bool ReadsAsText(const TSharedPtr<FJsonValue>& Json, const FProperty* Property, URZ_SaveLoadObject* SaveLoadObject)
{
    // A null pointer means there is no saved value at all. That is not a refusal, so it returns
    // false without a warning, and the property stays as it was.
    if (!Json) return false;
    if (Json->Type == EJson::String || Json->Type == EJson::Number || Json->Type == EJson::Boolean) return true;
    WarnRefusedValue(Property, *Json, SaveLoadObject, TEXT("not a text"));
    return false;
}

// Containers read only arrays: anything else would empty them.
bool ReadsAsArray(const TSharedPtr<FJsonValue>& Json, const FProperty* Property, URZ_SaveLoadObject* SaveLoadObject)
{
    // Called before a container is emptied, so a missing or wrongly typed value leaves the current
    // elements in place.
    if (!Json) return false;
    if (Json->Type == EJson::Array) return true;
    WarnRefusedValue(Property, *Json, SaveLoadObject, TEXT("not an array"));
    return false;
}

// The enumerator's name of a value, or the value itself as a number when no name has it (values
// that are no enumerator, and flag combinations).
TSharedPtr<FJsonValue> MakeEnumValue(const UEnum* Enum, int64 Value)
{
    // Names are preferred to numbers because they still find the right enumerator after the values
    // have been renumbered.
    FString Name = Enum->GetNameStringByValue(Value);
    if (Name.IsEmpty()) return MakeSignedValue(Value);
    return TW::Json::MakeJsonShared<FJsonValueString>(MoveTemp(Name));
}

// Writes an integer read from JSON into the property: decimal text exactly (unsigned text over the
// whole unsigned range), any other value through its number. A value that is not a whole number
// within the property's range, or not a number at all, is refused: false leaves the value unchanged.
bool ReadIntegerInto(const FNumericProperty* Property, void* ValuePtr, const FJsonValue& Json)
{
    const bool bUnsigned = IsUnsignedInteger(Property);
    int64 Min = 0;
    uint64 Max = 0;
    IntegerRange(Property, Min, Max);
    // The test for a negative value comes before the cast, since -5 cast to uint64 would be
    // enormous and seem to exceed Max. For an int8 the range is -128 to 127: -5 passes on the
    // first two tests, 200 fails against 127 and -200 fails against Min.
    const auto FitsSigned = [&](int64 Value) { return Value >= Min && (Value < 0 || static_cast<uint64>(Value) <= Max); };
    if (Json.Type == EJson::String)
    {
        uint64 Unsigned = 0;
        int64 Signed = 0;
        // Unsigned properties try the unsigned parse first, as text above 2^63 - 1 does not fit an
        // int64. Text which that parse does not take goes on to the signed one, where a minimum of
        // 0 turns negatives away.
        if (bUnsigned && Json.TryGetNumber(Unsigned))
        {
            // The text may be a valid uint64 and still be too large for a narrower property: "300"
            // is refused for a byte, whose maximum is 255.
            if (Unsigned > Max) return false;
            Property->SetIntPropertyValue(ValuePtr, Unsigned);
            return true;
        }
        if (Json.TryGetNumber(Signed))
        {
            if (!FitsSigned(Signed)) return false;
            Property->SetIntPropertyValue(ValuePtr, Signed);
            return true;
        }
        // Text that neither parse accepts is no integer, and nothing has been written to ValuePtr
        // up to here.
        return false;
    }
    if (Json.Type != EJson::Number)
    {
        return false;
    }
    const double Number = Json.AsNumber();
    // Infinity equals its own truncated value, so the test for finite numbers is needed beside the
    // one for whole numbers. 2.5 is refused because trunc gives 2.
    if (!std::isfinite(Number) || std::trunc(Number) != Number)
    {
        return false;
    }
    // This has to come before the range test, which would refuse every negative number for an
    // unsigned property. The lower bound of -2^63 keeps the cast below defined.
    if (Property->IsA<FUInt64Property>() && Number < 0.0 && Number >= -9223372036854775808.0)
    {
        // Files written before large integers became text hold values above 2^63 as negative numbers.
        Property->SetIntPropertyValue(ValuePtr, static_cast<uint64>(static_cast<int64>(Number)));
        return true;
    }
    // For the 64-bit types the maximum rounds up when it becomes a double, to 2^63 or 2^64, so a
    // number exactly at that edge gets past this line. The narrower types convert exactly, and
    // this test settles their range.
    if (Number < static_cast<double>(Min) || Number > static_cast<double>(Max))
    {
        return false;
    }
    uint64 Unsigned = 0;
    // Prefers the typed read for unsigned properties. If it declines the number, the signed read
    // and then the edge case below get their turn.
    if (bUnsigned && Json.TryGetNumber(Unsigned))
    {
        if (Unsigned > Max) return false;
        Property->SetIntPropertyValue(ValuePtr, Unsigned);
        return true;
    }
    int64 Signed = 0;
    if (Json.TryGetNumber(Signed))
    {
        if (!FitsSigned(Signed)) return false;
        Property->SetIntPropertyValue(ValuePtr, Signed);
        return true;
    }
    // A whole number at the edge of the 64-bit range (2^63 and beyond as a double).
    if (bUnsigned)
    {
        // The literal is 2^64 as a double. Casting that to uint64 would be undefined, so it is
        // clamped to the largest value, while numbers below it cast directly.
        Property->SetIntPropertyValue(ValuePtr, Number >= 18446744073709551615.0 ? std::numeric_limits<uint64>::max() : static_cast<uint64>(Number));
    }
    else
    {
        // Reached only when the typed read has declined the number. The helper clamps 2^63 to the
        // largest int64 in place of an undefined cast.
        Property->SetIntPropertyValue(ValuePtr, SaturatingToInt64(Number));
    }
    return true;
}

// The value of the enumerator with this short, full or authored name.
bool FindEnumValue(const UEnum* Enum, const FString& Name, int64& OutValue)
{
    // An empty name is turned away before the lookup, so it never counts as an enumerator. As with
    // any other failure, OutValue is left untouched.
    if (!Enum || Name.IsEmpty()) return false;
    const int32 Index = Enum->GetIndexByNameString(Name, UEnum::EGetByNameFlags::CheckAuthoredName);
    if (Index == INDEX_NONE) return false;
    // Index is a position in the enum's list and not the enumerator's number, so it has to be
    // turned into the value here.
    OutValue = Enum->GetValueByIndex(Index);
    return true;
}

// Gathers the tests for a missing value, a value of another type and a null object in one place,
// so callers check a single pointer. The result refers to a shared pointer it does not own; keep
// the JSON value alive while using it.
const TSharedPtr<FJsonObject>* AsObjectOrNull(const TSharedPtr<FJsonValue>& Value)
{
    const TSharedPtr<FJsonObject>* Object = nullptr;
    if (!Value || !Value->TryGetObject(Object) || !Object || !*Object) return nullptr;
    return Object;
}

// Stands for "no object" in a saved reference. FRZ_ObjectReferenceJsonConverter writes it when the
// property holds nothing valid.
FString ZeroGuidText()
{
    return FGuid().ToString(EGuidFormats::Digits);
}

// Text that does not parse gives a fresh default GUID, whatever the failed parse may have left in
// the local one. Callers get no sign of the failure and treat both cases alike.
FGuid ParseGuidOrZero(const FString& Text)
{
    FGuid Guid;
    if (!FGuid::Parse(Text, Guid)) return FGuid();
    return Guid;
}

#if RZ_WITH_FAST_ARRAYS
// Marks every item of the struct's saved fast-array lists changed, so that restored lists
// replicate to clients as new changes.
void MarkFastArrayRestored(const UScriptStruct* Struct, void* Data)
{
    // Data must point to an instance of Struct. The cast to FFastArraySerializer further down is
    // valid only because the IsChildOf test has shown that Struct derives from it; any other
    // struct returns early without a change.
    UScriptStruct* SerializerStruct = FFastArraySerializer::StaticStruct();
    UScriptStruct* ItemStruct = FFastArraySerializerItem::StaticStruct();
    if (!Struct || !SerializerStruct || !ItemStruct || !Struct->IsChildOf(SerializerStruct)) return;
    FFastArraySerializer& Serializer = *static_cast<FFastArraySerializer*>(Data);
    for (FProperty* Property : Struct->GetPropertyLink())
    {
        // Only lists that take part in saving are marked. Members without the SaveGame flag are
        // passed over and do not replicate again on account of a load.
        if (!Property->HasAnyPropertyFlags(CPF_SaveGame)) continue;
        const FArrayProperty* ArrayProperty = CastField<FArrayProperty>(Property);
        const FStructProperty* Inner = ArrayProperty ? CastField<FStructProperty>(ArrayProperty->Inner) : nullptr;
        // Elements must derive from FFastArraySerializerItem, since the loop below reinterprets
        // their raw memory as that type. Lists of anything else are skipped.
        if (!Inner || !Inner->Struct || !Inner->Struct->IsChildOf(ItemStruct)) continue;
        FScriptArrayHelper Helper(ArrayProperty, ArrayProperty->ContainerPtrToValuePtr<void>(Data));
        for (int32 Index = 0; Index < Helper.Num(); ++Index)
        {
            Serializer.MarkItemDirty(*reinterpret_cast<FFastArraySerializerItem*>(Helper.GetRawPtr(Index)));
        }
        // Stands outside the item loop so that a list restored as empty is marked too. With no
        // items left, nothing else would tell replication that the old ones are gone.
        Serializer.MarkArrayDirty();
    }
}
#else
void MarkFastArrayRestored(const UScriptStruct*, void*)
{
}
#endif
}

// ---------------------------------------------------------------------------------------------

TSharedPtr<FJsonValue> FRZ_EnumJsonConverter::PropertyToJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject*,
                                                             uint64) const
{
    // The underlying numeric property does the reading, since it knows the width and sign of the
    // stored integer. The value is widened to int64 and then turned into a name where the enum has
    // one.
    const FEnumProperty* EnumProperty = CastFieldChecked<FEnumProperty>(Property);
    const FNumericProperty* Underlying = EnumProperty->GetUnderlyingProperty();
    const UEnum* Enum = EnumProperty->GetEnum();
    // With no underlying property or no enum the value cannot be named, so an empty text is
    // written. On load it finds no enumerator and the property stays unchanged.
    if (!Underlying || !Enum) return TW::Json::MakeJsonShared<FJsonValueString>(FString());
    return MakeEnumValue(Enum, Underlying->GetSignedIntPropertyValue(ValuePtr));
}

void FRZ_EnumJsonConverter::JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                           URZ_SaveLoadObject* SaveLoadObject, uint64) const
{
    const FEnumProperty* EnumProperty = CastFieldChecked<FEnumProperty>(Property);
    const FNumericProperty* Underlying = EnumProperty->GetUnderlyingProperty();
    if (!Underlying || !JsonValue) return;
    if (JsonValue->Type == EJson::String)
    {
        int64 Value = 0;
        // A name the enum does not have, such as that of an enumerator since removed, leaves the
        // property as it is. FindEnumValue fills the local first, so nothing is written unless the
        // lookup succeeds.
        if (FindEnumValue(EnumProperty->GetEnum(), JsonValue->AsString(), Value)) Underlying->SetIntPropertyValue(ValuePtr, Value);
        return;
    }
    // Values without an enumerator were saved as numbers and come back through here. The range of
    // the underlying type applies: 300 is refused for an enum stored in a byte.
    if (!ReadIntegerInto(Underlying, ValuePtr, *JsonValue))
    {
        WarnRefusedValue(Property, *JsonValue, SaveLoadObject, TEXT("not a value of its type"));
    }
}

bool FRZ_EnumJsonConverter::CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue, URZ_SaveLoadObject* SaveLoadObject,
                                      uint64) const
{
    // Texts pass without a lookup, and other values are tried against the underlying integer type.
    // The result is true even after a refusal, because a refused value costs only its own property
    // and must not stop the load.
    const FNumericProperty* Underlying = CastFieldChecked<FEnumProperty>(Property)->GetUnderlyingProperty();
    if (Underlying && JsonValue && JsonValue->Type != EJson::String && !AcceptsInteger(Underlying, *JsonValue))
    {
        WarnRefusedValue(Property, *JsonValue, SaveLoadObject, TEXT("not a value of its type"));
    }
    return true;
}

void FRZ_EnumJsonConverter::AppendPropertyJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject*, uint64,
                                               FString& Out) const
{
    const FEnumProperty* EnumProperty = CastFieldChecked<FEnumProperty>(Property);
    const FNumericProperty* Underlying = EnumProperty->GetUnderlyingProperty();
    const UEnum* Enum = EnumProperty->GetEnum();
    if (!Underlying || !Enum)
    {
        // The same empty text that PropertyToJson gives for this case, with its quotes written
        // out.
        Out.Append(TEXT("\"\""));
        return;
    }
    AppendEnum(Out, Enum, Underlying->GetSignedIntPropertyValue(ValuePtr));
}

TSharedPtr<FJsonValue> FRZ_NumericJsonConverter::PropertyToJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject*,
                                                                uint64) const
{
    const FNumericProperty* Numeric = CastFieldChecked<FNumericProperty>(Property);
    // Tested before the number kinds because a byte property can carry an enum. It is an integer
    // as well, and would otherwise be saved as a bare number in place of its name.
    if (const UEnum* Enum = Numeric->GetIntPropertyEnum())
    {
        return MakeEnumValue(Enum, Numeric->GetSignedIntPropertyValue(ValuePtr));
    }
    if (Numeric->IsFloatingPoint()) return MakeFloatValue(Numeric->GetFloatingPointPropertyValue(ValuePtr));
    if (Numeric->IsInteger())
    {
        // Sign decides which getter is used. A uint64 of 18446744073709551615 read through the
        // signed getter would come out as -1 and be saved as such.
        if (IsUnsignedInteger(Numeric)) return MakeUnsignedValue(Numeric->GetUnsignedIntPropertyValue(ValuePtr));
        return MakeSignedValue(Numeric->GetSignedIntPropertyValue(ValuePtr));
    }
    // For a property that is neither floating point nor integer nothing is written. Inside a
    // container, ElementOrNull turns this into a JSON null.
    return nullptr;
}

void FRZ_NumericJsonConverter::JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                              URZ_SaveLoadObject* SaveLoadObject, uint64) const
{
    const FNumericProperty* Numeric = CastFieldChecked<FNumericProperty>(Property);
    if (!JsonValue) return;
    // Only texts are looked up as names. A number saved for an enum-typed byte goes on to the
    // integer branch, which checks it against the byte's range.
    if (const UEnum* Enum = Numeric->GetIntPropertyEnum(); Enum && JsonValue->Type == EJson::String)
    {
        int64 Value = 0;
        if (FindEnumValue(Enum, JsonValue->AsString(), Value)) Numeric->SetIntPropertyValue(ValuePtr, Value);
        return;
    }
    if (Numeric->IsFloatingPoint())
    {
        double Value = 0.0;
        // Reads into a local and not into the property, because the helper may set its output
        // before it refuses a value, as it does with 1e39 for a float.
        if (!ReadFloatingPoint(Numeric, *JsonValue, Value))
        {
            WarnRefusedValue(Property, *JsonValue, SaveLoadObject, TEXT("not a number its type can hold"));
            return;
        }
        Numeric->SetFloatingPointPropertyValue(ValuePtr, Value);
        return;
    }
    // No local is needed here: ReadIntegerInto writes to ValuePtr only after its own checks have
    // passed.
    if (Numeric->IsInteger() && !ReadIntegerInto(Numeric, ValuePtr, *JsonValue))
    {
        WarnRefusedValue(Property, *JsonValue, SaveLoadObject, TEXT("not a whole number in its type's range"));
    }
}

bool FRZ_NumericJsonConverter::CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue,
                                         URZ_SaveLoadObject* SaveLoadObject, uint64) const
{
    const FNumericProperty* Numeric = CastFieldChecked<FNumericProperty>(Property);
    // A name for an enum-typed byte is accepted as it stands, matching JsonToProperty, where an
    // unknown name changes nothing and is not reported.
    if (!JsonValue || (Numeric->GetIntPropertyEnum() && JsonValue->Type == EJson::String)) return true;
    double Value = 0.0;
    // Value exists only to receive the result and is then dropped. The reasons passed to the
    // warnings match those in JsonToProperty, which will refuse the same values later.
    if (Numeric->IsFloatingPoint() && !ReadFloatingPoint(Numeric, *JsonValue, Value))
    {
        WarnRefusedValue(Property, *JsonValue, SaveLoadObject, TEXT("not a number its type can hold"));
    }
    else if (Numeric->IsInteger() && !AcceptsInteger(Numeric, *JsonValue))
    {
        WarnRefusedValue(Property, *JsonValue, SaveLoadObject, TEXT("not a whole number in its type's range"));
    }
    return true;
}

void FRZ_NumericJsonConverter::AppendPropertyJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject*, uint64,
                                                  FString& Out) const
{
    // The cases follow the order of PropertyToJson, enum first, and each uses the text twin of the
    // helper used there.
    const FNumericProperty* Numeric = CastFieldChecked<FNumericProperty>(Property);
    if (const UEnum* Enum = Numeric->GetIntPropertyEnum())
    {
        AppendEnum(Out, Enum, Numeric->GetSignedIntPropertyValue(ValuePtr));
    }
    else if (Numeric->IsFloatingPoint())
    {
        AppendFloat(Out, Numeric->GetFloatingPointPropertyValue(ValuePtr));
    }
    else if (Numeric->IsInteger() && IsUnsignedInteger(Numeric))
    {
        AppendUnsigned(Out, Numeric->GetUnsignedIntPropertyValue(ValuePtr));
    }
    else if (Numeric->IsInteger())
    {
        AppendSigned(Out, Numeric->GetSignedIntPropertyValue(ValuePtr));
    }
    else
    {
        // Text for a kind that has no JSON form. A null has to be written, since an empty spot
        // would break the surrounding JSON.
        Out.Append(TEXT("null"));
    }
}

TSharedPtr<FJsonValue> FRZ_BoolJsonConverter::PropertyToJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject*,
                                                             uint64) const
{
    // The property is asked for the value, and the memory is not read as a bool, because the flag
    // may be a single bit in a bitfield and FBoolProperty knows its mask.
    return MakeBoolValue(CastFieldChecked<FBoolProperty>(Property)->GetPropertyValue(ValuePtr));
}

void FRZ_BoolJsonConverter::JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                           URZ_SaveLoadObject* SaveLoadObject, uint64) const
{
    if (!JsonValue) return;
    // true and false, and the texts and numbers that plainly mean them; anything else is refused.
    if (!IsPlainBool(*JsonValue))
    {
        WarnRefusedValue(Property, *JsonValue, SaveLoadObject, TEXT("not true or false"));
        return;
    }
    CastFieldChecked<FBoolProperty>(Property)->SetPropertyValue(ValuePtr, JsonValue->AsBool());
}

bool FRZ_BoolJsonConverter::CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue, URZ_SaveLoadObject* SaveLoadObject,
                                      uint64) const
{
    // Warns but still returns true, like the numeric check: the load goes on and this one flag
    // keeps its value.
    if (JsonValue && !IsPlainBool(*JsonValue)) WarnRefusedValue(Property, *JsonValue, SaveLoadObject, TEXT("not true or false"));
    return true;
}

void FRZ_BoolJsonConverter::AppendPropertyJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject*, uint64,
                                               FString& Out) const
{
    Out.Append(CastFieldChecked<FBoolProperty>(Property)->GetPropertyValue(ValuePtr) ? TEXT("true") : TEXT("false"));
}

TSharedPtr<FJsonValue> FRZ_StringJsonConverter::PropertyToJson(const FProperty*, const void* ValuePtr, URZ_SaveLoadObject*, uint64) const
{
    // ValuePtr is taken to be an FString without a check, so this converter may only be used for
    // properties that store one.
    return TW::Json::MakeJsonShared<FJsonValueString>(*static_cast<const FString*>(ValuePtr));
}

void FRZ_StringJsonConverter::JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                             URZ_SaveLoadObject* SaveLoadObject, uint64) const
{
    // A saved number or boolean is taken through its text, so a member that has changed from a
    // number to a string still loads. Arrays, objects and null leave the string unchanged.
    if (ReadsAsText(JsonValue, Property, SaveLoadObject)) *static_cast<FString*>(ValuePtr) = JsonValue->AsString();
}

bool FRZ_StringJsonConverter::CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue, URZ_SaveLoadObject* SaveLoadObject,
                                        uint64) const
{
    // Called only for its warning; the result is dropped because a refused text does not stop the
    // load.
    ReadsAsText(JsonValue, Property, SaveLoadObject);
    return true;
}

void FRZ_StringJsonConverter::AppendPropertyJson(const FProperty*, const void* ValuePtr, URZ_SaveLoadObject*, uint64, FString& Out) const
{
    AppendQuoted(Out, *static_cast<const FString*>(ValuePtr));
}

TSharedPtr<FJsonValue> FRZ_TextJsonConverter::PropertyToJson(const FProperty*, const void* ValuePtr, URZ_SaveLoadObject*, uint64) const
{
    // Only the displayed string is saved. JsonToProperty builds a new text from it, which carries
    // no namespace or key of its own.
    return TW::Json::MakeJsonShared<FJsonValueString>(static_cast<const FText*>(ValuePtr)->ToString());
}

void FRZ_TextJsonConverter::JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                           URZ_SaveLoadObject* SaveLoadObject, uint64) const
{
    if (ReadsAsText(JsonValue, Property, SaveLoadObject)) *static_cast<FText*>(ValuePtr) = FText::FromString(JsonValue->AsString());
}

bool FRZ_TextJsonConverter::CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue, URZ_SaveLoadObject* SaveLoadObject,
                                      uint64) const
{
    ReadsAsText(JsonValue, Property, SaveLoadObject);
    return true;
}

void FRZ_TextJsonConverter::AppendPropertyJson(const FProperty*, const void* ValuePtr, URZ_SaveLoadObject*, uint64, FString& Out) const
{
    AppendQuoted(Out, static_cast<const FText*>(ValuePtr)->ToString());
}

TSharedPtr<FJsonValue> FRZ_NameJsonConverter::PropertyToJson(const FProperty*, const void* ValuePtr, URZ_SaveLoadObject*, uint64) const
{
    // ToString includes a name's number suffix, so "Item_3" is saved whole, and the FName
    // constructor takes it apart again on load.
    return TW::Json::MakeJsonShared<FJsonValueString>(static_cast<const FName*>(ValuePtr)->ToString());
}

void FRZ_NameJsonConverter::JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                           URZ_SaveLoadObject* SaveLoadObject, uint64) const
{
    // The assignment happens only once the value is known to read as text, so a refused one cannot
    // replace the name with an empty one.
    if (ReadsAsText(JsonValue, Property, SaveLoadObject)) *static_cast<FName*>(ValuePtr) = FName(*JsonValue->AsString());
}

bool FRZ_NameJsonConverter::CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue, URZ_SaveLoadObject* SaveLoadObject,
                                      uint64) const
{
    ReadsAsText(JsonValue, Property, SaveLoadObject);
    return true;
}

void FRZ_NameJsonConverter::AppendPropertyJson(const FProperty*, const void* ValuePtr, URZ_SaveLoadObject*, uint64, FString& Out) const
{
    AppendQuoted(Out, static_cast<const FName*>(ValuePtr)->ToString());
}

// ---------------------------------------------------------------------------------------------
// Containers.

namespace
{
// A container element whose converter wrote nothing keeps its position as a JSON null.
TSharedPtr<FJsonValue> ElementOrNull(TSharedPtr<FJsonValue> Value)
{
    // Elements are matched by position on load. If the second of three wrote nothing and were left
    // out, the third would come back in its place. The map and optional converters use this too,
    // so that a field is present even when its converter wrote nothing.
    return Value ? std::move(Value) : TW::Json::MakeJsonShared<FJsonValueNull>();
}
}

TSharedPtr<FJsonValue> FRZ_ArrayJsonConverter::PropertyToJson(const FProperty* Property, const void* ValuePtr,
                                                              URZ_SaveLoadObject* SaveLoadObject, uint64 Flags) const
{
    const FArrayProperty* ArrayProperty = CastFieldChecked<FArrayProperty>(Property);
    // The helper gives access to an array whose element type is known only through reflection.
    // GetRawPtr steps by the element size, and the Inner property describes what each address
    // holds.
    FScriptArrayHelper Helper(ArrayProperty, ValuePtr);
    TArray<TSharedPtr<FJsonValue>> Elements;
    Elements.Reserve(Helper.Num());
    for (int32 Index = 0; Index < Helper.Num(); ++Index)
    {
        Elements.Add(ElementOrNull(FRZ_JsonUtilities::SavePropertyToJson(ArrayProperty->Inner, Helper.GetRawPtr(Index), SaveLoadObject, Flags)));
    }
    return TW::Json::MakeJsonShared<FJsonValueArray>(std::move(Elements));
}

void FRZ_ArrayJsonConverter::JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                            URZ_SaveLoadObject* SaveLoadObject, uint64 Flags) const
{
    if (!ReadsAsArray(JsonValue, Property, SaveLoadObject)) return;
    const FArrayProperty* ArrayProperty = CastFieldChecked<FArrayProperty>(Property);
    const TArray<TSharedPtr<FJsonValue>>& Elements = JsonValue->AsArray();
    FScriptArrayHelper Helper(ArrayProperty, ValuePtr);
    // Emptying before resizing gives each element a freshly initialized value. Resizing alone
    // would keep the old elements, and one whose saved value is refused would then show stale data
    // under a new position.
    Helper.EmptyValues();
    Helper.Resize(Elements.Num());
    for (int32 Index = 0; Index < Elements.Num(); ++Index)
    {
        // Each element is read in place at the index it was saved with. A nested container or
        // struct recurses from here with the same load object and flags.
        FRZ_JsonUtilities::LoadPropertyFromJson(ArrayProperty->Inner, Helper.GetRawPtr(Index), Elements[Index], SaveLoadObject, Flags);
    }
}

namespace
{
bool CheckElements(const FProperty* Inner, const TSharedPtr<FJsonValue>& JsonValue, URZ_SaveLoadObject* SaveLoadObject, uint64 Flags)
{
    // JsonValue must already be known to be an array, which both callers make sure of with
    // ReadsAsArray. The loop stops at the first element whose check fails; elements that are
    // merely refused report themselves and the loop continues.
    for (const TSharedPtr<FJsonValue>& Element : JsonValue->AsArray())
    {
        if (!FRZ_JsonUtilities::CheckPropertyJson(Inner, Element, SaveLoadObject, Flags)) return false;
    }
    return true;
}
}

bool FRZ_ArrayJsonConverter::CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue, URZ_SaveLoadObject* SaveLoadObject,
                                       uint64 Flags) const
{
    // A value of the wrong kind has been reported by now and will be skipped on load, so the check
    // passes without looking inside it.
    if (!ReadsAsArray(JsonValue, Property, SaveLoadObject)) return true;
    return CheckElements(CastFieldChecked<FArrayProperty>(Property)->Inner, JsonValue, SaveLoadObject, Flags);
}

void FRZ_ArrayJsonConverter::AppendPropertyJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject* SaveLoadObject,
                                                uint64 Flags, FString& Out) const
{
    const FArrayProperty* ArrayProperty = CastFieldChecked<FArrayProperty>(Property);
    FScriptArrayHelper Helper(ArrayProperty, ValuePtr);
    // All elements share the Inner property, so the converter is looked up once for the whole
    // array and not once per element.
    const IRZ_JsonConverter* Inner = FRZ_JsonConverterRegistry::FindConverter(ArrayProperty->Inner);
    Out.AppendChar('[');
    for (int32 Index = 0; Index < Helper.Num(); ++Index)
    {
        if (Index > 0) Out.AppendChar(',');
        if (Inner)
        {
            // Calls the converter directly, which makes the elements come out in the form that its
            // own AppendPropertyJson gives them.
            Inner->AppendPropertyJson(ArrayProperty->Inner, Helper.GetRawPtr(Index), SaveLoadObject, Flags, Out);
        }
        else
        {
            // Without a converter the general routine is given each element, with the same flags
            // and output string.
            FRZ_JsonUtilities::AppendPropertyJson(ArrayProperty->Inner, Helper.GetRawPtr(Index), SaveLoadObject, Flags, Out);
        }
    }
    Out.AppendChar(']');
}

TSharedPtr<FJsonValue> FRZ_SetJsonConverter::PropertyToJson(const FProperty* Property, const void* ValuePtr,
                                                            URZ_SaveLoadObject* SaveLoadObject, uint64 Flags) const
{
    const FSetProperty* SetProperty = CastFieldChecked<FSetProperty>(Property);
    FScriptSetHelper Helper(SetProperty, ValuePtr);
    TArray<TSharedPtr<FJsonValue>> Elements;
    Elements.Reserve(Helper.Num());
    // Sets are stored sparsely, so the loop runs to GetMaxIndex and not to Num. If the middle one
    // of three elements was removed, Num is 2 while the last element still sits at index 2, and a
    // loop up to Num would miss it.
    for (int32 Index = 0; Index < Helper.GetMaxIndex(); ++Index)
    {
        if (!Helper.IsValidIndex(Index))
        {
            UE_LOGFMT(LogRZ_SaveLoad, Warning, "PropertyToJson: Invalid index {0} for set property '{1}'. Skipping element.", Index,
                      SetProperty->GetName());
            continue;
        }
        Elements.Add(ElementOrNull(FRZ_JsonUtilities::SavePropertyToJson(SetProperty->ElementProp, Helper.GetElementPtr(Index), SaveLoadObject, Flags)));
    }
    return TW::Json::MakeJsonShared<FJsonValueArray>(std::move(Elements));
}

void FRZ_SetJsonConverter::JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                          URZ_SaveLoadObject* SaveLoadObject, uint64 Flags) const
{
    if (!ReadsAsArray(JsonValue, Property, SaveLoadObject)) return;
    const FSetProperty* SetProperty = CastFieldChecked<FSetProperty>(Property);
    const TArray<TSharedPtr<FJsonValue>>& Elements = JsonValue->AsArray();
    FScriptSetHelper Helper(SetProperty, ValuePtr);
    // Old elements go first, so that the set ends up with the saved contents and not a mix of
    // both. The count reserves room for the new ones in one step.
    Helper.EmptyElements(Elements.Num());
    for (const TSharedPtr<FJsonValue>& Element : Elements)
    {
        // Adds a default element without placing it in the hash. Its final value is not known
        // until the line below has loaded it, and that value determines its hash.
        const int32 Index = Helper.AddDefaultValue_Invalid_NeedsRehash();
        FRZ_JsonUtilities::LoadPropertyFromJson(SetProperty->ElementProp, Helper.GetElementPtr(Index), Element, SaveLoadObject, Flags);
    }
    // Must follow the loop: until the hash is rebuilt from the loaded values, lookups in the set
    // do not work.
    Helper.Rehash();
}

bool FRZ_SetJsonConverter::CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue, URZ_SaveLoadObject* SaveLoadObject,
                                     uint64 Flags) const
{
    // The same gate as in JsonToProperty, so a set that will not be read is not searched for
    // failing elements either.
    if (!ReadsAsArray(JsonValue, Property, SaveLoadObject)) return true;
    return CheckElements(CastFieldChecked<FSetProperty>(Property)->ElementProp, JsonValue, SaveLoadObject, Flags);
}

TSharedPtr<FJsonValue> FRZ_MapJsonConverter::PropertyToJson(const FProperty* Property, const void* ValuePtr,
                                                            URZ_SaveLoadObject* SaveLoadObject, uint64 Flags) const
{
    const FMapProperty* MapProperty = CastFieldChecked<FMapProperty>(Property);
    FScriptMapHelper Helper(MapProperty, ValuePtr);
    TArray<TSharedPtr<FJsonValue>> Pairs;
    Pairs.Reserve(Helper.Num());
    // Runs over all slots, holes included, for the same reason as in the set converter; the valid
    // entries may lie beyond Num.
    for (int32 Index = 0; Index < Helper.GetMaxIndex(); ++Index)
    {
        if (!Helper.IsValidIndex(Index))
        {
            UE_LOGFMT(LogRZ_SaveLoad, Warning, "PropertyToJson: Invalid index {0} for map property '{1}'. Skipping element.", Index,
                      MapProperty->GetName());
            continue;
        }
        // Each entry becomes an object with a key field and a value field. Keys go through their
        // own type's converter, so a struct can serve as a key, which a JSON member name could not
        // express.
        TSharedPtr<FJsonObject> Pair = TW::Json::MakeJsonShared<FJsonObject>();
        Pair->SetField(RZ_SaveLoadFieldNames::Key,
                       ElementOrNull(FRZ_JsonUtilities::SavePropertyToJson(MapProperty->KeyProp, Helper.GetKeyPtr(Index), SaveLoadObject, Flags)));
        Pair->SetField(RZ_SaveLoadFieldNames::Value,
                       ElementOrNull(FRZ_JsonUtilities::SavePropertyToJson(MapProperty->ValueProp, Helper.GetValuePtr(Index), SaveLoadObject, Flags)));
        Pairs.Add(TW::Json::MakeJsonShared<FJsonValueObject>(Pair));
    }
    return TW::Json::MakeJsonShared<FJsonValueArray>(std::move(Pairs));
}

void FRZ_MapJsonConverter::JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                          URZ_SaveLoadObject* SaveLoadObject, uint64 Flags) const
{
    if (!ReadsAsArray(JsonValue, Property, SaveLoadObject)) return;
    const FMapProperty* MapProperty = CastFieldChecked<FMapProperty>(Property);
    const TArray<TSharedPtr<FJsonValue>>& Elements = JsonValue->AsArray();
    FScriptMapHelper Helper(MapProperty, ValuePtr);
    // Happens only after ReadsAsArray has accepted the value, so a malformed save does not clear
    // the map.
    Helper.EmptyValues(Elements.Num());
    for (const TSharedPtr<FJsonValue>& Element : Elements)
    {
        const TSharedPtr<FJsonObject>* Pair = AsObjectOrNull(Element);
        // Entries that are not objects are skipped without a warning, and the entries around them
        // still load.
        if (!Pair) continue;
        // A pair without its key would only add a default key; it is left out.
        const TSharedPtr<FJsonValue> Key = (*Pair)->TryGetField(RZ_SaveLoadFieldNames::Key);
        if (!Key) continue;
        // The slot is added only once a key is known to exist, so a skipped entry leaves no empty
        // pair behind.
        const int32 Index = Helper.AddDefaultValue_Invalid_NeedsRehash();
        FRZ_JsonUtilities::LoadPropertyFromJson(MapProperty->KeyProp, Helper.GetKeyPtr(Index), Key, SaveLoadObject, Flags);
        FRZ_JsonUtilities::LoadPropertyFromJson(MapProperty->ValueProp, Helper.GetValuePtr(Index),
                                                (*Pair)->TryGetField(RZ_SaveLoadFieldNames::Value), SaveLoadObject, Flags);
    }
    // The hash is built from the keys, and they were still default when their slots were added.
    // Leaving this out would keep every loaded entry from being found by its key.
    Helper.Rehash();
}

bool FRZ_MapJsonConverter::CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue, URZ_SaveLoadObject* SaveLoadObject,
                                     uint64 Flags) const
{
    if (!ReadsAsArray(JsonValue, Property, SaveLoadObject)) return true;
    const FMapProperty* MapProperty = CastFieldChecked<FMapProperty>(Property);
    for (const TSharedPtr<FJsonValue>& Element : JsonValue->AsArray())
    {
        const TSharedPtr<FJsonObject>* Pair = AsObjectOrNull(Element);
        // Passes over the same entries that JsonToProperty leaves out, so a value that will not be
        // loaded can neither warn nor fail the load.
        const TSharedPtr<FJsonValue> Key = Pair ? (*Pair)->TryGetField(RZ_SaveLoadFieldNames::Key) : nullptr;
        if (!Key) continue;
        // The key is checked before the value, and a failure in either ends the check at once for
        // the whole map.
        if (!FRZ_JsonUtilities::CheckPropertyJson(MapProperty->KeyProp, Key, SaveLoadObject, Flags) ||
            !FRZ_JsonUtilities::CheckPropertyJson(MapProperty->ValueProp, (*Pair)->TryGetField(RZ_SaveLoadFieldNames::Value), SaveLoadObject,
                                                  Flags))
        {
            return false;
        }
    }
    return true;
}

TSharedPtr<FJsonValue> FRZ_OptionalJsonConverter::PropertyToJson(const FProperty* Property, const void* ValuePtr,
                                                                 URZ_SaveLoadObject* SaveLoadObject, uint64 Flags) const
{
    const FOptionalProperty* OptionalProperty = CastFieldChecked<FOptionalProperty>(Property);
    TSharedPtr<FJsonObject> Object = TW::Json::MakeJsonShared<FJsonObject>();
    // The flag is stored on its own so that an unset optional can be told apart from a set one
    // whose value has no JSON form.
    const bool bIsSet = OptionalProperty->IsSet(ValuePtr);
    Object->SetBoolField(RZ_SaveLoadFieldNames::IsSet, bIsSet);
    if (bIsSet)
    {
        // Writing a null when the converter gave nothing matters on load: a set flag with no data
        // field at all is read as unset, while a null keeps the optional set.
        Object->SetField(RZ_SaveLoadFieldNames::Data,
                         ElementOrNull(FRZ_JsonUtilities::SavePropertyToJson(OptionalProperty->GetValueProperty(),
                                                                             OptionalProperty->GetValuePointerForRead(ValuePtr), SaveLoadObject, Flags)));
    }
    return TW::Json::MakeJsonShared<FJsonValueObject>(Object);
}

void FRZ_OptionalJsonConverter::JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                               URZ_SaveLoadObject* SaveLoadObject, uint64 Flags) const
{
    const FOptionalProperty* OptionalProperty = CastFieldChecked<FOptionalProperty>(Property);
    const TSharedPtr<FJsonObject>* Object = AsObjectOrNull(JsonValue);
    bool bIsSet = false;
    // Without an object or without its flag, nothing is known about the saved state, so the
    // optional keeps its present one.
    if (!Object || !(*Object)->TryGetBoolField(RZ_SaveLoadFieldNames::IsSet, bIsSet)) return;
    const TSharedPtr<FJsonValue> Data = bIsSet ? (*Object)->TryGetField(RZ_SaveLoadFieldNames::Data) : nullptr;
    if (!Data)
    {
        // Reached for an optional saved as unset and for one flagged as set whose data field is
        // absent.
        OptionalProperty->MarkUnset(ValuePtr);
        return;
    }
    // Marks the optional as set and returns memory that already holds an initialized value. The
    // load below needs that, as it writes into an existing value and may leave parts of it
    // untouched.
    void* Value = OptionalProperty->MarkSetAndGetInitializedValuePointerToReplace(ValuePtr);
    FRZ_JsonUtilities::LoadPropertyFromJson(OptionalProperty->GetValueProperty(), Value, Data, SaveLoadObject, Flags);
}

bool FRZ_OptionalJsonConverter::CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue,
                                          URZ_SaveLoadObject* SaveLoadObject, uint64 Flags) const
{
    const TSharedPtr<FJsonObject>* Object = AsObjectOrNull(JsonValue);
    bool bIsSet = false;
    // Only a set optional has an inner value to check. The other cases either leave the property
    // alone or unset it, and neither can fail.
    if (!Object || !(*Object)->TryGetBoolField(RZ_SaveLoadFieldNames::IsSet, bIsSet) || !bIsSet) return true;
    return FRZ_JsonUtilities::CheckPropertyJson(CastFieldChecked<FOptionalProperty>(Property)->GetValueProperty(),
                                                (*Object)->TryGetField(RZ_SaveLoadFieldNames::Data), SaveLoadObject, Flags);
}

// ---------------------------------------------------------------------------------------------
// Structs.

TSharedPtr<FJsonValue> FRZ_StructJsonConverter::PropertyToJson(const FProperty* Property, const void* ValuePtr,
                                                               URZ_SaveLoadObject* SaveLoadObject, uint64 Flags) const
{
    const FStructProperty* StructProperty = CastFieldChecked<FStructProperty>(Property);
    TSharedPtr<FJsonObject> Object = TW::Json::MakeJsonShared<FJsonObject>();
    // An instanced struct chooses its type at run time, so the property alone does not say what
    // the memory holds. Its type path is stored in the same object as its members, and
    // JsonToProperty reads that path first.
    if (StructProperty->Struct == FInstancedStruct::StaticStruct())
    {
        const FInstancedStruct& Instanced = *static_cast<const FInstancedStruct*>(ValuePtr);
        // An empty instance has neither type nor memory, so the object stays without fields and
        // the two calls inside are not reached.
        if (Instanced.IsValid())
        {
            Object->SetStringField(RZ_SaveLoadFieldNames::Struct, Instanced.GetScriptStruct()->GetPathName());
            FRZ_JsonUtilities::SaveStructToJson(Instanced.GetScriptStruct(), Instanced.GetMemory(), Object, SaveLoadObject, Flags);
        }
        return TW::Json::MakeJsonShared<FJsonValueObject>(Object);
    }
    FRZ_JsonUtilities::SaveStructToJson(StructProperty->Struct, ValuePtr, Object, SaveLoadObject, Flags);
    return TW::Json::MakeJsonShared<FJsonValueObject>(Object);
}

void FRZ_StructJsonConverter::JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                             URZ_SaveLoadObject* SaveLoadObject, uint64 Flags) const
{
    const FStructProperty* StructProperty = CastFieldChecked<FStructProperty>(Property);
    const TSharedPtr<FJsonObject>* Object = AsObjectOrNull(JsonValue);
    if (!Object)
    {
        // Object is also null when there was no saved value. Only a value that is present but of
        // the wrong kind earns a warning.
        if (JsonValue) WarnRefusedValue(Property, *JsonValue, SaveLoadObject, TEXT("not a struct value"));
        return;
    }
    if (StructProperty->Struct == FInstancedStruct::StaticStruct())
    {
        FString StructPath;
        (*Object)->TryGetStringField(RZ_SaveLoadFieldNames::Struct, StructPath);
        // Without a type there is no way to read the members, so the present instance is kept.
        if (StructPath.IsEmpty())
        {
            UE_LOG(LogRZ_SaveLoad, Verbose, TEXT("JsonToProperty: Instanced struct property '%s' does not have a script struct path. Skipping deserialization."),
                   *Property->GetName());
            return;
        }
        // Finds only struct types that are already in memory and loads nothing. A path that finds
        // none is logged below and the property is left as it is.
        const UScriptStruct* ScriptStruct =
            static_cast<const UScriptStruct*>(StaticFindObject(UScriptStruct::StaticClass(), nullptr, *StructPath));
        if (!ScriptStruct || !IsValid(ScriptStruct))
        {
            UE_LOG(LogRZ_SaveLoad, Error, TEXT("JsonToProperty: Could not find script struct at path '%s' for property '%s'."), *StructPath,
                   *Property->GetName());
            return;
        }
        FInstancedStruct& Instanced = *static_cast<FInstancedStruct*>(ValuePtr);
        // Replaces whatever the instance held with a default value of the saved type. Members that
        // the save does not mention therefore start from defaults, not from the previous contents.
        // The memory has to be fetched after this call, since the old block may be gone.
        Instanced.InitializeAs(ScriptStruct);
        FRZ_JsonUtilities::LoadStructFromJson(ScriptStruct, Instanced.GetMutableMemory(), *Object, SaveLoadObject, Flags);
        return;
    }
    FRZ_JsonUtilities::LoadStructFromJson(StructProperty->Struct, ValuePtr, *Object, SaveLoadObject, Flags);
    // Has to come after the load, because it walks the list items as they stand and the load has
    // just replaced them. It does nothing for structs that are no fast arrays.
    MarkFastArrayRestored(StructProperty->Struct, ValuePtr);
}

bool FRZ_StructJsonConverter::CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue, URZ_SaveLoadObject* SaveLoadObject,
                                        uint64 Flags) const
{
    const FStructProperty* StructProperty = CastFieldChecked<FStructProperty>(Property);
    const TSharedPtr<FJsonObject>* Object = AsObjectOrNull(JsonValue);
    if (!Object)
    {
        if (JsonValue) WarnRefusedValue(Property, *JsonValue, SaveLoadObject, TEXT("not a struct value"));
        return true;
    }
    // Ordinary structs are checked against the type the property declares; an instanced one needs
    // the type named in the save, which is looked up below.
    if (StructProperty->Struct != FInstancedStruct::StaticStruct())
    {
        return FRZ_JsonUtilities::CheckStructJson(StructProperty->Struct, *Object, SaveLoadObject, Flags);
    }
    FString StructPath;
    (*Object)->TryGetStringField(RZ_SaveLoadFieldNames::Struct, StructPath);
    const UScriptStruct* ScriptStruct =
        StructPath.IsEmpty() ? nullptr : static_cast<const UScriptStruct*>(StaticFindObject(UScriptStruct::StaticClass(), nullptr, *StructPath));
    // An unknown type passes the check, because JsonToProperty will log it and keep the property's
    // value. Members are checked only when the type is found.
    return !ScriptStruct || !IsValid(ScriptStruct) || FRZ_JsonUtilities::CheckStructJson(ScriptStruct, *Object, SaveLoadObject, Flags);
}

void FRZ_StructJsonConverter::AppendPropertyJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject* SaveLoadObject,
                                                 uint64 Flags, FString& Out) const
{
    const FStructProperty* StructProperty = CastFieldChecked<FStructProperty>(Property);
    if (StructProperty->Struct == FInstancedStruct::StaticStruct())
    {
        // The direct form below writes only the members and no type path, and a load could not
        // restore an instanced struct without one. The base class's version is used for it.
        IRZ_JsonConverter::AppendPropertyJson(Property, ValuePtr, SaveLoadObject, Flags, Out);
        return;
    }
    // {"Data":[...]}, or {} when no member is saved.
    const size_t Start = Out.GetStdString().size();
    Out.Append(TEXT("{\"Data\":"));
    // The opening is written before it is known whether any member follows, which avoids building
    // the members in a separate string.
    if (!FRZ_JsonUtilities::AppendStructDataJson(StructProperty->Struct, ValuePtr, SaveLoadObject, Flags, Out))
    {
        // Cuts the output back to where this struct began and so keeps everything earlier callers
        // wrote. Without the cut, an unfinished opening would stay in front of the empty object.
        Out.GetStdString().resize(Start);
        Out.Append(TEXT("{}"));
        return;
    }
    Out.AppendChar('}');
}

// ---------------------------------------------------------------------------------------------
// References.

TSharedPtr<FJsonValue> FRZ_SoftReferenceJsonConverter::PropertyToJson(const FProperty*, const void* ValuePtr, URZ_SaveLoadObject*,
                                                                      uint64) const
{
    // Writes the stored path as text. The target does not have to be loaded for this, nor is it
    // loaded by the save.
    return TW::Json::MakeJsonShared<FJsonValueString>(static_cast<const FSoftObjectPtr*>(ValuePtr)->ToString());
}

void FRZ_SoftReferenceJsonConverter::JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                                    URZ_SaveLoadObject* SaveLoadObject, uint64) const
{
    // Assigning a path only records it; the target is looked up or loaded when the reference is
    // next used. A path whose target has vanished is therefore not noticed here.
    if (ReadsAsText(JsonValue, Property, SaveLoadObject)) *static_cast<FSoftObjectPtr*>(ValuePtr) = FSoftObjectPath(JsonValue->AsString());
}

bool FRZ_SoftReferenceJsonConverter::CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue,
                                               URZ_SaveLoadObject* SaveLoadObject, uint64) const
{
    ReadsAsText(JsonValue, Property, SaveLoadObject);
    return true;
}

TSharedPtr<FJsonValue> FRZ_ClassJsonConverter::PropertyToJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject*,
                                                              uint64) const
{
    // A class is identified by its full path name, and an empty text stands for no class, which
    // JsonToProperty turns back into null.
    const UObject* Class = CastFieldChecked<FClassProperty>(Property)->GetObjectPropertyValue(ValuePtr);
    return TW::Json::MakeJsonShared<FJsonValueString>(Class ? Class->GetPathName() : FString());
}

void FRZ_ClassJsonConverter::JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                            URZ_SaveLoadObject* SaveLoadObject, uint64) const
{
    if (!ReadsAsText(JsonValue, Property, SaveLoadObject)) return;
    const FClassProperty* ClassProperty = CastFieldChecked<FClassProperty>(Property);
    const FString Path = JsonValue->AsString();
    // Loads the class if it is not in memory yet. UObject is given as the base so that any class
    // is accepted here; the test against the property's own base follows separately and can then
    // log a precise warning.
    UClass* Loaded = Path.IsEmpty() ? nullptr : StaticLoadClass(UObject::StaticClass(), nullptr, *Path);
    // A class the property cannot hold would break every user of the reference: keep the value.
    if (Loaded && ClassProperty->MetaClass && !Loaded->IsChildOf(ClassProperty->MetaClass))
    {
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("JsonToProperty: Saved class '%s' is not a %s; property '%s' keeps its value."), *Path,
               *ClassProperty->MetaClass->GetName(), *Property->GetName());
        return;
    }
    // Loaded may be null at this point, as it is for an empty path, and then the reference is
    // cleared.
    ClassProperty->SetObjectPropertyValue(ValuePtr, Loaded);
}

bool FRZ_ClassJsonConverter::CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue, URZ_SaveLoadObject* SaveLoadObject,
                                       uint64) const
{
    // Tests the kind of the value alone. The class is not loaded or compared with the property's
    // base until JsonToProperty runs.
    ReadsAsText(JsonValue, Property, SaveLoadObject);
    return true;
}

namespace
{
// Object references are GUID texts, objects ({"Path"}, {"ExternalObjectGuid"}) or null (none).
bool IsObjectReferenceValue(const FProperty* Property, const FJsonValue& Json, URZ_SaveLoadObject* SaveLoadObject)
{
    // Null is let through because it means "no object", unlike in the text and array readers,
    // where it is refused.
    if (Json.Type == EJson::String || Json.Type == EJson::Object || Json.Type == EJson::Null) return true;
    WarnRefusedValue(Property, Json, SaveLoadObject, TEXT("not an object reference"));
    return false;
}

// The object an "ExternalObjectGuid" reference names when it is registered, valid, of the reader's
// world and of the property's class; otherwise null, and the load fails.
UObject* FindExternalReference(const FProperty* Property, const FJsonObject& Reference, URZ_SaveLoadObject* SaveLoadObject)
{
    const FObjectPropertyBase* ObjectProperty = CastFieldChecked<FObjectPropertyBase>(Property);
    // A property that names no class accepts any object.
    UClass* RequiredClass = ObjectProperty->PropertyClass ? ObjectProperty->PropertyClass : UObject::StaticClass();
    FString GuidText;
    Reference.TryGetStringField(RZ_SaveLoadFieldNames::ExternalObjectGuid, GuidText);
    // A missing or unreadable GUID field does not stop here; it becomes the default GUID, and the
    // tests below judge whatever the bridge returns for that.
    UObject* Found = RZ_JsonBridge::GetObjectByGuid(SaveLoadObject, ParseGuidOrZero(GuidText));
    // IsValid goes first, as Found may be null and the other tests call methods on it. The world
    // comparison turns away an object that answers to the GUID but lives in a different world from
    // the one being loaded.
    if (IsValid(Found) && Found->GetWorld() == RZ_JsonBridge::GetWorld(SaveLoadObject) && Found->IsA(RequiredClass))
    {
        return Found;
    }
    // Besides returning null this records the failure with the bridge, naming the property and the
    // GUID text so that the lost reference can be identified.
    RZ_JsonBridge::ReportFailure(SaveLoadObject, FString(TEXT("External saved reference is unavailable: ")) + Property->GetName() + TEXT(" ") +
                                                     GuidText);
    return nullptr;
}
}

bool FRZ_ObjectReferenceJsonConverter::CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue,
                                                 URZ_SaveLoadObject* SaveLoadObject, uint64) const
{
    if (!JsonValue || !IsObjectReferenceValue(Property, *JsonValue, SaveLoadObject)) return true;
    const TSharedPtr<FJsonObject>* Reference = AsObjectOrNull(JsonValue);
    // Of the three forms, only a reference to an external object is resolved ahead of the load.
    // Returning false here goes up through the container checks, so one unavailable object inside
    // a nested array fails the outer check as well.
    return !Reference || !(*Reference)->HasField(RZ_SaveLoadFieldNames::ExternalObjectGuid) ||
           FindExternalReference(Property, **Reference, SaveLoadObject) != nullptr;
}

TSharedPtr<FJsonValue> FRZ_ObjectReferenceJsonConverter::PropertyToJson(const FProperty* Property, const void* ValuePtr,
                                                                        URZ_SaveLoadObject* SaveLoadObject, uint64) const
{
    UObject* Object = CastFieldChecked<FObjectPropertyBase>(Property)->GetObjectPropertyValue(ValuePtr);
    // Covers null as well as an object that is about to be destroyed, so neither is looked at
    // further.
    if (!IsValid(Object)) return TW::Json::MakeJsonShared<FJsonValueString>(ZeroGuidText());
    // Assets and class default objects can be loaded again from their path, so they are written
    // that way and get no GUID. The test comes before the scope test, which would otherwise decide
    // how they are saved.
    if (Object->IsAsset() || Object->HasAnyFlags(RF_ClassDefaultObject))
    {
        TSharedPtr<FJsonObject> Reference = TW::Json::MakeJsonShared<FJsonObject>();
        Reference->SetStringField(RZ_SaveLoadFieldNames::Path, Object->GetPathName());
        return TW::Json::MakeJsonShared<FJsonValueObject>(Reference);
    }
    // An object outside the scope of this save is named by its GUID only. Its contents are not
    // written, so it must already exist when the save is loaded, and FindExternalReference insists
    // on that.
    if (!RZ_JsonBridge::IsObjectInScope(SaveLoadObject, Object))
    {
        TSharedPtr<FJsonObject> Reference = TW::Json::MakeJsonShared<FJsonObject>();
        Reference->SetStringField(RZ_SaveLoadFieldNames::ExternalObjectGuid,
                                  RZ_JsonBridge::FindOrAddGuidByObject(SaveLoadObject, Object).ToString(EGuidFormats::Digits));
        return TW::Json::MakeJsonShared<FJsonValueObject>(Reference);
    }
    // An object in scope is saved through the bridge as part of writing the reference, so
    // converting one property can bring in the object it points to. The property itself holds just
    // the GUID text.
    RZ_JsonBridge::SaveObjectToJson(SaveLoadObject, Object);
    return TW::Json::MakeJsonShared<FJsonValueString>(RZ_JsonBridge::FindOrAddGuidByObject(SaveLoadObject, Object).ToString(EGuidFormats::Digits));
}

void FRZ_ObjectReferenceJsonConverter::JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                                      URZ_SaveLoadObject* SaveLoadObject, uint64) const
{
    if (!JsonValue || !IsObjectReferenceValue(Property, *JsonValue, SaveLoadObject)) return;
    const FObjectPropertyBase* ObjectProperty = CastFieldChecked<FObjectPropertyBase>(Property);
    UClass* RequiredClass = ObjectProperty->PropertyClass ? ObjectProperty->PropertyClass : UObject::StaticClass();

    if (const TSharedPtr<FJsonObject>* Reference = AsObjectOrNull(JsonValue))
    {
        // The external field is looked at before the path, so an object that carries both counts
        // as an external reference.
        if ((*Reference)->HasField(RZ_SaveLoadFieldNames::ExternalObjectGuid))
        {
            // If the object cannot be found, the failure has been reported already and the
            // property keeps its value instead of being cleared.
            if (UObject* Found = FindExternalReference(Property, **Reference, SaveLoadObject))
            {
                ObjectProperty->SetObjectPropertyValue(ValuePtr, Found);
            }
            return;
        }
        FString Path;
        if ((*Reference)->TryGetStringField(RZ_SaveLoadFieldNames::Path, Path))
        {
            // Only assets and class default objects are written by path; a path naming any other
            // live object is not followed.
            UObject* Loaded = Path.IsEmpty() ? nullptr : StaticLoadObject(RequiredClass, nullptr, *Path);
            if (Loaded && !Loaded->IsAsset() && !Loaded->HasAnyFlags(RF_ClassDefaultObject)) Loaded = nullptr;
            // Clears the reference when the path is empty, when nothing could be loaded, and when
            // the loaded object was rejected just above.
            ObjectProperty->SetObjectPropertyValue(ValuePtr, Loaded);
            return;
        }
        // An object with neither of the two known fields names nothing, so the reference is
        // cleared.
        ObjectProperty->SetObjectPropertyValue(ValuePtr, nullptr);
        return;
    }

    FString GuidText;
    // Texts and null arrive here, as objects returned above and the other kinds were refused at
    // the top.
    if (!JsonValue->TryGetString(GuidText)) GuidText = JsonValue->AsString();
    UObject* Resolved = RZ_JsonBridge::GuidToObject(SaveLoadObject, ParseGuidOrZero(GuidText));
    // The object may exist but have a type the property cannot hold, for instance after the
    // member's class was changed. The old value then stays; a GUID that resolves to nothing goes
    // past this test and clears the reference.
    if (Resolved && !Resolved->IsA(RequiredClass))
    {
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("JsonToProperty: Saved object %s is not a %s; property '%s' keeps its value."), *GuidText,
               *RequiredClass->GetName(), *Property->GetName());
        return;
    }
    ObjectProperty->SetObjectPropertyValue(ValuePtr, Resolved);
}

// ---------------------------------------------------------------------------------------------
// Plain values, written without their converter.

ERZ_PlainJsonKind RZ_JsonPlain::Classify(const FProperty* Property, const IRZ_JsonConverter* Converter)
{
    // Decides by the converter as well as by the property, so a property handled by some other
    // converter gives None and is still written by it. Note that dynamic_cast also matches classes
    // derived from the one named.
    if (!Property || !Converter) return ERZ_PlainJsonKind::None;
    // The property type is tested too, because Append will read the memory as exactly this type.
    // The converter alone does not prove what the property stores.
    if (dynamic_cast<const FRZ_StringJsonConverter*>(Converter)) return Property->IsA<FStrProperty>() ? ERZ_PlainJsonKind::String : ERZ_PlainJsonKind::None;
    if (dynamic_cast<const FRZ_NameJsonConverter*>(Converter)) return Property->IsA<FNameProperty>() ? ERZ_PlainJsonKind::Name : ERZ_PlainJsonKind::None;
    if (!dynamic_cast<const FRZ_NumericJsonConverter*>(Converter)) return ERZ_PlainJsonKind::None;
    const FNumericProperty* Numeric = CastField<FNumericProperty>(Property);
    // Enum-typed bytes are not plain, since they are written by name and Append would give their
    // number.
    if (!Numeric || Numeric->GetIntPropertyEnum()) return ERZ_PlainJsonKind::None;
    if (Property->IsA<FInt8Property>()) return ERZ_PlainJsonKind::Int8;
    if (Property->IsA<FInt16Property>()) return ERZ_PlainJsonKind::Int16;
    if (Property->IsA<FIntProperty>()) return ERZ_PlainJsonKind::Int32;
    if (Property->IsA<FInt64Property>()) return ERZ_PlainJsonKind::Int64;
    if (Property->IsA<FByteProperty>()) return ERZ_PlainJsonKind::UInt8;
    if (Property->IsA<FUInt16Property>()) return ERZ_PlainJsonKind::UInt16;
    if (Property->IsA<FUInt32Property>()) return ERZ_PlainJsonKind::UInt32;
    if (Property->IsA<FUInt64Property>()) return ERZ_PlainJsonKind::UInt64;
    if (Property->IsA<FFloatProperty>()) return ERZ_PlainJsonKind::Float;
    if (Property->IsA<FDoubleProperty>()) return ERZ_PlainJsonKind::Double;
    // Any numeric property of a type not listed above is left to its converter.
    return ERZ_PlainJsonKind::None;
}

ERZ_PlainJsonKind RZ_JsonPlain::ClassifyElements(const FProperty* Property, const IRZ_JsonConverter* Converter)
{
    // Gives the kind shared by all elements of an array, so a caller can write them in a loop with
    // Append. None is returned unless the property is an array that the standard array converter
    // handles; a null property or converter ends here too.
    const FArrayProperty* ArrayProperty = CastField<FArrayProperty>(Property);
    if (!ArrayProperty || !dynamic_cast<const FRZ_ArrayJsonConverter*>(Converter)) return ERZ_PlainJsonKind::None;
    return Classify(ArrayProperty->Inner, FRZ_JsonConverterRegistry::FindConverter(ArrayProperty->Inner));
}

void RZ_JsonPlain::Append(ERZ_PlainJsonKind Kind, const void* Value, FString& Out)
{
    // Kind must come from Classify for the property that Value belongs to, as each case casts the
    // raw memory without a check. The helpers are the ones the converters use in
    // AppendPropertyJson, so both routes give the same text.
    switch (Kind)
    {
    case ERZ_PlainJsonKind::Int8: AppendSigned(Out, *static_cast<const int8*>(Value)); return;
    case ERZ_PlainJsonKind::Int16: AppendSigned(Out, *static_cast<const int16*>(Value)); return;
    case ERZ_PlainJsonKind::Int32: AppendSigned(Out, *static_cast<const int32*>(Value)); return;
    case ERZ_PlainJsonKind::Int64: AppendSigned(Out, *static_cast<const int64*>(Value)); return;
    case ERZ_PlainJsonKind::UInt8: AppendUnsigned(Out, *static_cast<const uint8*>(Value)); return;
    case ERZ_PlainJsonKind::UInt16: AppendUnsigned(Out, *static_cast<const uint16*>(Value)); return;
    case ERZ_PlainJsonKind::UInt32: AppendUnsigned(Out, *static_cast<const uint32*>(Value)); return;
    case ERZ_PlainJsonKind::UInt64: AppendUnsigned(Out, *static_cast<const uint64*>(Value)); return;
    // Widening a float to a double is exact, and the numeric converter also passes its value on as
    // a double.
    case ERZ_PlainJsonKind::Float: AppendFloat(Out, static_cast<double>(*static_cast<const float*>(Value))); return;
    case ERZ_PlainJsonKind::Double: AppendFloat(Out, *static_cast<const double*>(Value)); return;
    case ERZ_PlainJsonKind::String: AppendQuoted(Out, *static_cast<const FString*>(Value)); return;
    case ERZ_PlainJsonKind::Name: AppendQuoted(Out, static_cast<const FName*>(Value)->ToString()); return;
    case ERZ_PlainJsonKind::None: break;
    }
    // Reached for None and for a kind outside the enum; writing a null keeps the surrounding JSON
    // well formed.
    Out.Append(TEXT("null"));
}
