// A player's shared settings: the slot they are kept in (across a restart, damaged, or holding
// another class), the setters' change rule, the HUD presets and what applying puts in force.

#include "Dialogue/RZ_DialogueSubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "EnhancedInputSubsystems.h"
#include "Framework/Application/SlateApplication.h"
#include "HAL/FileManager.h"
#include "Internationalization/Internationalization.h"
#include "LocalPlayerGameFixture.h"
#include "Logging/LogCapture.h"
#include "Misc/App.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Settings/TarnwickSettingsShared.h"
#include "Subtitles/SubtitleDisplaySubsystem.h"
#include "TempSavedFolder.h"
#include "UObject/ReflectionBuilder.h"
#include "UserSettings/EnhancedInputUserSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

// Some other save game a slot may hold.
class UTwOtherSaveGame : public ULocalPlayerSaveGame
{
    DECLARE_CLASS(UTwOtherSaveGame, ULocalPlayerSaveGame)

public:
    UTwOtherSaveGame() = default;
    int32 Score = 0;
};
// Registers Score with the CPF_SaveGame flag, which marks a property as part of what a save keeps,
// so the slot gets a complete and readable save game whose one mismatch with the shared settings
// is its class.
IMPLEMENT_CLASS(UTwOtherSaveGame).Property("Score", &ThisClass::Score, CPF_SaveGame);

// Hears that the settings were applied, and how many times the input settings had been by then.
class UTwSharedSettingsAppliedListener : public UObject
{
    DECLARE_CLASS(UTwSharedSettingsAppliedListener, UObject)

public:
    UTwSharedSettingsAppliedListener() = default;
    // Copies the counter at the moment of the call instead of counting the calls, so the array
    // holds both facts: its length is how often the event came, and its values tell how many input
    // applies went before.
    void Heard() { InputAppliedBefore.Add(*InputApplied); }
    // Borrowed from the test that owns the counter. It must be set before the event can fire,
    // because Heard reads through it without a null check.
    const int32* InputApplied = nullptr;
    TArray<int32> InputAppliedBefore;
};
// A dynamic delegate calls its listener through a reflected function, so Heard has to be
// registered here for AddDynamic to bind it.
IMPLEMENT_CLASS(UTwSharedSettingsAppliedListener).Function("Heard", &ThisClass::Heard, FUNC_None);

namespace
{
// Has to equal the slot name that UTarnwickSettingsShared uses itself, since the paths and
// existence checks here are built from it. The test with the foreign class compares the two names
// directly.
const FString SlotName = TEXT("SharedGameSettings");

std::string SavedPrefix()
{
    // The process id gives test programs that run at the same time different prefixes.
    return "tw-shared-settings-" + std::to_string(getpid());
}

// The game-user settings file is cached with the folder it was first read from: let it go so that
// it is read again from this test's folder.
void ForgetGameUserSettingsFile()
{
    GConfig->Flush(true, GGameUserSettingsIni);
}
}

