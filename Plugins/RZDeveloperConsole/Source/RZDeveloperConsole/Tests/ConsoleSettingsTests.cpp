// The console's preferences: clamped values, the toggle table, what reaches the configuration in
// memory and what reaches the file, and the announcements of changed favourites and groups.

#include "ConsoleTestSettings.h"
#include "HAL/FileManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RZ_ConsoleEditorSettings.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <unistd.h>

namespace
{
// This name is both the config name handed to GConfig and the stem of the saved file, so memory
// and disk checks look at the same settings. Changing it in one use only would make them disagree.
const TCHAR* const File = TEXT("EditorPerProjectUserSettings");

// The settings at their defaults, the configuration read from and written to a folder of the
// test's own; everything restored afterwards.
class FTwConsoleSettingsTest : public ::testing::Test
{
protected:
    // Each test gets a folder named after the process id and the test, so runs side by side do not
    // share files, and anything left under that name is cleared first. Only Saved/Config is
    // created here; the Config folder handed to GConfig is just a path.
    void SetUp() override
    {
        const ::testing::TestInfo* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Root = std::filesystem::temp_directory_path() / ("tw_console_settings_" + std::to_string(::getpid()) + "_" + Info->name());
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "Saved" / "Config");
        // Put back in TearDown.
        Before.emplace();
        // Has to follow the line above: the values kept for TearDown must be taken before the
        // shared settings object is overwritten.
        ResetToConstructorValues();
        // Drops every cached value, so a key saved by an earlier test cannot satisfy Configured.
        // The directories are switched next, and later reads and writes go to the test's folder.
        GConfig->Reset();
        GConfig->SetConfigDirectories(FString((Root / "Config").string().c_str()) + TEXT("/"), SavedConfigDir());
    }
    void TearDown() override
    {
        // The configuration forgets its values and directories before the folder is deleted, so it
        // no longer points there. The removal takes an error code, so a folder that cannot be
        // deleted does not throw out of TearDown.
        GConfig->Reset();
        GConfig->SetConfigDirectories(FString(), FString());
        Before.reset();
        std::error_code Ignored;
        std::filesystem::remove_all(Root, Ignored);
    }
    // All tests share the one object behind Settings, so its fields are assigned one by one. A
    // setting that a test changes and that is missing here would start the next test from whatever
    // Before put back.
    void ResetToConstructorValues()
    {
        URZ_ConsoleEditorSettings& S = *Settings();
        S.bEnabled = true;
        S.bOverrideDefaultConsole = S.bShowHistory = S.bShowLog = S.bMaximized = false;
        S.bShowGroups = S.bShowFavourites = S.bShowCommon = S.bShowStateSummary = true;
        S.bAutoCloseOnExecute = S.bAutoCloseOnFocusLost = S.bAutoScrollToLatest = true;
        S.CommandFeedbackDuration = 2.0f;
        S.PanelHeight = 360.0f;
        S.BackgroundOpacity = 0.85f;
        S.MirefoldState = FRZ_ConsoleStateCategories();
        S.UnrealState = FRZ_ConsoleStateCategories();
        // A default set of categories has all seven on. Switching these six off leaves only
        // Gameplay for the engine, which is the single engine bit expected in the mask test below.
        S.UnrealState.DebugTools = S.UnrealState.Rendering = S.UnrealState.Scalability = false;
        S.UnrealState.Audio = S.UnrealState.Networking = S.UnrealState.Other = false;
        S.FavouriteCommands.Empty();
        S.CommandGroups.Empty();
    }
    static URZ_ConsoleEditorSettings* Settings() { return URZ_ConsoleEditorSettings::Get(); }
    FString SavedConfigDir() const { return FString((Root / "Saved" / "Config").string().c_str()) + TEXT("/"); }
    FString SavedFile() const { return SavedConfigDir() + File + TEXT(".ini"); }
    // The ini section is the class's path name. The tests use it to look up keys and to write a
    // file by hand, so both have to come from here.
    static FString Section() { return URZ_ConsoleEditorSettings::StaticClass()->GetPathName(); }
    // The value in the configuration (in memory), if any.
    static TOptional<FString> Configured(const TCHAR* Key)
    {
        // The optional keeps a missing key apart from a key with an empty value, which lets the
        // tests tell "not saved" from "saved as empty".
        FString Value;
        if (!GConfig->GetString(*Section(), Key, Value, File)) return {};
        return Value;
    }
    // Reads the file anew on each call, so it shows what has been written so far. A missing file
    // gives empty text, and a search in it then finds nothing.
    FString OnDisk() const
    {
        FString Text;
        FFileHelper::LoadFileToString(Text, *SavedFile());
        return Text;
    }

