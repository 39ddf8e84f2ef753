#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonValue.h"
#include "UObject/UnrealType.h"

#include <vector>

class URZ_SaveLoadObject;

// The conversion of one kind of property to and from JSON. ValuePtr is the property's value
// address; Flags is the property filter handed down to nested structs.
class IRZ_JsonConverter
{
public:
    virtual ~IRZ_JsonConverter() = default;

    // The JSON value, or null when the kind has nothing to write.
    virtual TSharedPtr<FJsonValue> PropertyToJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject* SaveLoadObject,
                                                  uint64 Flags) const = 0;
    virtual void JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue,
                                URZ_SaveLoadObject* SaveLoadObject, uint64 Flags) const = 0;
    // The value as compact JSON text appended to Out: exactly what the compact writer writes for
    // PropertyToJson's value, null when that is none. Kinds whose text follows from the value
    // directly write it without making the value; the others write the value PropertyToJson makes.
    virtual void AppendPropertyJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject* SaveLoadObject, uint64 Flags,
                                    FString& Out) const;
    // Checks, without changing anything, what JsonToProperty would do with the value: a value it
    // would refuse (a mistyped or out-of-range value) is reported now with the warning naming the
    // record and member, so that a load reports it before the world changes. False only for a value
    // whose reading would fail the load (the failure is reported); true otherwise.
    virtual bool CheckJson(const FProperty* /*Property*/, const TSharedPtr<FJsonValue>& /*JsonValue*/,
                           URZ_SaveLoadObject* /*SaveLoadObject*/, uint64 /*Flags*/) const
    {
        return true;
    }
    // For messages and tests ("Numeric", "Map" ...).
    virtual const TCHAR* GetConverterName() const = 0;
};

// Engine field class -> converter. Filled once (at module start-up, or at the first look-up) and
// only read afterwards.
class FRZ_JsonConverterRegistry
{
public:
    static FRZ_JsonConverterRegistry& Get();

    // Gives every field class the converter of the first kind it is or derives from; warns in
    // "LogRZ_JsonProcessors" when the counts do not add up. Does nothing once filled.
    static void RegisterConverters();
    // The converter of the property's field class, or null.
    static const IRZ_JsonConverter* FindConverter(const FProperty* Property);

    const IRZ_JsonConverter* FindConverterForClass(const FFieldClass* FieldClass) const;
    int32 Num() const { return Count; }

private:
    void RegisterAll();

    struct FSlot
    {
        const FFieldClass* FieldClass = nullptr;
        const IRZ_JsonConverter* Converter = nullptr;
    };
    static size_t SlotOf(const FFieldClass* FieldClass, size_t Mask);

    // Open addressing over the field classes (linear probing, at most a quarter full), so that a
    // look-up is one or two probes: it runs for every value a save writes or reads.
    std::vector<FSlot> Converters;
    int32 Count = 0;
};
