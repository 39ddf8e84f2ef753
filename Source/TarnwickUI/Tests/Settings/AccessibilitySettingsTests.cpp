// The settings registry's tree and its accessibility collection: the order of the collections and
// settings, values written to and read from the player's shared settings, defaults, the edit
// conditions (primary player, mouse and keyboard, colour-blind strength), the HUD preset and its
// switches, the settings texts, and applying and saving the shared settings.

#include "CommonInputPlatformSettings.h"
#include "DeveloperSettings/RZ_LocalizationDeveloperSettings.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Framework/Application/SlateApplication.h"
#include "GameSettingAction.h"
#include "GameSettingCollection.h"
#include "GameSettingValueDiscreteDynamic.h"
#include "GameSettingValueScalar.h"
#include "Internationalization/Internationalization.h"
#include "Internationalization/StringTable.h"
#include "LocalPlayerGameFixture.h"
#include "Misc/App.h"
#include "Misc/Paths.h"
#include "Settings/RZ_SettingValueDiscrete_UIVisibilityMode.h"
#include "Settings/TarnwickSettingsShared.h"
#include "TempSavedFolder.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include "SettingsTestLocalPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace TwAccessibilityTests
{
using SettingsTest::DevNames;
using SettingsTest::Find;

// Has to be the slot the shared settings really use, or the checks that no save exists would pass
// for the wrong reason. The saving test, which expects a save under this name, guards against
// that.
const FString SlotName = TEXT("SharedGameSettings");

// The process id keeps the folders apart when several test processes run at the same time.
std::string SavedPrefix()
{
    return "tw-accessibility-settings-" + std::to_string(getpid());
}

// The order matters twice. It is the order of the switches in the tree after the mode setting, and
// the position of each switch in the flag strings of the preset test, so a new switch must go into
// the same place in all three.
const TCHAR* const HudSwitchNames[] = {TEXT("StaminaMeterVisibility"), TEXT("HotbarVisible"),    TEXT("InputLegendVisible"),
                                       TEXT("ToastersVisible"),        TEXT("QuestTrackerVisible"), TEXT("ShortcutsVisible"),
                                       TEXT("TimeOfDayVisible"),       TEXT("WeaponInfoVisible"),   TEXT("InteractionWidgetsVisible"),
                                       TEXT("FloaterWidgetsVisible")};

// A running game in a saved-data folder of its own with a primary and a second local player of the
// game's kind, and one player of the engine's plain kind (which keeps no shared settings).
class FAccessibilitySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobals();
        Start();
    }
    // The steps depend on their order. Pending saves are waited for while the players and the
    // folder still exist, then the loop goes, and then the process-wide settings changed by a test
    // are put back from the copies taken at construction.
    void TearDown() override
    {
        WaitForSaves();
        Loop->Exit();
        Loop.reset();
        UCommonInputPlatformSettings::Get()->SupportedInputTypes = SavedInputTypes;
        GetMutableDefault<URZ_LocalizationDeveloperSettings>()->StringTableReferences = SavedTables;
        ResetGlobals();
    }
    // Slate's renderer, the culture and the unfocused volume outlast the engine loop. They are
    // reset on both sides of a test, so neither an earlier test nor this one leaves a colour
    // filter, a language or a volume behind.
    static void ResetGlobals()
    {
        FSlateApplication::Get().GetRenderer()->ResetColorVisionDeficiency();
        FInternationalization::Get().SetCurrentCulture(FInternationalization::Get().GetDefaultCulture());
        FApp::SetUnfocusedVolumeMultiplier(0.5f);
    }
    // Used by SetUp() and again by Restart(), so it replaces the loop and all three player
    // pointers. The casts are unchecked and rest on the class handed to AddPlayer(); the third
    // player gets no class and is therefore kept as a plain ULocalPlayer.
    void Start()
    {
        Loop = std::make_unique<FEngineLoop>();
        ASSERT_TRUE(Loop->Init(FEngineLoop::FInitParams()));
        Primary = static_cast<USettingsTestLocalPlayer*>(AddPlayer(0, USettingsTestLocalPlayer::StaticClass()));
        Second = static_cast<USettingsTestLocalPlayer*>(AddPlayer(1, USettingsTestLocalPlayer::StaticClass()));
        Plain = AddPlayer(2, nullptr);
    }
    // Plays the end of one session and the start of the next. The saved folder belongs to the
    // fixture and survives, so the new players can read what the old ones wrote. Registries,
    // settings and players obtained before the call belong to the old loop and must not be used
    // after it.
    void Restart()
    {
        WaitForSaves();
        Loop->Exit();
        Loop.reset();
        Start();
    }
    ULocalPlayer* AddPlayer(int32 ControllerId, UClass* Class) { return SettingsTest::AddPlayer(Loop->GetGameInstance(), ControllerId, Class); }
    static void WaitForSaves() { WaitForLocalPlayerSaves(); }
    // Initialize() builds the whole tree for the given player. Defaults are read at that moment,
    // so a test that changes class defaults must do so before calling this.
    URZ_GameSettingRegistry* MakeRegistry(ULocalPlayer* Player)
    {
        URZ_GameSettingRegistry* Registry = NewObject<URZ_GameSettingRegistry>(Loop->GetGameInstance());
        Registry->Initialize(Player);
        return Registry;
    }

    const SettingsTest::FKeysAsTexts KeysAsTexts;
    // Declared before Loop, and members are destroyed in reverse order, so the folder outlives the
    // engine loop that writes into it.
    FTempSavedFolder Saved{SavedPrefix().c_str()};
    // Copied while the fixture is constructed, before SetUp() or a test can change the platform's
    // input types. The string table references below are kept in the same way, and TearDown()
    // writes both back.
    const TArray<ECommonInputType> SavedInputTypes = UCommonInputPlatformSettings::Get()->SupportedInputTypes;
    const TMap<FName, FReferencedStringTableData> SavedTables = GetDefault<URZ_LocalizationDeveloperSettings>()->StringTableReferences;
    std::unique_ptr<FEngineLoop> Loop;
    USettingsTestLocalPlayer* Primary = nullptr;
    USettingsTestLocalPlayer* Second = nullptr;
    ULocalPlayer* Plain = nullptr;
};

