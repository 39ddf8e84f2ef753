// What scripts reach of the quests and lore: quest bundles and providers, the lore component, its
// data assets, slots, settings and widgets, and the script bases' events. A script compendium
// screen hears an entry unlock in a world, reads the category and acknowledges the discovery.

#include "Compendium/RZ_LoreSettings.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "LoreTestTypes.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

using namespace LoreTesting;

namespace
{
// Quest bundles and providers, the lore component's queries and unlock event, the lore data assets'
// getters and the script bases' events, the slots, the settings and the widgets' events. The
// getters of the trigger objects are reflected without being script calls.
const FScriptNameEntry QuestsNames[] = {
    {"URZ_CharacterQuestBundle", "GetCurrentDialogue", EScriptName::Function},
    {"URZ_CharacterQuestBundle", "GetDialogueFromEntry", EScriptName::Function},
    {"URZ_CharacterQuestBundle", "AreConditionsMet", EScriptName::Function},
    {"URZ_CharacterQuestBundle", "AllQuestsOfTypeCompleted", EScriptName::Function},
    {"URZ_CharacterQuestBundle", "GetCurrentDialogue", EScriptName::Override},
    {"URZ_QuestProviderComponent", "AddQuestBundle", EScriptName::Function},
    {"URZ_QuestProviderComponent", "RemoveQuestBundle", EScriptName::Function},
    {"URZ_QuestProviderComponent", "GetCurrentQuestDialogue", EScriptName::Function},
    {"URZ_LoreComponent", "OnLoreEntryUnlocked", EScriptName::Event},
    {"URZ_LoreComponent", "GetLoreComponent", EScriptName::Function},
    {"URZ_LoreComponent", "GetAllLoreEntries", EScriptName::Function},
    {"URZ_LoreComponent", "GetUnlockedLoreEntries", EScriptName::Function},
    {"URZ_LoreComponent", "GetLockedLoreEntries", EScriptName::Function},
    {"URZ_LoreComponent", "GetAllUnlockedLoreDataAssets", EScriptName::Function},
    {"URZ_LoreComponent", "GetAllUnlockedLoreEntries", EScriptName::Function},
    {"URZ_LoreComponent", "GetAllUnlockedAdditionalSlots", EScriptName::Function},
    {"URZ_LoreComponent", "GetFirstTimeUnlockedCount", EScriptName::Function},
    {"URZ_LoreComponent", "HasCategoryAnyLoreAssets", EScriptName::Function},
    {"URZ_LoreComponent", "HasCategoryAnyUnlockedLoreAssets", EScriptName::Function},
    {"URZ_LoreComponent", "HasCategoryAnyFirstTimeDiscoveries", EScriptName::Function},
    {"URZ_LoreComponent", "HasSubCategoryAnyLoreAssets", EScriptName::Function},
    {"URZ_LoreComponent", "HasSubCategoryAnyUnlockedLoreAssets", EScriptName::Function},
    {"URZ_LoreComponent", "HasSubCategoryAnyFirstTimeDiscoveries", EScriptName::Function},
    {"URZ_LoreComponent", "IsLoreEntryUnlocked", EScriptName::Function},
    {"URZ_LoreComponent", "IsAdditionalSlotUnlocked", EScriptName::Function},
    {"URZ_LoreComponent", "IsAdditionalSlotUnlockedByTag", EScriptName::Function},
    {"URZ_LoreComponent", "WasLoreEntryFirstTimeUnlocked", EScriptName::Function},
    {"URZ_LoreComponent", "RemoveFirstTimeUnlockedState", EScriptName::Function},
    {"URZ_LoreComponent", "GetLoreDataAssetWidget", EScriptName::Function},
    {"URZ_LoreComponent", "GetAdditionalInfoAssetWidget", EScriptName::Function},
    {"URZ_LoreDataAsset", "GetAdditionalInfoSlots", EScriptName::Function},
    {"URZ_LoreDataAsset", "GetLoreAssetName", EScriptName::Function},
    {"URZ_LoreDataAsset", "GetSwedishLoreAssetName", EScriptName::Function},
    {"URZ_LoreDataAsset", "GetSubCategory", EScriptName::Function},
    {"URZ_LoreDataAsset", "GetDescriptionImage", EScriptName::Function},
    {"URZ_LoreDataAsset", "GetUnlockedAssetImage", EScriptName::Function},
    {"URZ_LoreDataAsset", "GetPrimaryAssetId", EScriptName::Function},
    {"URZ_LoreDataAssetAngelscriptBase", "K2_GetPrimaryAssetType", EScriptName::Override},
    {"URZ_LoreDataAssetAngelscriptBase", "K2_GetVisualizationWidgetType", EScriptName::Override},
    {"URZ_LoreDataAssetAngelscriptBase", "K2_CompareTo", EScriptName::Override},
    {"URZ_LoreDataAssetAngelscriptBase", "K2_IsDataValid", EScriptName::Override},
    {"URZ_LoreAdditionalSlotData", "GetSlotTag", EScriptName::Function},
    {"URZ_LoreAdditionalSlotDataAngelscriptBase", "K2_GetVisualizationWidgetType", EScriptName::Override},
    {"URZ_LoreAdditionalSlotDataAngelscriptBase", "K2_IsDataValid", EScriptName::Override},
    {"URZ_LoreCompendiumPluginSettings", "GetDefaultSettings", EScriptName::Function},
    {"URZ_DeveloperLoreSettings", "GetDefaultSettings", EScriptName::Function},
    {"FRZ_LoreCompendiumCategoryInfo", "CategoryAssetType", EScriptName::Property},
    {"FRZ_LoreCompendiumCategoryInfo", "SubCategories", EScriptName::Property},
    {"FRZ_LoreCompendiumSubCategoryInfo", "SubCategoryTag", EScriptName::Property},
    {"FRZ_LoreCompendiumSubCategoryInfo", "SubCategoryName", EScriptName::Property},
    {"URZ_LoreDataAssetWidget", "ApplyDataAsset", EScriptName::Override},
    {"URZ_LoreAdditionalInfoSlotWidget", "ApplyInfo", EScriptName::Override},
};
// Short names for class strings repeated in the table below. They are plain C strings, so a
// misspelt class shows up only when the test runs.
constexpr const char* Bundle = "URZ_CharacterQuestBundle";
constexpr const char* Provider = "URZ_QuestProviderComponent";
constexpr const char* Lore = "URZ_LoreComponent";
constexpr const char* Asset = "URZ_LoreDataAsset";
constexpr const char* Slot = "URZ_LoreAdditionalSlotData";
// Each row names a type and a script body in which Self stands for an object of it. A body
// compiles only if the names exist, the arguments fit and the result converts to the declared
// type, so int N = Self.GetFirstTimeUnlockedCount(); also constrains the return type. Null and
// default-made arguments are enough for that. Statics are reached through a namespace without the
// leading U, as in RZ_LoreComponent::GetLoreComponent.
const FScriptReachEntry QuestsReach[] = {
    {Bundle, "URZ_Dialogue@ D = Self.GetCurrentDialogue(null);"},
    {Bundle, "FRZ_CharacterQuestBundleEntry E; URZ_Dialogue@ D = Self.GetDialogueFromEntry(E, null);"},
    {Bundle, "bool B = Self.AreConditionsMet(null) || Self.AllQuestsOfTypeCompleted(null, FGameplayTag());"},
    {"FRZ_CharacterQuestBundleEntry", "URZ_QuestAsset@ Q = Self.QuestAsset; URZ_Dialogue@ A = Self.QuestStartDialogue; @A = Self.QuestActiveDialogue; @A = Self.QuestFinishDialogue;"},
    {Provider, "Self.AddQuestBundle(null); Self.RemoveQuestBundle(null);"},
    {Provider, "URZ_Dialogue@ D = Self.GetCurrentQuestDialogue(null);"},
    {Lore, "URZ_LoreComponent@ L = RZ_LoreComponent::GetLoreComponent(Self);"},
    {Lore, "array<URZ_LoreDataAsset@> A = Self.GetAllLoreEntries(FPrimaryAssetType());"},
    {Lore, "array<URZ_LoreDataAsset@> A = Self.GetUnlockedLoreEntries(FPrimaryAssetType());"},
    {Lore, "array<URZ_LoreDataAsset@> A = Self.GetLockedLoreEntries(FPrimaryAssetType());"},
    {Lore, "array<URZ_LoreDataAsset@> A = Self.GetAllUnlockedLoreDataAssets();"},
    {Lore, "array<FPrimaryAssetId> A = Self.GetAllUnlockedLoreEntries();"},
    {Lore, "FGameplayTagContainer T = Self.GetAllUnlockedAdditionalSlots();"},
    {Lore, "int N = Self.GetFirstTimeUnlockedCount();"},
    {Lore, "bool B = Self.HasCategoryAnyLoreAssets(FPrimaryAssetType()) || Self.HasCategoryAnyUnlockedLoreAssets(FPrimaryAssetType());"},
    {Lore, "bool B = Self.HasCategoryAnyFirstTimeDiscoveries(FPrimaryAssetType());"},
    {Lore, "bool B = Self.HasSubCategoryAnyLoreAssets(FPrimaryAssetType(), FGameplayTag());"},
    {Lore, "bool B = Self.HasSubCategoryAnyUnlockedLoreAssets(FPrimaryAssetType(), FGameplayTag());"},
    {Lore, "bool B = Self.HasSubCategoryAnyFirstTimeDiscoveries(FPrimaryAssetType(), FGameplayTag());"},
    {Lore, "bool B = Self.IsLoreEntryUnlocked(null) || Self.IsAdditionalSlotUnlocked(null) || Self.IsAdditionalSlotUnlockedByTag(FGameplayTag());"},
    {Lore, "bool B = Self.WasLoreEntryFirstTimeUnlocked(FPrimaryAssetId()); Self.RemoveFirstTimeUnlockedState(FPrimaryAssetId());"},
    {Lore, "URZ_LoreDataAssetWidget@ W = Self.GetLoreDataAssetWidget(null);"},
    {Lore, "URZ_LoreAdditionalInfoSlotWidget@ W = Self.GetAdditionalInfoAssetWidget(null);"},
    {Lore, "Self.OnLoreEntryUnlocked.AddUFunction(null, FName(\"X\")); Self.OnLoreEntryChildSlotUnlocked.Remove(null, FName(\"X\"));"},
    {Lore, "bool B = Self.OnUnlockedLoreEntriesChanged.IsBound() || Self.OnUnlockedAdditionalSlotsChanged.IsBound() || Self.OnFirstTimeUnlockedEntriesChanged.IsBound();"},
    {Asset, "array<URZ_LoreAdditionalSlotData@> S = Self.GetAdditionalInfoSlots();"},
    {Asset, "FText N = Self.GetLoreAssetName(); FText Swedish; bool B = Self.GetSwedishLoreAssetName(Swedish);"},
    {Asset, "FGameplayTag T = Self.GetSubCategory(); FPrimaryAssetId Id = Self.GetPrimaryAssetId();"},
    {Asset, "UTexture2D@ D = Self.GetDescriptionImage(); UTexture2D@ U = Self.GetUnlockedAssetImage();"},
    {Asset, "FText N = Self.Name; FGameplayTag T = Self.SubCategory; bool B = Self.bUnlockedByDefault; UTexture2D@ D = Self.DescriptionImage; @D = Self.UnlockedAssetImage;"},
    {Slot, "FGameplayTag T = Self.GetSlotTag(); FGameplayTag A = Self.AdditionalSlotTag;"},
    {"URZ_LoreCompendiumPluginSettings", "URZ_LoreCompendiumPluginSettings@ S = RZ_LoreCompendiumPluginSettings::GetDefaultSettings();"},
    {"URZ_DeveloperLoreSettings", "URZ_DeveloperLoreSettings@ S = RZ_DeveloperLoreSettings::GetDefaultSettings();"},
    {"FRZ_LoreCompendiumCategoryInfo", "FPrimaryAssetType T = Self.CategoryAssetType; int N = Self.SubCategories.length();"},
    {"FRZ_LoreCompendiumSubCategoryInfo", "FGameplayTag T = Self.SubCategoryTag; FText N = Self.SubCategoryName;"},
};

// The script bases' events and the widget events, each overridden by a script class.
const char* const QuestsOverrides = R"(
class UReachLoreEntry : URZ_LoreDataAssetAngelscriptBase
{
    FName K2_GetPrimaryAssetType() const override { return FName("Reach"); }
    UClass@ K2_GetVisualizationWidgetType() const override { return null; }
    bool K2_CompareTo(URZ_LoreDataAsset@ Other, const FGameplayTag&in OptionalCompareType) const override { return Other !is null; }
    bool K2_IsDataValid(FString&out OutError) const override { OutError = "none"; return true; }
}
class UReachLoreSlot : URZ_LoreAdditionalSlotDataAngelscriptBase
{
    UClass@ K2_GetVisualizationWidgetType() const override { return null; }
    bool K2_IsDataValid(FString&out OutError) const override { return false; }
}
class UReachEntryWidget : URZ_LoreDataAssetWidget
{
    void ApplyDataAsset(URZ_LoreDataAsset@ DataAsset) override {}
}
class UReachSlotWidget : URZ_LoreAdditionalInfoSlotWidget
{
    void ApplyInfo(URZ_LoreAdditionalSlotData@ AdditionalSlot, bool bUnlocked) override {}
}
)";

