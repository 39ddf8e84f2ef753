#pragma once

#include "CoreMinimal.h"
#include "JsonGlobals.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Policies/PrettyJsonPrintPolicy.h"

#include <concepts>
#include <type_traits>

// Writes JSON text into a string, appending to what it holds, one call per token:
//
//     FString Text;
//     auto Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
//     Writer->WriteObjectStart();
//     Writer->WriteValue(TEXT("Count"), 3);
//     Writer->WriteArrayStart(TEXT("Tags"));
//     Writer->WriteValue(TEXT("A"));
//     Writer->WriteArrayEnd();
//     Writer->WriteObjectEnd();
//     Writer->Close();                      // {"Count":3,"Tags":["A"]}
//
// Inside an object every value needs a name, inside an array and at the top none. A call that
// breaks this (or a second top-level value, or an end that does not match) is logged as an error
// in LogJson and ignored, and the writer stays failed: Close() then answers false.
//
// Floating-point values are written with "%.17g", integers with their digits; non-finite numbers
// are written as null. The pretty layout puts each member and element on its own line, indented
// with tabs; an object that is a member's value opens on the line after the name; empty arrays and
// objects are written as [] and {}.
template <class CharType = TCHAR, class PrintPolicy = TPrettyJsonPrintPolicy<CharType>>
class TJsonWriter
{
public:
    using FPrintPolicy = PrintPolicy;

    TJsonWriter(FString* InStream, int32 InInitialIndentLevel)
        : Stream(InStream), IndentLevel(InInitialIndentLevel)
    {
        if (Stream == nullptr)
        {
            Fail(TEXT("no output string"));
        }
    }

    TJsonWriter(const TJsonWriter&) = delete;
    TJsonWriter& operator=(const TJsonWriter&) = delete;

    int32 GetIndentLevel() const { return IndentLevel; }

    void WriteObjectStart() { StartContainer(nullptr, EJson::Object); }
    void WriteObjectStart(const FString& Identifier) { StartContainer(&Identifier, EJson::Object); }
    void WriteObjectEnd() { EndContainer(EJson::Object); }
    void WriteArrayStart() { StartContainer(nullptr, EJson::Array); }
    void WriteArrayStart(const FString& Identifier) { StartContainer(&Identifier, EJson::Array); }
    void WriteArrayEnd() { EndContainer(EJson::Array); }

    void WriteNull() { WriteNullAt(nullptr); }
    void WriteNull(const FString& Identifier) { WriteNullAt(&Identifier); }

    void WriteValue(bool Value) { WriteBoolAt(nullptr, Value); }
    void WriteValue(double Value) { WriteDoubleAt(nullptr, Value); }
    template <std::integral T>
        requires(!std::is_same_v<T, bool>)
    void WriteValue(T Value) { WriteIntegerAt(nullptr, Value); }
    void WriteValue(const FString& Value) { WriteStringAt(nullptr, Value.View()); }
    void WriteValue(const TCHAR* Value) { WriteStringAt(nullptr, Value ? std::string_view(Value) : std::string_view()); }

    void WriteValue(const FString& Identifier, bool Value) { WriteBoolAt(&Identifier, Value); }
    void WriteValue(const FString& Identifier, double Value) { WriteDoubleAt(&Identifier, Value); }
    template <std::integral T>
        requires(!std::is_same_v<T, bool>)
    void WriteValue(const FString& Identifier, T Value) { WriteIntegerAt(&Identifier, Value); }
    void WriteValue(const FString& Identifier, const FString& Value) { WriteStringAt(&Identifier, Value.View()); }
    void WriteValue(const FString& Identifier, const TCHAR* Value)
    {
        WriteStringAt(&Identifier, Value ? std::string_view(Value) : std::string_view());
    }

    // Writes Value, which must be one complete JSON value, as it is: the caller vouches for its text.
    void WriteRawJSONValue(std::string_view Value) { WriteRawAt(nullptr, Value); }
    void WriteRawJSONValue(const FString& Identifier, std::string_view Value) { WriteRawAt(&Identifier, Value); }

    // True when exactly one complete value was written and no call was refused.
    bool Close() { return !bFailed && Stack.IsEmpty() && PreviousToken != EToken::None; }
    // Whether a call was refused (the text is incomplete from there on).
    bool HasFailed() const { return bFailed; }

private:
    enum class EToken : uint8 { None, CurlyOpen, SquareOpen, Value };

    void Fail(const TCHAR* Why)
    {
        if (!bFailed)
        {
            UE_LOG(LogJson, Error, TEXT("JSON writer: %s; the text is incomplete."), Why);
        }
        bFailed = true;
    }