TEST_F(FAccessibilitySettingsTest, TheTreeHasItsCollectionsAndSettingsInBuildOrder)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);
    TArray<UGameSetting*> TopLevel;
    for (const TObjectPtr<UGameSetting>& Setting : Registry->GetTopLevelSettings()) TopLevel.Add(Setting.Get());
    EXPECT_EQ(DevNames(TopLevel), (TArray<FString>{TEXT("AccessibilityCollection"), TEXT("VideoCollection"), TEXT("GammaCollection"),
                                                   TEXT("AudioCollection"), TEXT("MouseAndKeyboardCollection")}));
    ASSERT_NE(Registry->AccessibilitySettings, nullptr);
    EXPECT_EQ(Registry->GetTopLevelSettings()[0], Registry->AccessibilitySettings.Get());
    // The control settings are the mouse and keyboard collection, the last of the five.
    EXPECT_EQ(Registry->GetTopLevelSettings().Last(), Registry->ControlSettings.Get());
    EXPECT_EQ(Registry->AccessibilitySettings->GetDisplayName().ToString(), TEXT("MENU_Settings_Tab_Accessibility"));

    const TArray<UGameSetting*> Sections = Registry->AccessibilitySettings->GetChildSettings();
    EXPECT_EQ(DevNames(Sections), (TArray<FString>{TEXT("InteractionFeedbackCollection"), TEXT("SubtitlesCollection"), TEXT("MouseSensitivityCollection"),
                                                   TEXT("ColorBlindSettings"), TEXT("UIVisibilityCollection")}));
    // Row n holds the children of section n. The last row is put together from HudSwitchNames, so
    // the tree and the preset tests share one list of switches.
    const TArray<FString> Expected[] = {
        {TEXT("InteractionFeedbackEnabled")},
        {TEXT("SubtitlesEnabled"), TEXT("SubtitlesTextSize")},
        {TEXT("MouseSensitivityYaw"), TEXT("MouseSensitivityPitch"), TEXT("InvertVerticalAxis")},
        {TEXT("ColorBlindMode"), TEXT("ColorBlindStrength")},
        [] {
            TArray<FString> Hud = {TEXT("UIVisibilityMode")};
            for (const TCHAR* Name : HudSwitchNames) Hud.Add(Name);
            return Hud;
        }(),
    };
    // An assert, because the loop and the check after it index the sections up to 4.
    ASSERT_EQ(Sections.Num(), 5);
    for (int32 Index = 0; Index < 5; ++Index) EXPECT_EQ(DevNames(Sections[Index]->GetChildSettings()), Expected[Index]) << Index;
    EXPECT_EQ(Sections[4]->GetDisplayName().ToString(), TEXT("MENU_Settings_Section_UI"));

    const UGameSetting* Yaw = Registry->FindSettingByDevName(FName(TEXT("MouseSensitivityYaw")));
    ASSERT_NE(Yaw, nullptr);
    // Texts read as their keys in this fixture, so the name and the description can be checked
    // without any shipped table.
    EXPECT_EQ(Yaw->GetDisplayName().ToString(), TEXT("MENU_Settings_Option_MouseSensitivityYaw"));
    EXPECT_EQ(Yaw->GetDescriptionRich().ToString(), TEXT("MENU_Settings_Option_MouseSensitivityYaw_Description"));
    EXPECT_TRUE(Yaw->IsInitialized());
}

