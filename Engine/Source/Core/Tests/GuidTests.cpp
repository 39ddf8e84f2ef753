/*
 * Checks FGuid against one shared constant, Sample, whose hex digits run up and then down again,
 * so a swapped word or byte shows. The text test writes Sample in nine forms and reads each one
 * back, the rejection test feeds in text that must fail, and the last two tests cover validity,
 * order, word access and hashing. Sample is const, so the tests do not depend on each other's
 * order.
 */
#include "CoreMinimal.h"
#include "Hash/CityHash.h"
#include "Misc/Guid.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{
const FGuid Sample(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210);
}

TEST(FGuid, TextForms)
{
    struct FCase { EGuidFormats Format; const char* Want; };
    // The Short form packs the 16 bytes as URL-safe base64, each word low byte first: 0x01234567
    // gives 67 45 23 01, and the first six bits of 0x67 are 25, hence the Z. 128 bits fill 21
    // characters and two bits of the 22nd, whose other four bits are zero.
    const FCase Cases[] = {
        {EGuidFormats::Digits, "0123456789ABCDEFFEDCBA9876543210"},
        {EGuidFormats::DigitsLower, "0123456789abcdeffedcba9876543210"},
        {EGuidFormats::DigitsWithHyphens, "01234567-89AB-CDEF-FEDC-BA9876543210"},
        {EGuidFormats::DigitsWithHyphensLower, "01234567-89ab-cdef-fedc-ba9876543210"},
        {EGuidFormats::DigitsWithHyphensInBraces, "{01234567-89AB-CDEF-FEDC-BA9876543210}"},
        {EGuidFormats::DigitsWithHyphensInParentheses, "(01234567-89AB-CDEF-FEDC-BA9876543210)"},
        {EGuidFormats::HexValuesInBraces, "{0x01234567,0x89AB,0xCDEF,{0xFE,0xDC,0xBA,0x98,0x76,0x54,0x32,0x10}}"},
        {EGuidFormats::UniqueObjectGuid, "01234567-89ABCDEF-FEDCBA98-76543210"},
        {EGuidFormats::Short, "Z0UjAe_Nq4mYutz-EDJUdg"},
    };
    for (const FCase& C : Cases)
    {
        const FString Text = Sample.ToString(C.Format);
        EXPECT_STREQ(*Text, C.Want);
        FGuid Exact;
        EXPECT_TRUE(FGuid::ParseExact(Text, C.Format, Exact)) << C.Want;
        EXPECT_EQ(Exact, Sample) << C.Want;
        FGuid Any;
        EXPECT_TRUE(FGuid::Parse(Text, Any)) << C.Want;
        EXPECT_EQ(Any, Sample) << C.Want;
    }
    EXPECT_STREQ(*Sample.ToString(), "0123456789ABCDEFFEDCBA9876543210");
    EXPECT_STREQ(*FGuid().ToString(), "00000000000000000000000000000000");
}

TEST(FGuid, ParseRejectsMalformedTextAndZeroesTheOutput)
{
    // The short text ending in h (33) differs from Sample's g (32) only in the unused low bits.
    // Accepting it would give the same 16 bytes a second spelling.
    const char* Bad[] = {
        "",
        "0123456789ABCDEFFEDCBA987654321",          // 31 digits
        "0123456789ABCDEFFEDCBA98765432100",        // 33 digits
        "0123456789ABCDEFFEDCBA987654321G",         // not hex
        "+123456789ABCDEFFEDCBA9876543210",         // a sign is not a digit
        "01234567-89AB-CDEF-FEDC_BA9876543210",     // wrong separator
        "{01234567-89AB-CDEF-FEDC-BA9876543210)",   // unmatched enclosure
        "[01234567-89AB-CDEF-FEDC-BA9876543210]",
        "01234567 89ABCDEF FEDCBA98 76543210",
        "Z0UjAe_Nq4mYutz-EDJUd!",
        "Z0UjAe_Nq4mYutz-EDJUdh",                   // padding bits set
        "not a guid at all",
    };
    for (const char* Text : Bad)
    {
        // Out starts as Sample, so an invalid Out afterwards proves that the failed parse cleared
        // it and did not just leave it alone.
        FGuid Out = Sample;
        EXPECT_FALSE(FGuid::Parse(Text, Out)) << Text;
        EXPECT_FALSE(Out.IsValid()) << Text;
    }
    FGuid Out = Sample;
    EXPECT_FALSE(FGuid::ParseExact("0123456789ABCDEFFEDCBA9876543210", EGuidFormats::DigitsWithHyphens, Out));
    EXPECT_FALSE(Out.IsValid());
    // Lower-case digits read as well; the zero GUID parses but is not valid.
    EXPECT_TRUE(FGuid::Parse("0123456789abcdeffedcba9876543210", Out));
    EXPECT_EQ(Out, Sample);
    EXPECT_TRUE(FGuid::Parse("00000000000000000000000000000000", Out));
    EXPECT_FALSE(Out.IsValid());
    EXPECT_EQ(FGuid(FString("{01234567-89ab-cdef-fedc-ba9876543210}")), Sample);
    EXPECT_FALSE(FGuid(FString("junk")).IsValid());
}

TEST(FGuid, ValidityOrderAndWords)
{
    FGuid G = Sample;
    EXPECT_TRUE(G.IsValid());
    EXPECT_TRUE(FGuid(0, 0, 0, 1).IsValid());
    G.Invalidate();
    EXPECT_FALSE(G.IsValid());
    EXPECT_EQ(G, FGuid());
    // The words compare from A on: 1 against 0 settles it, whatever the 9s after it say.
    EXPECT_TRUE(FGuid(1, 0, 0, 0) > FGuid(0, 9, 9, 9));
    EXPECT_TRUE(FGuid(1, 2, 3, 4) < FGuid(1, 2, 3, 5));
    EXPECT_FALSE(FGuid(1, 2, 3, 4) < FGuid(1, 2, 3, 4));
    EXPECT_EQ(Sample[2], 0xFEDCBA98u);
    G[3] = 7;
    EXPECT_EQ(G.D, 7u);
}

TEST(FGuid, HashIsCityHashOfTheBytes)
{
    // The hash covers the words as laid out in little-endian memory and keeps the low 32 bits of
    // the 64-bit result.
    const unsigned char Bytes[16] = {0x67, 0x45, 0x23, 0x01, 0xEF, 0xCD, 0xAB, 0x89, 0x98, 0xBA, 0xDC, 0xFE, 0x10, 0x32, 0x54, 0x76};
    EXPECT_EQ(GetTypeHash(Sample), static_cast<uint32>(CityHash64(reinterpret_cast<const char*>(Bytes), 16)));
    EXPECT_NE(GetTypeHash(Sample), GetTypeHash(FGuid(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543211)));
    EXPECT_EQ(GetTypeHash(FGuid()), static_cast<uint32>(CityHash64("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)));
}
