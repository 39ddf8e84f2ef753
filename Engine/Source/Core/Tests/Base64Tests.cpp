/*
 * Checks FBase64 in both directions against fixed vectors, over several input lengths, and with
 * malformed text that Decode must reject.
 */
#include "CoreMinimal.h"
#include "Misc/Base64.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FBase64, EncodesTheStandardAlphabetWithPadding)
{
    struct FCase
    {
        const char* Bytes;
        const char* Text;
    };
    // The test vectors of the format's definition, and bytes that use '+' and '/'.
    const FCase Cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "+/+/"},
    };
    for (const FCase& Case : Cases)
    {
        // strlen works as the length because no vector contains a zero byte.
        const TArray<uint8> Bytes(reinterpret_cast<const uint8*>(Case.Bytes), static_cast<int32>(std::strlen(Case.Bytes)));
        EXPECT_EQ(FBase64::Encode(Bytes), FString(Case.Text)) << Case.Text;
        TArray<uint8> Decoded;
        ASSERT_TRUE(FBase64::Decode(FString(Case.Text), Decoded)) << Case.Text;
        EXPECT_EQ(Decoded, Bytes) << Case.Text;
        EXPECT_EQ(FBase64::GetEncodedLength(Bytes.Num()), static_cast<uint64>(std::strlen(Case.Text)));
    }
}

TEST(FBase64, EveryByteValueSurvivesARoundTrip)
{
    TArray<uint8> Bytes;
    for (int32 Value = 0; Value < 256; ++Value) Bytes.Add(static_cast<uint8>(Value));
    // 37 leaves remainder 1 when divided by 3, so successive lengths cycle through no padding, two
    // '=' and one '='.
    for (int32 Length = 0; Length <= 256; Length += 37)
    {
        const TArray<uint8> Part(Bytes.GetData(), Length);
        TArray<uint8> Decoded;
        ASSERT_TRUE(FBase64::Decode(FBase64::Encode(Part), Decoded));
        EXPECT_EQ(Decoded, Part) << Length;
    }
}

TEST(FBase64, MalformedTextIsRefusedAndLeavesNoBytes)
{
    // Covers wrong padding, characters outside the alphabet, whitespace, data after padding and
    // the URL-safe '-' and '_'.
    const char* const Bad[] = {"Zg=", "Zm9", "Zg===", "Z===", "====", "Zm9v!A==", "Zg==Zg==", "Zm 9v", "Zm9v\n", "Zm=v", "-_8A"};
    for (const char* Text : Bad)
    {
        // Starting with three bytes shows that a failed Decode empties the array.
        TArray<uint8> Decoded = {1, 2, 3};
        EXPECT_FALSE(FBase64::Decode(FString(Text), Decoded)) << Text;
        EXPECT_TRUE(Decoded.IsEmpty()) << Text;
    }
}
