/*
 * Exercises the object type and its member container directly, without reading or writing JSON
 * text. The tests go from lookup and ordering through copying and the container's own operations
 * to the typed getters. Two families of getters are told apart: the Get forms answer a default and
 * log when they fail, while the TryGet forms return false and stay silent. Log messages are
 * collected by an FLogCapture that must exist before the calls it observes, and are compared in
 * full and in order.
 */
#include "JsonTestHelpers.h"

#include <gtest/gtest.h>

using namespace JsonTest;

namespace
{
// Returns the stored spellings in member order, so one comparison covers both.
std::vector<std::string> Keys(const FJsonObject& Object)
{
    std::vector<std::string> Result;
    for (const FJsonObjectMember& Member : Object.Values)
    {
        Result.push_back(Member.Key.ToStdString());
    }
    return Result;
}
}

TEST(JsonObject, LookupsIgnoreCase)
{
    FJsonObject Object;
    Object.SetStringField(TEXT("SaveFileName"), TEXT("StagingSave"));
    EXPECT_TRUE(Object.HasField(TEXT("savefilename")));
    EXPECT_TRUE(Object.HasTypedField<EJson::String>(TEXT("SAVEFILENAME")));
    // The name is found, but the value is a string, so asking for another kind must answer no.
    EXPECT_FALSE(Object.HasTypedField<EJson::Number>(TEXT("SaveFileName")));
    EXPECT_EQ(Object.GetStringField(TEXT("saveFILEname")).ToStdString(), "StagingSave");
    EXPECT_TRUE(Object.TryGetField(TEXT("SaveFilename")));
    EXPECT_TRUE(Object.Values.Contains(TEXT("savefilename")));

    Object.RemoveField(TEXT("SAVEFILENAME"));
    EXPECT_TRUE(Object.Values.IsEmpty());
}

TEST(JsonObject, SettingAgainReplacesInPlaceWithTheNewSpelling)
{
    FJsonObject Object;
    Object.SetNumberField(TEXT("a"), 1);
    Object.SetNumberField(TEXT("b"), 2);
    Object.SetNumberField(TEXT("c"), 3);
    // The new value may be of another kind than the old one. The member keeps position 1 and its
    // name becomes B.
    Object.SetStringField(TEXT("B"), TEXT("two"));
    EXPECT_EQ(Keys(Object), (std::vector<std::string>{"a", "B", "c"}));
    EXPECT_EQ(Object.GetStringField(TEXT("b")).ToStdString(), "two");
    EXPECT_EQ(Object.Values.Num(), 3);

    Object.RemoveField(TEXT("a"));
    Object.SetBoolField(TEXT("a"), true);
    Object.SetNumberField(TEXT("d"), 4);
    EXPECT_EQ(Keys(Object), (std::vector<std::string>{"B", "c", "a", "d"}));

    // Copies keep order and lookups, and share the values.
    FJsonObject Copy = Object;
    // The copy holds the same value pointers at first. Setting C swaps the pointer in the copy and
    // does not change the shared value, so Object still reads 3 under the old spelling.
    Copy.SetNumberField(TEXT("C"), 30);
    EXPECT_EQ(Keys(Copy), (std::vector<std::string>{"B", "C", "a", "d"}));
    EXPECT_EQ(Keys(Object), (std::vector<std::string>{"B", "c", "a", "d"}));
    EXPECT_EQ(Object.GetNumberField(TEXT("c")), 3.0);
    EXPECT_EQ(Copy.GetNumberField(TEXT("c")), 30.0);
}

