// Values kept as their compact text: written as they are, read as the values they stand for.

#include "JsonTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace JsonTest;

namespace
{
// Serialize takes the layout from the writer's print policy, so only the factory arguments differ
// between layouts.
std::string WritePretty(const TSharedPtr<FJsonObject>& Object)
{
    FString Text;
    FJsonSerializer::Serialize(Object, TJsonWriterFactory<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>::Create(&Text));
    return Text.ToStdString();
}
}

TEST(JsonRawValue, CompactWriterCopiesTheTextAndReadsGiveTheValue)
{
    // Short texts share a pool block; the long one is beyond the pool's block size.
    const std::string Long = "[" + std::string(300, '7') + "]";
    struct FCase
    {
        EJson Type;
        std::string Text;
    };
    // The texts are already in the form the compact writer produces, such as 0.10000000000000001
    // and 1e+20, since they are compared unchanged. The number of 300 sevens is about 7.8e299,
    // still within the range of a double, so that text can be parsed too.
    const FCase Cases[] = {
        {EJson::Array, "[1,\"a\",[true,null],{\"K\":0.10000000000000001}]"},
        {EJson::Object, "{\"Data\":[3,1e+20]}"},
        {EJson::Array, "[]"},
        {EJson::Array, Long},
    };
    for (const FCase& Case : Cases)
    {
        {
            const TSharedPtr<FJsonValue> Raw = TW::Json::MakeRawValue(Case.Type, Case.Text);
            auto Object = std::make_shared<FJsonObject>();
            Object->SetField(TEXT("V"), Raw);
            // Written before anything asks for the value, so the text is tested as it was given
            // and not as rebuilt from parsed elements.
            EXPECT_EQ(WriteCompact(Object), "{\"V\":" + Case.Text + "}");
            TSharedPtr<FJsonValue> Expected;
            // Reads the same text by the ordinary way to get an independent value to compare with.
            FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString(Case.Text.c_str())), Expected);
            ASSERT_TRUE(Expected);
            EXPECT_EQ(*Raw, *Expected) << Case.Text;
            EXPECT_EQ(Raw->Type, Case.Type);
        }
    }

    const TSharedPtr<FJsonValue> Array = TW::Json::MakeRawValue(EJson::Array, "[5,\"x\"]");
    ASSERT_EQ(Array->AsArray().Num(), 2);
    EXPECT_EQ(Array->AsArray()[0]->AsNumber(), 5.0);
    EXPECT_EQ(Array->AsArray()[1]->AsString(), FString(TEXT("x")));
    const TSharedPtr<FJsonValue> Object = TW::Json::MakeRawValue(EJson::Object, "{\"Count\":2}");
    EXPECT_EQ(Object->AsObject()->GetIntegerField(TEXT("Count")), 2);
}

TEST(JsonRawValue, PrettyLayoutWritesTheValueItStandsFor)
{
    auto Kept = std::make_shared<FJsonObject>();
    Kept->SetField(TEXT("Data"), TW::Json::MakeRawValue(EJson::Array, "[1,{\"A\":true}]"));
    auto Built = ReadObject(TEXT("{\"Data\":[1,{\"A\":true}]}"));
    // Copying the kept text would leave it compact inside an indented document. Comparing with an
    // object read from the same JSON shows that it is laid out like any other value.
    EXPECT_EQ(WritePretty(Kept), WritePretty(Built));
}

TEST(JsonRawValue, ChangesMadeThroughTheReadValueAreWritten)
{
    const TSharedPtr<FJsonValue> Raw = TW::Json::MakeRawValue(EJson::Array, "[1,{\"A\":1}]");
    auto Object = std::make_shared<FJsonObject>();
    Object->SetField(TEXT("V"), Raw);

    // Asks for a changeable array. From then on the elements count and not the kept text, or the
    // addition would be lost when written.
    TArray<TSharedPtr<FJsonValue>>* Elements = nullptr;
    ASSERT_TRUE(Raw->TryGetArray(Elements));
    Elements->Add(String(TEXT("added")));
    // Reached through a read-only path, the nested object can still change.
    const TArray<TSharedPtr<FJsonValue>>& Read = static_cast<const FJsonValue&>(*Raw).AsArray();
    // Read is const, but its elements are shared pointers, so the object behind index 1 can be
    // modified.
    Read[1]->AsObject()->SetNumberField(TEXT("A"), 2);
    // Both changes show: the nested 1 has become 2 and the added string stands last.
    EXPECT_EQ(WriteCompact(Object), "{\"V\":[1,{\"A\":2},\"added\"]}");
}

TEST(JsonRawValue, TextThatIsNotItsKindReadsAsNullWithAnError)
{
    struct FCase
    {
        EJson Type;
        const char* Text;
    };
    // A truncated array, valid JSON of the other kind, and no text at all.
    const FCase Cases[] = {
        {EJson::Array, "[1,"},
        {EJson::Array, "{\"A\":1}"},
        {EJson::Object, ""},
    };
    for (const FCase& Case : Cases)
    {
        // A new capture for each case, so an error logged for one text cannot satisfy the check
        // for the next.
        FLogCapture Capture;
        const TSharedPtr<FJsonValue> Raw = TW::Json::MakeRawValue(Case.Type, Case.Text);
        const TArray<TSharedPtr<FJsonValue>>* Elements = nullptr;
        const TSharedPtr<FJsonObject>* Members = nullptr;
        // The second text is a proper object but was declared an array, so it reads as neither.
        EXPECT_FALSE(Raw->TryGetArray(Elements)) << Case.Text;
        EXPECT_FALSE(Raw->TryGetObject(Members)) << Case.Text;
        EXPECT_TRUE(Capture.Contains(TEXT("Raw JSON value does not read as"), ELogVerbosity::Error)) << Case.Text;
    }
}

TEST(JsonRawValue, ReadsFromSeveralThreadsParseOnce)
{
    const TSharedPtr<FJsonValue> Raw = TW::Json::MakeRawValue(EJson::Array, "[1,2,3,4]");
    // Has its full size before the threads start. Each thread writes only its own slot and the
    // vector never reallocates under them.
    std::vector<const TArray<TSharedPtr<FJsonValue>>*> Seen(8, nullptr);
    std::vector<std::thread> Readers;
    for (size_t I = 0; I < Seen.size(); ++I)
    {
        Readers.emplace_back([&, I] { static_cast<const FJsonValue&>(*Raw).TryGetArray(Seen[I]); });
    }
    // The slots may only be looked at once all writers have been joined.
    for (std::thread& Reader : Readers) Reader.join();
    for (const auto* Elements : Seen)
    {
        ASSERT_NE(Elements, nullptr);
        // Compares addresses and not contents: a second parse would give an equal array at another
        // address.
        EXPECT_EQ(Elements, Seen[0]) << "every reader sees the one parsed array";
        EXPECT_EQ(Elements->Num(), 4);
    }
}
