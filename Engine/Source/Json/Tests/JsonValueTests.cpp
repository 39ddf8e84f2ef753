/*
 * Pins down how JSON values convert between kinds, when a conversion logs an error, and what
 * counts as equal. The As reads answer a default and log when the kinds don't fit, while the
 * TryGet reads report the same failure through their result and stay silent. Tests that check
 * messages make their FLogCapture before the reads and inspect it after them, so the order of the
 * reads is part of the expectation.
 */
#include "JsonTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace JsonTest;

TEST(JsonValue, ScalarsConvertAsTheEngineDoes)
{
    FLogCapture Capture;

    EXPECT_EQ(Number(3)->AsString().ToStdString(), "3");
    EXPECT_EQ(Number(-1)->AsString().ToStdString(), "-1");
    // AsString gives the short form, while the writer gives 0.10000000000000001 for the same
    // double. The two texts are separate contracts.
    EXPECT_EQ(Number(0.1)->AsString().ToStdString(), "0.1");
    EXPECT_EQ(Number(1e20)->AsString().ToStdString(), "1e+20");
    EXPECT_EQ(Number(2.5)->AsString().ToStdString(), "2.5");
    EXPECT_EQ(Bool(true)->AsString().ToStdString(), "true");
    EXPECT_EQ(Bool(false)->AsString().ToStdString(), "false");

    EXPECT_EQ(String(TEXT("42"))->AsNumber(), 42.0);
    EXPECT_EQ(String(TEXT("-3.5"))->AsNumber(), -3.5);
    // A leading plus and a missing digit before the point are both accepted as numeric text.
    EXPECT_EQ(String(TEXT("+.25"))->AsNumber(), 0.25);
    EXPECT_EQ(Bool(true)->AsNumber(), 1.0);
    EXPECT_EQ(Bool(false)->AsNumber(), 0.0);

    EXPECT_TRUE(Number(2)->AsBool());
    EXPECT_FALSE(Number(0)->AsBool());
    EXPECT_TRUE(String(TEXT("True"))->AsBool());
    EXPECT_TRUE(String(TEXT("yes"))->AsBool());
    EXPECT_TRUE(String(TEXT("1"))->AsBool());
    EXPECT_FALSE(String(TEXT("false"))->AsBool());
    EXPECT_FALSE(String(TEXT("0"))->AsBool());
    // An unknown word reads as false without a message, unlike text that is no number, which logs
    // when read with AsNumber.
    EXPECT_FALSE(String(TEXT("maybe"))->AsBool());

    EXPECT_TRUE(JsonMessages(Capture).empty()) << "every one of these is a conversion";
}

TEST(JsonValue, NoConversionLogsAndAnswersTheDefault)
{
    // The qualification is needed: the variable being declared already hides the helper function
    // of the same name inside its own initializer.
    const TSharedPtr<FJsonValue> Array = JsonTest::Array({Number(1)});
    auto Inner = std::make_shared<FJsonObject>();
    const TSharedPtr<FJsonValue> Obj = Object(Inner);

    FLogCapture Capture;
    // The nine reads from here to the Null string fail one by one, and the expected list below
    // follows their order. Moving or adding a read means changing that list at the same place.
    EXPECT_EQ(String(TEXT("abc"))->AsNumber(), 0.0);
    EXPECT_EQ(String(TEXT("1e5"))->AsNumber(), 0.0) << "the engine's numeric text has no exponent";
    EXPECT_EQ(String(TEXT(" 7"))->AsNumber(), 0.0);
    EXPECT_EQ(Null()->AsNumber(), 0.0);
    EXPECT_TRUE(Array->AsString().IsEmpty());
    EXPECT_FALSE(Obj->AsBool());
    EXPECT_TRUE(Number(1)->AsArray().IsEmpty());
    EXPECT_FALSE(String(TEXT("{}"))->AsObject());
    EXPECT_EQ(Null()->AsString().ToStdString(), "");
    // This read and the next ask for the kind the value has, so they add no message to the list.
    EXPECT_EQ(Array->AsArray().Num(), 1);
    // Pointers are compared here: the value hands back the very object it was built with, not an
    // equal copy.
    EXPECT_EQ(Obj->AsObject(), Inner);

    EXPECT_EQ(JsonMessages(Capture), (std::vector<std::string>{
                                         "Error: Json Value of type 'String' used as a 'Number'.",
                                         "Error: Json Value of type 'String' used as a 'Number'.",
                                         "Error: Json Value of type 'String' used as a 'Number'.",
                                         "Error: Json Value of type 'Null' used as a 'Number'.",
                                         "Error: Json Value of type 'Array' used as a 'String'.",
                                         "Error: Json Value of type 'Object' used as a 'Boolean'.",
                                         "Error: Json Value of type 'Number' used as a 'Array'.",
                                         "Error: Json Value of type 'String' used as a 'Object'.",
                                         "Error: Json Value of type 'Null' used as a 'String'.",
                                     }));
}

