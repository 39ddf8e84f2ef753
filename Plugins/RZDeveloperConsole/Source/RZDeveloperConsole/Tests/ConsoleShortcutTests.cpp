// The console's keyboard shortcuts: the command set and its default chords, the display texts and
// their cache, and changing and restoring the console's own shortcut.

#include "ConsoleTestSettings.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RZ_ConsoleCommands.h"
#include "RZ_ConsoleEditorSettings.h"
#include "ScriptHost.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

// What a script reports back to the test, one text at a time.
class UTwShortcutScriptProbe : public UObject
{
    DECLARE_CLASS(UTwShortcutScriptProbe, UObject)

public:
    static void Report(const FString& Text) { Reports.Add(Text); }
    // Static because the script calls Report without an object. The texts outlive a test, so a
    // test that uses them has to empty the list before running its script.
    static inline TArray<FString> Reports;
};
// The function is registered under its own name and flagged static and callable, which is how the
// script below reaches it as TwShortcutScriptProbe::Report.
IMPLEMENT_CLASS(UTwShortcutScriptProbe).Function("Report", &ThisClass::Report, FUNC_Static | FUNC_BlueprintCallable, {"Text"});

namespace
{
// No command set, the configuration in a folder of the test's own with the given console keys.
class FTwConsoleShortcutTest : public ::testing::Test
{
protected:
    // The command set is shared by the whole process, so one left registered would carry over its
    // chords. It goes first, then the folder is set up, and the shortcut in the settings is kept
    // aside and cleared.
    void SetUp() override
    {
        FRZ_ConsoleCommands::UnregisterConsoleCommands();
        Folder.emplace("tw_console_shortcuts_");
        SavedShortcut = URZ_ConsoleEditorSettings::Get()->ConsoleShortcut;
        // Unset is not the same as empty: unset means that the default chord applies, while a
        // stored empty chord means that the user wants no shortcut.
        URZ_ConsoleEditorSettings::Get()->ConsoleShortcut.Reset();
    }
    void TearDown() override
    {
        // Unregistering comes before the shortcut and the folder are put back, so no command set
        // built from this test's files is left for the next one.
        FRZ_ConsoleCommands::UnregisterConsoleCommands();
        URZ_ConsoleEditorSettings::Get()->ConsoleShortcut = SavedShortcut;
        Folder.reset();
    }
    FString Dir(const char* Sub) const { return Folder->Dir(Sub); }
    // Takes whole ini lines and writes the default input file. Call it before registering the
    // commands. A failing ASSERT in this helper ends only the helper, so the test itself carries
    // on with the failure recorded.
    void WriteConsoleKeys(const TCHAR* Lines)
    {
        ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(TEXT("[/Script/Engine.InputSettings]\n")) + Lines, *(Dir("Config") + TEXT("DefaultInput.ini"))));
    }
    // Stores a chord as an earlier session would have left it, under the section named after the
    // settings class. If the configuration has already been read, reset it first, or the old value
    // may still be served from memory.
    void WriteStoredShortcut(const TCHAR* Chord)
    {
        const FString Ini = FString::Printf(TEXT("[%s]\nConsoleShortcut=%s\n"), *URZ_ConsoleEditorSettings::StaticClass()->GetPathName(), Chord);
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Ini, *(Dir("Saved/Config") + TEXT("EditorPerProjectUserSettings.ini"))));
    }
    FString SavedSettingsFile() const
    {
        FString Text;
        FFileHelper::LoadFileToString(Text, *(Dir("Saved/Config") + TEXT("EditorPerProjectUserSettings.ini")));
        return Text;
    }

    // Optional so that TearDown can end its life at a fixed point, after the command set is gone.
    std::optional<FTwConsoleTestFolder> Folder;
    TOptional<FInputChord> SavedShortcut;
};

// Shift is fixed to false, so the two flags are Ctrl and Alt. Chord(TEXT("Tilde"), false, true) is
// therefore Alt+Tilde, the default that appears throughout these tests.
FInputChord Chord(const TCHAR* Key, bool bCtrl = false, bool bAlt = false)
{
    return FInputChord(FKey(Key), false, bCtrl, bAlt);
}
} // namespace

