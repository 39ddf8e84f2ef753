/*
 * Checks the engine's string layer against literal inputs and results: case-insensitive names, the
 * string class, C-style string functions, conversion between values and text, and conversion
 * between UTF-8, UTF-16 and UTF-32. Each test builds its own values, but within a test one string,
 * array or output variable is often carried from check to check, so the order of those lines
 * matters. Results are mostly dereferenced with * and compared by EXPECT_STREQ, which is exact.
 * EXPECT_EQ on two FString values would go through an operator== that ignores case and would miss
 * a wrong capital.
 */
#include "CoreMinimal.h"
#include "Containers/StringConv.h"
#include "Misc/CString.h"
#include "Misc/LexicalConversion.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

TEST(FName, ComparesWithoutCaseAndKeepsFirstDisplay)
{
    const FName A("PlayerStart");
    // A must still show its capitals after the same name has been made from the lower-case
    // spelling.
    const FName B("playerstart");
    EXPECT_EQ(A, B);
    // Names that compare equal must hash equal, or a hash container would treat the two spellings
    // as different keys.
    EXPECT_EQ(GetTypeHash(A), GetTypeHash(B));
    EXPECT_STREQ(*A.ToString(), "PlayerStart");
    EXPECT_TRUE(FName("None").IsNone());
    EXPECT_TRUE(FName().IsNone());
    // The number held is the written suffix plus one: "Actor_3" holds 4, and ToString takes the
    // one off again to write "_3".
    EXPECT_EQ(FName("Actor_3").GetNumber(), 4);
    EXPECT_STREQ(*FName("Actor_3").ToString(), "Actor_3");
    EXPECT_NE(FName("Actor_3"), FName("Actor_4"));
}

TEST(FString, EqualityIgnoresCaseButEqualsCanBeExact)
{
    EXPECT_TRUE(FString("Hello") == FString("hello"));
    // Equals is exact unless told otherwise, the opposite default to operator==.
    EXPECT_FALSE(FString("Hello").Equals(FString("hello")));
    EXPECT_STREQ(*FString::Printf("%s_%d", "AutoSave", 7), "AutoSave_7");
}

TEST(FString, OrderingAndHashIgnoreCase)
{
    // By byte value 'a' (97) comes after 'B' (66), so this holds only because case is ignored.
    EXPECT_TRUE(FString("apple") < FString("Banana"));
    // Spellings that differ only in case are equal in the ordering, so neither is less than the
    // other.
    EXPECT_FALSE(FString("APPLE") < FString("apple"));
    EXPECT_EQ(FString("Apple").Compare(FString("apple"), ESearchCase::IgnoreCase), 0);
    // With case counted, 'A' (65) is below 'a' (97), so the result is negative.
    EXPECT_LT(FString("Apple").Compare(FString("apple"), ESearchCase::CaseSensitive), 0);
    // The hash has to ignore case because operator== does.
    EXPECT_EQ(GetTypeHash(FString("Save_Slot")), GetTypeHash(FString("SAVE_slot")));
    EXPECT_NE(GetTypeHash(FString("Save_Slot")), GetTypeHash(FString("Save_Slot2")));
}

TEST(FString, FindSearchesBothWaysFromAStartPosition)
{
    // The same word starts at 0, 3 and 6, so the returned index tells which match was chosen.
    const FString S("abcABCabc");
    EXPECT_EQ(S.Find("ABC"), 0);
    EXPECT_EQ(S.Find("ABC", ESearchCase::CaseSensitive), 3);
    // Starting at 1 passes over the match at 0, and the next one, ignoring case, is the upper-case
    // word at 3.
    EXPECT_EQ(S.Find("abc", ESearchCase::IgnoreCase, ESearchDir::FromStart, 1), 3);
    EXPECT_EQ(S.Find("abc", ESearchCase::IgnoreCase, ESearchDir::FromEnd), 6);
    // From the end, a match must end at or before the start position.
    EXPECT_EQ(S.Find("abc", ESearchCase::IgnoreCase, ESearchDir::FromEnd, 8), 3);
    EXPECT_EQ(S.Find("xyz"), INDEX_NONE);
    // The searched text has 12 characters and S only 9, so no position can fit it.
    EXPECT_EQ(S.Find("abcabcabcabc"), INDEX_NONE);
    // Matches "cAB" at 2 and "Cab" at 5, neither of which is spelled exactly "CAB".
    EXPECT_TRUE(S.Contains("CAB"));
    EXPECT_FALSE(S.Contains("CAB", ESearchCase::CaseSensitive));
    int32 Index = 0;
    EXPECT_TRUE(S.FindLastChar('a', Index));
    EXPECT_EQ(Index, 6);
    // A failed search also writes the output: Index goes from 6 to INDEX_NONE, so a caller cannot
    // count on its old value.
    EXPECT_FALSE(S.FindChar('z', Index));
    EXPECT_EQ(Index, INDEX_NONE);
}