    // Writes what comes before a value: the comma, the line break and the name.
    bool BeginValue(const FString* Identifier, bool bObjectStart)
    {
        if (bFailed)
        {
            return false;
        }
        if (Stack.IsEmpty())
        {
            if (PreviousToken != EToken::None)
            {
                Fail(TEXT("a second value at the top level"));
                return false;
            }
            if (Identifier != nullptr && !Identifier->IsEmpty())
            {
                Fail(TEXT("a named value at the top level"));
                return false;
            }
            return true;
        }
        if (Stack.Top() == EJson::Array)
        {
            if (Identifier != nullptr)
            {
                Fail(TEXT("a named value inside an array"));
                return false;
            }
            if (PreviousToken != EToken::SquareOpen)
            {
                PrintPolicy::WriteChar(Stream, ',');
            }
            PrintPolicy::WriteLineTerminator(Stream);
            PrintPolicy::WriteTabs(Stream, IndentLevel);
            return true;
        }
        if (Identifier == nullptr)
        {
            Fail(TEXT("a value without a name inside an object"));
            return false;
        }
        if (PreviousToken != EToken::CurlyOpen)
        {
            PrintPolicy::WriteChar(Stream, ',');
        }
        PrintPolicy::WriteLineTerminator(Stream);
        PrintPolicy::WriteTabs(Stream, IndentLevel);
        TW::Json::AppendQuotedString(*Stream, Identifier->View());
        PrintPolicy::WriteChar(Stream, ':');
        if (bObjectStart)
        {
            PrintPolicy::WriteLineTerminator(Stream);
            PrintPolicy::WriteTabs(Stream, IndentLevel);
        }
        else
        {
            PrintPolicy::WriteSpace(Stream);
        }
        return true;
    }

    void StartContainer(const FString* Identifier, EJson Kind)
    {
        // What the reader would refuse is not written.
        if (!bFailed && Stack.Num() >= JsonMaxNestingDepth)
        {
            Fail(TEXT("nesting deeper than the reader takes (JsonMaxNestingDepth arrays and objects)"));
            return;
        }
        if (!BeginValue(Identifier, Kind == EJson::Object))
        {
            return;
        }
        PrintPolicy::WriteChar(Stream, Kind == EJson::Object ? '{' : '[');
        Stack.Push(Kind);
        ++IndentLevel;
        PreviousToken = Kind == EJson::Object ? EToken::CurlyOpen : EToken::SquareOpen;
    }

    void EndContainer(EJson Kind)
    {
        if (bFailed)
        {
            return;
        }
        if (Stack.IsEmpty() || Stack.Top() != Kind)
        {
            Fail(Kind == EJson::Object ? TEXT("an object end outside an object") : TEXT("an array end outside an array"));
            return;
        }
        Stack.Pop();
        --IndentLevel;
        const bool bEmpty = PreviousToken == (Kind == EJson::Object ? EToken::CurlyOpen : EToken::SquareOpen);
        if (!bEmpty)
        {
            PrintPolicy::WriteLineTerminator(Stream);
            PrintPolicy::WriteTabs(Stream, IndentLevel);
        }
        PrintPolicy::WriteChar(Stream, Kind == EJson::Object ? '}' : ']');
        PreviousToken = EToken::Value;
    }

    void WriteNullAt(const FString* Identifier)
    {
        if (BeginValue(Identifier, false))
        {
            PrintPolicy::WriteString(Stream, "null");
            PreviousToken = EToken::Value;
        }
    }
    void WriteBoolAt(const FString* Identifier, bool Value)
    {
        if (BeginValue(Identifier, false))
        {
            PrintPolicy::WriteString(Stream, Value ? "true" : "false");
            PreviousToken = EToken::Value;
        }
    }
    void WriteDoubleAt(const FString* Identifier, double Value)
    {
        if (BeginValue(Identifier, false))
        {
            PrintPolicy::WriteDouble(Stream, Value);
            PreviousToken = EToken::Value;
        }
    }
    template <typename T>
    void WriteIntegerAt(const FString* Identifier, T Value)
    {
        if (BeginValue(Identifier, false))
        {
            if constexpr (std::is_signed_v<T>)
            {
                TW::Json::AppendInteger(*Stream, static_cast<int64>(Value));
            }
            else
            {
                TW::Json::AppendUnsigned(*Stream, static_cast<uint64>(Value));
            }
            PreviousToken = EToken::Value;
        }
    }
    void WriteRawAt(const FString* Identifier, std::string_view Value)
    {
        if (BeginValue(Identifier, false))
        {
            PrintPolicy::WriteString(Stream, Value);
            PreviousToken = EToken::Value;
        }
    }
    void WriteStringAt(const FString* Identifier, std::string_view Value)
    {
        if (BeginValue(Identifier, false))
        {
            TW::Json::AppendQuotedString(*Stream, Value);
            PreviousToken = EToken::Value;
        }
    }

    FString* Stream = nullptr;
    int32 IndentLevel = 0;
    TArray<EJson> Stack;
    EToken PreviousToken = EToken::None;
    bool bFailed = false;
};

template <class CharType = TCHAR, class PrintPolicy = TPrettyJsonPrintPolicy<CharType>>
class TJsonWriterFactory
{
public:
    // A writer that appends to *Stream, which must outlive it.
    static TSharedRef<TJsonWriter<CharType, PrintPolicy>> Create(FString* const Stream, int32 InitialIndentLevel = 0)
    {
        return MakeShared<TJsonWriter<CharType, PrintPolicy>>(Stream, InitialIndentLevel);
    }
};
