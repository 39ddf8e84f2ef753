/*
 * Generates one final IRZ_JsonConverter subclass per property kind from a shared macro, so all of
 * them keep identical signatures. Each class turns a value into JSON, reads it back, and checks
 * JSON against a property without being given a value address to write to. The generated classes
 * add no fields and their methods are const, so whatever a conversion needs arrives through its
 * arguments.
 */
#pragma once

// The converters of the property kinds, one per row of the registry.

#include "RZ_JsonConverterRegistry.h"

// Declares a converter; Extra adds further members (the direct text form).
#define RZ_DECLARE_JSON_CONVERTER_WITH(TName, TLabel, Extra) \
    class TName final : public IRZ_JsonConverter \
    { \
    public: \
        TSharedPtr<FJsonValue> PropertyToJson(const FProperty* Property, const void* ValuePtr, URZ_SaveLoadObject* SaveLoadObject, \
                                              uint64 Flags) const override; \
        void JsonToProperty(const FProperty* Property, void* ValuePtr, const TSharedPtr<FJsonValue>& JsonValue, \
                            URZ_SaveLoadObject* SaveLoadObject, uint64 Flags) const override; \
        bool CheckJson(const FProperty* Property, const TSharedPtr<FJsonValue>& JsonValue, URZ_SaveLoadObject* SaveLoadObject, \
                       uint64 Flags) const override; \
        const TCHAR* GetConverterName() const override { return TEXT(TLabel); } \
        Extra \
    };

// The empty last argument leaves Extra blank, so such a class inherits AppendPropertyJson instead
// of overriding it.
#define RZ_DECLARE_JSON_CONVERTER(TName, TLabel) RZ_DECLARE_JSON_CONVERTER_WITH(TName, TLabel, )

// A converter that also writes its text directly.
#define RZ_DECLARE_JSON_TEXT_CONVERTER(TName, TLabel) \
    RZ_DECLARE_JSON_CONVERTER_WITH(TName, TLabel, \
                                   void AppendPropertyJson(const FProperty* Property, const void* ValuePtr, \
                                                           URZ_SaveLoadObject* SaveLoadObject, uint64 Flags, FString& Out) const override;)

// Expands to a class with five overrides, whose GetConverterName returns TEXT("Enum"); the label
// must stay a string literal for TEXT to accept it. A change to the output of PropertyToJson in a
// text converter needs the same change in AppendPropertyJson, since both forms must give the same
// compact JSON.
RZ_DECLARE_JSON_TEXT_CONVERTER(FRZ_EnumJsonConverter, "Enum")
RZ_DECLARE_JSON_TEXT_CONVERTER(FRZ_NumericJsonConverter, "Numeric")
RZ_DECLARE_JSON_TEXT_CONVERTER(FRZ_BoolJsonConverter, "Bool")
RZ_DECLARE_JSON_TEXT_CONVERTER(FRZ_StringJsonConverter, "String")
RZ_DECLARE_JSON_TEXT_CONVERTER(FRZ_TextJsonConverter, "Text")
RZ_DECLARE_JSON_TEXT_CONVERTER(FRZ_NameJsonConverter, "Name")
RZ_DECLARE_JSON_TEXT_CONVERTER(FRZ_ArrayJsonConverter, "Array")
RZ_DECLARE_JSON_CONVERTER(FRZ_SetJsonConverter, "Set")
RZ_DECLARE_JSON_CONVERTER(FRZ_MapJsonConverter, "Map")
RZ_DECLARE_JSON_TEXT_CONVERTER(FRZ_StructJsonConverter, "Struct")
RZ_DECLARE_JSON_CONVERTER(FRZ_SoftReferenceJsonConverter, "SoftReference")
RZ_DECLARE_JSON_CONVERTER(FRZ_ClassJsonConverter, "Class")
RZ_DECLARE_JSON_CONVERTER(FRZ_ObjectReferenceJsonConverter, "ObjectReference")
RZ_DECLARE_JSON_CONVERTER(FRZ_OptionalJsonConverter, "Optional")

#undef RZ_DECLARE_JSON_CONVERTER_WITH
#undef RZ_DECLARE_JSON_CONVERTER
#undef RZ_DECLARE_JSON_TEXT_CONVERTER