TEST(FString, PartsClampTheirArguments)
{
    const FString S("Hello");
    struct FCase { FString Got; const char* Want; };
    // Left and Right take the number of characters to keep, LeftChop and RightChop the number to
    // drop. Counts that are too large or negative are clamped. A negative start in Mid moves to 0
    // without shortening the count: Mid(-2, 3) gives "Hel", not just the "H" that the range -2 to
    // 0 would cover.
    const FCase Cases[] = {
        {S.Left(2), "He"},      {S.Left(-1), ""},       {S.Left(99), "Hello"}, {S.Right(3), "llo"},
        {S.Right(99), "Hello"}, {S.LeftChop(2), "Hel"}, {S.LeftChop(9), ""},   {S.RightChop(2), "llo"},
        {S.Mid(1, 3), "ell"},   {S.Mid(3), "lo"},       {S.Mid(-2, 3), "Hel"}, {S.Mid(9, 2), ""},
        {S.Mid(2, -1), ""},
    };
    for (const FCase& C : Cases) EXPECT_STREQ(*C.Got, C.Want);
}

TEST(FString, SplitAndParseIntoArray)
{
    FString Left, Right;
    // The split is at the first delimiter, and later ones stay in the right part.
    EXPECT_TRUE(FString("Key=Value=More").Split("=", &Left, &Right));
    EXPECT_STREQ(*Left, "Key");
    EXPECT_STREQ(*Right, "Value=More");
    // Searching from the end splits at the last delimiter, so the earlier one stays in the left
    // part.
    EXPECT_TRUE(FString("Key=Value=More").Split("=", &Left, &Right, ESearchCase::IgnoreCase, ESearchDir::FromEnd));
    EXPECT_STREQ(*Left, "Key=Value");
    EXPECT_STREQ(*Right, "More");
    EXPECT_FALSE(FString("NoDelimiter").Split("=", &Left, &Right));

    // The output may be the string itself.
    FString Path("Root/Child");
    // Path is both the source and the left output, so both parts must be cut before Path is
    // overwritten.
    EXPECT_TRUE(Path.Split("/", &Path, &Right));
    EXPECT_STREQ(*Path, "Root");

    TArray<FString> Parts;
    // Empty parts are dropped by default, leaving "a" and "b".
    EXPECT_EQ(FString("a,,b,").ParseIntoArray(Parts, ","), 2);
    EXPECT_STREQ(*Parts[1], "b");
    // With culling off the parts are "a", "", "b" and "", the last one from after the final comma.
    // The count is 4 and not 6, so each call replaces what the array held.
    EXPECT_EQ(FString("a,,b,").ParseIntoArray(Parts, ",", false), 4);
    EXPECT_STREQ(*Parts[1], "");
    EXPECT_STREQ(*Parts[3], "");
    EXPECT_EQ(FString("a::b").ParseIntoArray(Parts, "::"), 2);
    EXPECT_EQ(FString("").ParseIntoArray(Parts, ","), 0);

    // White space separates along with the given comma, and a run such as " \r\n " gives no empty
    // parts.
    EXPECT_EQ(FString("  one\ttwo \r\n three,four ").ParseIntoArrayWS(Parts, ","), 4);
    EXPECT_STREQ(*Parts[3], "four");
    // The "\r\r\n" encloses an empty line, which is dropped by default, so four lines remain.
    EXPECT_EQ(FString("l1\r\nl2\nl3\r\r\nl4").ParseIntoArrayLines(Parts), 4);
    EXPECT_STREQ(*Parts[2], "l3");
    EXPECT_EQ(FString("l1\n\nl2").ParseIntoArrayLines(Parts, false), 3);

    // Parsing into an array that holds the string itself.
    TArray<FString> Self = {FString("x|y")};
    // The source string lives in the array being filled, so its text must be kept until parsing is
    // done; emptying the array first would destroy it.
    Self[0].ParseIntoArray(Self, "|");
    ASSERT_EQ(Self.Num(), 2);
    EXPECT_STREQ(*Self[1], "y");
}

