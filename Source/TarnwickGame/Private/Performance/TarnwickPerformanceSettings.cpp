/*
 * Registers the performance settings with reflection and fills in their defaults. Two settings
 * classes share the same property list, desktop frame rate limits and statistics group, and differ
 * in the platform rendering settings class they pass on. Both are tied to the Game config, so
 * properties marked CPF_Config can be overridden there and the constructors supply the starting
 * values.
 */
#include "Performance/TarnwickPerformanceSettings.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_DisplayablePerformanceStat)
    .Value("ClientFPS", ERZ_DisplayablePerformanceStat::ClientFPS)
    .Value("ServerFPS", ERZ_DisplayablePerformanceStat::ServerFPS)
    .Value("IdleTime", ERZ_DisplayablePerformanceStat::IdleTime)
    .Value("FrameTime", ERZ_DisplayablePerformanceStat::FrameTime)
    .Value("FrameTime_GameThread", ERZ_DisplayablePerformanceStat::FrameTime_GameThread)
    .Value("FrameTime_RenderThread", ERZ_DisplayablePerformanceStat::FrameTime_RenderThread)
    .Value("FrameTime_RHIThread", ERZ_DisplayablePerformanceStat::FrameTime_RHIThread)
    .Value("FrameTime_GPU", ERZ_DisplayablePerformanceStat::FrameTime_GPU)
    .Value("Ping", ERZ_DisplayablePerformanceStat::Ping)
    .Value("PacketLoss_Incoming", ERZ_DisplayablePerformanceStat::PacketLoss_Incoming)
    .Value("PacketLoss_Outgoing", ERZ_DisplayablePerformanceStat::PacketLoss_Outgoing)
    .Value("PacketRate_Incoming", ERZ_DisplayablePerformanceStat::PacketRate_Incoming)
    .Value("PacketRate_Outgoing", ERZ_DisplayablePerformanceStat::PacketRate_Outgoing)
    .Value("PacketSize_Incoming", ERZ_DisplayablePerformanceStat::PacketSize_Incoming)
    .Value("PacketSize_Outgoing", ERZ_DisplayablePerformanceStat::PacketSize_Outgoing)
    .Value("Count", ERZ_DisplayablePerformanceStat::Count);

// The visibility query is not a reflected kind here: it is set in code only.
IMPLEMENT_STRUCT(FTarnwickPerformanceStatGroup)
    .Property("AllowedStats", &ThisStruct::AllowedStats, CPF_Edit | CPF_Config);

// Keeps the property lists of both classes the same; ThisClass resolves to whichever class expands
// it. PerPlatformSettings lacks CPF_Config, so unlike the other two it is not registered as a
// config value.
#define TW_PERFORMANCE_SETTINGS_PROPERTIES                                                                                 \
    .Property("PerPlatformSettings", &ThisClass::PerPlatformSettings, CPF_Edit)                                              \
        .Property("DesktopFrameRateLimits", &ThisClass::DesktopFrameRateLimits, CPF_Edit | CPF_Config)                       \
        .Property("UserFacingPerformanceStats", &ThisClass::UserFacingPerformanceStats, CPF_Edit | CPF_Config)

IMPLEMENT_CLASS(UTarnwickPerformanceSettings).Config("Game").DefaultConfig() TW_PERFORMANCE_SETTINGS_PROPERTIES;
IMPLEMENT_CLASS(URZ_PerformanceSettings).Config("Game").DefaultConfig() TW_PERFORMANCE_SETTINGS_PROPERTIES;

#undef TW_PERFORMANCE_SETTINGS_PROPERTIES

namespace
{
// Shared by both constructors, each of which copies it. It is built during static initialisation,
// so the settings objects must be constructed after that.
const TArray<int32> DesktopLimits = {30, 60, 120, 144, 160, 165, 180, 200, 240, 360};

// One group allowing every statistic, whatever the platform.
TArray<FTarnwickPerformanceStatGroup> EveryStatistic()
{
    FTarnwickPerformanceStatGroup Group;
    // Count is an end marker and is excluded. The loop relies on the values running without gaps
    // from zero, so a new statistic placed before Count is included without a change here.
    for (uint8 Stat = 0; Stat < static_cast<uint8>(ETarnwickDisplayablePerformanceStat::Count); ++Stat)
    {
        Group.AllowedStats.Add(static_cast<ETarnwickDisplayablePerformanceStat>(Stat));
    }
    // The group's visibility query is not set here and keeps its default.
    return {Group};
}
}

UTarnwickPerformanceSettings::UTarnwickPerformanceSettings()
{
    PerPlatformSettings.Initialize(UTarnwickPlatformSpecificRenderingSettings::StaticClass());
    DesktopFrameRateLimits = DesktopLimits;
    UserFacingPerformanceStats = EveryStatistic();
}

URZ_PerformanceSettings::URZ_PerformanceSettings()
{
    // Set only in this class; apart from the rendering settings class below, the rest matches the
    // constructor above.
    CategoryName = TEXT("Game");
    PerPlatformSettings.Initialize(URZ_PlatformSpecificRenderingSettings::StaticClass());
    DesktopFrameRateLimits = DesktopLimits;
    UserFacingPerformanceStats = EveryStatistic();
}
