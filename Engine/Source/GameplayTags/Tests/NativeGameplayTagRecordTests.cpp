/*
 * Checks the lifetime rules of native tag records: constructing an FNativeGameplayTag adds its tag
 * to a standing tree, and destroying it removes the tag unless something else still needs it.
 * MakeRecord hands out records by unique_ptr, so a test can end one at a chosen moment with reset
 * and look at the dictionary before and after. The final test stands apart and checks how a plugin
 * name is derived from a source path.
 */
#include "GameplayTagsTestTags.h"
#include "NativeGameplayTags.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(FileLocalTag, "Local.FileTag");

// The record's constructor takes plugin, module and then name; this helper puts the name first so
// that the other two can be left out.
std::unique_ptr<FNativeGameplayTag> MakeRecord(const char* Name, const char* Module = "SomeModule", const char* Plugin = "")
{
    return std::make_unique<FNativeGameplayTag>(FName(Plugin), FName(Module), FName(Name), FString(),
                                                ENativeGameplayTagToken::PRIVATE_USE_MACRO_INSTEAD);
}

class NativeGameplayTagRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { UGameplayTagsManager::Get().ConstructGameplayTagTree(); }
    static bool InDictionary(const char* Name) { return UGameplayTagsManager::Get().IsDictionaryTag(FName(Name)); }
};
}

TEST_F(NativeGameplayTagRecordTest, RecordYieldsItsTagAndKeepsItsOwners)
{
    // Relies on the record converting to a tag implicitly, which must give the same tag as GetTag.
    const FGameplayTag AsTag = TestTags::Bow;
    EXPECT_EQ(AsTag, TestTags::Bow.GetTag());
    EXPECT_EQ(AsTag, Tag("Test.Weapon.Bow"));
    // This tag is defined in this file alone, yet the manager finds it like the shared ones.
    EXPECT_EQ(FileLocalTag.GetTag(), Tag("Local.FileTag"));

    const auto Record = MakeRecord("Test.Owned", "OwnerModule", "OwnerPlugin");
    EXPECT_EQ(Record->GetModuleName(), FName("OwnerModule"));
    EXPECT_EQ(Record->GetPluginName(), FName("OwnerPlugin"));
    EXPECT_EQ(Record->GetGameplayTagTableRow().Tag, FName("Test.Owned"));

    // This test file belongs to no plugin and its executable to no module.
    EXPECT_TRUE(TestTags::Bow.GetPluginName().IsNone());
    EXPECT_STREQ(*TestTags::Sword_Long.GetDevComment(), "Two-handed blades");
}

TEST_F(NativeGameplayTagRecordTest, RecordsAreListedInTheOrderTheyRegistered)
{
    // A copy of the list, so it keeps the old state while more records register below.
    const TArray<const FNativeGameplayTag*> Before = FNativeGameplayTag::GetRegisteredNativeTags();
    EXPECT_TRUE(Before.Contains(&TestTags::Sword_Long));
    // Both are defined in one source file, where objects are initialised in order of definition,
    // so the sword registers before "Solo".
    EXPECT_LT(Before.Find(&TestTags::Sword_Long), Before.Find(&TestTags::Solo));

    const auto First = MakeRecord("Test.Order.First");
    const auto Second = MakeRecord("Test.Order.Second");
    const TArray<const FNativeGameplayTag*> During = FNativeGameplayTag::GetRegisteredNativeTags();
    // Asserted because the lines below index from the end of the list.
    ASSERT_EQ(During.Num(), Before.Num() + 2);
    EXPECT_EQ(During[During.Num() - 2], First.get());
    EXPECT_EQ(During.Last(), Second.get());
}

TEST_F(NativeGameplayTagRecordTest, TwoRecordsOfOneNameGiveOneTagUntilBothAreGone)
{
    auto First = MakeRecord("Test.Shared.Twice");
    auto Second = MakeRecord("Test.Shared.Twice", "OtherModule");
    EXPECT_EQ(First->GetTag(), Second->GetTag());

    FGameplayTagContainer All;
    UGameplayTagsManager::Get().RequestAllGameplayTags(All, false);
    int32 Count = 0;
    // Counts by name, since a second record must not produce a second entry.
    for (const FGameplayTag& T : All) Count += T.GetTagName() == FName("Test.Shared.Twice") ? 1 : 0;
    EXPECT_EQ(Count, 1);
    // The records name different modules, but that does not give the node a second source.
    EXPECT_EQ(UGameplayTagsManager::Get().FindTagNode(FName("Test.Shared.Twice"))->GetAllSourceNames().Num(), 1);

    // The second record still names the tag, so destroying the first must not remove it.
    First.reset();
    EXPECT_TRUE(InDictionary("Test.Shared.Twice"));
    Second.reset();
    // The tag goes, and so does its parent that nothing else needs; "Test" stays for the others.
    EXPECT_FALSE(InDictionary("Test.Shared.Twice"));
    EXPECT_FALSE(InDictionary("Test.Shared"));
    EXPECT_TRUE(InDictionary("Test"));
}

