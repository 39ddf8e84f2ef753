#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"

// The player's volume settings as the audio mix reads them.
struct FTarnwickAudioVolumes
{
    float Overall = 1.0f;
    float Music = 1.0f;
    float SoundFX = 1.0f;
    float Ambient = 1.0f;
    bool bHDRAudioMode = false;
};

struct FTarnwickSubmixChain
{
    TObjectPtr<UObject> Submix;
    TArray<TObjectPtr<UObject>> Presets;
};

// Decides which control-bus mix is active: the user's volume mix in normal play, the loading-screen
// mix while a loading screen shows, the video mix while a video plays; applies the four volumes to
// their buses and switches the submix effect chains between the HDR and LDR audio modes.
//
// The engine stand-in has no audio engine: the mix operations (activate and deactivate mixes, the
// user mix's bus stages, submix effect-chain overrides) are recorded in the state below and in an
// operation log, and nothing is heard.
class UTarnwickAudioMixEffectsSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(UTarnwickAudioMixEffectsSubsystem, UWorldSubsystem)

public:
    enum class EMode : uint8
    {
        Normal = 0,
        LoadingScreen = 1,
        Video = 2,
    };

    void PostInitialize() override;
    void Deinitialize() override;

    void OnLoadingScreenStatusChanged(bool bShowingLoadingScreen);
    void SetVideoIsPlaying(bool bIsPlayingVideo);
    void ApplyVolumeFromSettings(UObject* WorldContextObject);
    // Installs the HDR submix effect chains and removes the LDR ones (bHDR), or the reverse.
    void ApplySubmixEffectChain(bool bHDR);

    EMode GetMode() const { return Mode; }
    // What the audio engine would have been told, in order ("Activate <mix>", "DeactivateAll",
    // "Stage <bus>=<value>", "Update <mix>", "SetChain <submix>:<n>", "ClearChain <submix>").
    const TArray<FString>& GetOperations() const { return Operations; }
    const TArray<TWeakObjectPtr<UObject>>& GetActiveMixes() const { return ActiveMixes; }
    bool HasSubmixOverride(const UObject* Submix) const;

    // The player's local settings (volumes and audio mode); unset when there are none. The game's
    // local settings object has no volumes yet; until it is bound, there are no local settings.
    static TFunction<TOptional<FTarnwickAudioVolumes>()> ReadLocalSettings;

    TObjectPtr<UObject> DefaultBaseMix;
    TObjectPtr<UObject> LoadingScreenMix;
    TObjectPtr<UObject> VideoMix;
    TObjectPtr<UObject> UserMix;
    TObjectPtr<UObject> OverallControlBus;
    TObjectPtr<UObject> MusicControlBus;
    TObjectPtr<UObject> SoundFXControlBus;
    TObjectPtr<UObject> AmbientControlBus;
    TArray<FTarnwickSubmixChain> HDRSubmixEffectChain;
    TArray<FTarnwickSubmixChain> LDRSubmixEffectChain;

private:
    void SwitchOverlayMix(bool bShow, EMode OverlayMode, UObject* Mix);
    void DeactivateAllMixes();
    void ActivateMix(UObject* Mix);
    void ApplySubmixChains(bool bHDR);

    EMode Mode = EMode::Normal;
    FDelegateHandle LoadingScreenHandle;
    TArray<TWeakObjectPtr<UObject>> ActiveMixes;
    TArray<TWeakObjectPtr<UObject>> OverriddenSubmixes;
    TArray<FString> Operations;
};
