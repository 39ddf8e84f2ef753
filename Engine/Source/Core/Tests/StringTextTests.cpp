/*
 * Checks display texts: how they are made and what identity they carry, how they compare, how
 * numbers are written in English style, how patterns are filled, and how a text is written to and
 * read back from source-like notation. A text made by NSLOCTEXT or LOCTEXT carries a namespace and
 * key beside its display string, and the tests reach these through FTextInspector. Most checks
 * turn the text into a string with ToString and compare it exactly. The expected numbers assume
 * English separators, a comma for groups and a point for fractions.
 */
#include "CoreMinimal.h"
#include "Internationalization/Text.h"

#include <gtest/gtest.h>

// LOCTEXT takes its namespace from this macro, so it must be defined before the first LOCTEXT
// below; the first test expects "TextTests" back.
#define LOCTEXT_NAMESPACE "TextTests"

TEST(FText, MadeFromStringsNamesAndLiterals)
{
    EXPECT_TRUE(FText().IsEmpty());
    EXPECT_TRUE(FText::GetEmpty().IsEmpty());
    EXPECT_STREQ(*FText::FromString("Hello").ToString(), "Hello");
    EXPECT_STREQ(*FText::FromName(FName("Actor_3")).ToString(), "Actor_3");
    EXPECT_TRUE(FText::FromString("  \t").IsEmptyOrWhitespace());
    EXPECT_FALSE(FText::FromString(" a ").IsEmptyOrWhitespace());

    const FText Loc = NSLOCTEXT("Inventory", "SlotFull", "The slot is full");
    EXPECT_STREQ(*Loc.ToString(), "The slot is full");
    EXPECT_EQ(FTextInspector::GetNamespace(Loc).GetValue(), FString("Inventory"));
    EXPECT_EQ(FTextInspector::GetKey(Loc).GetValue(), FString("SlotFull"));
    EXPECT_TRUE(Loc.ShouldGatherForLocalization());
    const FText Short = LOCTEXT("Greeting", "Hi");
    EXPECT_EQ(FTextInspector::GetNamespace(Short).GetValue(), FString("TextTests"));
    // A text made from a plain string has no namespace, so the optional is unset and GetValue must
    // not be called on it.
    EXPECT_FALSE(FTextInspector::GetNamespace(FText::FromString("x")).IsSet());
    EXPECT_TRUE(INVTEXT("Same everywhere").IsCultureInvariant());
    // A plain string does not count as culture-invariant; INVTEXT marks its text as such.
    EXPECT_FALSE(FText::FromString("x").IsCultureInvariant());
}

TEST(FText, ComparisonUsesTheDisplayString)
{
    const FText A = FText::FromString("Gnome");
    EXPECT_TRUE(A.EqualTo(FText::FromString("Gnome")));
    EXPECT_FALSE(A.EqualTo(FText::FromString("gnome")));
    EXPECT_TRUE(A.EqualToCaseIgnored(FText::FromString("GNOME")));
    // Only the display string counts, so a text with a namespace and key equals one without.
    EXPECT_TRUE(A.EqualTo(NSLOCTEXT("N", "K", "Gnome")));
    EXPECT_LT(A.CompareTo(FText::FromString("Gnomes")), 0);
    EXPECT_TRUE(A.IdenticalTo(A));
    const FText Copy = A;
    EXPECT_TRUE(Copy.IdenticalTo(A));
    // Identity is more than equal content: a copy is identical to its source, but two texts made
    // separately from the same namespace, key and string are not.
    EXPECT_FALSE(NSLOCTEXT("N", "K", "Gnome").IdenticalTo(NSLOCTEXT("N", "K", "Gnome")));
    EXPECT_STREQ(*A.ToUpper().ToString(), "GNOME");
    EXPECT_STREQ(*FText::TrimPrecedingAndTrailing(FText::FromString("  x  ")).ToString(), "x");
}

