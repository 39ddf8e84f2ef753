/*
 * Checks the conversion between reflected data and JSON in both directions. The first test fills
 * one object, exports it, reads the JSON into a second object and compares the two, then repeats
 * the trip as text with a nested struct. The second exports under a property flag and reads values
 * of unexpected kinds. The last runs a table of single values through the per-property reader,
 * with a new object for each row so that no row sees what an earlier one wrote.
 */
#include "ReflectionTestTypes.h"
#include "JsonObjectConverter.h"
#include "Logging/LogCapture.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

#include <gtest/gtest.h>

TEST(JsonObjectConverter, StructsRoundTripByPropertyName)
{
    UTestAllKinds* A = NewObject<UTestAllKinds>();
    A->I32 = -5;
    A->F64 = 2.5;
    A->Color = ETestColor::Blue;
    A->Str = TEXT("text");
    A->IntArray = {1, 2};
    A->NameToInt.Add(TEXT("Key"), 3);
    A->MaybeInt = 4;
    A->Inner.Number = 9;
    A->Inner.Tags = {TEXT("T")};
    A->Instanced.InitializeAs<FTestInner>(A->Inner);
    // The object refers to itself, so an export that wrote out the content of referenced objects
    // in place would never end.
    A->ObjectRef = A;
    // 0x04 is binary 100, so just the third bit is set. The export shows it as the bool bThirdBit,
    // and the import has to rebuild the same byte.
    A->FlagBits = 0x04;
    TSharedRef<FJsonObject> Json = MakeShared<FJsonObject>();
    ASSERT_TRUE(FJsonObjectConverter::UStructToJsonObject(UTestAllKinds::StaticClass(), A, Json));
    // Property names are exported with a lower-case first letter, I32 as i32 and NameToInt as
    // nameToInt. Map keys are data and keep their case, which is why Key below is looked up
    // unchanged.
    EXPECT_EQ(Json->GetNumberField(TEXT("i32")), -5.0);
    EXPECT_EQ(Json->GetStringField(TEXT("color")), FString(TEXT("Blue")));
    EXPECT_TRUE(Json->GetBoolField(TEXT("bThirdBit")));
    EXPECT_EQ(Json->GetObjectField(TEXT("inner"))->GetNumberField(TEXT("number")), 9.0);
    EXPECT_EQ(Json->GetObjectField(TEXT("nameToInt"))->GetNumberField(TEXT("Key")), 3.0);
    // An optional without a value is written as an explicit null, and reading that null leaves
    // MaybeStr unset in the second object.
    EXPECT_TRUE(Json->GetField<EJson::Null>(TEXT("maybeStr"))->IsNull());

    UTestAllKinds* B = NewObject<UTestAllKinds>();
    EXPECT_TRUE(FJsonObjectConverter::JsonObjectToUStruct(Json, UTestAllKinds::StaticClass(), B));
    EXPECT_EQ(B->I32, -5);
    EXPECT_EQ(B->F64, 2.5);
    EXPECT_EQ(B->Color, ETestColor::Blue);
    EXPECT_EQ(B->Str, FString(TEXT("text")));
    EXPECT_EQ(B->IntArray, (TArray<int32>{1, 2}));
    EXPECT_EQ(B->NameToInt.FindRef(TEXT("Key")), 3);
    EXPECT_EQ(B->MaybeInt.Get(0), 4);
    EXPECT_FALSE(B->MaybeStr.IsSet());
    EXPECT_EQ(B->Inner, A->Inner);
    EXPECT_EQ(B->Instanced.Get<FTestInner>(), A->Inner);
    EXPECT_EQ(B->ObjectRef, A);
    EXPECT_EQ(B->FlagBits, 0x04);

    FString Text;
    // The compact form has no spaces or line breaks, so the whole text can be compared. An empty
    // label is still written.
    ASSERT_TRUE(FJsonObjectConverter::UStructToJsonObjectString(A->Inner, Text, 0, 0, 0, false));
    EXPECT_EQ(Text, FString(TEXT("{\"number\":9,\"label\":\"\",\"tags\":[\"T\"]}")));
    FTestInner Parsed;
    EXPECT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(Text, &Parsed));
    EXPECT_EQ(Parsed, A->Inner);
}

