#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

class URZ_SaveLoadObject;

// Conversion of reflected values to the save document's JSON values and back. A property and the
// address of its value are enough; structs and classes are walked through their properties. The
// save-load object supplies the struct layouts, the object registry and the document that object
// references add their records to; without one, values are written but nothing can be read.
//
// Flags filters the properties at every depth: a property passes when Flags is 0 or all ones, or
// when it has one of the flags (the save-load objects pass CPF_SaveGame).
class FRZ_JsonUtilities
{
public:
    // The JSON value of the property's value at ValuePtr (its value address).
    static TSharedPtr<FJsonValue> SavePropertyToJson(const FProperty* Property, const void* ValuePtr,
                                                     URZ_SaveLoadObject* SaveLoadObject, uint64 Flags);
    // The same value as compact JSON text, appended to Out: what the compact writer writes for
    // SavePropertyToJson's value (null when that is none), made without the value.
    static void AppendPropertyJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject* SaveLoadObject, uint64 Flags,
                                   FString& Out);
    // Writes the properties of Struct (inherited ones included) found at Data into Record's "Data"
    // array and records the layouts of Struct and its parents. Struct may be a class and Data an
    // object of it. The array is kept as its compact text (FJsonValueRaw): it is read as an array
    // and written as it is.
    static void SaveStructToJson(const UStruct* Struct, const void* Data, const TSharedPtr<FJsonObject>& Record,
                                 URZ_SaveLoadObject* SaveLoadObject, uint64 Flags);
    // The "Data" array of SaveStructToJson as compact text appended to Out ("[...]"), recording the
    // layouts as SaveStructToJson does. False, with nothing appended, when no property passes.
    static bool AppendStructDataJson(const UStruct* Struct, const void* Data, URZ_SaveLoadObject* SaveLoadObject, uint64 Flags, FString& Out);
    // Reads JsonValue into the property's value at ValuePtr, when the save-load object's layouts
    // list the property with a compatible saved type.
    static void LoadPropertyFromJson(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                     URZ_SaveLoadObject* SaveLoadObject, uint64 Flags);
    // Reads Record's "Data" array into the properties of Struct found at Data, position by
    // position as the layouts give them.
    static void LoadStructFromJson(const UStruct* Struct, void* Data, const TSharedPtr<FJsonObject>& Record,
                                   URZ_SaveLoadObject* SaveLoadObject, uint64 Flags);

    // What LoadPropertyFromJson and LoadStructFromJson would do with the values, checked without
    // changing anything (the first phase of a load): values they would refuse are reported with the
    // warning naming record and member. False when reading them would fail the load (reported).
    static bool CheckPropertyJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue, URZ_SaveLoadObject* SaveLoadObject,
                                  uint64 Flags);
    static bool CheckStructJson(const UStruct* Struct, const TSharedPtr<FJsonObject>& Record, URZ_SaveLoadObject* SaveLoadObject,
                                uint64 Flags);

    static bool PassesFilter(const FProperty* Property, uint64 Flags)
    {
        return Flags == 0 || Flags == ~0ull || (static_cast<uint64>(Property->GetPropertyFlags()) & Flags) != 0;
    }

    // Integers of at most this magnitude are written as JSON numbers; larger ones as decimal text,
    // so that they read back exactly.
    static constexpr uint64 MaxExactJsonInteger = 1ull << 53;
};