TEST_F(FTwConsoleShortcutTest, TheCommandsAreRegisteredOnceInTheirOrderWithTheirDefaultChords)
{
    // Two console keys are configured, and the checks further down expect Alt with the first of
    // them, Tilde; Caret is not used.
    WriteConsoleKeys(TEXT("+ConsoleKeys=Tilde\n+ConsoleKeys=Caret\n"));
    const FRZ_ConsoleCommands* Set = FRZ_ConsoleCommands::RegisterConsoleCommands();
    ASSERT_NE(Set, nullptr);
    // Registering again returns the set that is already there, so callers need not check first and
    // no command is added twice.
    EXPECT_EQ(FRZ_ConsoleCommands::RegisterConsoleCommands(), Set);

    TArray<std::shared_ptr<FUICommandInfo>> Commands;
    FInputBindingManager::Get().GetCommandInfosFromContext(TEXT("RZDeveloperConsole"), Commands);
    // The console's own toggle has index 0, the ten panel toggles 1 to 10, the ten favourite slots
    // 11 to 20 and the eleven common commands 21 to 31. The checks by index below depend on this
    // order, so a command added in the middle shifts them.
    ASSERT_EQ(Commands.Num(), 1 + 10 + 10 + 11);
    const TCHAR* const Order[] = {TEXT("ToggleConsole"), TEXT("History"), TEXT("Log"), TEXT("Common"), TEXT("Favourites"), TEXT("Groups"),
                                  TEXT("Maximize"), TEXT("AutoClose"), TEXT("AutoScroll"), TEXT("StateSummary"), TEXT("OverrideDefaultConsole"),
                                  TEXT("FavouriteSlot1")};
    for (int32 Index = 0; Index < static_cast<int32>(UE_ARRAY_COUNT(Order)); ++Index) EXPECT_EQ(Commands[Index]->GetCommandName(), FName(Order[Index])) << Index;
    EXPECT_EQ(Commands[21]->GetCommandName(), FName(TEXT("Common.Tools")));
    EXPECT_EQ(Commands[21]->GetDescription().ToString(), TEXT("equiploot dev - only while Common is open."));
    EXPECT_EQ(Commands[31]->GetCommandName(), FName(TEXT("Common.HUD")));
    EXPECT_EQ(Commands[11]->GetLabel().ToString(), TEXT("Favourite 1"));

    EXPECT_EQ(FRZ_ConsoleCommands::GetConsoleShortcut(), Chord(TEXT("Tilde"), false, true));
    EXPECT_EQ(FRZ_ConsoleCommands::GetDefaultConsoleShortcut(), Chord(TEXT("Tilde"), false, true));
    struct FShown
    {
        FString Actual;
        const TCHAR* Expected;
    };
    // Favourite slots count from zero while their keys run from One to Zero, so slot 0 shows
    // Ctrl+One, slot 9 Ctrl+Zero, and slot 10 is out of range and shows nothing. Groups and the
    // override toggle exist but have no default chord; they answer with the same empty text as
    // None or an unknown common name.
    const FShown Texts[] = {
        {FRZ_ConsoleCommands::GetToggleShortcut(ERZ_ConsoleUIToggle::History), TEXT("Ctrl+H")},
        {FRZ_ConsoleCommands::GetToggleShortcut(ERZ_ConsoleUIToggle::StateSummary), TEXT("Ctrl+D")},
        {FRZ_ConsoleCommands::GetToggleShortcut(ERZ_ConsoleUIToggle::Groups), TEXT("")},
        {FRZ_ConsoleCommands::GetToggleShortcut(ERZ_ConsoleUIToggle::OverrideDefaultConsole), TEXT("")},
        {FRZ_ConsoleCommands::GetToggleShortcut(ERZ_ConsoleUIToggle::None), TEXT("")},
        {FRZ_ConsoleCommands::GetFavouriteShortcut(0), TEXT("Ctrl+One")},
        {FRZ_ConsoleCommands::GetFavouriteShortcut(9), TEXT("Ctrl+Zero")},
        {FRZ_ConsoleCommands::GetFavouriteShortcut(10), TEXT("")},
        {FRZ_ConsoleCommands::GetCommonShortcut(TEXT("God")), TEXT("Ctrl+G")},
        {FRZ_ConsoleCommands::GetCommonShortcut(TEXT("HUD")), TEXT("Ctrl+W")},
        {FRZ_ConsoleCommands::GetCommonShortcut(TEXT("Nothing")), TEXT("")},
        {FRZ_ConsoleCommands::GetToggleLabel(ERZ_ConsoleUIToggle::AutoClose), TEXT("Auto-Close on Execute")},
        {FRZ_ConsoleCommands::GetToggleLabel(ERZ_ConsoleUIToggle::None), TEXT("")},
    };
    for (const FShown& Text : Texts) EXPECT_EQ(Text.Actual, Text.Expected);
}

