/*
 * Compares the gameplay tags defined in code with a fixed table, first as raw registration records
 * and then as nodes of the tag tree the manager builds from them. Records and tags are counted
 * separately, because two records may name the same tag. The fixture asks for the tree before each
 * test, since the lookups by name depend on it. Adding or removing a native tag means updating the
 * table and the totals derived from it.
 */
#include "GameplayTagsManager.h"
#include "NativeGameplayTags.h"
#include "QuestTriggerTags.h"
#include "RZCallbackTags.h"
#include "System/TarnwickGameplayTags.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// One expected record. An empty Plugin stands for a record whose plugin name is None.
struct FExpectedNativeTag
{
    const char* Tag;
    const char* Plugin;
    const char* Module;
    const char* Comment;
};

constexpr const char* Game = "TarnwickGame";

// Every record the game and its plugins define, one line per record.
const FExpectedNativeTag ExpectedRecords[] = {
    {"Ability.ActivateFail.Cost", "", Game, ""},
    {"Gameplay.AbilityInputBlocked", "", Game, ""},
    {"ActorBudgetSource.Biome", "", Game, "Budgets for actor spawning based on biome distribution."},
    {"ActorBudgetSource.Location", "", Game, "Actor budget source that uses locations as a basis for calculating budget."},
    {"BehaviorTree.Internal.GameplayAsyncReady", "", Game, ""},
    {"Character.Gnome", "", Game, ""},
    {"Character.Gnome.Player", "", Game, ""},
    {"Customization.Gender.Any", "", Game, ""},
    {"Customization.Gender.Female", "", Game, ""},
    {"Customization.Gender.Male", "", Game, ""},
    {"Customization.Slot.Accessory", "", Game, ""},
    {"Customization.Slot.Back", "", Game, ""},
    {"Customization.Slot.Body", "", Game, ""},
    {"Customization.Slot.ClothingBottom", "", Game, ""},
    {"Customization.Slot.ClothingTop", "", Game, ""},
    {"Customization.Slot.FacialHair", "", Game, ""},
    {"Customization.Slot.Hair", "", Game, ""},
    {"Customization.Slot.Hat", "", Game, ""},
    {"Customization.Slot.Head", "", Game, ""},
    {"Customization.Slot.Skin", "", Game, ""},
    {"Customization.Slot.UnderwearBottom", "", Game, ""},
    {"Customization.Slot.UnderwearTop", "", Game, ""},
    {"Platform.Trait.BinauralSettingControlledByOS", "", Game, ""},
    {"Platform.Trait.NeedsBrightnessAdjustment", "", Game, ""},
    {"Platform.Trait.SupportsBackgroundAudio", "", Game, ""},
    {"Platform.Trait.SupportsWindowedMode", "", Game, ""},
    {"Duvude", "", Game, ""},
    {"RZ.Callback.DebugCallback", "RZCallbackSystem", "RZCallbackSystem", ""},
    {"Triggers.DialogueFinished", "", Game, ""},
    {"Triggers.FinishedQuest", "VorbyQuestEditor", "VorbyQuestEditorRuntime", ""},
    {"Triggers.Gather", "", Game, ""},
    {"Triggers.Tags.Granted", "", Game, ""},
    {"UI.HUD.EquipmentHotbar", "", Game, ""},
    {"UI.HUD.Shortcut.Crafting", "", Game, ""},
    {"UI.HUD.Shortcut.FieldGuide", "", Game, ""},
    {"UI.HUD.Shortcut.Inventory", "", Game, ""},
    {"UI.HUD.Shortcut.QuestJournal", "", Game, ""},
    {"UI.HUD.WidgetSelector.Crafting", "", Game, ""},
    {"UI.HUD.WidgetSelector.FieldGuide", "", Game, ""},
    {"UI.HUD.WidgetSelector.Inventory", "", Game, ""},
    {"UI.HUD.WidgetSelector.QuestJournal", "", Game, ""},
    {"UI.Layer.Modal", "", Game, ""},
    {"UI.Layer.Modal", "", Game, ""},
    {"UI.Map.Pin.FoundGnome", "", Game, ""},
    {"UI.Map.Pin.LostRivivOearchArea", "", Game, ""},
    {"UI.Map.Pin.SearchArea", "", Game, ""},
};

