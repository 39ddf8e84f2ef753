#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

// Device-profile frame pacing and quality settings (preview variables: device-profile previews
// may set them), and the gamepad dead zones.
namespace TarnwickPlatformCVars
{
extern TAutoConsoleVariable<int32> ConsoleFrameSyncType;   // "TW.DeviceProfile.Console.FrameSyncType"
extern TAutoConsoleVariable<int32> ConsoleTargetFPS;       // "TW.DeviceProfile.Console.TargetFPS"
extern TAutoConsoleVariable<int32> MobileDefaultFrameRate; // "TW.DeviceProfile.Mobile.DefaultFrameRate"
extern TAutoConsoleVariable<int32> MobileMaxFrameRate;     // "TW.DeviceProfile.Mobile.MaxFrameRate"
// Lists of "FPS:Value" entries separated by ','.
extern TAutoConsoleVariable<FString> MobileOverallQualityLimits;           // "TW.DeviceProfile.Mobile.OverallQualityLimits"
extern TAutoConsoleVariable<FString> MobileResolutionQualityLimits;        // "TW.DeviceProfile.Mobile.ResolutionQualityLimits"
extern TAutoConsoleVariable<FString> MobileResolutionQualityRecommendation; // "TW.DeviceProfile.Mobile.ResolutionQualityRecommendation"

// Bound to "gpad.DefaultLeftStickInnerDeadZone" and "gpad.DefaultRightStickInnerDeadZone".
extern float GDefaultLeftStickInnerDeadZone;
extern float GDefaultRightStickInnerDeadZone;
}
