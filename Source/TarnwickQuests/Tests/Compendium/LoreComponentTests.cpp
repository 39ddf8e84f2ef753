// The lore component: loading, triggers, unlocks, events and queries on a standalone world.

#include "Compendium/RZ_LoreSettings.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "LoreTestTypes.h"
#include "RZCallbackTags.h"
#include "RZ_CallbackSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

using namespace LoreTesting;

namespace
{
// Runs the lore component in the standalone world the base fixture provides. A test creates its
// entries and slots, then calls Start, which spawns the game state and ticks until the component
// holds the expected number of entries. After that it emits debug messages or calls the component
// directly, and compares the component's lists, its trigger bindings and the events the listener
// recorded. Entries must exist before Start, because the wait is for a fixed count.
class FLoreComponentTest : public FLoreWorldTest
{
protected:
    void SetUp() override
    {
        FLoreWorldTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so this check
        // keeps the rest from running on a half-built fixture. Listener then stays null, which
        // TearDown allows for.
        if (HasFatalFailure()) return;
        Listener = NewObject<UTestLoreListener>(GetTransientPackage());
        // Only a plain C++ pointer holds the listener, so without the root a garbage collection
        // during the test could destroy it.
        Listener->AddToRoot();
    }

    void TearDown() override
    {
        if (Listener) Listener->RemoveFromRoot();
        FLoreWorldTest::TearDown();
    }

    // Spawns the game state (its lore component starts loading) and waits for the load.
    void Start(int32 ExpectedEntries)
    {
        State = World->SpawnActor<ATestLoreGameState>();
        ASSERT_NE(State, nullptr);
        World->SetGameState(State);
        Lore = State->Lore;
        // Bound before the first tick, so the unlocks made while loading are recorded too; the
        // first test counts the events of a default entry.
        Listener->Listen(Lore);
        // At most ten ticks, so a load that never completes fails the assertion below instead of
        // hanging. With 0 expected entries the condition is false at once and no tick runs.
        for (int32 Frame = 0; Frame < 10 && Lore->LoadedLorePrimaryAssets.Num() < ExpectedEntries; ++Frame) Loop.Tick(0.1f);
        ASSERT_EQ(Lore->LoadedLorePrimaryAssets.Num(), ExpectedEntries);
    }

    // Entry and slot triggers count together here: a locked entry with one locked slot, each with
    // a trigger, gives 2.
    int32 DebugBindings() const { return URZ_CallbackSubsystem::Get(World)->GetBindingCount(RZCallbackTags::RZ_Callback_DebugCallback); }

    ATestLoreGameState* State = nullptr;
    URZ_LoreComponent* Lore = nullptr;
    UTestLoreListener* Listener = nullptr;
};
}

// Follows the debug bindings down from 2 to 1 to 0 as the locked entry and then its slot unlock,
// each by its own message. Unlocking the entry by its trigger does not unlock the slot, unlike the
// default entry, whose slot comes with it.
TEST_F(FLoreComponentTest, ADefaultEntryUnlocksWithItsSlotsOnLoadWhileALockedOneWaitsForItsTrigger)
{
    const FGameplayTag SunSlot = Tag(TEXT("Test.Lore.Slot.Sun"));
    const FGameplayTag TrollSlot = Tag(TEXT("Test.Lore.Slot.Troll"));
    URZ_LoreDataAsset* Sun = AddEntry(TEXT("Lore_Sun"), TEXT("sun"), true);
    AddSlot(Sun, SunSlot, TEXT("sunslot"));
    URZ_LoreDataAsset* Troll = AddEntry(TEXT("Lore_Troll"), TEXT("troll"));
    AddSlot(Troll, TrollSlot, TEXT("trollslot"));
    // Another category: never loaded.
    AddEntry<UTestUnlistedLore>(TEXT("Lore_Unlisted"), TEXT("troll"));
    // Two of the three entries load. The unlisted one expects the same text as Troll, so loading
    // it would also show in the handle and binding counts below.
    Start(2);

    EXPECT_EQ(Lore->GetAllUnlockedLoreEntries(), TArray<FPrimaryAssetId>{Sun->GetPrimaryAssetId()});
    EXPECT_TRUE(Lore->IsAdditionalSlotUnlockedByTag(SunSlot));
    EXPECT_FALSE(Lore->IsAdditionalSlotUnlockedByTag(TrollSlot));
    EXPECT_TRUE(Lore->WasLoreEntryFirstTimeUnlocked(Sun->GetPrimaryAssetId()));
    EXPECT_EQ(Listener->CountOf(TEXT("Entry:Lore_Sun")), 1);
    EXPECT_EQ(Listener->CountOf(TEXT("Slot:Lore_Sun")), 1);
    // Only the locked entry and its slot wait for triggers.
    ASSERT_EQ(Lore->LoreEntryTriggerHandles.Num(), 1);
    EXPECT_TRUE(Lore->LoreEntryTriggerHandles.Contains(Troll));
    EXPECT_EQ(Lore->AdditionalSlotTriggerHandles.Num(), 1);
    EXPECT_EQ(DebugBindings(), 2);
    EXPECT_EQ(Lore->GetLockedLoreEntries(FPrimaryAssetType(TEXT("TestCreature"))), TArray<URZ_LoreDataAsset*>{Troll});

    // Upper case on purpose: the trigger expects "troll" in any ASCII case. The whole text must
    // match, so the slot waiting for "trollslot" is not touched.
    EmitDebug(World, Player, TEXT("TROLL"));
    EXPECT_TRUE(Lore->IsLoreEntryUnlocked(Troll));
    EXPECT_FALSE(Lore->IsAdditionalSlotUnlockedByTag(TrollSlot));
    EXPECT_TRUE(Lore->LoreEntryTriggerHandles.IsEmpty());
    EXPECT_EQ(DebugBindings(), 1) << "the entry's trigger is unregistered once it unlocked";
    // One mark for Sun, which unlocked by default, and one for Troll, which unlocked by its
    // trigger.
    EXPECT_EQ(Lore->GetFirstTimeUnlockedCount(), 2);

    EmitDebug(World, Player, TEXT("trollslot"));
    EXPECT_TRUE(Lore->IsAdditionalSlotUnlockedByTag(TrollSlot));
    EXPECT_TRUE(Lore->AdditionalSlotTriggerHandles.IsEmpty());
    EXPECT_EQ(DebugBindings(), 0);
    EXPECT_EQ(Lore->GetAllUnlockedLoreDataAssets(), (TArray<URZ_LoreDataAsset*>{Sun, Troll}));
}

