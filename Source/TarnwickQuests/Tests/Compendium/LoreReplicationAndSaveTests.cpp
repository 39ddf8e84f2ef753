// The lore component on a client, and its round trip through the save object and handler.

#include "Compendium/RZ_LoreSaveObject.h"
#include "Compendium/RZ_LoreSettings.h"
#include "Engine/AssetManager.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "LoreTestTypes.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

using namespace LoreTesting;

namespace
{
// The compendium lists the test category while a test runs.
struct FLoreSettingsScope
{
    // The default settings object is shared by the whole process, so its list is kept here and put
    // back by the destructor; otherwise the test category would reach later tests.
    FLoreSettingsScope()
    {
        UAssetManager::InstallAssetManager();
        Saved = URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes;
        URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes = {FPrimaryAssetType(TEXT("TestCreature"))};
    }
    ~FLoreSettingsScope()
    {
        URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes = Saved;
        UAssetManager::UninstallAssetManager();
        // Comes last, so that objects the test no longer holds are freed before the next test
        // begins.
        CollectGarbage();
    }
    TArray<FPrimaryAssetType> Saved;
};
}

// Unlocks on the server and watches the lists and events arrive on one client, which itself may
// only drop its own first-time marks.
TEST(LoreReplication, AClientSeesUnlocksAndFirstTimeMarksButNeverUnlocksOrRegistersTriggers)
{
    // Declared before the session and so destroyed after it: the session ends while the asset
    // manager and the test category are still in place.
    FLoreSettingsScope Settings;
    const FGameplayTag Wing = Tag(TEXT("Test.Lore.Slot.Wing"));
    URZ_LoreDataAsset* Crow = AddEntry(TEXT("Lore_NetCrow"), TEXT("crow"));
    AddSlot(Crow, Wing, TEXT("wing"));
    URZ_LoreDataAsset* Hare = AddEntry(TEXT("Lore_NetHare"));

    FNetTestSession Session({.NumClients = 1});
    ASSERT_TRUE(Session.IsReady());
    UWorld* Server = Session.Server();
    ATestLoreGameState* ServerState = Server->SpawnActor<ATestLoreGameState>();
    ASSERT_NE(ServerState, nullptr);
    URZ_LoreComponent* ServerLore = ServerState->Lore;
    URZ_LoreComponent* ClientLore = nullptr;
    // Both sides must have loaded both entries before going on. A message sent before the server
    // had registered its triggers would unlock nothing.
    ASSERT_TRUE(Session.TickUntil([&] {
        ClientLore = Session.FindClientCopy(0, ServerLore);
        return ClientLore && ClientLore->LoadedLorePrimaryAssets.Num() == 2 && ServerLore->LoadedLorePrimaryAssets.Num() == 2;
    }));
    EXPECT_TRUE(ClientLore->LoreEntryTriggerHandles.IsEmpty());
    EXPECT_TRUE(ClientLore->AdditionalSlotTriggerHandles.IsEmpty());
    EXPECT_EQ(ClientLore->SaveObject, nullptr);
    UTestLoreListener* Listener = NewObject<UTestLoreListener>(GetTransientPackage());
    Listener->AddToRoot();
    Listener->Listen(ClientLore);

    // The client has loaded Hare, so the refusal comes from its lack of authority and not from an
    // unknown id.
    ClientLore->UnlockLoreEntry(Hare->GetPrimaryAssetId());
    EXPECT_TRUE(ClientLore->GetAllUnlockedLoreEntries().IsEmpty()) << "unlocking is the server's";

    APlayerState* Player = Session.ServerControllerOf(0)->PlayerState.Get();
    // The slot's message, not the entry's: Crow unlocks as a consequence, so one message changes
    // both lists that must replicate.
    EmitDebug(Server, Player, TEXT("wing"));
    ASSERT_TRUE(ServerLore->IsLoreEntryUnlocked(Crow));
    ASSERT_TRUE(Session.TickUntil([&] { return ClientLore->IsLoreEntryUnlocked(Crow) && ClientLore->IsAdditionalSlotUnlockedByTag(Wing); }));
    EXPECT_TRUE(ClientLore->WasLoreEntryFirstTimeUnlocked(Crow->GetPrimaryAssetId()));
    EXPECT_EQ(ClientLore->GetUnlockedLoreEntries(FPrimaryAssetType(TEXT("TestCreature"))), TArray<URZ_LoreDataAsset*>{Crow});
    ASSERT_TRUE(Session.TickUntil([&] { return Listener->CountOf(TEXT("Entry:Lore_NetCrow")) == 1 && Listener->CountOf(TEXT("Slot:Lore_NetCrow")) == 1; }));
    // A lower bound only, so the test does not depend on how many notifications the marks arrive
    // in.
    EXPECT_GE(Listener->CountOf(TEXT("FirstTimeChanged")), 1);
    // The first-time list is each machine's own.
    ClientLore->RemoveFirstTimeUnlockedState(Crow->GetPrimaryAssetId());
    EXPECT_FALSE(ClientLore->WasLoreEntryFirstTimeUnlocked(Crow->GetPrimaryAssetId()));
    EXPECT_TRUE(ServerLore->WasLoreEntryFirstTimeUnlocked(Crow->GetPrimaryAssetId()));
    Listener->RemoveFromRoot();
}