TEST_F(NativeGameplayTagRecordTest, RemovingALeafKeepsParentsOtherTagsNeedOrNameExplicitly)
{
    auto Leaf = MakeRecord("Test.Armor.Gloves");
    EXPECT_TRUE(InDictionary("Test.Armor.Gloves"));
    // Only the leaf may go: "Test.Armor" has its own definition and also has the helmet below it.
    Leaf.reset();
    EXPECT_FALSE(InDictionary("Test.Armor.Gloves"));
    EXPECT_TRUE(InDictionary("Test.Armor"));
    EXPECT_TRUE(InDictionary("Test.Armor.Helmet"));

    // A record whose tag has children keeps the node (now implicit) for them.
    auto Parent = MakeRecord("Test.Weapon.Sword");
    // The long and short swords alone make this node implicit; the record makes it explicit for as
    // long as it lives.
    EXPECT_TRUE(UGameplayTagsManager::Get().FindTagNode(FName("Test.Weapon.Sword"))->IsExplicitTag());
    Parent.reset();
    ASSERT_TRUE(InDictionary("Test.Weapon.Sword"));
    EXPECT_FALSE(UGameplayTagsManager::Get().FindTagNode(FName("Test.Weapon.Sword"))->IsExplicitTag());
}

TEST_F(NativeGameplayTagRecordTest, RecordsMadeBeforeTheTreeAreAddedWhenItIsBuilt)
{
    // SetUp has built a tree, so it is destroyed first to let the record be made while none
    // stands.
    UGameplayTagsManager::Get().DestroyGameplayTagTree();
    const auto Early = MakeRecord("Test.Early.Bird");
    // Before the tree exists, a record's tag still knows its parents by its name.
    const FGameplayTag Root = TestTags::Armor.GetTag().RequestDirectParent();
    // The root is derived from a tag already at hand, because asking the Tag helper for "Test"
    // would go through the manager and build the tree too early.
    ASSERT_STREQ(*Root.ToString(), "Test");
    EXPECT_TRUE(Early->GetTag().MatchesTag(Root));
    EXPECT_TRUE(FGameplayTagContainer(Early->GetTag()).HasTag(Root));
    // Confirms that none of the matching above built the tree, so those answers came without a
    // dictionary.
    EXPECT_FALSE(UGameplayTagsManager::Get().IsGameplayTagTreeConstructed());

    UGameplayTagsManager::Get().ConstructGameplayTagTree();
    EXPECT_TRUE(InDictionary("Test.Early.Bird"));
    // The late build must also create the parents of the early record.
    EXPECT_TRUE(InDictionary("Test.Early"));
    EXPECT_TRUE(InDictionary("Test.Weapon.Sword.Long"));
}

// Uses plain TEST because the function works on the path alone and needs no tag tree.
TEST(NativeGameplayTagPluginName, ComesFromTheSourcePath)
{
    struct FCase
    {
        const char* Path;
        const char* Plugin;
    };
    // The name is the folder between "Plugins" and "Source", with either kind of slash. "Plugins"
    // must be a whole folder name, so "MyPlugins" does not count, and a path without a "Source"
    // folder after it gives no name.
    const FCase Cases[] = {
        {"/work/main/Plugins/RZCallbackSystem/Source/RZCallbackSystem/Private/Tags.cpp", "RZCallbackSystem"},
        {"/work/main/Plugins/VorbyQuestEditor/Source/VorbyQuestEditorRuntime/Private/Tags.cpp", "VorbyQuestEditor"},
        {"Plugins/Relative/Source/Mod/Private/A.cpp", "Relative"},
        {"C:\\Repo\\Plugins\\Win\\Source\\Mod\\A.cpp", "Win"},
        {"/work/main/Source/TarnwickGame/Private/System/Tags.cpp", ""},
        {"/home/MyPlugins/Thing/Source/A.cpp", ""},
        {"/work/main/Plugins/NoSourceFolder/Private/A.cpp", ""},
        {"", ""},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Path);
        EXPECT_EQ(UE::GameplayTags::Private::PluginNameFromSourcePath(Case.Path), FName(Case.Plugin));
    }
    // A null path is accepted and gives None, like a path outside any plugin.
    EXPECT_TRUE(UE::GameplayTags::Private::PluginNameFromSourcePath(nullptr).IsNone());
}
