// The registry's audio and gamma collections: where they stand in the tree, their values written
// to and read from the machine's local settings (and the player's shared ones for background audio),
// the percent and two-decimal texts, the defaults, and the edit conditions (primary player, the
// background-audio trait, headphone mode that cannot be changed).

#include "CommonInputPlatformSettings.h"
#include "Engine/Engine.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameSettingCollection.h"
#include "GameSettingValueDiscreteDynamic.h"
#include "GameSettingValueScalar.h"
#include "HAL/IConsoleManager.h"
#include "Misc/ConfigCacheIni.h"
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

#include <memory>
#include <string>
#include <unistd.h>

namespace TwAudioGammaTests
{
using SettingsTest::DevNames;
using SettingsTest::Find;

// The process id in the name gives test processes that run at the same time prefixes of their own.
std::string SavedPrefix()
{
    return "tw-audio-gamma-settings-" + std::to_string(getpid());
}

// Dev names of the seven audio values, as the registry uses them. The table test also appends them
// to a key prefix, so an entry has to match both the dev name and the text key. DisplayGamma is
// left out because the second player may change it, so the tests handle it on its own.
const TCHAR* const AudioValueNames[] = {TEXT("OverallVolume"), TEXT("MusicVolume"),   TEXT("AmbientVolume"),
                                        TEXT("SoundEffectsVolume"), TEXT("BackgroundAudio"), TEXT("HeadphoneMode"),
                                        TEXT("HDRAudioMode")};

// A running game in a saved-data folder of its own with a primary and a second player; the platform's
// traits and the binaural variable are put back after each test.
class FAudioGammaSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Passing true also drops the cached copy of the user settings file, so the next read
        // loads it afresh instead of returning what an earlier test left in memory.
        GConfig->Flush(true, GGameUserSettingsIni);
        // Copied before the tag below is added, so the copy holds the traits without it.
        TraitsBefore = UCommonInputPlatformSettings::Get()->PlatformTraits;
        UCommonInputPlatformSettings::Get()->PlatformTraits.AddTag(TarnwickGameplayTags::Platform_Trait_SupportsBackgroundAudio);
        // Value and priority are taken before the engine loop starts, so TearDown returns to the
        // state from before start-up. If the variable is not registered, nothing is kept and
        // TearDown skips it too.
        if (IConsoleVariable* Binaural = Binaural_()) BinauralBefore = {Binaural->GetString(), Binaural->GetSetBy()};
        Loop = std::make_unique<FEngineLoop>();
        // A fatal failure ends SetUp here. GoogleTest then skips the test body but still calls
        // TearDown.
        ASSERT_TRUE(Loop->Init(FEngineLoop::FInitParams()));
        Local = UTarnwickSettingsLocal::Get();
        ASSERT_NE(Local, nullptr);
        // The player added first, with controller id 0, is the one the tests treat as primary.
        Primary = AddPlayer(0);
        Second = AddPlayer(1);
        ASSERT_NE(Primary, nullptr);
        ASSERT_NE(Second, nullptr);
    }
    void TearDown() override
    {
        // The loop goes down first, so nothing it writes while closing can undo the restored
        // config cache, traits and variable that follow.
        Loop->Exit();
        Loop.reset();
        GConfig->Flush(true, GGameUserSettingsIni);
        UCommonInputPlatformSettings::Get()->PlatformTraits = TraitsBefore;
        if (IConsoleVariable* Binaural = Binaural_())
        {
            // A console variable ignores a write whose priority is below that of its last setter.
            // After a test has pinned it with ECVF_SetByConsole, a plain Set at constructor
            // priority would be dropped, so the priority bits are lowered to the constructor level
            // first. The other flags are kept.
            Binaural->SetFlags((Binaural->GetFlags() & ~ECVF_SetByMask) | ECVF_SetByConstructor);
            Binaural->Set(*BinauralBefore.Value, BinauralBefore.SetBy);
        }
    }
    // Gives null when the variable is not registered. SetUp and TearDown step over that case,
    // while the platform rules test asserts on it.
    static IConsoleVariable* Binaural_() { return IConsoleManager::Get().FindConsoleVariable(TEXT("au.DisableBinauralSpatialization")); }

    ULocalPlayer* AddPlayer(int32 ControllerId) { return SettingsTest::AddPlayer(Loop->GetGameInstance(), ControllerId); }
    // Initialize builds the setting tree for one player, and class defaults are read at that
    // moment. A test that depends on defaults, traits or the variable's priority therefore
    // arranges them before calling this.
    URZ_GameSettingRegistry* MakeRegistry(ULocalPlayer* Player)
    {
        URZ_GameSettingRegistry* Registry = NewObject<URZ_GameSettingRegistry>(GetTransientPackage());
        Registry->Initialize(Player);
        return Registry;
    }

    // The text and the priority belong together: writing the value back without its old priority
    // would change which later writes the variable accepts.
    struct FKeptVariable
    {
        FString Value;
        EConsoleVariableFlags SetBy = ECVF_SetByConstructor;
    };

    // Declared before Loop, so the folder is made first and destroyed last, and the engine loop
    // never outlives it.
    FTempSavedFolder Saved{SavedPrefix().c_str()};
    std::unique_ptr<FEngineLoop> Loop;
    // This pointer and the two players below are borrowed, not owned. They are set in SetUp and
    // not used once TearDown has ended the loop.
    UTarnwickSettingsLocal* Local = nullptr;
    ULocalPlayer* Primary = nullptr;
    ULocalPlayer* Second = nullptr;
    // Also the starting point from which each case of the platform rules test builds its traits.
    FGameplayTagContainer TraitsBefore;
    FKeptVariable BinauralBefore;
};

