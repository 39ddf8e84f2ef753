/*
 * Checks the exact text the JSON writer produces for numbers, strings and nested values, and that
 * the reader takes this text back. Most tests go through FJsonSerializer with a compact or pretty
 * policy; others drive a writer call by call to check its layout and its reaction to misuse. A
 * writer appends to an FString that the test owns, and success is known only once it is closed.
 * The last tests leave the text aside and check that deeply nested values can be released.
 */
#include "JsonTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

using namespace JsonTest;

namespace
{
using FCompactWriterFactory = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>;
using FPrettyWriterFactory = TJsonWriterFactory<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>;

// Pairs a double with its exact text. The text serves twice: as the expected output and as input
// for reading the value back.
struct FNumberCase
{
    double Value;
    const char* Text;
};

// Holds std::string rather than char pointers because some values contain a zero byte, which would
// end a C string early.
struct FEscapeCase
{
    std::string Value;
    // Includes the surrounding quotes, so it is a complete JSON text that can be parsed as it
    // stands.
    std::string Text;
};
}

// The layout follows "%.17g": plain digits while the decimal exponent is from -4 to 16, otherwise
// exponent form. Thus 1e16 is written with its 17 digits, but 1e17 would need 18 and becomes
// 1e+17. Seventeen significant digits are enough to tell any two doubles apart, at the price of
// texts such as 0.10000000000000001.
TEST(JsonWriter, NumbersUseSeventeenSignificantDigits)
{
    const FNumberCase Cases[] = {
        {3.0, "3"},
        {-1.0, "-1"},
        {65536.0, "65536"},
        {0.0, "0"},
        {-0.0, "-0"},
        {1e20, "1e+20"},
        {1e17, "1e+17"},
        {1e16, "10000000000000000"},
        {0.1, "0.10000000000000001"},
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {1.0 / 3.0, "0.33333333333333331"},
        {1e-7, "9.9999999999999995e-08"},
        {123456789012.0, "123456789012"},
        {9007199254740993.0, "9007199254740992"}, // 2^53 + 1 does not survive as a double
        {-9223372036854775808.0, "-9.2233720368547758e+18"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "4.9406564584124654e-324"},
    };
    for (const FNumberCase& Case : Cases)
    {
        EXPECT_EQ(WriteCompactValue(Number(Case.Value)), Case.Text) << Case.Text;

        // Every form reads back as the same double.
        TSharedPtr<FJsonValue> Back;
        ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString(Case.Text)), Back)) << Case.Text;
        // Since -0.0 == 0.0, this line can't see the sign of zero; the text comparison above
        // covers it.
        EXPECT_EQ(Back->AsNumber(), Case.Value) << Case.Text;
    }
}

// Integers keep every digit from parse to write, beyond what a double holds (2^53), in both layouts;
// numbers with a fraction or an exponent stay doubles.
TEST(JsonWriter, IntegersRoundTripExactly)
{
    // Picks the edges: the largest and smallest int64, the largest uint64, and whole numbers at
    // and just past 2^53, where doubles begin to skip values.
    const char* const Texts[] = {
        "9223372036854775807", "-9223372036854775808", "18446744073709551615", "9007199254740993",
        "-9007199254740993",   "9007199254740992",     "0",                    "-1",
        "123456789012345678",
    };
    for (const char* Text : Texts)
    {
        // Puts the number both in an array and in an object field, so that both ways of writing a
        // value are covered.
        const FString Document = FString::Printf("[%s,{\"N\":%s}]", Text, Text);
        TArray<TSharedPtr<FJsonValue>> Values;
        ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Document), Values)) << Text;
        FString Compact;
        ASSERT_TRUE(FJsonSerializer::Serialize(Values, FCompactWriterFactory::Create(&Compact)));
        EXPECT_EQ(Compact.ToStdString(), Document.ToStdString());
        FString Pretty;
        ASSERT_TRUE(FJsonSerializer::Serialize(Values, FPrettyWriterFactory::Create(&Pretty)));
        // The tab and the ",\n" pin the whole line of the array element, so extra or missing
        // digits on either side would not match.
        EXPECT_NE(Pretty.ToStdString().find(std::string("\t") + Text + ",\n"), std::string::npos) << Pretty.ToStdString();
        EXPECT_NE(Pretty.ToStdString().find(std::string("\"N\": ") + Text), std::string::npos) << Pretty.ToStdString();
    }
    // Built from integers.
    EXPECT_EQ(WriteCompactValue(std::make_shared<FJsonValueNumber>(int64{9223372036854775807})), "9223372036854775807");
    EXPECT_EQ(WriteCompactValue(std::make_shared<FJsonValueNumber>(uint64{9007199254740993u})), "9007199254740993");
    EXPECT_EQ(WriteCompactValue(std::make_shared<FJsonValueNumber>(int32{-42})), "-42");
    // Not integer text: doubles, as before.
    const FNumberCase Doubles[] = {{9007199254740993.0, "9007199254740992"}, {1e19, "1e+19"}, {2.5, "2.5"}};
    // 1e19 would fit a uint64, yet its exponent makes it a double when parsed; kept as an integer
    // it would come out as 10000000000000000000.
    for (const FNumberCase& Case : Doubles)
    {
        TSharedPtr<FJsonValue> Back;
        ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString(Case.Text)), Back));
        EXPECT_EQ(WriteCompactValue(Back), Case.Text);
        EXPECT_EQ(WriteCompactValue(Number(Case.Value)), Case.Text);
    }
}