namespace
{
// Joins a component, a save handler and a save object by hand, without a world, so the copying in
// each direction can be checked alone.
class FLoreSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Lore = NewObject<URZ_LoreComponent>(GetTransientPackage());
        Lore->AddToRoot();
        Handler = NewObject<URZ_LoreComponentSaveHandler>(GetTransientPackage());
        Handler->AddToRoot();
        Listener = NewObject<UTestLoreListener>(GetTransientPackage());
        Listener->AddToRoot();
        Listener->Listen(Lore);
        // The component must be the outer, because that is how the handler finds the component a
        // save object belongs to.
        Saved = NewObject<URZ_LoreComponentSaveObject>(Lore);
        Bear = AddEntry(TEXT("Lore_SaveBear"));
        Wolf = AddEntry(TEXT("Lore_SaveWolf"));
        Lore->LoadedLorePrimaryAssets = {Bear, Wolf};
        Page = Tag(TEXT("Test.Lore.Slot.SavePage"));
    }
    void TearDown() override
    {
        Listener->RemoveFromRoot();
        Handler->RemoveFromRoot();
        Lore->RemoveFromRoot();
    }
    // Being a member, it is set up before SetUp adds entries and destroyed after TearDown has
    // unrooted the objects, so its garbage collection can free them.
    FLoreSettingsScope Settings;
    URZ_LoreComponent* Lore = nullptr;
    URZ_LoreComponentSaveHandler* Handler = nullptr;
    UTestLoreListener* Listener = nullptr;
    URZ_LoreComponentSaveObject* Saved = nullptr;
    URZ_LoreDataAsset* Bear = nullptr;
    URZ_LoreDataAsset* Wolf = nullptr;
    FGameplayTag Page;
};
}

TEST_F(FLoreSaveTest, ALoadRestoresTheListsWithoutFirstTimeMarksOrUnlockEvents)
{
    Lore->UnlockedLoreAssets = {Bear->GetPrimaryAssetId(), Wolf->GetPrimaryAssetId()};
    Lore->UnlockedAdditionalSlots.AddTag(Page);
    // The null record is enough here, since the lists are copied between the two objects.
    Handler->PrepareSave(Saved, nullptr);
    EXPECT_EQ(Saved->UnlockedLoreAssets, Lore->UnlockedLoreAssets);
    EXPECT_TRUE(Saved->UnlockedAdditionalSlots.HasTagExact(Page));

    // The session that loads has none of it unlocked.
    Lore->UnlockedLoreAssets.Reset();
    // With both lists emptied, whatever reads as unlocked after the load must have come from the
    // save object.
    Lore->UnlockedAdditionalSlots.Reset();
    Handler->OnLoaded(Saved, nullptr);
    EXPECT_TRUE(Lore->IsLoreEntryUnlocked(Bear));
    EXPECT_TRUE(Lore->IsLoreEntryUnlocked(Wolf));
    EXPECT_TRUE(Lore->IsAdditionalSlotUnlockedByTag(Page));
    EXPECT_EQ(Lore->GetFirstTimeUnlockedCount(), 0);
    // The three list notifications are still sent so that listeners can refresh, the first-time
    // one even though no mark exists.
    const TArray<FString> Expected = {TEXT("FirstTimeChanged"), TEXT("EntriesChanged"), TEXT("SlotsChanged")};
    EXPECT_EQ(Listener->Events, Expected) << "no unlock events for loaded entries";
    // The component takes over the loaded object as its save object.
    EXPECT_EQ(Lore->SaveObject, Saved);
}

// The stray object's outer is the transient package, so there is no component to copy to or from.
TEST_F(FLoreSaveTest, ASaveObjectOutsideALoreComponentIsLeftAlone)
{
    URZ_LoreComponentSaveObject* Stray = NewObject<URZ_LoreComponentSaveObject>(GetTransientPackage());
    Stray->UnlockedLoreAssets = {Bear->GetPrimaryAssetId()};
    // Bear in the stray object and Wolf in the component: a copy in either direction would change
    // one of the lists compared below.
    Lore->UnlockedLoreAssets = {Wolf->GetPrimaryAssetId()};
    Handler->OnLoaded(Stray, nullptr);
    EXPECT_EQ(Lore->UnlockedLoreAssets, TArray<FPrimaryAssetId>{Wolf->GetPrimaryAssetId()});
    Handler->PrepareSave(Stray, nullptr);
    EXPECT_EQ(Stray->UnlockedLoreAssets, TArray<FPrimaryAssetId>{Bear->GetPrimaryAssetId()});
    EXPECT_TRUE(Listener->Events.IsEmpty());
}