TEST(JsonObjectConverter, FiltersAndBadValues)
{
    FTestInner Inner;
    Inner.Number = 1;
    Inner.Label = TEXT("keep");
    // Just the properties that carry CPF_SaveGame are exported: number is there, tags is left out
    // altogether.
    TSharedPtr<FJsonObject> Saved = FJsonObjectConverter::UStructToJsonObject(Inner, CPF_SaveGame);
    ASSERT_TRUE(Saved);
    EXPECT_TRUE(Saved->HasField(TEXT("number")));
    EXPECT_FALSE(Saved->HasField(TEXT("tags")));
    TSharedRef<FJsonObject> Bad = MakeShared<FJsonObject>();
    // The key is capitalised here, while the export writes number; the reader accepts both. The
    // text 12 is converted to the integer.
    Bad->SetStringField(TEXT("Number"), TEXT("12"));
    Bad->SetNumberField(TEXT("Tags"), 3);
    FTestInner Out;
    Out.Label = TEXT("unchanged");
    // One bad field makes the result false but undoes nothing: Number has become 12 although Tags
    // was refused, and Label, absent from the JSON, is untouched.
    EXPECT_FALSE(FJsonObjectConverter::JsonObjectToUStruct(Bad, &Out));
    EXPECT_EQ(Out.Number, 12);
    EXPECT_EQ(Out.Label, FString(TEXT("unchanged")));
}

// A JSON value the property cannot hold is refused with a warning naming the property and the value,
// and the property keeps what it held: never wrapped (int8 300 became 44), clamped or made infinite.
// The limits themselves, and every enumerator, are taken.
TEST(JsonObjectConverter, AValueThePropertyCannotHoldIsRefused)
{
    struct FCase
    {
        const TCHAR* Property;
        // Raw JSON text, so a row can tell the number 70000 from the quoted string 70000.
        const char* Json;
        bool bAccepted;
        // The property's value as text after the read; for a refused row this is the value a new
        // object starts with.
        const TCHAR* Exported;
    };
    // 3e9 is above the int32 limit of 2147483647. 1e19 is above the int64 limit of about 9.22e18
    // but below the uint64 limit of about 1.84e19, so U64 must not be read through a signed
    // integer.
    const FCase Cases[] = {
        {TEXT("I8"), "300", false, TEXT("0")},
        {TEXT("I8"), "-129", false, TEXT("0")},
        {TEXT("I8"), "-128", true, TEXT("-128")},
        {TEXT("U8"), "-1", false, TEXT("0")},
        {TEXT("U8"), "255", true, TEXT("255")},
        {TEXT("I32"), "3e9", false, TEXT("0")},
        {TEXT("I32"), "1e30", false, TEXT("0")},
        {TEXT("I32"), "-2147483648", true, TEXT("-2147483648")},
        {TEXT("I64"), "1e30", false, TEXT("0")},
        {TEXT("U16"), "\"70000\"", false, TEXT("0")},
        {TEXT("U16"), "\"65535\"", true, TEXT("65535")},
        {TEXT("U64"), "1e19", true, TEXT("10000000000000000000")},
        {TEXT("U64"), "-1", false, TEXT("0")},
        {TEXT("F32"), "1e39", false, TEXT("0.0")},
        {TEXT("F32"), "-3.0e38", true, TEXT("-3e+38")},
        {TEXT("F64"), "1e300", true, TEXT("1e+300")},
        {TEXT("Color"), "7", false, TEXT("Red")},
        {TEXT("Color"), "300", false, TEXT("Red")},
        {TEXT("Color"), "5", true, TEXT("Blue")},
        {TEXT("Color"), "\"Green\"", true, TEXT("Green")},
        {TEXT("Color"), "\"Purple\"", false, TEXT("Red")},
        {TEXT("PlainByte"), "7", false, TEXT("TP_First")},
        {TEXT("PlainByte"), "1", true, TEXT("TP_Second")},
    };
    for (const FCase& Case : Cases)
    {
        UTestAllKinds* Fresh = NewObject<UTestAllKinds>();
        FProperty* Property = Fresh->GetClass()->FindPropertyByName(FName(Case.Property));
        ASSERT_NE(Property, nullptr) << Case.Property;
        TSharedPtr<FJsonObject> Document;
        const FString Text = FString::Printf(TEXT("{\"v\": %s}"), Case.Json);
        ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Document)) << Case.Json;
        // Capturing starts after the text is parsed, so the check below sees just what the
        // conversion logs.
        FLogCapture Capture;
        const bool bRead =
            FJsonObjectConverter::JsonValueToUProperty(Document->TryGetField(TEXT("v")), Property, Property->ContainerPtrToValuePtr<void>(Fresh));
        EXPECT_EQ(bRead, Case.bAccepted) << Case.Property << " " << Case.Json;
        // Works both ways: a refused value must produce a warning with the property's name, and an
        // accepted one must not.
        EXPECT_EQ(Capture.Contains(Property->GetName(), ELogVerbosity::Warning), !Case.bAccepted) << Case.Property << " " << Case.Json;
        FString Exported;
        // Export as text lets one string comparison serve integers, floats and enums alike.
        Property->ExportText_InContainer(0, Exported, Fresh, nullptr, Fresh, PPF_None);
        EXPECT_EQ(Exported, FString(Case.Exported)) << Case.Property << " " << Case.Json;
    }
}
