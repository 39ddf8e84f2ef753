/*
 * Checks what FArchive's operators emit and accept, byte by byte. FByteArchive keeps written bytes
 * in a vector and reads them back from an offset, so a test can compare the stored form directly
 * or plant a damaged one. FArchiveCrc32 is checked against a CRC taken over a buffer built by
 * hand.
 */
#include "CoreMinimal.h"
#include "Misc/Crc.h"
#include "Serialization/ArchiveCrc32.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace
{
// Bytes in, bytes out: what a file or a packet would hold.
class FByteArchive : public FArchive
{
public:
    explicit FByteArchive(bool bLoading) { bLoading ? SetIsLoading(true) : SetIsSaving(true); }
    void Serialize(void* Data, int64 Num) override
    {
        if (IsSaving())
        {
            const uint8* Begin = static_cast<const uint8*>(Data);
            Bytes.insert(Bytes.end(), Begin, Begin + Num);
            return;
        }
        // A short read takes nothing: the target is zeroed and Offset stays, so the caller sees
        // zeros and not leftovers.
        if (Offset + static_cast<size_t>(Num) > Bytes.size())
        {
            SetError();
            std::memset(Data, 0, static_cast<size_t>(Num));
            return;
        }
        std::memcpy(Data, Bytes.data() + Offset, static_cast<size_t>(Num));
        Offset += static_cast<size_t>(Num);
    }
    std::vector<uint8> Bytes;
    size_t Offset = 0;
};

std::vector<uint8> BytesOf(FString Text)
{
    FByteArchive Writer(false);
    Writer << Text;
    return Writer.Bytes;
}
}

TEST(FArchiveCrc32, FoldsWrittenBytesIntoTheStandardCrc)
{
    FArchiveCrc32 Empty;
    EXPECT_EQ(Empty.GetCrc(), 0u);

    FArchiveCrc32 Ar;
    int32 A = 1;
    double B = -0.0;
    bool C = true;
    Ar << A << B << C;
    // Four bytes of int32, eight of double and four of bool, which goes out as a 32-bit 1, make
    // the 16.
    uint8 Expected[16] = {};
    std::memcpy(Expected, &A, 4);
    std::memcpy(Expected + 4, &B, 8);
    const uint32 One = 1;
    std::memcpy(Expected + 12, &One, 4);
    EXPECT_EQ(Ar.GetCrc(), FCrc::MemCrc32(Expected, 16));

    // A name continues the running CRC with its text, four bytes a character.
    FName Name(TEXT("Rock_01"));
    Ar << Name;
    EXPECT_EQ(Ar.GetCrc(), FCrc::StrCrc32("Rock_01", FCrc::MemCrc32(Expected, 16)));

    // Exact bits: the two zeros and two NaNs with other bits differ.
    auto CrcOf = [](double Value) {
        FArchiveCrc32 One;
        One << Value;
        return One.GetCrc();
    };
    EXPECT_NE(CrcOf(0.0), CrcOf(-0.0));
    EXPECT_NE(CrcOf(std::bit_cast<double>(0x7FF8000000000001ull)), CrcOf(std::bit_cast<double>(0x7FF8000000000002ull)));
}

TEST(FArchive, WritesStringsInTheEngineForm)
{
    struct FCase
    {
        const char* Text;
        std::vector<uint8> Bytes;
    };
    // The count includes the terminator, so "ab" stores 3. In the last case 0xFFFFFFFD is -3: 'a',
    // U+00E9 and the terminator, two bytes apiece.
    const FCase Cases[] = {
        {"", {0, 0, 0, 0}},
        {"ab", {3, 0, 0, 0, 'a', 'b', 0}},
        // Any character above 127 makes the whole text UTF-16 with the count negated.
        {"a\xC3\xA9", {0xFD, 0xFF, 0xFF, 0xFF, 'a', 0, 0xE9, 0, 0, 0}},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(BytesOf(FString(Case.Text)), Case.Bytes) << Case.Text;
        FByteArchive Reader(true);
        Reader.Bytes = Case.Bytes;
        // The old text shows that reading the empty string replaces it.
        FString Back(TEXT("unchanged"));
        Reader << Back;
        EXPECT_EQ(Back, FString(Case.Text));
        EXPECT_FALSE(Reader.IsError());
    }
}

TEST(FArchive, RefusesACorruptStringCount)
{
    // INT32_MIN has no positive counterpart in int32, so negating it would overflow. 50 and -50
    // are plausible sizes, but nothing follows the four count bytes.
    for (const int32 Count : {INT32_MIN, 1 << 29, -(1 << 29), 50, -50})
    {
        FByteArchive Reader(true);
        Reader.Bytes.resize(4);
        std::memcpy(Reader.Bytes.data(), &Count, 4);
        FString Back(TEXT("old"));
        Reader << Back;
        EXPECT_TRUE(Reader.IsError()) << Count;
        EXPECT_TRUE(Back.IsEmpty()) << Count;
    }
}
