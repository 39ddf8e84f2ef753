// The engine's game-user settings (kept in the user's file, applied to the system resolution, the
// levels and the frame-rate cap, reset to what is in force) and the device profiles (parents,
// profiles the configuration describes, the override).

#include "DeviceProfiles/DeviceProfileManager.h"
#include "Engine/Engine.h"
#include "GameFramework/GameUserSettings.h"
#include "HAL/IConsoleManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "TempSavedFolder.h"
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace
{
// The process id keeps test processes that run side by side out of each other's folders.
std::string GameUserSettingsPrefix()
{
    return "tw-game-user-settings-" + std::to_string(getpid());
}

// A saved-data folder of the test's own, with the settings file forgotten before and after.
class FGameUserSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops the cached copy of the settings file, so that the next load looks in this test's
        // folder and not at values left in memory by an earlier test.
        GConfig->Flush(true, GGameUserSettingsIni);
        // The quality levels belong to the whole process, so they are remembered here and put back
        // in TearDown.
        LevelsBefore = Scalability::GetQualityLevels();
    }
    void TearDown() override
    {
        GConfig->Flush(true, GGameUserSettingsIni);
        Scalability::SetQualityLevels(LevelsBefore, true);
    }
    // A new object loaded without forcing a reload: it sees the cached settings file if there is
    // one. A test that wants to read from disk has to flush first.
    static UGameUserSettings* Fresh()
    {
        UGameUserSettings* Settings = NewObject<UGameUserSettings>();
        Settings->LoadSettings(false);
        return Settings;
    }

    // Members are built before SetUp and destroyed after TearDown, so the folder is in place for
    // both flushes. The temporary string behind c_str() lives until the constructor has returned.
    FTempSavedFolder Saved{GameUserSettingsPrefix().c_str()};
    Scalability::FQualityLevels LevelsBefore;
};
}

TEST_F(FGameUserSettingsTest, SettingsRoundTripThroughTheFileAndApplyToTheEngine)
{
    UGameUserSettings* Settings = Fresh();
    // The folder is new and holds no settings file yet.
    EXPECT_FALSE(Settings->WasLoadedFromFile());
    Settings->SetScreenResolution(FIntPoint(1920, 1080));
    Settings->SetFullscreenMode(EWindowMode::Windowed);
    Settings->SetVSyncEnabled(true);
    Settings->RunHardwareBenchmark();
    // The result depends on the machine, so it is kept and compared with what is read back.
    const float CPU = Settings->LastCPUBenchmarkResult;
    EXPECT_NE(CPU, -1.0f);
    // The order matters: the overall level writes the groups together and would overwrite a single
    // level set before it. Shadows therefore end at 2 and textures stay at 1, and both are checked
    // after reading back.
    Settings->SetOverallScalabilityLevel(1);
    Settings->ScalabilityQuality.ShadowQuality = 2;
    Settings->SetResolutionScaleValueEx(80.0f);
    const int32 AppliedBefore = GSystemResolution.NumApplied;
    Settings->ApplySettings(false);
    // The counter is shared by the process, so the test looks at the difference: one apply sets
    // the resolution once.
    EXPECT_EQ(GSystemResolution.NumApplied, AppliedBefore + 1);
    EXPECT_EQ(GSystemResolution.ResX, 1920);
    EXPECT_EQ(GSystemResolution.WindowMode, EWindowMode::Windowed);
    EXPECT_EQ(Scalability::GetQualityLevels().ShadowQuality, 2);
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync"))->GetInt(), 1);
    // Puts the shared variable back to 0 with the priority of a game setting, since a set of lower
    // priority than the last one is ignored. It also means that the enabled VSync read below does
    // not come from this variable.
    IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync"))->Set(TEXT("0"), ECVF_SetByGameSetting);

    // Without this the new object would find the cached values, and the test would not show that
    // they reached the disk.
    GConfig->Flush(true, GGameUserSettingsIni);
    UGameUserSettings* Read = Fresh();
    EXPECT_TRUE(Read->WasLoadedFromFile()) << "applying saves";
    EXPECT_EQ(Read->GetScreenResolution(), FIntPoint(1920, 1080));
    EXPECT_EQ(Read->GetFullscreenMode(), EWindowMode::Windowed);
    EXPECT_TRUE(Read->IsVSyncEnabled());
    EXPECT_EQ(Read->ScalabilityQuality.ShadowQuality, 2);
    EXPECT_EQ(Read->ScalabilityQuality.TextureQuality, 1);
    EXPECT_FLOAT_EQ(Read->GetResolutionScaleValueEx(), 80.0f);
    EXPECT_FLOAT_EQ(Read->LastCPUBenchmarkResult, CPU);
}

