// The machine's local settings: the game-user settings file they are kept in (across a restart,
// damaged), what applying puts in force and at which console-variable priority, the frame-rate
// limits, the overall quality, the device-profile suffix, the volumes' control-bus mix and the
// headphone mode.

#include "AudioModulation.h"
#include "CommonInputPlatformSettings.h"
#include "DeveloperSettings/TarnwickAudioSettings.h"
#include "DeviceProfiles/DeviceProfileManager.h"
#include "Engine/Engine.h"
#include "Engine/EngineLoop.h"
#include "Framework/Application/SlateApplication.h"
#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMisc.h"
#include "Logging/LogCapture.h"
#include "Misc/App.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "ProfilingDebugging/CsvProfiler.h"
#include "Rendering/RenderingPlatform.h"
#include "Settings/TarnwickPlatformConsoleVariables.h"
#include "Settings/TarnwickPlatformSpecificRenderingSettings.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "System/TarnwickGameplayTags.h"
#include "TempSavedFolder.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

// Counts the applied-settings event.
class UTwLocalSettingsListener : public UObject
{
    DECLARE_CLASS(UTwLocalSettingsListener, UObject)

public:
    UTwLocalSettingsListener() = default;
    void Heard() { ++Applied; }
    int32 Applied = 0;
};
// A dynamic delegate binds its listener by function name, so Heard must be registered under
// exactly this name for AddDynamic to reach it.
IMPLEMENT_CLASS(UTwLocalSettingsListener).Function("Heard", &ThisClass::Heard, FUNC_None);

namespace TwLocalSettingsTests
{
std::string LocalSettingsSavedPrefix()
{
    // The process id keeps test programs running at the same time from sharing one settings file.
    return "tw-local-settings-" + std::to_string(getpid());
}

FString SettingsFilePath()
{
    // Worked out on each call from the current saved-data folder, so it follows the temporary
    // folder of the running test.
    return FPaths::ProjectSavedDir() + TEXT("Config/GameUserSettings.ini");
}

FString Section()
{
    // The settings are kept under the path name of their class. Taking it from the class keeps
    // hand-written files in step with it, and the closing newline lets key lines follow directly.
    return TEXT("[") + UTarnwickSettingsLocal::StaticClass()->GetPathName() + TEXT("]\n");
}

IConsoleVariable* Variable(const TCHAR* Name)
{
    // A missing variable is recorded as a failure but the test goes on, and null is returned.
    // Callers that must not continue add an assertion of their own.
    IConsoleVariable* Found = IConsoleManager::Get().FindConsoleVariable(Name);
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
}

// Puts console variables back as they were (value and set-by priority), so that a test that sets one
// at a high priority leaves none behind.
class FScopedConsoleVariables
{
public:
    explicit FScopedConsoleVariables(TArrayView<const TCHAR* const> Names)
    {
        for (const TCHAR* Name : Names)
        {
            // Names that are not registered are skipped, so the list may hold variables that some
            // setup lacks. A variable registered later is not covered by this object.
            if (IConsoleVariable* Found = IConsoleManager::Get().FindConsoleVariable(Name)) Kept.Add({Found, Found->GetString(), Found->GetSetBy()});
        }
    }
    ~FScopedConsoleVariables()
    {
        for (const FKept& Entry : Kept)
        {
            // A console variable ignores a write at a lower priority than the one that last set
            // it. The set-by bits are therefore first put to the lowest, keeping the other flags.
            // Otherwise a variable raised to console priority by a test would refuse its old value
            // at its old, lower priority.
            Entry.Variable->SetFlags((Entry.Variable->GetFlags() & ~ECVF_SetByMask) | ECVF_SetByConstructor);
            Entry.Variable->Set(*Entry.Value, Entry.SetBy);
        }
    }

private:
    struct FKept
    {
        IConsoleVariable* Variable;
        FString Value;
        EConsoleVariableFlags SetBy;
    };
    TArray<FKept> Kept;
};

// Every variable the settings write.
const TCHAR* const SettingsVariables[] = {TEXT("r.AntiAliasingMethod"), TEXT("r.ScreenPercentage"), TEXT("r.FullScreenMode"), TEXT("r.VSync"), TEXT("r.GTSyncType"),
            TEXT("r.DynamicRes.FrameTimeBudget"), TEXT("r.RayTracing.Enable"), TEXT("r.RayTracing.Culling.Angle"),
            TEXT("r.RayTracing.Culling.Radius"), TEXT("r.RayTracing.Shadows.AcceptFirstHit"), TEXT("r.Lumen.HardwareRayTracing.LightingMode"),
            TEXT("r.MegaLights.NumSamplesPerPixel"), TEXT("r.Lumen.Reflections.HardwareRayTracing"),
            TEXT("r.RayTracing.Geometry.StaticMeshes.WPO"), TEXT("au.DisableBinauralSpatialization"), TEXT("t.MaxFPS"),
            TEXT("TW.DeviceProfile.Console.TargetFPS"), TEXT("TW.DeviceProfile.Console.FrameSyncType"),
            TEXT("TW.DeviceProfile.Mobile.OverallQualityLimits")};

// The platform settings the tests change.
struct FPlatformKept
{
    // Holds copies, not a reference, because the tests edit the class default in place and the
    // earlier values would be gone by the time of Restore.
    explicit FPlatformKept(const UTarnwickPlatformSpecificRenderingSettings& From)
        : Suffix(From.DefaultDeviceProfileSuffix), Options(From.UserFacingDeviceProfileOptions), Pacing(From.FramePacingMode)
    {
    }
    void Restore(UTarnwickPlatformSpecificRenderingSettings& To) const
    {
        To.DefaultDeviceProfileSuffix = Suffix;
        To.UserFacingDeviceProfileOptions = Options;
        To.FramePacingMode = Pacing;
    }
    FString Suffix;
    TArray<FTarnwickQualityDeviceProfileVariant> Options;
    ETarnwickFramePacingMode Pacing;
};
}
using namespace TwLocalSettingsTests;

