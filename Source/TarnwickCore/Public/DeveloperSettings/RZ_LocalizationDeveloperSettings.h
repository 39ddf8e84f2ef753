#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"

// The project settings of the game's localization.
class URZ_LocalizationDeveloperSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_LocalizationDeveloperSettings, UDeveloperSettings)

public:
    URZ_LocalizationDeveloperSettings();

    // The default object (made on first use); null when it is not of this class.
    static const URZ_LocalizationDeveloperSettings* Get();
};
