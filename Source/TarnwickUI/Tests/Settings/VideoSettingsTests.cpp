// The registry's video collection: where it stands in the tree and the order of its settings, each
// value written to and read from the machine's local settings, the options, steps and defaults, the
// platform conditions and those that follow another setting's current value, the settings that
// follow each other (window mode and resolution, the preset and its groups) and the two actions.

#include "CommonInputPlatformSettings.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/GameUserSettings.h"
#include "GameSettingAction.h"
#include "GameSettingCollection.h"
#include "GameSettingValueDiscreteDynamic.h"
#include "GameSettingValueScalar.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMisc.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Rendering/DisplayMetrics.h"
#include "Scalability.h"
#include "Settings/RZ_SettingValueDiscrete_OverallQuality.h"
#include "Settings/RZ_SettingValueDiscrete_Resolution.h"
#include "Settings/TarnwickPlatformSpecificRenderingSettings.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "Settings/TarnwickSettingsShared.h"
#include "System/TarnwickGameplayTags.h"
#include "TempSavedFolder.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include "SettingsTestLocalPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

// Counts the gamma-calibration requests.
class UTwGammaCalibrationListener : public UObject
{
    DECLARE_CLASS(UTwGammaCalibrationListener, UObject)

public:
    UTwGammaCalibrationListener() = default;
    // Takes no arguments and keeps nothing but a count, since the request carries no data that the
    // test would need.
    void Heard() { ++Requests; }
    int32 Requests = 0;
};
// Registered by name so that AddDynamic and RemoveDynamic can bind and unbind it as a reflected
// function.
IMPLEMENT_CLASS(UTwGammaCalibrationListener).Function("Heard", &ThisClass::Heard, FUNC_None);

