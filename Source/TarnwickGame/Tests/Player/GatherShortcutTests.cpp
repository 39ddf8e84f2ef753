/*
 * Checks that adding an item to a character's inventory makes the inventory and crafting tags
 * visible on the UI visibility component of that character's player state. The link is a static
 * binding on ATarnwickPlayerState, which has to be in place before an item is added and is removed
 * again after each test. The fixture runs a single world, with or without a local controller, and
 * the last test runs a server with one client to follow the tags across the network. In each of
 * them the character needs its player state before the add that is meant to reveal something.
 */
#include "Engine/EngineLoop.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "GameplayTagContainer.h"
#include "Inventory/RZ_InventoryComponent.h"
#include "Inventory/RZ_InventoryItemDefinition.h"
#include "Player/TarnwickPlayerState.h"
#include "System/TarnwickGameplayTags.h"
#include "UI/RZ_UIVisibilityComponent.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A character carrying an inventory, as the player's gnome does.
class ATwShortcutGatherer : public ACharacter
{
    DECLARE_CLASS(ATwShortcutGatherer, ACharacter)

public:
    ATwShortcutGatherer() { Inventory = CreateDefaultSubobject<URZ_InventoryComponent>(TEXT("Inventory")); }
    TObjectPtr<URZ_InventoryComponent> Inventory;
};
IMPLEMENT_CLASS(ATwShortcutGatherer).Property("Inventory", &ThisClass::Inventory);

class UTwShortcutPebble : public URZ_InventoryItemDefinition
{
    DECLARE_CLASS(UTwShortcutPebble, URZ_InventoryItemDefinition)

public:
    UTwShortcutPebble() = default;
};
IMPLEMENT_CLASS(UTwShortcutPebble);

class ATwShortcutGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwShortcutGameMode, AGameModeBase)

public:
    // Players who join get the state class that carries UIVisibilityComponent, which the network
    // test looks for on the client.
    ATwShortcutGameMode() { PlayerStateClass = ATarnwickPlayerState::StaticClass(); }
};
IMPLEMENT_CLASS(ATwShortcutGameMode);

namespace
{
using namespace TarnwickGameplayTags;

// Inventories reach the player's UI tags while one is alive.
struct FUIVisibilityBinding
{
    FUIVisibilityBinding() { ATarnwickPlayerState::BindInventoryUIVisibility(); }
    ~FUIVisibilityBinding() { ATarnwickPlayerState::UnbindInventoryUIVisibility(); }
    // A copy would unbind in its own destructor while the first binding was still meant to hold.
    FUIVisibilityBinding(const FUIVisibilityBinding&) = delete;
    FUIVisibilityBinding& operator=(const FUIVisibilityBinding&) = delete;
};

class FTwGatherShortcutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        // The binding is static and not tied to the world, so TearDown has to undo it or it would
        // carry over into later tests.
        ATarnwickPlayerState::BindInventoryUIVisibility();
        World = Loop.GetWorld();
        Gatherer = World->SpawnActor<ATwShortcutGatherer>();
        ASSERT_NE(Gatherer, nullptr);
        // One cell, so a single pebble fills the inventory; the test of the refused add depends on
        // this.
        ASSERT_TRUE(Gatherer->Inventory->SetInventorySize({1, 1}));
        Player = World->SpawnActor<ATarnwickPlayerState>();
        ASSERT_NE(Player, nullptr);
        Visibility = Player->UIVisibilityComponent.Get();
        ASSERT_NE(Visibility, nullptr);
    }
    void TearDown() override
    {
        ATarnwickPlayerState::UnbindInventoryUIVisibility();
        Loop.Exit();
    }

    void PossessLocally()
    {
        APlayerController* Controller = World->SpawnActor<APlayerController>();
        ASSERT_NE(Controller, nullptr);
        Controller->Possess(Gatherer);
        // The local cases rest on this: without local control they would silently take the
        // server's path.
        ASSERT_TRUE(Gatherer->IsLocallyControlled());
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    ATwShortcutGatherer* Gatherer = nullptr;
    ATarnwickPlayerState* Player = nullptr;
    URZ_UIVisibilityComponent* Visibility = nullptr;
};

struct FShortcutCase
{
    const char* Name;
    bool bLocallyControlled;
    bool bInventoryShortcutAlreadyVisible;
    // What the player's HUD tags hold afterwards.
    bool bInventorySelector;
};
}

TEST_F(FTwGatherShortcutTest, AGatherRevealsTheInventoryAndCraftingShortcutsOfThePlayersHud)
{
    // A locally controlled character goes through the client call, which leaves a pair whose
    // shortcut is already visible alone; a remote player's character gets every tag from the server.
    const FShortcutCase Cases[] = {
        {"remote", false, false, true},
        {"remote, inventory shortcut shown", false, true, true},
        {"local", true, false, true},
        {"local, inventory shortcut shown", true, true, false},
    };
    for (const FShortcutCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // The fixture has already been set up once for the test, so each case, the first included,
        // drops that world and starts with no visible tags.
        TearDown();
        SetUp();
        if (Case.bLocallyControlled) PossessLocally();
        Gatherer->SetPlayerState(Player);
        if (Case.bInventoryShortcutAlreadyVisible) Visibility->AddVisibleUIGameplayTag(UI_HUD_Shortcut_Inventory);
        // Makes sure the crafting shortcut is revealed by the add and wasn't there before.
        ASSERT_FALSE(Visibility->HasVisibleUIGameplayTag(UI_HUD_Shortcut_Crafting));

        ASSERT_TRUE(Gatherer->Inventory->AddItemDefinition(UTwShortcutPebble::StaticClass(), 1));
        EXPECT_TRUE(Visibility->HasVisibleUIGameplayTag(UI_HUD_Shortcut_Inventory));
        // In the last case the inventory shortcut is already visible, so its pair is skipped and
        // the selector stays hidden. The crafting pair is judged on its own and still appears in
        // full.
        EXPECT_EQ(Visibility->HasVisibleUIGameplayTag(UI_HUD_WidgetSelector_Inventory), Case.bInventorySelector);
        EXPECT_TRUE(Visibility->HasVisibleUIGameplayTag(UI_HUD_Shortcut_Crafting));
        EXPECT_TRUE(Visibility->HasVisibleUIGameplayTag(UI_HUD_WidgetSelector_Crafting));
    }
}