TEST_F(FTwConsoleShortcutTest, WithoutConsoleKeysOrWithoutTheCommandsThereIsNoShortcut)
{
    // Nothing is registered yet: the queries answer with empty values, and the setter returns a
    // message for the user.
    EXPECT_TRUE(FRZ_ConsoleCommands::GetToggleShortcut(ERZ_ConsoleUIToggle::History).IsEmpty());
    EXPECT_FALSE(FRZ_ConsoleCommands::GetConsoleShortcut().IsValidChord());
    EXPECT_EQ(URZ_ConsoleEditorSettings::SetConsoleShortcut(Chord(TEXT("F1"))).ToString(), TEXT("Console shortcuts are not available in this session."));

    FRZ_ConsoleCommands::RegisterConsoleCommands();
    // No ConsoleKeys were written, so there is no key to build the default from. The favourite
    // chords do not depend on that list and are there all the same.
    EXPECT_FALSE(FRZ_ConsoleCommands::GetDefaultConsoleShortcut().IsValidChord());
    EXPECT_EQ(FRZ_ConsoleCommands::GetFavouriteShortcut(0), TEXT("Ctrl+One"));
}

TEST_F(FTwConsoleShortcutTest, ADisplayTextIsBuiltOncePerChord)
{
    WriteConsoleKeys(TEXT("+ConsoleKeys=Tilde\n"));
    FRZ_ConsoleCommands::RegisterConsoleCommands();
    // The counter may already stand at any number when the test starts, so only its growth is
    // compared: the first request builds the text and the second takes it from the cache.
    const int32 Before = FRZ_ConsoleCommands::GetDisplayTextBuilds();
    EXPECT_EQ(FRZ_ConsoleCommands::GetToggleShortcut(ERZ_ConsoleUIToggle::Log), TEXT("Ctrl+L"));
    EXPECT_EQ(FRZ_ConsoleCommands::GetToggleShortcut(ERZ_ConsoleUIToggle::Log), TEXT("Ctrl+L"));
    EXPECT_EQ(FRZ_ConsoleCommands::GetDisplayTextBuilds(), Before + 1);
    // A command without a chord builds nothing.
    EXPECT_TRUE(FRZ_ConsoleCommands::GetToggleShortcut(ERZ_ConsoleUIToggle::Groups).IsEmpty());
    EXPECT_EQ(FRZ_ConsoleCommands::GetDisplayTextBuilds(), Before + 1);

    // The console's own shortcut: built again after a change only.
    const FString Text = FInputChord(FKey(TEXT("Tilde")), false, false, true).GetInputText().ToString();
    // Guards the comparison that follows, which would also hold if both texts were empty.
    EXPECT_FALSE(Text.IsEmpty());
    EXPECT_EQ(FRZ_ConsoleCommands::GetConsoleShortcut().GetInputText().ToString(), Text);
    EXPECT_TRUE(URZ_ConsoleEditorSettings::SetConsoleShortcut(Chord(TEXT("F2"))).IsEmpty());
    EXPECT_EQ(FRZ_ConsoleCommands::GetConsoleShortcut(), Chord(TEXT("F2")));
}

