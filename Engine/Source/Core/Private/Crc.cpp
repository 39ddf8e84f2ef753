#include "Misc/Crc.h"

#include "Utf8Internal.h"

#include <array>
#include <cstring>

namespace
{
using FTable = std::array<uint32, 256>;
using FSliceTables = std::array<FTable, 8>;

constexpr FSliceTables MakeSliceTables()
{
    FSliceTables T{};
    for (uint32 I = 0; I < 256; ++I)
    {
        uint32 C = I;
        for (int K = 0; K < 8; ++K) C = (C & 1) ? (C >> 1) ^ 0xEDB88320u : (C >> 1);
        T[0][I] = C;
    }
    for (uint32 I = 0; I < 256; ++I)
        for (int S = 1; S < 8; ++S) T[S][I] = (T[S - 1][I] >> 8) ^ T[0][T[S - 1][I] & 0xFF];
    return T;
}

constexpr FTable MakeMsbFirstTable()
{
    FTable T{};
    for (uint32 I = 0; I < 256; ++I)
    {
        uint32 C = I << 24;
        for (int K = 0; K < 8; ++K) C = (C & 0x80000000u) ? (C << 1) ^ 0x04C11DB7u : (C << 1);
        T[I] = C;
    }
    return T;
}

// The string hash's walk is a right-shifting one through the most-significant-bit-first table: its
// slices, as the standard CRC's, give eight bytes at a time (slice K is a byte followed by K zero bytes).
constexpr FSliceTables MakeStrihashSlices(const FTable& Base)
{
    FSliceTables T{};
    T[0] = Base;
    for (uint32 I = 0; I < 256; ++I)
        for (int S = 1; S < 8; ++S) T[S][I] = (T[S - 1][I] >> 8) ^ T[0][T[S - 1][I] & 0xFF];
    return T;
}

constexpr FSliceTables Slices = MakeSliceTables();
constexpr FTable MsbFirst = MakeMsbFirstTable();
constexpr FSliceTables StrihashSlices = MakeStrihashSlices(MsbFirst);

static_assert(Slices[0][1] == 0x77073096u);
static_assert(MsbFirst[1] == 0x04C11DB7u);

// Feeds bytes into a running (already inverted) CRC, eight at a time where it can.
uint32 Update(uint32 Crc, const uint8* P, SIZE_T Length)
{
    while (Length >= 8)
    {
        uint32 One, Two;
        std::memcpy(&One, P, 4);
        std::memcpy(&Two, P + 4, 4);
        One ^= Crc;
        Crc = Slices[7][One & 0xFF] ^ Slices[6][(One >> 8) & 0xFF] ^ Slices[5][(One >> 16) & 0xFF] ^ Slices[4][One >> 24] ^
              Slices[3][Two & 0xFF] ^ Slices[2][(Two >> 8) & 0xFF] ^ Slices[1][(Two >> 16) & 0xFF] ^ Slices[0][Two >> 24];
        P += 8;
        Length -= 8;
    }
    while (Length-- > 0) Crc = (Crc >> 8) ^ Slices[0][(Crc ^ *P++) & 0xFF];
    return Crc;
}

uint32 UpdateUnit(uint32 Crc, uint32 Unit)
{
    for (int K = 0; K < 4; ++K)
    {
        Crc = (Crc >> 8) ^ Slices[0][(Crc ^ Unit) & 0xFF];
        Unit >>= 8;
    }
    return Crc;
}

uint32 StrihashUnit(uint32 Hash, char16_t Unit)
{
    if (Unit >= u'a' && Unit <= u'z') Unit = static_cast<char16_t>(Unit - u'a' + u'A');
    Hash = (Hash >> 8) ^ MsbFirst[(Hash ^ (Unit & 0xFF)) & 0xFF];
    Hash = (Hash >> 8) ^ MsbFirst[(Hash ^ (Unit >> 8)) & 0xFF];
    return Hash;
}

// Four ASCII characters (one byte each, a-z already upper-cased) as the four UTF-16 units they are:
// each a byte and a zero byte, eight bytes through the slices at once.
uint32 StrihashFourAscii(uint32 Hash, uint32 Chars)
{
    const uint32 One = Hash ^ ((Chars & 0xFF) | ((Chars & 0xFF00) << 8));
    const uint32 Two = ((Chars >> 16) & 0xFF) | ((Chars >> 8) & 0xFF0000);
    return StrihashSlices[7][One & 0xFF] ^ StrihashSlices[6][(One >> 8) & 0xFF] ^ StrihashSlices[5][(One >> 16) & 0xFF] ^
           StrihashSlices[4][One >> 24] ^ StrihashSlices[3][Two & 0xFF] ^ StrihashSlices[1][(Two >> 16) & 0xFF];
}

uint32 StrihashUtf8(std::string_view Text)
{
    // Plain ASCII eight bytes at a time (a-z upper-cased in the word), the rest unit by unit from the
    // first byte beyond ASCII (a character's start: what came before it is whole characters).
    constexpr uint64 Ones = 0x0101010101010101ull;
    constexpr uint64 High = 0x8080808080808080ull;
    uint32 Hash = 0;
    size_t Pos = 0;
    for (; Pos + 8 <= Text.size(); Pos += 8)
    {
        uint64 Word;
        std::memcpy(&Word, Text.data() + Pos, sizeof(Word));
        if (Word & High) break;
        // Bytes below 0x80: adding never carries into the next byte.
        const uint64 Lower = (Word + (0x80 - 'a') * Ones) & ~(Word + (0x80 - 'z' - 1) * Ones) & High;
        Word ^= Lower >> 2;
        Hash = StrihashFourAscii(Hash, static_cast<uint32>(Word));
        Hash = StrihashFourAscii(Hash, static_cast<uint32>(Word >> 32));
    }
    for (; Pos < Text.size(); ++Pos)
    {
        const unsigned char C = static_cast<unsigned char>(Text[Pos]);
        if (C >= 0x80) break;
        Hash = StrihashUnit(Hash, static_cast<char16_t>(C));
    }
    if (Pos < Text.size()) TW::Utf8::ForEachUtf16Unit(Text.substr(Pos), [&Hash](char16_t Unit) { Hash = StrihashUnit(Hash, Unit); });
    return Hash;
}
}