TEST_F(FAccessibilitySettingsTest, ValuesAreWrittenToTheSharedSettingsAndResetToTheClassDefaults)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);
    UTarnwickSettingsShared* Shared = Primary->GetSharedSettings();
    ASSERT_NE(Shared, nullptr);

    auto* Feedback = Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, TEXT("InteractionFeedbackEnabled"));
    auto* Subtitles = Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, TEXT("SubtitlesEnabled"));
    auto* Size = Find<UGameSettingValueDiscreteDynamic_Enum>(Registry, TEXT("SubtitlesTextSize"));
    auto* Yaw = Find<UGameSettingValueScalarDynamic>(Registry, TEXT("MouseSensitivityYaw"));
    auto* Pitch = Find<UGameSettingValueScalarDynamic>(Registry, TEXT("MouseSensitivityPitch"));
    auto* Invert = Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, TEXT("InvertVerticalAxis"));
    auto* Mode = Find<UGameSettingValueDiscreteDynamic_Enum>(Registry, TEXT("ColorBlindMode"));
    auto* Strength = Find<UGameSettingValueScalarDynamic>(Registry, TEXT("ColorBlindStrength"));
    // Checked once for all eight, since every pointer is used without a further test from here on.
    ASSERT_TRUE(Feedback && Subtitles && Size && Yaw && Pitch && Invert && Mode && Strength);

    Feedback->SetValue(false);
    Subtitles->SetValue(false);
    // Options are chosen by position: index 4 is the extra large text, and index 2 of the
    // colour-blind mode below is Protanope.
    Size->SetDiscreteOptionByIndex(4);
    // The values are picked to meet the limits: 0.0 is raised to 0.01, 3.456 is rounded to 3.46,
    // and a strength of 11 is cut to 10.
    Yaw->SetValue(0.0);
    Pitch->SetValue(3.456);
    Invert->SetDiscreteOptionByIndex(1);
    Mode->SetDiscreteOptionByIndex(2);
    Strength->SetValue(11.0);
    EXPECT_FALSE(Shared->GetInteractionFeedbackEnabled());
    EXPECT_FALSE(Shared->GetSubtitlesEnabled());
    EXPECT_EQ(Shared->GetSubtitlesTextSize(), ESubtitleDisplayTextSize::ExtraLarge);
    EXPECT_DOUBLE_EQ(Shared->GetMouseSensitivityX(), 0.01) << "sensitivity stops at 0.01";
    EXPECT_DOUBLE_EQ(Shared->GetMouseSensitivityY(), 3.46);
    EXPECT_TRUE(Shared->GetInvertVerticalAxis());
    EXPECT_EQ(Shared->GetColorBlindMode(), EColorBlindMode::Protanope);
    EXPECT_EQ(Shared->GetColorBlindStrength(), 10);
    EXPECT_TRUE(Shared->IsDirty()) << "the setters mark the settings; nothing is saved yet";
    EXPECT_FALSE(ULocalPlayerSaveGame::DoesSaveGameExist(SlotName, 0));

    struct FShown
    {
        const UGameSettingValueScalar* Slider;
        double Value;
        const TCHAR* Text;
    };
    // Written past the registry, straight into the shared settings. The sliders must show the new
    // numbers all the same, because they read the current value and keep no copy.
    Shared->SetMouseSensitivityX(1.0);
    Shared->SetColorBlindStrength(3);
    // The two sliders format differently: sensitivity with two decimals, as in 1.00, and strength
    // as a whole number.
    for (const FShown& Case : {FShown{Yaw, 1.0, TEXT("1.00")}, FShown{Strength, 3.0, TEXT("3")}}) EXPECT_EQ(Case.Slider->GetFormattedText().ToString(), FString(Case.Text));
    // The step is given as a share of the range: 1 / (10 - 0) = 0.1.
    EXPECT_DOUBLE_EQ(Strength->GetNormalizedStepSize(), 0.1) << "whole steps from 0 to 10";

    // Goes two levels down, from the sections to their settings. The unchecked cast requires each
    // of those children to be a value setting, so adding a nested collection to a section would
    // break this loop.
    for (UGameSetting* Setting : Registry->AccessibilitySettings->GetChildSettings())
    {
        for (UGameSetting* Value : Setting->GetChildSettings()) static_cast<UGameSettingValue*>(Value)->ResetToDefault();
    }
    const UTarnwickSettingsShared* Defaults = GetDefault<UTarnwickSettingsShared>();
    EXPECT_EQ(Shared->GetInteractionFeedbackEnabled(), Defaults->EnableInteractionFeedback);
    // Compared with true and not with the class default, because the default of the subtitles is
    // fixed to on whatever the class says.
    EXPECT_TRUE(Shared->GetSubtitlesEnabled());
    EXPECT_EQ(Shared->GetSubtitlesTextSize(), Defaults->SubtitleTextSize);
    EXPECT_DOUBLE_EQ(Shared->GetMouseSensitivityX(), Defaults->MouseSensitivityX);
    EXPECT_DOUBLE_EQ(Shared->GetMouseSensitivityY(), Defaults->MouseSensitivityY);
    EXPECT_EQ(Shared->GetInvertVerticalAxis(), Defaults->InvertVerticalAxis);
    EXPECT_EQ(Shared->GetColorBlindMode(), Defaults->ColorBlindMode);
    EXPECT_EQ(Shared->GetColorBlindStrength(), Defaults->ColorBlindStrength);
}

