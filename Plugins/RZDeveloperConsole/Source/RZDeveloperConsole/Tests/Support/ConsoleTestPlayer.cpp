/*
 * Builds and takes down a running engine loop with one local player and its console. Configuration
 * and settings come first, then the shortcuts and the registry, and the loop and player last, so
 * that both start with the test's values in place. TearDown ends the loop before it takes away
 * what the loop ran on.
 */
#include "ConsoleTestPlayer.h"

#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "Misc/FileHelper.h"
#include "RZ_ConsoleCommands.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsolePersistence.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleSubsystem.h"

void FTwConsolePlayerTest::SetUpConsole(const FOptions& Options)
{
    Folder.emplace(Options.FolderPrefix);
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("[/Script/Engine.InputSettings]\n+ConsoleKeys=Tilde\n"), *(Dir("Config") + TEXT("DefaultInput.ini"))));
    FRZ_ConsoleCommands::UnregisterConsoleCommands();
    URZ_ConsoleEditorSettings& Settings = *URZ_ConsoleEditorSettings::Get();
    // Put back in TearDown.
    Saved.emplace();
    // The snapshot has to be taken before these writes, or TearDown would put the test's values
    // back.
    Settings.ConsoleShortcut.Reset();
    Settings.FavouriteCommands = Options.Favourites;
    Settings.bShowFavourites = Settings.bShowCommon = true;
    Settings.bShowHistory = Settings.bShowLog = Settings.bOverrideDefaultConsole = false;
    // Runs after the defaults above so that a test can override any of them.
    if (Options.Configure) Options.Configure(Settings);
    FRZ_ConsoleCommands::RegisterConsoleCommands();
    URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom(Options.Declarations));
    FEngineLoop::FInitParams Params;
    Params.GameModeClass = Options.GameMode;
    // A failed assertion returns from this function only; a calling SetUp goes on unless it checks
    // HasFatalFailure().
    ASSERT_TRUE(Loop.Init(Params));
    FString Error;
    LocalPlayer = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(LocalPlayer, nullptr) << *Error;
    Console = URZ_ConsoleSubsystem::ForPlayer(LocalPlayer->PlayerController);
    ASSERT_NE(Console, nullptr);
}

void FTwConsolePlayerTest::TearDown()
{
    Loop.Exit();
    // Queued storage work has to finish while the folder still exists, since Folder.reset() below
    // deletes it.
    FRZ_ConsoleStorageQueue::Get().WaitUntilIdle();
    URZ_ConsoleRegistry::Reset();
    FRZ_ConsoleCommands::UnregisterConsoleCommands();
    Saved.reset();
    Folder.reset();
}