// "Tag|Plugin|Module|Comment", exact text, for comparing records as a multiset.
std::string Key(const char* Tag, const char* Plugin, const char* Module, const char* Comment)
{
    // The row for Duvude becomes "Duvude||TarnwickGame|": empty fields keep their separators, so a
    // text cannot slip from one column into the next unnoticed.
    return std::string(Tag) + "|" + Plugin + "|" + Module + "|" + Comment;
}

std::string Key(const FName& Name)
{
    // A None name would otherwise print as text and never equal the empty string used in the
    // table.
    return Name.IsNone() ? std::string() : Name.ToString().ToStdString();
}

class NativeGameplayTagsTest : public ::testing::Test
{
protected:
    void SetUp() override { UGameplayTagsManager::Get().ConstructGameplayTagTree(); }
    static UGameplayTagsManager& Manager() { return UGameplayTagsManager::Get(); }
};
}

TEST_F(NativeGameplayTagsTest, GameAndPluginsDefineExactlyTheseRecords)
{
    // A multiset, because UI.Layer.Modal stands in the table twice with identical fields; a set
    // would merge the two and hide a lost or extra record.
    std::multiset<std::string> Expected;
    for (const FExpectedNativeTag& Row : ExpectedRecords)
    {
        Expected.insert(Key(Row.Tag, Row.Plugin, Row.Module, Row.Comment));
    }
    // Guards the table itself, so a row dropped by accident is reported as such before the
    // comparison.
    ASSERT_EQ(Expected.size(), 46u);

    // Other modules linked into the program may register native tags too; only records owned by
    // these modules are compared. A tag added in a further module needs its name here as well as a
    // row above.
    const std::set<std::string> Owners{Game, "RZCallbackSystem", "VorbyQuestEditorRuntime"};
    std::multiset<std::string> Actual;
    for (const FNativeGameplayTag* Record : FNativeGameplayTag::GetRegisteredNativeTags())
    {
        if (Owners.contains(Key(Record->GetModuleName())))
        {
            // The temporary strings behind these pointers live until the whole expression ends,
            // which is long enough for Key to copy them.
            Actual.insert(Key(*Record->GetTagName().ToString(), Key(Record->GetPluginName()).c_str(),
                              Key(Record->GetModuleName()).c_str(), *Record->GetDevComment()));
        }
    }
    EXPECT_EQ(Actual, Expected);
}

TEST_F(NativeGameplayTagsTest, EveryTagIsInTheDictionaryWithItsCommentAndParents)
{
    std::set<std::string> Distinct;
    for (const FExpectedNativeTag& Row : ExpectedRecords)
    {
        // Adds the tag to any failure message below, as the loop runs the same checks for each
        // row.
        SCOPED_TRACE(Row.Tag);
        Distinct.insert(Row.Tag);
        const FGameplayTag Found = Manager().RequestGameplayTag(FName(Row.Tag));
        ASSERT_TRUE(Found.IsValid());
        // FName comparison ignores case, so the lookup alone would accept a tag spelled with
        // different capitals; comparing the text does not.
        EXPECT_STREQ(*Found.ToString(), Row.Tag);

        const TSharedPtr<FGameplayTagNode> Node = Manager().FindTagNode(Found);
        ASSERT_TRUE(Node);
        // Defined in code, so present whatever the tag tables hold.
        EXPECT_TRUE(Node->GetAllSourceNames().Contains(FGameplayTagSource::GetNativeName()));
        EXPECT_STREQ(*Node->GetDevComment(), Row.Comment);

        // The parents include the tag itself. Triggers.Tags.Granted therefore checks
        // Triggers.Tags.Granted, Triggers.Tags and Triggers, the last two of which have no row of
        // their own.
        for (const FGameplayTag& Parent : Found.GetGameplayTagParents())
        {
            EXPECT_TRUE(Manager().IsDictionaryTag(Parent.GetTagName())) << *Parent.ToString();
        }
    }
    // 46 rows less the second UI.Layer.Modal.
    EXPECT_EQ(Distinct.size(), 45u);
}

