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

namespace
{
// The string hash as its description reads, one bit at a time: each UTF-16 unit, a-z upper-cased,
// low byte first, through the most-significant-bit-first table of 0x04C11DB7.
uint32 StrihashByBits(const std::u16string& Units)
{
    const auto Table = [](uint32 Index) {
        uint32 C = Index << 24;
        for (int K = 0; K < 8; ++K) C = (C & 0x80000000u) ? (C << 1) ^ 0x04C11DB7u : (C << 1);
        return C;
    };
    uint32 Hash = 0;
    for (char16_t Unit : Units)
    {
        if (Unit >= u'a' && Unit <= u'z') Unit = static_cast<char16_t>(Unit - u'a' + u'A');
        Hash = (Hash >> 8) ^ Table((Hash ^ (Unit & 0xFF)) & 0xFF);
        Hash = (Hash >> 8) ^ Table((Hash ^ (Unit >> 8)) & 0xFF);
    }
    return Hash;
}
}

TEST(FCrc, StrihashOfEveryLengthAndMixOfCharactersIsTheUnitWalk)
{
    // Texts long and short, every length of each, so that ASCII runs end at every place in a word
    // and characters beyond ASCII (two, three and four bytes: a surrogate pair) start at every place.
    struct FCase { const char* Utf8; std::u16string Units; };
    const FCase Cases[] = {
        {"Root/VerticalBox#0/HorizontalBox@12/Border#3/TextBlock#0~2 az AZ @[`{ 09", u"Root/VerticalBox#0/HorizontalBox@12/Border#3/TextBlock#0~2 az AZ @[`{ 09"},
        {"abcdefgh\xC3\xA9ijklmnopqrstu\xE2\x82\xACvwxyz", u"abcdefgh\u00E9ijklmnopqrstu\u20ACvwxyz"},
        {"\xF0\x9F\x98\x80" "abcdefghijklmnop\xC3\x89Z", u"\U0001F600abcdefghijklmnop\u00C9Z"},
        {"\x7F\x01 mixed-Case_Text.with.DOTS/and/Slashes", u"\x7F\x01 mixed-Case_Text.with.DOTS/and/Slashes"},
    };
    for (const FCase& Case : Cases)
    {
        const std::string Text = Case.Utf8;
        // Byte lengths that cut no character, with their unit counts.
        size_t Units = 0;
        for (size_t Length = 0; Length <= Text.size(); ++Length)
        {
            if (Length < Text.size() && (static_cast<unsigned char>(Text[Length]) & 0xC0) == 0x80) continue;
            const std::u16string Prefix = Case.Units.substr(0, Units);
            const uint32 Want = StrihashByBits(Prefix);
            EXPECT_EQ(FCrc::Strihash_DEPRECATED(static_cast<int32>(Length), Text.data()), Want) << Text << " " << Length;
            EXPECT_EQ(FCrc::Strihash_DEPRECATED(std::string(Text, 0, Length).c_str()), Want) << Text << " " << Length;
            EXPECT_EQ(FCrc::Strihash_DEPRECATED(Prefix.c_str()), Want) << Text << " " << Length;
            EXPECT_EQ(GetTypeHash(FString(std::string(Text, 0, Length))), GetTypeHash(FString(std::string(Text, 0, Length)).ToUpper())) << Length;
            if (Length < Text.size())
            {
                const unsigned char Lead = static_cast<unsigned char>(Text[Length]);
                Units += Lead >= 0xF0 ? 2 : 1;
            }
        }
    }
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