namespace TwVideoSettingsTests
{
using SettingsTest::DevNames;
using SettingsTest::Find;

TArray<FString> Texts(const TArray<FText>& From)
{
    // FText has no equality operator, so texts are compared as strings, which also makes a failed
    // comparison readable.
    TArray<FString> Strings;
    for (const FText& Text : From) Strings.Add(Text.ToString());
    return Strings;
}

TArray<FString> Reasons(const FGameSettingEditableState& State)
{
    // Collects the reasons for being disabled, not those for being hidden, which the platform test
    // reads from the state directly. An empty result means that nothing disables the setting.
    TArray<FString> Strings;
    for (const FText& Reason : State.DisabledReasons) Strings.Add(Reason.ToString());
    return Strings;
}

// The order is part of the expectation: these lists are compared with the children of a section
// one by one.
const TArray<FString> DisplayNames = {TEXT("GammaCalibration"), TEXT("WindowMode"), TEXT("Resolution"), TEXT("VerticalSync"), TEXT("CustomFrameRate"),
                                      TEXT("FrameRateLimit_Always")};
// The preset test also uses the positions in this list: entry 1 is Shadows there, and its table of
// expected indices follows this order. A new or moved name must be matched there.
const TArray<FString> QualityGroupNames = {TEXT("GlobalIlluminationQuality"), TEXT("Shadows"), TEXT("TextureQuality"), TEXT("VisualEffectQuality"),
                                           TEXT("ReflectionQuality"), TEXT("PostProcessingQuality"), TEXT("ViewDistance")};
const TArray<FString> AdvancedNames = {TEXT("UpscalingMethod"), TEXT("AntiAliasingQuality"), TEXT("UpscalingQuality"), TEXT("DLSSFrameGeneration"),
                                       TEXT("RayTracing"), TEXT("RayTracingQuality")};
const TCHAR* const PrimaryPlayerReason = TEXT("Can only be changed by the primary player.");

// Everything a test here changes outside the engine loop: the platform's traits and rendering
// settings, the fake display, the console variables applying writes, the levels and resolution in
// force. Put back when it goes.
class FKeptPlatform
{
public:
    FKeptPlatform()
    {
        const TCHAR* const Names[] = {TEXT("r.AntiAliasingMethod"), TEXT("r.ScreenPercentage"), TEXT("r.FullScreenMode"), TEXT("r.VSync"),
                                      TEXT("r.GTSyncType"), TEXT("r.DynamicRes.FrameTimeBudget"), TEXT("r.RayTracing.Enable"), TEXT("t.MaxFPS"),
                                      TEXT("au.DisableBinauralSpatialization")};
        for (const TCHAR* Name : Names)
        {
            // A variable that is not registered is skipped. The priority is kept beside the value,
            // because putting back the value alone would leave the variable guarded by whichever
            // setter came last.
            if (IConsoleVariable* Found = IConsoleManager::Get().FindConsoleVariable(Name)) Variables.Add({Found, Found->GetString(), Found->GetSetBy()});
        }
    }
    ~FKeptPlatform()
    {
        for (const FKeptVariable& Entry : Variables)
        {
            // A console variable refuses a Set whose priority is below that of its last setter.
            // Lowering the set-by bits to the constructor level first lets the old value in with
            // its old priority: a variable raised from scalability to game setting would otherwise
            // keep the test's value. The other flags are left as they are.
            Entry.Variable->SetFlags((Entry.Variable->GetFlags() & ~ECVF_SetByMask) | ECVF_SetByConstructor);
            Entry.Variable->Set(*Entry.Value, Entry.SetBy);
        }
        UCommonInputPlatformSettings::Get()->PlatformTraits = Traits;
        URZ_PlatformSpecificRenderingSettings& Pacing = *GetMutableDefault<URZ_PlatformSpecificRenderingSettings>();
        Pacing.FramePacingMode = FramePacing;
        Pacing.DefaultDeviceProfileSuffix = DefaultSuffix;
        Pacing.UserFacingDeviceProfileOptions = Presets;
        GetMutableDefault<UTarnwickPlatformSpecificRenderingSettings>()->bSupportsAutomaticVideoQualityBenchmark = bBenchmark;
        Scalability::SetQualityLevels(Levels, true);
        GSystemResolution = Resolution;
        FDisplayMetrics::ResetFake();
        // The constructor does not record the refresh rate, so a fixed value goes back here. It
        // ends the 30 Hz that the device profile test switches to.
        FPlatformMisc::SetFakeMaxRefreshRate(60);
    }
    // A copy would put the same state back a second time, at a moment when another test may
    // already have changed it.
    FKeptPlatform(const FKeptPlatform&) = delete;
    FKeptPlatform& operator=(const FKeptPlatform&) = delete;

private:
    struct FKeptVariable
    {
        // Borrowed from the console manager, which owns the variable, so the variable must stay
        // registered for as long as this object lives.
        IConsoleVariable* Variable;
        FString Value;
        EConsoleVariableFlags SetBy;
    };
    TArray<FKeptVariable> Variables;
    // The initialisers from here down read the state in force when the object is made. They are
    // values and not references, so later changes by a test do not reach them.
    FGameplayTagContainer Traits = UCommonInputPlatformSettings::Get()->PlatformTraits;
    ERZ_FramePacingMode FramePacing = GetDefault<URZ_PlatformSpecificRenderingSettings>()->FramePacingMode;
    FString DefaultSuffix = GetDefault<URZ_PlatformSpecificRenderingSettings>()->DefaultDeviceProfileSuffix;
    TArray<FTarnwickQualityDeviceProfileVariant> Presets = GetDefault<URZ_PlatformSpecificRenderingSettings>()->UserFacingDeviceProfileOptions;
    bool bBenchmark = GetDefault<UTarnwickPlatformSpecificRenderingSettings>()->bSupportsAutomaticVideoQualityBenchmark;
    Scalability::FQualityLevels Levels = Scalability::GetQualityLevels();
    FSystemResolution Resolution = GSystemResolution;
};

// A running game in a saved-data folder of its own, on a desktop platform with windowed mode and the
// benchmark, one 1920 x 1080 display at 60 Hz, and a primary and a second player.
class FVideoSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Forgets the cached settings file, so that it is read from the folder of this test and
        // not from that of an earlier one.
        GConfig->Flush(true, GGameUserSettingsIni);
        UCommonInputPlatformSettings::Get()->PlatformTraits.AddTag(TarnwickGameplayTags::Platform_Trait_SupportsWindowedMode);
        Pacing().FramePacingMode = ERZ_FramePacingMode::DesktopStyle;
        // With no presets on offer the registry builds no DeviceProfileSuffix setting. The test
        // that needs it fills the list before making its registry.
        Pacing().UserFacingDeviceProfileOptions.Reset();
        Rendering().bSupportsAutomaticVideoQualityBenchmark = true;
        RHISetFakeAvailableResolutions({{1920, 1080, 60}, {1280, 720, 60}});
        // The system resolution a program starts with, whatever an earlier test applied.
        GSystemResolution = FSystemResolution();
        // The platform, the display modes and the resolution are set above before Init, so that
        // the engine starts on this platform and not on what the last test left.
        Loop = std::make_unique<FEngineLoop>();
        ASSERT_TRUE(Loop->Init(FEngineLoop::FInitParams()));
        Local = UTarnwickSettingsLocal::Get();
        ASSERT_NE(Local, nullptr);
        Primary = AddPlayer(0);
        Second = AddPlayer(1);
        ASSERT_NE(Primary, nullptr);
        ASSERT_NE(Second, nullptr);
    }
    void TearDown() override
    {
        // The game shuts down while the platform still has the test's state. The old state comes
        // back later, when Kept is destroyed together with the fixture.
        Loop->Exit();
        Loop.reset();
        GConfig->Flush(true, GGameUserSettingsIni);
    }

    // Both helpers hand out class default objects, so a write through them is seen by every reader
    // of the defaults until Kept puts the old values back.
    static URZ_PlatformSpecificRenderingSettings& Pacing() { return *GetMutableDefault<URZ_PlatformSpecificRenderingSettings>(); }
    static UTarnwickPlatformSpecificRenderingSettings& Rendering() { return *GetMutableDefault<UTarnwickPlatformSpecificRenderingSettings>(); }

    ULocalPlayer* AddPlayer(int32 ControllerId) { return SettingsTest::AddPlayer(Loop->GetGameInstance(), ControllerId); }
    // Null stands for the primary player. The tree is built for the platform as it is at the time
    // of the call, so a test that changes traits, pacing or display modes does so first and then
    // makes a new registry.
    URZ_GameSettingRegistry* MakeRegistry(ULocalPlayer* Player = nullptr)
    {
        URZ_GameSettingRegistry* Registry = NewObject<URZ_GameSettingRegistry>(GetTransientPackage());
        Registry->Initialize(Player ? Player : Primary);
        return Registry;
    }
    static FString SettingsFileText()
    {
        // Reads the file itself and not the config cache, so it shows what has really been saved.
        // Text stays empty when there is no file.
        FString Text;
        FFileHelper::LoadFileToString(Text, *(FPaths::ProjectSavedDir() + TEXT("Config/GameUserSettings.ini")));
        return Text;
    }

    const SettingsTest::FKeysAsTexts KeysAsTexts;
    FTempSavedFolder Saved{("tw-video-settings-" + std::to_string(getpid())).c_str()};
    // Made before SetUp changes anything, since it is a member, and declared before Loop, so that
    // it is destroyed after it.
    FKeptPlatform Kept;
    std::unique_ptr<FEngineLoop> Loop;
    UTarnwickSettingsLocal* Local = nullptr;
    ULocalPlayer* Primary = nullptr;
    ULocalPlayer* Second = nullptr;
};