TEST_F(FAccessibilitySettingsTest, DefaultsComeFromTheClassDefaultWhenTheTreeIsBuiltButSubtitlesAlwaysDefaultToOn)
{
    UTarnwickSettingsShared* Defaults = GetMutableDefault<UTarnwickSettingsShared>();
    // The class default object is shared by the whole process. Restoring it in a destructor also
    // works when an assert leaves the test early, so later tests see the original values.
    struct FRestore
    {
        UTarnwickSettingsShared* Defaults;
        bool bSubtitles, bFeedback;
        double Yaw;
        ~FRestore()
        {
            Defaults->EnableSubtitles = bSubtitles;
            Defaults->EnableInteractionFeedback = bFeedback;
            Defaults->MouseSensitivityX = Yaw;
        }
    } Restore{Defaults, Defaults->EnableSubtitles, Defaults->EnableInteractionFeedback, Defaults->MouseSensitivityX};
    // Changed before the registry is built, since the tree takes its defaults while it is being
    // built. Subtitles are turned off here to show that their default still comes out as on.
    Defaults->EnableSubtitles = false;
    Defaults->EnableInteractionFeedback = false;
    Defaults->MouseSensitivityX = 4.0;
    URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);

    auto* Subtitles = Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, TEXT("SubtitlesEnabled"));
    auto* Feedback = Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, TEXT("InteractionFeedbackEnabled"));
    auto* Yaw = Find<UGameSettingValueScalarDynamic>(Registry, TEXT("MouseSensitivityYaw"));
    ASSERT_TRUE(Subtitles && Feedback && Yaw);
    EXPECT_EQ(Subtitles->GetDefaultValueAsString().Get(TEXT("")), TEXT("true"));
    EXPECT_EQ(Feedback->GetDefaultValueAsString().Get(TEXT("")), TEXT("false"));
    // The 0.0 is returned when the setting has no default. It differs from the expected 4.0, so a
    // missing default fails the check.
    EXPECT_DOUBLE_EQ(Yaw->GetDefaultValue().Get(0.0), 4.0);
}

TEST_F(FAccessibilitySettingsTest, ColourBlindnessIsThePrimaryPlayersAndItsStrengthWaitsForAMode)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);
    auto* Mode = Find<UGameSettingValueDiscreteDynamic_Enum>(Registry, TEXT("ColorBlindMode"));
    auto* Strength = Find<UGameSettingValueScalarDynamic>(Registry, TEXT("ColorBlindStrength"));
    ASSERT_TRUE(Mode && Strength);
    // The rest of the test depends on starting without a mode, which is what makes the strength
    // read-only at first.
    ASSERT_EQ(Primary->GetSharedSettings()->GetColorBlindMode(), EColorBlindMode::Off);
    EXPECT_TRUE(Mode->GetEditState().IsEnabled());
    FGameSettingEditableState State = Strength->GetEditState();
    EXPECT_FALSE(State.IsEnabled());
    ASSERT_EQ(State.DisabledReasons.Num(), 1);
    EXPECT_EQ(State.DisabledReasons[0].ToString(), TEXT("MENU_Settings_Option_ColorBlindStrength_Warning"));

    int32 StrengthConditionsChanged = 0;
    // Counts how often the strength announces a change of its edit condition. The lambda refers to
    // a local variable, so it must not fire after the test has returned.
    Strength->OnSettingEditConditionChangedEvent.AddLambda([&](UGameSetting*) { ++StrengthConditionsChanged; });
    Mode->SetValue(EColorBlindMode::Deuteranope);
    // Checked before the mode is set back to index 0, which may announce another change.
    EXPECT_EQ(StrengthConditionsChanged, 1) << "the strength follows the mode";
    EXPECT_TRUE(Strength->GetEditState().IsEnabled()) << "also before anything is applied";
    Mode->SetDiscreteOptionByIndex(0);
    EXPECT_FALSE(Strength->GetEditState().IsEnabled());

    URZ_GameSettingRegistry* SecondRegistry = MakeRegistry(Second);
    // The reason of the primary-player condition must come first. The number of reasons is left
    // open, because the strength may have a second one while its player has no mode chosen.
    for (const TCHAR* Name : {TEXT("ColorBlindMode"), TEXT("ColorBlindStrength")})
    {
        const UGameSetting* Setting = SecondRegistry->FindSettingByDevName(FName(Name));
        ASSERT_NE(Setting, nullptr) << Name;
        const FGameSettingEditableState SecondState = Setting->GetEditState();
        EXPECT_FALSE(SecondState.IsEnabled()) << Name;
        ASSERT_FALSE(SecondState.DisabledReasons.IsEmpty()) << Name;
        EXPECT_EQ(SecondState.DisabledReasons[0].ToString(), TEXT("Can only be changed by the primary player.")) << Name;
    }
    const UGameSetting* SecondFeedback = SecondRegistry->FindSettingByDevName(FName(TEXT("InteractionFeedbackEnabled")));
    ASSERT_NE(SecondFeedback, nullptr);
    EXPECT_TRUE(SecondFeedback->GetEditState().IsEnabled()) << "the other settings are every player's own";
}

