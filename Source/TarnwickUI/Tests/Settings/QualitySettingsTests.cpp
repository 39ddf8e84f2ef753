// The graphics quality preset (its options, the Custom entry for levels it does not offer, setting a
// level) and the registry's apply step writing the machine's local settings to their file.

#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/GameUserSettings.h"
#include "HAL/IConsoleManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Scalability.h"
#include "Settings/RZ_SettingValueDiscrete_OverallQuality.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "TempSavedFolder.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UObject/UObjectGlobals.h"

#include "SettingsTestLocalPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace TwQualitySettingsTests
{
// Puts back every console variable applying the settings writes, and the levels and resolution in
// force, so that a test leaves nothing behind.
class FKeptEngineState
{
public:
    // Names that the console manager does not know are skipped, so the destructor touches just the
    // variables found here. The set-by priority is stored beside the value because restoring the
    // value alone would leave the variable at the priority a test raised it to.
    FKeptEngineState()
    {
        const TCHAR* const Names[] = {TEXT("r.AntiAliasingMethod"), TEXT("r.ScreenPercentage"), TEXT("r.FullScreenMode"), TEXT("r.VSync"),
                                      TEXT("r.GTSyncType"), TEXT("r.DynamicRes.FrameTimeBudget"), TEXT("r.RayTracing.Enable"), TEXT("t.MaxFPS"),
                                      TEXT("au.DisableBinauralSpatialization")};
        for (const TCHAR* Name : Names)
        {
            if (IConsoleVariable* Found = IConsoleManager::Get().FindConsoleVariable(Name)) Kept.Add({Found, Found->GetString(), Found->GetSetBy()});
        }
    }
    ~FKeptEngineState()
    {
        for (const FKept& Entry : Kept)
        {
            // A console variable refuses a write whose priority is lower than that of its last
            // writer. Lowering the set-by bits to the constructor priority first lets the next
            // line write the old value at its old priority, even after a test wrote at a higher
            // one.
            Entry.Variable->SetFlags((Entry.Variable->GetFlags() & ~ECVF_SetByMask) | ECVF_SetByConstructor);
            Entry.Variable->Set(*Entry.Value, Entry.SetBy);
        }
        Scalability::SetQualityLevels(Levels, true);
        GSystemResolution = Resolution;
    }

private:
    struct FKept
    {
        IConsoleVariable* Variable;
        // Kept as text, so that integer, float and string variables can share one record.
        FString Value;
        EConsoleVariableFlags SetBy;
    };
    TArray<FKept> Kept;
    // This and the resolution below are read by their initialisers, at the moment the object is
    // constructed.
    Scalability::FQualityLevels Levels = Scalability::GetQualityLevels();
    FSystemResolution Resolution = GSystemResolution;
};

class FQualitySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Writes the cached settings file out and drops it from the cache, so that the engine
        // started next reads from this test's own folder and not what an earlier test left in
        // memory.
        GConfig->Flush(true, GGameUserSettingsIni);
        Start();
    }
    void TearDown() override
    {
        Loop->Exit();
        Loop.reset();
        GConfig->Flush(true, GGameUserSettingsIni);
    }
    // Shared by SetUp and Restart. It assigns Local and Player anew, so pointers and settings
    // objects obtained before a restart belong to the previous engine run and must not be used
    // afterwards.
    void Start()
    {
        Loop = std::make_unique<FEngineLoop>();
        ASSERT_TRUE(Loop->Init(FEngineLoop::FInitParams()));
        Local = UTarnwickSettingsLocal::Get();
        ASSERT_NE(Local, nullptr);
        FString Error;
        Player = ULocalPlayer::CreateLocalPlayer(Loop->GetGameInstance(), 0, Error, true, nullptr);
        ASSERT_NE(Player, nullptr) << *Error;
    }
    // Simulates quitting and launching again. The cached file is dropped between the two runs, so
    // the new run has to read what was really written to disk.
    void Restart()
    {
        Loop->Exit();
        Loop.reset();
        GConfig->Flush(true, GGameUserSettingsIni);
        Start();
    }
    URZ_SettingValueDiscrete_OverallQuality* MakeQuality()
    {
        auto* Quality = NewObject<URZ_SettingValueDiscrete_OverallQuality>(Loop->GetGameInstance());
        Quality->SetDevName(FName(TEXT("GraphicsQualityPresets")));
        Quality->Initialize(Player);
        return Quality;
    }
    // Changes the wanted levels in the local settings object; the engine's own levels stay as they
    // are until an apply.
    void SetAllGroups(int32 Level) { Local->ScalabilityQuality.SetFromSingleQualityLevel(Level); }

    const SettingsTest::FKeysAsTexts KeysAsTexts;
    // The process id keeps test programs running at the same time out of each other's folder.
    FTempSavedFolder Saved{("tw-quality-settings-" + std::to_string(getpid())).c_str()};
    // Members are built before SetUp and destroyed after TearDown, so this captures the state
    // before the engine starts and restores it once the engine has shut down.
    FKeptEngineState KeptState;
    std::unique_ptr<FEngineLoop> Loop;
    UTarnwickSettingsLocal* Local = nullptr;
    ULocalPlayer* Player = nullptr;
};

