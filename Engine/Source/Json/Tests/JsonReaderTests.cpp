/*
 * Feeds text to the reader and checks what is refused, what is accepted and what the resulting
 * values hold. Deserialize has overloads for an object, an array and any value, and the reader
 * object keeps the error message, so tests that need the message hold on to the reader. Malformed
 * input must leave the output empty and a message behind. The later tests cover nesting depth,
 * top-level kinds, duplicate names and integers beyond the precision of a double, often by writing
 * the result back.
 */
#include "JsonTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace JsonTest;

namespace
{
// Text is a std::string so that it can carry NUL bytes, which a plain C string would end at.
struct FMalformedCase
{
    const char* What;
    std::string Text;
};

// Creates the reader as a local so that its message can be fetched after Deserialize has run. The
// message is stored on success as well.
bool ReadAny(const std::string& Text, TSharedPtr<FJsonValue>& OutValue, FString& OutError)
{
    const auto Reader = TJsonReaderFactory<>::Create(FString(Text));
    const bool bRead = FJsonSerializer::Deserialize(Reader, OutValue);
    OutError = Reader->GetErrorMessage();
    return bRead;
}

// Repeats Open, then the innermost text, then Close. Nested(2, "[", "]") gives [[]], and with
// {"a": as Open and 1 innermost it gives {"a":{"a":1}}.
std::string Nested(int32 Depth, const char* Open, const char* Close, const char* Innermost = "")
{
    std::string Text;
    for (int32 I = 0; I < Depth; ++I) Text += Open;
    Text += Innermost;
    for (int32 I = 0; I < Depth; ++I) Text += Close;
    return Text;
}
}

TEST(JsonReader, MalformedTextIsRefusedWithAMessage)
{
    // Cases with a NUL byte pass the length explicitly, as the constructor would otherwise stop at
    // the NUL: "[1,\0 2]" is 7 bytes. Change the length along with the text.
    const FMalformedCase Cases[] = {
        {"empty", ""},
        {"only spaces", "  \n\t "},
        {"truncated object", R"({"a":1)"},
        {"truncated string", R"({"a":"abc)"},
        {"truncated name", R"({"a)"},
        {"missing value", R"({"a":})"},
        {"missing colon", R"({"a" 1})"},
        {"trailing comma in object", R"({"a":1,})"},
        {"trailing comma in array", "[1,2,]"},
        {"unquoted name", "{a:1}"},
        {"single quotes", "{'a':1}"},
        {"text after the value", R"({"a":1} x)"},
        {"two values", "{} {}"},
        {"comment", "{} // note"},
        {"bare word", "nope"},
        {"capital literal", "[True]"},
        {"NaN literal", "[NaN]"},
        {"leading zero", "[01]"},
        {"leading plus", "[+1]"},
        {"hex number", "[0x10]"},
        {"lone minus", "[-]"},
        {"number overflowing a double", "[1e400]"},
        {"control character in string", std::string("[\"a\x01" "b\"]")},
        {"raw line break in string", "[\"a\nb\"]"},
        {"bad escape", R"(["\q"])"},
        {"short unicode escape", R"(["\u12"])"},
        {"lone high surrogate", R"(["\ud800"])"},
        {"lone low surrogate", R"(["\udc00x"])"},
        {"invalid UTF-8 byte", "[\"\xFF\"]"},
        {"truncated UTF-8", "[\"\xC3\"]"},
        {"overlong UTF-8", "[\"\xC0\xAF\"]"},
        {"NUL byte outside strings", std::string("[1,\0 2]", 7)},
        {"NUL byte then text after the value", std::string("{\"a\":1}\0garbage", 15)},
        {"NUL byte right after the value", std::string("[1]\0", 4)},
        {"NUL byte inside a string", std::string("[\"a\0b\"]", 7)},
        {"unclosed nesting", "[[[[{\"a\":[{"},
    };
    for (const FMalformedCase& Case : Cases)
    {
        TSharedPtr<FJsonValue> Value;
        FString Error;
        EXPECT_FALSE(ReadAny(Case.Text, Value, Error)) << Case.What;
        // Value is new for each case, so this shows that nothing parsed before the error, such as
        // the 1 in {"a":1, is handed out.
        EXPECT_FALSE(Value) << Case.What;
        EXPECT_FALSE(Error.IsEmpty()) << Case.What;

        TSharedPtr<FJsonObject> Object;
        // The same text through the overload for objects, which must refuse it too and leave its
        // output empty.
        EXPECT_FALSE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString(Case.Text)), Object)) << Case.What;
        EXPECT_FALSE(Object) << Case.What;
    }
}

TEST(JsonReader, ErrorMessageTellsWhere)
{
    TSharedPtr<FJsonValue> Value;
    FString Error;
    ASSERT_FALSE(ReadAny("{\n\"a\": tru}", Value, Error));
    // The bad literal tru stands behind the line break, so the message has to count lines from 1
    // and name the second.
    EXPECT_TRUE(Error.Contains(TEXT("line 2"), ESearchCase::CaseSensitive)) << *Error;
    EXPECT_FALSE(Error.StartsWith(TEXT("["))) << *Error;
}