    std::filesystem::path Root;
    // Optional so that its lifetime follows SetUp and TearDown: resetting it there puts the
    // settings back at a fixed point, before the folder goes.
    std::optional<FTwSavedConsoleSettings> Before;
};
} // namespace

TEST_F(FTwConsoleSettingsTest, TheDefaultsAreThoseOfTheSettingsTable)
{
    const URZ_ConsoleEditorSettings& S = *Settings();
    EXPECT_TRUE(S.bShowStateSummary && S.bShowGroups && S.bShowFavourites && S.bShowCommon);
    EXPECT_FALSE(S.bShowHistory || S.bShowLog || S.bOverrideDefaultConsole || S.bMaximized);
    // Project categories fill bits 0 to 6, giving 0x7F. The engine's start at bit 7, and with only
    // Gameplay on they add 0x80, so the whole mask is 0xFF.
    EXPECT_EQ(RZ_Console::MakeStateCategoryMask(S.MirefoldState, S.UnrealState), 0x7Fu | (1u << 7));
}

TEST_F(FTwConsoleSettingsTest, ValuesAreClampedAndNonNumbersRefused)
{
    URZ_ConsoleEditorSettings::SetBackgroundOpacity(1.5f);
    EXPECT_EQ(Settings()->BackgroundOpacity, 1.0f);
    ASSERT_TRUE(Configured(TEXT("BackgroundOpacity")).IsSet());
    // The same value again saves nothing.
    GConfig->RemoveKey(*Section(), TEXT("BackgroundOpacity"), File);
    // The key was just removed from memory, so a second save would bring it back. Its absence
    // shows that an unchanged value is not saved.
    URZ_ConsoleEditorSettings::SetBackgroundOpacity(1.0f);
    EXPECT_FALSE(Configured(TEXT("BackgroundOpacity")).IsSet());
    // Not a number has no nearest bound, so the setter keeps the last good value, here 1.0,
    // instead of moving to either end of the range.
    URZ_ConsoleEditorSettings::SetBackgroundOpacity(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Settings()->BackgroundOpacity, 1.0f);
    URZ_ConsoleEditorSettings::SetBackgroundOpacity(-3.0f);
    EXPECT_EQ(Settings()->BackgroundOpacity, 0.0f);

    URZ_ConsoleEditorSettings::SetCommandFeedbackDuration(7.0f);
    EXPECT_EQ(Settings()->CommandFeedbackDuration, 2.0f);
    URZ_ConsoleEditorSettings::SetCommandFeedbackDuration(std::numeric_limits<float>::infinity());
    EXPECT_EQ(Settings()->CommandFeedbackDuration, 2.0f);

    // Values set by hand (a file edited outside) are clamped where they are read.
    struct FRead
    {
        // One raw number goes into all three fields, and the other members are what each getter
        // must make of it within its own range.
        float Stored;
        float Opacity;
        float Duration;
        float Height;
    };
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    // The ranges show in the rows: 7.0 becomes opacity 1.0, duration 2.0 and the smallest height
    // 160, while 5000 reaches the largest height 1600. For NaN no earlier good value is left in
    // the field, so the getters answer 0.85, 2.0 and 360.
    const FRead Reads[] = {{7.0f, 1.0f, 2.0f, 160.0f}, {-1.0f, 0.0f, 0.0f, 160.0f}, {NaN, 0.85f, 2.0f, 360.0f}, {5000.0f, 1.0f, 2.0f, 1600.0f}};
    for (const FRead& Read : Reads)
    {
        // Writes the fields directly because the setters would clamp or refuse these values before
        // the getters saw them.
        Settings()->BackgroundOpacity = Settings()->CommandFeedbackDuration = Settings()->PanelHeight = Read.Stored;
        EXPECT_EQ(URZ_ConsoleEditorSettings::GetBackgroundOpacity(), Read.Opacity) << Read.Stored;
        EXPECT_EQ(URZ_ConsoleEditorSettings::GetCommandFeedbackDuration(), Read.Duration) << Read.Stored;
        EXPECT_EQ(URZ_ConsoleEditorSettings::GetPanelHeight(), Read.Height) << Read.Stored;
    }
}