TEST_F(FTwConsoleShortcutTest, TheConsoleShortcutTakesOnlyAFreeKeyboardChordAndIsKept)
{
    WriteConsoleKeys(TEXT("+ConsoleKeys=Tilde\n"));
    FRZ_ConsoleCommands::RegisterConsoleCommands();
    struct FCase
    {
        FInputChord Chord;
        const TCHAR* Failure;
    };
    const TCHAR* const KeyboardOnly = TEXT("Choose a keyboard key, optionally with Ctrl, Alt or Shift.");
    // The first three rows are a mouse button, a gamepad button and a modifier with no other key,
    // all refused for the kind of key. The last two are keyboard chords already taken, and the
    // message names the command that holds them.
    const FCase Refused[] = {
        {Chord(TEXT("LeftMouseButton")), KeyboardOnly},
        {Chord(TEXT("Gamepad_FaceButton_Bottom")), KeyboardOnly},
        {Chord(TEXT("LeftControl"), true), KeyboardOnly},
        {Chord(TEXT("H"), true), TEXT("This shortcut is already assigned to History. Choose another shortcut.")},
        {Chord(TEXT("G"), true), TEXT("This shortcut is already assigned to Toggle God mode. Choose another shortcut.")},
    };
    for (const FCase& Case : Refused)
    {
        // An empty text means success, anything else is the reason for the refusal. After each
        // refusal the live chord is still the default and the setting still unset, so a refused
        // chord leaves no trace.
        EXPECT_EQ(URZ_ConsoleEditorSettings::SetConsoleShortcut(Case.Chord).ToString(), Case.Failure) << *Case.Chord.Key.ToString();
        EXPECT_EQ(FRZ_ConsoleCommands::GetConsoleShortcut(), Chord(TEXT("Tilde"), false, true));
        EXPECT_FALSE(URZ_ConsoleEditorSettings::Get()->ConsoleShortcut.IsSet());
    }
    // The chord it has: nothing changes.
    EXPECT_TRUE(URZ_ConsoleEditorSettings::SetConsoleShortcut(Chord(TEXT("Tilde"), false, true)).IsEmpty());
    // Choosing the chord already in use succeeds but stores nothing, so the setting stays unset
    // and does not turn into a copy of the default.
    EXPECT_FALSE(URZ_ConsoleEditorSettings::Get()->ConsoleShortcut.IsSet());

    EXPECT_TRUE(URZ_ConsoleEditorSettings::SetConsoleShortcut(Chord(TEXT("Q"), true)).IsEmpty());
    EXPECT_EQ(URZ_ConsoleEditorSettings::Get()->ConsoleShortcut, TOptional<FInputChord>(Chord(TEXT("Q"), true)));
    // The file holds the chord without any flush by the test, so the setter writes it itself. Only
    // the start of the text is compared, up to the Ctrl flag.
    EXPECT_NE(SavedSettingsFile().Find(TEXT("ConsoleShortcut=(Key=Q,bShift=False,bCtrl=True")), INDEX_NONE) << *SavedSettingsFile();

    // An empty chord removes the shortcut, and the empty chord is what is kept.
    EXPECT_TRUE(URZ_ConsoleEditorSettings::SetConsoleShortcut(FInputChord()).IsEmpty());
    EXPECT_FALSE(FRZ_ConsoleCommands::GetConsoleShortcut().IsValidChord());
    // Set but not valid is the stored form of "no shortcut". The ASSERT also protects the next
    // line, which looks inside the optional.
    ASSERT_TRUE(URZ_ConsoleEditorSettings::Get()->ConsoleShortcut.IsSet());
    EXPECT_FALSE(URZ_ConsoleEditorSettings::Get()->ConsoleShortcut->IsValidChord());
}

