#pragma once

#include "Engine/DeveloperSettings.h"

// Locations configuration ("Game" configuration file).
class URZ_LocationSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_LocationSettings, UDeveloperSettings)

public:
    URZ_LocationSettings() = default;

    // Used by editor tools only.
    float EditorStreamingRadius = 10000.0f;
};