TEST_F(FVideoSettingsTest, TheVideoCollectionFollowsAccessibilityWithItsSectionsAndSettingsInBuildOrder)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry();
    TArray<UGameSetting*> Top;
    for (UGameSetting* Setting : Registry->GetTopLevelSettings()) Top.Add(Setting);
    EXPECT_EQ(DevNames(Top), (TArray<FString>{TEXT("AccessibilityCollection"), TEXT("VideoCollection"), TEXT("GammaCollection"), TEXT("AudioCollection"),
                                              TEXT("MouseAndKeyboardCollection")}));
    ASSERT_NE(Registry->VideoSettings, nullptr);
    // Stops the test before Top[1] is read when the number of entries is wrong; the comparison of
    // the names above would record a failure and go on.
    ASSERT_EQ(Top.Num(), 5);
    EXPECT_EQ(Registry->VideoSettings.Get(), Top[1]);
    EXPECT_EQ(Registry->VideoSettings->GetDisplayName().ToString(), TEXT("MENU_Settings_Tab_Video"));

    const TArray<UGameSetting*> Sections = Registry->VideoSettings->GetChildSettings();
    EXPECT_EQ(DevNames(Sections), (TArray<FString>{TEXT("DisplayCollection"), TEXT("GraphicsQuality"), TEXT("AdvancedGraphics")}));
    ASSERT_EQ(Sections.Num(), 3);
    EXPECT_EQ(Texts({Sections[0]->GetDisplayName(), Sections[1]->GetDisplayName(), Sections[2]->GetDisplayName()}),
              (TArray<FString>{TEXT("MENU_Settings_Section_Display"), TEXT("MENU_Settings_Section_GraphicsQuality"),
                               TEXT("MENU_Settings_Section_AdvancedGraphics")}));
    EXPECT_EQ(DevNames(Sections[0]->GetChildSettings()), DisplayNames);
    // The quality section starts with the automatic setting and the preset, followed by the shared
    // list of groups. An additional device profile setting would stand in front and break the
    // comparison.
    TArray<FString> Quality = {TEXT("AutoSetQuality"), TEXT("GraphicsQualityPresets")};
    Quality.Append(QualityGroupNames);
    EXPECT_EQ(DevNames(Sections[1]->GetChildSettings()), Quality) << "no device-profile presets to choose from";
    EXPECT_EQ(Registry->FindSettingByDevName(FName(TEXT("DeviceProfileSuffix"))), nullptr);
    EXPECT_EQ(DevNames(Sections[2]->GetChildSettings()), AdvancedNames);

    // Names and descriptions: the text key of each, which is not always its dev name.
    struct FNamed
    {
        const TCHAR* DevName;
        const TCHAR* Key;
    };
    // Where the two columns differ, the texts follow the second. Shadows, for example, must show
    // MENU_Settings_Option_ShadowQuality, and its description the same key with _Description
    // added.
    const FNamed Named[] = {
        {TEXT("GammaCalibration"), TEXT("GammaCalibration")},       {TEXT("WindowMode"), TEXT("WindowMode")},
        {TEXT("Resolution"), TEXT("Resolution")},                   {TEXT("VerticalSync"), TEXT("VerticalSync")},
        {TEXT("CustomFrameRate"), TEXT("CustomFrameRate")},         {TEXT("FrameRateLimit_Always"), TEXT("FrameRateLimit")},
        {TEXT("AutoSetQuality"), TEXT("AutoSetQuality")},           {TEXT("GraphicsQualityPresets"), TEXT("QualityPresets")},
        {TEXT("GlobalIlluminationQuality"), TEXT("GlobalIlluminationQuality")},
        {TEXT("Shadows"), TEXT("ShadowQuality")},                   {TEXT("TextureQuality"), TEXT("TextureQuality")},
        {TEXT("VisualEffectQuality"), TEXT("VFXQuality")},          {TEXT("ReflectionQuality"), TEXT("ReflectionQuality")},
        {TEXT("PostProcessingQuality"), TEXT("PostProcessingQuality")}, {TEXT("ViewDistance"), TEXT("ViewDistance")},
        {TEXT("UpscalingMethod"), TEXT("UpscalingMethod")},         {TEXT("AntiAliasingQuality"), TEXT("AntiAliasingQuality")},
        {TEXT("UpscalingQuality"), TEXT("UpscalingQuality")},       {TEXT("DLSSFrameGeneration"), TEXT("DLSSFrameGeneration")},
        {TEXT("RayTracing"), TEXT("RayTracing")},                   {TEXT("RayTracingQuality"), TEXT("RayTracingQuality")},
    };
    for (const FNamed& Entry : Named)
    {
        const UGameSetting* Setting = Find<UGameSetting>(Registry, Entry.DevName);
        // Ends the test at the first missing setting, as the checks below read through the
        // pointer.
        ASSERT_NE(Setting, nullptr);
        EXPECT_EQ(Setting->GetDisplayName().ToString(), FString(TEXT("MENU_Settings_Option_")) + Entry.Key);
        EXPECT_EQ(Setting->GetDescriptionRich().ToString(), FString(TEXT("MENU_Settings_Option_")) + Entry.Key + TEXT("_Description"));
        EXPECT_TRUE(Setting->IsInitialized()) << TCHAR_TO_UTF8(Entry.DevName);
    }
}

TEST_F(FVideoSettingsTest, TheDeviceProfilePresetsAreShownOnlyWhenTheDisplayAllowsMoreThanOne)
{
    // Builds one entry of the preset list. MinRefreshRate is the rate the display must reach for
    // the entry to be offered, so 0 suits any display.
    auto Variant = [](const TCHAR* Name, const TCHAR* Suffix, int32 MinRefreshRate) {
        FTarnwickQualityDeviceProfileVariant Made;
        Made.DisplayName = FText::FromString(Name);
        Made.DeviceProfileSuffix = Suffix;
        Made.MinRefreshRate = MinRefreshRate;
        return Made;
    };
    // The default is named by its suffix and not by its position. Balanced belongs to the first
    // entry, which is why the default index is 0 and a reset writes Balanced.
    Pacing().DefaultDeviceProfileSuffix = TEXT("Balanced");
    // The display runs at 60 Hz. Steady needs 0 and Smooth needs 60, so both are offered, the
    // limit itself included; Fluid needs 120 and is left out.
    Pacing().UserFacingDeviceProfileOptions = {Variant(TEXT("Steady"), TEXT("Balanced"), 0), Variant(TEXT("Smooth"), TEXT("Fast"), 60),
                                               Variant(TEXT("Fluid"), TEXT("Fastest"), 120)};
    URZ_GameSettingRegistry* Registry = MakeRegistry();
    auto* Suffix = Find<UGameSettingValueDiscreteDynamic>(Registry, TEXT("DeviceProfileSuffix"));
    ASSERT_NE(Suffix, nullptr);
    EXPECT_EQ(Registry->VideoSettings->GetChildSettings()[1]->GetChildSettings()[0], Suffix) << "first of its section";
    // This is the same text key that the GraphicsQualityPresets setting uses, so the two can be
    // told apart by dev name but not by label.
    EXPECT_EQ(Suffix->GetDisplayName().ToString(), TEXT("MENU_Settings_Option_QualityPresets"));
    EXPECT_EQ(Texts(Suffix->GetDiscreteOptions()), (TArray<FString>{TEXT("Steady"), TEXT("Smooth")})) << "120 Hz is more than the display has";
    EXPECT_EQ(Suffix->GetDiscreteOptionDefaultIndex(), 0);
    Suffix->SetDiscreteOptionByIndex(1);
    EXPECT_EQ(Local->GetDesiredDeviceProfileQualitySuffix(), TEXT("Fast"));
    EXPECT_EQ(Suffix->GetDiscreteOptionIndex(), 1);
    Suffix->ResetToDefault();
    EXPECT_EQ(Local->GetDesiredDeviceProfileQualitySuffix(), TEXT("Balanced"));

    // One usable entry: no choice, no setting.
    FPlatformMisc::SetFakeMaxRefreshRate(30);
    // At 30 Hz only Steady passes, with its minimum of 0. A new registry is needed because the
    // choice whether to add the setting is made when the tree is built.
    EXPECT_EQ(MakeRegistry()->FindSettingByDevName(FName(TEXT("DeviceProfileSuffix"))), nullptr);
}

