#pragma once

#include "Engine/DeveloperSettings.h"
#include "UObject/SoftObjectPtr.h"

class URZ_TimeOfDayDataAsset;

// Names the settings asset of the game clock ("TimeOfDay" configuration file).
class URZ_TimeOfDayDeveloperSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_TimeOfDayDeveloperSettings, UDeveloperSettings)

public:
    URZ_TimeOfDayDeveloperSettings();

    // The class default object.
    static URZ_TimeOfDayDeveloperSettings* Get();

    TSoftObjectPtr<URZ_TimeOfDayDataAsset> Settings;
};
