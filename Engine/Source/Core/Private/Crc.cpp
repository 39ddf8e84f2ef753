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

constexpr FSliceTables Slices = MakeSliceTables();
constexpr FTable MsbFirst = MakeMsbFirstTable();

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

uint32 StrihashUtf8(std::string_view Text)
{
    uint32 Hash = 0;
    TW::Utf8::ForEachUtf16Unit(Text, [&Hash](char16_t Unit) { Hash = StrihashUnit(Hash, Unit); });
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