TEST_F(FQualitySettingsTest, TheIndexIsTheSharedLevelOrCustomForLevelsNotOffered)
{
    struct FCase
    {
        const char* Name;
        int32 AllGroups;  // -1: the groups differ
        int32 ExpectedIndex;
        int32 ExpectedOptions;
    };
    // Custom has index 4, the same number as the cinematic level, so the index alone could not
    // tell them apart. The count of five options and the text of the last one show that the entry
    // is Custom.
    const FCase Cases[] = {
        {"low", 0, 0, 4},
        {"medium", 1, 1, 4},
        {"high", 2, 2, 4},
        {"epic", 3, 3, 4},
        {"cinematic is not offered", 4, 4, 5},
        {"mixed groups", -1, 4, 5},
    };
    // One object serves all the rows, so the option list has to follow the levels as they change
    // after Initialize.
    URZ_SettingValueDiscrete_OverallQuality* Quality = MakeQuality();
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        SetAllGroups(Case.AllGroups < 0 ? 2 : Case.AllGroups);
        // The groups stand at 2 and shadows drop to 0, so there is no shared level and the
        // expected index is Custom's 4.
        if (Case.AllGroups < 0) Local->ScalabilityQuality.ShadowQuality = 0;
        EXPECT_EQ(Quality->GetDiscreteOptionIndex(), Case.ExpectedIndex);
        const TArray<FText> Options = Quality->GetDiscreteOptions();
        ASSERT_EQ(Options.Num(), Case.ExpectedOptions);
        EXPECT_EQ(Options[0].ToString(), TEXT("MENU_Settings_Selection_Low"));
        EXPECT_EQ(Options[3].ToString(), TEXT("MENU_Settings_Selection_Epic"));
        // Custom comes after the four presets, so indices 0 to 3 keep meaning the levels 0 to 3.
        EXPECT_EQ(Options.Last().ToString(), Case.ExpectedOptions == 5 ? TEXT("MENU_Settings_Selection_Custom") : TEXT("MENU_Settings_Selection_Epic"));
        EXPECT_EQ(Quality->GetDiscreteOptionDefaultIndex(), INDEX_NONE);
    }
}

TEST_F(FQualitySettingsTest, ChoosingALevelSetsEveryGroupCustomKeepsThemAndABadIndexDoesNothing)
{
    URZ_SettingValueDiscrete_OverallQuality* Quality = MakeQuality();
    int32 Changes = 0;
    Quality->OnSettingChangedEvent.AddLambda([&](UGameSetting*, EGameSettingChangeReason Reason) {
        EXPECT_EQ(Reason, EGameSettingChangeReason::Change);
        ++Changes;
    });
    SetAllGroups(0);

    Quality->SetDiscreteOptionByIndex(2);
    EXPECT_EQ(Local->GetOverallScalabilityLevel(), 2);
    EXPECT_EQ(Local->ScalabilityQuality.TextureQuality, 2);
    EXPECT_EQ(Quality->GetDiscreteOptionIndex(), 2);
    EXPECT_EQ(Changes, 1);

    // Lowering one group of a level 2 preset gives a mix, which makes Custom a valid choice at
    // index 4.
    Local->ScalabilityQuality.ShadowQuality = 0;
    const Scalability::FQualityLevels Mixed = Local->ScalabilityQuality;
    Quality->SetDiscreteOptionByIndex(4);  // Custom
    EXPECT_TRUE(Local->ScalabilityQuality == Mixed);
    // Choosing Custom still raises the change event, although no level moves: the count goes from
    // 1 to 2.
    EXPECT_EQ(Changes, 2);

    // With Custom present the valid indices are 0 to 4, so 5 is the first one past the end. A
    // refused index raises no event either, and the count stays at 2.
    for (const int32 Bad : {-1, 5, 99})
    {
        Quality->SetDiscreteOptionByIndex(Bad);
        EXPECT_TRUE(Local->ScalabilityQuality == Mixed) << Bad;
    }
    EXPECT_EQ(Changes, 2);
}

TEST_F(FQualitySettingsTest, ApplyingChangesPutsTheLocalSettingsInForceAndTheNextRunStartsWithThem)
{
    URZ_GameSettingRegistry* Registry = NewObject<URZ_GameSettingRegistry>(Loop->GetGameInstance());
    Registry->Initialize(Player);  // a plain player: it keeps no shared settings
    SetAllGroups(3);
    MakeQuality()->SetDiscreteOptionByIndex(1);
    // This is also the premise of the checks below: if the engine already stood at level 1, they
    // would pass without any apply.
    EXPECT_NE(Scalability::GetQualityLevels().TextureQuality, 1) << "nothing is in force before the apply";

    Registry->SaveChanges();
    EXPECT_EQ(Scalability::GetQualityLevels().TextureQuality, 1);
    EXPECT_EQ(Scalability::GetQualityLevels().ShadowQuality, 1);

    Restart();
    // Shows that level 1 came from the file and is not merely a default of the new run.
    EXPECT_TRUE(Local->WasLoadedFromFile());
    EXPECT_EQ(Local->GetOverallScalabilityLevel(), 1);
}
}
