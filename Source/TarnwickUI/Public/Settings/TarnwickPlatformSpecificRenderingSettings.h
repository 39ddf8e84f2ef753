#pragma once

#include "Engine/DeveloperSettings.h"

// The rendering settings of the platform the game runs on (one platform here: the "Game"
// configuration's section of this class).
class UTarnwickPlatformSpecificRenderingSettings : public UDeveloperSettings
{
    DECLARE_CLASS(UTarnwickPlatformSpecificRenderingSettings, UDeveloperSettings)

public:
    UTarnwickPlatformSpecificRenderingSettings() = default;

    static const UTarnwickPlatformSpecificRenderingSettings* Get();

    // Whether the automatic quality benchmark is offered.
    bool bSupportsAutomaticVideoQualityBenchmark = true;
};
