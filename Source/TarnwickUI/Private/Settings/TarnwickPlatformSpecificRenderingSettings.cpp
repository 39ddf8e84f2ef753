/*
 * Registers two settings classes with the same set of properties, each filled from the Game
 * config, and the enums and the struct they use. Both hold device-profile choices, the frame
 * pacing style and the mobile frame-rate limits. Callers read them through Get, which returns the
 * class default object, so there is one shared read-only copy per class. The local settings take
 * their values from UTarnwickPlatformSpecificRenderingSettings.
 */
#include "Settings/TarnwickPlatformSpecificRenderingSettings.h"

#include "UObject/ReflectionBuilder.h"

// The strings are the names by which reflection and config text identify the values, so renaming
// one breaks config that uses it.
IMPLEMENT_ENUM(ETarnwickFramePacingMode)
    .Value("DesktopStyle", ETarnwickFramePacingMode::DesktopStyle)
    .Value("ConsoleStyle", ETarnwickFramePacingMode::ConsoleStyle)
    .Value("MobileStyle", ETarnwickFramePacingMode::MobileStyle);

IMPLEMENT_ENUM(ERZ_FramePacingMode)
    .Value("DesktopStyle", ERZ_FramePacingMode::DesktopStyle)
    .Value("ConsoleStyle", ERZ_FramePacingMode::ConsoleStyle)
    .Value("MobileStyle", ERZ_FramePacingMode::MobileStyle);

// MinRefreshRate is compared with the display's maximum refresh rate: a variant that asks for more
// than the display has is passed over for an earlier one in the list.
IMPLEMENT_STRUCT(FTarnwickQualityDeviceProfileVariant)
    .Property("DisplayName", &FTarnwickQualityDeviceProfileVariant::DisplayName, CPF_Edit)
    .Property("DeviceProfileSuffix", &FTarnwickQualityDeviceProfileVariant::DeviceProfileSuffix, CPF_Edit)
    .Property("MinRefreshRate", &FTarnwickQualityDeviceProfileVariant::MinRefreshRate, CPF_Edit);

IMPLEMENT_CLASS(UTarnwickPlatformSpecificRenderingSettings)
    .Property("DefaultDeviceProfileSuffix", &ThisClass::DefaultDeviceProfileSuffix, CPF_Config)
    .Property("UserFacingDeviceProfileOptions", &ThisClass::UserFacingDeviceProfileOptions, CPF_Config)
    .Property("bSupportsGranularVideoQualitySettings", &ThisClass::bSupportsGranularVideoQualitySettings, CPF_Config)
    .Property("bSupportsAutomaticVideoQualityBenchmark", &ThisClass::bSupportsAutomaticVideoQualityBenchmark, CPF_Config)
    .Property("FramePacingMode", &ThisClass::FramePacingMode, CPF_Config)
    .Property("MobileFrameRateLimits", &ThisClass::MobileFrameRateLimits, CPF_Config)
    .Config("Game");

// This class has its own default object and its own values: a change to one class's config does
// not reach the other, and a property added to one has to be added to the other to keep them
// alike.
IMPLEMENT_CLASS(URZ_PlatformSpecificRenderingSettings)
    .Property("DefaultDeviceProfileSuffix", &ThisClass::DefaultDeviceProfileSuffix, CPF_Config)
    .Property("UserFacingDeviceProfileOptions", &ThisClass::UserFacingDeviceProfileOptions, CPF_Config)
    .Property("bSupportsGranularVideoQualitySettings", &ThisClass::bSupportsGranularVideoQualitySettings, CPF_Config)
    .Property("bSupportsAutomaticVideoQualityBenchmark", &ThisClass::bSupportsAutomaticVideoQualityBenchmark, CPF_Config)
    .Property("FramePacingMode", &ThisClass::FramePacingMode, CPF_Config)
    .Property("MobileFrameRateLimits", &ThisClass::MobileFrameRateLimits, CPF_Config)
    .Config("Game");

namespace
{
// The frame-rate limits offered on mobile platforms unless configured.
const TArray<int32> MobileFrameRateLimitDefaults = {20, 30, 45, 60, 90, 120};
}

// Sets the fallback list during construction, so that a configured list can replace it afterwards.
UTarnwickPlatformSpecificRenderingSettings::UTarnwickPlatformSpecificRenderingSettings()
{
    MobileFrameRateLimits = MobileFrameRateLimitDefaults;
}

URZ_PlatformSpecificRenderingSettings::URZ_PlatformSpecificRenderingSettings()
{
    MobileFrameRateLimits = MobileFrameRateLimitDefaults;
}

// The default object exists without any instance being made, and the const pointer marks it as
// read-only for callers.
const UTarnwickPlatformSpecificRenderingSettings* UTarnwickPlatformSpecificRenderingSettings::Get()
{
    return GetDefault<UTarnwickPlatformSpecificRenderingSettings>();
}

const URZ_PlatformSpecificRenderingSettings* URZ_PlatformSpecificRenderingSettings::Get()
{
    return GetDefault<URZ_PlatformSpecificRenderingSettings>();
}