TEST_F(FAudioGammaSettingsTest, GammaAndAudioFollowAccessibilityAndPrecedeMouseAndKeyboardWithTheirSettingsInOrder)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);
    // Top and Names run in parallel, so an index found by name can be used to fetch the setting
    // itself.
    TArray<UGameSetting*> Top;
    for (UGameSetting* Setting : Registry->GetTopLevelSettings()) Top.Add(Setting);
    const TArray<FString> Names = DevNames(Top);
    const int32 Accessibility = Names.IndexOfByKey(TEXT("AccessibilityCollection"));
    const int32 Gamma = Names.IndexOfByKey(TEXT("GammaCollection"));
    const int32 Audio = Names.IndexOfByKey(TEXT("AudioCollection"));
    const int32 Controls = Names.IndexOfByKey(TEXT("MouseAndKeyboardCollection"));
    // Gamma and Audio index Top below, so a missing collection has to stop the test here;
    // INDEX_NONE is -1.
    ASSERT_NE(Gamma, INDEX_NONE);
    ASSERT_NE(Audio, INDEX_NONE);
    EXPECT_LT(Accessibility, Gamma);
    // Gamma, audio and controls must be direct neighbours: with gamma at 3, audio is at 4 and
    // controls at 5. Accessibility only has to come somewhere before them.
    EXPECT_EQ(Audio, Gamma + 1);
    EXPECT_EQ(Controls, Audio + 1);
    // Compares pointers: the registry's own members must refer to the very objects that stand in
    // the tree.
    EXPECT_EQ(Registry->GammaSettings.Get(), Top[Gamma]);
    EXPECT_EQ(Registry->AudioSettings.Get(), Top[Audio]);

    EXPECT_EQ(DevNames(Registry->GammaSettings->GetChildSettings()), TArray<FString>({TEXT("DisplayGamma")}));
    const TArray<UGameSetting*> Sections = Registry->AudioSettings->GetChildSettings();
    EXPECT_EQ(DevNames(Sections), TArray<FString>({TEXT("VolumeCollection"), TEXT("AudioSettingsCollection")}));
    ASSERT_EQ(Sections.Num(), 2);
    EXPECT_EQ(DevNames(Sections[0]->GetChildSettings()),
              TArray<FString>({TEXT("OverallVolume"), TEXT("MusicVolume"), TEXT("AmbientVolume"), TEXT("SoundEffectsVolume")}));
    EXPECT_EQ(DevNames(Sections[1]->GetChildSettings()), TArray<FString>({TEXT("BackgroundAudio"), TEXT("HeadphoneMode"), TEXT("HDRAudioMode")}));
}