TEST_F(FVideoSettingsTest, EachValueWritesTheLocalSettingsAndReadsThemBack)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry();
    using FRead = std::function<int64(const UTarnwickSettingsLocal&)>;
    struct FCase
    {
        const TCHAR* DevName;
        // Index is the position in the option list and Stored the value expected in the local
        // settings. The two differ when a list does not begin at 0: option 2 of global
        // illumination is level 3.
        int32 Index;
        FRead Read;
        int64 Stored;
    };
    // Reads the local settings directly and not through the setting under test, so an error made
    // the same way in its getter and its setter would still show.
    const FRead WindowMode = [](const UTarnwickSettingsLocal& L) { return int64(L.GetFullscreenMode()); };
    const FRead GlobalIllumination = [](const UTarnwickSettingsLocal& L) { return int64(L.GetGlobalIlluminationQuality()); };
    // The cases share one registry and one settings object, so each starts from what the former
    // ones left. That is why WindowMode goes to Windowed first and then back: both cases are real
    // changes whatever the start.
    const FCase Cases[] = {
        {TEXT("WindowMode"), 1, WindowMode, EWindowMode::Windowed},
        {TEXT("WindowMode"), 0, WindowMode, EWindowMode::WindowedFullscreen},
        {TEXT("VerticalSync"), 1, [](const UTarnwickSettingsLocal& L) { return int64(L.IsVSyncEnabled()); }, 1},
        {TEXT("CustomFrameRate"), 1, [](const UTarnwickSettingsLocal& L) { return int64(L.GetUseCustomFrameRateLimit()); }, 1},
        // Global illumination and view distance offer no level 0: their first option is level 1.
        {TEXT("GlobalIlluminationQuality"), 0, GlobalIllumination, 1},
        {TEXT("GlobalIlluminationQuality"), 2, GlobalIllumination, 3},
        {TEXT("Shadows"), 0, [](const UTarnwickSettingsLocal& L) { return int64(L.GetShadowQuality()); }, 0},
        {TEXT("TextureQuality"), 1, [](const UTarnwickSettingsLocal& L) { return int64(L.GetTextureQuality()); }, 1},
        {TEXT("VisualEffectQuality"), 2, [](const UTarnwickSettingsLocal& L) { return int64(L.ScalabilityQuality.EffectsQuality); }, 2},
        {TEXT("ReflectionQuality"), 3, [](const UTarnwickSettingsLocal& L) { return int64(L.GetReflectionQuality()); }, 3},
        {TEXT("PostProcessingQuality"), 0, [](const UTarnwickSettingsLocal& L) { return int64(L.ScalabilityQuality.PostProcessQuality); }, 0},
        {TEXT("ViewDistance"), 0, [](const UTarnwickSettingsLocal& L) { return int64(L.GetViewDistanceQuality()); }, 1},
        {TEXT("AntiAliasingQuality"), 1, [](const UTarnwickSettingsLocal& L) { return int64(L.GetAntiAliasingQuality()); }, 1},
        {TEXT("UpscalingMethod"), 0, [](const UTarnwickSettingsLocal& L) { return int64(L.GetUpscalingMode()); }, int64(ETarnwickUpscalingMode::FXAA)},
        {TEXT("UpscalingMethod"), 1, [](const UTarnwickSettingsLocal& L) { return int64(L.GetUpscalingMode()); }, int64(ETarnwickUpscalingMode::TAA)},
        {TEXT("UpscalingQuality"), 2, [](const UTarnwickSettingsLocal& L) { return int64(L.GetUpscalingQuality()); },
         int64(ETarnwickUpscalingQuality::Balanced)},
        {TEXT("DLSSFrameGeneration"), 1, [](const UTarnwickSettingsLocal& L) { return int64(L.IsDLSSFrameGenerationEnabled()); }, 1},
        {TEXT("RayTracing"), 0, [](const UTarnwickSettingsLocal& L) { return int64(L.IsRayTracingEnabled()); }, 0},
        {TEXT("RayTracingQuality"), 2, [](const UTarnwickSettingsLocal& L) { return int64(L.GetRayTracingQuality()); },
         int64(ETarnwickRayTracingQuality::High)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << TCHAR_TO_UTF8(Case.DevName) << " option " << Case.Index);
        UGameSettingValueDiscrete* Value = Find<UGameSettingValueDiscrete>(Registry, Case.DevName);
        ASSERT_NE(Value, nullptr);
        // Writing by index does not ask whether the setting is enabled. DLSSFrameGeneration is
        // always disabled in this environment, as a later test shows, yet its option 1 is stored.
        Value->SetDiscreteOptionByIndex(Case.Index);
        EXPECT_EQ(Case.Read(*Local), Case.Stored);
        EXPECT_EQ(Value->GetDiscreteOptionIndex(), Case.Index) << "read back through the getter";
    }
    // Values changed elsewhere show as they are.
    Local->SetShadowQuality(2);
    Local->SetFullscreenMode(EWindowMode::Windowed);
    Local->SetUpscalingMode(ETarnwickUpscalingMode::TSR);
    // These values were written past the registry. The index has to come from the local settings
    // at each call; one remembered from the loop above would still be 0 for Shadows and 1 for
    // UpscalingMethod.
    EXPECT_EQ(Find<UGameSettingValueDiscrete>(Registry, TEXT("Shadows"))->GetDiscreteOptionIndex(), 2);
    EXPECT_EQ(Find<UGameSettingValueDiscrete>(Registry, TEXT("WindowMode"))->GetDiscreteOptionIndex(), 1);
    EXPECT_EQ(Find<UGameSettingValueDiscrete>(Registry, TEXT("UpscalingMethod"))->GetDiscreteOptionIndex(), 2);
}