TEST(JsonObject, ValuesMapOperations)
{
    FJsonObjectValues Values;
    Values.Add(TEXT("x"), Number(1));
    // A new name gets an empty pointer, and the returned reference is the slot itself, so the
    // assignment below fills the member. It is used before any other change to the container.
    TSharedPtr<FJsonValue>& Added = Values.FindOrAdd(TEXT("y"));
    EXPECT_FALSE(Added);
    Added = Number(2);
    EXPECT_EQ(Values.FindRef(TEXT("Y"))->AsNumber(), 2.0);
    // FindRef answers with the value pointer and Find with a pointer to the slot; for a missing
    // name both are null.
    EXPECT_EQ(Values.FindRef(TEXT("z")), nullptr);
    EXPECT_EQ(Values.Find(TEXT("z")), nullptr);
    EXPECT_EQ(Values.Remove(TEXT("z")), 0);
    EXPECT_EQ(Values.Remove(TEXT("X")), 1);

    TArray<FString> KeyList;
    // Only y remains, since x was removed under the name X. The return value is the number of
    // names.
    EXPECT_EQ(Values.GetKeys(KeyList), 1);
    EXPECT_EQ(KeyList[0].ToStdString(), "y");

    FJsonObjectValues Moved = std::move(Values);
    EXPECT_EQ(Moved.FindRef(TEXT("y"))->AsNumber(), 2.0);
    Moved.Add(TEXT("w"), Number(3));
    EXPECT_EQ(Moved.Num(), 2);
}

TEST(JsonObject, MissingFieldsLogAndAnswerDefaults)
{
    const FJsonObject Object;
    // Starts collecting here, so the list below holds just the messages of the six calls that
    // follow.
    FLogCapture Capture;
    EXPECT_EQ(Object.GetNumberField(TEXT("Health")), 0.0);
    EXPECT_TRUE(Object.GetStringField(TEXT("Name")).IsEmpty());
    EXPECT_FALSE(Object.GetBoolField(TEXT("Open")));
    EXPECT_TRUE(Object.GetArrayField(TEXT("Tags")).IsEmpty());
    EXPECT_FALSE(Object.GetObjectField(TEXT("Inner")));
    EXPECT_EQ(Object.GetIntegerField(TEXT("Count")), 0);
    // Each call logs twice: a warning that the field is missing, then an error because the Null
    // value used in its place is converted. The six calls give twelve messages in call order, and
    // the wording is compared exactly.
    EXPECT_EQ(JsonMessages(Capture), (std::vector<std::string>{
                                         "Warning: Field Health was not found.",
                                         "Error: Json Value of type 'Null' used as a 'Number'.",
                                         "Warning: Field Name was not found.",
                                         "Error: Json Value of type 'Null' used as a 'String'.",
                                         "Warning: Field Open was not found.",
                                         "Error: Json Value of type 'Null' used as a 'Boolean'.",
                                         "Warning: Field Tags was not found.",
                                         "Error: Json Value of type 'Null' used as a 'Array'.",
                                         "Warning: Field Inner was not found.",
                                         "Error: Json Value of type 'Null' used as a 'Object'.",
                                         "Warning: Field Count was not found.",
                                         "Error: Json Value of type 'Null' used as a 'Number'.",
                                     }));
}

