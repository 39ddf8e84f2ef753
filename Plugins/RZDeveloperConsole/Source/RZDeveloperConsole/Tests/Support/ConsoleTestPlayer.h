#pragma once

#include "ConsoleTestSettings.h"
#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Templates/Function.h"

#include <gtest/gtest.h>

#include <optional>

class ULocalPlayer;
class URZ_ConsoleEditorSettings;
class URZ_ConsoleSubsystem;

// One local player's console in a running engine loop. The console settings are kept and put back;
// the configuration and saved data live in a folder of the test's own, with Tilde as the console
// key; the console's shortcuts are registered; the given favourites show with the common commands
// (history, log and the plain console key off); the registry is built from the given classes.
class FTwConsolePlayerTest : public ::testing::Test
{
protected:
    struct FOptions
    {
        const char* FolderPrefix = "tw_console_player_";
        TArray<FString> Favourites;
        TArray<UClass*> Declarations;
        UClass* GameMode = nullptr;
        // The test's own settings, made before the shortcuts are registered.
        TFunction<void(URZ_ConsoleEditorSettings&)> Configure;
    };

    // Called from a test's SetUp; a failed step ends it with a fatal failure.
    void SetUpConsole(const FOptions& Options);
    void TearDown() override;
    FString Dir(const char* Sub) const { return Folder->Dir(Sub); }

    std::optional<FTwConsoleTestFolder> Folder;
    std::optional<FTwSavedConsoleSettings> Saved;
    FEngineLoop Loop;
    ULocalPlayer* LocalPlayer = nullptr;
    URZ_ConsoleSubsystem* Console = nullptr;
};