// A single message for the slot must unlock both the slot and its entry, and release both triggers
// although only one of them fired.
TEST_F(FLoreComponentTest, UnlockingASlotOfALockedEntryUnlocksTheEntryAfterTheSlotEvent)
{
    const FGameplayTag PageSlot = Tag(TEXT("Test.Lore.Slot.Page"));
    URZ_LoreDataAsset* Moth = AddEntry(TEXT("Lore_Moth"), TEXT("moth"));
    AddSlot(Moth, PageSlot, TEXT("page"));
    Start(1);
    ASSERT_EQ(DebugBindings(), 2);
    // Drops what the load recorded, so the exact comparison below sees the events of one message
    // only.
    Listener->Events.Reset();

    EmitDebug(World, Player, TEXT("page"));
    EXPECT_TRUE(Lore->IsAdditionalSlotUnlockedByTag(PageSlot));
    EXPECT_TRUE(Lore->IsLoreEntryUnlocked(Moth));
    // The order is part of the check: the slot list and slot event come first, then the first-time
    // mark, the entry list and the entry event. Each list has announced its change before the
    // matching unlock event arrives.
    const TArray<FString> Expected = {TEXT("SlotsChanged"), TEXT("Slot:Lore_Moth"), TEXT("FirstTimeChanged"), TEXT("EntriesChanged"), TEXT("Entry:Lore_Moth")};
    EXPECT_EQ(Listener->Events, Expected);
    EXPECT_TRUE(Lore->LoreEntryTriggerHandles.IsEmpty());
    EXPECT_TRUE(Lore->AdditionalSlotTriggerHandles.IsEmpty());
    EXPECT_EQ(DebugBindings(), 0);
}

// An empty tag leaves no record of the slot's unlock, so each call announces the slot again. The
// entry is recorded by its id, so it is announced once.
TEST_F(FLoreComponentTest, ASlotWithoutATagUnlocksAgainAndAgainWithoutEnteringTheContainer)
{
    URZ_LoreDataAsset* Stone = AddEntry(TEXT("Lore_Stone"));
    UTestLoreSlot* Untagged = AddSlot(Stone, FGameplayTag());
    Start(1);
    EXPECT_TRUE(Lore->AdditionalSlotTriggerHandles.IsEmpty()) << "a slot without a trigger is never registered";
    Listener->Events.Reset();

    Lore->UnlockAdditionalSlot(Stone->GetPrimaryAssetId(), FGameplayTag());
    Lore->UnlockAdditionalSlot(Stone->GetPrimaryAssetId(), FGameplayTag());
    EXPECT_TRUE(Lore->GetAllUnlockedAdditionalSlots().IsEmpty());
    EXPECT_EQ(Listener->CountOf(TEXT("Slot:Lore_Stone")), 2);
    EXPECT_EQ(Listener->CountOf(TEXT("Entry:Lore_Stone")), 1) << "the first call unlocked the entry";
    EXPECT_TRUE(Lore->IsLoreEntryUnlocked(Stone));
    // Nothing was stored for the empty tag, so the slot still reads as locked after two unlocks.
    EXPECT_FALSE(Lore->IsAdditionalSlotUnlocked(Untagged));
}