TEST(JsonWriter, NumbersMatchPrintfAcrossTheirRange)
{
    // Short binary fractions (halves, quarters, tiny powers of two) take a faster path than other
    // values; both must write what "%.17g" writes.
    std::vector<double> Values = {0.25, -0.75, 1234.5, 0.001953125, 9.5367431640625e-07, -3.0517578125e-05, 0.0625, 0.1,
                                  4503599627370495.5, 9007199254740991.0, 1e-5, 0.00048828125, 1.5e-300, 2.5e15};
    // The seed is fixed so that a failure can be repeated.
    std::mt19937_64 Random(20261219);
    for (int32 I = 0; I < 20000; ++I)
    {
        // Shifting by a random 0 to 63 bits spreads the whole numbers over all magnitudes; without
        // it nearly all would be huge.
        const int64 Whole = static_cast<int64>(Random() >> (Random() % 64)) * ((Random() & 1) ? 1 : -1);
        // Dividing by a power of two up to 2^79 yields binary fractions, many of them short: 3
        // with exponent -2 gives 0.75.
        Values.push_back(std::ldexp(static_cast<double>(Whole), -static_cast<int32>(Random() % 80)));
        // Hundredths from -500.00 to 499.99. Most, such as 0.01, have no finite binary form, so
        // they contrast with the line above.
        Values.push_back(static_cast<double>(static_cast<int64>(Random() % 100000) - 50000) / 100.0);
        // Takes random bits as a double, which reaches very large and very small exponents. The
        // copy through memcpy avoids reading an integer object as a double, which the language
        // does not allow.
        const uint64 Bits = Random();
        double Any;
        std::memcpy(&Any, &Bits, sizeof(Any));
        // Infinities and NaN are left out because the writer gives null for them, not printf's
        // text.
        if (std::isfinite(Any)) Values.push_back(Any);
    }
    for (double Value : Values)
    {
        char Want[64];
        std::snprintf(Want, sizeof(Want), "%.17g", Value);
        // ASSERT stops at the first mismatch; with some 60000 values, one broken rule could
        // otherwise flood the output.
        ASSERT_EQ(WriteCompactValue(Number(Value)), Want) << Want;
    }
}

TEST(JsonWriter, NonFiniteNumbersAreWrittenAsNull)
{
    auto Object = std::make_shared<FJsonObject>();
    Object->SetNumberField(TEXT("Inf"), std::numeric_limits<double>::infinity());
    Object->SetNumberField(TEXT("NegInf"), -std::numeric_limits<double>::infinity());
    Object->SetNumberField(TEXT("NaN"), std::nan(""));
    const std::string Text = WriteCompact(Object);
    // JSON has no notation for these values. Writing null keeps the document parseable, but the
    // number itself is not recovered on reading.
    EXPECT_EQ(Text, R"({"Inf":null,"NegInf":null,"NaN":null})");
    ASSERT_TRUE(ReadObject(FString(Text))) << "the text stays readable";
}

TEST(JsonWriter, StringsUseTheJsonEscapes)
{
    const FEscapeCase Cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"a/b", R"("a/b")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
        {std::string("nul\0byte", 8), R"("nul\u0000byte")"},
        {"caf\xC3\xA9 \xE2\x9C\x93", "\"caf\xC3\xA9 \xE2\x9C\x93\""},
        {"", R"("")"},
    };
    for (const FEscapeCase& Case : Cases)
    {
        EXPECT_EQ(WriteCompactValue(String(FString(Case.Value))), Case.Text) << Case.Text;

        TSharedPtr<FJsonValue> Back;
        ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString(Case.Text)), Back)) << Case.Text;
        EXPECT_EQ(Back->AsString().ToStdString(), Case.Value) << Case.Text;
    }
}