TEST_F(FAccessibilitySettingsTest, WithoutMouseAndKeyboardTheSensitivitySettingsAreKilled)
{
    const TCHAR* const Sensitivity[] = {TEXT("MouseSensitivityYaw"), TEXT("MouseSensitivityPitch"), TEXT("InvertVerticalAxis")};
    URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);
    for (const TCHAR* Name : Sensitivity) EXPECT_TRUE(Registry->FindSettingByDevName(FName(Name))->GetEditState().IsVisible()) << Name;

    // Changed after the registry was built and asked once. The next GetEditState() already answers
    // differently, so the condition is evaluated when asked and the tree need not be rebuilt.
    UCommonInputPlatformSettings::Get()->SupportedInputTypes = {ECommonInputType::Gamepad};
    for (const TCHAR* Name : Sensitivity)
    {
        const FGameSettingEditableState State = Registry->FindSettingByDevName(FName(Name))->GetEditState();
        EXPECT_FALSE(State.IsVisible()) << Name;
        // A killed setting is hidden and also left out of a reset, so values the platform cannot
        // show are not changed behind the player's back.
        EXPECT_FALSE(State.IsResetable()) << Name;
        EXPECT_EQ(State.HiddenReasons, (TArray<FString>{TEXT("Platform does not support mouse and keyboard")})) << Name;
    }
    EXPECT_TRUE(Registry->FindSettingByDevName(FName(TEXT("SubtitlesEnabled")))->GetEditState().IsVisible());
}

TEST_F(FAccessibilitySettingsTest, TheHudModeShowsThePresetTheTenSwitchesMatch)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);
    auto* Mode = Find<URZ_SettingValueDiscrete_UIVisibilityMode>(Registry, TEXT("UIVisibilityMode"));
    ASSERT_NE(Mode, nullptr);
    EXPECT_EQ(Mode->GetDiscreteOptions().Num(), 3);
    EXPECT_EQ(Mode->GetDiscreteOptions()[1].ToString(), TEXT("MENU_Settings_Selection_Immersive"));
    // The mode has no default option, which fits with its taking no part in a reset.
    EXPECT_EQ(Mode->GetDiscreteOptionDefaultIndex(), INDEX_NONE);

    // Flags in the order stamina meter, hotbar, input legend, toasters, quest tracker, shortcuts,
    // time of day, weapon info, interaction widgets, floater widgets.
    struct FCase
    {
        const char* Flags;
        int32 Index;
    };
    // Immersive keeps two things, the hotbar and the time of day, hence 0100000010. Several rows
    // differ from a preset by a single flag: 1100000010 adds the stamina meter and 0111111111
    // lacks it, and both read as Custom, index 2. A match has to be exact.
    const FCase Cases[] = {
        {"1111111111", 0}, {"0100000010", 1}, {"0111111111", 2}, {"1100000010", 2}, {"0000000010", 2},
        {"0100000000", 2}, {"0110000010", 2}, {"0100000011", 2}, {"0000000000", 2}, {"1111111110", 2},
    };
    // The cases share one registry. Each writes all ten switches, so nothing is left over from the
    // case before.
    for (const FCase& Case : Cases)
    {
        for (int32 Flag = 0; Flag < 10; ++Flag)
        {
            auto* Switch = Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, HudSwitchNames[Flag]);
            ASSERT_NE(Switch, nullptr);
            Switch->SetValue(Case.Flags[Flag] == '1');
        }
        // The mode stores no choice of its own here. Its index is worked out from the ten flags,
        // so setting the switches one by one is enough to reach a preset.
        EXPECT_EQ(Mode->GetDiscreteOptionIndex(), Case.Index) << Case.Flags;
    }
}