TEST(FString, ReplaceAndEditInPlace)
{
    FString S("One two ONE two");
    // Replace returns a new string and leaves S as it was, which the next two calls rely on.
    EXPECT_STREQ(*S.Replace("one", "1"), "1 two 1 two");
    EXPECT_STREQ(*S.Replace("one", "1", ESearchCase::CaseSensitive), "One two ONE two");
    EXPECT_EQ(S.ReplaceInline("two", "2"), 2);
    EXPECT_STREQ(*S, "One 2 ONE 2");
    // An empty search text matches nothing, rather than matching at every position without end.
    EXPECT_EQ(S.ReplaceInline("", "x"), 0);
    FString Growing("aa");
    EXPECT_EQ(Growing.ReplaceInline("a", "aa"), 2); // replacements are not searched again
    EXPECT_STREQ(*Growing, "aaaa");

    FString E("Hello");
    E.InsertAt(0, '[');
    E.InsertAt(E.Len(), FString("]"));
    // Index 99 is past the end of the 7 characters, so the insertion is clamped and becomes an
    // append.
    E.InsertAt(99, '!');
    EXPECT_STREQ(*E, "[Hello]!");
    E.RemoveAt(1, 2);
    EXPECT_STREQ(*E, "[llo]!");
    // The count is clamped to what is left: from index 4 only "]!" goes.
    E.RemoveAt(4, 99);
    EXPECT_STREQ(*E, "[llo");
    // An index outside the string removes nothing. In particular -1 with a count of 2 does not
    // reach the character at 0.
    E.RemoveAt(-1, 2);
    E.RemoveAt(9, 1);
    EXPECT_STREQ(*E, "[llo");

    FString P("BP_Crate_C");
    // Case is ignored by default. Only one prefix is taken, leaving "Crate_C", so the second call
    // finds none.
    EXPECT_TRUE(P.RemoveFromStart("bp_"));
    EXPECT_FALSE(P.RemoveFromStart("BP_"));
    EXPECT_TRUE(P.RemoveFromEnd("_C", ESearchCase::CaseSensitive));
    EXPECT_FALSE(P.RemoveFromEnd("_c", ESearchCase::CaseSensitive));
    EXPECT_STREQ(*P, "Crate");

    FString Chars("a-b-c");
    Chars.ReplaceCharInline('-', '+');
    EXPECT_STREQ(*Chars, "a+b+c");
    EXPECT_STREQ(*FString("a\"b\n").ReplaceCharWithEscapedChar(), "a\\\"b\\n");
}

TEST(FString, ReverseKeepsMultiByteCharactersWhole)
{
    EXPECT_STREQ(*FString("abc").Reverse(), "cba");
    // Reversing bytes would turn C3 A9 into A9 C3, which is not valid UTF-8. The expected literal
    // is split because the 'a' would otherwise be read as a further digit of the hex escape.
    EXPECT_STREQ(*FString("a\xC3\xA9z").Reverse(), "z\xC3\xA9" "a");
    FString S("xy");
    // ReverseString changes the string itself, while Reverse hands back its result.
    S.ReverseString();
    EXPECT_STREQ(*S, "yx");
}

TEST(FString, TrimPadAndCase)
{
    EXPECT_STREQ(*FString(" \t a b \r\n").TrimStartAndEnd(), "a b");
    EXPECT_STREQ(*FString("  a ").TrimStart(), "a ");
    EXPECT_STREQ(*FString("  a ").TrimEnd(), "  a");
    bool bRemoved = false;
    EXPECT_STREQ(*FString("\"quoted\"").TrimQuotes(&bRemoved), "quoted");
    EXPECT_TRUE(bRemoved);
    // One quote is not a pair, so it stays, and the flag is set back to false rather than left
    // true from the call before.
    EXPECT_STREQ(*FString("\"").TrimQuotes(&bRemoved), "\"");
    EXPECT_FALSE(bRemoved);
    EXPECT_STREQ(*FString("/path/").TrimChar('/'), "path");
    // The padding argument is the total width, so "7" gets two spaces for a width of 3, and text
    // already longer is not cut.
    EXPECT_STREQ(*FString("7").LeftPad(3), "  7");
    EXPECT_STREQ(*FString("7").RightPad(3), "7  ");
    EXPECT_STREQ(*FString("long").LeftPad(2), "long");
    EXPECT_STREQ(*FString("MiXeD 1").ToUpper(), "MIXED 1");
    EXPECT_STREQ(*FString("MiXeD 1").ToLower(), "mixed 1");
}