TEST(JsonWriter, EscapesAreFoundAtEveryPositionOfLongStrings)
{
    // Long strings are scanned several bytes at a time: each kind of byte, at each position of
    // such a scan and next to its edges, is written as it would be alone.
    struct FPiece
    {
        // Placed between runs of plain letters.
        std::string Bytes;
        // What these bytes become in the output, without quotes.
        std::string Text;
    };
    // Besides the bytes that need an escape, the list holds their direct neighbours: space follows
    // 0x1f, '!' and '#' enclose the quote, '[' and ']' enclose the backslash. A range or
    // comparison that is off by one would change one of them.
    const FPiece Pieces[] = {
        {"\"", R"(\")"}, {"\\", R"(\\)"}, {"\n", R"(\n)"}, {std::string(1, '\0'), R"(\u0000)"}, {"\x1f", R"(\u001f)"},
        {"\x7f", "\x7f"}, {" ", " "}, {"!", "!"}, {"#", "#"}, {"[", "["}, {"]", "]"}, {"~", "~"},
        {"\xC3\xA9", "\xC3\xA9"}, {"\xFF", "\xEF\xBF\xBD"},
    };
    for (const FPiece& Piece : Pieces)
    {
        for (size_t Before = 0; Before <= 17; ++Before)
        {
            // Keeps the plain letters at 19 in total while the piece moves: 0 before and 19 after,
            // up to 17 before and 2 after. There is thus still text behind the piece at each
            // position.
            const size_t After = 19 - Before;
            std::string Value(Before, 'a');
            Value.append(Piece.Bytes).append(After, 'z');
            std::string Want(1, '"');
            Want.append(Before, 'a').append(Piece.Text).append(After, 'z').push_back('"');
            EXPECT_EQ(WriteCompactValue(String(FString(Value))), Want) << "at " << Before << ": " << Piece.Text;
        }
    }
}

TEST(JsonWriter, BytesThatAreNotUtf8BecomeReplacementCharacters)
{
    // The replacement is made per byte here: the overlong pair gives two characters and the three
    // surrogate bytes give three. Literals are split after \xFF because a following "b" would be
    // read as another hex digit.
    const FEscapeCase Cases[] = {
        {"a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},                 // a byte that starts nothing
        {"\xC3", "\"\xEF\xBF\xBD\""},                            // truncated sequence
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},            // overlong form
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}, // surrogate
    };
    for (const FEscapeCase& Case : Cases)
    {
        const std::string Text = WriteCompactValue(String(FString(Case.Value)));
        EXPECT_EQ(Text, Case.Text);
        TSharedPtr<FJsonValue> Back;
        // Only readability is asked for, since the replaced bytes can't be recovered from the
        // text.
        EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString(Text)), Back)) << "the text stays readable";
    }
}

TEST(JsonWriter, WriterCallsBuildCompactText)
{
    // Text already in the target has to survive: the writer appends and does not clear it.
    FString Text = TEXT("kept:");
    // The writer is given the address of Text and fills it during the calls below, so Text has to
    // outlive it.
    const auto Writer = FCompactWriterFactory::Create(&Text);
    Writer->WriteObjectStart();
    // Two arguments mean name and value, as an object needs; the single-argument calls further
    // down add array elements.
    Writer->WriteValue(TEXT("Name"), TEXT("Crate"));
    Writer->WriteValue(TEXT("Count"), 3);
    // The int64 type matters: passed as a double, this number would end in 992.
    Writer->WriteValue(TEXT("Big"), int64(9007199254740993));
    Writer->WriteValue(TEXT("Ratio"), 0.1);
    Writer->WriteValue(TEXT("Half"), 0.5f);
    Writer->WriteValue(TEXT("Open"), true);
    Writer->WriteNull(TEXT("Nothing"));
    Writer->WriteArrayStart(TEXT("Tags"));
    Writer->WriteValue(TEXT("A"));
    Writer->WriteValue(FString(TEXT("B")));
    Writer->WriteObjectStart();
    Writer->WriteObjectEnd();
    Writer->WriteArrayStart();
    Writer->WriteArrayEnd();
    Writer->WriteArrayEnd();
    Writer->WriteObjectStart(TEXT("Inner"));
    Writer->WriteValue(TEXT("X"), uint32(7));
    Writer->WriteObjectEnd();
    Writer->WriteObjectEnd();
    EXPECT_TRUE(Writer->Close());
    EXPECT_EQ(Text.ToStdString(),
              R"(kept:{"Name":"Crate","Count":3,"Big":9007199254740993,"Ratio":0.10000000000000001,"Half":0.5,)"
              R"("Open":true,"Nothing":null,"Tags":["A","B",{},[]],"Inner":{"X":7}})");
}

