#pragma once

#include "CoreTypes.h"

#include <cstring>
#include <string>
#include <string_view>

// Letter case of UTF-8 text, one character (code point) at a time: ASCII, and the Unicode simple
// case mappings of Latin-1 Supplement, Latin Extended-A and -B, IPA, Greek and Cyrillic (U+0080 to
// U+052F). Other scripts (CJK, emoji ...) have no case here and stay as they are.
//
// A mapping is kept only where the character and its image are both two-byte UTF-8 and never
// between ASCII and another character (so "ı", "ſ" and "İ" keep their case), which makes folded and
// case-mapped text exactly as long in bytes as the text. Folding (for comparisons and hashing) is
// the simple case folding: "ÉTÉ", "Été" and "été" fold alike, as do "Σ", "σ" and "ς".
// Malformed UTF-8 bytes are left as they are.
namespace TW::TextCase
{
char32_t ToLower(char32_t Char);
char32_t ToUpper(char32_t Char);
char32_t Fold(char32_t Char);

// Whether any byte is outside ASCII (then the slower character-wise paths are needed).
inline bool HasNonAscii(std::string_view Text)
{
    size_t Pos = 0;
    uint64 Any = 0;
    for (; Pos + 8 <= Text.size(); Pos += 8)
    {
        uint64 Word;
        std::memcpy(&Word, Text.data() + Pos, sizeof(Word));
        Any |= Word;
    }
    for (; Pos < Text.size(); ++Pos) Any |= static_cast<unsigned char>(Text[Pos]);
    return (Any & 0x8080808080808080ull) != 0;
}

// Text with every character folded / made lower or upper case; the result has Text's byte length.
void FoldInto(std::string_view Text, char* Out);
std::string Folded(std::string_view Text);
std::string Lowered(std::string_view Text);
std::string Uppered(std::string_view Text);

// The number of characters (code points; a malformed byte counts as one), as FString::Len counts.
int32 NumCharacters(std::string_view Text);

// Equality and three-way order (-1, 0, 1) of the folded texts, by code point.
bool EqualsIgnoreCase(std::string_view A, std::string_view B);
int32 CompareIgnoreCase(std::string_view A, std::string_view B);
}