TEST_F(FAudioGammaSettingsTest, SlidersWriteTheLocalSettingsAndShowPercentOrTwoDecimals)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);
    struct FCase
    {
        const TCHAR* DevName;
        double Written;
        // A getter of the settings object, so the check reads where the value is stored and not
        // what the slider reports.
        float (UTarnwickSettingsLocal::*Read)() const;
        double Stored;
        const TCHAR* Shown;
    };
    // The middle gamma rows show both rules. 2.33 is 0.02 from 2.35 and 0.03 from 2.30, so it
    // snaps to 2.35. 3.0 and 1.0 lie outside the range and stop at its ends, 2.6 and 1.8.
    const FCase Cases[] = {
        {TEXT("OverallVolume"), 0.5, &UTarnwickSettingsLocal::GetOverallVolume, 0.5, TEXT("50%")},
        {TEXT("MusicVolume"), 0.0, &UTarnwickSettingsLocal::GetMusicVolume, 0.0, TEXT("0%")},
        {TEXT("AmbientVolume"), 0.25, &UTarnwickSettingsLocal::GetAmbientVolume, 0.25, TEXT("25%")},
        {TEXT("SoundEffectsVolume"), 1.0, &UTarnwickSettingsLocal::GetSoundFXVolume, 1.0, TEXT("100%")},
        {TEXT("DisplayGamma"), 2.0, &UTarnwickSettingsLocal::GetDisplayGamma, 2.0, TEXT("2.00")},
        // Kept in 1.8 to 2.6 and snapped to steps of 0.05.
        {TEXT("DisplayGamma"), 2.33, &UTarnwickSettingsLocal::GetDisplayGamma, 2.35, TEXT("2.35")},
        {TEXT("DisplayGamma"), 3.0, &UTarnwickSettingsLocal::GetDisplayGamma, 2.6, TEXT("2.60")},
        {TEXT("DisplayGamma"), 1.0, &UTarnwickSettingsLocal::GetDisplayGamma, 1.8, TEXT("1.80")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << TCHAR_TO_UTF8(Case.DevName) << " " << Case.Written);
        UGameSettingValueScalarDynamic* Slider = Find<UGameSettingValueScalarDynamic>(Registry, Case.DevName);
        ASSERT_NE(Slider, nullptr);
        Slider->SetValue(Case.Written);
        // The settings hold floats while the table holds doubles, and a value such as 2.35 is
        // exact in neither, hence the small tolerance.
        EXPECT_NEAR((Local->*Case.Read)(), Case.Stored, 1e-5);
        EXPECT_EQ(Slider->GetFormattedText().ToString(), Case.Shown);
    }
    // The percent text rounds: 0.004 shows as none.
    Local->SetOverallVolume(0.004f);
    // The value went straight to the settings object, past the slider, so the text must follow the
    // object's current value. 0.004 is 0.4 percent, which rounds to 0.
    EXPECT_EQ(Find<UGameSettingValueScalarDynamic>(Registry, TEXT("OverallVolume"))->GetFormattedText().ToString(), TEXT("0%"));
    EXPECT_DOUBLE_EQ(Find<UGameSettingValueScalarDynamic>(Registry, TEXT("DisplayGamma"))->GetSourceStep(), 0.05);
}

