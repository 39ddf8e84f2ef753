#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Logging/LogCategory.h"
#include "Logging/LogMacros.h"
#include "UObject/NameTypes.h"

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

// Structured log messages: UE_LOGFMT(LogX, Warning, "Loading '{Name}' failed with {0}", Name, Code);
//
// Fields in braces are filled from the arguments:
//   "{0}", "{1}" ...   the argument at that position;
//   "{Name}"           named fields take the arguments in order: the first named field the first
//                      argument, the second named field the second, and so on;
//   "{{" and "}}"      a literal brace.
// A field without a matching argument, or an unclosed brace, stays in the text as written.
// Arguments are written as text: strings and names as they are, bool as "true"/"false", integers
// in decimal, floating-point values in their shortest exact form ("16", "0.25"), enums as their
// number, and other types through a ToString() member or an ADL-visible LexToString().
namespace TW::Logging
{
FString FormatStructuredLogMessage(const TCHAR* Format, const TArray<FString>& Arguments);

FString FormatFloatingLogArgument(double Value, bool bIsFloat);

template <typename T>
FString FormatLogArgument(const T& Value)
{
    using FType = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<FType, FString>)
    {
        return Value;
    }
    else if constexpr (std::is_same_v<FType, FName>)
    {
        return Value.ToString();
    }
    else if constexpr (std::is_convertible_v<const T&, const char*>)
    {
        const char* Text = Value;
        return FString(Text ? Text : "");
    }
    else if constexpr (std::is_same_v<FType, std::string> || std::is_same_v<FType, std::string_view>)
    {
        return FString(std::string(Value));
    }
    else if constexpr (std::is_same_v<FType, bool>)
    {
        return FString(Value ? "true" : "false");
    }
    else if constexpr (std::is_same_v<FType, char>)
    {
        return FString(1, Value);
    }
    else if constexpr (std::is_enum_v<FType>)
    {
        return FormatLogArgument(static_cast<std::underlying_type_t<FType>>(Value));
    }
    else if constexpr (std::is_integral_v<FType>)
    {
        if constexpr (std::is_signed_v<FType>)
        {
            return FString(std::to_string(static_cast<long long>(Value)));
        }
        else
        {
            return FString(std::to_string(static_cast<unsigned long long>(Value)));
        }
    }
    else if constexpr (std::is_floating_point_v<FType>)
    {
        return FormatFloatingLogArgument(static_cast<double>(Value), std::is_same_v<FType, float>);
    }
    else if constexpr (requires { { Value.ToString() } -> std::convertible_to<FString>; })
    {
        return FString(Value.ToString());
    }
    else if constexpr (requires { { LexToString(Value) } -> std::convertible_to<FString>; })
    {
        return FString(LexToString(Value));
    }
    else if constexpr (std::is_pointer_v<FType>)
    {
        return FString::Printf("%p", static_cast<const void*>(Value));
    }
    else
    {
        static_assert(sizeof(FType) == 0, "UE_LOGFMT cannot write this argument type");
        return FString();
    }
}

template <typename... ArgTypes>
void LogFmtImpl(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Format, const ArgTypes&... Args)
{
    TArray<FString> Values;
    Values.Reserve(static_cast<int32>(sizeof...(ArgTypes)));
    (Values.Add(FormatLogArgument(Args)), ...);
    EmitLogMessage(Category, Verbosity, *FormatStructuredLogMessage(Format, Values));
}
}

#define UE_LOGFMT(CategoryName, Verbosity, Format, ...) \
    do \
    { \
        if constexpr (::TW::Logging::IsCompiledIn(ELogVerbosity::Verbosity, \
                                                  ::TW::Logging::CompileTimeVerbosityOf<decltype(CategoryName)>())) \
        { \
            if (!(CategoryName).IsSuppressed(ELogVerbosity::Verbosity)) \
            { \
                ::TW::Logging::LogFmtImpl((CategoryName), ELogVerbosity::Verbosity, Format __VA_OPT__(, ) __VA_ARGS__); \
            } \
        } \
    } while (false)