// A running engine in a saved-data folder of its own; Restart shuts it down and starts it again over
// the same folder, as the next run of the program would. The platform fakes, the platform settings,
// the audio settings, the device profiles and the engine's levels are put back after each test.
class FLocalSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Passing true drops the file from the config cache, so the engine started below reads
        // this test's folder and not what an earlier test left in memory.
        GConfig->Flush(true, GGameUserSettingsIni);
        // The values are kept before Start, so that what the engine puts in force while starting
        // is not taken for the earlier state.
        PlatformBefore = std::make_unique<FPlatformKept>(*GetDefault<UTarnwickPlatformSpecificRenderingSettings>());
        AudioBefore = std::make_unique<FAudioPaths>(*GetDefault<UTarnwickAudioSettings>());
        TraitsBefore = UCommonInputPlatformSettings::Get()->PlatformTraits;
        LevelsBefore = Scalability::GetQualityLevels();
        // Clears device profiles created by an earlier test before the engine starts, so a
        // leftover name cannot be picked.
        UDeviceProfileManager::Get().Reset();
        Start();
    }
    void TearDown() override
    {
        // The engine goes down before the shared values are put back, so nothing it does on the
        // way out can overwrite them. The config cache is dropped after that, to take along
        // whatever the exit left in it.
        Loop->Exit();
        Loop.reset();
        GConfig->Flush(true, GGameUserSettingsIni);
        // The fakes belong to the whole process. Left at 144 Hz or on battery they would change
        // the frame-rate limits that later tests compute.
        FPlatformMisc::SetFakeMaxRefreshRate(60);
        FPlatformMisc::SetFakeRunningOnBattery(false);
        FSlateApplication::Shutdown();
        FSlateApplication::Get().SetActive(true);
        PlatformBefore->Restore(Platform());
        AudioBefore->Restore(*GetMutableDefault<UTarnwickAudioSettings>());
        UCommonInputPlatformSettings::Get()->PlatformTraits = TraitsBefore;
        Scalability::SetQualityLevels(LevelsBefore, true);
        UDeviceProfileManager::Get().Reset();
    }

    void Start()
    {
        Loop = std::make_unique<FEngineLoop>();
        ASSERT_TRUE(Loop->Init(FEngineLoop::FInitParams()));
        // This pointer belongs to the engine just started. A restart makes it stale, so tests read
        // Settings again after Restart and keep no copy of it.
        Settings = UTarnwickSettingsLocal::Get();
        ASSERT_NE(Settings, nullptr) << "the engine's game-user settings are the game's class";
    }
    void Restart()
    {
        Loop->Exit();
        Loop.reset();
        // Dropping the cached file makes the new run read from disk. Without this a value that was
        // changed in memory but not saved could look as if it had been.
        GConfig->Flush(true, GGameUserSettingsIni);
        Start();
    }
    // Gives the class default that the code under test reads, so a change here takes effect at
    // once and lasts until TearDown restores it.
    static UTarnwickPlatformSpecificRenderingSettings& Platform() { return *GetMutableDefault<UTarnwickPlatformSpecificRenderingSettings>(); }
    static void WriteSettingsFile(const FString& Text)
    {
        // Nothing has been saved in a fresh folder, so the Config directory may not exist yet and
        // writing the file would fail.
        IFileManager::Get().MakeDirectory(*FPaths::GetPath(SettingsFilePath()), true);
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, *SettingsFilePath()));
    }
    static FString ReadSettingsFile()
    {
        FString Text;
        // A failed read is recorded and an empty text is returned, which then fails the caller's
        // comparison as well.
        EXPECT_TRUE(FFileHelper::LoadFileToString(Text, *SettingsFilePath()));
        return Text;
    }

    struct FAudioPaths
    {
        explicit FAudioPaths(const UTarnwickAudioSettings& From)
            : Mix(From.UserSettingsControlBusMix), Overall(From.OverallVolumeControlBus), Music(From.MusicVolumeControlBus),
              SoundFX(From.SoundFXVolumeControlBus), Ambient(From.AmbientVolumeControlBus)
        {
        }
        void Restore(UTarnwickAudioSettings& To) const
        {
            To.UserSettingsControlBusMix = Mix;
            To.OverallVolumeControlBus = Overall;
            To.MusicVolumeControlBus = Music;
            To.SoundFXVolumeControlBus = SoundFX;
            To.AmbientVolumeControlBus = Ambient;
        }
        // Soft paths name the assets without keeping them loaded, so holding them here has no
        // effect on the objects' lifetime.
        FSoftObjectPath Mix, Overall, Music, SoundFX, Ambient;
    };

    // The order of these members matters. The folder is made first and removed last, and the
    // console variables are recorded before SetUp starts the engine and put back after TearDown
    // has shut it down.
    FTempSavedFolder Saved{LocalSettingsSavedPrefix().c_str()};
    FScopedConsoleVariables Variables{SettingsVariables};
    std::unique_ptr<FEngineLoop> Loop;
    UTarnwickSettingsLocal* Settings = nullptr;
    std::unique_ptr<FPlatformKept> PlatformBefore;
    std::unique_ptr<FAudioPaths> AudioBefore;
    FGameplayTagContainer TraitsBefore;
    Scalability::FQualityLevels LevelsBefore;
};

TEST_F(FLocalSettingsTest, SavedSettingsAreWrittenToTheFileAndReadBackAfterARestart)
{
    EXPECT_FALSE(Settings->WasLoadedFromFile()) << "a first run has no file";
    EXPECT_FALSE(IFileManager::Get().FileExists(*SettingsFilePath())) << "nothing is written before a save";

    // The values are chosen to differ from the defaults, for example 0.25 against a volume of 1.0,
    // FXAA against TSR and 1600 by 900 against 1280 by 720. A setting that was not saved would
    // come back as its default and fail.
    Settings->SetOverallVolume(0.25f);
    Settings->SetMusicVolume(0.5f);
    Settings->SetDisplayGamma(2.6f);
    Settings->SetUpscalingMode(ETarnwickUpscalingMode::FXAA);
    Settings->SetRayTracingQuality(ETarnwickRayTracingQuality::Epic);
    Settings->SetWindowMode(EWindowMode::Windowed);
    Settings->SetScreenResolution(FIntPoint(1600, 900));
    Settings->SetUseCustomFrameRateLimit(true);
    Settings->SetFrameRateLimit_Always(90.0f);
    Settings->SetOverallScalabilityLevel(1);
    // Sets the pending suffix and nothing applies it before the save, so the empty text at the end
    // is the expected result and not a loss.
    Settings->SetDesiredDeviceProfileQualitySuffix(TEXT("High"));
    Settings->DisplayStatList.Add(ETarnwickDisplayablePerformanceStat::Ping, ETarnwickStatDisplayMode::TextAndGraph);
    Settings->bHasCompletedGammaCalibration = true;
    Settings->SaveSettings();
    EXPECT_TRUE(IFileManager::Get().FileExists(*SettingsFilePath()));

    Restart();
    EXPECT_TRUE(Settings->WasLoadedFromFile());
    EXPECT_FALSE(Settings->WasFileRefused());
    EXPECT_FLOAT_EQ(Settings->GetOverallVolume(), 0.25f);
    EXPECT_FLOAT_EQ(Settings->GetMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(Settings->GetDisplayGamma(), 2.6f);
    EXPECT_EQ(Settings->GetUpscalingMode(), ETarnwickUpscalingMode::FXAA);
    EXPECT_EQ(Settings->GetRayTracingQuality(), ETarnwickRayTracingQuality::Epic);
    EXPECT_EQ(Settings->GetFullscreenMode(), EWindowMode::Windowed);
    EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1600, 900));
    EXPECT_TRUE(Settings->GetUseCustomFrameRateLimit());
    EXPECT_FLOAT_EQ(Settings->GetFrameRateLimit_Always(), 90.0f);
    EXPECT_EQ(Settings->GetOverallScalabilityLevel(), 1);
    // Find returns a pointer into the map, or null when the entry was not saved, so it is asserted
    // before it is read.
    const ETarnwickStatDisplayMode* Ping = Settings->DisplayStatList.Find(ETarnwickDisplayablePerformanceStat::Ping);
    ASSERT_NE(Ping, nullptr);
    EXPECT_EQ(*Ping, ETarnwickStatDisplayMode::TextAndGraph);
    EXPECT_TRUE(Settings->bHasCompletedGammaCalibration);
    EXPECT_EQ(Settings->GetDesiredDeviceProfileQualitySuffix(), FString()) << "the pending suffix is not kept; the applied one is";
}

