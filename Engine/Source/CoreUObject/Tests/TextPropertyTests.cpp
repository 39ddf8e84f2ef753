// Text properties: comparison, the text forms written and read, containers and JSON.

#include "ReflectionTestTypes.h"
#include "JsonObjectConverter.h"

#include <gtest/gtest.h>

namespace
{
// Gives null if the property is missing or is not a text property. The first test asserts that it
// is there; the others use the result directly.
FTextProperty* TextProp()
{
    return CastField<FTextProperty>(UTestAllKinds::StaticClass()->FindPropertyByName(TEXT("Text")));
}

// Passes no default value and no owner, so the result depends on the text and the port flags
// alone.
FString Export(const FText& Value, int32 PortFlags = PPF_None)
{
    FString Out;
    TextProp()->ExportTextItem_Direct(Out, &Value, nullptr, nullptr, PortFlags);
    return Out;
}
}

TEST(TextProperty, IsDeducedAndComparesDisplayStringsExactly)
{
    FTextProperty* P = TextProp();
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(FFieldClass::FindByName(TEXT("TextProperty")), FTextProperty::StaticClass());
    EXPECT_TRUE(FTextProperty::StaticClass()->IsChildOf(FProperty::StaticClass()));
    EXPECT_TRUE(FFieldClass::GetAllFieldClasses().Contains(FTextProperty::StaticClass()));
    EXPECT_EQ(P->GetCPPType(), FString(TEXT("FText")));
    // FText offers no GetValueTypeHash, so the property must not claim that its values can be
    // hashed.
    EXPECT_FALSE(P->HasAnyPropertyFlags(CPF_HasGetValueTypeHash));

    const FText Lower = FText::FromString(TEXT("stone"));
    const FText Upper = FText::FromString(TEXT("Stone"));
    // Its key is Stone but its display string is stone. It therefore equals Lower, which has no
    // key at all, and the comparison is shown to ignore namespace and key.
    const FText Localized = NSLOCTEXT("Items", "Stone", "stone");
    EXPECT_TRUE(P->Identical(&Lower, &Localized));
    // Case counts here, unlike in names: stone and Stone differ.
    EXPECT_FALSE(P->Identical(&Lower, &Upper));
    const FText Empty;
    // A null second value stands for the default, an empty text, so an empty text matches it and
    // stone does not.
    EXPECT_TRUE(P->Identical(&Empty, nullptr));
    EXPECT_FALSE(P->Identical(&Lower, nullptr));

    // Construct, copy and destroy through the property.
    alignas(FText) unsigned char Storage[sizeof(FText)];
    // The storage is raw bytes, so a text has to be constructed in it before CopySingleValue may
    // assign over it.
    P->InitializeValue(Storage);
    EXPECT_TRUE(reinterpret_cast<FText*>(Storage)->IsEmpty());
    P->CopySingleValue(Storage, &Localized);
    EXPECT_EQ(reinterpret_cast<FText*>(Storage)->ToString(), FString(TEXT("stone")));
    // The copy carries the key along with the display string; comparing the strings alone would
    // not show its loss.
    EXPECT_EQ(FTextInspector::GetKey(*reinterpret_cast<FText*>(Storage)).Get(FString()), FString(TEXT("Stone")));
    // No destructor runs for a byte array, so the text in it has to be destroyed by hand.
    P->DestroyValue(Storage);
}

TEST(TextProperty, WritesTheEngineForms)
{
    EXPECT_EQ(Export(NSLOCTEXT("Items", "Axe", "Stone Axe")), FString(TEXT("NSLOCTEXT(\"Items\", \"Axe\", \"Stone Axe\")")));
    // A text without a key is written as a quoted string, and the quotes inside it are escaped so
    // that reading can find the end.
    EXPECT_EQ(Export(FText::FromString(TEXT("say \"hi\""))), FString(TEXT("\"say \\\"hi\\\"\"")));
    EXPECT_EQ(Export(INVTEXT("42")), FString(TEXT("INVTEXT(\"42\")")));
}

