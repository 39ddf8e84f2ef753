/*
 * Checks a whole document against one literal text in both directions. BuildCrateDocument
 * assembles the tree through the setters and CrateDocumentText is the text it must produce: the
 * first test writes the tree, the second reads the text, inspects it and writes it again. Member
 * order is part of the result, so a call moved in the builder needs the same move in the literal.
 * The last two tests use small records to cover order after a repeated set or a removal, and text
 * outside ASCII.
 */
#include "JsonTestHelpers.h"

#include <gtest/gtest.h>

using namespace JsonTest;

namespace
{
const FString CrateGuid = TEXT("6F2A0D9C41B74E0A9B3C5D7E8F901234");
const FString LevelGuid = TEXT("1C2D3E4F5A6B7C8D9E0F1A2B3C4D5E6F");

// The order of the three setters is the order of the members in the written text, so it must match
// the entries in CrateDocumentText.
TSharedPtr<FJsonObject> LayoutEntry(const FString& Name, const FString& Type, int32 LocalIndex)
{
    auto Entry = std::make_shared<FJsonObject>();
    Entry->SetStringField(TEXT("Name"), Name);
    Entry->SetStringField(TEXT("Type"), Type);
    Entry->SetNumberField(TEXT("LocalPropertyIndex"), LocalIndex);
    return Entry;
}

// A save document as the save path builds it: a record is put into the document before it is
// filled, then the header record, the layouts and the version follow.
TSharedPtr<FJsonObject> BuildCrateDocument()
{
    auto Document = std::make_shared<FJsonObject>();

    auto Record = std::make_shared<FJsonObject>();
    // The document holds the same shared object as Record, so the fields set below still reach it.
    // Putting it in first also fixes its place as the first member.
    Document->SetObjectField(CrateGuid, Record);
    Record->SetNumberField(TEXT("Type"), 4);
    Record->SetStringField(TEXT("Path"), TEXT("/Script/TarnwickGame.Crate"));
    Record->SetStringField(TEXT("Outer"), LevelGuid);
    Record->SetStringField(TEXT("Transform"), TEXT("100.000000,250.000000,0.000000|0.000000,0.000000,0.000000|1.000000,1.000000,1.000000"));
    // A number and a nested array in one array, written as [3,["A","B"]].
    Record->SetArrayField(TEXT("Data"), {Number(3), Array({String(TEXT("A")), String(TEXT("B"))})});

    Document->SetObjectField(TEXT("StagingSave"), std::make_shared<FJsonObject>());

    auto Layouts = std::make_shared<FJsonObject>();
    Layouts->SetArrayField(TEXT("/Script/TarnwickGame.Crate"),
                           {Object(LayoutEntry(TEXT("Count"), TEXT("IntProperty"), 0)),
                            Object(LayoutEntry(TEXT("Tags"), TEXT("ArrayProperty"), 1)),
                            Object(LayoutEntry(TEXT("Tags.Tags"), TEXT("NameProperty"), 0))});
    // Empty arrays still count as members and are written as [], so both names must appear in the
    // text.
    Layouts->SetArrayField(TEXT("/Script/Engine.Actor"), {});
    Layouts->SetArrayField(TEXT("/Script/CoreUObject.Object"), {});
    Document->SetObjectField(TEXT("StructLayouts"), Layouts);

    Document->SetNumberField(TEXT("SaveSystemVersion"), -1);
    return Document;
}

// The adjacent raw literals join into one string without line breaks or spaces. Slashes stand
// unescaped and whole numbers have no fraction, as in "Type":4 and "SaveSystemVersion":-1.
const std::string CrateDocumentText =
    R"({"6F2A0D9C41B74E0A9B3C5D7E8F901234":{"Type":4,"Path":"/Script/TarnwickGame.Crate",)"
    R"("Outer":"1C2D3E4F5A6B7C8D9E0F1A2B3C4D5E6F",)"
    R"("Transform":"100.000000,250.000000,0.000000|0.000000,0.000000,0.000000|1.000000,1.000000,1.000000",)"
    R"("Data":[3,["A","B"]]},)"
    R"("StagingSave":{},)"
    R"("StructLayouts":{"/Script/TarnwickGame.Crate":[{"Name":"Count","Type":"IntProperty","LocalPropertyIndex":0},)"
    R"({"Name":"Tags","Type":"ArrayProperty","LocalPropertyIndex":1},)"
    R"({"Name":"Tags.Tags","Type":"NameProperty","LocalPropertyIndex":0}],)"
    R"("/Script/Engine.Actor":[],"/Script/CoreUObject.Object":[]},)"
    R"("SaveSystemVersion":-1})";
}

