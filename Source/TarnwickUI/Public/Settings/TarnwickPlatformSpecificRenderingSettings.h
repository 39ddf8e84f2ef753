#pragma once

#include "Engine/DeveloperSettings.h"
#include "Internationalization/Text.h"

// How frames are paced on a platform.
enum class ETarnwickFramePacingMode : uint8
{
    DesktopStyle,
    ConsoleStyle,
    MobileStyle,
};
DECLARE_ENUM(ETarnwickFramePacingMode)

enum class ERZ_FramePacingMode : uint8
{
    DesktopStyle,
    ConsoleStyle,
    MobileStyle,
};
DECLARE_ENUM(ERZ_FramePacingMode)

// One quality preset offered to the player: its device-profile suffix and the display refresh rate it
// needs.
struct FTarnwickQualityDeviceProfileVariant
{
    DECLARE_STRUCT(FTarnwickQualityDeviceProfileVariant)

    FText DisplayName;
    FString DeviceProfileSuffix;
    int32 MinRefreshRate = 0;
};

// The rendering settings of the platform the game runs on (one platform here: the "Game"
// configuration's section of this class). The settings screens' frame-pacing condition reads the
// second class below, which has the same fields: configure both alike.
class UTarnwickPlatformSpecificRenderingSettings : public UDeveloperSettings
{
    DECLARE_CLASS(UTarnwickPlatformSpecificRenderingSettings, UDeveloperSettings)

public:
    UTarnwickPlatformSpecificRenderingSettings();

    static const UTarnwickPlatformSpecificRenderingSettings* Get();

    // The quality suffix used when the player has chosen none.
    FString DefaultDeviceProfileSuffix;
    // The quality presets offered, lowest first.
    TArray<FTarnwickQualityDeviceProfileVariant> UserFacingDeviceProfileOptions;
    bool bSupportsGranularVideoQualitySettings = true;
    // Whether the automatic quality benchmark is offered.
    bool bSupportsAutomaticVideoQualityBenchmark = true;
    ETarnwickFramePacingMode FramePacingMode = ETarnwickFramePacingMode::DesktopStyle;
    TArray<int32> MobileFrameRateLimits;
};

class URZ_PlatformSpecificRenderingSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_PlatformSpecificRenderingSettings, UDeveloperSettings)

public:
    URZ_PlatformSpecificRenderingSettings();

    static const URZ_PlatformSpecificRenderingSettings* Get();

    FString DefaultDeviceProfileSuffix;
    TArray<FTarnwickQualityDeviceProfileVariant> UserFacingDeviceProfileOptions;
    bool bSupportsGranularVideoQualitySettings = true;
    bool bSupportsAutomaticVideoQualityBenchmark = true;
    ERZ_FramePacingMode FramePacingMode = ERZ_FramePacingMode::DesktopStyle;
    TArray<int32> MobileFrameRateLimits;
};