TEST(TextProperty, ReadsTheEngineForms)
{
    struct FCase
    {
        const TCHAR* Input;
        // With PPF_Delimited the value is part of a longer list. That is why word,other ends at
        // the comma, while bare words is read through to its end without the flag.
        int32 PortFlags;
        const TCHAR* Display;
        const TCHAR* Namespace; // null: none kept
        const TCHAR* Key;
        // Compared with the text at the returned pointer. In the quoted case the comma belongs to
        // the value, and what remains is the closing bracket after the quote.
        const TCHAR* Rest;      // what follows the value
    };
    const FCase Cases[] = {
        {TEXT("NSLOCTEXT(\"Items\", \"Axe\", \"Stone Axe\")"), PPF_None, TEXT("Stone Axe"), TEXT("Items"), TEXT("Axe"), TEXT("")},
        {TEXT("NSLOCTEXT(\"Items\",\"Axe\",\"Stone Axe\"),next"), PPF_Delimited, TEXT("Stone Axe"), TEXT("Items"), TEXT("Axe"), TEXT(",next")},
        {TEXT("\"quoted, text\")"), PPF_Delimited, TEXT("quoted, text"), nullptr, nullptr, TEXT(")")},
        {TEXT("INVTEXT(\"same\")"), PPF_None, TEXT("same"), nullptr, nullptr, TEXT("")},
        {TEXT("bare words"), PPF_None, TEXT("bare words"), nullptr, nullptr, TEXT("")},
        {TEXT("word,other"), PPF_Delimited, TEXT("word"), nullptr, nullptr, TEXT(",other")},
    };
    for (const FCase& Case : Cases)
    {
        FText Value;
        const TCHAR* After = TextProp()->ImportText_Direct(Case.Input, &Value, nullptr, Case.PortFlags);
        ASSERT_NE(After, nullptr) << Case.Input;
        EXPECT_STREQ(After, Case.Rest) << Case.Input;
        EXPECT_EQ(Value.ToString(), FString(Case.Display)) << Case.Input;
        EXPECT_EQ(FTextInspector::GetNamespace(Value).IsSet(), Case.Namespace != nullptr) << Case.Input;
        // The optionals may be read only when set, and the key is expected just where a namespace
        // is.
        if (Case.Namespace)
        {
            EXPECT_EQ(FTextInspector::GetNamespace(Value).GetValue(), FString(Case.Namespace));
            EXPECT_EQ(FTextInspector::GetKey(Value).GetValue(), FString(Case.Key));
        }
    }
    // Malformed text leaves the value alone and reports failure.
    for (const TCHAR* Bad : {TEXT("NSLOCTEXT(\"Items\", \"Axe\""), TEXT("\"unterminated")})
    {
        // Starts from a recognisable value, so that a partial write before the failure would show.
        FText Value = FText::FromString(TEXT("kept"));
        EXPECT_EQ(TextProp()->ImportText_Direct(Bad, &Value, nullptr, PPF_Delimited), nullptr) << Bad;
        EXPECT_EQ(Value.ToString(), FString(TEXT("kept")));
    }
}

TEST(TextProperty, ContainersOfTextsRoundTrip)
{
    UTestAllKinds* A = NewObject<UTestAllKinds>();
    UTestAllKinds* B = NewObject<UTestAllKinds>();
    // The elements hold the very characters that the array's text form uses, a comma, brackets and
    // a quote, and the last one is empty. Each would break the round trip if it were not quoted
    // properly.
    A->TextArray = {NSLOCTEXT("N", "K", "a, (b)"), FText::FromString(TEXT("c\"d")), FText()};
    A->NameToText.Add(TEXT("One"), FText::FromString(TEXT("1")));
    A->NameToText.Add(TEXT("Two"), NSLOCTEXT("N", "Two", "two"));
    for (const TCHAR* Name : {TEXT("TextArray"), TEXT("NameToText")})
    {
        FProperty* P = UTestAllKinds::StaticClass()->FindPropertyByName(Name);
        FString Text;
        P->ExportText_InContainer(0, Text, A, nullptr, A, PPF_None);
        // The text is read into a second object, so equality has to come from the text and not
        // from values already there.
        ASSERT_NE(P->ImportText_InContainer(*Text, B, B, PPF_None), nullptr) << *Text;
        EXPECT_TRUE(P->Identical_InContainer(A, B)) << *Text;
    }
    // Stops the test if an element was lost, since the lines below index into the array. The count
    // of 3 includes the empty text.
    ASSERT_EQ(B->TextArray.Num(), 3);
    EXPECT_EQ(B->TextArray[0].ToString(), FString(TEXT("a, (b)")));
    // Identical compares display strings, so the survival of the key needs a check of its own.
    EXPECT_EQ(FTextInspector::GetKey(B->TextArray[0]).Get(FString()), FString(TEXT("K")));
    EXPECT_EQ(B->TextArray[1].ToString(), FString(TEXT("c\"d")));
    EXPECT_EQ(B->NameToText.FindRef(TEXT("Two")).ToString(), FString(TEXT("two")));
}

TEST(TextProperty, JsonHoldsTheDisplayString)
{
    UTestAllKinds* A = NewObject<UTestAllKinds>();
    A->Text = NSLOCTEXT("Items", "Axe", "Stone Axe");
    A->TextArray = {FText::FromString(TEXT("x"))};
    TSharedRef<FJsonObject> Json = MakeShared<FJsonObject>();
    ASSERT_TRUE(FJsonObjectConverter::UStructToJsonObject(UTestAllKinds::StaticClass(), A, Json));
    // The converter lowers the first letter of a property's name, so Text is found under text.
    EXPECT_EQ(Json->GetStringField(TEXT("text")), FString(TEXT("Stone Axe")));

    UTestAllKinds* B = NewObject<UTestAllKinds>();
    // Reads back the object written above, in which Stone Axe is a plain string; the namespace
    // Items and the key Axe did not travel with it.
    EXPECT_TRUE(FJsonObjectConverter::JsonObjectToUStruct(Json, UTestAllKinds::StaticClass(), B));
    EXPECT_EQ(B->Text.ToString(), FString(TEXT("Stone Axe")));
    // A text read from JSON is not localised.
    EXPECT_FALSE(FTextInspector::GetNamespace(B->Text).IsSet());
    ASSERT_EQ(B->TextArray.Num(), 1);
    EXPECT_EQ(B->TextArray[0].ToString(), FString(TEXT("x")));
}