TEST_F(FGameUserSettingsTest, ResetGoesBackToTheConfirmedModeAndTheLevelsInForce)
{
    UGameUserSettings* Settings = Fresh();
    Settings->SetScreenResolution(FIntPoint(1600, 900));
    Settings->SetFullscreenMode(EWindowMode::Windowed);
    // Marks 1600 x 900 in a window as the mode to return to; the 800 x 600 set next is never
    // confirmed.
    Settings->ConfirmVideoMode();
    Settings->SetScreenResolution(FIntPoint(800, 600));
    Settings->SetFullscreenMode(EWindowMode::WindowedFullscreen);
    Scalability::FQualityLevels InForce;
    InForce.SetFromSingleQualityLevel(0);
    Scalability::SetQualityLevels(InForce);
    // Changes the object but not the system: the object now holds 3 while 0 is in force, and the
    // reset must bring back 0.
    Settings->SetOverallScalabilityLevel(3);
    Settings->ResetToCurrentSettings();
    EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1600, 900));
    EXPECT_EQ(Settings->GetFullscreenMode(), EWindowMode::Windowed);
    EXPECT_EQ(Settings->GetOverallScalabilityLevel(), 0);
}

// Each scalability group's setter and getter, called by name as the settings screens call them, reach
// that group alone and keep its level between 0 and 4.
TEST_F(FGameUserSettingsTest, EachGroupsSetterAndGetterReachItsLevelByName)
{
    // Pairs the name used in the function names with the field it must reach. The two can differ,
    // as with PostProcessingQuality and PostProcessQuality, so the field can't be worked out from
    // the name.
    struct FCase
    {
        const TCHAR* Group;
        // A pointer to member, which lets one loop read and write a different field for each case.
        int32 Scalability::FQualityLevels::*Level;
    };
    const FCase Cases[] = {
        {TEXT("ViewDistanceQuality"), &Scalability::FQualityLevels::ViewDistanceQuality},
        {TEXT("AntiAliasingQuality"), &Scalability::FQualityLevels::AntiAliasingQuality},
        {TEXT("ShadowQuality"), &Scalability::FQualityLevels::ShadowQuality},
        {TEXT("GlobalIlluminationQuality"), &Scalability::FQualityLevels::GlobalIlluminationQuality},
        {TEXT("ReflectionQuality"), &Scalability::FQualityLevels::ReflectionQuality},
        {TEXT("PostProcessingQuality"), &Scalability::FQualityLevels::PostProcessQuality},
        {TEXT("TextureQuality"), &Scalability::FQualityLevels::TextureQuality},
        {TEXT("VisualEffectQuality"), &Scalability::FQualityLevels::EffectsQuality},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Group));
        // A new object for each case, so a level written by one case can't be taken for a stray
        // write in the next.
        UGameUserSettings* Settings = Fresh();
        // The prefix and group make the function's name: "Set" and "ShadowQuality" give
        // "SetShadowQuality".
        const FName Setter(*(FString(TEXT("Set")) + Case.Group));
        const FName Getter(*(FString(TEXT("Get")) + Case.Group));
        // The value passed and the value expected: 1 is in range and stays, 7 is cut to 4 and -2
        // is raised to 0.
        for (const auto& [Written, Kept] : {std::pair{1, 1}, std::pair{7, 4}, std::pair{-2, 0}})
        {
            // WasCalled tells a function that was found and run from a name that matched nothing.
            EXPECT_TRUE(ProcessEventWithArgs(Settings, Setter, Written).WasCalled());
            EXPECT_EQ(Settings->ScalabilityQuality.*Case.Level, Kept);
            const TReflectedCallResult<int32> Read = ProcessEventWithArgs<int32>(Settings, Getter);
            EXPECT_TRUE(Read.WasCalled());
            EXPECT_EQ(Read.GetValue(), Kept);
        }
        // Sets the tested group back to its default in a copy and compares the copy with default
        // levels, so a remaining difference means another group was written. This relies on Fresh
        // starting from the default levels.
        Scalability::FQualityLevels Others = Settings->ScalabilityQuality;
        Others.*Case.Level = Scalability::FQualityLevels().*Case.Level;
        EXPECT_TRUE(Others == Scalability::FQualityLevels()) << "the other groups are untouched";
    }
    // The window mode reads and writes by name too.
    UGameUserSettings* Settings = Fresh();
    EXPECT_TRUE(ProcessEventWithArgs(Settings, FName(TEXT("SetFullscreenMode")), EWindowMode::Windowed).WasCalled());
    const TReflectedCallResult<EWindowMode::Type> Mode = ProcessEventWithArgs<EWindowMode::Type>(Settings, FName(TEXT("GetFullscreenMode")));
    EXPECT_TRUE(Mode.WasCalled());
    EXPECT_EQ(Mode.GetValue(), EWindowMode::Windowed);
}

