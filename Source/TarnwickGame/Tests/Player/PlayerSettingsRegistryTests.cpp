// The settings registry on the game's own local player: its values reach the settings the player keeps,
// and applying saves them to the player's slot.

#include "Async/TaskGraphInterfaces.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "GameFramework/LocalPlayerSaveGame.h"
#include "GameSettingValueDiscreteDynamic.h"
#include "LocalPlayerGameFixture.h"
#include "Player/TarnwickLocalPlayer.h"
#include "Settings/RZ_SettingValueDiscrete_UIVisibilityMode.h"
#include "Settings/TarnwickSettingsShared.h"
#include "TempSavedFolder.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
// The process id keeps test processes that run side by side in separate folders.
std::string PlayerSettingsSavedPrefix()
{
    return "tw-player-settings-registry-" + std::to_string(getpid());
}

void WaitForSettingsSaves() { WaitForLocalPlayerSaves(); }

struct FPlayerSettingsRegistryTest : ::testing::Test
{
    // The loop comes up first, because the player is created from its game instance.
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        FString Error;
        Player = Cast<UTarnwickLocalPlayer>(ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true, UTarnwickLocalPlayer::StaticClass()));
        ASSERT_NE(Player, nullptr) << *Error;
    }
    void TearDown() override
    {
        // A save may still be writing in the background; it has to finish before the loop and the
        // temporary folder go away.
        WaitForSettingsSaves();
        Loop.Exit();
    }

    // Declared before Loop so that it exists when the loop starts and is removed after the loop is
    // destroyed.
    FTempSavedFolder Saved{PlayerSettingsSavedPrefix().c_str()};
    FEngineLoop Loop;
    UTarnwickLocalPlayer* Player = nullptr;
};

TEST_F(FPlayerSettingsRegistryTest, TheRegistryWritesTheSettingsThePlayerKeepsAndSavesThem)
{
    URZ_GameSettingRegistry* Registry = NewObject<URZ_GameSettingRegistry>(Loop.GetGameInstance());
    Registry->Initialize(Player);
    EXPECT_EQ(UTarnwickSettingsShared::GetForLocalPlayer(Player), Player->GetSharedSettings());

    auto* Hotbar = Cast<UGameSettingValueDiscreteDynamic_Bool>(Registry->FindSettingByDevName(FName(TEXT("HotbarVisible"))));
    auto* Mode = Cast<URZ_SettingValueDiscrete_UIVisibilityMode>(Registry->FindSettingByDevName(FName(TEXT("UIVisibilityMode"))));
    ASSERT_TRUE(Hotbar && Mode);
    EXPECT_EQ(Mode->GetDiscreteOptionIndex(), URZ_SettingValueDiscrete_UIVisibilityMode::DefaultIndex);
    // Hiding one element takes the settings away from the default preset, so the mode's index
    // changes to the custom one without being set.
    Hotbar->SetValue(false);
    EXPECT_FALSE(Player->GetSharedSettings()->GetHotbarVisible());
    EXPECT_EQ(Mode->GetDiscreteOptionIndex(), URZ_SettingValueDiscrete_UIVisibilityMode::CustomIndex);

    // A changed value lives in memory until SaveChanges; that the slot is absent here shows that
    // setting it wrote nothing.
    EXPECT_FALSE(ULocalPlayerSaveGame::DoesSaveGameExist(TEXT("SharedGameSettings"), 0));
    Registry->SaveChanges();
    WaitForSettingsSaves();
    EXPECT_TRUE(ULocalPlayerSaveGame::DoesSaveGameExist(TEXT("SharedGameSettings"), 0));
    // Asks the loader instead of the player's live object, so the saved slot is what gets checked.
    const UTarnwickSettingsShared* Read = UTarnwickSettingsShared::LoadOrCreateSettings(Player);
    ASSERT_NE(Read, nullptr);
    EXPECT_FALSE(Read->GetHotbarVisible());
}
}