TEST_F(FTwGatherShortcutTest, NothingIsRevealedWithoutAnAddOrWithoutAPlayer)
{
    // No player state on the character: the add reveals nothing.
    ASSERT_TRUE(Gatherer->Inventory->AddItemDefinition(UTwShortcutPebble::StaticClass(), 1));
    // A full inventory takes nothing and reveals nothing.
    Gatherer->SetPlayerState(Player);
    ASSERT_FALSE(Gatherer->Inventory->AddItemDefinition(UTwShortcutPebble::StaticClass(), 1));
    // One check covers both steps, the add made before the player state was set and the refused
    // one after it.
    EXPECT_TRUE(Visibility->GetPlayerVisibleUIGameplayTags().IsEmpty());
    // The control: room again, and the add reveals.
    Gatherer->Inventory->RemoveAllItemsFromInventory();
    ASSERT_TRUE(Gatherer->Inventory->AddItemDefinition(UTwShortcutPebble::StaticClass(), 1));
    EXPECT_TRUE(Visibility->HasVisibleUIGameplayTag(UI_HUD_Shortcut_Inventory));
}

TEST_F(FTwGatherShortcutTest, TheEmptyTagIsNeverMadeVisible)
{
    Visibility->AddVisibleUIGameplayTag(FGameplayTag());
    EXPECT_TRUE(Visibility->GetPlayerVisibleUIGameplayTags().IsEmpty());
    EXPECT_FALSE(Visibility->HasVisibleUIGameplayTag(FGameplayTag()));
    // The control: a real tag is taken, and only that one.
    Visibility->AddVisibleUIGameplayTag(UI_HUD_Shortcut_Inventory);
    EXPECT_TRUE(Visibility->HasVisibleUIGameplayTag(UI_HUD_Shortcut_Inventory));
    EXPECT_FALSE(Visibility->HasVisibleUIGameplayTag(UI_HUD_Shortcut_Crafting));
}

// A joined player's character gathers on the host: the host adds the tags, and the player's client sees them.
TEST(TwGatherShortcutNet, AJoinedPlayersGatherRevealsTheShortcutsOnItsClient)
{
    // Declared before the session, so it is destroyed after it and the binding holds for the
    // session's whole life.
    const FUIVisibilityBinding Binding;
    FNetTestSession Session({.NumClients = 1, .GameModeClass = ATwShortcutGameMode::StaticClass()});
    ASSERT_TRUE(Session.IsReady());
    APlayerController* OnServer = Session.ServerControllerOf(0);
    ASSERT_NE(OnServer, nullptr);
    ATwShortcutGatherer* Gatherer = Session.Server()->SpawnActor<ATwShortcutGatherer>();
    ASSERT_NE(Gatherer, nullptr);
    OnServer->Possess(Gatherer);
    Gatherer->SetPlayerState(OnServer->PlayerState);
    // The controller belongs to the remote client, so the tags have to come from the server's
    // path.
    ASSERT_FALSE(Gatherer->IsLocallyControlled());
    ASSERT_TRUE(Gatherer->Inventory->AddItemDefinition(UTwShortcutPebble::StaticClass(), 1));

    const ATarnwickPlayerState* ClientState = nullptr;
    // The player state reaches the client some ticks after joining, so this polls for up to 120
    // ticks; the lambda leaves the pointer it found in ClientState.
    ASSERT_TRUE(Session.TickUntil([&] { return (ClientState = Cast<ATarnwickPlayerState>(Session.ClientController(0)->PlayerState)) != nullptr; }, 120));
    const URZ_UIVisibilityComponent* OnClient = ClientState->UIVisibilityComponent.Get();
    ASSERT_NE(OnClient, nullptr);
    const auto AllShown = [&] {
        return OnClient->HasVisibleUIGameplayTag(UI_HUD_Shortcut_Inventory) && OnClient->HasVisibleUIGameplayTag(UI_HUD_WidgetSelector_Inventory) &&
               OnClient->HasVisibleUIGameplayTag(UI_HUD_Shortcut_Crafting) && OnClient->HasVisibleUIGameplayTag(UI_HUD_WidgetSelector_Crafting);
    };
    // The four tags have to be visible together within 120 ticks; on a timeout the message tells
    // how many tags did arrive.
    EXPECT_TRUE(Session.TickUntil(AllShown, 120)) << OnClient->GetPlayerVisibleUIGameplayTags().Num() << " tags on the client";
}
