#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObjectValues.h"
#include "Dom/JsonValue.h"
#include "JsonGlobals.h"

// A JSON object: named values in the order they were set (see FJsonObjectValues).
//
// The Get*Field accessors of a missing member log the warning "Field <name> was not found." in
// LogJson and read the null value, whose conversion logs its own error and answers the default
// (GetNumberField of a missing member is 0, GetStringField empty ...). The TryGet*Field accessors
// answer false and log nothing.
class FJsonObject
{
public:
    FJsonObjectValues Values;

    // The member as it is when JsonType is None; otherwise only when it is of that kind. When
    // there is no such member, logs a warning and answers a shared null value.
    template <EJson JsonType>
    const TSharedPtr<FJsonValue>& GetField(const FString& FieldName) const
    {
        return GetFieldOfType(FieldName, JsonType);
    }
    // The member, or null when there is none (no message).
    TSharedPtr<FJsonValue> TryGetField(const FString& FieldName) const;

    // A member that is there and holds a value.
    bool HasField(const FString& FieldName) const;
    template <EJson JsonType>
    bool HasTypedField(const FString& FieldName) const
    {
        return HasFieldOfType(FieldName, JsonType);
    }

    void SetField(const FString& FieldName, const TSharedPtr<FJsonValue>& Value);
    // The same, taking over the name and the value without copying them.
    void SetField(FString&& FieldName, TSharedPtr<FJsonValue> Value);
    void RemoveField(const FString& FieldName);

    double GetNumberField(const FString& FieldName) const;
    // The member as an integer: rounded, and 0 with the conversion error when it does not fit.
    int32 GetIntegerField(const FString& FieldName) const;
    int64 GetInt64Field(const FString& FieldName) const;
    bool TryGetNumberField(const FString& FieldName, double& OutNumber) const;
    bool TryGetNumberField(const FString& FieldName, float& OutNumber) const;
    bool TryGetNumberField(const FString& FieldName, int32& OutNumber) const;
    bool TryGetNumberField(const FString& FieldName, uint32& OutNumber) const;
    bool TryGetNumberField(const FString& FieldName, int64& OutNumber) const;
    bool TryGetNumberField(const FString& FieldName, uint64& OutNumber) const;
    void SetNumberField(const FString& FieldName, double Number);

    FString GetStringField(const FString& FieldName) const;
    bool TryGetStringField(const FString& FieldName, FString& OutString) const;
    // Every element must read as a string; OutArray holds them then.
    bool TryGetStringArrayField(const FString& FieldName, TArray<FString>& OutArray) const;
    void SetStringField(const FString& FieldName, const FString& StringValue);

    bool GetBoolField(const FString& FieldName) const;
    bool TryGetBoolField(const FString& FieldName, bool& OutBool) const;
    void SetBoolField(const FString& FieldName, bool InValue);

    const TArray<TSharedPtr<FJsonValue>>& GetArrayField(const FString& FieldName) const;
    bool TryGetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>*& OutArray) const;
    void SetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>& Array);

    const TSharedPtr<FJsonObject>& GetObjectField(const FString& FieldName) const;
    bool TryGetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>*& OutObject) const;
    void SetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>& JsonObject);
    void SetObjectField(FString&& FieldName, const TSharedPtr<FJsonObject>& JsonObject);

private:
    const TSharedPtr<FJsonValue>& GetFieldOfType(const FString& FieldName, EJson JsonType) const;
    bool HasFieldOfType(const FString& FieldName, EJson JsonType) const;
    template <typename T>
    T GetIntegerFieldAs(const FString& FieldName, const TCHAR* WantedType) const;
    template <typename T>
    bool TryGetNumberFieldAs(const FString& FieldName, T& OutNumber) const;
};
