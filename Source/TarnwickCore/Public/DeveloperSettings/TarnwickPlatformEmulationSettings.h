#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "GameplayTagContainer.h"

// Lets a developer pretend to run on another platform: extra or suppressed platform traits, a
// pretend platform and device profile, and which performance options apply in editor play.
class UTarnwickPlatformEmulationSettings : public UDeveloperSettings
{
    DECLARE_CLASS(UTarnwickPlatformEmulationSettings, UDeveloperSettings)

public:
    UTarnwickPlatformEmulationSettings();

    FGameplayTagContainer AdditionalPlatformTraitsToEnable;
    FGameplayTagContainer AdditionalPlatformTraitsToSuppress;
    FName PretendPlatform;
    FName PretendBaseDeviceProfile;
    bool ApplyFrameRateSettingsInPIE = false;
    bool ApplyFrontEndPerformanceOptionsInPIE = false;
    bool ApplyDeviceProfilesInPIE = false;
};