// Halves round away from zero (2.5 gives 3, -2.5 gives -3), and the range applies to the rounded
// result. So 255.4 fits a uint8 as 255 but 255.5 becomes 256 and is refused, -0.4 fits as 0, and
// 2147483647.6 is refused for int32 because it rounds to 2147483648. Infinity and NaN fit nothing.
TEST(JsonValue, IntegerReadsRoundAndCheckTheRange)
{
    struct FCase
    {
        double Value;
        bool bFitsInt32;
        // Has a meaning only where bFitsInt32 is true; the refused rows hold 0 as a filler.
        int32 AsInt32;
        bool bFitsUInt8;
    };
    const FCase Cases[] = {
        {2.5, true, 3, true},
        {-2.5, true, -3, false},
        {2.4999, true, 2, true},
        {255.4, true, 255, true},
        {255.5, true, 256, false},
        {-0.4, true, 0, true},
        {2147483647.0, true, 2147483647, false},
        {2147483647.6, false, 0, false},
        {-2147483648.0, true, -2147483647 - 1, false},
        {-2147483649.0, false, 0, false},
        {std::numeric_limits<double>::infinity(), false, 0, false},
        {std::nan(""), false, 0, false},
    };
    for (const FCase& Case : Cases)
    {
        int32 Int32 = 0;
        EXPECT_EQ(Number(Case.Value)->TryGetNumber(Int32), Case.bFitsInt32) << Case.Value;
        // The output is compared only after a successful read, so these cases promise nothing
        // about its content after a refusal.
        if (Case.bFitsInt32)
        {
            EXPECT_EQ(Int32, Case.AsInt32) << Case.Value;
        }
        uint8 Byte = 0;
        EXPECT_EQ(Number(Case.Value)->TryGetNumber(Byte), Case.bFitsUInt8) << Case.Value;
    }

    // 64-bit reads stop short of 2^63 and 2^64 instead of overflowing.
    int64 Int64 = 0;
    // 2^63 is exactly a double but one more than the largest int64, and that largest int64 is not
    // a double at all: it would round up to 2^63. A bound check done in doubles therefore has to
    // exclude 2^63 itself.
    EXPECT_FALSE(Number(9223372036854775808.0)->TryGetNumber(Int64));
    EXPECT_TRUE(Number(-9223372036854775808.0)->TryGetNumber(Int64));
    EXPECT_EQ(Int64, std::numeric_limits<int64>::min());
    uint64 UInt64 = 0;
    EXPECT_FALSE(Number(18446744073709551616.0)->TryGetNumber(UInt64));
    // This is 2^64 - 2048, the largest double below 2^64, since doubles in that range lie 2048
    // apart.
    EXPECT_TRUE(Number(18446744073709549568.0)->TryGetNumber(UInt64));
    EXPECT_EQ(UInt64, 18446744073709549568ull);
    EXPECT_FALSE(Number(-1)->TryGetNumber(UInt64));

    // Integer text is read exactly; other numeric text through its double.
    EXPECT_TRUE(String(TEXT("9007199254740993"))->TryGetNumber(Int64));
    // 2^53 + 1 is the first whole number a double can't hold; a detour through double would give
    // 9007199254740992.
    EXPECT_EQ(Int64, 9007199254740993);
    EXPECT_TRUE(String(TEXT("-42"))->TryGetNumber(Int64));
    EXPECT_EQ(Int64, -42);
    EXPECT_TRUE(String(TEXT("41.6"))->TryGetNumber(Int64));
    EXPECT_EQ(Int64, 42);
    EXPECT_FALSE(String(TEXT("42abc"))->TryGetNumber(Int64));
    EXPECT_FALSE(String(TEXT("99999999999999999999"))->TryGetNumber(Int64));
    int32 Int32 = 0;
    // 2^32 has 32 zero low bits, so a read that merely cut it down to int32 would answer 0 and
    // look successful.
    EXPECT_FALSE(String(TEXT("4294967296"))->TryGetNumber(Int32));

    // Numbers built from integers keep them.
    EXPECT_TRUE(FJsonValueNumber(int64(9007199254740993)).TryGetNumber(Int64));
    EXPECT_EQ(Int64, 9007199254740993);
    EXPECT_EQ(FJsonValueNumber(uint64(18446744073709551615ull)).AsString().ToStdString(), "18446744073709551615");
    float Float = 0.0f;
    EXPECT_TRUE(Number(0.1)->TryGetNumber(Float));
    // Losing precision is no reason to refuse: the double 0.1 is narrowed to the nearest float.
    EXPECT_EQ(Float, 0.1f);
}