TEST_F(FLocalSettingsTest, ADamagedFileIsRefusedWithAWarningTheDefaultsAreKeptAndNothingElseIsLost)
{
    // A complete file that loads without complaint. Most cases add one bad line to it and the rest
    // change one of its values, so a refusal can be traced to that single value.
    const FString Good = TEXT("Version=5\nOverallVolume=0.3\nUpscalingMode=TAA\n");
    // Sections that belong to others but live in the same file. They stand in every case, so a
    // save that rewrote the whole file would be caught.
    const FString Other = TEXT("[Internationalization]\nCulture=fr\n\n[/Script/TarnwickGame.RZ_EnhancedInputUserSettings]\nKeep=1\n");
    struct FCase
    {
        const char* Name;
        FString Lines;
        bool bRefused;
    };
    const FCase Cases[] = {
        {"a volume that is not a number", Good + TEXT("MusicVolume=loud\n"), true},
        {"an upscaling mode the game does not have", TEXT("Version=5\nOverallVolume=0.3\nUpscalingMode=Bogus\n"), true},
        {"a window mode out of range", Good + TEXT("FullscreenMode=7\n"), true},
        {"a resolution below one pixel", Good + TEXT("ResolutionSizeX=-4\n"), true},
        {"another settings version", TEXT("Version=2\nOverallVolume=0.3\nUpscalingMode=TAA\n"), true},
        {"a gamma that is not finite", Good + TEXT("DisplayGamma=nan\n"), true},
        {"control: a good file", Good, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const FString Text = Section() + Case.Lines + TEXT("\n[ScalabilityGroups]\nsg.ShadowQuality=2\n\n") + Other;
        // An engine is still running when the file is written. Restart shuts it down first, so the
        // comparison of the file's text further down covers that exit as well as the load.
        WriteSettingsFile(Text);
        // Created before the restart, because the warning is logged while the engine loads its
        // settings. A fresh capture for each case keeps the count at exactly 0 or 1.
        FLogCapture Capture;
        Restart();
        EXPECT_EQ(Settings->WasFileRefused(), Case.bRefused);
        EXPECT_EQ(Capture.Count(TEXT("are damaged")), Case.bRefused ? 1 : 0);
        // One bad value refuses the whole file: the volume of 0.3 in it is valid, yet the default
        // 1.0 is used.
        EXPECT_FLOAT_EQ(Settings->GetOverallVolume(), Case.bRefused ? 1.0f : 0.3f);
        // No case holds a usable music volume, so the default is right both ways.
        EXPECT_FLOAT_EQ(Settings->GetMusicVolume(), 1.0f);
        EXPECT_EQ(Settings->GetUpscalingMode(), Case.bRefused ? ETarnwickUpscalingMode::TSR : ETarnwickUpscalingMode::TAA);
        // The shadow level sits in a section of its own that is not damaged, and it is dropped
        // along with the rest: 3 is the default, 2 what the file says.
        EXPECT_EQ(Settings->ScalabilityQuality.ShadowQuality, Case.bRefused ? 3 : 2);
        EXPECT_EQ(Settings->GetFullscreenMode(), EWindowMode::WindowedFullscreen);
        EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1280, 720));
        EXPECT_EQ(ReadSettingsFile(), Text) << "reading never rewrites the file";

        // Saving replaces the damaged section with the values in force. The restart after it then
        // has to find a readable file.
        Settings->SaveSettings();
        FString Culture, Keep;
        EXPECT_TRUE(GConfig->GetString(TEXT("Internationalization"), TEXT("Culture"), Culture, GGameUserSettingsIni));
        EXPECT_EQ(Culture, TEXT("fr")) << "the file's other sections survive a save";
        EXPECT_TRUE(GConfig->GetString(TEXT("/Script/TarnwickGame.RZ_EnhancedInputUserSettings"), TEXT("Keep"), Keep, GGameUserSettingsIni));
        Restart();
        EXPECT_FALSE(Settings->WasFileRefused()) << "what was saved over the damage reads back";
    }
}

TEST_F(FLocalSettingsTest, ResettingPutsThePendingChoicesBackToTheOnesInForce)
{
    // Writes the applied suffix directly, while the setter on the next line changes the pending
    // one. The two then differ, and the test can tell which of them the reset copies from.
    Settings->UserChosenDeviceProfileSuffix = TEXT("Medium");
    Settings->SetDesiredDeviceProfileQualitySuffix(TEXT("Epic"));
    // Negated rather than set to a fixed value, so that the pending mode differs from the applied
    // one whatever the default is.
    Settings->DesiredHeadphoneMode = !Settings->UseHeadphoneMode;
    Settings->ResetToCurrentSettings();
    EXPECT_EQ(Settings->GetDesiredDeviceProfileQualitySuffix(), TEXT("Medium"));
    EXPECT_EQ(Settings->UserChosenDeviceProfileSuffix, TEXT("Medium")) << "the applied suffix is not overwritten by the pending one";
    EXPECT_EQ(Settings->DesiredHeadphoneMode, Settings->UseHeadphoneMode);
}

