/*
 * Reads and writes the members of a JSON object by name, through Values, which matches names
 * without regard to case. The Get accessors go through GetField and leave the conversion to the
 * value they find; missing members are logged and read as one shared null value. The TryGet
 * accessors look in Values without logging here and report failure by their result. The setters
 * wrap plain data in a new value object and hand it to Values, which adds the member or replaces
 * the one of that name.
 */
#include "Dom/JsonObject.h"

namespace
{
// What a field accessor reads when the member is missing or of the wrong kind.
const TSharedPtr<FJsonValue>& SharedNullValue()
{
    // Static because GetFieldOfType returns it by reference; a local would be gone before the
    // caller reads it. Every failed lookup shares this one object.
    static const TSharedPtr<FJsonValue> Null = std::make_shared<FJsonValueNull>();
    return Null;
}
}

// The result is never an empty pointer, so a caller may dereference it without a test. It refers
// either to the pointer stored in Values, and then lasts only until the members change, or to the
// shared null.
const TSharedPtr<FJsonValue>& FJsonObject::GetFieldOfType(const FString& FieldName, EJson JsonType) const
{
    const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
    // A name stored with an empty pointer, as FindOrAdd leaves it, counts as not found.
    if (Field != nullptr && *Field)
    {
        // EJson::None accepts any kind. The getters below ask for that, so a value of another kind
        // reaches its own conversion instead of being turned away here.
        if (JsonType == EJson::None || (*Field)->Type == JsonType)
        {
            return *Field;
        }
        UE_LOG(LogJson, Warning, TEXT("Field %s is of the wrong type."), *FieldName);
    }
    else
    {
        UE_LOG(LogJson, Warning, TEXT("Field %s was not found."), *FieldName);
    }
    return SharedNullValue();
}

// Logs nothing, and EJson::None is no wildcard here as it is in GetFieldOfType: the kinds must be
// the same.
bool FJsonObject::HasFieldOfType(const FString& FieldName, EJson JsonType) const
{
    const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
    return Field != nullptr && *Field && (*Field)->Type == JsonType;
}

// Hands out a shared pointer of its own, which outlives a later change of the member. It is empty
// both for a missing name and for one stored without a value.
TSharedPtr<FJsonValue> FJsonObject::TryGetField(const FString& FieldName) const
{
    return Values.FindRef(FieldName);
}

// A JSON null is a value object and counts as present; only a missing name or an empty pointer
// does not.
bool FJsonObject::HasField(const FString& FieldName) const
{
    const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
    return Field != nullptr && *Field;
}

void FJsonObject::SetField(const FString& FieldName, const TSharedPtr<FJsonValue>& Value)
{
    Values.Add(FieldName, Value);
}

// Moves both arguments on, which saves a string copy when the member is new.
void FJsonObject::SetField(FString&& FieldName, TSharedPtr<FJsonValue> Value)
{
    Values.Add(std::move(FieldName), std::move(Value));
}

void FJsonObject::RemoveField(const FString& FieldName)
{
    Values.Remove(FieldName);
}

// --- Numbers ------------------------------------------------------------------------------------

template <typename T>
bool FJsonObject::TryGetNumberFieldAs(const FString& FieldName, T& OutNumber) const
{
    // The cast makes the call go through the const overload. OutNumber is not touched when the
    // member is missing; the public overloads below instantiate this for their types.
    const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
    return Field != nullptr && *Field && static_cast<const FJsonValue&>(**Field).TryGetNumber(OutNumber);
}

double FJsonObject::GetNumberField(const FString& FieldName) const
{
    return GetField<EJson::None>(FieldName)->AsNumber();
}

// Tells a number that does not fit from a value that is no number. If 3000000000 is refused as
// int32 but accepted as a double, the error names the value, the field and WantedType, and the
// result is 0. If the double is refused too, the value's own conversion reports it.
template <typename T>
T FJsonObject::GetIntegerFieldAs(const FString& FieldName, const TCHAR* WantedType) const
{
    const TSharedPtr<FJsonValue>& Field = GetField<EJson::None>(FieldName);
    T Result = 0;
    if (Field->TryGetNumber(Result))
    {
        return Result;
    }
    double Number = 0.0;
    if (!Field->TryGetNumber(Number))
    {
        Field->AsNumber(); // no number at all: the conversion's own message
        return 0;
    }
    UE_LOG(LogJson, Error, TEXT("Json Value %s of field %s does not fit %s."), *Field->AsString(), *FieldName, WantedType);
    return 0;
}

int32 FJsonObject::GetIntegerField(const FString& FieldName) const
{
    return GetIntegerFieldAs<int32>(FieldName, TEXT("a 32-bit integer"));
}

