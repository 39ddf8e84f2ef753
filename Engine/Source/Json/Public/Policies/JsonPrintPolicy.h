#pragma once

#include "CoreMinimal.h"

#include <string_view>
#include <type_traits>

namespace TW::Json
{
// Appends a number as JSON text: "%.17g" (3, -1, 65536, 1e+20, 0.10000000000000001). Infinities
// and NaN have no JSON form; they are written as null, so the text always stays readable.
void AppendNumber(FString& Out, double Value);
// Appends an integer's decimal digits.
void AppendInteger(FString& Out, int64 Value);
void AppendUnsigned(FString& Out, uint64 Value);
// Appends a string in quotes with the JSON escapes: \" \\ \b \f \n \r \t, other control
// characters as \u00xx, everything else as it is (UTF-8). Bytes that are not valid UTF-8 are
// written as U+FFFD, so that the text stays readable JSON.
void AppendQuotedString(FString& Out, std::string_view Text);
}

// The characters the writer emits, whatever the layout.
template <class CharType>
struct TJsonPrintPolicy
{
    static_assert(std::is_same_v<CharType, TCHAR>, "JSON text is written into FString (UTF-8)");

    // The compact layout, in which values kept as compact text are copied as they are.
    static constexpr bool bCompact = false;

    static void WriteChar(FString* Stream, CharType Char) { Stream->AppendChar(Char); }
    static void WriteString(FString* Stream, std::string_view String) { Stream->GetStdString().append(String); }
    static void WriteFloat(FString* Stream, float Value) { TW::Json::AppendNumber(*Stream, Value); }
    static void WriteDouble(FString* Stream, double Value) { TW::Json::AppendNumber(*Stream, Value); }
};