// A compendium screen: it hears unlocks and discoveries, and reads and acknowledges them.
const char* const CompendiumScript = R"(
class UCompendiumWatcher : UObject
{
    UPROPERTY() FString LastEntry;
    UPROPERTY() int Discoveries = 0;

    void EntryUnlocked(URZ_LoreDataAsset@ LoreDataAsset, bool UnlockedByDefault)
    {
        LastEntry = LoreDataAsset.GetName() + (UnlockedByDefault ? ":default" : ":found");
    }
    void DiscoveriesChanged()
    {
        Discoveries += 1;
    }
}

void Watch(URZ_LoreComponent@ Lore, UObject@ Watcher)
{
    Lore.OnLoreEntryUnlocked.AddUFunction(Watcher, FName("EntryUnlocked"));
    Lore.OnFirstTimeUnlockedEntriesChanged.AddUFunction(Watcher, FName("DiscoveriesChanged"));
}

// The unlocked entries of the category, after acknowledging every discovery of it.
int Acknowledge(URZ_LoreComponent@ Lore)
{
    FPrimaryAssetType Creatures;
    Creatures.Name = FName("TestCreature");
    if (!Lore.HasCategoryAnyFirstTimeDiscoveries(Creatures)) return -1;
    array<URZ_LoreDataAsset@> Unlocked = Lore.GetUnlockedLoreEntries(Creatures);
    for (uint I = 0; I < Unlocked.length(); ++I)
    {
        Lore.RemoveFirstTimeUnlockedState(Unlocked[I].GetPrimaryAssetId());
    }
    return Unlocked.length() * 10 + Lore.GetFirstTimeUnlockedCount();
}
)";