TEST_F(FVideoSettingsTest, OptionTextsAndDefaultsAreThoseOfEachList)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry();
    const TArray<FString> LowToEpic = {TEXT("MENU_Settings_Selection_Low"), TEXT("MENU_Settings_Selection_Medium"), TEXT("MENU_Settings_Selection_High"),
                                       TEXT("MENU_Settings_Selection_Epic")};
    const TArray<FString> OffOn = {TEXT("MENU_Settings_Selection_Off"), TEXT("MENU_Settings_Selection_On")};
    struct FCase
    {
        const TCHAR* DevName;
        TArray<FString> Options;
        // The position of the default within Options. INDEX_NONE means that the setting reports no
        // default option, which holds here for the window mode and the quality groups.
        int32 DefaultIndex;
    };
    // Lists of equal length need not have equal labels: Shadows has four options like the others
    // but calls its lowest one Off where LowToEpic says Low.
    const FCase Cases[] = {
        // Two window modes: exclusive fullscreen is never offered, the fullscreen label is windowed fullscreen.
        {TEXT("WindowMode"), {TEXT("MENU_Settings_Selection_WindowMode_Fullscreen"), TEXT("MENU_Settings_Selection_WindowMode_Windowed")}, INDEX_NONE},
        {TEXT("VerticalSync"), OffOn, 0},
        {TEXT("CustomFrameRate"), OffOn, 0},
        {TEXT("GlobalIlluminationQuality"), {TEXT("MENU_Settings_Selection_Medium"), TEXT("MENU_Settings_Selection_High"), TEXT("MENU_Settings_Selection_Epic")},
         INDEX_NONE},
        {TEXT("Shadows"),
         {TEXT("MENU_Settings_Selection_Off"), TEXT("MENU_Settings_Selection_Medium"), TEXT("MENU_Settings_Selection_High"), TEXT("MENU_Settings_Selection_Epic")},
         INDEX_NONE},
        {TEXT("TextureQuality"), LowToEpic, INDEX_NONE},
        {TEXT("VisualEffectQuality"), LowToEpic, INDEX_NONE},
        {TEXT("ReflectionQuality"), LowToEpic, INDEX_NONE},
        {TEXT("PostProcessingQuality"), LowToEpic, INDEX_NONE},
        {TEXT("ViewDistance"), {TEXT("MENU_Settings_Selection_Normal"), TEXT("MENU_Settings_Selection_Far"), TEXT("MENU_Settings_Selection_VeryFar")}, INDEX_NONE},
        {TEXT("AntiAliasingQuality"), LowToEpic, INDEX_NONE},
        // No DLSS plugin here: three methods, TSR by default.
        {TEXT("UpscalingMethod"),
         {TEXT("MENU_Settings_Selection_UpscalingMethod_FXAA"), TEXT("MENU_Settings_Selection_UpscalingMethod_TAA"),
          TEXT("MENU_Settings_Selection_UpscalingMethod_TSR")},
         2},
        {TEXT("UpscalingQuality"),
         {TEXT("MENU_Settings_Selection_UpscalingQuality_UltraQuality"), TEXT("MENU_Settings_Selection_UpscalingQuality_Quality"),
          TEXT("MENU_Settings_Selection_UpscalingQuality_Balanced"), TEXT("MENU_Settings_Selection_UpscalingQuality_Performance")},
         1},
        {TEXT("DLSSFrameGeneration"), OffOn, 0},
        {TEXT("RayTracing"), OffOn, 1},
        {TEXT("RayTracingQuality"), LowToEpic, 1},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.DevName));
        const UGameSettingValueDiscrete* Value = Find<UGameSettingValueDiscrete>(Registry, Case.DevName);
        ASSERT_NE(Value, nullptr);
        EXPECT_EQ(Texts(Value->GetDiscreteOptions()), Case.Options);
        EXPECT_EQ(Value->GetDiscreteOptionDefaultIndex(), Case.DefaultIndex);
    }

    // With the DLSS plugin's variable there when the tree is built, DLSS is offered too.
    IConsoleVariable* DLSS = IConsoleManager::Get().RegisterConsoleVariable(TEXT("r.NGX.DLSS.Enable"), 0, TEXT("test"));
    // The variable has to exist while the tree is built, since that is when the list is put
    // together. The options are copied, so they stay usable after the variable is gone.
    const TArray<FText> WithDLSS = Find<UGameSettingValueDiscrete>(MakeRegistry(), TEXT("UpscalingMethod"))->GetDiscreteOptions();
    // Unregistered before the checks, because a failing assertion leaves the test at once and
    // would otherwise leave the variable behind, offering DLSS to every later test in the program.
    // False also drops its state instead of keeping it for a new registration.
    IConsoleManager::Get().UnregisterConsoleObject(DLSS, false);
    ASSERT_EQ(WithDLSS.Num(), 4);
    EXPECT_EQ(WithDLSS[3].ToString(), TEXT("MENU_Settings_Selection_UpscalingMethod_DLSS"));
}

TEST_F(FVideoSettingsTest, TheFrameRateSliderMovesInStepsOfFiveBetween30And240)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry();
    auto* Limit = Find<UGameSettingValueScalarDynamic>(Registry, TEXT("FrameRateLimit_Always"));
    ASSERT_NE(Limit, nullptr);
    EXPECT_DOUBLE_EQ(Limit->GetSourceMinimum(), 30.0);
    EXPECT_DOUBLE_EQ(Limit->GetSourceMaximum(), 240.0);
    EXPECT_DOUBLE_EQ(Limit->GetSourceStep(), 5.0);
    ASSERT_TRUE(Limit->GetDefaultValue().IsSet());
    // The default is compared with the class default object and not with Local, whose value a
    // settings file or an earlier change could have moved.
    EXPECT_DOUBLE_EQ(*Limit->GetDefaultValue(), GetDefault<UTarnwickSettingsLocal>()->GetFrameRateLimit_Always());
    // Values are first held within 30 to 240 and then set to the nearest step of 5. 93 lies 12.6
    // steps above 30 and becomes step 13, which is 95; 144 lies 22.8 steps above and becomes 145;
    // 10 and 300 end at the limits.
    const std::pair<double, double> Cases[] = {{90.0, 90.0}, {93.0, 95.0}, {10.0, 30.0}, {300.0, 240.0}, {144.0, 145.0}};
    for (const auto& [Written, Stored] : Cases)
    {
        Limit->SetValue(Written);
        EXPECT_FLOAT_EQ(Local->GetFrameRateLimit_Always(), Stored) << Written;
    }
    // The slider still has the last value of the loop, 144 stored as 145, and shows it without
    // decimals.
    EXPECT_EQ(Limit->GetFormattedText().ToString(), TEXT("145"));
}