// A running game with one local player, in a saved-data folder of its own; Restart shuts the game
// down and starts it again over the same folder, as the next run of the program would.
class FSharedSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The renderer, the culture and the unfocused volume belong to the process and not to one
        // game, so a former test may have changed them. They are put back before Start, because
        // starting and loading may change them again.
        ForgetGameUserSettingsFile();
        FSlateApplication::Get().GetRenderer()->ResetColorVisionDeficiency();
        FInternationalization::Get().SetCurrentCulture(FInternationalization::Get().GetDefaultCulture());
        // 0.5 is neither the 0.0 nor the 1.0 that the background audio test expects, so either
        // value found there must have been written by the settings.
        FApp::SetUnfocusedVolumeMultiplier(0.5f);
        Start();
    }
    void TearDown() override
    {
        // SaveSettings may still be writing in the background. Waiting comes first, so that no
        // save is under way when the game shuts down and the folder goes with the fixture.
        WaitForSaves();
        Loop->Exit();
        Loop.reset();
        FInternationalization::Get().SetCurrentCulture(FInternationalization::Get().GetDefaultCulture());
        // Drops the cached file of this test's folder, so that its values do not reach whatever
        // reads the settings file next.
        ForgetGameUserSettingsFile();
    }

    void Start()
    {
        Loop = std::make_unique<FEngineLoop>();
        ASSERT_TRUE(Loop->Init(FEngineLoop::FInitParams()));
        Player = AddPlayer(0);
    }
    // The saved folder is a member of the fixture and stays, so the new game finds the slots of
    // the old one. Player is a new object afterwards, and settings obtained before belong to the
    // game that ended; the tests call Load again instead of using them.
    void Restart()
    {
        WaitForSaves();
        Loop->Exit();
        Loop.reset();
        Start();
    }
    // Returns null when the player cannot be made, after recording a failure with the engine's
    // error text. That failure does not stop the test, so callers who need the player assert on
    // the result.
    ULocalPlayer* AddPlayer(int32 ControllerId)
    {
        FString Error;
        ULocalPlayer* Added = ULocalPlayer::CreateLocalPlayer(Loop->GetGameInstance(), ControllerId, Error, true);
        EXPECT_NE(Added, nullptr) << *Error;
        return Added;
    }
    static void WaitForSaves() { WaitForLocalPlayerSaves(); }
    // User index 0 is the player that Start adds with controller id 0; the test with two players
    // uses index 1 for the other one.
    FString SlotPath(int32 UserIndex = 0) const { return ULocalPlayerSaveGame::GetSaveGameFilePath(SlotName, UserIndex); }
    void WriteSlot(const FString& Text) const
    {
        // No save may have run yet, in which case the slot's folder does not exist and the write
        // would fail. The text goes to the file as it is, past the save code, so that a slot can
        // be given content that a real save would not produce.
        IFileManager::Get().MakeDirectory(*FPaths::GetPath(SlotPath()), true);
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, *SlotPath()));
    }
    // The slot is read again on each call. The damaged slot test depends on this: it rewrites the
    // file between calls for the same player and expects the result to follow the new text.
    UTarnwickSettingsShared* Load() const { return UTarnwickSettingsShared::LoadOrCreateSettings(Player); }

    // Members are destroyed in reverse order, so the folder, declared first, outlasts the loop
    // that writes into it.
    FTempSavedFolder Saved{SavedPrefix().c_str()};
    std::unique_ptr<FEngineLoop> Loop;
    ULocalPlayer* Player = nullptr;
};

TEST_F(FSharedSettingsTest, AChangedSettingIsWrittenToTheSlotAndReadBackAfterARestart)
{
    UTarnwickSettingsShared* Settings = Load();
    ASSERT_NE(Settings, nullptr);
    // With an empty folder the settings come from the defaults. WasLoaded tells these apart from
    // settings read from a slot, and asking for them must not create the file.
    EXPECT_FALSE(Settings->WasLoaded());
    EXPECT_FALSE(ULocalPlayerSaveGame::DoesSaveGameExist(SlotName, 0)) << "nothing is written before a save";

    // The values differ from the defaults where it matters: without a working read the tracker
    // would be visible, the sensitivity 1.0 and the subtitle speed Medium, so the checks after the
    // restart could not pass by chance.
    Settings->SetQuestTrackerVisible(false);
    Settings->SetMouseSensitivityX(2.5);
    Settings->SetSubtitleDisplaySpeed(ESubtitleDisplaySpeed::Fast);
    Settings->SetColorBlindMode(EColorBlindMode::Tritanope);
    Settings->SetAllowAudioInBackgroundSetting(ETarnwickAllowBackgroundAudioSetting::AllSounds);
    Settings->GamepadLookSensitivityPreset = ETarnwickGamepadSensitivity::Insane;
    Settings->PendingCulture = TEXT("xx-!");  // not saved
    // There is no wait between this save and the next, so the second may be requested while the
    // first is still being written. The slot must still end up with the later state.
    Settings->SaveSettings();
    Settings->SetInvertVerticalAxis(true);  // a later save of the same slot wins over the first
    Settings->SaveSettings();
    WaitForSaves();
    EXPECT_TRUE(ULocalPlayerSaveGame::DoesSaveGameExist(SlotName, 0));

    Restart();
    UTarnwickSettingsShared* Read = Load();
    ASSERT_NE(Read, nullptr);
    EXPECT_TRUE(Read->WasLoaded());
    EXPECT_EQ(Read->GetSavedDataVersion(), 1);
    EXPECT_FALSE(Read->GetQuestTrackerVisible());
    EXPECT_DOUBLE_EQ(Read->GetMouseSensitivityX(), 2.5);
    EXPECT_EQ(Read->GetSubtitleDisplaySpeed(), ESubtitleDisplaySpeed::Fast);
    EXPECT_EQ(Read->GetColorBlindMode(), EColorBlindMode::Tritanope);
    EXPECT_EQ(Read->GetAllowAudioInBackgroundSetting(), ETarnwickAllowBackgroundAudioSetting::AllSounds);
    EXPECT_EQ(Read->GamepadLookSensitivityPreset, ETarnwickGamepadSensitivity::Insane);
    // This value was set after the first save and can only come from the second. The values above
    // it were set before the first and show that the second save wrote the whole object again.
    EXPECT_TRUE(Read->GetInvertVerticalAxis());
    EXPECT_TRUE(Read->PendingCulture.IsEmpty());
    // Filling the object from the slot must not count as a change by the player, or freshly loaded
    // settings would look as if they needed saving.
    EXPECT_FALSE(Read->IsDirty());
}