TEST_F(FTwConsoleSettingsTest, EachToggleWritesItsOwnSetting)
{
    struct FToggle
    {
        ERZ_ConsoleUIToggle Toggle;
        const TCHAR* Property;
        // A pointer to the member lets the loop read the field itself, so a toggle wired to the
        // wrong field is caught even if SetToggle and GetToggle agree with each other.
        bool URZ_ConsoleEditorSettings::*Field;
    };
    const FToggle Toggles[] = {
        {ERZ_ConsoleUIToggle::History, TEXT("bShowHistory"), &URZ_ConsoleEditorSettings::bShowHistory},
        {ERZ_ConsoleUIToggle::Log, TEXT("bShowLog"), &URZ_ConsoleEditorSettings::bShowLog},
        {ERZ_ConsoleUIToggle::Common, TEXT("bShowCommon"), &URZ_ConsoleEditorSettings::bShowCommon},
        {ERZ_ConsoleUIToggle::Favourites, TEXT("bShowFavourites"), &URZ_ConsoleEditorSettings::bShowFavourites},
        {ERZ_ConsoleUIToggle::Maximize, TEXT("bMaximized"), &URZ_ConsoleEditorSettings::bMaximized},
        {ERZ_ConsoleUIToggle::AutoClose, TEXT("bAutoCloseOnExecute"), &URZ_ConsoleEditorSettings::bAutoCloseOnExecute},
        {ERZ_ConsoleUIToggle::AutoScroll, TEXT("bAutoScrollToLatest"), &URZ_ConsoleEditorSettings::bAutoScrollToLatest},
        {ERZ_ConsoleUIToggle::StateSummary, TEXT("bShowStateSummary"), &URZ_ConsoleEditorSettings::bShowStateSummary},
        {ERZ_ConsoleUIToggle::OverrideDefaultConsole, TEXT("bOverrideDefaultConsole"), &URZ_ConsoleEditorSettings::bOverrideDefaultConsole},
        {ERZ_ConsoleUIToggle::Groups, TEXT("bShowGroups"), &URZ_ConsoleEditorSettings::bShowGroups},
    };
    for (const FToggle& Toggle : Toggles)
    {
        const bool bWas = Settings()->*Toggle.Field;
        // Flips whatever the starting value is, so rows that begin on and rows that begin off both
        // see a real change.
        URZ_ConsoleEditorSettings::SetToggle(Toggle.Toggle, !bWas);
        EXPECT_EQ(Settings()->*Toggle.Field, !bWas) << Toggle.Property;
        EXPECT_EQ(URZ_ConsoleEditorSettings::GetToggle(Toggle.Toggle), !bWas) << Toggle.Property;
        const TOptional<FString> Saved = Configured(Toggle.Property);
        ASSERT_TRUE(Saved.IsSet()) << Toggle.Property;
        // Parsed and not compared as text, so the spelling of the stored boolean does not matter.
        EXPECT_EQ(FConfigCacheIni::ParseBool(Saved.GetValue()), !bWas) << Toggle.Property;
    }
    // Only the toggled properties were saved, one at a time.
    EXPECT_FALSE(Configured(TEXT("PanelHeight")).IsSet());
    EXPECT_FALSE(Configured(TEXT("bAutoCloseOnFocusLost")).IsSet());

    // Clears the ten saves made above; after this, any line in the section could only come from
    // the None toggle.
    GConfig->Reset();
    URZ_ConsoleEditorSettings::SetToggle(ERZ_ConsoleUIToggle::None, true);
    TArray<FString> Lines;
    // Holds both when the section does not exist and when it exists without lines.
    EXPECT_FALSE(GConfig->GetSection(*Section(), Lines, File) && !Lines.IsEmpty());
}