TEST(JsonWriter, PrettyLayoutIndentsWithTabs)
{
    auto Inner = std::make_shared<FJsonObject>();
    Inner->SetNumberField(TEXT("X"), 1);
    auto Root = std::make_shared<FJsonObject>();
    Root->SetStringField(TEXT("Name"), TEXT("Crate"));
    // Inner sits both in this array and in a field of its own, so the same object is written
    // twice, at two depths.
    Root->SetArrayField(TEXT("Tags"), {String(TEXT("A")), Object(Inner)});
    Root->SetArrayField(TEXT("Empty"), {});
    Root->SetObjectField(TEXT("Inner"), Inner);

    FString Text;
    ASSERT_TRUE(FJsonSerializer::Serialize(Root, FPrettyWriterFactory::Create(&Text)));
    // After a name, an array opens on the same line but an object opens on the next one. An empty
    // array stays on one line as [].
    EXPECT_EQ(Text.ToStdString(),
              "{\n"
              "\t\"Name\": \"Crate\",\n"
              "\t\"Tags\": [\n"
              "\t\t\"A\",\n"
              "\t\t{\n"
              "\t\t\t\"X\": 1\n"
              "\t\t}\n"
              "\t],\n"
              "\t\"Empty\": [],\n"
              "\t\"Inner\":\n"
              "\t{\n"
              "\t\t\"X\": 1\n"
              "\t}\n"
              "}");
    const TSharedPtr<FJsonObject> Back = ReadObject(Text);
    ASSERT_TRUE(Back);
    // Writing the parsed pretty text compactly shows that the layout adds no data and that field
    // order survives the round trip.
    EXPECT_EQ(WriteCompact(Back), R"({"Name":"Crate","Tags":["A",{"X":1}],"Empty":[],"Inner":{"X":1}})");
}

// An error sticks: once a call breaks the structure, later calls can't repair the text and Close
// answers false. Leaving something open, or writing nothing at all, also makes Close fail.
TEST(JsonWriter, MisuseFailsTheWriterWithAnError)
{
    struct FMisuse
    {
        const char* What;
        // A plain function pointer is enough because the lambdas capture nothing; their auto
        // parameter takes its type from this signature.
        void (*Write)(TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>&);
    };
    const FMisuse Cases[] = {
        {"value without a name in an object", [](auto& W) { W.WriteObjectStart(); W.WriteValue(1); W.WriteObjectEnd(); }},
        {"named value in an array", [](auto& W) { W.WriteArrayStart(); W.WriteValue(TEXT("A"), 1); W.WriteArrayEnd(); }},
        {"named value at the top", [](auto& W) { W.WriteValue(TEXT("A"), 1); }},
        {"two top-level values", [](auto& W) { W.WriteValue(1); W.WriteValue(2); }},
        {"mismatched end", [](auto& W) { W.WriteObjectStart(); W.WriteArrayEnd(); }},
        {"end without start", [](auto& W) { W.WriteObjectEnd(); }},
        {"unclosed object", [](auto& W) { W.WriteObjectStart(); }},
        {"nothing written", [](auto& W) {}},
    };
    for (const FMisuse& Case : Cases)
    {
        FLogCapture Capture;
        FString Text;
        const auto Writer = FCompactWriterFactory::Create(&Text);
        Case.Write(*Writer);
        EXPECT_FALSE(Writer->Close()) << Case.What;
    }

    FLogCapture Capture;
    FString Text;
    const auto Writer = FCompactWriterFactory::Create(&Text);
    Writer->WriteObjectStart();
    Writer->WriteValue(1);
    Writer->WriteValue(TEXT("After"), 2); // ignored once failed
    // Neither the failing call nor the one after it adds text, so the output ends where the last
    // good call left it.
    EXPECT_EQ(Text.ToStdString(), "{");
    // One message, read before any Close: the error is logged by the misused call itself, and the
    // ignored call adds none.
    EXPECT_EQ(JsonMessages(Capture),
              (std::vector<std::string>{"Error: JSON writer: a value without a name inside an object; the text is incomplete."}));
}