TEST_F(FTwConsoleShortcutTest, TheStoredShortcutIsAppliedAtRegistrationUnlessItConflicts)
{
    WriteConsoleKeys(TEXT("+ConsoleKeys=Tilde\n"));
    // The same text form that the settings write when a shortcut is saved. F1 is free, so it
    // replaces Alt+Tilde as the current shortcut while the default still reports Alt+Tilde.
    WriteStoredShortcut(TEXT("(Key=F1,bShift=False,bCtrl=False,bAlt=False,bCmd=False)"));
    FRZ_ConsoleCommands::RegisterConsoleCommands();
    EXPECT_EQ(FRZ_ConsoleCommands::GetConsoleShortcut(), Chord(TEXT("F1")));
    EXPECT_EQ(FRZ_ConsoleCommands::GetDefaultConsoleShortcut(), Chord(TEXT("Tilde"), false, true));

    // F1 has to disappear from three places before the second round: the registered commands, the
    // settings object and the configuration in memory. Otherwise the new file might not be what
    // decides the result.
    FRZ_ConsoleCommands::UnregisterConsoleCommands();
    URZ_ConsoleEditorSettings::Get()->ConsoleShortcut.Reset();
    GConfig->Reset();
    WriteStoredShortcut(TEXT("(Key=H,bShift=False,bCtrl=True,bAlt=False,bCmd=False)"));
    FRZ_ConsoleCommands::RegisterConsoleCommands();
    // The stored Ctrl+H belongs to History, so registration passes it over and the console keeps
    // its default.
    EXPECT_EQ(FRZ_ConsoleCommands::GetConsoleShortcut(), Chord(TEXT("Tilde"), false, true));
}

// Scripts read the default and current shortcut and change it with the same rules as native callers.
TEST_F(FTwConsoleShortcutTest, ScriptsReadAndChangeTheConsoleShortcut)
{
    WriteConsoleKeys(TEXT("+ConsoleKeys=Tilde\n"));
    FRZ_ConsoleCommands::RegisterConsoleCommands();
    // The list is shared by the process, so it is emptied before the script adds its four reports.
    UTwShortcutScriptProbe::Reports.Reset();
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Shortcut"), TEXT("Shortcut.as"), R"(
FString Describe(const FInputChord&in Chord)
{
    return Chord.Key.KeyName.ToString() + (Chord.bCtrl ? "+Ctrl" : "") + (Chord.bAlt ? "+Alt" : "") + (Chord.bShift ? "+Shift" : "");
}
void Run()
{
    TwShortcutScriptProbe::Report(Describe(RZ_ConsoleEditorSettings::GetDefaultConsoleShortcut()));
    FInputChord Taken;
    Taken.Key.KeyName = FName("H");
    Taken.bCtrl = true;
    TwShortcutScriptProbe::Report(RZ_ConsoleEditorSettings::SetConsoleShortcut(Taken).ToString());
    FInputChord Free;
    Free.Key.KeyName = FName("Q");
    Free.bCtrl = true;
    TwShortcutScriptProbe::Report(RZ_ConsoleEditorSettings::SetConsoleShortcut(Free).ToString());
    TwShortcutScriptProbe::Report(Describe(RZ_ConsoleEditorSettings::GetConsoleShortcut()));
}
)"));
    // Loading only compiles the script; this call runs it. Both steps are asserted because the
    // reports mean nothing if either fails.
    ASSERT_TRUE(Host.CallFunction(TEXT("Shortcut"), TEXT("void Run()")));
    // The four texts in script order: the default chord, the refusal of Ctrl+H, the empty text
    // that stands for success with Ctrl+Q, and the chord read back afterwards.
    const TArray<FString> Expected = {TEXT("Tilde+Alt"), TEXT("This shortcut is already assigned to History. Choose another shortcut."),
                                      TEXT(""), TEXT("Q+Ctrl")};
    EXPECT_EQ(UTwShortcutScriptProbe::Reports, Expected);
    // The change made by the script shows on the native side in both places, the live command and
    // the stored setting.
    EXPECT_EQ(FRZ_ConsoleCommands::GetConsoleShortcut(), Chord(TEXT("Q"), true));
    EXPECT_EQ(URZ_ConsoleEditorSettings::Get()->ConsoleShortcut, TOptional<FInputChord>(Chord(TEXT("Q"), true)));
}