TEST_F(FAudioGammaSettingsTest, SwitchesAndBackgroundAudioWriteTheirObjectsAndResetToTheClassDefaults)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);
    // The cast is unchecked and relies on SettingsTest::AddPlayer creating players of this class.
    UTarnwickSettingsShared* Shared = static_cast<USettingsTestLocalPlayer*>(Primary)->GetSharedSettings();
    auto* Background = Find<UGameSettingValueDiscreteDynamic_Enum>(Registry, TEXT("BackgroundAudio"));
    auto* Headphones = Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, TEXT("HeadphoneMode"));
    auto* Hdr = Find<UGameSettingValueDiscreteDynamic_Bool>(Registry, TEXT("HDRAudioMode"));
    ASSERT_TRUE(Background && Headphones && Hdr);
    // Two options only: the enumeration's count is never offered.
    EXPECT_EQ(Background->GetDiscreteOptions().Num(), 2);

    Background->SetValue(ETarnwickAllowBackgroundAudioSetting::AllSounds);
    Headphones->SetValue(true);
    Hdr->SetValue(true);
    EXPECT_EQ(Shared->GetAllowAudioInBackgroundSetting(), ETarnwickAllowBackgroundAudioSetting::AllSounds);
    EXPECT_TRUE(Local->DesiredHeadphoneMode) << "the property itself, put in force on apply";
    // Nothing has been applied yet, so the mode in force is still off although the desired one is
    // on. HDR audio has no such second stage here: its getter reports the new value at once.
    EXPECT_FALSE(Local->IsHeadphoneModeEnabled());
    EXPECT_TRUE(Local->IsHDRAudioModeEnabled());
    Local->SetOverallVolume(0.3f);
    Local->SetDisplayGamma(2.5f);

    const UTarnwickSettingsLocal* LocalDefaults = GetDefault<UTarnwickSettingsLocal>();
    // All four volumes are reset, but only the overall one is compared below. The other three are
    // checked in the last test, which gives each a default of its own.
    for (const TCHAR* Name : AudioValueNames) Find<UGameSettingValue>(Registry, Name)->ResetToDefault();
    Find<UGameSettingValue>(Registry, TEXT("DisplayGamma"))->ResetToDefault();
    EXPECT_EQ(Shared->GetAllowAudioInBackgroundSetting(), GetDefault<UTarnwickSettingsShared>()->AllowAudioInBackground);
    // The desired mode goes back to the default object's mode in force, not to that object's own
    // desired value.
    EXPECT_EQ(Local->DesiredHeadphoneMode, LocalDefaults->IsHeadphoneModeEnabled());
    EXPECT_EQ(Local->IsHDRAudioModeEnabled(), LocalDefaults->IsHDRAudioModeEnabled());
    EXPECT_FLOAT_EQ(Local->GetOverallVolume(), LocalDefaults->GetOverallVolume());
    EXPECT_FLOAT_EQ(Local->GetDisplayGamma(), LocalDefaults->GetDisplayGamma());
}

TEST_F(FAudioGammaSettingsTest, TheSecondPlayerMayChangeNoAudioSettingButTheGamma)
{
    URZ_GameSettingRegistry* PrimaryRegistry = MakeRegistry(Primary);
    URZ_GameSettingRegistry* SecondRegistry = MakeRegistry(Second);
    for (const TCHAR* Name : AudioValueNames)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Name));
        EXPECT_TRUE(Find<UGameSetting>(PrimaryRegistry, Name)->GetEditState().IsEnabled());
        // The same setting in a tree built for the other player, so the player is the only
        // difference between the two results.
        const FGameSettingEditableState State = Find<UGameSetting>(SecondRegistry, Name)->GetEditState();
        EXPECT_FALSE(State.IsEnabled());
        // Guards the index below, and also proves that no further rule disables the setting for
        // this player.
        ASSERT_EQ(State.DisabledReasons.Num(), 1);
        EXPECT_EQ(State.DisabledReasons[0].ToString(), TEXT("Can only be changed by the primary player."));
    }
    UGameSetting* Gamma = Find<UGameSetting>(SecondRegistry, TEXT("DisplayGamma"));
    // Zero conditions, and not merely conditions that happen to pass, so no player or platform
    // rule can lock the gamma.
    EXPECT_EQ(Gamma->GetEditConditionCount(), 0);
    EXPECT_TRUE(Gamma->GetEditState().IsEnabled());
}

