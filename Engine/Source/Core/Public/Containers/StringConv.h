#pragma once

#include "Containers/UnrealString.h"

#include <string>

// Converting between UTF-8 (the engine's inside form) and UTF-16 / UTF-32.
namespace StringConv
{
std::u16string Utf8ToUtf16(const FString& Str);
FString Utf16ToUtf8(const std::u16string& Str);
std::u32string Utf8ToUtf32(const FString& Str);
FString Utf32ToUtf8(const std::u32string& Str);
// True when some character of the text lies above 127.
bool HasNonAscii(const FString& Str);
}