// Two records with one name have to meet in a single node: the record count is 2, yet the lookup
// by name and the code's own constant give equal tags, and the parent lists the child once.
TEST_F(NativeGameplayTagsTest, ModalLayerIsOneTagFromTwoRecords)
{
    int32 Records = 0;
    for (const FNativeGameplayTag* Record : FNativeGameplayTag::GetRegisteredNativeTags())
    {
        Records += Record->GetTagName() == FName("UI.Layer.Modal") ? 1 : 0;
    }
    EXPECT_EQ(Records, 2);

    const FGameplayTag Modal = Manager().RequestGameplayTag(FName("UI.Layer.Modal"));
    EXPECT_EQ(Modal, TarnwickGameplayTags::UI_Layer_Modal.GetTag());

    TArray<FString> UnderLayer;
    for (const FGameplayTag& Child : Manager().RequestGameplayTagChildren(Manager().RequestGameplayTag(FName("UI.Layer"))))
    {
        UnderLayer.Add(Child.ToString());
    }
    // Once under its parent (the content adds layers of its own beside it).
    int32 ModalChildren = 0;
    for (const FString& Child : UnderLayer) ModalChildren += Child == TEXT("UI.Layer.Modal") ? 1 : 0;
    EXPECT_EQ(ModalChildren, 1);
}

TEST_F(NativeGameplayTagsTest, SingleLevelTagAndHierarchy)
{
    const FGameplayTag Duvude = Manager().RequestGameplayTag(FName("Duvude"));
    ASSERT_TRUE(Duvude.IsValid());
    EXPECT_FALSE(Duvude.RequestDirectParent().IsValid());
    // The container holds the tag itself, so a tag without a dot has one entry and no direct
    // parent.
    EXPECT_EQ(Duvude.GetGameplayTagParents().Num(), 1);

    const FGameplayTag Hat = TarnwickGameplayTags::Customization_Slot_Hat;
    const FGameplayTag Slot = Manager().RequestGameplayTag(FName("Customization.Slot"));
    const FGameplayTag Customization = Manager().RequestGameplayTag(FName("Customization"));
    ASSERT_TRUE(Slot.IsValid());
    ASSERT_TRUE(Customization.IsValid());
    // Three entries: the tag and its two ancestors.
    EXPECT_EQ(Hat.GetGameplayTagParents(), (FGameplayTagContainer{Hat, Slot, Customization}));
    EXPECT_TRUE(Hat.MatchesTag(Customization));
    // Customization.Slot has no row of its own; it exists only because the slot tags below it
    // imply it, so it must not be marked explicit.
    EXPECT_FALSE(Manager().FindTagNode(Slot)->IsExplicitTag());
    // Matches the twelve Customization.Slot rows, so a new slot changes this number along with 46
    // and 45.
    EXPECT_EQ(Manager().RequestGameplayTagChildren(Slot).Num(), 12);
}

TEST_F(NativeGameplayTagsTest, RecordsYieldTheirTags)
{
    EXPECT_EQ(RZCallbackTags::RZ_Callback_DebugCallback.GetTag(), Manager().RequestGameplayTag(FName("RZ.Callback.DebugCallback")));
    EXPECT_EQ(QuestTriggerTags::Triggers_FinishedQuest.GetTag(), Manager().RequestGameplayTag(FName("Triggers.FinishedQuest")));
    const FGameplayTagContainer Triggers{QuestTriggerTags::Triggers_FinishedQuest, TarnwickGameplayTags::Triggers_Tags_Granted};
    // HasTag also accepts a parent of a held tag: Triggers.Tags matches through
    // Triggers.Tags.Granted, not through Triggers.FinishedQuest.
    EXPECT_TRUE(Triggers.HasTag(Manager().RequestGameplayTag(FName("Triggers.Tags"))));
}
