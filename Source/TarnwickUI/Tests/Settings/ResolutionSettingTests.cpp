// The resolution choice of the video settings: the lists offered for each window mode from fake
// displays and fullscreen modes, following the window mode to the closest size, and setting the
// engine settings' resolution.

#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/GameUserSettings.h"
#include "GameSettingValueDiscrete.h"
#include "HAL/PlatformMisc.h"
#include "Misc/ConfigCacheIni.h"
#include "Rendering/DisplayMetrics.h"
#include "Settings/RZ_SettingValueDiscrete_Resolution.h"
#include "TempSavedFolder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace TwResolutionSettingTests
{
// Gives the same size as the primary display and as the single monitor entry, so code reading
// either one sees the same display.
FDisplayMetrics OneDisplay(int32 Width, int32 Height)
{
    FDisplayMetrics Metrics;
    Metrics.PrimaryDisplayWidth = Width;
    Metrics.PrimaryDisplayHeight = Height;
    Metrics.MonitorInfo.Add({TEXT("Primary"), Width, Height, true});
    return Metrics;
}

// FText has no equality operator, so the option lists are compared as strings. Order is kept and
// counts in the comparison.
TArray<FString> Texts(const TArray<FText>& From)
{
    TArray<FString> Strings;
    for (const FText& Text : From) Strings.Add(Text.ToString());
    return Strings;
}

class FResolutionSettingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GConfig->Flush(true, GGameUserSettingsIni);
        // The system resolution a program starts with, whatever an earlier test applied.
        GSystemResolution = FSystemResolution();
        Loop = std::make_unique<FEngineLoop>();
        ASSERT_TRUE(Loop->Init(FEngineLoop::FInitParams()));
        Settings = UGameUserSettings::GetGameUserSettings();
        ASSERT_NE(Settings, nullptr);
        FString Error;
        Player = ULocalPlayer::CreateLocalPlayer(Loop->GetGameInstance(), 0, Error, true, nullptr);
        ASSERT_NE(Player, nullptr) << *Error;
    }
    void TearDown() override
    {
        Loop->Exit();
        Loop.reset();
        GConfig->Flush(true, GGameUserSettingsIni);
        // The fake displays, the refresh rate and the system resolution are global to the process,
        // so they are put back here for the tests that follow.
        FDisplayMetrics::ResetFake();
        FPlatformMisc::SetFakeMaxRefreshRate(60);
        GSystemResolution = ResolutionBefore;
    }
    // The tests set the window mode, the fakes and the stored size before calling this, so that
    // the new setting starts from them.
    URZ_SettingValueDiscrete_Resolution* MakeResolution()
    {
        auto* Resolution = NewObject<URZ_SettingValueDiscrete_Resolution>(Loop->GetGameInstance());
        Resolution->SetDevName(FName(TEXT("Resolution")));
        Resolution->Initialize(Player);
        return Resolution;
    }

    FTempSavedFolder Saved{("tw-resolution-setting-" + std::to_string(getpid())).c_str()};
    // Read while the fixture is constructed, before SetUp overwrites the global with a default
    // resolution.
    FSystemResolution ResolutionBefore = GSystemResolution;
    std::unique_ptr<FEngineLoop> Loop;
    UGameUserSettings* Settings = nullptr;
    ULocalPlayer* Player = nullptr;
};

