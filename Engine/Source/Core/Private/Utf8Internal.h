/*
 * Converts between UTF-8 bytes, code points and UTF-16 units, holding no state between calls.
 * Reading goes through Decode, which ForEachUtf16Unit calls for non-ASCII bytes; Append writes the
 * other way. Bad input in either direction becomes U+FFFD instead of an error.
 */
#pragma once

#include "CoreTypes.h"

#include <string>
#include <string_view>

namespace TW::Utf8
{
inline constexpr char32_t ReplacementChar = 0xFFFD;

// Reads one code point at Pos and advances Pos past it. A malformed sequence reads as U+FFFD and
// advances by one byte.
inline char32_t Decode(std::string_view S, size_t& Pos)
{
    // Pos must be below S.size(); this read is not bounds-checked.
    const unsigned char C = static_cast<unsigned char>(S[Pos]);
    if (C < 0x80) { ++Pos; return C; }
    size_t Extra = 0;
    char32_t Cp = 0;
    char32_t Min = 0;
    // Min is the smallest code point that needs this length, so overlong forms are caught below:
    // C0 80 gives 0, under 0x80.
    if ((C >> 5) == 0x6) { Cp = C & 0x1F; Extra = 1; Min = 0x80; }
    else if ((C >> 4) == 0xE) { Cp = C & 0x0F; Extra = 2; Min = 0x800; }
    else if ((C >> 3) == 0x1E) { Cp = C & 0x07; Extra = 3; Min = 0x10000; }
    else { ++Pos; return ReplacementChar; }
    for (size_t K = 1; K <= Extra; ++K)
    {
        // Only the lead byte is skipped, so a text ending in E2 82 reads as two U+FFFD.
        if (Pos + K >= S.size()) { ++Pos; return ReplacementChar; }
        const unsigned char CC = static_cast<unsigned char>(S[Pos + K]);
        if ((CC >> 6) != 0x2) { ++Pos; return ReplacementChar; }
        Cp = (Cp << 6) | (CC & 0x3F);
    }
    if (Cp < Min || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) { ++Pos; return ReplacementChar; }
    Pos += Extra + 1;
    return Cp;
}

// Calls Fn with each UTF-16 unit of the text.
template <typename FnT>
inline void ForEachUtf16Unit(std::string_view S, FnT&& Fn)
{
    for (size_t Pos = 0; Pos < S.size();)
    {
        const unsigned char C = static_cast<unsigned char>(S[Pos]);
        if (C < 0x80) { Fn(static_cast<char16_t>(C)); ++Pos; continue; }
        char32_t Cp = Decode(S, Pos);
        if (Cp >= 0x10000)
        {
            // U+1F600 leaves 0xF600, giving the units D83D and DE00.
            Cp -= 0x10000;
            Fn(static_cast<char16_t>(0xD800 + (Cp >> 10)));
            Fn(static_cast<char16_t>(0xDC00 + (Cp & 0x3FF)));
        }
        else Fn(static_cast<char16_t>(Cp));
    }
}

inline void Append(std::string& Out, char32_t Cp)
{
    // Surrogate halves must be joined before the call; appended one by one, each becomes U+FFFD.
    if (Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) Cp = ReplacementChar;
    if (Cp < 0x80) Out += static_cast<char>(Cp);
    else if (Cp < 0x800)
    {
        Out += static_cast<char>(0xC0 | (Cp >> 6));
        Out += static_cast<char>(0x80 | (Cp & 0x3F));
    }
    else if (Cp < 0x10000)
    {
        Out += static_cast<char>(0xE0 | (Cp >> 12));
        Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Cp & 0x3F));
    }
    else
    {
        Out += static_cast<char>(0xF0 | (Cp >> 18));
        Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Cp & 0x3F));
    }
}
}