int64 FJsonObject::GetInt64Field(const FString& FieldName) const
{
    return GetIntegerFieldAs<int64>(FieldName, TEXT("a 64-bit integer"));
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, double& OutNumber) const
{
    return TryGetNumberFieldAs(FieldName, OutNumber);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, float& OutNumber) const
{
    return TryGetNumberFieldAs(FieldName, OutNumber);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, int32& OutNumber) const
{
    return TryGetNumberFieldAs(FieldName, OutNumber);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, uint32& OutNumber) const
{
    return TryGetNumberFieldAs(FieldName, OutNumber);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, int64& OutNumber) const
{
    return TryGetNumberFieldAs(FieldName, OutNumber);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, uint64& OutNumber) const
{
    return TryGetNumberFieldAs(FieldName, OutNumber);
}

// Puts a new value object in place rather than changing the old one, so whoever still shares the
// old value keeps the old number. The other setters work the same way.
void FJsonObject::SetNumberField(const FString& FieldName, double Number)
{
    Values.Add(FieldName, TW::Json::MakeJsonShared<FJsonValueNumber>(Number));
}

// --- Strings ------------------------------------------------------------------------------------

FString FJsonObject::GetStringField(const FString& FieldName) const
{
    return GetField<EJson::None>(FieldName)->AsString();
}

bool FJsonObject::TryGetStringField(const FString& FieldName, FString& OutString) const
{
    const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
    return Field != nullptr && *Field && (*Field)->TryGetString(OutString);
}

// All or nothing: OutArray is replaced only when every element gives a string. If the second of
// three elements is empty or refuses, the result is false and OutArray keeps what it had. An empty
// array succeeds and empties OutArray.
bool FJsonObject::TryGetStringArrayField(const FString& FieldName, TArray<FString>& OutArray) const
{
    // Holding the value by its own shared pointer keeps it alive while Array points into it.
    const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
    const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
    if (!Field || !Field->TryGetArray(Array) || Array == nullptr)
    {
        return false;
    }
    TArray<FString> Strings;
    Strings.Reserve(Array->Num());
    for (const TSharedPtr<FJsonValue>& Element : *Array)
    {
        FString Text;
        if (!Element || !Element->TryGetString(Text))
        {
            return false;
        }
        Strings.Add(std::move(Text));
    }
    OutArray = std::move(Strings);
    return true;
}

void FJsonObject::SetStringField(const FString& FieldName, const FString& StringValue)
{
    Values.Add(FieldName, TW::Json::MakeJsonShared<FJsonValueString>(StringValue));
}

// --- Booleans -----------------------------------------------------------------------------------

bool FJsonObject::GetBoolField(const FString& FieldName) const
{
    return GetField<EJson::None>(FieldName)->AsBool();
}

bool FJsonObject::TryGetBoolField(const FString& FieldName, bool& OutBool) const
{
    const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
    return Field != nullptr && *Field && (*Field)->TryGetBool(OutBool);
}

void FJsonObject::SetBoolField(const FString& FieldName, bool InValue)
{
    Values.Add(FieldName, TW::Json::MakeJsonShared<FJsonValueBoolean>(InValue));
}

// --- Arrays and objects -------------------------------------------------------------------------

const TArray<TSharedPtr<FJsonValue>>& FJsonObject::GetArrayField(const FString& FieldName) const
{
    // The reference does not keep the array alive: setting or removing the field can release the
    // value that owns it.
    return GetField<EJson::None>(FieldName)->AsArray();
}

// On success OutArray points at the value's own array, not at a copy, so it must not be kept past
// a change of the field.
bool FJsonObject::TryGetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>*& OutArray) const
{
    const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
    return Field != nullptr && *Field && static_cast<const FJsonValue&>(**Field).TryGetArray(OutArray);
}

void FJsonObject::SetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>& Array)
{
    Values.Add(FieldName, TW::Json::MakeJsonShared<FJsonValueArray>(Array));
}

// Returns a reference, not a share; copy the pointer to keep the object beyond the next change of
// this field.
const TSharedPtr<FJsonObject>& FJsonObject::GetObjectField(const FString& FieldName) const
{
    return GetField<EJson::None>(FieldName)->AsObject();
}

bool FJsonObject::TryGetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>*& OutObject) const
{
    const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
    return Field != nullptr && *Field && static_cast<const FJsonValue&>(**Field).TryGetObject(OutObject);
}

// An empty JsonObject is not filtered out: it is wrapped like any other, so HasField then finds
// the member.
void FJsonObject::SetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>& JsonObject)
{
    Values.Add(FieldName, TW::Json::MakeJsonShared<FJsonValueObject>(JsonObject));
}

void FJsonObject::SetObjectField(FString&& FieldName, const TSharedPtr<FJsonObject>& JsonObject)
{
    Values.Add(std::move(FieldName), TW::Json::MakeJsonShared<FJsonValueObject>(JsonObject));
}