TEST(JsonObject, FieldsConvertThroughTheirValues)
{
    FJsonObject Object;
    Object.SetStringField(TEXT("Digits"), TEXT("42"));
    Object.SetNumberField(TEXT("Ratio"), 0.5);
    // 3000000000 lies above the int32 maximum of 2147483647 and below the uint32 maximum of
    // 4294967295, so it separates the two conversions below.
    Object.SetNumberField(TEXT("Large"), 3e9);
    Object.SetBoolField(TEXT("Flag"), true);
    Object.SetArrayField(TEXT("Names"), {String(TEXT("A")), Number(2), Bool(false)});
    Object.SetArrayField(TEXT("Mixed"), {String(TEXT("A")), Null()});

    // All conversions from here to the check for an empty list must succeed or fail without a
    // message.
    FLogCapture Capture;
    EXPECT_EQ(Object.GetNumberField(TEXT("Digits")), 42.0);
    EXPECT_EQ(Object.GetIntegerField(TEXT("Digits")), 42);
    // Numbers and booleans convert to the text they have in JSON.
    EXPECT_EQ(Object.GetStringField(TEXT("Ratio")).ToStdString(), "0.5");
    EXPECT_EQ(Object.GetStringField(TEXT("Flag")).ToStdString(), "true");
    EXPECT_EQ(Object.GetInt64Field(TEXT("Large")), 3000000000);

    int32 Int32 = 0;
    EXPECT_TRUE(Object.TryGetNumberField(TEXT("Digits"), Int32));
    EXPECT_EQ(Int32, 42);
    // Refused rather than cut off to 32 bits; the same field fits the uint32 below.
    EXPECT_FALSE(Object.TryGetNumberField(TEXT("Large"), Int32));
    uint32 UInt32 = 0;
    EXPECT_TRUE(Object.TryGetNumberField(TEXT("Large"), UInt32));
    EXPECT_EQ(UInt32, 3000000000u);
    float Float = 0.0f;
    EXPECT_TRUE(Object.TryGetNumberField(TEXT("Ratio"), Float));
    EXPECT_EQ(Float, 0.5f);
    FString Text;
    // An array has no string form, so a present field of the wrong kind fails just as the missing
    // one does.
    EXPECT_FALSE(Object.TryGetStringField(TEXT("Names"), Text));
    EXPECT_FALSE(Object.TryGetStringField(TEXT("Missing"), Text));
    bool bFlag = false;
    EXPECT_TRUE(Object.TryGetBoolField(TEXT("Flag"), bFlag));
    EXPECT_TRUE(bFlag);

    TArray<FString> Names;
    // Elements are converted one by one, so the number 2 and the value false arrive as text.
    ASSERT_TRUE(Object.TryGetStringArrayField(TEXT("Names"), Names));
    ASSERT_EQ(Names.Num(), 3);
    EXPECT_EQ(Names[1].ToStdString(), "2");
    EXPECT_EQ(Names[2].ToStdString(), "false");
    // The null element has no string form and fails the whole call, although "A" before it would
    // convert. The three names from the previous call must still be there.
    EXPECT_FALSE(Object.TryGetStringArrayField(TEXT("Mixed"), Names));
    EXPECT_EQ(Names.Num(), 3) << "left as it was";

    // On success the pointer is set to the stored array, with no conversion; the string field
    // Digits is not taken for an array.
    const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
    EXPECT_TRUE(Object.TryGetArrayField(TEXT("Names"), Array));
    EXPECT_FALSE(Object.TryGetArrayField(TEXT("Digits"), Array));
    const TSharedPtr<FJsonObject>* Inner = nullptr;
    EXPECT_FALSE(Object.TryGetObjectField(TEXT("Names"), Inner));
    EXPECT_TRUE(JsonMessages(Capture).empty());

    // A number that does not fit the wanted integer.
    EXPECT_EQ(Object.GetIntegerField(TEXT("Large")), 0);
    // GetIntegerField met the same value that TryGetNumberField refused silently. It answers 0 and
    // logs one error, the only message so far in this capture.
    EXPECT_EQ(JsonMessages(Capture),
              (std::vector<std::string>{"Error: Json Value 3000000000 of field Large does not fit a 32-bit integer."}));
}

TEST(JsonObject, TypedFieldOfTheWrongKindWarns)
{
    FJsonObject Object;
    Object.SetStringField(TEXT("Name"), TEXT("Crate"));
    FLogCapture Capture;
    EXPECT_EQ(Object.GetField<EJson::String>(TEXT("Name"))->AsString().ToStdString(), "Crate");
    // A wrong kind yields a value of type Null and not a null pointer, which is why IsNull can be
    // called on the result.
    EXPECT_TRUE(Object.GetField<EJson::Number>(TEXT("Name"))->IsNull());
    EXPECT_EQ(JsonMessages(Capture), (std::vector<std::string>{"Warning: Field Name is of the wrong type."}));

    // The name is stored with an empty pointer. HasField looks for a value and says no, while
    // Contains looks for the name and says yes.
    Object.SetField(TEXT("Empty"), nullptr);
    EXPECT_FALSE(Object.HasField(TEXT("Empty"))) << "a member without a value is no field";
    EXPECT_TRUE(Object.Values.Contains(TEXT("Empty")));
}