TEST(JsonReader, NestingIsLimited)
{
    TSharedPtr<FJsonValue> Value;
    FString Error;
    // The limit is inclusive: exactly JsonMaxNestingDepth levels are accepted, for arrays and for
    // objects. The objects need the innermost 1, because {"a":} would fail for another reason.
    EXPECT_TRUE(ReadAny(Nested(JsonMaxNestingDepth, "[", "]"), Value, Error)) << *Error;
    EXPECT_TRUE(ReadAny(Nested(JsonMaxNestingDepth, "{\"a\":", "}", "1"), Value, Error)) << *Error;

    EXPECT_FALSE(ReadAny(Nested(JsonMaxNestingDepth + 1, "[", "]"), Value, Error));
    // The message spells out the number, so changing JsonMaxNestingDepth means changing this text.
    EXPECT_TRUE(Error.Contains(TEXT("nesting deeper than 512"))) << *Error;

    // A hostile file: far deeper than any stack would survive if it were followed.
    EXPECT_FALSE(ReadAny(Nested(1000000, "[", "]"), Value, Error));
    // Without closing brackets the text is also incomplete, so the reader must refuse it without
    // first descending through a million levels.
    EXPECT_FALSE(ReadAny(std::string(1000000, '['), Value, Error));
    EXPECT_FALSE(ReadAny(Nested(200000, "{\"a\":", "}", "1"), Value, Error));
}

TEST(JsonReader, TopLevelKindMustMatch)
{
    TSharedPtr<FJsonObject> Object;
    // Well-formed JSON of the wrong kind. The reader is kept in a variable because the message is
    // read from it afterwards.
    const auto ArrayReader = TJsonReaderFactory<>::Create(TEXT("[1,2]"));
    EXPECT_FALSE(FJsonSerializer::Deserialize(ArrayReader, Object));
    EXPECT_EQ(ArrayReader->GetErrorMessage().ToStdString(), "expected a JSON object at the top level, found Array");
    EXPECT_FALSE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("\"text\"")), Object));
    // The literal null is a value of its own and does not count as an empty object.
    EXPECT_FALSE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("null")), Object));

    TArray<TSharedPtr<FJsonValue>> Array;
    EXPECT_FALSE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("{}")), Array));
    ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT(" [1, \"a\", null] ")), Array));
    ASSERT_EQ(Array.Num(), 3);
    // A null element is stored as a value of type Null, so it can be dereferenced like the others.
    EXPECT_EQ(Array[2]->Type, EJson::Null);

    TSharedPtr<FJsonValue> Value;
    // With the overload for any value a bare number is a complete document.
    ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("42")), Value));
    EXPECT_EQ(Value->AsNumber(), 42.0);
}

TEST(JsonReader, ValuesOfEveryKind)
{
    const TSharedPtr<FJsonObject> Object = ReadObject(
        TEXT(R"( { "s" : "x\u00e9\ud83c\udf32\"" , "n" : -12.5e1, "t" : true, "f" : false, "z" : null, "a" : [ ], "o" : { } } )"));
    ASSERT_TRUE(Object);
    EXPECT_EQ(Object->GetStringField(TEXT("s")).ToStdString(), "x\xC3\xA9\xF0\x9F\x8C\xB2\"");
    EXPECT_EQ(Object->GetNumberField(TEXT("n")), -125.0);
    EXPECT_TRUE(Object->GetBoolField(TEXT("t")));
    // Checks the kind, because GetBoolField would answer false for a missing field as well.
    EXPECT_TRUE(Object->HasTypedField<EJson::Boolean>(TEXT("f")));
    EXPECT_TRUE(Object->HasTypedField<EJson::Null>(TEXT("z")));
    EXPECT_TRUE(Object->HasTypedField<EJson::Array>(TEXT("a")));
    EXPECT_TRUE(Object->GetObjectField(TEXT("o"))->Values.IsEmpty());
}

TEST(JsonReader, ByteOrderMarkIsSkipped)
{
    // EF BB BF is the UTF-8 byte order mark, accepted in front of the value.
    const TSharedPtr<FJsonObject> Object = ReadObject(FString("\xEF\xBB\xBF{\"a\":1}"));
    ASSERT_TRUE(Object);
    EXPECT_EQ(Object->GetIntegerField(TEXT("a")), 1);
}

TEST(JsonReader, LaterDuplicateReplacesEarlierInItsFirstPosition)
{
    // The second a puts 3 in the first place, and B replaces b because names ignore case, so four
    // members in the text become two.
    const TSharedPtr<FJsonObject> Object = ReadObject(TEXT(R"({"a":1,"b":2,"a":3,"B":4})"));
    ASSERT_TRUE(Object);
    EXPECT_EQ(Object->Values.Num(), 2);
    EXPECT_EQ(WriteCompact(Object), R"({"a":3,"B":4})");
}