TEST_F(FVideoSettingsTest, PlatformConditionsHideTheSettingsThePlatformCannotOffer)
{
    struct FCase
    {
        const char* Name;
        bool bWindowedTrait;
        ERZ_FramePacingMode Pacing;
        bool bBenchmark;
        // Holds the settings this case hides, with the one reason expected for each. A watched
        // setting missing from the map must be visible, so an empty map expects every watched
        // setting to be shown.
        TMap<FString, FString> Killed;  // dev name: the developer reason
    };
    const FString WindowModeReason = TEXT("Platform does not support window mode");
    // The numbers in the pacing reasons are the modes: 0 is desktop, 1 console and 2 mobile. The
    // two frame rate settings need mode 0 and vanish with both others, while the presets vanish
    // with console pacing alone.
    const FCase Cases[] = {
        {"a desktop with windows and the benchmark (control)", true, ERZ_FramePacingMode::DesktopStyle, true, {}},
        {"no windowed mode", false, ERZ_FramePacingMode::DesktopStyle, true, {{TEXT("WindowMode"), WindowModeReason}, {TEXT("Resolution"), WindowModeReason}}},
        {"console pacing",
         true,
         ERZ_FramePacingMode::ConsoleStyle,
         true,
         {{TEXT("CustomFrameRate"), TEXT("Frame pacing mode 1 didn't match requirement 0")},
          {TEXT("FrameRateLimit_Always"), TEXT("Frame pacing mode 1 didn't match requirement 0")},
          {TEXT("GraphicsQualityPresets"), TEXT("Frame pacing mode 1 didn't match requirement 1")}}},
        {"mobile pacing keeps the presets",
         true,
         ERZ_FramePacingMode::MobileStyle,
         true,
         {{TEXT("CustomFrameRate"), TEXT("Frame pacing mode 2 didn't match requirement 0")},
          {TEXT("FrameRateLimit_Always"), TEXT("Frame pacing mode 2 didn't match requirement 0")}}},
        {"no benchmark", true, ERZ_FramePacingMode::DesktopStyle, false, {{TEXT("AutoSetQuality"), TEXT("Auto quality not supported")}}},
    };
    // Some of these, such as VerticalSync and Shadows, are hidden by no case. They are watched to
    // show that a condition does not hide more than it should.
    const TCHAR* const Watched[] = {TEXT("WindowMode"), TEXT("Resolution"), TEXT("CustomFrameRate"), TEXT("FrameRateLimit_Always"),
                                    TEXT("AutoSetQuality"), TEXT("GraphicsQualityPresets"), TEXT("VerticalSync"), TEXT("GammaCalibration"),
                                    TEXT("RayTracing"), TEXT("Shadows")};
    // A copy and not a reference, because the loop changes the live container.
    const FGameplayTagContainer Traits = UCommonInputPlatformSettings::Get()->PlatformTraits;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FGameplayTagContainer& Now = UCommonInputPlatformSettings::Get()->PlatformTraits;
        // Starts each case from the full traits again. The second case removes the windowed mode
        // tag, and without this line the cases after it would hide WindowMode and Resolution too.
        Now = Traits;
        if (!Case.bWindowedTrait) Now.RemoveTag(TarnwickGameplayTags::Platform_Trait_SupportsWindowedMode);
        Pacing().FramePacingMode = Case.Pacing;
        Rendering().bSupportsAutomaticVideoQualityBenchmark = Case.bBenchmark;
        // Made after the platform has been set for this case, so that the conditions meet the new
        // state.
        URZ_GameSettingRegistry* Registry = MakeRegistry();
        for (const TCHAR* Name : Watched)
        {
            SCOPED_TRACE(TCHAR_TO_UTF8(Name));
            const FGameSettingEditableState State = Find<UGameSetting>(Registry, Name)->GetEditState();
            const FString* Reason = Case.Killed.Find(Name);
            EXPECT_EQ(State.IsVisible(), Reason == nullptr);
            // The list must match exactly: one reason for a hidden setting, none for a visible
            // one. A second condition that also hid the setting would fail here.
            EXPECT_EQ(State.HiddenReasons, Reason ? TArray<FString>{*Reason} : TArray<FString>{});
        }
    }
}

TEST_F(FVideoSettingsTest, SettingsAreDisabledByTheCurrentValueOfTheSettingTheyFollow)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry();
    // Looks the setting up and reads its state anew at each call, so the result belongs to the
    // leader's value at that moment.
    auto Reasons_ = [&](const TCHAR* DevName) { return Reasons(Find<UGameSetting>(Registry, DevName)->GetEditState()); };
    struct FCase
    {
        const char* Name;
        const TCHAR* Leader;
        int32 LeaderIndex;
        const TCHAR* Follower;
        const TCHAR* Warning;  // nullptr: enabled
    };
    // For each leader the list has values that disable the follower and one that enables it again,
    // in that order. The last case of a group therefore shows that the warning is taken back and
    // not just added.
    const FCase Cases[] = {
        {"windowed fullscreen", TEXT("WindowMode"), 0, TEXT("Resolution"), TEXT("MENU_Settings_Option_Warning_Fullscreen")},
        {"windowed", TEXT("WindowMode"), 1, TEXT("Resolution"), nullptr},
        {"no custom frame rate", TEXT("CustomFrameRate"), 0, TEXT("FrameRateLimit_Always"), TEXT("MENU_Settings_Option_FrameRateLimit_Warning")},
        {"a custom frame rate", TEXT("CustomFrameRate"), 1, TEXT("FrameRateLimit_Always"), nullptr},
        {"FXAA", TEXT("UpscalingMethod"), 0, TEXT("UpscalingQuality"), TEXT("MENU_Settings_Option_UpscalingQuality_Warning")},
        {"TAA", TEXT("UpscalingMethod"), 1, TEXT("UpscalingQuality"), TEXT("MENU_Settings_Option_UpscalingQuality_Warning")},
        {"TSR", TEXT("UpscalingMethod"), 2, TEXT("UpscalingQuality"), nullptr},
        {"ray tracing off", TEXT("RayTracing"), 0, TEXT("RayTracingQuality"), TEXT("MENU_Settings_Option_RayTracingQuality_Warning")},
        {"ray tracing on", TEXT("RayTracing"), 1, TEXT("RayTracingQuality"), nullptr},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UGameSetting* Follower = Find<UGameSetting>(Registry, Case.Follower);
        int32 EditStateNotices = 0;
        // The handle is kept for the removal below. The lambda holds a reference to a counter that
        // ends with this pass of the loop, while the follower stays for later passes and would
        // call it again.
        const FDelegateHandle Listening = Follower->OnSettingEditConditionChangedEvent.AddLambda([&](UGameSetting*) { ++EditStateNotices; });
        Find<UGameSettingValueDiscrete>(Registry, Case.Leader)->SetDiscreteOptionByIndex(Case.LeaderIndex);
        Follower->OnSettingEditConditionChangedEvent.Remove(Listening);
        // At least one notice is asked for and not exactly one, as gathering the state again more
        // than once does no harm to the result.
        EXPECT_GE(EditStateNotices, 1) << "the follower is told to gather its state again";
        EXPECT_EQ(Reasons_(Case.Follower), Case.Warning ? TArray<FString>{Case.Warning} : TArray<FString>{});
        // A setting that follows another is disabled but stays in the list, unlike those which a
        // platform condition hides.
        EXPECT_TRUE(Follower->GetEditState().IsVisible());
    }
    // The frame generation library reports no support here: always disabled.
    EXPECT_EQ(Reasons_(TEXT("DLSSFrameGeneration")), TArray<FString>{TEXT("MENU_Settings_Option_DLSSFrameGeneration_Warning")});
}

