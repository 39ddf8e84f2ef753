#include "CoreMinimal.h"
#include "Hash/CityHash.h"
#include "Misc/Crc.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FCrc, MemCrc32IsTheStandardCrc32)
{
    EXPECT_EQ(FCrc::MemCrc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(FCrc::MemCrc32("", 0), 0u);
    EXPECT_EQ(FCrc::MemCrc32(nullptr, 5, 1234u), 1234u);
    // Chaining: the CRC of two blocks equals the CRC of their concatenation, at every split.
    const char* Text = "The quick brown fox jumps over the lazy dog";
    const uint32 Whole = FCrc::MemCrc32(Text, 43);
    EXPECT_EQ(Whole, 0x414FA339u);
    for (int32 Split = 0; Split <= 43; ++Split)
        EXPECT_EQ(FCrc::MemCrc32(Text + Split, 43 - Split, FCrc::MemCrc32(Text, Split)), Whole) << Split;
}

TEST(FCrc, MemCrcDeprecatedIsCrc32Bzip2AndChains)
{
    EXPECT_EQ(FCrc::MemCrc_DEPRECATED("123456789", 9), 0xFC891918u);
    EXPECT_EQ(FCrc::MemCrc_DEPRECATED("", 0), 0u);
    const char* Text = "The quick brown fox jumps over the lazy dog";
    const uint32 Whole = FCrc::MemCrc_DEPRECATED(Text, 43);
    EXPECT_EQ(Whole, 0x459DEE61u);
    for (int32 Split = 0; Split <= 43; ++Split)
        EXPECT_EQ(FCrc::MemCrc_DEPRECATED(Text + Split, 43 - Split, FCrc::MemCrc_DEPRECATED(Text, Split)), Whole) << Split;
}

TEST(FCrc, StrCrc32ReadsCharactersAsFourBytes)
{
    // zlib's crc32 of the UTF-32LE bytes of the text.
    EXPECT_EQ(FCrc::StrCrc32("abc"), 0x737F1923u);
    EXPECT_EQ(FCrc::StrCrc32(u"abc"), 0x737F1923u);
    EXPECT_EQ(FCrc::StrCrc32(U"Hello"), 0x2DB7CE90u);
    EXPECT_EQ(FCrc::StrCrc32("h\xC3\xA9llo"), 0xCC94A0A7u); // "héllo": one character, not two bytes
    EXPECT_EQ(FCrc::StrCrc32(""), 0u);
    EXPECT_EQ(FCrc::StrCrc32(static_cast<const char*>(nullptr)), 0u);
    const uint32 Values[] = {'a', 'b', 'c'};
    EXPECT_EQ(FCrc::MemCrc32(Values, sizeof(Values)), FCrc::StrCrc32("abc"));
    EXPECT_EQ(FCrc::TypeCrc32(uint32('a')), FCrc::StrCrc32("a"));
}

TEST(FCrc, StrihashIsCaseInsensitiveAndIsTheStringHash)
{
    EXPECT_EQ(FCrc::Strihash_DEPRECATED("abc"), 0xC05C9C7Bu);
    EXPECT_EQ(FCrc::Strihash_DEPRECATED("ABC"), 0xC05C9C7Bu);
    EXPECT_EQ(FCrc::Strihash_DEPRECATED("PlayerStart"), 0xAC8E6530u);
    EXPECT_EQ(FCrc::Strihash_DEPRECATED("h\xC3\xA9llo"), 0x6C1A632Au);
    EXPECT_EQ(FCrc::Strihash_DEPRECATED(u"PLAYERSTART"), 0xAC8E6530u);
    EXPECT_EQ(FCrc::Strihash_DEPRECATED(""), 0u);
    EXPECT_EQ(GetTypeHash(FString("PlayerStart")), 0xAC8E6530u);
    EXPECT_EQ(FCrc::Strihash_DEPRECATED(3, "abcdef"), 0xC05C9C7Bu);
}

TEST(CityHash, KnownValuesOfShortInputs)
{
    // Bytes (I * 7 + 3) & 255; the values agree with an independent implementation of the same
    // short-input functions.
    struct FCase { uint32 Length; uint64 Want; };
    const FCase Cases[] = {
        {0, 0x9ae16a3b2f90404fULL},  {1, 0xbec09cc447469d8bULL},  {3, 0x40b4412e33eefd64ULL},
        {4, 0xf3c7ee05197a7b92ULL},  {7, 0x4fef0b39c12aa9a4ULL},  {8, 0x0c97ecbc1e9d2626ULL},
        {15, 0x2ca35f0a039b4f1bULL}, {16, 0x7eda0ed8c837a168ULL}, {17, 0xc9518fe63ebf6127ULL},
        {31, 0xbd5ca6ee28fc43cbULL}, {32, 0xa53f806f23a314e8ULL},
    };
    std::vector<char> Bytes(256);
    for (size_t I = 0; I < Bytes.size(); ++I) Bytes[I] = static_cast<char>((I * 7 + 3) & 255);
    for (const FCase& C : Cases) EXPECT_EQ(CityHash64(Bytes.data(), C.Length), C.Want) << C.Length;

    // Longer inputs: every byte takes part and the seeds change the result.
    for (uint32 Length : {33u, 64u, 65u, 200u})
    {
        const uint64 Base = CityHash64(Bytes.data(), Length);
        std::vector<char> Changed(Bytes.begin(), Bytes.begin() + Length);
        for (uint32 I = 0; I < Length; I += 13)
        {
            Changed[I] ^= 1;
            EXPECT_NE(CityHash64(Changed.data(), Length), Base) << Length << " " << I;
            Changed[I] ^= 1;
        }
        EXPECT_NE(CityHash64WithSeed(Bytes.data(), Length, 1), CityHash64WithSeed(Bytes.data(), Length, 2));
    }
}