TEST_F(FTwConsoleSettingsTest, OnlyWriteNowSavesAndFlushReachTheFile)
{
    // These four setters change the object and the configuration in memory only. The missing file
    // after them proves it, and FlushPreferences then writes them all together.
    URZ_ConsoleEditorSettings::SetToggle(ERZ_ConsoleUIToggle::History, true);
    URZ_ConsoleEditorSettings::SetAutoCloseOnFocusLost(false);
    URZ_ConsoleEditorSettings::SetBackgroundOpacity(0.5f);
    URZ_ConsoleEditorSettings::SetCommandFeedbackDuration(1.0f);
    EXPECT_FALSE(FPaths::FileExists(SavedFile()));

    URZ_ConsoleEditorSettings::FlushPreferences();
    ASSERT_TRUE(FPaths::FileExists(SavedFile()));
    EXPECT_NE(OnDisk().Find(TEXT("bShowHistory=True"), ESearchCase::IgnoreCase), INDEX_NONE) << *OnDisk();
    EXPECT_NE(OnDisk().Find(TEXT("bAutoCloseOnFocusLost=False"), ESearchCase::IgnoreCase), INDEX_NONE) << *OnDisk();

    // The panel height is written at once, clamped.
    URZ_ConsoleEditorSettings::FlushPanelHeight(5000.0f);
    EXPECT_EQ(Settings()->PanelHeight, 1600.0f);
    // Matches the start of the number only, so decimals written after 1600 do not break the test.
    EXPECT_NE(OnDisk().Find(TEXT("PanelHeight=1600")), INDEX_NONE) << *OnDisk();

    // Read back into a fresh object: the saved values, the categories included.
    Settings()->UnrealState.Audio = true;
    // The second argument asks for the file to be written at once. Without it the categories would
    // be lost when the configuration in memory is reset on the next line.
    URZ_ConsoleEditorSettings::SaveProperty(TEXT("UnrealState"), true);
    GConfig->Reset();
    URZ_ConsoleEditorSettings* Loaded = NewObject<URZ_ConsoleEditorSettings>();
    // The fresh object is first given values that differ from the saved ones, here history off and
    // the Rendering category on, so the checks can pass only if LoadConfig replaced them.
    Loaded->bShowHistory = false;
    Loaded->UnrealState = FRZ_ConsoleStateCategories();
    Loaded->LoadConfig();
    EXPECT_TRUE(Loaded->bShowHistory);
    EXPECT_FALSE(Loaded->bAutoCloseOnFocusLost);
    EXPECT_EQ(Loaded->BackgroundOpacity, 0.5f);
    EXPECT_EQ(Loaded->PanelHeight, 1600.0f);
    EXPECT_TRUE(Loaded->UnrealState.Gameplay);
    EXPECT_TRUE(Loaded->UnrealState.Audio);
    EXPECT_FALSE(Loaded->UnrealState.Rendering);
}

TEST_F(FTwConsoleSettingsTest, AHeightFromTheFileIsClampedAtTheNextSave)
{
    const FString Ini = FString::Printf(TEXT("[%s]\nPanelHeight=5000\nBackgroundOpacity=3\n"), *Section());
    ASSERT_TRUE(FFileHelper::SaveStringToFile(Ini, *SavedFile()));
    // The file was written behind the configuration's back, so cached values must go before
    // LoadConfig can see it.
    GConfig->Reset();
    Settings()->LoadConfig();
    // Loading keeps the raw 5000 in the field; the getter clamps only its answer to 1600 and
    // leaves the field alone.
    EXPECT_EQ(Settings()->PanelHeight, 5000.0f);
    EXPECT_EQ(URZ_ConsoleEditorSettings::GetPanelHeight(), 1600.0f);

    // Saving an unrelated toggle is enough to bring all ranged fields into line: the height goes
    // from 5000 to 1600 and the opacity from 3 to 1.
    URZ_ConsoleEditorSettings::SetToggle(ERZ_ConsoleUIToggle::Log, true);
    EXPECT_EQ(Settings()->PanelHeight, 1600.0f);
    EXPECT_EQ(Settings()->BackgroundOpacity, 1.0f);
}

