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
        URZ_WorldDebugPreferences& P = Preferences();
        for (FProperty* Property : P.GetClass()->GetPropertyLink())
        {
            FString Text;
            Property->ExportText_InContainer(0, Text, &P, nullptr, &P, PPF_None);
            Saved.Add(Property, Text);
        }
        SavedLayers = P.VisibleLayers;
        SavedRevision = P.Revision;
        DropPendingSave();
    }
    void TearDown() override
    {
        DropPendingSave();
        URZ_WorldDebugPreferences& P = Preferences();
        for (const auto& [Property, Text] : Saved) Property->ImportText_InContainer(*Text, &P, &P, PPF_None);
        P.VisibleLayers = SavedLayers;
        P.Revision = SavedRevision;
        Folder.reset();
    }

    static URZ_WorldDebugPreferences& Preferences() { return GetWorldDebugPreferences(); }
    // Forgets a scheduled save without saving.
    static void DropPendingSave()
    {
        URZ_WorldDebugPreferences& P = Preferences();
        if (P.SaveTicker.IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(P.SaveTicker);
        P.SaveTicker.Reset();
        P.bSaveDirty = false;
    }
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
    TMap<FProperty*, FString> Saved;
    FRZ_WorldDebugLayerSet SavedLayers;
    uint64 SavedRevision = 0;
};