TEST(FText, NumbersAsTheEnglishCultureWritesThem)
{
    struct FCase { FText Got; const char* Want; };
    FNumberFormattingOptions NoGroup;
    NoGroup.UseGrouping = false;
    FNumberFormattingOptions TwoDigits;
    // The same minimum and maximum fix the number of decimals, so 0.5 becomes "0.50".
    TwoDigits.SetMinimumFractionalDigits(2).SetMaximumFractionalDigits(2);
    FNumberFormattingOptions Padded;
    // The minimum pads with zeros and the sign is written for positive numbers too: 7 becomes
    // "+007".
    Padded.SetMinimumIntegralDigits(3).SetAlwaysSign(true);
    FNumberFormattingOptions Up;
    // Ties move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
    Up.SetRoundingMode(ERoundingMode::HalfFromZero).SetMaximumFractionalDigits(0);
    FNumberFormattingOptions Down;
    // Digits past the limit are cut off: 1.99 gives "1.9", where rounding to nearest would give 2.
    Down.SetRoundingMode(ERoundingMode::ToZero).SetMaximumFractionalDigits(1);
    // Without options, digits are grouped in threes and at most three decimals are kept, with no
    // trailing zeros: 1234.5678 gives "1,234.568" and 1.0 gives "1". A value that rounds to zero
    // loses its minus sign. AsPercent multiplies by 100 first, so 0.12345 gives "12.345%".
    const FCase Cases[] = {
        {FText::AsNumber(0), "0"},
        {FText::AsNumber(999), "999"},
        {FText::AsNumber(1234), "1,234"},
        {FText::AsNumber(-1234567), "-1,234,567"},
        {FText::AsNumber(int64(9000000000)), "9,000,000,000"},
        {FText::AsNumber(uint64(18446744073709551615ULL)), "18,446,744,073,709,551,615"},
        {FText::AsNumber(INT32_MIN), "-2,147,483,648"},
        {FText::AsNumber(1234, &NoGroup), "1234"},
        {FText::AsNumber(3.14159), "3.142"},
        {FText::AsNumber(2.5f), "2.5"},
        {FText::AsNumber(1.0), "1"},
        {FText::AsNumber(-0.0001), "0"},
        {FText::AsNumber(1234.5678), "1,234.568"},
        {FText::AsNumber(0.5, &TwoDigits), "0.50"},
        {FText::AsNumber(7, &Padded), "+007"},
        {FText::AsNumber(2.5, &Up), "3"},
        {FText::AsNumber(-2.5, &Up), "-3"},
        {FText::AsNumber(0.125, &FNumberFormattingOptions::DefaultNoGrouping()), "0.125"},
        {FText::AsNumber(1.99, &Down), "1.9"},
        {FText::AsPercent(0.5), "50%"},
        {FText::AsPercent(0.12345), "12.345%"},
    };
    for (const FCase& C : Cases) EXPECT_STREQ(*C.Got.ToString(), C.Want);
    // Half-way values of the binary number round to even.
    FNumberFormattingOptions Whole;
    Whole.SetMaximumFractionalDigits(0);
    // 2.5 and 3.5 are exact in binary and so are true ties; they go to 2 and 4, the even
    // neighbours.
    EXPECT_STREQ(*FText::AsNumber(2.5, &Whole).ToString(), "2");
    EXPECT_STREQ(*FText::AsNumber(3.5, &Whole).ToString(), "4");
}