TEST_F(FAudioGammaSettingsTest, PlatformRulesHideBackgroundAudioAndHeadphoneMode)
{
    struct FCase
    {
        const char* Name;
        bool bBackgroundTrait;
        bool bBinauralByOS;
        bool bBinauralPinned;
        bool bBackgroundShown;
        bool bHeadphonesShown;
    };
    // Each case after the control changes exactly one input, so a hidden setting can be traced to
    // a single cause.
    const FCase Cases[] = {
        {"a platform with background audio and a free headphone mode (control)", true, false, false, true, true},
        {"no background-audio trait", false, false, false, false, true},
        {"binaural spatialisation left to the system", true, true, false, true, false},
        {"binaural variable set above the game's priority", true, false, true, true, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FGameplayTagContainer& Traits = UCommonInputPlatformSettings::Get()->PlatformTraits;
        // Starts from the traits as they were before SetUp, which drops the background-audio tag
        // SetUp added as well as the tags of the previous case. The second case depends on this.
        Traits = TraitsBefore;
        if (Case.bBackgroundTrait) Traits.AddTag(TarnwickGameplayTags::Platform_Trait_SupportsBackgroundAudio);
        if (Case.bBinauralByOS) Traits.AddTag(TarnwickGameplayTags::Platform_Trait_BinauralSettingControlledByOS);
        IConsoleVariable* Binaural = Binaural_();
        ASSERT_NE(Binaural, nullptr);
        // Clears the priority left by start-up or an earlier case; otherwise a lower-priority Set
        // would be ignored and the cases would depend on their order.
        Binaural->SetFlags((Binaural->GetFlags() & ~ECVF_SetByMask) | ECVF_SetByConstructor);
        // The value is the same in all cases and only the priority differs, so the pinned case
        // hides the setting because of who set the variable, not what it holds.
        Binaural->Set(*BinauralBefore.Value, Case.bBinauralPinned ? ECVF_SetByConsole : ECVF_SetByConstructor);

        URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);
        const FGameSettingEditableState Background = Find<UGameSetting>(Registry, TEXT("BackgroundAudio"))->GetEditState();
        const FGameSettingEditableState Headphones = Find<UGameSetting>(Registry, TEXT("HeadphoneMode"))->GetEditState();
        EXPECT_EQ(Background.IsVisible(), Case.bBackgroundShown);
        EXPECT_EQ(Headphones.IsVisible(), Case.bHeadphonesShown);
        const TArray<FString> NoReasons;
        // Comparing the whole list means a visible setting carries no reason at all and a hidden
        // one carries exactly this one.
        EXPECT_EQ(Background.HiddenReasons, Case.bBackgroundShown ? NoReasons : TArray<FString>({TEXT("Platform does not support background audio")}));
        EXPECT_EQ(Headphones.HiddenReasons,
                  Case.bHeadphonesShown ? NoReasons : TArray<FString>({TEXT("Binaural Spatialization option cannot be modified on this platform")}));
    }
}