TEST_F(FResolutionSettingTest, EachWindowModeOffersItsListForTheDisplays)
{
    struct FCase
    {
        const char* Name;
        FDisplayMetrics Displays;
        FScreenResolutionArray Modes;
        EWindowMode::Type Mode;
        TArray<FString> Expected;
        int32 ExpectedRefreshRate;  // of the first entry
    };
    // Each entry exercises a rule. 1920 x 1080 comes at 60 and 144 Hz, and one option at 144 is
    // expected. 1600 x 1200 is 4:3, so a 16:9 display leaves it out. 800 x 600 is below 1280 x
    // 720, so it shows up just when nothing larger exists. 1080 x 1920 counts as 16:9 once turned,
    // but keeps its own text.
    const FScreenResolutionArray Modes = {{1920, 1080, 60}, {1920, 1080, 144}, {1280, 720, 60}, {1600, 1200, 60}, {800, 600, 60}, {1080, 1920, 60}};
    const FCase Cases[] = {
        {"windowed: standard sizes smaller than the display, 16:10 or wider", OneDisplay(1920, 1080), Modes, EWindowMode::Windowed,
         {TEXT("1280 x 720"), TEXT("1280 x 800"), TEXT("1360 x 768"), TEXT("1366 x 768"), TEXT("1440 x 900"), TEXT("1680 x 1050")}, 0},
        {"windowed on a small display: the display's size", OneDisplay(1280, 720), {}, EWindowMode::Windowed, {TEXT("1280 x 720")}, 0},
        {"windowed fullscreen: the display's mode", OneDisplay(1920, 1080), Modes, EWindowMode::WindowedFullscreen, {TEXT("1920 x 1080")}, 144},
        {"windowed fullscreen without that mode: the display's fastest rate", OneDisplay(2560, 1440), Modes, EWindowMode::WindowedFullscreen,
         {TEXT("2560 x 1440")}, 75},
        {"fullscreen: the modes of the display's aspect, portrait ones turned", OneDisplay(1920, 1080), Modes, EWindowMode::Fullscreen,
         {TEXT("1920 x 1080"), TEXT("1280 x 720"), TEXT("1080 x 1920")}, 144},
        {"fullscreen with no mode of that aspect: at least 1280 x 720", OneDisplay(2560, 1080), Modes, EWindowMode::Fullscreen,
         {TEXT("1920 x 1080"), TEXT("1280 x 720"), TEXT("1600 x 1200"), TEXT("1080 x 1920")}, 144},
        {"fullscreen with only small modes: every mode", OneDisplay(2560, 1080), {{800, 600, 60}, {640, 480, 60}}, EWindowMode::Fullscreen,
         {TEXT("800 x 600"), TEXT("640 x 480")}, 60},
    };
    // No fake mode runs at 75 Hz, so a 75 in the results can come from nowhere but the display's
    // maximum rate. That is the 2560 x 1440 row, whose size is missing from the modes.
    FPlatformMisc::SetFakeMaxRefreshRate(75);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FDisplayMetrics::SetFake(Case.Displays);
        RHISetFakeAvailableResolutions(Case.Modes);
        Settings->SetFullscreenMode(Case.Mode);
        // A new setting for each row, made after the displays, the modes and the window mode are
        // in place, so no list carries over from the row before.
        URZ_SettingValueDiscrete_Resolution* Resolution = MakeResolution();
        EXPECT_EQ(Texts(Resolution->GetDiscreteOptions()), Case.Expected);
        // Stops the test before the next line would index an empty array.
        ASSERT_FALSE(Resolution->GetOfferedResolutions().IsEmpty());
        EXPECT_EQ(Resolution->GetOfferedResolutions()[0]->RefreshRate, static_cast<uint32>(Case.ExpectedRefreshRate));
        EXPECT_EQ(Resolution->GetDiscreteOptionDefaultIndex(), INDEX_NONE);
    }
}

TEST_F(FResolutionSettingTest, AWindowedGameOffersItsOwnSizeAndNoFullscreenModesOffersNothing)
{
    // The size of the window in force is written to the engine's global and not to the settings
    // object, because that is where the setting takes the extra entry from.
    GSystemResolution.WindowMode = EWindowMode::Windowed;
    GSystemResolution.ResX = 1300;
    GSystemResolution.ResY = 750;
    Settings->SetFullscreenMode(EWindowMode::Windowed);
    // 1300 x 750 is no standard size. It is sorted in by width, between 1280 x 800 and 1360 x 768,
    // and is not appended at the end.
    EXPECT_EQ(Texts(MakeResolution()->GetDiscreteOptions()),
              (TArray<FString>{TEXT("1280 x 720"), TEXT("1280 x 800"), TEXT("1300 x 750"), TEXT("1360 x 768"), TEXT("1366 x 768"), TEXT("1440 x 900"),
                               TEXT("1680 x 1050")}));

    RHISetFakeAvailableResolutions({});
    Settings->SetFullscreenMode(EWindowMode::Fullscreen);
    URZ_SettingValueDiscrete_Resolution* Fullscreen = MakeResolution();
    EXPECT_TRUE(Fullscreen->GetDiscreteOptions().IsEmpty());
    // With an empty list there is no last option to fall back on, so the index is INDEX_NONE. This
    // differs from a size that is missing from a filled list, which shows the last entry.
    EXPECT_EQ(Fullscreen->GetDiscreteOptionIndex(), INDEX_NONE);
}