TEST(FString, NumericAndBoolTexts)
{
    // Accepted are an optional sign, digits and at most one point with a digit on at least one
    // side. Exponents, hex and leading spaces are refused.
    const std::pair<const char*, bool> Numeric[] = {
        {"12", true}, {"-3.5", true}, {"+0", true}, {".5", true}, {"1.", true},  {"", false},
        {"-", false}, {".", false},   {"1e5", false}, {"1.2.3", false}, {" 1", false}, {"0x10", false},
    };
    for (const auto& [Text, bWant] : Numeric) EXPECT_EQ(FString(Text).IsNumeric(), bWant) << Text;

    // Any text that is neither a known word nor a non-zero number is false, so "maybe" cannot be
    // told from "no" here.
    const std::pair<const char*, bool> Bools[] = {
        {"True", true}, {"yes", true}, {"ON", true}, {"1", true}, {"42", true},
        {"false", false}, {"No", false}, {"off", false}, {"0", false}, {"maybe", false},
    };
    for (const auto& [Text, bWant] : Bools) EXPECT_EQ(FString(Text).ToBool(), bWant) << Text;
}

TEST(FString, SanitizeFloatKeepsTheWantedFraction)
{
    struct FCase { double Value; int32 MinDigits; const char* Want; };
    // Values are rounded to six decimals, then trailing zeros are dropped down to MinDigits:
    // 0.1234567 gives "0.123457", and 1.5 with 3 gives "1.500". A negative value that rounds to
    // zero loses its sign, and 1e20 is written in full without an exponent.
    const FCase Cases[] = {
        {1.0, 1, "1.0"},      {0.5, 1, "0.5"},      {100.25, 1, "100.25"}, {-2.0, 1, "-2.0"},
        {1.0, 0, "1"},        {1.5, 3, "1.500"},    {-0.0, 1, "0.0"},      {-0.0000001, 1, "0.0"},
        {1e20, 1, "100000000000000000000.0"}, {0.1234567, 1, "0.123457"},
    };
    for (const FCase& C : Cases) EXPECT_STREQ(*FString::SanitizeFloat(C.Value, C.MinDigits), C.Want) << C.Value;
}

TEST(FString, FormatFillsOrderedArguments)
{
    EXPECT_STREQ(*FString::Format("{0} has {1} items, {0}!", {FString("Crate"), 3}), "Crate has 3 items, Crate!");
    EXPECT_STREQ(*FString::Format("{0}", {1.5}), "1.500000");
    // The largest uint64 must not pass through a double, which would round it up to
    // 18446744073709551616.
    EXPECT_STREQ(*FString::Format("{0}-{1}", {int64(-7), uint64(18446744073709551615ULL)}), "-7-18446744073709551615");
    // Unknown or malformed arguments stay as written.
    EXPECT_STREQ(*FString::Format("{2} {x} {0", {FString("a")}), "{2} {x} {0");
    // The first brace starts no valid argument, so it is copied, and the second one opens "{0}".
    EXPECT_STREQ(*FString::Format("{{0}", {FString("a")}), "{a");
}

namespace
{
// A minimal map with the shape of TMap's iteration, for the named Format.
struct FNamedArg
{
    // The named Format sees only these public members of an element, so their names must stay
    // those of a map's pair.
    FString Key;
    FStringFormatArg Value;
};
}

TEST(FString, FormatFillsNamedArguments)
{
    const std::vector<FNamedArg> Args = {{FString("Name"), FStringFormatArg("Gnome")}, {FString("Count"), FStringFormatArg(2)}};
    // Argument names are matched without case, so "{name}" finds "Name".
    EXPECT_STREQ(*FString::Format("{name} x{Count} {Missing}", Args), "Gnome x2 {Missing}");

    FStringFormatNamedArguments Map;
    Map.Add(FString("Slot"), FStringFormatArg(FString("AutoSave")));
    Map.Add(FString("Index"), FStringFormatArg(2));
    EXPECT_STREQ(*FString::Format("{Slot}_{index}", Map), "AutoSave_2");
}

