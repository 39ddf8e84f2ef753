/*
 * Checks that tags listed in configuration join the ones defined in code when the tree is built.
 * Every test starts from a tree rebuilt over a five-entry list, two entries of which are malformed
 * on purpose, and ends with a tree rebuilt without that list. The manager and the configuration
 * cache outlive a single test, so the clean-up matters to whatever runs next.
 */
#include "GameplayTagsTestTags.h"
#include "Logging/LogCapture.h"
#include "Misc/ConfigCacheIni.h"

#include <gtest/gtest.h>

namespace
{
// Puts a tag list into the "GameplayTags" configuration file and rebuilds the tree from it;
// the file is dropped and the tree rebuilt without it afterwards.
class GameplayTagsConfigTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FConfigFile* File = GConfig->FindConfigFile(TEXT("GameplayTags"));
        // A fatal failure here leaves SetUp before the pointer is used and keeps the test body
        // from running.
        ASSERT_NE(File, nullptr);
        File->ProcessInputFileContents(FString(R"([/Script/GameplayTags.GameplayTagsSettings]
+GameplayTagList=(Tag="ConfigTest.Biome.Forest",DevComment="Forest biome")
+GameplayTagList=(Tag="ConfigTest.Biome.Desert")
+GameplayTagList=(Tag="Test.Armor",DevComment="Worn things")
+GameplayTagList=(DevComment="no tag here")
+GameplayTagList=(Tag="Bad..Name")
)"));
        // A tree may still stand from an earlier test, and the new list takes effect through a
        // fresh build, so the old tree goes first.
        UGameplayTagsManager::Get().DestroyGameplayTagTree();
        UGameplayTagsManager::Get().ConstructGameplayTagTree();
    }
    void TearDown() override
    {
        // The file has to go before the rebuild, otherwise the list's tags would be read into the
        // new tree again.
        GConfig->UnloadFile(TEXT("GameplayTags"));
        UGameplayTagsManager::Get().DestroyGameplayTagTree();
        UGameplayTagsManager::Get().ConstructGameplayTagTree();
    }
};
}

TEST_F(GameplayTagsConfigTreeTest, TagListEntriesBecomeTagsBesideTheNativeOnes)
{
    UGameplayTagsManager& Manager = UGameplayTagsManager::Get();
    const TSharedPtr<FGameplayTagNode> Forest = Manager.FindTagNode(FName("ConfigTest.Biome.Forest"));
    ASSERT_TRUE(Forest);
    EXPECT_EQ(Forest->GetFirstSourceName(), FGameplayTagSource::GetDefaultName());
    EXPECT_STREQ(*Forest->GetDevComment(), "Forest biome");
    EXPECT_TRUE(Manager.IsDictionaryTag(FName("ConfigTest.Biome.Desert")));
    // No entry names this tag; its node exists as the parent of Forest and Desert, so it is found
    // but is not explicit.
    EXPECT_FALSE(Manager.FindTagNode(FName("ConfigTest.Biome"))->IsExplicitTag());
    EXPECT_TRUE(Manager.IsDictionaryTag(FName("Test.Weapon.Sword.Long")));

    // A tag both in code and in the list has both sources; the list's comment fills the empty one.
    const TSharedPtr<FGameplayTagNode> Armor = Manager.FindTagNode(FName("Test.Armor"));
    ASSERT_TRUE(Armor);
    // The comparison is sensitive to order: the native source comes before the one from the list.
    EXPECT_EQ(Armor->GetAllSourceNames(), (TArray<FName>{FGameplayTagSource::GetNativeName(), FGameplayTagSource::GetDefaultName()}));
    EXPECT_STREQ(*Armor->GetDevComment(), "Worn things");

    EXPECT_FALSE(Manager.IsDictionaryTag(FName("Bad..Name")));
    // A rejected name must not leave its first part behind as a parent either.
    EXPECT_FALSE(Manager.IsDictionaryTag(FName("Bad")));
}

TEST_F(GameplayTagsConfigTreeTest, MalformedEntriesAreReportedAndLeftOut)
{
    // SetUp has already built the tree once, before this capture existed, so a second build is
    // needed to bring the warnings out again.
    FLogCapture Capture;
    UGameplayTagsManager::Get().DestroyGameplayTagTree();
    UGameplayTagsManager::Get().ConstructGameplayTagTree();
    EXPECT_TRUE(Capture.Contains(FName("LogGameplayTags"), ELogVerbosity::Warning,
                                 TEXT("Unreadable GameplayTagList entry in DefaultGameplayTags.ini left out: (DevComment=\"no tag here\")")));
    EXPECT_TRUE(Capture.Contains(FName("LogGameplayTags"), ELogVerbosity::Warning,
                                 TEXT("Invalid tag \"Bad..Name\" from DefaultGameplayTags.ini left out")));
}

TEST_F(GameplayTagsConfigTreeTest, ListTagsGoWhenTheTreeIsBuiltWithoutTheList)
{
    GConfig->UnloadFile(TEXT("GameplayTags"));
    UGameplayTagsManager::Get().DestroyGameplayTagTree();
    UGameplayTagsManager::Get().ConstructGameplayTagTree();
    // With Forest and Desert gone, nothing needs their common root. "Test.Armor" stays because it
    // is also defined in code.
    EXPECT_FALSE(UGameplayTagsManager::Get().IsDictionaryTag(FName("ConfigTest")));
    EXPECT_TRUE(UGameplayTagsManager::Get().IsDictionaryTag(FName("Test.Armor")));
}
