// The audio collection of the settings registry: the four volumes, headphone mode and HDR audio are
// the machine's ("GetLocalSettings"), background audio is the player's ("GetSharedSettings"). Only the
// primary player may change any of them; the defaults are the class defaults of the two settings classes.

#include "CommonInputPlatformSettings.h"
#include "GameSettingValueScalar.h"
#include "RZ_SettingTreeBuilder.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "Settings/TarnwickSettingsShared.h"
#include "System/TarnwickGameplayTags.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UObject/UObjectGlobals.h"

namespace
{
// A volume slider: its dev name (also the key of its texts) and the local settings' getter and setter.
struct FVolume
{
    const TCHAR* DevName;
    const TCHAR* Getter;
    const TCHAR* Setter;
    float (UTarnwickSettingsLocal::*Default)() const;
};

const FVolume Volumes[] = {
    {TEXT("OverallVolume"), TEXT("GetOverallVolume"), TEXT("SetOverallVolume"), &UTarnwickSettingsLocal::GetOverallVolume},
    {TEXT("MusicVolume"), TEXT("GetMusicVolume"), TEXT("SetMusicVolume"), &UTarnwickSettingsLocal::GetMusicVolume},
    {TEXT("AmbientVolume"), TEXT("GetAmbientVolume"), TEXT("SetAmbientVolume"), &UTarnwickSettingsLocal::GetAmbientVolume},
    {TEXT("SoundEffectsVolume"), TEXT("GetSoundFXVolume"), TEXT("SetSoundFXVolume"), &UTarnwickSettingsLocal::GetSoundFXVolume},
};

// Builds the audio tree for one player with the registry's texts.
class FAudioBuilder : public FRZ_SettingTreeBuilder
{
public:
    using FRZ_SettingTreeBuilder::FRZ_SettingTreeBuilder;

    UGameSettingCollection* Build()
    {
        UGameSettingCollection* Audio = Collection(TEXT("AudioCollection"), TEXT("MENU_Settings_Tab_Audio"));
        Audio->AddSetting(VolumeSection());
        Audio->AddSetting(OptionsSection());
        return Audio;
    }

private:
    // A value named after its dev name, on the settings object the player's Object function gives.
    template <typename T>
    T* Value(const TCHAR* DevName, const TCHAR* Object, const TCHAR* Getter, const TCHAR* Setter)
    {
        return FRZ_SettingTreeBuilder::Value<T>(DevName, DevName, Object, Getter, Setter);
    }

    UGameSettingValueDiscreteDynamic_Bool* Switch(const TCHAR* DevName, const TCHAR* Getter, const TCHAR* Setter, bool bDefault)
    {
        return FRZ_SettingTreeBuilder::Switch(DevName, DevName, TEXT("GetLocalSettings"), Getter, Setter, bDefault);
    }

    UGameSettingCollection* VolumeSection()
    {
        UGameSettingCollection* Section = Collection(TEXT("VolumeCollection"), TEXT("MENU_Settings_Section_Volume"));
        for (const FVolume& Volume : Volumes)
        {
            // The slider's own range, 0 to 1 by 0.01, with no lower limit: a volume may reach silence.
            UGameSettingValueScalarDynamic* Made = Value<UGameSettingValueScalarDynamic>(Volume.DevName, TEXT("GetLocalSettings"), Volume.Getter, Volume.Setter);
            Made->SetDefaultValue((LocalDefaults->*Volume.Default)());
            Made->SetDisplayFormat(&UGameSettingValueScalarDynamic::PercentFormat);
            Made->AddEditCondition(FWhenPlayingAsPrimaryPlayer::Get());
            Section->AddSetting(Finish(Made));
        }
        return Section;
    }

    UGameSettingCollection* OptionsSection()
    {
        UGameSettingCollection* Section = Collection(TEXT("AudioSettingsCollection"), TEXT("MENU_Settings_Section_AudioSettings"));
        Section->AddSetting(Finish(BackgroundAudio()));

        // Read and written as the property itself: the headphone mode asked for, put in force on apply.
        UGameSettingValueDiscreteDynamic_Bool* Headphones =
            Switch(TEXT("HeadphoneMode"), TEXT("DesiredHeadphoneMode"), TEXT("DesiredHeadphoneMode"), LocalDefaults->IsHeadphoneModeEnabled());
        Headphones->AddEditCondition(MakeShared<FWhenCondition>([](const ULocalPlayer*, FGameSettingEditableState& State) {
            const UTarnwickSettingsLocal* Local = UTarnwickSettingsLocal::Get();
            if (!Local || !Local->CanModifyHeadphoneModeEnabled()) State.Kill(TEXT("Binaural Spatialization option cannot be modified on this platform"));
        }));
        Headphones->AddEditCondition(FWhenPlayingAsPrimaryPlayer::Get());
        Section->AddSetting(Finish(Headphones));

        UGameSettingValueDiscreteDynamic_Bool* Hdr =
            Switch(TEXT("HDRAudioMode"), TEXT("IsHDRAudioModeEnabled"), TEXT("SetHDRAudioModeEnabled"), LocalDefaults->IsHDRAudioModeEnabled());
        Hdr->AddEditCondition(FWhenPlayingAsPrimaryPlayer::Get());
        Section->AddSetting(Finish(Hdr));
        return Section;
    }

    UGameSettingValueDiscreteDynamic_Enum* BackgroundAudio()
    {
        UGameSettingValueDiscreteDynamic_Enum* Made = Value<UGameSettingValueDiscreteDynamic_Enum>(
            TEXT("BackgroundAudio"), TEXT("GetSharedSettings"), TEXT("GetAllowAudioInBackgroundSetting"), TEXT("SetAllowAudioInBackgroundSetting"));
        Made->AddEnumOption(ETarnwickAllowBackgroundAudioSetting::Off, Text(TEXT("MENU_Settings_Selection_Off")));
        Made->AddEnumOption(ETarnwickAllowBackgroundAudioSetting::AllSounds, Text(TEXT("MENU_Settings_Selection_AllSounds")));
        Made->SetDefaultValue(GetDefault<UTarnwickSettingsShared>()->AllowAudioInBackground);
        Made->AddEditCondition(FWhenPlayingAsPrimaryPlayer::Get());
        Made->AddEditCondition(URZ_GameSettingRegistry::MakeWhenPlatformHasTrait(TarnwickGameplayTags::Platform_Trait_SupportsBackgroundAudio,
                                                                                 TEXT("Platform does not support background audio")));
        return Made;
    }

    const UTarnwickSettingsLocal* LocalDefaults = GetDefault<UTarnwickSettingsLocal>();
};
}

UGameSettingCollection* URZ_GameSettingRegistry::InitializeAudioSettings(ULocalPlayer* InLocalPlayer)
{
    return FAudioBuilder(*this, InLocalPlayer).Build();
}

TSharedRef<FGameSettingEditCondition> URZ_GameSettingRegistry::MakeWhenPlatformHasTrait(const FGameplayTag& Trait, const FString& DevReason)
{
    return MakeShared<FWhenCondition>([Trait, DevReason](const ULocalPlayer*, FGameSettingEditableState& State) {
        const UCommonInputPlatformSettings* Platform = UCommonInputPlatformSettings::Get();
        if (!Platform || !Platform->HasPlatformTrait(Trait)) State.Kill(DevReason);
    });
}