uint32 FCrc::MemCrc32(const void* Data, int32 Length, uint32 CRC)
{
    if (!Data || Length <= 0) return CRC;
    return ~Update(~CRC, static_cast<const uint8*>(Data), static_cast<SIZE_T>(Length));
}

uint32 FCrc::MemCrc_DEPRECATED(const void* Data, int32 Length, uint32 CRC)
{
    if (!Data || Length <= 0) return CRC;
    CRC = ~CRC;
    const uint8* Bytes = static_cast<const uint8*>(Data);
    for (int32 Index = 0; Index < Length; ++Index) CRC = (CRC << 8) ^ MsbFirst[((CRC >> 24) ^ Bytes[Index]) & 0xFF];
    return ~CRC;
}

uint32 FCrc::StrCrc32(const char* Data, uint32 CRC)
{
    CRC = ~CRC;
    if (Data) TW::Utf8::ForEachUtf16Unit(Data, [&CRC](char16_t Unit) { CRC = UpdateUnit(CRC, Unit); });
    return ~CRC;
}

uint32 FCrc::StrCrc32(const char16_t* Data, uint32 CRC)
{
    CRC = ~CRC;
    for (; Data && *Data; ++Data) CRC = UpdateUnit(CRC, *Data);
    return ~CRC;
}

uint32 FCrc::StrCrc32(const char32_t* Data, uint32 CRC)
{
    CRC = ~CRC;
    for (; Data && *Data; ++Data) CRC = UpdateUnit(CRC, *Data);
    return ~CRC;
}

uint32 FCrc::Strihash_DEPRECATED(const char* Data) { return Data ? StrihashUtf8(Data) : 0; }

uint32 FCrc::Strihash_DEPRECATED(int32 Length, const char* Data)
{
    return Data && Length > 0 ? StrihashUtf8(std::string_view(Data, static_cast<size_t>(Length))) : 0;
}

uint32 FCrc::Strihash_DEPRECATED(const char16_t* Data)
{
    uint32 Hash = 0;
    for (; Data && *Data; ++Data) Hash = StrihashUnit(Hash, *Data);
    return Hash;
}
