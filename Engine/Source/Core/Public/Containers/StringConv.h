#pragma once

#include "Containers/UnrealString.h"

#include <string>
#include <type_traits>

// Converting between UTF-8 (the engine's inside form) and UTF-16 / UTF-32. Malformed input
// becomes U+FFFD, never a failure.
namespace StringConv
{
std::u16string Utf8ToUtf16(const FString& Str);
FString Utf16ToUtf8(const std::u16string& Str);
FString Utf16ToUtf8(const char16_t* Str, int32 Count);
std::u32string Utf8ToUtf32(const FString& Str);
FString Utf32ToUtf8(const std::u32string& Str);
// True when some character of the text lies above 127.
bool HasNonAscii(const FString& Str);
// The number of characters (code points) of the text.
int32 CountCodePoints(const FString& Str);
}

// The engine's converters. TCHAR is UTF-8 here, so converting to and from UTF-8 or ANSI keeps
// the bytes; UTF-16 converts.
class FTCHARToUTF8
{
public:
    explicit FTCHARToUTF8(const TCHAR* Str) : Text(Str ? Str : "") {}
    FTCHARToUTF8(const TCHAR* Str, int32 Count) : Text(Str && Count > 0 ? std::string(Str, static_cast<size_t>(Count)) : std::string()) {}
    const UTF8CHAR* Get() const { return Text.c_str(); }
    int32 Length() const { return static_cast<int32>(Text.size()); }

private:
    std::string Text;
};
using FUTF8ToTCHAR = FTCHARToUTF8;
using FTCHARToANSI = FTCHARToUTF8;
using FANSIToTCHAR = FTCHARToUTF8;

class FTCHARToUTF16
{
public:
    explicit FTCHARToUTF16(const TCHAR* Str) : Text(StringConv::Utf8ToUtf16(FString(Str))) {}
    const UTF16CHAR* Get() const { return Text.c_str(); }
    int32 Length() const { return static_cast<int32>(Text.size()); }

private:
    std::u16string Text;
};

class FUTF16ToTCHAR
{
public:
    explicit FUTF16ToTCHAR(const UTF16CHAR* Str) : Text(Str ? StringConv::Utf16ToUtf8(std::u16string(Str)) : FString()) {}
    FUTF16ToTCHAR(const UTF16CHAR* Str, int32 Count) : Text(StringConv::Utf16ToUtf8(Str, Count)) {}
    const TCHAR* Get() const { return *Text; }
    int32 Length() const { return Text.NumBytes(); }

private:
    FString Text;
};

#define TCHAR_TO_UTF8(Str) (FTCHARToUTF8(Str).Get())
#define UTF8_TO_TCHAR(Str) (FUTF8ToTCHAR(Str).Get())
#define TCHAR_TO_ANSI(Str) (FTCHARToANSI(Str).Get())
#define ANSI_TO_TCHAR(Str) (FANSIToTCHAR(Str).Get())

// StringCast<ToChar>(Text): a converter object whose Get() gives the text in ToChar units.
template <typename ToCharT>
auto StringCast(const TCHAR* Str)
{
    if constexpr (std::is_same_v<ToCharT, UTF16CHAR>) return FTCHARToUTF16(Str);
    else
    {
        static_assert(std::is_same_v<ToCharT, char>, "StringCast converts to UTF-8 / ANSI or UTF-16");
        return FTCHARToUTF8(Str);
    }
}