TEST(JsonReader, LargeIntegersKeepTheirDigitsUntilWritten)
{
    const TSharedPtr<FJsonObject> Object = ReadObject(
        TEXT(R"({"big":9007199254740993,"max":18446744073709551615,"min":-9223372036854775808,"huge":123456789012345678901234})"));
    ASSERT_TRUE(Object);

    int64 Big = 0;
    ASSERT_TRUE(Object->TryGetNumberField(TEXT("big"), Big));
    // 9007199254740993 is 2^53 + 1, which a double cannot hold. Read as int64 or as a string it
    // keeps its last digit, while as a double it becomes 9007199254740992.
    EXPECT_EQ(Big, 9007199254740993);
    EXPECT_EQ(Object->GetNumberField(TEXT("big")), 9007199254740992.0);
    EXPECT_EQ(Object->GetStringField(TEXT("big")).ToStdString(), "9007199254740993");

    uint64 Max = 0;
    ASSERT_TRUE(Object->TryGetNumberField(TEXT("max"), Max));
    EXPECT_EQ(Max, std::numeric_limits<uint64>::max());
    int64 MaxAsSigned = 0;
    // 2^64 - 1 fits uint64 but not int64, and the call must fail rather than wrap to -1.
    EXPECT_FALSE(Object->TryGetNumberField(TEXT("max"), MaxAsSigned)) << "does not fit";

    int64 Min = 0;
    ASSERT_TRUE(Object->TryGetNumberField(TEXT("min"), Min));
    // -2^63 has no positive counterpart in int64, so a reader that parses the digits first and
    // negates afterwards would have trouble with it.
    EXPECT_EQ(Min, std::numeric_limits<int64>::min());

    // Beyond 64 bits the number is only a double.
    EXPECT_EQ(Object->GetNumberField(TEXT("huge")), 123456789012345678901234.0);
    int64 Huge = 0;
    // With 24 digits the value is about 1.2e23, far above the 64-bit limit of about 1.8e19.
    EXPECT_FALSE(Object->TryGetNumberField(TEXT("huge"), Huge));

    // Written, the integers keep their digits; beyond 64 bits the number is written as its double.
    EXPECT_EQ(WriteCompact(Object),
              R"({"big":9007199254740993,"max":18446744073709551615,"min":-9223372036854775808,"huge":1.2345678901234569e+23})");
}

TEST(JsonReader, RepeatedTextsSmallNumbersAndConstantsReadBackAsWritten)
{
    // Records that repeat texts under one name, change them and come back to them; numbers around
    // the edges of the small integers; an integral number written with a fraction.
    const TCHAR* Text = TEXT(R"({"r1":{"P":"x","n":5,"t":true,"z":null},"r2":{"P":"x","n":5.0,"f":false},"r3":{"P":"y","n":1023},)"
                             R"("r4":{"P":"x","n":-128,"Q":"x"},"r5":{"P":"x","n":-129,"m":1024,"a":["x","x",1,1]}})");
    const TSharedPtr<FJsonObject> Object = ReadObject(Text);
    ASSERT_TRUE(Object);
    // The same text as read, except that 5.0 in r2 is written as 5: a whole number does not keep
    // its fraction.
    EXPECT_EQ(WriteCompact(Object), R"({"r1":{"P":"x","n":5,"t":true,"z":null},"r2":{"P":"x","n":5,"f":false},"r3":{"P":"y","n":1023},)"
                                    R"("r4":{"P":"x","n":-128,"Q":"x"},"r5":{"P":"x","n":-129,"m":1024,"a":["x","x",1,1]}})");
    // P goes from x to y and back to x over the records, so a reader that reuses the previous text
    // for a name must notice both changes.
    EXPECT_EQ(Object->GetObjectField(TEXT("r3"))->GetStringField(TEXT("P")).ToStdString(), "y");
    EXPECT_EQ(Object->GetObjectField(TEXT("r4"))->GetStringField(TEXT("P")).ToStdString(), "x");
    int64 Exact = 0;
    EXPECT_TRUE(Object->GetObjectField(TEXT("r1"))->TryGetNumberField(TEXT("n"), Exact));
    EXPECT_EQ(Exact, 5);
    // A container read from one record is its own: changing it leaves the others as they were.
    TArray<TSharedPtr<FJsonValue>>* Elements = nullptr;
    // Ends the test if the member is missing, since the next line dereferences the result of the
    // same lookup.
    ASSERT_TRUE(Object->GetObjectField(TEXT("r5"))->Values.Find(TEXT("a")) != nullptr);
    ASSERT_TRUE((*Object->GetObjectField(TEXT("r5"))->Values.Find(TEXT("a")))->TryGetArray(Elements));
    Elements->Add(Number(2.0));
    // r1 must read as before although an element was added to the array in r5.
    EXPECT_EQ(WriteCompact(Object->GetObjectField(TEXT("r1"))), R"({"P":"x","n":5,"t":true,"z":null})");
}
