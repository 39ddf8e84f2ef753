#include "ReflectionTestTypes.h"
#include "JsonObjectConverter.h"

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
    A->ObjectRef = A;
    A->FlagBits = 0x04;
    TSharedRef<FJsonObject> Json = MakeShared<FJsonObject>();
    ASSERT_TRUE(FJsonObjectConverter::UStructToJsonObject(UTestAllKinds::StaticClass(), A, Json));
    EXPECT_EQ(Json->GetNumberField(TEXT("i32")), -5.0);
    EXPECT_EQ(Json->GetStringField(TEXT("color")), FString(TEXT("Blue")));
    EXPECT_TRUE(Json->GetBoolField(TEXT("bThirdBit")));
    EXPECT_EQ(Json->GetObjectField(TEXT("inner"))->GetNumberField(TEXT("number")), 9.0);
    EXPECT_EQ(Json->GetObjectField(TEXT("nameToInt"))->GetNumberField(TEXT("Key")), 3.0);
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
    TSharedPtr<FJsonObject> Saved = FJsonObjectConverter::UStructToJsonObject(Inner, CPF_SaveGame);
    ASSERT_TRUE(Saved);
    EXPECT_TRUE(Saved->HasField(TEXT("number")));
    EXPECT_FALSE(Saved->HasField(TEXT("tags")));
    TSharedRef<FJsonObject> Bad = MakeShared<FJsonObject>();
    Bad->SetStringField(TEXT("Number"), TEXT("12"));
    Bad->SetNumberField(TEXT("Tags"), 3);
    FTestInner Out;
    Out.Label = TEXT("unchanged");
    EXPECT_FALSE(FJsonObjectConverter::JsonObjectToUStruct(Bad, &Out));
    EXPECT_EQ(Out.Number, 12);
    EXPECT_EQ(Out.Label, FString(TEXT("unchanged")));
}
