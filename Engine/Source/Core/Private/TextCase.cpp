/*
 * Changes letters between upper case, lower case and a folded form in UTF-8 text without altering
 * its length in bytes. Compact runs are expanded at compile time into three arrays covering U+0080
 * to U+052F; ASCII is handled by arithmetic, and other code points pass unchanged. The functions
 * that return or fill text go through MapInto, while the two comparisons read folded characters
 * through NextFolded. FString depends on the byte lengths being kept, because it uses positions
 * found in a folded copy as positions in the original.
 */
#include "Internationalization/TextCase.h"

#include "Utf8Internal.h"

#include <array>
#include <cstring>

namespace
{
// A run of code points From, From + Stride, ... (Count of them) that map to themselves plus Delta.
struct FCaseRun
{
    // BuildTable subtracts TableFirst from this to get an index, so a run must not start below
    // 0x80.
    char32_t From;
    int32 Count;
    // Added to a code point to give its image. The image must stay between U+0080 and U+07FF,
    // because MapInto writes it back as exactly two bytes.
    int32 Delta;
    // 1 for a block of neighbouring letters, 2 where capital and small letters alternate: {0x0100,
    // 24, 1, 2} maps 0x100 to 0x101, 0x102 to 0x103 and so on up to 0x12E.
    int32 Stride;
};

// Generated from the Unicode character database (simple mappings, U+0080..U+052F, two-byte images
// only, none to or from ASCII).
inline constexpr FCaseRun LowerRuns[] = {
    {0x00C0, 23, 32, 1}, {0x00D8, 7, 32, 1}, {0x0100, 24, 1, 2}, {0x0132, 3, 1, 2}, {0x0139, 8, 1, 2},
    {0x014A, 23, 1, 2}, {0x0178, 1, -121, 1}, {0x0179, 3, 1, 2}, {0x0181, 1, 210, 1}, {0x0182, 2, 1, 2},
    {0x0186, 1, 206, 1}, {0x0187, 1, 1, 1}, {0x0189, 2, 205, 1}, {0x018B, 1, 1, 1}, {0x018E, 1, 79, 1},
    {0x018F, 1, 202, 1}, {0x0190, 1, 203, 1}, {0x0191, 1, 1, 1}, {0x0193, 1, 205, 1}, {0x0194, 1, 207, 1},
    {0x0196, 1, 211, 1}, {0x0197, 1, 209, 1}, {0x0198, 1, 1, 1}, {0x019C, 1, 211, 1}, {0x019D, 1, 213, 1},
    {0x019F, 1, 214, 1}, {0x01A0, 3, 1, 2}, {0x01A6, 1, 218, 1}, {0x01A7, 1, 1, 1}, {0x01A9, 1, 218, 1},
    {0x01AC, 1, 1, 1}, {0x01AE, 1, 218, 1}, {0x01AF, 1, 1, 1}, {0x01B1, 2, 217, 1}, {0x01B3, 2, 1, 2},
    {0x01B7, 1, 219, 1}, {0x01B8, 1, 1, 1}, {0x01BC, 1, 1, 1}, {0x01C4, 1, 2, 1}, {0x01C5, 1, 1, 1},
    {0x01C7, 1, 2, 1}, {0x01C8, 1, 1, 1}, {0x01CA, 1, 2, 1}, {0x01CB, 9, 1, 2}, {0x01DE, 9, 1, 2}, {0x01F1, 1, 2, 1},
    {0x01F2, 2, 1, 2}, {0x01F6, 1, -97, 1}, {0x01F7, 1, -56, 1}, {0x01F8, 20, 1, 2}, {0x0220, 1, -130, 1},
    {0x0222, 9, 1, 2}, {0x023B, 1, 1, 1}, {0x023D, 1, -163, 1}, {0x0241, 1, 1, 1}, {0x0243, 1, -195, 1},
    {0x0244, 1, 69, 1}, {0x0245, 1, 71, 1}, {0x0246, 5, 1, 2}, {0x0370, 2, 1, 2}, {0x0376, 1, 1, 1},
    {0x037F, 1, 116, 1}, {0x0386, 1, 38, 1}, {0x0388, 3, 37, 1}, {0x038C, 1, 64, 1}, {0x038E, 2, 63, 1},
    {0x0391, 17, 32, 1}, {0x03A3, 9, 32, 1}, {0x03CF, 1, 8, 1}, {0x03D8, 12, 1, 2}, {0x03F4, 1, -60, 1},
    {0x03F7, 1, 1, 1}, {0x03F9, 1, -7, 1}, {0x03FA, 1, 1, 1}, {0x03FD, 3, -130, 1}, {0x0400, 16, 80, 1},
    {0x0410, 32, 32, 1}, {0x0460, 17, 1, 2}, {0x048A, 27, 1, 2}, {0x04C0, 1, 15, 1}, {0x04C1, 7, 1, 2},
    {0x04D0, 48, 1, 2},
};
// Not a plain reversal of LowerRuns, since several letters can share one capital: 0x03C2 (-31) and
// 0x03C3 (-32) both give 0x03A3. Lowering an uppered text therefore need not restore it.
inline constexpr FCaseRun UpperRuns[] = {
    {0x00B5, 1, 743, 1}, {0x00E0, 23, -32, 1}, {0x00F8, 7, -32, 1}, {0x00FF, 1, 121, 1}, {0x0101, 24, -1, 2},
    {0x0133, 3, -1, 2}, {0x013A, 8, -1, 2}, {0x014B, 23, -1, 2}, {0x017A, 3, -1, 2}, {0x0180, 1, 195, 1},
    {0x0183, 2, -1, 2}, {0x0188, 1, -1, 1}, {0x018C, 1, -1, 1}, {0x0192, 1, -1, 1}, {0x0195, 1, 97, 1},
    {0x0199, 1, -1, 1}, {0x019A, 1, 163, 1}, {0x019E, 1, 130, 1}, {0x01A1, 3, -1, 2}, {0x01A8, 1, -1, 1},
    {0x01AD, 1, -1, 1}, {0x01B0, 1, -1, 1}, {0x01B4, 2, -1, 2}, {0x01B9, 1, -1, 1}, {0x01BD, 1, -1, 1},
    {0x01BF, 1, 56, 1}, {0x01C5, 1, -1, 1}, {0x01C6, 1, -2, 1}, {0x01C8, 1, -1, 1}, {0x01C9, 1, -2, 1},
    {0x01CB, 1, -1, 1}, {0x01CC, 1, -2, 1}, {0x01CE, 8, -1, 2}, {0x01DD, 1, -79, 1}, {0x01DF, 9, -1, 2},
    {0x01F2, 1, -1, 1}, {0x01F3, 1, -2, 1}, {0x01F5, 1, -1, 1}, {0x01F9, 20, -1, 2}, {0x0223, 9, -1, 2},
    {0x023C, 1, -1, 1}, {0x0242, 1, -1, 1}, {0x0247, 5, -1, 2}, {0x0253, 1, -210, 1}, {0x0254, 1, -206, 1},
    {0x0256, 2, -205, 1}, {0x0259, 1, -202, 1}, {0x025B, 1, -203, 1}, {0x0260, 1, -205, 1}, {0x0263, 1, -207, 1},
    {0x0268, 1, -209, 1}, {0x0269, 1, -211, 1}, {0x026F, 1, -211, 1}, {0x0272, 1, -213, 1}, {0x0275, 1, -214, 1},
    {0x0280, 1, -218, 1}, {0x0283, 1, -218, 1}, {0x0288, 1, -218, 1}, {0x0289, 1, -69, 1}, {0x028A, 2, -217, 1},
    {0x028C, 1, -71, 1}, {0x0292, 1, -219, 1}, {0x0345, 1, 84, 1}, {0x0371, 2, -1, 2}, {0x0377, 1, -1, 1},
    {0x037B, 3, 130, 1}, {0x03AC, 1, -38, 1}, {0x03AD, 3, -37, 1}, {0x03B1, 17, -32, 1}, {0x03C2, 1, -31, 1},
    {0x03C3, 9, -32, 1}, {0x03CC, 1, -64, 1}, {0x03CD, 2, -63, 1}, {0x03D0, 1, -62, 1}, {0x03D1, 1, -57, 1},
    {0x03D5, 1, -47, 1}, {0x03D6, 1, -54, 1}, {0x03D7, 1, -8, 1}, {0x03D9, 12, -1, 2}, {0x03F0, 1, -86, 1},
    {0x03F1, 1, -80, 1}, {0x03F2, 1, 7, 1}, {0x03F3, 1, -116, 1}, {0x03F5, 1, -96, 1}, {0x03F8, 1, -1, 1},
    {0x03FB, 1, -1, 1}, {0x0430, 32, -32, 1}, {0x0450, 16, -80, 1}, {0x0461, 17, -1, 2}, {0x048B, 27, -1, 2},
    {0x04C2, 7, -1, 2}, {0x04CF, 1, -15, 1}, {0x04D1, 48, -1, 2},
};
// Folding is making lower case, except for these (micro sign, final sigma, Greek symbol forms).
inline constexpr FCaseRun FoldExtraRuns[] = {
    {0x00B5, 1, 775, 1}, {0x0345, 1, 116, 1}, {0x03C2, 1, 1, 1}, {0x03D0, 1, -30, 1}, {0x03D1, 1, -25, 1},
    {0x03D5, 1, -15, 1}, {0x03D6, 1, -22, 1}, {0x03F0, 1, -54, 1}, {0x03F1, 1, -48, 1}, {0x03F5, 1, -64, 1},
};

constexpr char32_t TableFirst = 0x80;
// One past the last code point covered. The tables hold 0x530 - 0x80 = 1200 entries each.
constexpr char32_t TableEnd = 0x530;
using FCaseTable = std::array<uint16, TableEnd - TableFirst>;

// Overwrites only the entries named by Runs in its own copy of Table, so the table passed in
// decides what the remaining code points map to. If two runs named the same code point, the later
// one would win.
template <size_t N>
constexpr FCaseTable BuildTable(const FCaseRun (&Runs)[N], FCaseTable Table)
{
    for (const FCaseRun& Run : Runs)
        for (int32 K = 0; K < Run.Count; ++K)
        {
            // For {0x0139, 8, 1, 2} and K = 2 this is 0x13D, whose entry becomes 0x13E.
            const char32_t From = Run.From + static_cast<char32_t>(K * Run.Stride);
            Table[From - TableFirst] = static_cast<uint16>(static_cast<int32>(From) + Run.Delta);
        }
    return Table;
}

// Every entry starts as its own code point; left at zero, a character without a run would be
// mapped to U+0000.
constexpr FCaseTable IdentityTable()
{
    FCaseTable Table{};
    for (size_t I = 0; I < Table.size(); ++I) Table[I] = static_cast<uint16>(TableFirst + I);
    return Table;
}

constexpr FCaseTable LowerTable = BuildTable(LowerRuns, IdentityTable());
constexpr FCaseTable UpperTable = BuildTable(UpperRuns, IdentityTable());
// Starts from the finished LowerTable, so the extra runs replace its results: 0x03C2 becomes
// 0x03C3, which makes final and ordinary sigma compare equal.
constexpr FCaseTable FoldTable = BuildTable(FoldExtraRuns, LowerTable);

// The range test protects the array index; a code point outside the table is its own image.
inline char32_t Map(const FCaseTable& Table, char32_t Char)
{
    return Char >= TableFirst && Char < TableEnd ? Table[Char - TableFirst] : Char;
}

// Moves only the 26 ASCII letters, by the fixed distance of 32 between 'A' (65) and 'a' (97),
// whatever the C locale is.
inline char AsciiLower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C; }
inline char AsciiUpper(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C; }