TEST_F(FResolutionSettingTest, ChoosingAnOptionSetsTheResolutionAndABadIndexDoesNothing)
{
    Settings->SetFullscreenMode(EWindowMode::Windowed);
    // 1024 x 600 is not among the six windowed sizes, so the index falls back to the last one, 5,
    // which is 1680 x 1050.
    Settings->SetScreenResolution(FIntPoint(1024, 600));
    URZ_SettingValueDiscrete_Resolution* Resolution = MakeResolution();
    int32 Changes = 0;
    Resolution->OnSettingChangedEvent.AddLambda([&](UGameSetting*, EGameSettingChangeReason) { ++Changes; });
    EXPECT_EQ(Resolution->GetDiscreteOptionIndex(), 5) << "a size not offered shows the last option";

    // Index 1 is the second windowed size, 1280 x 800. It is written to the engine settings and
    // raises one change event.
    Resolution->SetDiscreteOptionByIndex(1);
    EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1280, 800));
    EXPECT_EQ(Resolution->GetDiscreteOptionIndex(), 1);
    EXPECT_EQ(Changes, 1);
    // The list has six entries, so 6 is the first index past the end. Neither the stored size nor
    // the event count may move.
    for (const int32 Bad : {-1, 6, 40}) Resolution->SetDiscreteOptionByIndex(Bad);
    EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1280, 800));
    EXPECT_EQ(Changes, 1);
}

TEST_F(FResolutionSettingTest, ChangingTheWindowModeOffersItsListAndTheClosestSize)
{
    RHISetFakeAvailableResolutions({{1920, 1080, 60}, {1280, 720, 60}});
    Settings->SetFullscreenMode(EWindowMode::WindowedFullscreen);
    Settings->SetScreenResolution(FIntPoint(1920, 1080));
    URZ_SettingValueDiscrete_Resolution* Resolution = MakeResolution();
    // A plain discrete setting stands in for the window mode. It holds no mode itself: its change
    // notice is the signal, and the mode is read from the engine settings, which therefore have to
    // be changed before the notice is sent.
    UGameSettingValueDiscrete* WindowMode = NewObject<UGameSettingValueDiscrete>(Loop->GetGameInstance());
    WindowMode->Initialize(Player);
    // From here on, a change notice of WindowMode reaches the resolution setting, which then picks
    // its list and closest size again.
    Resolution->AddEditDependency(WindowMode);
    int32 EditStateChanges = 0;
    Resolution->OnSettingEditConditionChangedEvent.AddLambda([&](UGameSetting*) { ++EditStateChanges; });

    Settings->SetFullscreenMode(EWindowMode::Windowed);
    WindowMode->NotifySettingChanged(EGameSettingChangeReason::Change);
    EXPECT_EQ(Resolution->GetDiscreteOptions().Num(), 6);
    // The stored 1920 x 1080 is not offered in a window. 1680 x 1050 is the nearest of the six and
    // replaces it without anyone choosing an option.
    EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1680, 1050)) << "the window size closest to the display's";
    // Both the dependency and the switch of lists can raise this event, so just a minimum is
    // checked here.
    EXPECT_GE(EditStateChanges, 1);

    // The same mode again keeps the list; the closest entry is chosen once more.
    const int32 ChangesBefore = EditStateChanges;
    // 1285 x 722 is 5 and 2 pixels away from 1280 x 720, but 78 pixels in height away from 1280 x
    // 800, so the first is chosen.
    Settings->SetScreenResolution(FIntPoint(1285, 722));
    WindowMode->NotifySettingChanged(EGameSettingChangeReason::Change);
    EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1280, 720));
    EXPECT_EQ(EditStateChanges - ChangesBefore, 1) << "only the dependency's own notice, no list switch";
}
}
