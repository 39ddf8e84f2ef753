// FString and FName on text beyond ASCII: lengths, positions and slices count characters, case
// rules cover Latin, Greek and Cyrillic letters, and bytes that are not UTF-8 never crash.
#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Internationalization/TextCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Bytes(const FString& S) { return S.ToStdString(); }

struct FScriptCase
{
    const char* Script;
    const char* Text;  // mixed case
    int32 Chars;
    const char* Upper;
    const char* Lower;
    const char* Left3;
    const char* Right2;
};

const FScriptCase ScriptCases[] = {
    {"Latin-1", "héllo été", 9, "HÉLLO ÉTÉ", "héllo été", "hél", "té"},
    {"Latin Extended-A", "Łódź Ŵœ", 7, "ŁÓDŹ ŴŒ", "łódź ŵœ", "Łód", "Ŵœ"},
    {"Latin Extended-B", "ǅemal ƀ", 7, "ǄEMAL Ƀ", "ǆemal ƀ", "ǅem", " ƀ"},
    {"Greek", "Σοφία ΆΩ", 8, "ΣΟΦΊΑ ΆΩ", "σοφία άω", "Σοφ", "ΆΩ"},
    {"Cyrillic", "Привет Ёж", 9, "ПРИВЕТ ЁЖ", "привет ёж", "При", "Ёж"},
    {"CJK", "東京タワーa", 6, "東京タワーA", "東京タワーa", "東京タ", "ーa"},
    {"Emoji", "ok👍🏽🎉", 5, "OK👍🏽🎉", "ok👍🏽🎉", "ok👍", "🏽🎉"},
};
}

TEST(FStringUnicode, LengthSlicingAndCaseByScript)
{
    for (const FScriptCase& Case : ScriptCases)
    {
        const FString Text(Case.Text);
        SCOPED_TRACE(Case.Script);
        EXPECT_EQ(Text.Len(), Case.Chars);
        EXPECT_EQ(Text.NumBytes(), static_cast<int32>(std::string(Case.Text).size()));
        EXPECT_EQ(Bytes(Text.ToUpper()), Case.Upper);
        EXPECT_EQ(Bytes(Text.ToLower()), Case.Lower);
        EXPECT_EQ(Bytes(Text.Left(3)), Case.Left3);
        EXPECT_EQ(Bytes(Text.Right(2)), Case.Right2);
        EXPECT_EQ(Bytes(Text.LeftChop(Case.Chars - 3)), Case.Left3);
        EXPECT_EQ(Bytes(Text.RightChop(Case.Chars - 2)), Case.Right2);
        EXPECT_EQ(Bytes(Text.Mid(Case.Chars - 2, 99)), Case.Right2);
        EXPECT_EQ(Bytes(Text.Mid(0, 3) + Text.Mid(3)), Case.Text);
        // Every spelling is equal without regard to case, hashes alike, and is one name.
        const FString Upper(Case.Upper);
        EXPECT_TRUE(Text == Upper);
        EXPECT_TRUE(Text.Equals(FString(Case.Lower), ESearchCase::IgnoreCase));
        EXPECT_FALSE(Text.Equals(Upper, ESearchCase::CaseSensitive));
        EXPECT_EQ(GetTypeHash(Text), GetTypeHash(Upper));
        EXPECT_EQ(Text.Compare(Upper, ESearchCase::IgnoreCase), 0);
        EXPECT_EQ(FName(*Text), FName(*Upper));
        EXPECT_EQ(GetTypeHash(FName(*Text)), GetTypeHash(FName(*Upper)));
        EXPECT_EQ(FName(*Text).GetStringLength(), Case.Chars);
        // Positions count characters.
        EXPECT_EQ(Text.Find(Text.Right(2)), Case.Chars - 2);
        EXPECT_EQ(Text.Find(FString(Case.Upper).Right(2), ESearchCase::IgnoreCase), Case.Chars - 2);
        EXPECT_EQ(Text.Reverse().Reverse(), Text);
    }
}