TEST_F(FVideoSettingsTest, TheAdvancedOptionsAreThePrimaryPlayersOnly)
{
    // Both registries work on the same local settings of the machine. What differs is the player
    // each was made for, so a difference in the edit state comes from the player.
    URZ_GameSettingRegistry* PrimaryRegistry = MakeRegistry(Primary);
    URZ_GameSettingRegistry* SecondRegistry = MakeRegistry(Second);
    // TSR and ray tracing are switched on so that the conditions on UpscalingQuality and
    // RayTracingQuality are met. Otherwise their own warnings would join the list, and the primary
    // player would find them disabled too.
    Local->SetUpscalingMode(ETarnwickUpscalingMode::TSR);
    Local->SetRayTracingEnabled(true);
    for (const TCHAR* Name : {TEXT("UpscalingMethod"), TEXT("AntiAliasingQuality"), TEXT("UpscalingQuality"), TEXT("RayTracingQuality")})
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Name));
        EXPECT_TRUE(Find<UGameSetting>(PrimaryRegistry, Name)->GetEditState().IsEnabled());
        EXPECT_EQ(Reasons(Find<UGameSetting>(SecondRegistry, Name)->GetEditState()), TArray<FString>{PrimaryPlayerReason});
    }
    // Asks whether the reason is contained and not whether it is the only one, because the missing
    // support for frame generation adds another for every player.
    EXPECT_TRUE(Reasons(Find<UGameSetting>(SecondRegistry, TEXT("DLSSFrameGeneration"))->GetEditState()).Contains(PrimaryPlayerReason));
    // The display and quality settings and the ray-tracing switch are anyone's.
    for (const TCHAR* Name : {TEXT("WindowMode"), TEXT("VerticalSync"), TEXT("Shadows"), TEXT("GraphicsQualityPresets"), TEXT("RayTracing")})
    {
        EXPECT_EQ(Reasons(Find<UGameSetting>(SecondRegistry, Name)->GetEditState()), TArray<FString>{}) << TCHAR_TO_UTF8(Name);
    }
}

TEST_F(FVideoSettingsTest, ChangingTheWindowModeSwitchesTheResolutionListToTheClosestSize)
{
    // Mode and size are set before the registry is made, so that the resolution list starts in
    // windowed fullscreen with the size of the display as its one entry.
    Local->SetFullscreenMode(EWindowMode::WindowedFullscreen);
    Local->SetScreenResolution(FIntPoint(1920, 1080));
    URZ_GameSettingRegistry* Registry = MakeRegistry();
    auto* WindowMode = Find<UGameSettingValueDiscrete>(Registry, TEXT("WindowMode"));
    auto* Resolution = Find<URZ_SettingValueDiscrete_Resolution>(Registry, TEXT("Resolution"));
    ASSERT_TRUE(WindowMode && Resolution);
    EXPECT_EQ(Texts(Resolution->GetDiscreteOptions()), TArray<FString>{TEXT("1920 x 1080")});

    WindowMode->SetDiscreteOptionByIndex(1);
    EXPECT_EQ(Local->GetFullscreenMode(), EWindowMode::Windowed);
    // The change of mode replaces the list without any call on Resolution by the test. 1920 x 1080
    // is no window size here, so the stored resolution moves too, to the nearest one, 1680 x 1050.
    EXPECT_EQ(Resolution->GetDiscreteOptions().Num(), 6) << "the window sizes below the display's";
    EXPECT_EQ(Local->GetScreenResolution(), FIntPoint(1680, 1050)) << "the window size closest to the display's";

    // Picks the smallest size offered so that the way back can be told apart: returning to
    // fullscreen must not keep 1280 x 720, which that list does not have, but take the size of the
    // display.
    Resolution->SetDiscreteOptionByIndex(0);
    EXPECT_EQ(Local->GetScreenResolution(), FIntPoint(1280, 720));
    WindowMode->SetDiscreteOptionByIndex(0);
    EXPECT_EQ(Texts(Resolution->GetDiscreteOptions()), TArray<FString>{TEXT("1920 x 1080")});
    EXPECT_EQ(Local->GetScreenResolution(), FIntPoint(1920, 1080));
}

