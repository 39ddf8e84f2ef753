/*
 * Checks the interned names: how spellings, numeric suffixes and the none value are stored,
 * compared, ordered and printed. A name is text in a table plus a number, and the table lives as
 * long as the process. Tests that rely on a name being new or on its first spelling therefore use
 * texts of their own, and reusing such a text elsewhere could change their outcome.
 */
#include "CoreMinimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

TEST(FName, EachSpellingKeepsItsLettersButComparesEqual)
{
    const FName First("NameSpellingTest");
    const FName Other("NAMESPELLINGTEST");
    EXPECT_EQ(First, Other);
    // Equality rests on the comparison index, which ignores case; the display index differs for
    // each spelling and keeps its letters.
    EXPECT_EQ(First.GetComparisonIndex(), Other.GetComparisonIndex());
    EXPECT_NE(First.GetDisplayIndex(), Other.GetDisplayIndex());
    EXPECT_STREQ(*Other.ToString(), "NAMESPELLINGTEST");
    EXPECT_STREQ(*FName("namespellingtest").ToString(), "namespellingtest");
    // A spelling made again finds its own entry.
    EXPECT_EQ(FName("NAMESPELLINGTEST").GetDisplayIndex(), Other.GetDisplayIndex());
}

TEST(FName, FindDoesNotAdd)
{
    // Asked twice on purpose: had the first lookup added the name, the second would find it.
    EXPECT_TRUE(FName("NeverMadeBeforeXyz", FNAME_Find).IsNone());
    EXPECT_TRUE(FName("NeverMadeBeforeXyz", FNAME_Find).IsNone());
    const FName Made("MadeForFindTest");
    const FName Found("madeforfindtest", FNAME_Find);
    EXPECT_EQ(Found, Made);
    // Found in another spelling: the first spelling stands for it.
    EXPECT_STREQ(*Found.ToString(), "MadeForFindTest");
    // The suffix is split off before the lookup, so the plain name is enough. The stored number is
    // the suffix plus one, since 0 means no suffix.
    EXPECT_EQ(FName("MadeForFindTest_7", FNAME_Find).GetNumber(), 8);
}

TEST(FName, NumberSuffixRules)
{
    struct FCase { const char* Text; const char* Plain; int32 Number; };
    // A suffix is split off only if printing it gives the same text again. "012" would lose its
    // zero, "_5" has no plain part, and ten digits are left in the text.
    const FCase Cases[] = {
        {"Actor_0", "Actor", 1},        {"Actor_12", "Actor", 13},    {"Actor_012", "Actor_012", 0},
        {"Actor_", "Actor_", 0},        {"Actor12", "Actor12", 0},    {"_5", "_5", 0},
        {"A_B_3", "A_B", 4},            {"Big_1234567890", "Big_1234567890", 0},
        {"Max_999999999", "Max", 1000000000},
    };
    for (const FCase& C : Cases)
    {
        const FName N(C.Text);
        EXPECT_STREQ(*N.GetPlainNameString(), C.Plain) << C.Text;
        EXPECT_EQ(N.GetNumber(), C.Number) << C.Text;
        EXPECT_STREQ(*N.ToString(), C.Text) << C.Text;
        EXPECT_EQ(N.GetStringLength(), N.ToString().Len()) << C.Text;
    }
    EXPECT_EQ(FName("Actor_3"), FName(FName("Actor"), NAME_EXTERNAL_TO_INTERNAL(3)));
    // An explicit number of 0 switches the splitting off, so "_4" stays part of the plain text.
    EXPECT_STREQ(*FName("Plain_4", 0).ToString(), "Plain_4");
    // The plain part is None, but the number is 2, so this is a real name.
    EXPECT_FALSE(FName("None_1").IsNone());
    EXPECT_TRUE(FName("NONE").IsNone());
    EXPECT_TRUE(FName("").IsNone());
    EXPECT_TRUE(FName(static_cast<const char*>(nullptr)).IsNone());
}

TEST(FName, AppendStringAndTextComparison)
{
    FString Out("Path.");
    FName("Child_2").AppendString(Out);
    EXPECT_STREQ(*Out, "Path.Child_2");
    EXPECT_TRUE(FName("Child_2") == "CHILD_2");
    EXPECT_FALSE(FName("Child_2") == "Child_3");
    EXPECT_FALSE(FName("Child") == "Children");
    EXPECT_TRUE(FName() == "");
    EXPECT_TRUE(FName() == NAME_None);
    EXPECT_TRUE(FName("None") == "none");
    EXPECT_TRUE(FName("") == static_cast<const char*>(nullptr));
    // The lookups before and after show that comparing with a text does not add it to the table.
    EXPECT_TRUE(FName("UnaddedCompareText", FNAME_Find).IsNone());
    EXPECT_FALSE(FName("Something") == "UnaddedCompareText");
    EXPECT_TRUE(FName("UnaddedCompareText", FNAME_Find).IsNone());
}

TEST(FName, LexicalOrderComparesTextThenNumber)
{
    std::vector<FName> Names = {FName("beta"), FName("Alpha_10"), FName("alpha_9"), FName("Alpha"), FName("ALPHA_B"), FName("Gamma")};
    std::sort(Names.begin(), Names.end(), FNameLexicalLess());
    // Numbers compare as numbers, so 9 comes before 10. "ALPHA_B" has no numeric suffix; its
    // longer plain text sorts after every numbered Alpha.
    const char* Want[] = {"Alpha", "alpha_9", "Alpha_10", "ALPHA_B", "beta", "Gamma"};
    for (size_t I = 0; I < Names.size(); ++I) EXPECT_STREQ(*Names[I].ToString(), Want[I]) << I;
    EXPECT_EQ(FName("x").Compare(FName("X")), 0);
    EXPECT_LT(FName("x_1").Compare(FName("X_2")), 0);
    EXPECT_TRUE(FName("a") < FName("B"));
    EXPECT_FALSE(FName("a").FastLess(FName("a")));
}

TEST(FName, DisplayStrings)
{
    struct FCase { const char* Name; bool bIsBool; const char* Want; };
    // The leading b is dropped only for a bool and only before a capital, so "bad" stays whole.
    // Runs of capitals are not split.
    const FCase Cases[] = {
        {"MaxWalkSpeed", false, "Max Walk Speed"},
        {"bIsHidden", true, "Is Hidden"},
        {"bIsHidden", false, "B Is Hidden"},
        {"bad", true, "Bad"},
        {"DrawScale3D", false, "Draw Scale 3D"},
        {"HTTPServer", false, "HTTPServer"},
        {"save_game_data", false, "Save Game Data"},
        {"TimeToLive", false, "Time to Live"},
        {"OnLanded", false, "On Landed"},
        {"ValueMinus-1.5", false, "Value Minus-1.5"},
    };
    for (const FCase& C : Cases) EXPECT_STREQ(*FName::NameToDisplayString(C.Name, C.bIsBool), C.Want) << C.Name;
}

TEST(FName, LongAndManyNames)
{
    const FString Long(5000, 'q');
    EXPECT_TRUE(FName(Long).ToString().Equals(Long));
    for (int I = 0; I < 20000; ++I)
    {
        // The dot keeps the number in the text, so this adds 20000 entries; an underscore would
        // share one entry.
        const FString Text = FString::Printf("Bulk.Entry.%d", I);
        ASSERT_TRUE(FName(Text).GetPlainNameString().Equals(Text));
    }
    // The name prints its own lowercase letters, so this passes only because == on strings ignores
    // case. Equals above does not.
    EXPECT_EQ(FName("bulk.entry.12345").ToString(), FString("Bulk.Entry.12345"));
}