TEST_F(FLoreComponentTest, UnlockRequestsThatCannotUnlockChangeNothing)
{
    URZ_LoreDataAsset* Owl = AddEntry(TEXT("Lore_Owl"));
    URZ_LoreDataAsset* Unloaded = AddEntry<UTestUnlistedLore>(TEXT("Lore_Unloaded"));
    Start(1);
    // Owl is unlocked up front so that the first case meets an id already in the list. The events
    // of this unlock are dropped and the resulting list becomes the baseline.
    Lore->UnlockLoreEntry(Owl->GetPrimaryAssetId());
    Listener->Events.Reset();
    const TArray<FPrimaryAssetId> Before = Lore->GetAllUnlockedLoreEntries();

    struct FCase
    {
        const char* Name;
        FPrimaryAssetId Id;
    };
    const FCase Cases[] = {
        {"already unlocked", Owl->GetPrimaryAssetId()},
        {"an id the asset manager does not know", FPrimaryAssetId(FName(TEXT("TestCreature")), FName(TEXT("Lore_Nobody")))},
        {"the invalid id", FPrimaryAssetId()},
    };
    for (const FCase& Case : Cases)
    {
        Lore->UnlockLoreEntry(Case.Id);
        // Comparing the whole list also catches a duplicate, such as Owl being entered twice.
        EXPECT_EQ(Lore->GetAllUnlockedLoreEntries(), Before) << Case.Name;
    }
    // Events add up over the loop, so one raised by any of the three cases fails here.
    EXPECT_TRUE(Listener->Events.IsEmpty());
    // An entry in memory that the component did not load still unlocks through its id.
    Lore->UnlockLoreEntry(Unloaded->GetPrimaryAssetId());
    EXPECT_TRUE(Lore->GetAllUnlockedLoreEntries().Contains(Unloaded->GetPrimaryAssetId()));
}

// The player serves as a context because it leads to the world. A null context or an object
// without a world must give null.
TEST_F(FLoreComponentTest, GetLoreComponentFindsTheGameStatesComponent)
{
    Start(0);
    EXPECT_EQ(URZ_LoreComponent::GetLoreComponent(Player), Lore);
    EXPECT_EQ(URZ_LoreComponent::GetLoreComponent(nullptr), nullptr);
    EXPECT_EQ(URZ_LoreComponent::GetLoreComponent(NewObject<UTestLoreListener>(GetTransientPackage())), nullptr) << "no world";
}

TEST_F(FLoreComponentTest, EndPlayUnregistersEveryTriggerAndDropsTheSaveObject)
{
    URZ_LoreDataAsset* Fox = AddEntry(TEXT("Lore_Fox"), TEXT("fox"));
    AddSlot(Fox, Tag(TEXT("Test.Lore.Slot.Fox")), TEXT("foxslot"));
    Start(1);
    ASSERT_EQ(DebugBindings(), 2);
    ASSERT_NE(Lore->SaveObject, nullptr);
    // No tick follows, so the bindings, both handle maps and the save object must be released
    // within this call.
    State->Destroy();
    EXPECT_EQ(DebugBindings(), 0);
    EXPECT_EQ(Lore->SaveObject, nullptr);
    EXPECT_TRUE(Lore->LoreEntryTriggerHandles.IsEmpty());
    EXPECT_TRUE(Lore->AdditionalSlotTriggerHandles.IsEmpty());
}