TEST_F(FSharedSettingsTest, ADamagedSlotIsRefusedWithAWarningAndTheDefaultsAreUsed)
{
    // The texts name the real class path, so that a refusal comes from the damage in that text and
    // not from a class that cannot be found. The unknown class case is the deliberate exception.
    const FString ClassPath = UTarnwickSettingsShared::StaticClass()->GetPathName();
    struct FCase
    {
        const char* Name;
        FString Text;
        bool bRefused;
    };
    // The case with the wrong kind of value also holds a good hotbarVisible of false. Expecting
    // the default true there shows that a slot is refused as a whole: the good half is not kept
    // beside the bad one.
    const FCase Cases[] = {
        {"cut short", TEXT("{\"SaveGameClass\": \"") + ClassPath + TEXT("\", \"Proper"), true},
        {"not JSON", TEXT("garbage"), true},
        {"no properties", TEXT("{\"SaveGameClass\": \"") + ClassPath + TEXT("\"}"), true},
        {"unknown class", TEXT("{\"SaveGameClass\": \"/Script/Nowhere.UNothing\", \"Properties\": {}}"), true},
        {"a value of the wrong kind",
         TEXT("{\"SaveGameClass\": \"") + ClassPath + TEXT("\", \"Properties\": {\"hotbarVisible\": false, \"colorBlindStrength\": [1, 2]}}"),
         true},
        {"control: a good slot", TEXT("{\"SaveGameClass\": \"") + ClassPath + TEXT("\", \"SavedDataVersion\": 1, \"Properties\": {\"hotbarVisible\": false}}"),
         false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        WriteSlot(Case.Text);
        // A new capture for each case, so that the warning count of 1 or 0 belongs to this one
        // Load.
        FLogCapture Capture;
        UTarnwickSettingsShared* Settings = Load();
        ASSERT_NE(Settings, nullptr);
        EXPECT_EQ(Settings->WasLoaded(), !Case.bRefused);
        // The hotbar is visible by default and both texts that mention it say false. A refused
        // slot therefore gives true and the accepted one false, which is the same as bRefused.
        EXPECT_EQ(Settings->GetHotbarVisible(), Case.bRefused) << "a refused slot gives the defaults";
        EXPECT_EQ(Capture.Count(TEXT("it is ignored")), Case.bRefused ? 1 : 0);
        FString OnDisk;
        ASSERT_TRUE(FFileHelper::LoadFileToString(OnDisk, *SlotPath()));
        EXPECT_EQ(OnDisk, Case.Text) << "reading never rewrites the slot";
    }
}

TEST_F(FSharedSettingsTest, ASlotHoldingAnotherClassGivesFreshSettingsThatTheNextSaveKeeps)
{
    ULocalPlayerSaveGame* Other = ULocalPlayerSaveGame::CreateNewSaveGameForLocalPlayer(UTwOtherSaveGame::StaticClass(), Player, SlotName);
    ASSERT_NE(Other, nullptr);
    // This save is synchronous, so the slot is on disk when the call returns and Load can follow
    // without a wait.
    ASSERT_TRUE(Other->SaveGameToSlotForLocalPlayer());

    FLogCapture Capture;
    UTarnwickSettingsShared* Settings = Load();
    ASSERT_NE(Settings, nullptr) << "the player still gets shared settings";
    EXPECT_TRUE(Capture.Contains(TEXT("not shared settings"), ELogVerbosity::Warning));
    EXPECT_TRUE(Settings->GetHotbarVisible());
    // The fresh object must carry the slot name even though it was not read from the slot; the
    // save below relies on it to replace the foreign content.
    EXPECT_EQ(Settings->GetSaveSlotName(), SlotName);

    Settings->SetHotbarVisible(false);
    Settings->SaveSettings();
    Restart();
    UTarnwickSettingsShared* Read = Load();
    ASSERT_NE(Read, nullptr);
    // WasLoaded turns true because the slot now holds the class that Load expects. Had the foreign
    // save stayed in place, the settings would be fresh once more and the hotbar visible.
    EXPECT_TRUE(Read->WasLoaded());
    EXPECT_FALSE(Read->GetHotbarVisible());
}

TEST_F(FSharedSettingsTest, EachLocalPlayerHasASlotOfItsOwn)
{
    ULocalPlayer* Second = AddPlayer(1);
    ASSERT_NE(Second, nullptr);
    UTarnwickSettingsShared* First = Load();
    UTarnwickSettingsShared* Other = UTarnwickSettingsShared::LoadOrCreateSettings(Second);
    ASSERT_TRUE(First && Other);
    // The first player alone changes something. The second saves afterwards with untouched
    // defaults, so with a shared slot that later save would win and the first player would read
    // true at the end.
    First->SetToastersVisible(false);
    First->SaveSettings();
    Other->SaveSettings();
    WaitForSaves();
    EXPECT_NE(SlotPath(0), SlotPath(1));

    UTarnwickSettingsShared* OtherRead = UTarnwickSettingsShared::LoadOrCreateSettings(Second);
    ASSERT_NE(OtherRead, nullptr);
    // The second player's settings were saved without a change, so SaveSettings has to write the
    // slot even when nothing is dirty.
    EXPECT_TRUE(OtherRead->WasLoaded());
    EXPECT_TRUE(OtherRead->GetToastersVisible());
    EXPECT_FALSE(Load()->GetToastersVisible());
}

TEST(TarnwickSharedSettings, PlainSettersStoreMarkDirtyAndTellOnlyOnChange)
{
    struct FCase
    {
        const char* Name;
        // Change writes a value that differs from the default of a new object, Same writes that
        // very default, and Changed tells whether the new value was stored. If a default changes,
        // its case must change with it.
        std::function<void(UTarnwickSettingsShared&)> Change;
        std::function<void(UTarnwickSettingsShared&)> Same;
        std::function<bool(const UTarnwickSettingsShared&)> Changed;
    };
    using S = UTarnwickSettingsShared;
    const FCase Cases[] = {
        {"feedback", [](S& X) { X.SetInteractionFeedbackEnabled(false); }, [](S& X) { X.SetInteractionFeedbackEnabled(true); },
         [](const S& X) { return !X.GetInteractionFeedbackEnabled(); }},
        {"stamina", [](S& X) { X.SetStaminaMeterVisible(false); }, [](S& X) { X.SetStaminaMeterVisible(true); },
         [](const S& X) { return !X.GetStaminaMeterVisible(); }},
        {"hotbar", [](S& X) { X.SetHotbarVisible(false); }, [](S& X) { X.SetHotbarVisible(true); }, [](const S& X) { return !X.GetHotbarVisible(); }},
        {"legend", [](S& X) { X.SetInputLegendVisible(false); }, [](S& X) { X.SetInputLegendVisible(true); },
         [](const S& X) { return !X.GetInputLegendVisible(); }},
        {"toasters", [](S& X) { X.SetToastersVisible(false); }, [](S& X) { X.SetToastersVisible(true); },
         [](const S& X) { return !X.GetToastersVisible(); }},
        {"quest tracker", [](S& X) { X.SetQuestTrackerVisible(false); }, [](S& X) { X.SetQuestTrackerVisible(true); },
         [](const S& X) { return !X.GetQuestTrackerVisible(); }},
        {"shortcuts", [](S& X) { X.SetShortcutsVisible(false); }, [](S& X) { X.SetShortcutsVisible(true); },
         [](const S& X) { return !X.GetShortcutsVisible(); }},
        {"time of day", [](S& X) { X.SetTimeOfDayVisible(false); }, [](S& X) { X.SetTimeOfDayVisible(true); },
         [](const S& X) { return !X.GetTimeOfDayVisible(); }},
        {"weapon info", [](S& X) { X.SetWeaponInfoVisible(false); }, [](S& X) { X.SetWeaponInfoVisible(true); },
         [](const S& X) { return !X.GetWeaponInfoVisible(); }},
        {"interaction widgets", [](S& X) { X.SetInteractionWidgetsVisible(false); }, [](S& X) { X.SetInteractionWidgetsVisible(true); },
         [](const S& X) { return !X.GetInteractionWidgetsVisible(); }},
        {"floaters", [](S& X) { X.SetFloaterWidgetsVisible(false); }, [](S& X) { X.SetFloaterWidgetsVisible(true); },
         [](const S& X) { return !X.GetFloaterWidgetsVisible(); }},
        {"subtitles", [](S& X) { X.SetSubtitlesEnabled(false); }, [](S& X) { X.SetSubtitlesEnabled(true); },
         [](const S& X) { return !X.GetSubtitlesEnabled(); }},
        {"subtitle speed", [](S& X) { X.SetSubtitleDisplaySpeed(ESubtitleDisplaySpeed::VerySlow); },
         [](S& X) { X.SetSubtitleDisplaySpeed(ESubtitleDisplaySpeed::Medium); },
         [](const S& X) { return X.GetSubtitleDisplaySpeed() == ESubtitleDisplaySpeed::VerySlow; }},
        {"sensitivity x", [](S& X) { X.SetMouseSensitivityX(0.25); }, [](S& X) { X.SetMouseSensitivityX(1.0); },
         [](const S& X) { return X.GetMouseSensitivityX() == 0.25; }},
        {"sensitivity y", [](S& X) { X.SetMouseSensitivityY(3.0); }, [](S& X) { X.SetMouseSensitivityY(1.0); },
         [](const S& X) { return X.GetMouseSensitivityY() == 3.0; }},
        {"invert", [](S& X) { X.SetInvertVerticalAxis(true); }, [](S& X) { X.SetInvertVerticalAxis(false); },
         [](const S& X) { return X.GetInvertVerticalAxis(); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A new object for each case, because the dirty flag stays set once a setter has raised
        // it. It has no player and no slot, which the plain setters do not need.
        UTarnwickSettingsShared* Settings = NewObject<UTarnwickSettingsShared>();
        int32 Told = 0;
        // The comparison adds 1 or 0, so a notice that passes some other object is not counted and
        // the total falls short.
        Settings->OnSettingChanged.AddLambda([&](UTarnwickSettingsShared* Changed) { Told += Changed == Settings; });
        // The unchanged value has to come first, while the object is still clean. After Change the
        // dirty flag would be set already and could not show whether Same left it alone.
        Case.Same(*Settings);
        EXPECT_FALSE(Settings->IsDirty());
        EXPECT_EQ(Told, 0);
        Case.Change(*Settings);
        EXPECT_TRUE(Case.Changed(*Settings));
        EXPECT_TRUE(Settings->IsDirty());
        EXPECT_EQ(Told, 1);
    }
}

TEST(TarnwickSharedSettings, ColorBlindSettersClampMarkDirtyTellAndPushToTheRenderer)
{
    FSlateRenderer& Renderer = *FSlateApplication::Get().GetRenderer();
    // The renderer is shared by the whole program, so a correction left by an earlier test is
    // cleared before the pushes are checked.
    Renderer.ResetColorVisionDeficiency();
    UTarnwickSettingsShared* Settings = NewObject<UTarnwickSettingsShared>();
    int32 Told = 0;
    Settings->OnSettingChanged.AddLambda([&](UTarnwickSettingsShared*) { ++Told; });

    // The strength is limited to 0 through 10, so 15 is stored as 10. It differs from the former
    // value and counts as one change.
    Settings->SetColorBlindStrength(15);
    EXPECT_EQ(Settings->GetColorBlindStrength(), 10);
    EXPECT_TRUE(Settings->IsDirty());
    EXPECT_EQ(Told, 1);
    // Choosing the mode also pushes the strength stored earlier, which is why the renderer reports
    // severity 10 here although this call passed no strength.
    Settings->SetColorBlindMode(EColorBlindMode::Deuteranope);
    EXPECT_EQ(Told, 2);
    EXPECT_EQ(Renderer.GetColorVisionDeficiencyType(), EColorVisionDeficiency::Deuteranope);
    EXPECT_EQ(Renderer.GetColorVisionDeficiencySeverity(), 10);
    EXPECT_TRUE(Renderer.GetCorrectDeficiency());
    EXPECT_FALSE(Renderer.GetShowCorrectionWithDeficiency());

    Settings->SetColorBlindStrength(-3);
    EXPECT_EQ(Settings->GetColorBlindStrength(), 0);
    EXPECT_EQ(Renderer.GetColorVisionDeficiencySeverity(), 0);
    // Remembers the number of pushes so far, so that the two calls below can be shown to reach the
    // renderer not at all. The clamp must run before the comparison: a raw -1 would differ from
    // the stored 0 and cause a push and a notice.
    const int32 Pushes = Renderer.GetNumColorVisionDeficiencyChanges();
    Settings->SetColorBlindStrength(-1);  // clamps to the stored 0: no change
    Settings->SetColorBlindMode(EColorBlindMode::Deuteranope);
    EXPECT_EQ(Renderer.GetNumColorVisionDeficiencyChanges(), Pushes);
    // The three notices are those for 15, for Deuteranope and for -3.
    EXPECT_EQ(Told, 3);
}

TEST(TarnwickSharedSettings, HudPresetsChangeTheTenFlagsOneNoticeEach)
{
    UTarnwickSettingsShared* Settings = NewObject<UTarnwickSettingsShared>();
    int32 Told = 0;
    Settings->OnSettingChanged.AddLambda([&](UTarnwickSettingsShared*) { ++Told; });
    // The ten flags start visible. Immersive mode turns eight off and wants the other two on, so
    // those two are not changes and raise no notice.
    Settings->ApplyImmersiveMode();
    EXPECT_EQ(Told, 8) << "the hotbar and interaction widgets were on already";
    const bool Immersive[] = {Settings->GetStaminaMeterVisible(), Settings->GetInputLegendVisible(),  Settings->GetToastersVisible(),
                              Settings->GetQuestTrackerVisible(), Settings->GetShortcutsVisible(),   Settings->GetTimeOfDayVisible(),
                              Settings->GetWeaponInfoVisible(),   Settings->GetFloaterWidgetsVisible()};
    for (bool bShown : Immersive) EXPECT_FALSE(bShown);
    EXPECT_TRUE(Settings->GetHotbarVisible());
    EXPECT_TRUE(Settings->GetInteractionWidgetsVisible());
    // Interaction feedback and subtitles are not among the ten flags, so a preset must leave them
    // alone.
    EXPECT_TRUE(Settings->GetInteractionFeedbackEnabled());
    EXPECT_TRUE(Settings->GetSubtitlesEnabled());

    Settings->ApplyImmersiveMode();
    EXPECT_EQ(Told, 8);
    Settings->SetHotbarVisible(false);
    // Reset after the hotbar setter, which has raised a notice of its own. Nine flags are now off,
    // the eight from the preset and the hotbar, so the default preset gives nine notices; the
    // interaction widgets are still on.
    Told = 0;
    Settings->ApplyDefaultMode();
    EXPECT_EQ(Told, 9);
    EXPECT_TRUE(Settings->GetStaminaMeterVisible() && Settings->GetHotbarVisible() && Settings->GetFloaterWidgetsVisible());
}

TEST_F(FSharedSettingsTest, LoadingPushesTheSavedColorBlindCorrection)
{
    UTarnwickSettingsShared* Settings = Load();
    ASSERT_NE(Settings, nullptr);
    Settings->SetColorBlindMode(EColorBlindMode::Protanope);
    Settings->SetColorBlindStrength(7);
    Settings->SaveSettings();
    Restart();
    FSlateRenderer& Renderer = *FSlateApplication::Get().GetRenderer();
    // Cleared after the restart, so that a correction pushed earlier by the two setters cannot
    // satisfy the checks. What they find must come from the Load below, as nothing here calls
    // ApplySettings.
    Renderer.ResetColorVisionDeficiency();

    ASSERT_NE(Load(), nullptr);
    EXPECT_EQ(Renderer.GetColorVisionDeficiencyType(), EColorVisionDeficiency::Protanope);
    EXPECT_EQ(Renderer.GetColorVisionDeficiencySeverity(), 7);
    EXPECT_TRUE(Renderer.GetCorrectDeficiency());
}

TEST_F(FSharedSettingsTest, ApplyingGivesTheSubtitleFormatAndTheDialogueReadingSpeed)
{
    UTarnwickSettingsShared* Settings = Load();
    ASSERT_NE(Settings, nullptr);
    USubtitleDisplaySubsystem* Subtitles = USubtitleDisplaySubsystem::Get(Loop->GetGameInstance());
    URZ_DialogueSubsystem* Dialogue = URZ_DialogueSubsystem::Get(Player);
    ASSERT_TRUE(Subtitles && Dialogue);
    const ESubtitleDisplaySpeed Speeds[] = {ESubtitleDisplaySpeed::VerySlow, ESubtitleDisplaySpeed::Slow, ESubtitleDisplaySpeed::Medium,
                                            ESubtitleDisplaySpeed::Fast, ESubtitleDisplaySpeed::VeryFast};
    // Paired with Speeds by position: VerySlow gives 8 characters per second, each step adds 2,
    // Medium gives 12 and VeryFast 16. The loop runs to 5, so both arrays and that bound must
    // change together.
    const int32 CharactersPerSecond[] = {8, 10, 12, 14, 16};
    for (int32 Index = 0; Index < 5; ++Index)
    {
        SCOPED_TRACE(Index);
        Settings->SetSubtitleDisplaySpeed(Speeds[Index]);
        Settings->ApplySettings();
        EXPECT_EQ(Dialogue->SubtitleCharactersPerSecond, CharactersPerSecond[Index]);
        EXPECT_EQ(Subtitles->GetSubtitleDisplayOptions().SubtitleDisplaySpeed, Speeds[Index]);
    }
    const FSubtitleFormat& Format = Subtitles->GetSubtitleDisplayOptions();
    EXPECT_EQ(Format.SubtitleTextColor, ESubtitleDisplayTextColor::White);
    EXPECT_EQ(Format.SubtitleTextBorder, ESubtitleDisplayTextBorder::None);
    EXPECT_EQ(Format.SubtitleBackgroundOpacity, ESubtitleDisplayBackgroundOpacity::Medium);

    int32 Reapplied = 0;
    // Listens only from here on, so the applies of the loop above are not in the count.
    Subtitles->DisplayFormatChangedEvent.AddLambda([&](const FSubtitleFormat&) { ++Reapplied; });
    // The plain setters ignore an unchanged value; this one passes the options on every time it is
    // called here, and without ApplySettings.
    Settings->SetSubtitlesTextSize(Settings->GetSubtitlesTextSize());
    EXPECT_EQ(Reapplied, 1) << "the same size still re-applies the options";
    Settings->SetSubtitlesTextSize(ESubtitleDisplayTextSize::ExtraLarge);
    EXPECT_EQ(Reapplied, 2);
    EXPECT_EQ(Subtitles->GetSubtitleDisplayOptions().SubtitleTextSize, ESubtitleDisplayTextSize::ExtraLarge);
}

TEST_F(FSharedSettingsTest, BackgroundAudioFollowsOnlyTheFirstLocalPlayer)
{
    UTarnwickSettingsShared* Settings = Load();
    ASSERT_NE(Settings, nullptr);
    // Nothing in this test has applied the settings explicitly. Starting the game and loading them
    // was enough to replace the 0.5 of SetUp with 0.0.
    EXPECT_FLOAT_EQ(FApp::GetUnfocusedVolumeMultiplier(), 0.0f) << "Off";
    Settings->SetAllowAudioInBackgroundSetting(ETarnwickAllowBackgroundAudioSetting::AllSounds);
    EXPECT_FLOAT_EQ(FApp::GetUnfocusedVolumeMultiplier(), 1.0f);
    // Starts at a value that the setting does not produce here, so a config entry that was not
    // written cannot be taken for a match. The setter changes the running program and also records
    // the number in the engine config.
    float Recorded = -1.0f;
    EXPECT_TRUE(GConfig->GetFloat(TEXT("Audio"), TEXT("UnfocusedVolumeMultiplier"), Recorded, GEngineIni));
    EXPECT_FLOAT_EQ(Recorded, 1.0f);

    ULocalPlayer* Second = AddPlayer(1);
    ASSERT_NE(Second, nullptr);
    UTarnwickSettingsShared* SecondSettings = UTarnwickSettingsShared::LoadOrCreateSettings(Second);
    ASSERT_NE(SecondSettings, nullptr);
    // The second player's settings are new and therefore Off. Were they honoured, the multiplier
    // would drop to 0.0; staying at 1.0 shows that the first player's choice holds.
    SecondSettings->ApplySettings();
    EXPECT_FLOAT_EQ(FApp::GetUnfocusedVolumeMultiplier(), 1.0f) << "the second player's Off is not applied";
}

TEST_F(FSharedSettingsTest, APendingCultureIsSwitchedToAndRecordedAResetGoesBack)
{
    UTarnwickSettingsShared* Settings = Load();
    ASSERT_NE(Settings, nullptr);
    FString Recorded;

    // A culture that cannot be switched to is dropped: the pending value is cleared, the current
    // culture stays and nothing is recorded, so the next start is not affected.
    Settings->PendingCulture = TEXT("not a culture!");
    Settings->ApplySettings();
    EXPECT_EQ(FInternationalization::Get().GetCurrentCulture(), FInternationalization::Get().GetDefaultCulture());
    EXPECT_TRUE(Settings->PendingCulture.IsEmpty());
    EXPECT_FALSE(GConfig->GetString(TEXT("Internationalization"), TEXT("Culture"), Recorded, GGameUserSettingsIni));

    Settings->PendingCulture = TEXT("de-DE");
    Settings->ApplySettings();
    EXPECT_EQ(FInternationalization::Get().GetCurrentCulture(), TEXT("de-DE"));
    EXPECT_TRUE(Settings->PendingCulture.IsEmpty());
    ForgetGameUserSettingsFile();  // read back from the file that was flushed
    ASSERT_TRUE(GConfig->GetString(TEXT("Internationalization"), TEXT("Culture"), Recorded, GGameUserSettingsIni));
    EXPECT_EQ(Recorded, TEXT("de-DE"));

    // With a reset and a pending culture both set, the reset wins: the culture becomes the default
    // and not fr. The recorded entry is removed as well, or the next start would bring de-DE back.
    Settings->bResetToDefaultCulture = true;
    Settings->PendingCulture = TEXT("fr");
    Settings->ApplySettings();
    EXPECT_EQ(FInternationalization::Get().GetCurrentCulture(), FInternationalization::Get().GetDefaultCulture());
    EXPECT_FALSE(Settings->bResetToDefaultCulture);
    ForgetGameUserSettingsFile();
    EXPECT_FALSE(GConfig->GetString(TEXT("Internationalization"), TEXT("Culture"), Recorded, GGameUserSettingsIni));

    Settings->PendingCulture = TEXT("fr");
    Settings->bResetToDefaultCulture = true;
    // Switches the culture directly, past the settings object, which has to hear of it and drop
    // both requests. The Italian culture left behind is undone by TearDown.
    FInternationalization::Get().SetCurrentCulture(TEXT("it"));
    EXPECT_TRUE(Settings->PendingCulture.IsEmpty()) << "a change made elsewhere drops the pending one";
    EXPECT_FALSE(Settings->bResetToDefaultCulture);
}

TEST_F(FSharedSettingsTest, ApplyingAndSavingTakeThePlayersInputSettingsAlong)
{
    UTarnwickSettingsShared* Settings = Load();
    ASSERT_NE(Settings, nullptr);
    UEnhancedInputUserSettings* Input = Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>()->GetUserSettings();
    ASSERT_NE(Input, nullptr);
    int32 InputApplied = 0;
    Input->OnSettingsApplied.AddLambda([&](UEnhancedInputUserSettings*) { ++InputApplied; });
    UTwSharedSettingsAppliedListener* Listener = NewObject<UTwSharedSettingsAppliedListener>();
    // Must be set before ApplySettings fires the event, since Heard reads the counter through this
    // pointer.
    Listener->InputApplied = &InputApplied;
    Settings->OnSettingsApplied.AddDynamic(Listener, &UTwSharedSettingsAppliedListener::Heard);

    Settings->ApplySettings();
    EXPECT_EQ(InputApplied, 1);
    // One entry means one notice, and its value of 1 means the input settings had been applied by
    // then. The wrong order would give a 0, a second notice a second entry.
    EXPECT_EQ(Listener->InputAppliedBefore, TArray<int32>{1}) << "told once, after the input settings";

    // One call writes two slots, the shared settings and the input settings, which have a slot
    // name of their own.
    Settings->SaveSettings();
    WaitForSaves();
    EXPECT_TRUE(ULocalPlayerSaveGame::DoesSaveGameExist(SlotName, 0));
    EXPECT_TRUE(ULocalPlayerSaveGame::DoesSaveGameExist(UEnhancedInputUserSettings::SlotName, 0));
}
