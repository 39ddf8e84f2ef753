#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "JsonGlobals.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonWriter.h"

// Turns JSON values into text through a writer and text into values through a reader.
//
//     FString Text;
//     FJsonSerializer::Serialize(Object, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
//
//     TSharedPtr<FJsonObject> Root;
//     auto Reader = TJsonReaderFactory<>::Create(Text);
//     if (!FJsonSerializer::Deserialize(Reader, Root)) { ... Reader->GetErrorMessage() ... }
//
// Members are written in their order; a null value pointer is written as null.
class FJsonSerializer
{
public:
    // Reads text whose top level is an object / an array / any value. False on malformed text or a
    // top level of another kind; the reader then holds the message.
    static bool Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TSharedPtr<FJsonObject>& OutObject);
    static bool Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TArray<TSharedPtr<FJsonValue>>& OutArray);
    static bool Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TSharedPtr<FJsonValue>& OutValue);

    // Writes an object, an array or a single value (named when the writer is inside an object).
    // With bCloseWriter the answer is the writer's Close(): true when the text is complete.
    template <class CharType, class PrintPolicy>
    static bool Serialize(const TSharedRef<FJsonObject>& Object,
                          const TSharedRef<TJsonWriter<CharType, PrintPolicy>>& Writer, bool bCloseWriter = true)
    {
        WriteObject(Writer.Get(), nullptr, &Object.Get());
        return Finish(Writer.Get(), bCloseWriter);
    }
    template <class CharType, class PrintPolicy>
    static bool Serialize(const TSharedPtr<FJsonObject>& Object,
                          const TSharedRef<TJsonWriter<CharType, PrintPolicy>>& Writer, bool bCloseWriter = true)
    {
        if (!Object)
        {
            return false;
        }
        WriteObject(Writer.Get(), nullptr, Object.get());
        return Finish(Writer.Get(), bCloseWriter);
    }
    template <class CharType, class PrintPolicy>
    static bool Serialize(const TArray<TSharedPtr<FJsonValue>>& Array,
                          const TSharedRef<TJsonWriter<CharType, PrintPolicy>>& Writer, bool bCloseWriter = true)
    {
        WriteArray(Writer.Get(), nullptr, Array);
        return Finish(Writer.Get(), bCloseWriter);
    }
    template <class CharType, class PrintPolicy>
    static bool Serialize(const TSharedPtr<FJsonValue>& Value, const FString& Identifier,
                          const TSharedRef<TJsonWriter<CharType, PrintPolicy>>& Writer, bool bCloseWriter = true)
    {
        WriteValue(Writer.Get(), Identifier.IsEmpty() ? nullptr : &Identifier, Value.get());
        return Finish(Writer.Get(), bCloseWriter);
    }

    // Appends Value (null for a null pointer) to Out in the compact layout: what the compact writer
    // writes for it as an array element.
    static void AppendCondensed(FString& Out, const FJsonValue* Value);

private:
    template <class WriterType>
    static bool Finish(WriterType& Writer, bool bCloseWriter)
    {
        return bCloseWriter ? Writer.Close() : true;
    }

    template <class WriterType>
    static void WriteObject(WriterType& Writer, const FString* Identifier, const FJsonObject* Object)
    {
        if (Object == nullptr)
        {
            Identifier ? Writer.WriteNull(*Identifier) : Writer.WriteNull();
            return;
        }
        Identifier ? Writer.WriteObjectStart(*Identifier) : Writer.WriteObjectStart();
        // A refused start (a value nested deeper than the reader takes) ends the walk: it never
        // goes deeper than that.
        if (Writer.HasFailed()) return;
        for (const FJsonObjectMember& Member : Object->Values)
        {
            WriteValue(Writer, &Member.Key, Member.Value.get());
        }
        Writer.WriteObjectEnd();
    }

    template <class WriterType>
    static void WriteArray(WriterType& Writer, const FString* Identifier, const TArray<TSharedPtr<FJsonValue>>& Array)
    {
        Identifier ? Writer.WriteArrayStart(*Identifier) : Writer.WriteArrayStart();
        if (Writer.HasFailed()) return;
        for (const TSharedPtr<FJsonValue>& Element : Array)
        {
            WriteValue(Writer, nullptr, Element.get());
        }
        Writer.WriteArrayEnd();
    }

    template <class WriterType>
    static void WriteValue(WriterType& Writer, const FString* Identifier, const FJsonValue* Value)
    {
        // A value kept as compact text is copied; other layouts write the value it stands for.
        if constexpr (WriterType::FPrintPolicy::bCompact)
        {
            std::string_view Raw;
            if (Value && Value->GetRawText(Raw))
            {
                Identifier ? Writer.WriteRawJSONValue(*Identifier, Raw) : Writer.WriteRawJSONValue(Raw);
                return;
            }
        }
        const EJson Type = Value ? Value->Type : EJson::Null;
        switch (Type)
        {
        case EJson::String:
        {
            if (const FString* Stored = Value->GetStoredString())
            {
                Identifier ? Writer.WriteValue(*Identifier, *Stored) : Writer.WriteValue(*Stored);
                return;
            }
            FString Text;
            Value->TryGetString(Text);
            Identifier ? Writer.WriteValue(*Identifier, Text) : Writer.WriteValue(Text);
            return;
        }
        case EJson::Number:
        {
            uint64 Bits = 0;
            switch (Value->GetExactInteger(Bits))
            {
            case FJsonValue::EExactInteger::Signed:
                Identifier ? Writer.WriteValue(*Identifier, static_cast<int64>(Bits)) : Writer.WriteValue(static_cast<int64>(Bits));
                return;
            case FJsonValue::EExactInteger::Unsigned:
                Identifier ? Writer.WriteValue(*Identifier, Bits) : Writer.WriteValue(Bits);
                return;
            case FJsonValue::EExactInteger::None: break;
            }
            double Number = 0.0;
            Value->TryGetNumber(Number);
            Identifier ? Writer.WriteValue(*Identifier, Number) : Writer.WriteValue(Number);
            return;
        }
        case EJson::Boolean:
        {
            bool bValue = false;
            Value->TryGetBool(bValue);
            Identifier ? Writer.WriteValue(*Identifier, bValue) : Writer.WriteValue(bValue);
            return;
        }
        case EJson::Array:
        {
            const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
            if (Value->TryGetArray(Array) && Array)
            {
                WriteArray(Writer, Identifier, *Array);
                return;
            }
            break;
        }
        case EJson::Object:
        {
            const TSharedPtr<FJsonObject>* Object = nullptr;
            if (Value->TryGetObject(Object) && Object)
            {
                WriteObject(Writer, Identifier, Object->get());
                return;
            }
            break;
        }
        case EJson::None:
        case EJson::Null:
            break;
        }
        Identifier ? Writer.WriteNull(*Identifier) : Writer.WriteNull();
    }
};