TEST_F(FAccessibilitySettingsTest, APresetRewritesTheSwitchesAndASwitchMakesTheModeLookAgain)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);
    auto* Mode = Find<URZ_SettingValueDiscrete_UIVisibilityMode>(Registry, TEXT("UIVisibilityMode"));
    auto* Stamina = Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, TEXT("StaminaMeterVisibility"));
    auto* Hotbar = Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, TEXT("HotbarVisible"));
    ASSERT_TRUE(Mode && Stamina && Hotbar);
    // Collects entries such as HotbarVisible:Dependency, which tell a setting that was changed
    // itself from one that was told to look again.
    TArray<FString> Heard;
    for (UGameSetting* Setting : TArray<UGameSetting*>{Mode, Stamina, Hotbar})
    {
        Setting->OnSettingChangedEvent.AddLambda([&](UGameSetting* Changed, EGameSettingChangeReason Reason) {
            Heard.Add(Changed->GetDevName().ToString() + (Reason == EGameSettingChangeReason::Change ? TEXT(":Change") : TEXT(":Dependency")));
        });
    }

    // Writes the flags of the preset straight into the shared settings. The hotbar was on and
    // stays on, yet it is notified like the stamina meter, because the switches are told to
    // re-read whether or not their value moved.
    Mode->SetDiscreteOptionByIndex(URZ_SettingValueDiscrete_UIVisibilityMode::ImmersiveIndex);
    EXPECT_FALSE(Stamina->GetValue());
    EXPECT_TRUE(Hotbar->GetValue());
    EXPECT_EQ(Mode->GetDiscreteOptionIndex(), 1);
    // Sorted because the order in which the settings announce themselves is no part of the rule
    // being tested.
    Heard.Sort();
    EXPECT_EQ(Heard, (TArray<FString>{TEXT("HotbarVisible:Dependency"), TEXT("StaminaMeterVisibility:Dependency"), TEXT("UIVisibilityMode:Change")}))
        << "the switches re-read the flags the preset wrote";

    Heard.Reset();
    // The flags go from 0100000010 to 1100000010, which matches neither preset. The roles are now
    // reversed: the switch reports the change and the mode reports the dependency.
    Stamina->SetValue(true);
    EXPECT_EQ(Mode->GetDiscreteOptionIndex(), 2) << "turning the stamina meter on after Immersive shows Custom";
    Heard.Sort();
    EXPECT_EQ(Heard, (TArray<FString>{TEXT("StaminaMeterVisibility:Change"), TEXT("UIVisibilityMode:Dependency")}));

    Heard.Reset();
    const UTarnwickSettingsShared* Shared = Primary->GetSharedSettings();
    Mode->SetDiscreteOptionByIndex(URZ_SettingValueDiscrete_UIVisibilityMode::CustomIndex);
    // The flags are still those left by the steps above: the stamina meter on from the switch, the
    // toasters off from Immersive.
    EXPECT_TRUE(Shared->GetStaminaMeterVisible());
    EXPECT_FALSE(Shared->GetToastersVisible()) << "Custom changes no flag";
    // The options run from 0 to 2, so 3 and -1 lie just outside on either side.
    Mode->SetDiscreteOptionByIndex(3);
    Mode->SetDiscreteOptionByIndex(-1);
    // Three calls were made since the list was cleared, and one of them named an existing option,
    // so exactly one change of the mode is expected.
    EXPECT_EQ(Heard.FilterByPredicate([](const FString& Entry) { return Entry == TEXT("UIVisibilityMode:Change"); }).Num(), 1)
        << "Custom tells its change; an index outside the options does nothing";

    // The default preset turns all ten switches on, including those that Immersive had turned off.
    Mode->SetDiscreteOptionByIndex(URZ_SettingValueDiscrete_UIVisibilityMode::DefaultIndex);
    for (const TCHAR* Name : HudSwitchNames) EXPECT_TRUE(Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, Name)->GetValue()) << Name;
    EXPECT_EQ(Mode->GetDiscreteOptionIndex(), 0);
    Mode->ResetToDefault();
    Mode->RestoreToInitial();
    EXPECT_EQ(Mode->GetDiscreteOptionIndex(), 0) << "the preset takes no part in reset or cancel";
}

TEST_F(FAccessibilitySettingsTest, APlayerWithoutSharedSettingsSeesCustomAndSavesNothing)
{
    // The plain player has no shared settings to read or write, so every setting of this tree has
    // to cope without a value source.
    URZ_GameSettingRegistry* Registry = MakeRegistry(Plain);
    auto* Mode = Find<URZ_SettingValueDiscrete_UIVisibilityMode>(Registry, TEXT("UIVisibilityMode"));
    ASSERT_NE(Mode, nullptr);
    int32 Changes = 0;
    Mode->OnSettingChangedEvent.AddLambda([&](UGameSetting*, EGameSettingChangeReason) { ++Changes; });
    // Without flags there is nothing to match, and the mode falls back to Custom.
    EXPECT_EQ(Mode->GetDiscreteOptionIndex(), 2);
    Mode->SetDiscreteOptionByIndex(0);
    EXPECT_EQ(Changes, 1) << "choosing a preset only tells the change";
    // The change was announced but there was nowhere to store the flags, so the mode still reads
    // as Custom.
    EXPECT_EQ(Mode->GetDiscreteOptionIndex(), 2);
    auto* Hotbar = Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, TEXT("HotbarVisible"));
    ASSERT_NE(Hotbar, nullptr);
    // A switch without a value matches neither off nor on, which gives INDEX_NONE and not a false
    // that nobody chose.
    EXPECT_EQ(Hotbar->GetDiscreteOptionIndex(), INDEX_NONE);

    Registry->SaveChanges();
    // Waits before looking, so a save that was started in the background would be on disk by the
    // time of the check.
    WaitForSaves();
    EXPECT_FALSE(ULocalPlayerSaveGame::DoesSaveGameExist(SlotName, Plain->GetControllerId()));
}