// The cases, and the ones each operation gets wrong when it counts bytes.
TEST(FStringUnicode, OperationsCountCharacters)
{
    const FString Text("héllo été");
    EXPECT_EQ(Text.Len(), 9);
    EXPECT_EQ(Text.NumBytes(), 12);
    EXPECT_EQ(Bytes(Text.Left(2)), "hé");
    EXPECT_EQ(Bytes(Text.ToUpper()), "HÉLLO ÉTÉ");
    EXPECT_TRUE(FString("ÉTÉ") == FString("été"));
    EXPECT_EQ(FName("ÉTÉ"), FName("été"));
    EXPECT_STREQ(*FName("été").ToString(), "été") << "each spelling keeps its letters";

    EXPECT_EQ(Text.Find("été"), 6);
    EXPECT_EQ(Text.Find("ÉTÉ"), 6);
    EXPECT_EQ(Text.Find("ÉTÉ", ESearchCase::CaseSensitive), INDEX_NONE);
    EXPECT_EQ(Text.Find("é", ESearchCase::IgnoreCase, ESearchDir::FromEnd), 8);
    EXPECT_EQ(Text.Find("é", ESearchCase::IgnoreCase, ESearchDir::FromStart, 2), 6);
    EXPECT_EQ(Text.Find("é", ESearchCase::IgnoreCase, ESearchDir::FromEnd, 8), 6);
    int32 Space = INDEX_NONE;
    ASSERT_TRUE(Text.FindChar(' ', Space));
    EXPECT_EQ(Space, 5);
    int32 LastL = INDEX_NONE;
    ASSERT_TRUE(Text.FindLastChar('l', LastL));
    EXPECT_EQ(LastL, 3);

    FString Left, Right;
    ASSERT_TRUE(Text.Split(" ", &Left, &Right));
    EXPECT_EQ(Bytes(Left), "héllo");
    EXPECT_EQ(Bytes(Right), "été");
    EXPECT_TRUE(Text.StartsWith("HÉL"));
    EXPECT_TRUE(Text.EndsWith("ÉTÉ"));
    EXPECT_EQ(Bytes(Text.Replace("É", "e")), "hello ete");

    FString Edited = Text;
    Edited.InsertAt(2, FString("–"));
    EXPECT_EQ(Bytes(Edited), "hé–llo été");
    Edited.RemoveAt(1, 2);
    EXPECT_EQ(Bytes(Edited), "hllo été");
    EXPECT_EQ(Bytes(FString("été").LeftPad(5)), "  été");
    EXPECT_EQ(Bytes(FString("été").RightPad(4)), "été ");
    EXPECT_TRUE(FString("Ärger").MatchesWildcard("?RGER"));
    EXPECT_TRUE(FString("日本語").MatchesWildcard("日?語"));
    EXPECT_FALSE(FString("日本語").MatchesWildcard("日?"));

    // Ordering ignores case letter by letter.
    EXPECT_LT(FString("Ábc").Compare(FString("áBD"), ESearchCase::IgnoreCase), 0);
    EXPECT_TRUE(FString("éa") < FString("ÉB"));
    // Final sigma folds as sigma; dotless i, long s and dotted capital I keep their case (no ASCII twins).
    EXPECT_TRUE(FString("ΣΟΦΟΣ") == FString("σοφος"));
    EXPECT_TRUE(FString("ΣΟΦΟΣ") == FString("σοφοσ"));
    EXPECT_FALSE(FString("ı") == FString("I"));
    EXPECT_FALSE(FString("ſ") == FString("s"));
    EXPECT_EQ(Bytes(FString("ıſİß").ToUpper()), "ıſİß");
}

// Keys that differ only in case beyond ASCII meet in maps, the name table and (through FString) JSON.
TEST(FStringUnicode, MapKeysIgnoreCaseBeyondAscii)
{
    TMap<FString, int32> Map;
    Map.Add("Ёлка", 1);
    Map.Add("ЁЛКА", 2);
    Map.Add("Straße", 3);
    EXPECT_EQ(Map.Num(), 2);
    ASSERT_NE(Map.Find("ёлка"), nullptr);
    EXPECT_EQ(*Map.Find("ёлка"), 2);
    EXPECT_EQ(Map.Find("STRASSE"), nullptr) << "ß has no one-letter capital here";
    EXPECT_NE(Map.Find("STRAßE"), nullptr);
}

// Bytes that are not UTF-8 count as one character each and never crash any operation.
TEST(FStringUnicode, InvalidUtf8IsHandledByteByByte)
{
    const std::vector<std::string> Inputs = {
        "\xC3",              // a lead byte at the end
        "a\x80" "b",         // a stray continuation byte
        "\xE2\x82",          // a cut three-byte sequence
        "\xF0\x9F\x98",      // a cut four-byte sequence
        "\xC0\xAF",          // an overlong form
        "\xED\xA0\x80",      // a surrogate
        "\xFF\xFE" "x",      // bytes that never appear in UTF-8
        "\xC3\xA9\xC3",      // a character, then a cut one
    };
    for (const std::string& Input : Inputs)
    {
        const FString Text(Input);
        SCOPED_TRACE(testing::PrintToString(Input));
        const int32 N = Text.Len();
        EXPECT_GE(N, 1);
        EXPECT_LE(N, Text.NumBytes());
        for (int32 I = -1; I <= N + 1; ++I)
        {
            EXPECT_EQ(Bytes(Text.Left(I) + Text.Mid(I)), Input) << I;
            EXPECT_EQ(Bytes(Text.LeftChop(I) + Text.Right(I)), Input) << I;
            FString Copy = Text;
            Copy.RemoveAt(I, 1);
            Copy.InsertAt(I, 'z');
        }
        EXPECT_EQ(Text.ToUpper().NumBytes(), Text.NumBytes());
        EXPECT_EQ(Text.ToLower().NumBytes(), Text.NumBytes());
        EXPECT_TRUE(Text == Text.ToUpper());
        EXPECT_EQ(GetTypeHash(Text), GetTypeHash(FString(Input)));
        EXPECT_EQ(FName(*Text), FName(*Text.ToUpper().ToLower()));
        EXPECT_EQ(Text.Find(Text), 0);
        EXPECT_EQ(Text.Reverse().NumBytes(), Text.NumBytes());
        EXPECT_TRUE(Text.MatchesWildcard("*"));
        (void)Text.Compare(FString("é"), ESearchCase::IgnoreCase);
        (void)(Text == FString("é"));
    }
}