TEST_F(FLocalSettingsTest, ApplyingWritesTheConsoleVariablesAtTheirPriorities)
{
    UTwLocalSettingsListener* Listener = NewObject<UTwLocalSettingsListener>(Settings);
    Settings->OnSettingsApplied.AddDynamic(Listener, &UTwLocalSettingsListener::Heard);
    int32 PerfStatChanges = 0;
    Settings->OnPerfStatSettingsChanged.AddLambda([&PerfStatChanges] { ++PerfStatChanges; });
    // The fields are written directly because the upscaling and gamma setters take effect at once.
    // The variables checked below then owe their values to the apply call.
    Settings->UpscalingMode = ETarnwickUpscalingMode::TSR;
    Settings->UpscalingQuality = ETarnwickUpscalingQuality::Balanced;
    Settings->SetRayTracingQuality(ETarnwickRayTracingQuality::High);
    Settings->SetRayTracingEnabled(false);
    Settings->DisplayGamma = 1.8f;
    Settings->SetDesiredDeviceProfileQualitySuffix(TEXT("Low"));
    // Setting the quality marks it as not yet applied, and the variables of its row wait for the
    // apply.
    EXPECT_FALSE(Settings->bRayTracingQualityApplied);

    Settings->ApplyNonResolutionSettings();
    struct FExpected
    {
        const TCHAR* Name;
        const TCHAR* Value;
        EConsoleVariableFlags SetBy;
    };
    // TSR is method 4 and Balanced quality gives 58 percent. The radius, first-hit, lighting and
    // sample values are the row for High. 16.6667 is 1000 divided by 60. The last column differs
    // from row to row because the settings do not all write at one priority.
    const FExpected Rows[] = {
        {TEXT("r.AntiAliasingMethod"), TEXT("4"), ECVF_SetByDeviceProfile},
        {TEXT("r.ScreenPercentage"), TEXT("58"), ECVF_SetByConsole},
        {TEXT("r.RayTracing.Enable"), TEXT("0"), ECVF_SetByGameSetting},
        {TEXT("r.RayTracing.Culling.Radius"), TEXT("7500"), ECVF_SetByGameOverride},
        {TEXT("r.RayTracing.Shadows.AcceptFirstHit"), TEXT("0"), ECVF_SetByGameOverride},
        {TEXT("r.Lumen.HardwareRayTracing.LightingMode"), TEXT("2"), ECVF_SetByGameOverride},
        {TEXT("r.MegaLights.NumSamplesPerPixel"), TEXT("4"), ECVF_SetByGameOverride},
        {TEXT("r.Lumen.Reflections.HardwareRayTracing"), TEXT("1"), ECVF_SetByGameOverride},
        {TEXT("r.FullScreenMode"), TEXT("1"), ECVF_SetByGameSetting},
        {TEXT("r.DynamicRes.FrameTimeBudget"), TEXT("16.6667"), ECVF_SetByGameSetting},
    };
    for (const FExpected& Row : Rows)
    {
        SCOPED_TRACE(Row.Name);
        IConsoleVariable* Found = Variable(Row.Name);
        ASSERT_NE(Found, nullptr);
        // Compared as numbers with a small tolerance, since the text a variable holds may be
        // formatted differently from the table.
        EXPECT_NEAR(Found->GetFloat(), FCString::Atof(Row.Value), 1e-3);
        EXPECT_EQ(Found->GetSetBy(), Row.SetBy);
    }
    EXPECT_FLOAT_EQ(GEngine->DisplayGamma, 1.8f);
    EXPECT_EQ(Settings->UserChosenDeviceProfileSuffix, TEXT("Low")) << "the pending suffix is applied";
    EXPECT_TRUE(Settings->bRayTracingQualityApplied);
    EXPECT_EQ(Listener->Applied, 1);
    EXPECT_EQ(PerfStatChanges, 1);

    // A value set above a setting's priority stays.
    Variable(TEXT("r.RayTracing.Enable"))->Set(TEXT("1"), ECVF_SetByConsole);
    Settings->ApplyNonResolutionSettings();
    EXPECT_EQ(Variable(TEXT("r.RayTracing.Enable"))->GetInt(), 1);
    EXPECT_EQ(Variable(TEXT("r.RayTracing.Enable"))->GetSetBy(), ECVF_SetByConsole);
    EXPECT_EQ(Listener->Applied, 2);
}

TEST_F(FLocalSettingsTest, RenderingIsLeftAloneWhereNothingCanRender)
{
    // The switch belongs to the whole process, so it is turned back on straight after the call and
    // before the checks.
    FApp::SetCanEverRender(false);
    // Both values go straight into the fields. The gamma setter would reach the engine without an
    // apply, and the engine's 2.2 at the end would then prove nothing.
    Settings->DisplayGamma = 1.5f;
    Settings->RayTracingQuality = ETarnwickRayTracingQuality::Low;
    Settings->ApplyNonResolutionSettings();
    FApp::SetCanEverRender(true);
    EXPECT_FALSE(Settings->bRayTracingQualityApplied);
    EXPECT_FLOAT_EQ(GEngine->DisplayGamma, 2.2f);
}

TEST_F(FLocalSettingsTest, TheEffectiveFrameRateLimitCombinesTheCaps)
{
    // The limit depends on whether the application is active, so there has to be one for the cases
    // to switch.
    FSlateApplication::Create();
    struct FCase
    {
        const char* Name;
        ETarnwickFramePacingMode Pacing;
        bool bCustom;
        float Custom;
        bool bOnBattery;
        bool bActive;
        float Expected;
    };
    // The smallest cap that applies wins, and a custom limit takes the place of the display's 144.
    // So 200 on battery gives 60 and on mains gives 200. The background cap is 30. An expected 0
    // means no limit, which console pacing gives even with every cap set.
    const FCase Cases[] = {
        {"no custom limit: the display's rate", ETarnwickFramePacingMode::DesktopStyle, false, 0.0f, false, true, 144.0f},
        {"on battery", ETarnwickFramePacingMode::DesktopStyle, false, 0.0f, true, true, 60.0f},
        {"custom 200 on battery", ETarnwickFramePacingMode::DesktopStyle, true, 200.0f, true, true, 60.0f},
        {"custom 200 on mains", ETarnwickFramePacingMode::DesktopStyle, true, 200.0f, false, true, 200.0f},
        {"in the background", ETarnwickFramePacingMode::DesktopStyle, false, 0.0f, false, false, 30.0f},
        {"console pacing has none", ETarnwickFramePacingMode::ConsoleStyle, true, 200.0f, true, false, 0.0f},
        {"mobile pacing ignores battery", ETarnwickFramePacingMode::MobileStyle, false, 0.0f, true, true, 144.0f},
    };
    FPlatformMisc::SetFakeMaxRefreshRate(144);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Pacing, battery and activation are set before the two setters, since it is the setters
        // that hand the new limit on to the engine.
        Platform().FramePacingMode = Case.Pacing;
        FPlatformMisc::SetFakeRunningOnBattery(Case.bOnBattery);
        FSlateApplication::Get().SetActive(Case.bActive);
        Settings->SetUseCustomFrameRateLimit(Case.bCustom);
        Settings->SetFrameRateLimit_Always(Case.Custom);
        EXPECT_FLOAT_EQ(Settings->GetEffectiveFrameRateLimit(), Case.Expected);
        EXPECT_FLOAT_EQ(GEngine->GetMaxFPS(), Case.Expected) << "the engine follows activation changes and the setters";
    }
}

TEST_F(FLocalSettingsTest, OverallQualityKeepsGlobalIlluminationAtMediumAndReadsAsOneLevel)
{
    // Level 0 puts the groups at 0 except global illumination, which is held at 1. Reading the
    // overall level has to allow for that exception, or Low would come back as mixed.
    Settings->SetOverallScalabilityLevel(0);
    EXPECT_EQ(Settings->ScalabilityQuality.GlobalIlluminationQuality, 1);
    EXPECT_EQ(Settings->ScalabilityQuality.ShadowQuality, 0);
    EXPECT_EQ(Settings->GetOverallScalabilityLevel(), 0) << "Low with global illumination at Medium reads as Low";

    Settings->SetOverallScalabilityLevel(7);
    EXPECT_EQ(Settings->GetOverallScalabilityLevel(), 3) << "the level is kept at Epic or below";
    // With every other group at 3, a single group at 1 is enough for -1, which stands for no
    // common level.
    Settings->ScalabilityQuality.TextureQuality = 1;
    EXPECT_EQ(Settings->GetOverallScalabilityLevel(), -1) << "mixed levels";

    Platform().FramePacingMode = ETarnwickFramePacingMode::MobileStyle;
    // Set before the overall level, so that the level has a value it could overwrite. Mobile
    // pacing must already be chosen by then.
    Settings->SetResolutionScaleValueEx(70.0f);
    Settings->SetOverallScalabilityLevel(2);
    EXPECT_FLOAT_EQ(Settings->GetResolutionScaleValueEx(), 70.0f) << "mobile pacing keeps the resolution quality";
    // The other groups are at 2, so desktop pacing would call this mixed. Mobile pacing takes the
    // highest and gives 3.
    Settings->ScalabilityQuality.ShadingQuality = 3;
    EXPECT_EQ(Settings->GetOverallScalabilityLevel(), 3) << "mobile pacing reads the highest group";
}

