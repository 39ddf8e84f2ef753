/*
 * Turns the text behind a reader into an object, an array or a value of any kind, and appends a
 * value to a string as condensed JSON. The three Deserialize overloads share one helper that reads
 * the value, checks its kind and leaves a message on the reader on a mismatch; they set their
 * output only on success.
 */
#include "Serialization/JsonSerializer.h"

namespace
{
bool ReadTopLevel(TJsonReader<TCHAR>& Reader, EJson WantedType, TSharedPtr<FJsonValue>& OutValue)
{
    TSharedPtr<FJsonValue> Value;
    if (!Reader.ReadValue(Value))
    {
        return false;
    }
    if (WantedType != EJson::None && Value->Type != WantedType)
    {
        // Naming two kinds is enough, because the callers ask only for Object, Array or None, and
        // None skips this check.
        Reader.SetErrorMessage(FString::Printf(TEXT("expected a JSON %s at the top level, found %s"),
                                               WantedType == EJson::Object ? TEXT("object") : TEXT("array"),
                                               LexToString(Value->Type)));
        return false;
    }
    OutValue = std::move(Value);
    return true;
}
}

bool FJsonSerializer::Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TSharedPtr<FJsonObject>& OutObject)
{
    TSharedPtr<FJsonValue> Value;
    if (!ReadTopLevel(Reader.Get(), EJson::Object, Value))
    {
        return false;
    }
    // An object value can hold a null pointer, so that case is refused as well.
    const TSharedPtr<FJsonObject>* Object = nullptr;
    if (!static_cast<const FJsonValue&>(*Value).TryGetObject(Object) || Object == nullptr || !*Object)
    {
        return false;
    }
    OutObject = *Object;
    return true;
}

bool FJsonSerializer::Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TArray<TSharedPtr<FJsonValue>>& OutArray)
{
    TSharedPtr<FJsonValue> Value;
    if (!ReadTopLevel(Reader.Get(), EJson::Array, Value))
    {
        return false;
    }
    TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
    if (!Value->TryGetArray(Array) || Array == nullptr)
    {
        return false;
    }
    // The elements move out of the parsed value, which ends up without them.
    OutArray = std::move(*Array);
    return true;
}

bool FJsonSerializer::Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TSharedPtr<FJsonValue>& OutValue)
{
    return ReadTopLevel(Reader.Get(), EJson::None, OutValue);
}

void FJsonSerializer::AppendCondensed(FString& Out, const FJsonValue* Value)
{
    TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>> Writer(&Out, 0);
    WriteValue(Writer, nullptr, Value);
}