// Gives the script test a suite name of its own while taking the engine loop, world, player and
// the one-category compendium from the lore fixture.
class FQuestsScriptTest : public FLoreWorldTest
{
};
}

// Checks by name and kind only; signatures are left to the next test, which compiles calls and
// overrides.
TEST(QuestsScripts, EveryNameTheQuestsAndLoreGiveScriptsIsReachable)
{
    // The result is compared with an empty array and not just by its length, so a failure can show
    // the names that scripts cannot reach.
    EXPECT_EQ(FindNamesScriptsCannotReach(QuestsNames), TArray<FString>());
}

// Covers what a name lookup cannot: argument lists, return types, property types and the
// signatures of overridable events. The snippets are only compiled, so this test does without the
// world fixture.
TEST(QuestsScripts, EveryNameTheQuestsAndLoreGiveScriptsCompiles)
{
    FScriptHost Host;
    // Both checks are EXPECT, so a failed reach table still lets the overrides compile and report
    // in the same run.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("QuestsReach"), QuestsReach));
    // The override keyword makes a script method an error unless its base declares one with the
    // same signature, so loading this module proves that the events exist in the form written
    // there. Adding a parameter to ApplyInfo, for instance, makes the load fail.
    EXPECT_TRUE(Host.LoadModuleSource(TEXT("QuestsOverrides"), TEXT("QuestsOverrides.as"), QuestsOverrides));
}