// Calls the trigger directly with hand-made payloads; no world or callback subsystem takes part.
TEST(LoreDebugTrigger, AcceptsTheExpectedMessageInAnyAsciiCase)
{
    URZ_LoreDebugTrigger* Trigger = NewObject<URZ_LoreDebugTrigger>(GetTransientPackage());
    struct FCase
    {
        const TCHAR* Expected;
        const TCHAR* Message;
        bool bAccepted;
    };
    // The text must match over its full length, so "abcd" is refused for "abc". An empty
    // expectation accepts only an empty message and is no wildcard. Case is folded for ASCII
    // letters alone, so U+00E4 and U+00C4 differ.
    const FCase Cases[] = {
        {TEXT("abc"), TEXT("abc"), true},
        {TEXT("abc"), TEXT("ABC"), true},
        {TEXT("abc"), TEXT("abcd"), false},
        {TEXT("abc"), TEXT("abd"), false},
        {TEXT(""), TEXT(""), true},
        {TEXT(""), TEXT("a"), false},
        {TEXT("\u00e4"), TEXT("\u00c4"), false},
        {TEXT("\u00e4"), TEXT("\u00e4"), true},
    };
    for (const FCase& Case : Cases)
    {
        Trigger->DebugMessageStringToExpect = Case.Expected;
        FRZ_CallbackSubsystemDebugPayloadType Payload;
        Payload.Message = Case.Message;
        EXPECT_EQ(Trigger->ProcessTrigger(nullptr, FInstancedStruct::Make(Payload)), Case.bAccepted) << Case.Expected << " / " << Case.Message;
    }
    // With an empty expectation the payload's type is the only ground for refusal; a payload
    // without a message must not pass as one with an empty message.
    Trigger->DebugMessageStringToExpect = TEXT("");
    EXPECT_FALSE(Trigger->ProcessTrigger(nullptr, FInstancedStruct::Make(FRZ_CallbackSubsystemPayloadType()))) << "not a debug payload";
    EXPECT_EQ(Trigger->GetPayloadCategory(), RZCallbackTags::RZ_Callback_DebugCallback);
    EXPECT_EQ(Trigger->GetPayloadType(), StaticStruct<FRZ_CallbackSubsystemDebugPayloadType>());
}

// Fills the component's lists by hand, so the queries are checked without a world, a load or an
// unlock.
TEST(LoreQueries, FirstTimeMarksAndSubCategoriesAnswerPerCategory)
{
    const FGameplayTag Beetles = Tag(TEXT("Test.Lore.Sub.Beetles"));
    const FGameplayTag Moths = Tag(TEXT("Test.Lore.Sub.Moths"));
    URZ_LoreComponent* Lore = NewObject<URZ_LoreComponent>(GetTransientPackage());
    UTestCreatureLore* Stag = NewObject<UTestCreatureLore>(GetTransientPackage(), TEXT("Lore_QueryStag"));
    Stag->SubCategory = Beetles;
    UTestUnlistedLore* Luna = NewObject<UTestUnlistedLore>(GetTransientPackage(), TEXT("Lore_QueryLuna"));
    Luna->SubCategory = Moths;
    // One entry in each of two categories, each with its own sub-category, so a query that ignored
    // either part would give a wrong answer below.
    Lore->LoadedLorePrimaryAssets = {Stag, Luna};
    const FPrimaryAssetType Creatures(TEXT("TestCreature"));
    const FPrimaryAssetType Unlisted(TEXT("TestUnlisted"));

    EXPECT_TRUE(Lore->HasCategoryAnyLoreAssets(Creatures));
    EXPECT_TRUE(Lore->HasSubCategoryAnyLoreAssets(Creatures, Beetles));
    EXPECT_FALSE(Lore->HasSubCategoryAnyLoreAssets(Creatures, FGameplayTag())) << "the empty tag, though the category holds assets";
    EXPECT_FALSE(Lore->HasSubCategoryAnyLoreAssets(Creatures, Moths)) << "the tag of another category's entry";
    EXPECT_FALSE(Lore->HasCategoryAnyUnlockedLoreAssets(Creatures));

    // The first-time list as replication leaves it: an id twice.
    Lore->FirstTimeUnlockedLoreAssets = {Stag->GetPrimaryAssetId(), Luna->GetPrimaryAssetId(), Stag->GetPrimaryAssetId()};
    EXPECT_TRUE(Lore->HasCategoryAnyFirstTimeDiscoveries(Creatures));
    EXPECT_TRUE(Lore->HasSubCategoryAnyFirstTimeDiscoveries(Unlisted, Moths));
    EXPECT_FALSE(Lore->HasSubCategoryAnyFirstTimeDiscoveries(Unlisted, Beetles));
    UTestLoreListener* Listener = NewObject<UTestLoreListener>(GetTransientPackage());
    Listener->Listen(Lore);
    // Both copies of Stag must go, turning Stag, Luna, Stag into Luna alone. A copy left behind
    // would keep the category marked as having discoveries.
    Lore->RemoveFirstTimeUnlockedState(Stag->GetPrimaryAssetId());
    EXPECT_EQ(Lore->FirstTimeUnlockedLoreAssets, TArray<FPrimaryAssetId>{Luna->GetPrimaryAssetId()});
    EXPECT_FALSE(Lore->HasCategoryAnyFirstTimeDiscoveries(Creatures));
    Lore->RemoveFirstTimeUnlockedState(Stag->GetPrimaryAssetId());
    EXPECT_EQ(Listener->CountOf(TEXT("FirstTimeChanged")), 2) << "also when nothing was removed";
}
