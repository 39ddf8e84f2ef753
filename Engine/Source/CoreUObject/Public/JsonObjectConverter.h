#pragma once

// Struct and object values to and from JSON by property name, as the engine's JsonUtilities does.
// Members are named by StandardizeCase(property name) and read back without regard to case.
//   bool -> true/false; numbers -> numbers (an enum or enum-bound byte -> the enumerator's short name);
//   strings and names -> strings; arrays and sets -> arrays; maps -> objects keyed by the key's text;
//   structs -> objects; optionals -> the value or null; object, class and soft references -> path
//   strings; everything else -> its text export.
// CheckFlags (when non-zero): only properties with one of these flags. SkipFlags: properties with any
// of these are left out.

#include "UObject/Object.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"

class FJsonObjectConverter
{
public:
    // "Health" -> "health", "ID" -> "id".
    static FString StandardizeCase(const FString& StringIn);

    static bool UStructToJsonObject(const UStruct* StructDefinition, const void* Struct, TSharedRef<FJsonObject> OutJsonObject,
                                    int64 CheckFlags = 0, int64 SkipFlags = 0);
    template <typename InStructType>
    static TSharedPtr<FJsonObject> UStructToJsonObject(const InStructType& InStruct, int64 CheckFlags = 0, int64 SkipFlags = 0)
    {
        TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
        if (UStructToJsonObject(StaticStruct<InStructType>(), &InStruct, Object, CheckFlags, SkipFlags)) return Object.ToSharedPtr();
        return nullptr;
    }
    static bool UStructToJsonAttributes(const UStruct* StructDefinition, const void* Struct, TMap<FString, TSharedPtr<FJsonValue>>& OutJsonAttributes,
                                        int64 CheckFlags = 0, int64 SkipFlags = 0);
    static bool UStructToJsonObjectString(const UStruct* StructDefinition, const void* Struct, FString& OutJsonString, int64 CheckFlags = 0,
                                          int64 SkipFlags = 0, int32 Indent = 0, bool bPrettyPrint = true);
    template <typename InStructType>
    static bool UStructToJsonObjectString(const InStructType& InStruct, FString& OutJsonString, int64 CheckFlags = 0, int64 SkipFlags = 0,
                                          int32 Indent = 0, bool bPrettyPrint = true)
    {
        return UStructToJsonObjectString(StaticStruct<InStructType>(), &InStruct, OutJsonString, CheckFlags, SkipFlags, Indent, bPrettyPrint);
    }
    // One property value (Value is the value address).
    static TSharedPtr<FJsonValue> UPropertyToJsonValue(FProperty* Property, const void* Value, int64 CheckFlags = 0, int64 SkipFlags = 0);

    // Members missing from the JSON leave their properties unchanged; a member that can't be read
    // into its property makes the call answer false (the other members are still read).
    static bool JsonObjectToUStruct(const TSharedRef<FJsonObject>& JsonObject, const UStruct* StructDefinition, void* OutStruct,
                                    int64 CheckFlags = 0, int64 SkipFlags = 0, bool bStrictMode = false);
    template <typename OutStructType>
    static bool JsonObjectToUStruct(const TSharedRef<FJsonObject>& JsonObject, OutStructType* OutStruct, int64 CheckFlags = 0,
                                    int64 SkipFlags = 0, bool bStrictMode = false)
    {
        return JsonObjectToUStruct(JsonObject, StaticStruct<OutStructType>(), OutStruct, CheckFlags, SkipFlags, bStrictMode);
    }
    static bool JsonAttributesToUStruct(const TMap<FString, TSharedPtr<FJsonValue>>& JsonAttributes, const UStruct* StructDefinition,
                                        void* OutStruct, int64 CheckFlags = 0, int64 SkipFlags = 0, bool bStrictMode = false);
    static bool JsonValueToUProperty(const TSharedPtr<FJsonValue>& JsonValue, FProperty* Property, void* OutValue, int64 CheckFlags = 0,
                                     int64 SkipFlags = 0);
    template <typename OutStructType>
    static bool JsonObjectStringToUStruct(const FString& JsonString, OutStructType* OutStruct, int64 CheckFlags = 0, int64 SkipFlags = 0)
    {
        TSharedPtr<FJsonObject> Object = ParseJsonObject(JsonString);
        return Object && JsonObjectToUStruct(ToSharedRef(Object), OutStruct, CheckFlags, SkipFlags);
    }

private:
    static TSharedPtr<FJsonObject> ParseJsonObject(const FString& JsonString);
};