TEST(DeviceProfiles, ProfilesBuildOnTheirParentsAndTheConfigurationDescribesOthers)
{
    UDeviceProfileManager& Manager = UDeviceProfileManager::Get();
    // The manager is shared by the process; it is reset here and at the end so that profiles don't
    // pass between tests.
    Manager.Reset();
    UDeviceProfile* Parent = Manager.CreateProfile(TEXT("TwBase"), TEXT("Linux"));
    Parent->CVars = {TEXT("sg.ShadowQuality=1"), TEXT("sg.TextureQuality=2")};
    UDeviceProfile* Child = Manager.CreateProfile(TEXT("TwChild"), TEXT("Linux"), TEXT("TwBase"));
    // The spaces around the equals sign are not part of the name or value: the value read below is
    // "3".
    Child->CVars = {TEXT("sg.ShadowQuality = 3")};
    FString Value;
    ASSERT_TRUE(Child->GetConsolidatedCVarValue(TEXT("sg.ShadowQuality"), Value));
    EXPECT_EQ(Value, TEXT("3")) << "the child's own value first";
    // The child has no such entry, so the parent's is used; the lower-case name also shows that
    // case does not matter.
    ASSERT_TRUE(Child->GetConsolidatedCVarValue(TEXT("sg.texturequality"), Value));
    EXPECT_EQ(Value, TEXT("2")) << "then its parent's";
    EXPECT_FALSE(Child->GetConsolidatedCVarValue(TEXT("sg.FoliageQuality"), Value));

    EXPECT_FALSE(Manager.HasLoadableProfileName(TEXT("TwNowhere")));
    // A name that was neither created nor described in the configuration gives null instead of a
    // new, empty profile.
    EXPECT_EQ(Manager.FindProfile(TEXT("TwNowhere"), false), nullptr);
    // A section named after the profile, followed by "DeviceProfile", describes it. FindProfile
    // then builds the profile from that section, though CreateProfile was never called for it.
    GConfig->SetString(TEXT("TwDescribed DeviceProfile"), TEXT("DeviceType"), TEXT("Linux"), TEXT("DeviceProfiles"));
    GConfig->SetArray(TEXT("TwDescribed DeviceProfile"), TEXT("CVars"), {TEXT("r.VSync=1")}, TEXT("DeviceProfiles"));
    EXPECT_TRUE(Manager.HasLoadableProfileName(TEXT("TwDescribed")));
    UDeviceProfile* Described = Manager.FindProfile(TEXT("TwDescribed"), false);
    ASSERT_NE(Described, nullptr);
    EXPECT_EQ(Described->CVars.Num(), 1);

    IConsoleVariable* VSync = IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync"));
    ASSERT_NE(VSync, nullptr);
    // Both the value and who set it are remembered, because the override changes both.
    const FString VSyncBefore = VSync->GetString();
    const EConsoleVariableFlags SetByBefore = VSync->GetSetBy();
    // Overriding applies the profile's variables at once, and they are marked as set by a device
    // profile.
    Manager.SetOverrideDeviceProfile(Described);
    EXPECT_EQ(Manager.GetActiveDeviceProfileName(), TEXT("TwDescribed"));
    EXPECT_EQ(VSync->GetInt(), 1);
    EXPECT_EQ(VSync->GetSetBy(), ECVF_SetByDeviceProfile);
    Manager.RestoreDefaultDeviceProfile();
    EXPECT_FALSE(Manager.HasOverride());
    EXPECT_EQ(Manager.GetActiveDeviceProfileName(), UDeviceProfileManager::GetPlatformDeviceProfileName());

    // Lowers the variable's priority to the bottom first. Otherwise a set with the earlier
    // priority could rank below what the variable now carries and be ignored.
    VSync->SetFlags((VSync->GetFlags() & ~ECVF_SetByMask) | ECVF_SetByConstructor);
    VSync->Set(*VSyncBefore, SetByBefore);
    // Drops the section written above, so the described profile can't be found by later tests; the
    // reset then discards the profiles already built.
    GConfig->UnloadFile(TEXT("DeviceProfiles"));
    Manager.Reset();
}