TEST_F(FAccessibilitySettingsTest, SavingLoadsOrCreatesTheSharedSettingsAppliesAndSavesThem)
{
    ASSERT_EQ(Primary->Shared, nullptr) << "never loaded yet";
    URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);
    // Building the tree may already have loaded the shared settings. Clearing the pointer makes
    // sure that SaveChanges() itself has to load or create them.
    Primary->Shared = nullptr;
    Registry->SaveChanges();
    ASSERT_NE(Primary->Shared, nullptr) << "saving loads or creates them and keeps them on the player";
    WaitForSaves();
    EXPECT_TRUE(ULocalPlayerSaveGame::DoesSaveGameExist(SlotName, 0));

    // Looked up after the first save. The values written below must land in the object that the
    // save put on the player, or the restart would not find them.
    auto* Mode = Find<UGameSettingValueDiscreteDynamic_Enum>(Registry, TEXT("ColorBlindMode"));
    auto* Quest = Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, TEXT("QuestTrackerVisible"));
    auto* Pitch = Find<UGameSettingValueScalarDynamic>(Registry, TEXT("MouseSensitivityPitch"));
    ASSERT_TRUE(Mode && Quest && Pitch);
    Mode->SetValue(EColorBlindMode::Tritanope);
    Quest->SetValue(false);
    Pitch->SetValue(2.5);
    // Taken just before the save and compared with greater-than, since what matters is that the
    // renderer was told, not how many times.
    const int32 PushesBefore = FSlateApplication::Get().GetRenderer()->GetNumColorVisionDeficiencyChanges();
    Registry->SaveChanges();
    EXPECT_GT(FSlateApplication::Get().GetRenderer()->GetNumColorVisionDeficiencyChanges(), PushesBefore) << "applied";
    EXPECT_EQ(FSlateApplication::Get().GetRenderer()->GetColorVisionDeficiencyType(), EColorVisionDeficiency::Tritanope);

    // Ends the session, after waiting for the save just started. The values read below can then
    // come from nothing but the saved data, and new settings are looked up because the old ones
    // went with the old loop.
    Restart();
    URZ_GameSettingRegistry* Next = MakeRegistry(Primary);
    auto* NextMode = Find<UGameSettingValueDiscreteDynamic_Enum>(Next, TEXT("ColorBlindMode"));
    auto* NextQuest = Find<UGameSettingValueDiscreteDynamic_Bool>(Next, TEXT("QuestTrackerVisible"));
    auto* NextPitch = Find<UGameSettingValueScalarDynamic>(Next, TEXT("MouseSensitivityPitch"));
    ASSERT_TRUE(NextMode && NextQuest && NextPitch);
    EXPECT_EQ(NextMode->GetValue<EColorBlindMode>(), EColorBlindMode::Tritanope);
    EXPECT_FALSE(NextQuest->GetValue());
    EXPECT_DOUBLE_EQ(NextPitch->GetValue(), 2.5);
}

// The first text the registry asks for loads the settings table; a reference that does not load
// gives the keys and is resolved again on the next text.
TEST_F(FAccessibilitySettingsTest, TheFirstTextLoadsTheSettingsTableAndAMissingOneIsLookedForAgain)
{
    // The path differs from that of the shipped table, so the hook below is what decides whether
    // and when it loads.
    const FString Path = TEXT("/Game/Localization/ST_TwSettings.ST_TwSettings");
    FReferencedStringTableData Reference;
    Reference.StringTable = TSoftObjectPtr<UStringTable>(FSoftObjectPath(Path));
    // Puts the reference under the name Settings, the entry the registry uses for its texts.
    // TearDown() restores the map.
    GetMutableDefault<URZ_LocalizationDeveloperSettings>()->StringTableReferences.Add(FName(TEXT("Settings")), Reference);
    // The table is not in memory: the loader brings it when asked for its path, once it is on disk.
    bool bOnDisk = false;
    TArray<FString> Loads;
    UStringTable* Table = nullptr;
    // Returns null for other paths, leaving those to the loader. It captures locals by reference,
    // so it must be removed before the test returns.
    const int32 Hook = AddAssetLoaderHook([&](UClass*, const FString& Asked) -> UObject* {
        if (Asked != Path) return nullptr;
        // Noted before the disk check, so a failed attempt counts as well.
        Loads.Add(Asked);
        if (!bOnDisk) return nullptr;
        // Package and object name together form the path asked for, so the soft reference can find
        // the object in memory afterwards.
        Table = NewObject<UStringTable>(CreatePackage(TEXT("/Game/Localization/ST_TwSettings")), FName(TEXT("ST_TwSettings")), RF_Public);
        Table->Entries.Add(TEXT("MENU_Settings_Selection_On"), TEXT("On"));
        Table->Entries.Add(TEXT("MENU_Settings_Selection_Immersive"), TEXT("Immersive"));
        Table->Entries.Add(TEXT("MENU_Settings_Tab_Accessibility"), TEXT("Accessibility"));
        return Table;
    });

    // Created without Initialize(), because building the tree would ask for texts itself and the
    // first request would no longer be the one made here.
    URZ_GameSettingRegistry* Registry = NewObject<URZ_GameSettingRegistry>(Loop->GetGameInstance());
    EXPECT_EQ(Registry->GetSettingsText(TEXT("MENU_Settings_Selection_On")).ToString(), TEXT("MENU_Settings_Selection_On")) << "nothing to load: the key";
    EXPECT_EQ(Loads.Num(), 1);
    bOnDisk = true;
    // The failure was not remembered: the same key now triggers a second attempt, which finds the
    // table.
    EXPECT_EQ(Registry->GetSettingsText(TEXT("MENU_Settings_Selection_On")).ToString(), TEXT("On")) << "looked for again, and loaded";
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(Registry->GetSettingsText(TEXT("MENU_Settings_Missing")).ToString(), TEXT("MENU_Settings_Missing"));
    // One failed and one successful attempt make 2. The missing key above adds none, because a
    // table that is loaded but lacks a key gives the key without loading again.
    EXPECT_EQ(Loads.Num(), 2) << "loaded once, then kept";

    Registry->Initialize(Primary);
    EXPECT_EQ(Registry->AccessibilitySettings->GetDisplayName().ToString(), TEXT("Accessibility"));
    auto* Mode = Find<URZ_SettingValueDiscrete_UIVisibilityMode>(Registry, TEXT("UIVisibilityMode"));
    ASSERT_NE(Mode, nullptr);
    EXPECT_EQ(Mode->GetDiscreteOptions()[1].ToString(), TEXT("Immersive"));
    auto* Hotbar = Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, TEXT("HotbarVisible"));
    ASSERT_NE(Hotbar, nullptr);
    EXPECT_EQ(Hotbar->GetDiscreteOptions()[1].ToString(), TEXT("On"));
    // The hook goes before the locals it refers to. The table is then marked as garbage, so a
    // later test does not come upon it in memory.
    RemoveAssetLoaderHook(Hook);
    Table->MarkAsGarbage();
}