TEST(JsonDocument, SaveDocumentIsWrittenByteForByte)
{
    EXPECT_EQ(WriteCompact(BuildCrateDocument()), CrateDocumentText);
}

TEST(JsonDocument, ReadBackKeepsOrderAndWritesTheSameText)
{
    const TSharedPtr<FJsonObject> Document = ReadObject(FString(CrateDocumentText));
    ASSERT_TRUE(Document);

    std::vector<std::string> TopLevel;
    for (const auto& [Key, Value] : Document->Values)
    {
        TopLevel.push_back(Key.ToStdString());
    }
    // A plain text comparison would not tell whether the reader or the writer set the order, so
    // the order is checked on the read object itself.
    EXPECT_EQ(TopLevel, (std::vector<std::string>{CrateGuid.ToStdString(), "StagingSave", "StructLayouts", "SaveSystemVersion"}));

    // TryGetObjectField hands out a pointer to the stored shared pointer, which is why the record
    // is reached through (*Record)->.
    const TSharedPtr<FJsonObject>* Record = nullptr;
    ASSERT_TRUE(Document->TryGetObjectField(CrateGuid, Record));
    EXPECT_EQ((*Record)->GetIntegerField(TEXT("Type")), 4);
    const TArray<TSharedPtr<FJsonValue>>& Data = (*Record)->GetArrayField(TEXT("Data"));
    ASSERT_EQ(Data.Num(), 2);
    EXPECT_EQ(Data[0]->AsNumber(), 3.0);
    EXPECT_EQ(Data[1]->AsArray()[1]->AsString().ToStdString(), "B");
    EXPECT_EQ(Document->GetIntegerField(TEXT("SaveSystemVersion")), -1);

    EXPECT_EQ(WriteCompact(Document), CrateDocumentText);
}

TEST(JsonDocument, MemberSetAgainKeepsItsFirstPosition)
{
    auto Record = std::make_shared<FJsonObject>();
    Record->SetNumberField(TEXT("Type"), 1);
    Record->SetStringField(TEXT("Path"), TEXT("/Script/Engine.Actor"));
    // The second set finds Type at position 0 and replaces 1 with 4 there; Outer is still appended
    // behind Path.
    Record->SetNumberField(TEXT("Type"), 4);
    Record->SetStringField(TEXT("Outer"), LevelGuid);
    EXPECT_EQ(WriteCompact(Record), R"({"Type":4,"Path":"/Script/Engine.Actor","Outer":"1C2D3E4F5A6B7C8D9E0F1A2B3C4D5E6F"})");

    // A removed member that is added again goes to the end.
    Record->RemoveField(TEXT("Type"));
    Record->SetNumberField(TEXT("Type"), 8);
    EXPECT_EQ(WriteCompact(Record), R"({"Path":"/Script/Engine.Actor","Outer":"1C2D3E4F5A6B7C8D9E0F1A2B3C4D5E6F","Type":8})");
}

TEST(JsonDocument, ContentsWithCharactersAbove127StayUtf8)
{
    auto Record = std::make_shared<FJsonObject>();
    Record->SetStringField(TEXT("Name"), TEXT("Gr\xC3\xBCn \xE2\x82\xAC \xF0\x9F\x8C\xB2"));
    const std::string Text = WriteCompact(Record);
    EXPECT_EQ(Text, "{\"Name\":\"Gr\xC3\xBCn \xE2\x82\xAC \xF0\x9F\x8C\xB2\"}");

    const TSharedPtr<FJsonObject> Back = ReadObject(FString(Text));
    ASSERT_TRUE(Back);
    EXPECT_EQ(Back->GetStringField(TEXT("Name")).ToStdString(), "Gr\xC3\xBCn \xE2\x82\xAC \xF0\x9F\x8C\xB2");
}