// Each text is the settings table's text for the key the setting names, and the shipped table holds
// one for every key (a text that reads as its key was not found).
TEST_F(FAudioGammaSettingsTest, TheAudioTreeTakesItsNamesDescriptionsAndOptionsFromTheSettingsTableKeys)
{
    URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);
    ASSERT_NE(Registry->AudioSettings.Get(), nullptr);
    // The first check is needed because a missing entry reads as its own key: the setting and the
    // lookup would then both give the key, and the second check alone would pass.
    const auto ExpectKey = [Registry](const FText& Shown, const FString& Key) {
        const FString Text = Registry->GetSettingsText(Key).ToString();
        EXPECT_NE(Text, Key) << TCHAR_TO_UTF8(*Key) << " has no text in the shipped table";
        EXPECT_EQ(Shown.ToString(), Text) << TCHAR_TO_UTF8(*Key);
    };
    ExpectKey(Registry->AudioSettings->GetDisplayName(), TEXT("MENU_Settings_Tab_Audio"));
    const TArray<UGameSetting*> Sections = Registry->AudioSettings->GetChildSettings();
    ASSERT_EQ(Sections.Num(), 2);
    ExpectKey(Sections[0]->GetDisplayName(), TEXT("MENU_Settings_Section_Volume"));
    ExpectKey(Sections[1]->GetDisplayName(), TEXT("MENU_Settings_Section_AudioSettings"));
    for (const TCHAR* Name : AudioValueNames)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Name));
        const UGameSetting* Setting = Find<UGameSetting>(Registry, Name);
        ASSERT_NE(Setting, nullptr);
        // For OverallVolume this gives MENU_Settings_Option_OverallVolume, and the description key
        // adds _Description to that.
        const FString Key = FString(TEXT("MENU_Settings_Option_")) + Name;
        ExpectKey(Setting->GetDisplayName(), Key);
        ExpectKey(Setting->GetDescriptionRich(), Key + TEXT("_Description"));
        // Every name and description is a text of its own.
        EXPECT_NE(Setting->GetDisplayName().ToString(), Setting->GetDescriptionRich().ToString());
    }
    // A failed ASSERT inside this lambda leaves only the lambda, so the remaining settings are
    // still checked. Options are compared by position, so their order counts as well as their
    // texts.
    const auto ExpectOptions = [&ExpectKey](const UGameSettingValueDiscrete* Setting, const TArray<FString>& Keys) {
        ASSERT_NE(Setting, nullptr);
        const TArray<FText> Options = Setting->GetDiscreteOptions();
        ASSERT_EQ(Options.Num(), Keys.Num());
        for (int32 Index = 0; Index < Keys.Num(); ++Index) ExpectKey(Options[Index], Keys[Index]);
    };
    ExpectOptions(Find<UGameSettingValueDiscrete>(Registry, TEXT("BackgroundAudio")),
                  {TEXT("MENU_Settings_Selection_Off"), TEXT("MENU_Settings_Selection_AllSounds")});
    // Both switches share the same two texts, with Off as the first option.
    for (const TCHAR* Name : {TEXT("HeadphoneMode"), TEXT("HDRAudioMode")})
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Name));
        ExpectOptions(Find<UGameSettingValueDiscrete>(Registry, Name), {TEXT("MENU_Settings_Selection_Off"), TEXT("MENU_Settings_Selection_On")});
    }
}