TEST_F(FVideoSettingsTest, ThePresetAndItsGroupsFollowEachOther)
{
    // Puts all groups at level 3, so the preset starts at a real level, index 3, and not at
    // Custom.
    Local->SetOverallScalabilityLevel(3);
    URZ_GameSettingRegistry* Registry = MakeRegistry();
    auto* Preset = Find<URZ_SettingValueDiscrete_OverallQuality>(Registry, TEXT("GraphicsQualityPresets"));
    ASSERT_NE(Preset, nullptr);
    // Maps a dev name to the reasons heard for it, in order of arrival, so that both a missing and
    // a repeated notice show up in the comparison.
    TMap<FString, TArray<EGameSettingChangeReason>> Heard;
    TArray<UGameSettingValueDiscrete*> Groups;
    // Groups keeps the order of QualityGroupNames, so one index serves for the names, the settings
    // and the expected values below.
    for (const FString& Name : QualityGroupNames)
    {
        UGameSettingValueDiscrete* Group = Find<UGameSettingValueDiscrete>(Registry, Name);
        ASSERT_NE(Group, nullptr);
        Groups.Add(Group);
    }
    TArray<UGameSettingValueDiscrete*> Watched = Groups;
    Watched.Add(Preset);
    for (UGameSettingValueDiscrete* Setting : Watched)
    {
        Setting->OnSettingChangedEvent.AddLambda([&Heard](UGameSetting* Changed, EGameSettingChangeReason Reason) {
            Heard.FindOrAdd(Changed->GetDevName().ToString()).Add(Reason);
        });
    }
    EXPECT_EQ(Preset->GetDiscreteOptionIndex(), 3);

    // One group changed: the preset looks again and shows Custom.
    Groups[1]->SetDiscreteOptionByIndex(0);
    EXPECT_EQ(Local->GetShadowQuality(), 0);
    // Custom comes after the four levels, at index 4. With Shadows at 0 and the other groups still
    // at 3 no single level fits, so the preset must show it.
    EXPECT_EQ(Preset->GetDiscreteOptionIndex(), 4);
    EXPECT_EQ(Texts(Preset->GetDiscreteOptions()).Last(), TEXT("MENU_Settings_Selection_Custom"));
    // The preset reports DependencyChanged and not Change, since its shown value followed a group
    // and was not chosen by the player.
    EXPECT_EQ(Heard.FindRef(TEXT("GraphicsQualityPresets")), TArray<EGameSettingChangeReason>{EGameSettingChangeReason::DependencyChanged});

    // A preset chosen: every group reads the new level once.
    Heard.Reset();
    // Choosing High writes level 2 to the groups. The record was emptied just before, so that the
    // reasons from the Shadows change do not mix with those of this step.
    Preset->SetDiscreteOptionByIndex(2);
    // In the order of QualityGroupNames. Where the options start at level 1, level 2 stands at
    // index 2 - 1 = 1; the lists that start at level 0 have it at index 2.
    const int32 GroupIndexAtHigh[] = {1, 2, 2, 2, 2, 2, 1};  // global illumination and view distance start at level 1
    for (int32 Index = 0; Index < Groups.Num(); ++Index)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(*QualityGroupNames[Index]));
        EXPECT_EQ(Groups[Index]->GetDiscreteOptionIndex(), GroupIndexAtHigh[Index]);
        // FindRef gives an empty array for a name that was never heard, so a group that stayed
        // silent fails here as well as one that was told twice.
        EXPECT_EQ(Heard.FindRef(QualityGroupNames[Index]), TArray<EGameSettingChangeReason>{EGameSettingChangeReason::DependencyChanged});
    }
    // The groups tell of their change while the preset is being set. If the preset answered them
    // as it does in the step above, a DependencyChanged would follow its own Change here.
    EXPECT_EQ(Heard.FindRef(TEXT("GraphicsQualityPresets")), TArray<EGameSettingChangeReason>{EGameSettingChangeReason::Change}) << "no echo";
    EXPECT_EQ(Preset->GetDiscreteOptionIndex(), 2);
}

TEST_F(FVideoSettingsTest, AutoQualitySetsTheLevelsAtOnceButTheFileOnlyOnApply)
{
    // Level 0 is saved first to give the file a known content. Without this the later check for
    // the old shadow level could not tell an unsaved change from a file never written.
    Local->SetOverallScalabilityLevel(0);
    Local->SaveSettings();
    URZ_GameSettingRegistry* Registry = MakeRegistry();
    auto* AutoQuality = Find<UGameSettingAction>(Registry, TEXT("AutoSetQuality"));
    auto* Preset = Find<UGameSettingValueDiscrete>(Registry, TEXT("GraphicsQualityPresets"));
    ASSERT_TRUE(AutoQuality && Preset);
    EXPECT_EQ(AutoQuality->GetActionText().ToString(), TEXT("MENU_Settings_Action_AutoSetQuality"));
    EXPECT_TRUE(AutoQuality->ShowsAsButton());
    // Tells the screen that running the action leaves something to save, although an action has no
    // value that could be compared.
    EXPECT_TRUE(AutoQuality->DoesActionDirtySettings());
    TArray<EGameSettingChangeReason> ActionChanges;
    AutoQuality->OnSettingChangedEvent.AddLambda([&](UGameSetting*, EGameSettingChangeReason Reason) { ActionChanges.Add(Reason); });
    // Counts what the preset hears, as the action changes the groups behind it: it must be told
    // exactly once, however many groups get a new level.
    int32 PresetChanges = 0;
    Preset->OnSettingChangedEvent.AddLambda([&](UGameSetting*, EGameSettingChangeReason) { ++PresetChanges; });

    AutoQuality->ExecuteAction();
    EXPECT_EQ(ActionChanges, TArray<EGameSettingChangeReason>{EGameSettingChangeReason::Change}) << "the screen counts it as a change";
    EXPECT_EQ(PresetChanges, 1);
    // The benchmark rates this machine Epic, capped at High.
    EXPECT_EQ(Local->GetShadowQuality(), 2);
    EXPECT_EQ(Preset->GetDiscreteOptionIndex(), 2);
    // The settings in memory are at level 2 already while the file still has the 0 saved at the
    // start. Leaving the screen without applying would therefore lose nothing in the file.
    EXPECT_TRUE(SettingsFileText().Contains(TEXT("sg.ShadowQuality=0"))) << "not saved yet";

    // Saving through the registry is what takes the new levels to the file.
    Registry->SaveChanges();
    EXPECT_TRUE(SettingsFileText().Contains(TEXT("sg.ShadowQuality=2")));
}

TEST_F(FVideoSettingsTest, GammaCalibrationAsksForTheCalibrationWithoutDirtyingTheSettings)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry();
    auto* Gamma = Find<UGameSettingAction>(Registry, TEXT("GammaCalibration"));
    ASSERT_NE(Gamma, nullptr);
    EXPECT_EQ(Gamma->GetActionText().ToString(), TEXT("MENU_Settings_Action_GammaCalibration"));
    EXPECT_TRUE(Gamma->ShowsAsButton());
    // The calibration is only asked for here and changes no value, so the screen must not take it
    // for something to save; accordingly no change event is expected further down.
    EXPECT_FALSE(Gamma->DoesActionDirtySettings());
    EXPECT_EQ(Gamma->GetEditConditionCount(), 0);
    UTwGammaCalibrationListener* Listener = NewObject<UTwGammaCalibrationListener>();
    // A dynamic delegate holds its listener weakly. The root reference keeps garbage collection
    // from taking the object while the test still reads its counter.
    Listener->AddToRoot();
    Local->OnGammaCalibrationRequested.AddDynamic(Listener, &UTwGammaCalibrationListener::Heard);
    int32 Changes = 0;
    Gamma->OnSettingChangedEvent.AddLambda([&](UGameSetting*, EGameSettingChangeReason) { ++Changes; });

    // Run twice to show that every run sends a request; an action that fired only once would leave
    // the count at 1.
    Gamma->ExecuteAction();
    Gamma->ExecuteAction();
    EXPECT_EQ(Listener->Requests, 2);
    EXPECT_EQ(Changes, 0);
    // Unbound before the root reference goes, so that the local settings keep no binding to an
    // object that may be collected afterwards.
    Local->OnGammaCalibrationRequested.RemoveDynamic(Listener, &UTwGammaCalibrationListener::Heard);
    Listener->RemoveFromRoot();
}
}