// Covers mismatches that would log if read with the As functions. The empty capture at the end is
// what sets the two families apart.
TEST(JsonValue, TryGetAnswersFalseWithoutMessages)
{
    FLogCapture Capture;
    FString Text;
    double Value = 0.0;
    bool bValue = false;
    const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
    const TSharedPtr<FJsonObject>* Obj = nullptr;
    EXPECT_FALSE(Null()->TryGetString(Text));
    EXPECT_FALSE(Null()->TryGetNumber(Value));
    EXPECT_FALSE(Null()->TryGetBool(bValue));
    EXPECT_FALSE(String(TEXT("x"))->TryGetNumber(Value));
    EXPECT_FALSE(Number(1)->TryGetArray(Array));
    EXPECT_FALSE(JsonTest::Array({})->TryGetObject(Obj));
    EXPECT_TRUE(Null()->IsNull());
    // An empty string is still a string, so it must not be taken for a missing value.
    EXPECT_FALSE(String(TEXT(""))->IsNull());
    EXPECT_TRUE(JsonMessages(Capture).empty());
}

TEST(JsonValue, CompareEqualIsDeep)
{
    auto A = std::make_shared<FJsonObject>();
    A->SetNumberField(TEXT("n"), 1);
    A->SetArrayField(TEXT("list"), {String(TEXT("x")), Null()});
    auto B = std::make_shared<FJsonObject>();
    // Same content as the first object, but with the fields set in the opposite order and the
    // names in the other letter case.
    B->SetArrayField(TEXT("LIST"), {String(TEXT("x")), Null()});
    B->SetNumberField(TEXT("N"), 1);

    EXPECT_TRUE(FJsonValue::CompareEqual(*Object(A), *Object(B))) << "order and letter case of names do not matter";

    B->SetArrayField(TEXT("list"), {String(TEXT("X")), Null()});
    EXPECT_FALSE(FJsonValue::CompareEqual(*Object(A), *Object(B))) << "string contents compare exactly";

    EXPECT_TRUE(*Number(1) == *Number(1.0));
    EXPECT_FALSE(*Number(1) == *String(TEXT("1"))) << "kinds differ";
    EXPECT_FALSE(*Bool(true) == *Bool(false));
    EXPECT_TRUE(*Null() == *Null());
    // The shorter array is a prefix of the longer one, so comparing just the shared elements would
    // wrongly call them equal.
    EXPECT_FALSE(*JsonTest::Array({Number(1)}) == *JsonTest::Array({Number(1), Number(2)}));
}
