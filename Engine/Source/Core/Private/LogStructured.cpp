/*
 * Turns structured log arguments into text and fills them into a message template. Floating-point
 * values get a short form that reads back to the same number. The template is scanned once from
 * left to right, and inserted values are not scanned again, so braces inside an argument stay as
 * they are.
 */
#include "Logging/StructuredLog.h"

#include <charconv>
#include <cmath>
#include <string>

namespace TW::Logging
{
FString FormatFloatingLogArgument(double Value, bool bIsFloat)
{
    if (std::isnan(Value))
    {
        return FString("nan");
    }
    if (std::isinf(Value))
    {
        return FString(Value < 0 ? "-inf" : "inf");
    }
    char Buffer[64];
    // Without a precision, to_chars writes the shortest text that parses back exactly. Narrowing
    // to float first matters: 0.1f held as a double would print as 0.10000000149011612 instead of
    // 0.1.
    const std::to_chars_result Result = bIsFloat
        ? std::to_chars(Buffer, Buffer + sizeof(Buffer), static_cast<float>(Value))
        : std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    // to_chars adds no terminator, so the length comes from the end pointer.
    return FString(Buffer, static_cast<int32>(Result.ptr - Buffer));
}

FString FormatStructuredLogMessage(const TCHAR* Format, const TArray<FString>& Arguments)
{
    const std::string_view Text(Format ? Format : "");
    std::string Out;
    Out.reserve(Text.size());
    int32 NextNamed = 0;
    size_t Index = 0;
    while (Index < Text.size())
    {
        const char C = Text[Index];
        if (C == '}' )
        {
            // "}}" is one literal brace; a lone one is kept as written.
            Out += '}';
            Index += (Index + 1 < Text.size() && Text[Index + 1] == '}') ? 2 : 1;
            continue;
        }
        if (C != '{')
        {
            Out += C;
            ++Index;
            continue;
        }
        if (Index + 1 < Text.size() && Text[Index + 1] == '{')
        {
            Out += '{';
            Index += 2;
            continue;
        }
        // Stopping at either brace lets "{a{b}" keep "{a" as text and still treat "{b}" as a
        // field.
        const size_t Close = Text.find_first_of("{}", Index + 1);
        if (Close == std::string_view::npos || Text[Close] != '}')
        {
            // No closing brace before the next opening one: not a field.
            Out += C;
            ++Index;
            continue;
        }
        const std::string_view Field = Text.substr(Index + 1, Close - Index - 1);
        int32 ArgumentIndex = INDEX_NONE;
        if (!Field.empty() && Field.find_first_not_of("0123456789") == std::string_view::npos)
        {
            // Nine digits are at most 999999999, which fits an int32, so std::stoi cannot throw.
            // Longer numbers stay INDEX_NONE and are left as text.
            if (Field.size() <= 9)
            {
                ArgumentIndex = std::stoi(std::string(Field));
            }
        }
        else if (!Field.empty())
        {
            // Named fields take arguments by position, not by name, and a numbered field does not
            // move the counter. With arguments x and y, "{A} {B} {0}" gives "x y x"; repeating a
            // name uses up another argument.
            ArgumentIndex = NextNamed++;
        }
        if (ArgumentIndex != INDEX_NONE && Arguments.IsValidIndex(ArgumentIndex))
        {
            Out += Arguments[ArgumentIndex].ToStdString();
        }
        else
        {
            // An empty field, or one with no matching argument, is copied with its braces so the
            // gap shows in the output.
            Out.append(Text.substr(Index, Close - Index + 1));
        }
        Index = Close + 1;
    }
    return FString(std::move(Out));
}
}