// Writes Text with each character mapped, into Out (Text's length). Only two-byte characters have
// mappings, and their images are two-byte characters, so the bytes stay in place.
template <typename AsciiFnT>
void MapInto(std::string_view Text, char* Out, const FCaseTable& Table, AsciiFnT&& Ascii)
{
    for (size_t Pos = 0; Pos < Text.size();)
    {
        const unsigned char Lead = static_cast<unsigned char>(Text[Pos]);
        if (Lead < 0x80)
        {
            Out[Pos] = Ascii(Text[Pos]);
            ++Pos;
            continue;
        }
        const size_t Start = Pos;
        const char32_t Char = TW::Utf8::Decode(Text, Pos);
        // Longer characters and malformed bytes take the other branch and are copied as they are,
        // so a case change never replaces unreadable input with U+FFFD.
        if (Pos - Start == 2 && Char != TW::Utf8::ReplacementChar)
        {
            const char32_t Mapped = Map(Table, Char);
            // Two-byte UTF-8 holds five bits, then six: É is C3 89, code point 0xC9, which lowers
            // to 0xE9 and is written as C3 A9.
            Out[Start] = static_cast<char>(0xC0 | (Mapped >> 6));
            Out[Start + 1] = static_cast<char>(0x80 | (Mapped & 0x3F));
        }
        else
        {
            std::memcpy(Out + Start, Text.data() + Start, Pos - Start);
        }
    }
}