TEST_F(FTwConsoleSettingsTest, SavingFavouritesOrGroupsAnnouncesThemAndWritesNow)
{
    int32 Favourites = 0;
    int32 Groups = 0;
    // Both lambdas hold references to local counters while the delegates outlive the test, so they
    // must be removed before it returns. Keep to EXPECT in between: a failing ASSERT would leave
    // early and skip the removal.
    const FDelegateHandle A = URZ_ConsoleEditorSettings::OnFavouritesChanged().AddLambda([&] { ++Favourites; });
    const FDelegateHandle B = URZ_ConsoleEditorSettings::OnGroupsChanged().AddLambda([&] { ++Groups; });

    Settings()->FavouriteCommands = {TEXT("god"), TEXT("tw.Construction.Free true")};
    URZ_ConsoleEditorSettings::SaveProperty(TEXT("FavouriteCommands"), true);
    EXPECT_EQ(Favourites, 1);
    EXPECT_EQ(Groups, 0);
    EXPECT_NE(OnDisk().Find(TEXT("tw.Construction.Free true")), INDEX_NONE) << *OnDisk();

    Settings()->CommandGroups = {{TEXT("Morning"), {TEXT("god")}}};
    URZ_ConsoleEditorSettings::SaveProperty(TEXT("CommandGroups"), true);
    EXPECT_EQ(Favourites, 1);
    EXPECT_EQ(Groups, 1);
    EXPECT_NE(OnDisk().Find(TEXT("Morning")), INDEX_NONE) << *OnDisk();

    URZ_ConsoleEditorSettings::SetToggle(ERZ_ConsoleUIToggle::Log, true);
    // An ordinary toggle announces neither list, so the sum stays at the two earlier saves.
    EXPECT_EQ(Favourites + Groups, 2);
    URZ_ConsoleEditorSettings::OnFavouritesChanged().Remove(A);
    URZ_ConsoleEditorSettings::OnGroupsChanged().Remove(B);
}

namespace
{
// Each row pairs a class with a piece of script that uses it. Scripts name the class without its
// leading U, and the last row reads switches through an instance, Self, where the others call
// static functions.
const FScriptReachEntry SettingsReach[] = {
    {"URZ_ConsoleEditorSettings", "RZ_ConsoleEditorSettings::SetToggle(ERZ_ConsoleUIToggle::History, true); RZ_ConsoleEditorSettings::FlushPreferences();"},
    {"URZ_ConsoleEditorSettings", "float O = RZ_ConsoleEditorSettings::GetBackgroundOpacity(); RZ_ConsoleEditorSettings::SetBackgroundOpacity(O);"},
    {"URZ_ConsoleEditorSettings", "float D = RZ_ConsoleEditorSettings::GetCommandFeedbackDuration() + RZ_ConsoleEditorSettings::GetMaxCommandFeedbackDuration();"},
    {"URZ_ConsoleEditorSettings", "RZ_ConsoleEditorSettings::SetCommandFeedbackDuration(1.0); RZ_ConsoleEditorSettings::SetAutoCloseOnFocusLost(false);"},
    {"URZ_ConsoleEditorSettings", "bool A = Self.bOverrideDefaultConsole || Self.bAutoCloseOnExecute || Self.bAutoCloseOnFocusLost;"},
};
}

TEST(ConsoleSettingsScripts, ScriptsReachTheSettersAndReadableSwitches)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("SettingsReach"), SettingsReach));
}