TEST(FString, PrintfAppendfAndJoin)
{
    const FString Long(300, 'x');
    // Two runs of 300 and the bar make 601, so output cut to a small fixed buffer would fail.
    EXPECT_EQ(FString::Printf("%s|%s", *Long, *Long).Len(), 601);
    FString S("n=");
    S.Appendf("%d/%s", 5, "7");
    EXPECT_STREQ(*S, "n=5/7");
    const TArray<FString> Parts = {FString("a"), FString("b"), FString("c")};
    EXPECT_STREQ(*FString::Join(Parts, ", "), "a, b, c");
    EXPECT_STREQ(*FString::Join(TArray<FString>(), ", "), "");
    const std::vector<const char*> Raw = {"x", "y"};
    EXPECT_STREQ(*FString::Join(Raw, "+"), "x+y");
    EXPECT_STREQ(*FString::FromInt(-42), "-42");
    EXPECT_STREQ(*(FString("dir") / "file.json"), "dir/file.json");
    // Joining leaves exactly one '/', whether neither side has one or both do.
    EXPECT_STREQ(*(FString("dir/") / FString("/file")), "dir/file");
}

TEST(FString, CharArrayCountsTheTerminator)
{
    FString S("abc");
    EXPECT_EQ(S.GetCharArray().Num(), 4);
    // An empty string has an empty array, without even a terminator, so its count is 0 and not 1.
    EXPECT_EQ(FString().GetCharArray().Num(), 0);
    // The array is the string's own storage: writing to it changes the string, and the final '\0'
    // must be kept.
    S.GetCharArray()[0] = 'X';
    EXPECT_STREQ(*S, "Xbc");
    EXPECT_EQ(S.GetCharArray().GetData()[3], '\0');
}

TEST(FString, WildcardMatching)
{
    // A pattern must cover the whole name, so "save_" fails where "save*" matches. '?' takes
    // exactly one character and '*' any run, even an empty one: in "*_?.*" the parts are "Save",
    // "1" and "json".
    const std::pair<const char*, bool> Cases[] = {
        {"*.json", true}, {"save*", true}, {"SAVE_?.json", true}, {"*_?.*", true},
        {"*.txt", false}, {"save_", false}, {"s*e*j*n", true}, {"", false},
    };
    const FString Name("Save_1.json");
    for (const auto& [Pattern, bWant] : Cases) EXPECT_EQ(Name.MatchesWildcard(Pattern), bWant) << Pattern;
    EXPECT_FALSE(Name.MatchesWildcard("save*", ESearchCase::CaseSensitive));
    EXPECT_TRUE(FString().MatchesWildcard("*"));
}

TEST(FCString, ComparesAndParsesAsTheCLibrary)
{
    EXPECT_EQ(FCString::Stricmp("Hello", "hELLO"), 0);
    EXPECT_LT(FCString::Stricmp("abc", "ABD"), 0);
    // The first three characters are equal without case, so the fourth, 'z' against 'A', decides.
    // A limit of 3 stops before it.
    EXPECT_GT(FCString::Strnicmp("abcz", "ABCA", 4), 0);
    EXPECT_EQ(FCString::Strnicmp("abcz", "ABCA", 3), 0);
    EXPECT_EQ(FCString::Stricmp(nullptr, ""), 0);
    EXPECT_STREQ(FCString::Stristr("Find the NEEDLE here", "needle"), "NEEDLE here");
    const char* Settings = "Threshold=5 Hold=2";
    // "Threshold=5 " takes 12 characters. The "hold" at index 5 is passed over because it is the
    // tail of a longer word.
    EXPECT_EQ(FCString::Strifind(Settings, "hold"), Settings + 12); // whole words only
    EXPECT_EQ(FCString::Strifind(Settings, "old"), nullptr);
    EXPECT_EQ(FCString::Strlen(nullptr), 0);

    EXPECT_EQ(FCString::Atoi("  42abc"), 42);
    EXPECT_EQ(FCString::Atoi("abc"), 0);
    // Too large a number is clamped to the 32-bit maximum instead of wrapping.
    EXPECT_EQ(FCString::Atoi("99999999999"), 2147483647);
    EXPECT_EQ(FCString::Atoi64("-9000000000"), -9000000000LL);
    EXPECT_FLOAT_EQ(FCString::Atof("2.5x"), 2.5f);
    TCHAR* End = nullptr;
    EXPECT_EQ(FCString::Strtoi("0x1F!", &End, 16), 31);
    EXPECT_EQ(*End, '!');
    EXPECT_EQ(FCString::Strtoi64("777", nullptr, 8), 511);
    EXPECT_EQ(FCString::Strtoui64("18446744073709551615", nullptr, 10), 18446744073709551615ULL);

    TCHAR Buffer[4];
    // The size counts the terminator, so 3 characters and a '\0' are written. The C strncpy would
    // fill all four places and leave the buffer unterminated.
    FCString::Strncpy(Buffer, "abcdef", 4);
    EXPECT_STREQ(Buffer, "abc");
    EXPECT_EQ(FCString::Strlen(FCString::Spc(5)), 5);
}