// The next character of Text at Pos, folded, with Pos moved past it.
inline char32_t NextFolded(std::string_view Text, size_t& Pos)
{
    const unsigned char Lead = static_cast<unsigned char>(Text[Pos]);
    if (Lead < 0x80)
    {
        ++Pos;
        return static_cast<char32_t>(AsciiLower(static_cast<char>(Lead)));
    }
    const size_t Start = Pos;
    // Decode moves Pos, and the distance moved tells a malformed byte from a genuine U+FFFD, which
    // takes three bytes in UTF-8.
    const char32_t Char = TW::Utf8::Decode(Text, Pos);
    // A malformed byte compares as itself (above every code point), not as U+FFFD.
    if (Char == TW::Utf8::ReplacementChar && Pos - Start == 1) return 0x110000 + Lead;
    return Map(FoldTable, Char);
}
}

namespace TW::TextCase
{
char32_t ToLower(char32_t Char) { return Char < 0x80 ? static_cast<char32_t>(AsciiLower(static_cast<char>(Char))) : Map(LowerTable, Char); }
char32_t ToUpper(char32_t Char) { return Char < 0x80 ? static_cast<char32_t>(AsciiUpper(static_cast<char>(Char))) : Map(UpperTable, Char); }
char32_t Fold(char32_t Char) { return Char < 0x80 ? static_cast<char32_t>(AsciiLower(static_cast<char>(Char))) : Map(FoldTable, Char); }

// Out needs room for Text.size() bytes; no terminating zero is written.
void FoldInto(std::string_view Text, char* Out) { MapInto(Text, Out, FoldTable, AsciiLower); }

std::string Folded(std::string_view Text)
{
    // MapInto fills exactly as many bytes as it reads, so the buffer gets its final size before
    // the call.
    std::string Out(Text.size(), '\0');
    MapInto(Text, Out.data(), FoldTable, AsciiLower);
    return Out;
}

std::string Lowered(std::string_view Text)
{
    std::string Out(Text.size(), '\0');
    MapInto(Text, Out.data(), LowerTable, AsciiLower);
    return Out;
}

std::string Uppered(std::string_view Text)
{
    std::string Out(Text.size(), '\0');
    MapInto(Text, Out.data(), UpperTable, AsciiUpper);
    return Out;
}

// Works in up to three stages: whole words, then the last few bytes, then a full pass by
// characters if a byte beyond ASCII kept the quick stages from deciding.
bool EqualsIgnoreCase(std::string_view A, std::string_view B)
{
    if (A.size() != B.size()) return false; // folding keeps byte lengths
    // Eight bytes at a time while the words are equal or plain ASCII.
    constexpr uint64 Ones = 0x0101010101010101ull;
    // The top bit of each byte, which UTF-8 sets in every byte of a character beyond ASCII.
    constexpr uint64 High = 0x8080808080808080ull;
    const auto FoldAsciiWord = [](uint64 Word) {
        const uint64 Low7 = Word & ~High;
        // Adding 0x3F sets a byte's top bit from 'A' upwards and adding 0x25 sets it from 'Z' + 1
        // upwards, so the bit survives for 'A' to 'Z' alone. Low7 is at most 0x7F, and 0x7F + 0x3F
        // = 0xBE, so nothing carries into the next byte.
        const uint64 Upper = (Low7 + (0x80 - 'A') * Ones) & ~(Low7 + (0x80 - 'Z' - 1) * Ones) & ~Word & High;
        // 0x80 >> 2 is 0x20, the bit that separates 'A' (0x41) from 'a' (0x61).
        return Word | (Upper >> 2);
    };
    size_t I = 0;
    for (; I + 8 <= A.size(); I += 8)
    {
        uint64 WA, WB;
        std::memcpy(&WA, A.data() + I, sizeof(WA));
        std::memcpy(&WB, B.data() + I, sizeof(WB));
        if (WA == WB) continue;
        if (((WA | WB) & High) != 0) break; // letters beyond ASCII: compared one by one below
        if (FoldAsciiWord(WA) != FoldAsciiWord(WB)) return false;
    }
    // False only after the break above, which leaves at least eight bytes unread; the short tail
    // check would not cover them.
    if (I + 8 > A.size())
    {
        bool bPlain = true;
        for (size_t K = I; K < A.size(); ++K)
        {
            const unsigned char CA = static_cast<unsigned char>(A[K]);
            const unsigned char CB = static_cast<unsigned char>(B[K]);
            if ((CA | CB) >= 0x80)
            {
                bPlain = false;
                break;
            }
            if (AsciiLower(static_cast<char>(CA)) != AsciiLower(static_cast<char>(CB))) return false;
        }
        // Each earlier word was identical or matched as ASCII, so a plain tail settles the answer.
        if (bPlain) return true;
    }
    // A character may straddle the words compared so far: start again character by character.
    for (size_t PA = 0, PB = 0; PA < A.size();)
    {
        const unsigned char CA = static_cast<unsigned char>(A[PA]);
        const unsigned char CB = static_cast<unsigned char>(B[PB]);
        if ((CA | CB) < 0x80)
        {
            if (AsciiLower(static_cast<char>(CA)) != AsciiLower(static_cast<char>(CB))) return false;
            ++PA;
            ++PB;
            continue;
        }
        // Equal sizes and PA == PB after each step let the loop test PA alone without reading past
        // the end of B.
        if (NextFolded(A, PA) != NextFolded(B, PB) || PA != PB) return false;
    }
    return true;
}

// Orders by folded code point, and a text that is a prefix of the other comes first: "ab" against
// "ABC" gives -1. The two positions may drift apart here, so both ends are tested.
int32 CompareIgnoreCase(std::string_view A, std::string_view B)
{
    size_t PA = 0, PB = 0;
    while (PA < A.size() && PB < B.size())
    {
        const char32_t FA = NextFolded(A, PA);
        const char32_t FB = NextFolded(B, PB);
        if (FA != FB) return FA < FB ? -1 : 1;
    }
    const bool bAEnded = PA >= A.size();
    const bool bBEnded = PB >= B.size();
    if (bAEnded && bBEnded) return 0;
    return bAEnded ? -1 : 1;
}
}