TEST_F(FLocalSettingsTest, WindowModeAndResolutionScaleRules)
{
    // Exclusive fullscreen is turned into windowed fullscreen by the setter itself, so the getter
    // does not return what was passed in.
    Settings->SetWindowMode(EWindowMode::Fullscreen);
    EXPECT_EQ(Settings->GetFullscreenMode(), EWindowMode::WindowedFullscreen);
    Settings->SetWindowMode(EWindowMode::Windowed);
    EXPECT_EQ(Settings->GetFullscreenMode(), EWindowMode::Windowed);

    // The share is turned into a whole percentage: 0.335 is 33.5 percent and becomes 34, while 0.5
    // is 50 exactly.
    Settings->SetResolutionScaleNormalized_Fixed(0.335f);
    EXPECT_FLOAT_EQ(Settings->GetResolutionScaleValueEx(), 34.0f);
    Settings->SetResolutionScaleNormalized_Fixed(0.5f);
    EXPECT_FLOAT_EQ(Settings->GetResolutionScaleValueEx(), 50.0f);

    // Mode 0 is a valid number, so the file is accepted and the mode is converted while loading,
    // for the last confirmed mode too. A number out of range, such as 7, refuses the file instead.
    WriteSettingsFile(Section() + TEXT("Version=5\nFullscreenMode=0\nLastConfirmedFullscreenMode=0\n"));
    Restart();
    EXPECT_FALSE(Settings->WasFileRefused());
    EXPECT_EQ(Settings->GetFullscreenMode(), EWindowMode::WindowedFullscreen) << "a file asking for exclusive fullscreen loads as windowed fullscreen";
    EXPECT_EQ(Settings->GetLastConfirmedFullscreenMode(), EWindowMode::WindowedFullscreen);
}

TEST_F(FLocalSettingsTest, UpscalingSettersApplyTheScreenPercentageAtOnce)
{
    struct FCase
    {
        ETarnwickUpscalingMode Mode;
        ETarnwickUpscalingQuality Quality;
        int32 Method;
        float Percentage;
    };
    // FXAA and TAA render at 100 percent whatever quality is chosen. TSR and DLSS both use method
    // 4 but differ in their percentage for the same quality, 75 against 77 for UltraQuality.
    const FCase Cases[] = {
        {ETarnwickUpscalingMode::FXAA, ETarnwickUpscalingQuality::Performance, 1, 100.0f},
        {ETarnwickUpscalingMode::TAA, ETarnwickUpscalingQuality::UltraQuality, 2, 100.0f},
        {ETarnwickUpscalingMode::TSR, ETarnwickUpscalingQuality::UltraQuality, 4, 75.0f},
        {ETarnwickUpscalingMode::DLSS, ETarnwickUpscalingQuality::UltraQuality, 4, 77.0f},
        {ETarnwickUpscalingMode::TSR, ETarnwickUpscalingQuality::Quality, 4, 66.7f},
    };
    for (const FCase& Case : Cases)
    {
        Settings->SetUpscalingMode(Case.Mode);
        Settings->SetUpscalingQuality(Case.Quality);
        // No apply call comes before these checks: the setters alone must have written both
        // variables.
        EXPECT_EQ(Variable(TEXT("r.AntiAliasingMethod"))->GetInt(), Case.Method);
        EXPECT_NEAR(Variable(TEXT("r.ScreenPercentage"))->GetFloat(), Case.Percentage, 1e-3);
    }
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("r.NGX.DLSS.Enable")), nullptr) << "no upscaler kit: its switch is skipped";
}