// The defaults are those the two settings classes' default objects hold when the tree is built,
// not fixed numbers and not what the defaults turn into later.
TEST_F(FAudioGammaSettingsTest, EveryAudioDefaultIsTheClassDefaultReadWhenTheTreeIsBuilt)
{
    // The default objects are shared by the whole process, so a change left behind would reach
    // every later test. This is why the values are restored below.
    UTarnwickSettingsLocal* LocalDefaults = GetMutableDefault<UTarnwickSettingsLocal>();
    UTarnwickSettingsShared* SharedDefaults = GetMutableDefault<UTarnwickSettingsShared>();
    struct FLocalValue
    {
        // The reflected property name, which can differ from the dev name: the SoundEffectsVolume
        // setting is backed by SoundFXVolume.
        const TCHAR* Property;
        float Built;
    };
    // Four different numbers, so two volumes with swapped defaults would be noticed, and none
    // equals the 0.5 written after the tree is built.
    const FLocalValue Volumes[] = {{TEXT("OverallVolume"), 0.2f}, {TEXT("MusicVolume"), 0.4f}, {TEXT("AmbientVolume"), 0.6f}, {TEXT("SoundFXVolume"), 0.8f}};
    const TCHAR* const Flags[] = {TEXT("UseHeadphoneMode"), TEXT("UseHDRAudioMode")};
    // Returns a reference into the default object, so one helper both reads and writes. It
    // dereferences the lookup unchecked and takes the property to be a float.
    const auto VolumeOf = [LocalDefaults](const TCHAR* Property) -> float& {
        return *LocalDefaults->GetClass()->FindPropertyByName(FName(Property))->ContainerPtrToValuePtr<float>(LocalDefaults);
    };
    // The same for flags. A bool reference needs a plain bool member, since a bit-field has no
    // address of its own.
    const auto FlagOf = [LocalDefaults](const TCHAR* Property) -> bool& {
        return *LocalDefaults->GetClass()->FindPropertyByName(FName(Property))->ContainerPtrToValuePtr<bool>(LocalDefaults);
    };
    // The helpers above do not test for null, so every name is looked up here before either of
    // them is first called.
    for (const FLocalValue& Volume : Volumes) ASSERT_NE(LocalDefaults->GetClass()->FindPropertyByName(FName(Volume.Property)), nullptr);
    for (const TCHAR* Flag : Flags) ASSERT_NE(LocalDefaults->GetClass()->FindPropertyByName(FName(Flag)), nullptr);

    // Every default object value is put back however the test ends.
    struct FRestore
    {
        TArray<TFunction<void()>> Undo;
        // Runs on every way out, including the early return of a failed ASSERT. Restore is
        // declared after the two helpers and so destroyed before them, which keeps the references
        // held by the undo steps valid.
        ~FRestore()
        {
            for (const TFunction<void()>& Step : Undo) Step();
        }
    } Restore;
    // Was is initialised as a copy, although the helper returns a reference, so it keeps the old
    // number when the property changes. All undo steps are recorded before the first write.
    for (const FLocalValue& Volume : Volumes)
        Restore.Undo.Add([&VolumeOf, Property = Volume.Property, Was = VolumeOf(Volume.Property)] { VolumeOf(Property) = Was; });
    for (const TCHAR* Flag : Flags) Restore.Undo.Add([&FlagOf, Flag, Was = FlagOf(Flag)] { FlagOf(Flag) = Was; });
    Restore.Undo.Add([SharedDefaults, Was = SharedDefaults->AllowAudioInBackground] { SharedDefaults->AllowAudioInBackground = Was; });

    for (const FLocalValue& Volume : Volumes) VolumeOf(Volume.Property) = Volume.Built;
    // Flipping makes the built default differ from the class's usual one without the test having
    // to know which that is.
    for (const TCHAR* Flag : Flags) FlagOf(Flag) = !FlagOf(Flag);
    const bool bHeadphonesBuilt = LocalDefaults->IsHeadphoneModeEnabled();
    const bool bHdrBuilt = LocalDefaults->IsHDRAudioModeEnabled();
    SharedDefaults->AllowAudioInBackground = ETarnwickAllowBackgroundAudioSetting::AllSounds;
    URZ_GameSettingRegistry* Registry = MakeRegistry(Primary);
    // Later changes of the default objects do not move the tree's defaults.
    for (const FLocalValue& Volume : Volumes) VolumeOf(Volume.Property) = 0.5f;
    // The second flip brings back the first value. If a flag starts false, it is true while the
    // tree is built and false afterwards, so a reset must give true; a default read late would
    // give false.
    for (const TCHAR* Flag : Flags) FlagOf(Flag) = !FlagOf(Flag);
    SharedDefaults->AllowAudioInBackground = ETarnwickAllowBackgroundAudioSetting::Off;

    UTarnwickSettingsShared* Shared = static_cast<USettingsTestLocalPlayer*>(Primary)->GetSharedSettings();
    // The current values are moved to the opposite of what is expected, so a reset that does
    // nothing cannot pass.
    Shared->SetAllowAudioInBackgroundSetting(ETarnwickAllowBackgroundAudioSetting::Off);
    Local->DesiredHeadphoneMode = !bHeadphonesBuilt;
    Local->SetHDRAudioModeEnabled(!bHdrBuilt);
    for (const TCHAR* Name : AudioValueNames) Find<UGameSettingValue>(Registry, Name)->ResetToDefault();

    // The numbers from the time of building. A default read at reset time would give 0.5 for all
    // four.
    EXPECT_FLOAT_EQ(Local->GetOverallVolume(), 0.2f);
    EXPECT_FLOAT_EQ(Local->GetMusicVolume(), 0.4f);
    EXPECT_FLOAT_EQ(Local->GetAmbientVolume(), 0.6f);
    EXPECT_FLOAT_EQ(Local->GetSoundFXVolume(), 0.8f);
    EXPECT_EQ(Local->DesiredHeadphoneMode, bHeadphonesBuilt);
    EXPECT_EQ(Local->IsHDRAudioModeEnabled(), bHdrBuilt);
    EXPECT_EQ(Shared->GetAllowAudioInBackgroundSetting(), ETarnwickAllowBackgroundAudioSetting::AllSounds);
}
}
