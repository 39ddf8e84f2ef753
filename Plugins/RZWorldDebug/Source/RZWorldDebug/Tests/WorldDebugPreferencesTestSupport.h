#pragma once

// A test's own preferences: the saved-data folder (and so the per-user settings file) is a fresh
// temporary one, the debugger's clock is the test's, and the live preferences object is put back as
// it was afterwards, with no save left pending.

#include "Containers/Ticker.h"
#include "HAL/FileManager.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "TempSavedFolder.h"
#include "UObject/UnrealType.h"
#include "WorldDebugTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

class FWorldDebugPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Folder.emplace("tw_wd_preferences");
        Snapshot.emplace();
    }
    void TearDown() override
    {
        Snapshot.reset();
        Folder.reset();
    }

    static URZ_WorldDebugPreferences& Preferences() { return GetWorldDebugPreferences(); }
    // Forgets a scheduled save without saving.
    static void DropPendingSave() { FWorldDebugPreferencesSnapshot::DropPendingSave(); }
    // One core tick at the test clock's time Now.
    void TickAt(double Now)
    {
        Clock.Now = Now;
        FTSTicker::GetCoreTicker().Tick(0.016f);
    }
    static FString SettingsFilePath()
    {
        return FPaths::ProjectSavedDir() + TEXT("Config/") + URZ_WorldDebugPreferences::ConfigFile + TEXT(".ini");
    }
    // The settings file as written, or empty when there is none.
    static FString SettingsFileText()
    {
        FString Text;
        if (!FFileHelper::LoadFileToString(Text, *SettingsFilePath())) return FString();
        return Text;
    }
    static FString SettingsSection() { return URZ_WorldDebugPreferences::StaticClass()->GetPathName(); }

    FWorldDebugTestClock Clock;

private:
    std::optional<FTempSavedFolder> Folder;
    std::optional<FWorldDebugPreferencesSnapshot> Snapshot;
};