// The game's configuration names the shipped settings table, which holds every text the settings
// tree asks for: no name, description, option, action or warning of any setting reads as its key.
TEST_F(FAccessibilitySettingsTest, EveryTextOfTheTreeComesFromTheShippedSettingsTable)
{
    URZ_LocalizationDeveloperSettings* Localization = GetMutableDefault<URZ_LocalizationDeveloperSettings>();
    // Emptied first, so whatever is found afterwards must come from the project's configuration
    // file and not from entries set earlier in the process.
    Localization->StringTableReferences.Reset();
    Localization->LoadConfig(nullptr, *(FPaths::ProjectConfigDir() + TEXT("DefaultGame.ini")));
    const FReferencedStringTableData* Reference = Localization->StringTableReferences.Find(FName(TEXT("Settings")));
    ASSERT_NE(Reference, nullptr);
    EXPECT_EQ(Reference->StringTable.ToSoftObjectPath().ToString(), TEXT("/Game/Localization/ST_Settings.ST_Settings"));

    URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);
    EXPECT_EQ(Registry->GetSettingsText(TEXT("MENU_Settings_Selection_On")).ToString(), TEXT("On"));
    EXPECT_EQ(Registry->AccessibilitySettings->GetDisplayName().ToString(), TEXT("Accessibility"));
    auto* Subtitles = Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, TEXT("SubtitlesEnabled"));
    ASSERT_NE(Subtitles, nullptr);
    EXPECT_EQ(Subtitles->GetDisplayName().ToString(), TEXT("Subtitles"));
    EXPECT_EQ(Subtitles->GetDiscreteOptions()[1].ToString(), TEXT("On"));

    // Gathers every unresolved text before failing, so one run names all the keys missing from the
    // table.
    TArray<FString> Unresolved;
    // A text that could not be resolved reads as its own key, so the common prefix of the keys
    // gives it away. A shipped text must therefore never begin with that prefix.
    auto Check = [&Unresolved](const UGameSetting& Setting, const TCHAR* What, const FText& Text) {
        if (Text.ToString().StartsWith(TEXT("MENU_Settings_"))) Unresolved.Add(Setting.GetDevName().ToString() + TEXT(" ") + What + TEXT(": ") + Text.ToString());
    };
    int32 Settings = 0;
    // Walks the flat list of registered settings, so nested ones are reached without recursion.
    for (const TObjectPtr<UGameSetting>& Registered : Registry->GetRegisteredSettings())
    {
        const UGameSetting* Setting = Registered.Get();
        if (!Setting) continue;
        ++Settings;
        Check(*Setting, TEXT("name"), Setting->GetDisplayName());
        Check(*Setting, TEXT("description"), Setting->GetDescriptionRich());
        Check(*Setting, TEXT("warning"), Setting->GetWarningRichText());
        // Option and action texts exist on certain kinds of setting, so the casts pick those out;
        // the others come back null and are skipped.
        if (const auto* Discrete = Cast<UGameSettingValueDiscrete>(Setting))
        {
            for (const FText& Option : Discrete->GetDiscreteOptions()) Check(*Setting, TEXT("option"), Option);
        }
        if (const auto* Action = Cast<UGameSettingAction>(Setting)) Check(*Setting, TEXT("action"), Action->GetActionText());
    }
    // Keeps the test from passing on an empty or nearly empty tree, where no text would be checked
    // and the list would stay empty.
    EXPECT_GT(Settings, 40);
    EXPECT_TRUE(Unresolved.IsEmpty()) << *FString::Join(Unresolved, TEXT("\n"));
}
}