TEST(Lex, ToStringForms)
{
    EXPECT_STREQ(*LexToString(true), "true");
    EXPECT_STREQ(*LexToString(int8(-5)), "-5");
    EXPECT_STREQ(*LexToString(uint64(18446744073709551615ULL)), "18446744073709551615");
    EXPECT_STREQ(*LexToString(1.5f), "1.500000");
    // The sanitized form drops the trailing zeros that LexToString keeps.
    EXPECT_STREQ(*LexToSanitizedString(1.5), "1.5");
    EXPECT_STREQ(*LexToString(FName("Tag_2")), "Tag_2");
    EXPECT_STREQ(*LexToString(FString("s")), "s");
}

TEST(Lex, TryParseIsStrictAndRangeChecked)
{
    int32 I = 7;
    EXPECT_TRUE(LexTryParseString(I, "-12"));
    EXPECT_EQ(I, -12);
    EXPECT_TRUE(LexTryParseString(I, "3.9")); // the fraction is dropped
    EXPECT_EQ(I, 3);
    // The whole text must be a number in range: 2147483648 is one above the maximum. A fraction is
    // allowed only after a digit, so ".5" fails although "3.9" passes.
    const char* BadInts[] = {"", " 1", "1 ", "abc", "12abc", "2147483648", ".5", "1e3", "-"};
    for (const char* Text : BadInts)
    {
        // Set again each time so that a failed parse which still wrote to the output would show.
        I = 7;
        EXPECT_FALSE(LexTryParseString(I, Text)) << Text;
        EXPECT_EQ(I, 7) << Text;
    }
    // The minimum has no positive counterpart in 32 bits, so reading the digits as an int32 and
    // negating would overflow.
    EXPECT_TRUE(LexTryParseString(I, "-2147483648"));
    EXPECT_EQ(I, INT32_MIN);
    uint8 U8 = 0;
    // Out-of-range values are refused, not wrapped: 256 would become 0 and -1 would become 255.
    EXPECT_FALSE(LexTryParseString(U8, "256"));
    EXPECT_FALSE(LexTryParseString(U8, "-1"));
    EXPECT_TRUE(LexTryParseString(U8, "255"));
    EXPECT_EQ(U8, 255);
    uint64 U64 = 0;
    EXPECT_TRUE(LexTryParseString(U64, "18446744073709551615"));
    EXPECT_EQ(U64, 18446744073709551615ULL);
    EXPECT_FALSE(LexTryParseString(U64, "18446744073709551616"));
    int64 I64 = 0;
    EXPECT_TRUE(LexTryParseString(I64, "-9223372036854775808"));
    EXPECT_EQ(I64, INT64_MIN);

    double D = 0;
    EXPECT_TRUE(LexTryParseString(D, "1.25e2"));
    EXPECT_DOUBLE_EQ(D, 125.0);
    // Unlike the integer form, the floating-point form accepts a point with no digit before it.
    EXPECT_TRUE(LexTryParseString(D, "-.5"));
    EXPECT_DOUBLE_EQ(D, -0.5);
    // Stricter than the C strtod, which would take "inf", "nan" and "0x10" and stop quietly at the
    // 'f' of "1.5f".
    const char* BadFloats[] = {"inf", "nan", "0x10", "1e", "1.5f", " 2", ""};
    for (const char* Text : BadFloats) EXPECT_FALSE(LexTryParseString(D, Text)) << Text;

    bool B = false;
    EXPECT_TRUE(LexTryParseString(B, "Yes"));
    EXPECT_TRUE(B);
    EXPECT_TRUE(LexTryParseString(B, "0"));
    EXPECT_FALSE(B);
    // An unknown word is an error here, whereas ToBool turns it into false.
    EXPECT_FALSE(LexTryParseString(B, "perhaps"));
}

