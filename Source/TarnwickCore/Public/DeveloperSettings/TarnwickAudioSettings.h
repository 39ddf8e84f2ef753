#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "UObject/SoftObjectPath.h"

// One submix and the effect chain the audio mode puts on it. Both are soft references (a sound
// submix, sound submix effect presets).
struct FTarnwickSubmixEffectChainMap
{
    DECLARE_STRUCT(FTarnwickSubmixEffectChainMap)

    FSoftObjectPath Submix;
    TArray<FSoftObjectPath> SubmixEffectChain;
};

// The audio layer's project settings: the control-bus mixes of the game's situations, the four
// volume buses and the submix effect chains of the high- and low-dynamic-range modes. Every reference
// starts unset and every list empty.
class UTarnwickAudioSettings : public UDeveloperSettings
{
    DECLARE_CLASS(UTarnwickAudioSettings, UDeveloperSettings)

public:
    UTarnwickAudioSettings() = default;

    // Control-bus mixes.
    FSoftObjectPath DefaultControlBusMix;
    FSoftObjectPath LoadingScreenControlBusMix;
    FSoftObjectPath VideoControlBusMix;
    FSoftObjectPath UserSettingsControlBusMix;

    // Control buses of the player's volume settings.
    FSoftObjectPath OverallVolumeControlBus;
    FSoftObjectPath MusicVolumeControlBus;
    FSoftObjectPath SoundFXVolumeControlBus;
    FSoftObjectPath AmbientVolumeControlBus;

    TArray<FTarnwickSubmixEffectChainMap> HDRAudioSubmixEffectChain;
    TArray<FTarnwickSubmixEffectChainMap> LDRAudioSubmixEffectChain;
};