TEST(FText, FormatFillsArguments)
{
    const FText Fmt = LOCTEXT("Picked", "{0} picked up {1} {2}");
    // Numeric arguments are written as AsNumber writes them, so 1500 gets its comma;
    // FString::Format does no such grouping.
    EXPECT_STREQ(*FText::Format(Fmt, FText::FromString("Gnome"), 1500, FText::FromString("stones")).ToString(),
                 "Gnome picked up 1,500 stones");
    EXPECT_STREQ(*FText::Format(FText::FromString("{0}/{1}"), {FFormatArgumentValue(2.5), FFormatArgumentValue(uint64(7))}).ToString(),
                 "2.5/7");
    FFormatNamedArguments Named;
    Named.Add(FString("Count"), FFormatArgumentValue(3));
    Named.Add(FString("Item"), FFormatArgumentValue(FText::FromString("Axe")));
    // Argument names are matched without case, so "{item}" finds "Item".
    EXPECT_STREQ(*FText::Format(FText::FromString("{Count} x {item}"), Named).ToString(), "3 x Axe");
    // Names and values alternate in the argument list, each name followed by its value.
    EXPECT_STREQ(*FText::FormatNamed(FText::FromString("{A}-{B}"), "A", 1, "B", FText::FromString("two")).ToString(), "1-two");
    // Missing arguments stay, a backtick escapes a brace, a lone brace is plain text.
    EXPECT_STREQ(*FText::Format(FText::FromString("{0} {5} {x} `{0`} {"), FText::FromString("a")).ToString(), "a {5} {x} {0} {");
    FFormatOrderedArguments Ordered;
    Ordered.Add(FText::FromString("only"));
    EXPECT_STREQ(*FText::Format(FText::FromString("[{0}]"), Ordered).ToString(), "[only]");
    TArray<FText> Parts = {FText::FromString("a"), FText::FromString("b")};
    EXPECT_STREQ(*FText::Join(FText::FromString(", "), Parts).ToString(), "a, b");
}

TEST(FTextStringHelper, WritesAndReadsTextForms)
{
    FString Out;
    // Quotes inside the text are written with a backslash, so that reading can tell them from the
    // closing quote.
    FTextStringHelper::WriteToBuffer(Out, NSLOCTEXT("Ns", "Key", "Say \"hi\""));
    EXPECT_STREQ(*Out, "NSLOCTEXT(\"Ns\", \"Key\", \"Say \\\"hi\\\"\")");
    FText Read;
    // The result points just past the text that was read, or is null on failure, so it is checked
    // before being dereferenced. Here it must reach the terminator, meaning that everything
    // written was read back.
    const TCHAR* End = FTextStringHelper::ReadFromBuffer(*Out, Read);
    ASSERT_NE(End, nullptr);
    EXPECT_EQ(*End, '\0');
    EXPECT_STREQ(*Read.ToString(), "Say \"hi\"");
    EXPECT_EQ(FTextInspector::GetKey(Read).GetValue(), FString("Key"));

    // Emptied so that the exact comparison below depends on the next text alone.
    Out.Empty();
    FTextStringHelper::WriteToBuffer(Out, INVTEXT("x"));
    EXPECT_STREQ(*Out, "INVTEXT(\"x\")");
    ASSERT_NE(FTextStringHelper::ReadFromBuffer(*Out, Read), nullptr);
    EXPECT_TRUE(Read.IsCultureInvariant());

    Out.Empty();
    FTextStringHelper::WriteToBuffer(Out, FText::FromString("plain"));
    EXPECT_STREQ(*Out, "\"plain\"");
    ASSERT_NE(FTextStringHelper::ReadFromBuffer(*Out, Read), nullptr);
    EXPECT_STREQ(*Read.ToString(), "plain");

    // The LOCTEXT form holds only a key and a string, so the namespace comes from the third
    // argument.
    ASSERT_NE(FTextStringHelper::ReadFromBuffer("LOCTEXT(\"K\", \"V\")", Read, "Space"), nullptr);
    EXPECT_EQ(FTextInspector::GetNamespace(Read).GetValue(), FString("Space"));
    // Words without quotes are taken as a plain text by default.
    ASSERT_NE(FTextStringHelper::ReadFromBuffer("bare words", Read), nullptr);
    EXPECT_STREQ(*Read.ToString(), "bare words");
    // These fail on a missing third argument, a missing closing quote and an argument without
    // quotes.
    const char* Bad[] = {"NSLOCTEXT(\"a\", \"b\")", "\"unclosed", "INVTEXT(x)"};
    for (const char* Text : Bad) EXPECT_EQ(FTextStringHelper::ReadFromBuffer(Text, Read), nullptr) << Text;
    // The last argument demands quotes, so a bare word that was accepted above is now refused.
    EXPECT_EQ(FTextStringHelper::ReadFromBuffer("bare", Read, nullptr, true), nullptr);
}

#undef LOCTEXT_NAMESPACE