// A script screen hears a default entry and a found one, then acknowledges both discoveries.
TEST_F(FQuestsScriptTest, AScriptCompendiumHearsUnlocksAndAcknowledgesTheDiscoveries)
{
    // Lore_Moss starts locked and carries a trigger that waits for the text moss. Both entries are
    // added before the game state is spawned, so the asset manager already knows them when the
    // lore component comes to life.
    AddEntry(TEXT("Lore_Moss"), TEXT("moss"));
    // No message means no trigger; the last argument makes this entry unlocked by default, which
    // takes the script handler through its other branch, the one that appends :default.
    AddEntry(TEXT("Lore_Root"), nullptr, true);
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Compendium"), TEXT("Compendium.as"), CompendiumScript));
    UClass* WatcherClass = Host.FindScriptClass(TEXT("UCompendiumWatcher"));
    ASSERT_NE(WatcherClass, nullptr);
    // C++ has no type for a script class, so the watcher is made from the UClass found above and
    // held as a plain UObject.
    UObject* Watcher = NewObject<UObject>(World, WatcherClass);

    ATestLoreGameState* State = World->SpawnActor<ATestLoreGameState>();
    ASSERT_NE(State, nullptr);
    World->SetGameState(State);
    URZ_LoreComponent* LoreComponent = State->Lore;
    // Watch has to bind before the first tick: the default entry is announced while the loop below
    // runs, so a watcher bound after it would miss the event and LastEntry would still be empty.
    // The objects are passed in the order of the script declaration, component first.
    ASSERT_TRUE(RunScriptFunction(Host, TEXT("Compendium"), "void Watch(URZ_LoreComponent@, UObject@)", {LoreComponent, Watcher}));
    // Ticks until both entries are loaded, at most 10 frames of 0.1 seconds, which is one second
    // of engine time. The bound keeps a load that never finishes from hanging the test, and the
    // ASSERT after the loop tells a finished load from spent frames.
    for (int32 Frame = 0; Frame < 10 && LoreComponent->LoadedLorePrimaryAssets.Num() < 2; ++Frame) Loop.Tick(0.1f);
    ASSERT_EQ(LoreComponent->LoadedLorePrimaryAssets.Num(), 2);

    // LastEntry and Discoveries exist only as reflected script properties, so they are read
    // through their property objects. CastField gives null for a missing property as well as for
    // one of another type, which the two ASSERT lines catch before the first read.
    const FStrProperty* LastEntry = CastField<FStrProperty>(WatcherClass->FindPropertyByName(TEXT("LastEntry")));
    const FIntProperty* Discoveries = CastField<FIntProperty>(WatcherClass->FindPropertyByName(TEXT("Discoveries")));
    ASSERT_NE(LastEntry, nullptr);
    ASSERT_NE(Discoveries, nullptr);
    // No message has been emitted yet, so this unlock can only come from the default flag: the
    // name Lore_Root plus :default.
    EXPECT_EQ(*LastEntry->ContainerPtrToValuePtr<FString>(Watcher), FString(TEXT("Lore_Root:default")));
    // No tick follows the emit, so the test relies on the callback, the trigger and the script
    // handler all running before EmitDebug returns.
    EmitDebug(World, Player, TEXT("moss"));
    // LastEntry keeps just the latest unlock, so Lore_Moss replaces Lore_Root, and :found shows
    // that the event passed UnlockedByDefault as false.
    EXPECT_EQ(*LastEntry->ContainerPtrToValuePtr<FString>(Watcher), FString(TEXT("Lore_Moss:found")));
    // How often discoveries were announced up to now is not fixed by this test; the count is kept
    // so that only the increase is checked later.
    const int32 DiscoveriesBefore = *Discoveries->ContainerPtrToValuePtr<int32>(Watcher);
    // The default entry counts as a discovery just like the found one. The script result below is
    // worked out from these two, hence ASSERT.
    ASSERT_EQ(LoreComponent->GetFirstTimeUnlockedCount(), 2);

    // Acknowledge returns ten times the number of unlocked entries plus the discoveries left, so
    // one number reports both: 2 * 10 + 0 = 20. With one discovery left it would be 21, and -1
    // means the category had none to begin with.
    const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("Compendium"), "int Acknowledge(URZ_LoreComponent@)", {LoreComponent});
    // An optional without a value is not equal to 20 either, so a script call that yields no
    // result fails here too.
    EXPECT_EQ(Result, TOptional<int32>(20)) << "two unlocked entries, no discovery left";
    // Reads the count again from C++, so the check does not rest on the script's arithmetic alone.
    EXPECT_EQ(LoreComponent->GetFirstTimeUnlockedCount(), 0);
    // The script removes the discoveries one by one, and each removal has to fire the change event
    // once: from a baseline of 3, say, to 5.
    EXPECT_EQ(*Discoveries->ContainerPtrToValuePtr<int32>(Watcher), DiscoveriesBefore + 2) << "one announcement per acknowledged entry";
}