TEST(JsonWriter, NullValuesAndNullObjectsAreWrittenAsNull)
{
    auto Root = std::make_shared<FJsonObject>();
    // A null pointer stored inside a document is data and becomes null, just as an explicit
    // FJsonValueNull does.
    Root->SetField(TEXT("Value"), nullptr);
    Root->SetObjectField(TEXT("Object"), nullptr);
    Root->SetArrayField(TEXT("List"), {nullptr, Null()});
    EXPECT_EQ(WriteCompact(Root), R"({"Value":null,"Object":null,"List":[null,null]})");

    FString Text;
    // A null root is different: there is no object to write, so the call fails and leaves the
    // target empty.
    EXPECT_FALSE(FJsonSerializer::Serialize(TSharedPtr<FJsonObject>(), FCompactWriterFactory::Create(&Text)));
    EXPECT_TRUE(Text.IsEmpty());
}

namespace
{
// Arrays and objects nested Depth deep, alternating, around a number.
TSharedPtr<FJsonValue> NestedValue(int32 Depth)
{
    // Builds from the inside out with a loop, so depth costs no stack here. Depth 3 gives [1],
    // then {"a":[1]}, then [{"a":[1]}]; depth 0 is the bare number.
    TSharedPtr<FJsonValue> Value = Number(1);
    for (int32 Level = 0; Level < Depth; ++Level)
    {
        if (Level % 2 == 0)
        {
            Value = Array({Value});
        }
        else
        {
            auto Holder = std::make_shared<FJsonObject>();
            Holder->SetField(TEXT("a"), Value);
            Value = Object(Holder);
        }
    }
    return Value;
}
}

// The writer takes what the reader takes: as deep as the reader's limit is written and read back;
// one level more is refused with an error, also for a value built in code far deeper than that.
TEST(JsonWriter, NestingDeeperThanTheReaderTakesIsRefused)
{
    const std::string Deepest = WriteCompactValue(NestedValue(JsonMaxNestingDepth));
    // Without this check the marker text would go to the reader, and the failure would seem to be
    // the reader's.
    ASSERT_NE(Deepest, "<writer not closed>");
    TSharedPtr<FJsonValue> Read;
    EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString(Deepest)), Read));

    for (const int32 Depth : {JsonMaxNestingDepth + 1, 60000})
    {
        FLogCapture Capture;
        EXPECT_EQ(WriteCompactValue(NestedValue(Depth)), "<writer not closed>") << Depth;
        const std::vector<std::string> Messages = JsonMessages(Capture);
        // Exactly one message even at depth 60000: the refusal is not repeated for each level.
        // ASSERT also guards the index on the next line.
        ASSERT_EQ(Messages.size(), 1u) << Depth;
        EXPECT_NE(Messages[0].find("nesting deeper than the reader takes"), std::string::npos) << Depth;
    }
}

// A nested value a thread keeps until its end is let go when the thread's locals go, after the
// ones its first release made (they are destroyed in the reverse order of their making).
TEST(JsonValue, ANestedValueLetGoAtAThreadsEndIsReleasedWhole)
{
    struct FHolder
    {
        TSharedPtr<FJsonValue> Value;
        // Releases the value inside the destructor body, which runs while the thread is destroying
        // its locals.
        ~FHolder() { Value.reset(); }
    };
    // The thread has no expectations of its own; a bad release would show as a crash. Joining
    // waits for its thread_local destructors too, so the kept value is gone before the main thread
    // goes on.
    std::thread([] {
        // Made when control first passes here, so it has to come before the first release below;
        // swapping them would reverse the order of destruction under test.
        thread_local FHolder Kept;
        Kept.Value = NestedValue(64);
        // The first release on this thread, after the holder was made.
        NestedValue(8).reset();
    }).join();
    // The thread's end let go of the kept value; this thread goes on releasing as before.
    TSharedPtr<FJsonValue> Again = NestedValue(64);
    Again.reset();
    EXPECT_FALSE(Again);
}

// A value nested far deeper than any text is let go without running out of stack.
TEST(JsonValues, DeeplyNestedValuesAreDestroyed)
{
    TSharedPtr<FJsonValue> Deep = NestedValue(300000);
    // Watches the outermost value without owning it, so the reset below drops the last reference
    // and starts the whole release.
    TWeakPtr<FJsonValue> Inner = Deep;
    Deep.reset();
    // Confirms that the outermost value is gone. For the levels below it, the test is that the
    // reset returned at all: one nested destructor call per level could exhaust the stack at this
    // depth.
    EXPECT_TRUE(Inner.expired());
}