TEST(Lex, FromStringIsLenient)
{
    int32 I = 1;
    LexFromString(I, "12abc");
    EXPECT_EQ(I, 12);
    // With no digits to read the output becomes 0; it does not keep the 12.
    LexFromString(I, "nothing");
    EXPECT_EQ(I, 0);
    uint8 U = 0;
    LexFromString(U, "300");
    // 300 is clamped to 255; plain narrowing would give 44.
    EXPECT_EQ(U, 255);
    float F = 0;
    LexFromString(F, FString("0.25"));
    EXPECT_FLOAT_EQ(F, 0.25f);
    bool B = false;
    LexFromString(B, "on");
    EXPECT_TRUE(B);
    FName N;
    LexFromString(N, "Item_1");
    EXPECT_EQ(N, FName("item_1"));
}

TEST(StringConv, RoundTripsAndReplacesMalformedInput)
{
    const FString Text("G\xC3\xA4nse \xF0\x9F\x90\xA6"); // "Gänse" and a bird (outside the 16-bit range)
    const std::u16string Wide = StringConv::Utf8ToUtf16(Text);
    // Six characters of one unit each and a surrogate pair make 8, against 7 code points in
    // UTF-32.
    EXPECT_EQ(Wide.size(), 8u); // the bird takes two units
    EXPECT_TRUE(StringConv::Utf16ToUtf8(Wide).Equals(Text));
    EXPECT_EQ(StringConv::Utf8ToUtf32(Text).size(), 7u);
    EXPECT_TRUE(StringConv::Utf32ToUtf8(StringConv::Utf8ToUtf32(Text)).Equals(Text));
    EXPECT_EQ(StringConv::CountCodePoints(Text), 7);
    EXPECT_TRUE(StringConv::HasNonAscii(Text));
    EXPECT_FALSE(StringConv::HasNonAscii(FString("plain")));

    // A cut sequence, a stray continuation byte, an overlong form and a lone surrogate.
    EXPECT_EQ(StringConv::Utf8ToUtf32(FString("a\xC3")), std::u32string(U"a\uFFFD"));
    // Only the bad byte is replaced, and decoding goes on with the 'z' after it.
    EXPECT_EQ(StringConv::Utf8ToUtf32(FString("\x80z")), std::u32string(U"\uFFFDz"));
    // C0 AF is a two-byte spelling of '/', which UTF-8 forbids, and each of its bytes gives one
    // replacement character.
    EXPECT_EQ(StringConv::Utf8ToUtf32(FString("\xC0\xAF")), std::u32string(U"\uFFFD\uFFFD"));
    // The closing 0 is needed because the string constructor below reads up to a terminator.
    const char16_t Lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_STREQ(*StringConv::Utf16ToUtf8(std::u16string(Lone)), "a\xEF\xBF\xBD" "b");

    EXPECT_STREQ(TCHAR_TO_UTF8(*Text), *Text);
    // Get points into a temporary, so the characters are copied into a string within the same
    // expression.
    EXPECT_EQ(std::u16string(StringCast<UTF16CHAR>(*Text).Get()), Wide);
    EXPECT_STREQ(FUTF16ToTCHAR(Wide.c_str()).Get(), *Text);
}

TEST(FString, AppendIntWritesEveryInt64)
{
    struct FCase { int64 Value; const char* Want; };
    const FCase Cases[] = {
        {0, "x0"},
        {-1, "x-1"},
        {1234567890123, "x1234567890123"},
        {std::numeric_limits<int64>::max(), "x9223372036854775807"},
        {std::numeric_limits<int64>::min(), "x-9223372036854775808"},
    };
    for (const FCase& Case : Cases)
    {
        // Made anew for each case because AppendInt adds to the string; the "x" shows that earlier
        // text is kept.
        FString Text(TEXT("x"));
        EXPECT_STREQ(*Text.AppendInt(Case.Value), Case.Want);
    }
    // A number suffix is written back as it was given.
    EXPECT_STREQ(*FName(TEXT("Burrow_1234567")).ToString(), "Burrow_1234567");
}