TEST(LocalSettingsQualityLimits, ListsParseIntoSortedPairsAndMalformedOnesGiveNone)
{
    struct FCase
    {
        const char* Text;
        TArray<TPair<int32, int32>> Expected;
        bool bMalformed;
    };
    // The pairs come back sorted by their first number, so "60:2,30:1" starts with 30. One bad
    // entry spoils the whole list: "30:1,45" gives nothing, not even the valid 30:1.
    const FCase Cases[] = {
        {"0:75", {{0, 75}}, false},
        {"60:2,30:1", {{30, 1}, {60, 2}}, false},
        {"", {}, false},
        {":75", {}, true},
        {"75", {}, true},
        {"30:1,45", {}, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        FLogCapture Capture;
        // The first argument is the variable name that appears in the error message, which is why
        // the check below looks for 'TW.Test'.
        EXPECT_EQ(ParseTarnwickQualityLimitList(TEXT("TW.Test"), FString(Case.Text)), Case.Expected);
        EXPECT_EQ(Capture.Contains(TEXT("Malformed value for 'TW.Test'"), ELogVerbosity::Error), Case.bMalformed);
    }
}

TEST_F(FLocalSettingsTest, TheLowestQualityLimitFollowsTheListVariable)
{
    IConsoleVariable* Limits = Variable(TEXT("TW.DeviceProfile.Mobile.OverallQualityLimits"));
    ASSERT_NE(Limits, nullptr);
    EXPECT_EQ(Settings->GetLowestQualityWithFrameRateLimit(), -1);
    // Of the second numbers, 2 and 1, the smaller is returned, although it stands later in the
    // text.
    Limits->Set(TEXT("60:2,30:1"), ECVF_SetByCode);
    EXPECT_EQ(Settings->GetLowestQualityWithFrameRateLimit(), 1);
    // A list that cannot be parsed counts as no list, so the result is -1 again and the limit read
    // before does not linger.
    Limits->Set(TEXT("bad"), ECVF_SetByCode);
    EXPECT_EQ(Settings->GetLowestQualityWithFrameRateLimit(), -1);
}

TEST_F(FLocalSettingsTest, AChosenSuffixTheDisplayCannotRunFallsBackToALowerPresetOrTheDefault)
{
    Platform().DefaultDeviceProfileSuffix = TEXT("Default");
    // The last number is the refresh rate a preset needs: Low runs anywhere and High needs 120.
    // The default suffix is not among the options, so it can be reached as the fallback alone.
    Platform().UserFacingDeviceProfileOptions = {{FText::FromString(TEXT("Low")), TEXT("Low"), 0},
                                                 {FText::FromString(TEXT("High")), TEXT("High"), 120}};
    UDeviceProfileManager& Manager = UDeviceProfileManager::Get();
    const FString Base = UDeviceProfileManager::GetPlatformDeviceProfileName();
    for (const TCHAR* Suffix : {TEXT("Low"), TEXT("High"), TEXT("Default")})
    {
        // A profile is found by the platform's name, an underscore and the suffix, so one is made
        // for each of the three suffixes with the platform's own profile as its parent.
        UDeviceProfile* Profile = Manager.CreateProfile(Base + TEXT("_") + Suffix, Base);
        // High alone turns r.VSync on, so the variable's value later shows which profile was
        // really applied.
        Profile->CVars.Add(FString(TEXT("r.VSync=")) + (FString(Suffix) == TEXT("High") ? TEXT("1") : TEXT("0")));
    }
    struct FCase
    {
        const char* Name;
        const TCHAR* Chosen;
        int32 RefreshRate;
        const TCHAR* Applied;
    };
    // At 60 Hz High's 120 is out of reach and Low's 0 is met, so Low is taken. At 144 Hz High
    // stays. Ultra is not an offered option, so it goes to the default although the display is
    // fast enough for anything listed.
    const FCase Cases[] = {
        {"a 60 Hz display cannot run High: Low", TEXT("High"), 60, TEXT("_Low")},
        {"a 144 Hz display runs High", TEXT("High"), 144, TEXT("_High")},
        {"a suffix that is not offered: the default", TEXT("Ultra"), 144, TEXT("_Default")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FPlatformMisc::SetFakeMaxRefreshRate(Case.RefreshRate);
        // Written straight to the applied suffix, which is the one the update reads. No pending
        // choice is involved.
        Settings->UserChosenDeviceProfileSuffix = Case.Chosen;
        // A new capture for each case, so that a message logged for an earlier profile cannot
        // satisfy this one.
        FLogCapture Capture;
        Settings->UpdateGameModeDeviceProfileAndFps();
        EXPECT_EQ(Manager.GetActiveDeviceProfileName(), Base + Case.Applied);
        EXPECT_EQ(Settings->CurrentAppliedDeviceProfileOverrideSuffix, Base + Case.Applied);
        EXPECT_TRUE(Capture.Contains(TEXT("Profile ") + Base + Case.Applied + TEXT(" exists")));
        // The expected values run 0, 1, 0, so the last case also shows that High's value does not
        // stay behind when its profile is replaced.
        EXPECT_EQ(Variable(TEXT("r.VSync"))->GetInt(), FString(Case.Applied) == TEXT("_High") ? 1 : 0) << "the profile's values are applied";
        EXPECT_EQ(Variable(TEXT("r.VSync"))->GetSetBy(), ECVF_SetByDeviceProfile);
    }
}

TEST_F(FLocalSettingsTest, ConsolePacingSetsTheSyncTypeAndTheFramePace)
{
    Platform().FramePacingMode = ETarnwickFramePacingMode::ConsoleStyle;
    // Both variables are set before the update, which reads them when console pacing is in force.
    Variable(TEXT("TW.DeviceProfile.Console.TargetFPS"))->Set(TEXT("40"), ECVF_SetByCode);
    Variable(TEXT("TW.DeviceProfile.Console.FrameSyncType"))->Set(TEXT("2"), ECVF_SetByCode);
    FLogCapture Capture;
    Settings->UpdateGameModeDeviceProfileAndFps();
    EXPECT_EQ(FPlatformRHIFramePacer::GetFramePace(), 40);
    EXPECT_EQ(Variable(TEXT("r.GTSyncType"))->GetInt(), 2);
    // A missing entry becomes an empty text, so the comparison fails without reading an empty
    // optional.
    EXPECT_EQ(FCsvProfiler::Get()->FindMetadata(TEXT("TargetFramerate")).value_or(FString()), TEXT("40"));
    EXPECT_TRUE(Capture.Contains(TEXT("Setting frame pace to 40 Hz.")));
    // The pacer is shared by the whole process and TearDown does not touch it, so the test sets
    // the pace back to 0 itself.
    FPlatformRHIFramePacer::SetFramePace(0);
}

TEST_F(FLocalSettingsTest, VolumesReachTheUserControlBusMixOfThePlayWorld)
{
    UTarnwickAudioSettings* Audio = GetMutableDefault<UTarnwickAudioSettings>();
    USoundControlBusMix* Mix = NewObject<USoundControlBusMix>(GetTransientPackage(), FName(TEXT("TwUserMix")));
    USoundControlBus* Overall = NewObject<USoundControlBus>(GetTransientPackage(), FName(TEXT("TwOverallBus")));
    USoundControlBus* SoundFX = NewObject<USoundControlBus>(GetTransientPackage(), FName(TEXT("TwSoundFXBus")));
    // The settings refer to these objects by soft path, which does not keep them alive. Rooting
    // them prevents a garbage collection from taking them during the test. They are released at
    // the end so that they do not stay for the life of the program.
    Mix->AddToRoot();
    Overall->AddToRoot();
    SoundFX->AddToRoot();
    Audio->UserSettingsControlBusMix = FSoftObjectPath(Mix);
    Audio->OverallVolumeControlBus = FSoftObjectPath(Overall);
    Audio->SoundFXVolumeControlBus = FSoftObjectPath(SoundFX);
    // The music bus is left unset and the ambient path leads to an object of the wrong type. Both
    // must end in the same warning, without stopping the other volumes.
    Audio->MusicVolumeControlBus = FSoftObjectPath();
    Audio->AmbientVolumeControlBus = FSoftObjectPath(Mix);  // not a bus

    FLogCapture Capture;
    // Setting one volume loads the mix and sends all the volumes to it. That is why the overall
    // bus is checked for 1.0 below and why the music and ambient warnings appear here too.
    Settings->SetSoundFXVolume(0.4f);
    EXPECT_TRUE(Settings->SoundControlBusMixLoaded);
    const UAudioModulationWorldState* State = Loop->GetWorld()->GetSubsystem<UAudioModulationWorldState>();
    ASSERT_NE(State, nullptr);
    EXPECT_TRUE(State->IsMixActive(Mix));
    // The five volumes share one mix, so it must have been activated once and not again for each
    // bus.
    EXPECT_EQ(State->GetActiveMixes().Num(), 1);
    ASSERT_NE(Mix->FindStage(SoundFX), nullptr);
    EXPECT_FLOAT_EQ(Mix->FindStage(SoundFX)->Value.TargetValue, 0.4f);
    EXPECT_FLOAT_EQ(Mix->FindStage(SoundFX)->Value.AttackTime, 0.01f);
    EXPECT_FLOAT_EQ(Mix->FindStage(Overall)->Value.TargetValue, 1.0f);
    EXPECT_TRUE(Capture.Contains(TEXT("SetVolumeForControlBus No Control Bus Mix for buss Music"), ELogVerbosity::Warning));
    EXPECT_TRUE(Capture.Contains(TEXT("SetVolumeForControlBus No Control Bus Mix for buss Ambient"), ELogVerbosity::Warning));
    // The two missing buses have a message of their own. This one is for the mix, which did load.
    EXPECT_EQ(Capture.Count(TEXT("Failed to Load")), 0);
    EXPECT_FALSE(IFileManager::Get().FileExists(*SettingsFilePath())) << "setters never save";

    Mix->RemoveFromRoot();
    Overall->RemoveFromRoot();
    SoundFX->RemoveFromRoot();
}

TEST_F(FLocalSettingsTest, WithoutAMixTheVolumeIsKeptAndTheFailureLogged)
{
    // An empty path means there is no mix to load. TearDown puts the earlier path back.
    GetMutableDefault<UTarnwickAudioSettings>()->UserSettingsControlBusMix = FSoftObjectPath();
    FLogCapture Capture;
    Settings->SetMusicVolume(0.2f);
    // The setter stores the value whether or not it can be heard, so the player's choice is not
    // lost when the mix is missing.
    EXPECT_FLOAT_EQ(Settings->GetMusicVolume(), 0.2f);
    EXPECT_FALSE(Settings->SoundControlBusMixLoaded);
    EXPECT_TRUE(Capture.Contains(TEXT("UserControlBusMix Settings Failed to Load."), ELogVerbosity::Warning));
}

TEST_F(FLocalSettingsTest, HeadphoneModeIsSwitchedOnlyWhereTheGameMaySwitchItAndIsSavedAtOnce)
{
    IConsoleVariable* Binaural = Variable(TEXT("au.DisableBinauralSpatialization"));
    ASSERT_NE(Binaural, nullptr);
    // Asserted first, since the setter ignores the call when the game may not switch the mode and
    // the checks after it would fail for another reason.
    ASSERT_TRUE(Settings->CanModifyHeadphoneModeEnabled());
    Settings->SetHeadphoneModeEnabled(true);
    EXPECT_TRUE(Settings->IsHeadphoneModeEnabled());
    // The variable disables the effect, so headphone mode on means 0.
    EXPECT_EQ(Binaural->GetInt(), 0);
    EXPECT_EQ(Binaural->GetSetBy(), ECVF_SetByGameSetting);
    EXPECT_TRUE(ReadSettingsFile().Contains(TEXT("UseHeadphoneMode=True"), ESearchCase::IgnoreCase)) << "the headphone mode is saved when it changes";

    UCommonInputPlatformSettings::Get()->PlatformTraits.AddTag(TarnwickGameplayTags::Platform_Trait_BinauralSettingControlledByOS);
    EXPECT_FALSE(Settings->CanModifyHeadphoneModeEnabled()) << "the system decides";
    // While the trait is present the call is ignored, so the mode stays on.
    Settings->SetHeadphoneModeEnabled(false);
    EXPECT_TRUE(Settings->IsHeadphoneModeEnabled());
    // The trait is removed again so that the refusal checked next can have no cause but the
    // variable's priority.
    UCommonInputPlatformSettings::Get()->PlatformTraits.Reset();

    Binaural->Set(TEXT("1"), ECVF_SetByConsole);
    EXPECT_FALSE(Settings->CanModifyHeadphoneModeEnabled()) << "a value set above the game's priority";

    // No save is called in this test, so the mode read after the restart comes from the save the
    // setter made.
    Restart();
    EXPECT_TRUE(Settings->IsHeadphoneModeEnabled());
    // The pending mode is filled from the saved one, so a later apply does not turn the mode off
    // again.
    EXPECT_EQ(Settings->DesiredHeadphoneMode, true);
}

TEST_F(FLocalSettingsTest, TheFirstRunPicksTheUpscalerOnceAndSaves)
{
    // Called directly so that the choice is made at a known point in the test.
    Settings->HandlePostEngineInit();
    EXPECT_TRUE(Settings->bHasAutoSelectedInitialUpscaler);
    EXPECT_EQ(Settings->GetUpscalingMode(), ETarnwickUpscalingMode::TSR) << "no DLSS here";
    Restart();
    // The flag was not saved by the test, so finding it set after a restart shows that the first
    // run stored it and will not choose again.
    EXPECT_TRUE(Settings->bHasAutoSelectedInitialUpscaler);
}

TEST_F(FLocalSettingsTest, TheRenderingSummaryNamesWhatIsInForce)
{
    FRZ_RenderingSettingsSummary Before = Settings->GetAppliedRenderingSettingsSummary();
    // No quality has been applied yet, so there is none to name.
    EXPECT_EQ(Before.GlobalRayTracingQuality.ToString(), TEXT("Unavailable"));
    EXPECT_EQ(Before.HardwareRayTracing.ToString(), TEXT("Off")) << "the renderer here has no ray tracing";

    Settings->SetUpscalingMode(ETarnwickUpscalingMode::FXAA);
    Settings->SetOverallScalabilityLevel(2);
    Settings->SetRayTracingQuality(ETarnwickRayTracingQuality::Epic);
    // The summary describes what is in force, so the quality level and ray-tracing quality set
    // above must be applied before it is read again.
    Settings->ApplyNonResolutionSettings();
    const FRZ_RenderingSettingsSummary After = Settings->GetAppliedRenderingSettingsSummary();
    EXPECT_EQ(After.AAUpscaling.ToString(), TEXT("FXAA"));
    EXPECT_EQ(After.QualityPreset.ToString(), TEXT("High"));
    EXPECT_EQ(After.GlobalRayTracingQuality.ToString(), TEXT("Epic"));

    // 9 is not a method the summary has a name for. It is set at console priority because the
    // settings wrote this variable at device-profile priority and a lower write would be ignored.
    Variable(TEXT("r.AntiAliasingMethod"))->Set(TEXT("9"), ECVF_SetByConsole);
    // Starts from the levels in force and changes one group, so the levels are mixed and match no
    // preset. TearDown puts the earlier levels back.
    Scalability::FQualityLevels Mixed = Scalability::GetQualityLevels();
    Mixed.ShadowQuality = 0;
    Scalability::SetQualityLevels(Mixed);
    const FRZ_RenderingSettingsSummary Odd = Settings->GetAppliedRenderingSettingsSummary();
    EXPECT_EQ(Odd.AAUpscaling.ToString(), TEXT("Unknown"));
    EXPECT_EQ(Odd.QualityPreset.ToString(), TEXT("Custom"));
}

TEST(LocalSettingsAdapter, AnAMDAdapterTurnsHardwareRayTracingOff)
{
    const TCHAR* const Names[] = {TEXT("r.RayTracing.Enable")};
    // This test has no fixture, so it has to put the variable back by itself.
    FScopedConsoleVariables Kept{Names};
    IConsoleVariable* RayTracing = Variable(TEXT("r.RayTracing.Enable"));
    ASSERT_NE(RayTracing, nullptr);
    UTarnwickSettingsLocal::ApplyGraphicsAdapterRule(TEXT("NVIDIA"));
    // Another maker's adapter leaves the variable at the 1 it started with.
    EXPECT_EQ(RayTracing->GetInt(), 1);
    // r.Lumen.HardwareRayTracing does not exist here: the rule stops at it.
    UTarnwickSettingsLocal::ApplyGraphicsAdapterRule(TEXT("Advanced Micro Devices (amd)"));
    EXPECT_EQ(RayTracing->GetInt(), 1);
    IConsoleVariable* Lumen = IConsoleManager::Get().RegisterConsoleVariable(TEXT("r.Lumen.HardwareRayTracing"), 1, TEXT("test"));
    UTarnwickSettingsLocal::ApplyGraphicsAdapterRule(TEXT("Advanced Micro Devices (amd)"));
    // With the variable registered the same call gets past it, and both switches go to 0.
    EXPECT_EQ(Lumen->GetInt(), 0);
    EXPECT_EQ(RayTracing->GetInt(), 0);
    EXPECT_EQ(RayTracing->GetSetBy(), ECVF_SetByCode);
    // Removed without keeping its state, since the first half of this test depends on the variable
    // being absent and would fail when repeated in the same process.
    IConsoleManager::Get().UnregisterConsoleObject(Lumen, false);
}

// Each quality writes its own row at game-override priority, with the two variables every row
// sets; the applied quality follows.
TEST_F(FLocalSettingsTest, EachRayTracingQualityWritesItsRow)
{
    FScopedConsoleVariables Kept{SettingsVariables};
    struct FRow
    {
        ETarnwickRayTracingQuality Quality;
        const TCHAR* Angle;
        const TCHAR* Radius;
        const TCHAR* AcceptFirstHit;
        const TCHAR* LightingMode;
        const TCHAR* Samples;
    };
    // Low and Medium differ in the culling angle alone. From Medium to High the radius grows,
    // first-hit shadows go off, the lighting mode changes and the samples double. Epic differs
    // from High in radius and lighting mode.
    const FRow Rows[] = {
        {ETarnwickRayTracingQuality::Low, TEXT("5"), TEXT("5000"), TEXT("1"), TEXT("0"), TEXT("2")},
        {ETarnwickRayTracingQuality::Medium, TEXT("1"), TEXT("5000"), TEXT("1"), TEXT("0"), TEXT("2")},
        {ETarnwickRayTracingQuality::High, TEXT("1"), TEXT("7500"), TEXT("0"), TEXT("2"), TEXT("4")},
        {ETarnwickRayTracingQuality::Epic, TEXT("1"), TEXT("10000"), TEXT("0"), TEXT("1"), TEXT("4")},
    };
    // From the last row back to the first, so that every value changes at least once.
    for (int32 Index = UE_ARRAY_COUNT(Rows) - 1; Index >= 0; --Index)
    {
        const FRow& Row = Rows[Index];
        SCOPED_TRACE(Index);
        Settings->RayTracingQuality = Row.Quality;
        // Cleared before each row, so that finding it set afterwards shows that this call did it
        // and not the previous one.
        Settings->bRayTracingQualityApplied = false;
        Settings->ApplyRayTracingQuality();
        const TPair<const TCHAR*, const TCHAR*> Expected[] = {
            {TEXT("r.RayTracing.Culling.Angle"), Row.Angle},
            {TEXT("r.RayTracing.Culling.Radius"), Row.Radius},
            {TEXT("r.RayTracing.Shadows.AcceptFirstHit"), Row.AcceptFirstHit},
            {TEXT("r.Lumen.HardwareRayTracing.LightingMode"), Row.LightingMode},
            {TEXT("r.MegaLights.NumSamplesPerPixel"), Row.Samples},
            {TEXT("r.Lumen.Reflections.HardwareRayTracing"), TEXT("1")},
            {TEXT("r.RayTracing.Geometry.StaticMeshes.WPO"), TEXT("1")},
        };
        for (const auto& [Name, Value] : Expected)
        {
            IConsoleVariable* Found = Variable(Name);
            ASSERT_NE(Found, nullptr) << Name;
            EXPECT_NEAR(Found->GetFloat(), FCString::Atof(Value), 1e-3) << Name;
            // Every row writes at the same priority, which is what lets the next row replace the
            // values of this one.
            EXPECT_EQ(Found->GetSetBy(), ECVF_SetByGameOverride) << Name;
        }
        EXPECT_EQ(Settings->AppliedRayTracingQuality, Row.Quality);
        EXPECT_TRUE(Settings->bRayTracingQualityApplied);
    }
}

// Desktop pacing gives dynamic resolution the frame time of the effective limit held to 30..60 frames
// a second, and 60 when there is no limit.
TEST_F(FLocalSettingsTest, TheDynamicResolutionBudgetIsTheFrameTimeOfTheLimitHeldToThirtyToSixty)
{
    FSlateApplication::Create();
    // An inactive application would bring in the background cap of 30 and hide the difference
    // between the cases.
    FSlateApplication::Get().SetActive(true);
    Platform().FramePacingMode = ETarnwickFramePacingMode::DesktopStyle;
    struct FCase
    {
        const char* Name;
        int32 RefreshRate;
        bool bCustom;
        float Custom;
        float Budget;
    };
    // The limit is first held to the range and then turned into milliseconds: 144 becomes 60 and
    // 16.67 ms, 45 stays and gives 22.22 ms, 20 becomes 30 and 33.33 ms. A refresh rate of 0
    // without a custom limit means no limit, which is taken as 60.
    const FCase Cases[] = {
        {"a 144 Hz display is held to 60", 144, false, 0.0f, 1000.0f / 60.0f},
        {"a custom 45", 144, true, 45.0f, 1000.0f / 45.0f},
        {"a custom 20 is raised to 30", 144, true, 20.0f, 1000.0f / 30.0f},
        {"no limit at all gives 60", 0, false, 0.0f, 1000.0f / 60.0f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FPlatformMisc::SetFakeMaxRefreshRate(Case.RefreshRate);
        Settings->SetUseCustomFrameRateLimit(Case.bCustom);
        Settings->SetFrameRateLimit_Always(Case.Custom);
        // The budget is written by the apply, so it is called in each case after the limit has
        // been set.
        Settings->ApplyNonResolutionSettings();
        EXPECT_NEAR(Variable(TEXT("r.DynamicRes.FrameTimeBudget"))->GetFloat(), Case.Budget, 1e-3);
    }
}

// Gamma reaches the engine at once; a new audio device is announced with its id.
TEST_F(FLocalSettingsTest, GammaAndTheAudioDeviceTakeEffectWhenSet)
{
    Settings->SetDisplayGamma(1.9f);
    EXPECT_FLOAT_EQ(GEngine->DisplayGamma, 1.9f) << "without an apply";
    TArray<FString> Announced;
    // The listener is added before the device is set, and comparing the whole list checks that
    // exactly one announcement was made.
    Settings->OnAudioOutputDeviceIdChanged.AddLambda([&Announced](const FString& Id) { Announced.Add(Id); });
    Settings->SetAudioOutputDeviceId(TEXT("Headset-7"));
    EXPECT_EQ(Settings->GetAudioOutputDeviceId(), TEXT("Headset-7"));
    EXPECT_EQ(Announced, (TArray<FString>{TEXT("Headset-7")}));
}
