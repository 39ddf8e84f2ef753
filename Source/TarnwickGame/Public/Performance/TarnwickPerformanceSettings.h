#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "Engine/PlatformSettings.h"
#include "GameplayTagContainer.h"
#include "Internationalization/Text.h"
#include "Settings/TarnwickPlatformSpecificRenderingSettings.h"
#include "Settings/TarnwickSettingsLocal.h"

// The same statistics, for the RZ_ settings.
enum class ERZ_DisplayablePerformanceStat : uint8
{
    ClientFPS,
    ServerFPS,
    IdleTime,
    FrameTime,
    FrameTime_GameThread,
    FrameTime_RenderThread,
    FrameTime_RHIThread,
    FrameTime_GPU,
    Ping,
    PacketLoss_Incoming,
    PacketLoss_Outgoing,
    PacketRate_Incoming,
    PacketRate_Outgoing,
    PacketSize_Incoming,
    PacketSize_Outgoing,
    Count,
};
DECLARE_ENUM(ERZ_DisplayablePerformanceStat)

// The statistics a group of platforms may show.
struct FTarnwickPerformanceStatGroup
{
    DECLARE_STRUCT(FTarnwickPerformanceStatGroup)

    FGameplayTagQuery VisibilityQuery;
    TSet<ETarnwickDisplayablePerformanceStat> AllowedStats;
};

// The project's performance options: the frame-rate limits offered on desktop, the statistics the
// overlay may show, and the platforms' rendering options.
class UTarnwickPerformanceSettings : public UDeveloperSettings
{
    DECLARE_CLASS(UTarnwickPerformanceSettings, UDeveloperSettings)

public:
    UTarnwickPerformanceSettings();

    const UTarnwickPlatformSpecificRenderingSettings* GetPlatformSettings() const
    {
        return Cast<UTarnwickPlatformSpecificRenderingSettings>(PerPlatformSettings.GetSettingsForPlatform());
    }

    FPerPlatformSettings PerPlatformSettings;
    TArray<int32> DesktopFrameRateLimits;
    TArray<FTarnwickPerformanceStatGroup> UserFacingPerformanceStats;
};

// The same options under the RZ_ classes, in the settings category "Game".
class URZ_PerformanceSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_PerformanceSettings, UDeveloperSettings)

public:
    URZ_PerformanceSettings();

    const URZ_PlatformSpecificRenderingSettings* GetPlatformSettings() const
    {
        return Cast<URZ_PlatformSpecificRenderingSettings>(PerPlatformSettings.GetSettingsForPlatform());
    }

    FPerPlatformSettings PerPlatformSettings;
    TArray<int32> DesktopFrameRateLimits;
    TArray<FTarnwickPerformanceStatGroup> UserFacingPerformanceStats;
};
