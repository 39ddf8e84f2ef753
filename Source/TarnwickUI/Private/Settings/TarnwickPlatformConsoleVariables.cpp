/*
 * Defines the console variables through which a device profile can steer frame pacing, frame-rate
 * limits and quality limits, plus the default inner dead zones of the two gamepad sticks. The
 * local settings read the console pacing values when they update the device profile, and the
 * overall quality limits when they look for the lowest limited quality.
 */
#include "Settings/TarnwickPlatformConsoleVariables.h"

namespace TarnwickPlatformCVars
{
// A value of -1 means the profile sets nothing; the local settings then leave r.GTSyncType alone.
TAutoConsoleVariable<int32> ConsoleFrameSyncType(TEXT("TW.DeviceProfile.Console.FrameSyncType"), -1,
                                                 TEXT("Sync type when being driven by device profile. Corresponds to r.GTSyncType"),
                                                 ECVF_Preview);
// Here too -1 means unset, and the frame pacer is not called.
TAutoConsoleVariable<int32> ConsoleTargetFPS(TEXT("TW.DeviceProfile.Console.TargetFPS"), -1,
                                             TEXT("Target FPS when being driven by device profile"), ECVF_Preview);
TAutoConsoleVariable<int32> MobileDefaultFrameRate(TEXT("TW.DeviceProfile.Mobile.DefaultFrameRate"), 30,
                                                   TEXT("Default FPS when being driven by device profile"), ECVF_Preview);
TAutoConsoleVariable<int32> MobileMaxFrameRate(TEXT("TW.DeviceProfile.Mobile.MaxFrameRate"), 30,
                                               TEXT("Max FPS when being driven by device profile"), ECVF_Preview);
// An empty string parses to no pairs, so there is no lowest quality to warn about. The part before
// each colon is the frame rate, the part after it the quality level.
TAutoConsoleVariable<FString> MobileOverallQualityLimits(
    TEXT("TW.DeviceProfile.Mobile.OverallQualityLimits"), FString(),
    TEXT("List of limits on resolution quality of the form \"FPS:MaxQuality,FPS2:MaxQuality2,...\", kicking in when FPS is at or above the threshold"),
    ECVF_Preview);
TAutoConsoleVariable<FString> MobileResolutionQualityLimits(
    TEXT("TW.DeviceProfile.Mobile.ResolutionQualityLimits"), FString(),
    TEXT("List of limits on resolution quality of the form \"FPS:MaxResQuality,FPS2:MaxResQuality2,...\", kicking in when FPS is at or above the threshold"),
    ECVF_Preview);
// The default is a single pair with threshold 0 and value 75, in the same form as the lists above.
TAutoConsoleVariable<FString> MobileResolutionQualityRecommendation(
    TEXT("TW.DeviceProfile.Mobile.ResolutionQualityRecommendation"), FString(TEXT("0:75")),
    TEXT("List of limits on resolution quality of the form \"FPS:Recommendation,FPS2:Recommendation2,...\", kicking in when FPS is at or above the threshold"),
    ECVF_Preview);

// These are plain variables that code can read without a console lookup. The references below are
// bound to them, so a console change is written straight into them.
float GDefaultLeftStickInnerDeadZone = 0.25f;
float GDefaultRightStickInnerDeadZone = 0.25f;

namespace
{
// The object registers the variable when it is constructed and has to live as long as the variable
// is in use, which is why it sits at namespace scope.
FAutoConsoleVariableRef CVarDefaultLeftStickInnerDeadZone(TEXT("gpad.DefaultLeftStickInnerDeadZone"), GDefaultLeftStickInnerDeadZone,
                                                          TEXT("Gamepad left stick inner deadzone"), ECVF_Default);
FAutoConsoleVariableRef CVarDefaultRightStickInnerDeadZone(TEXT("gpad.DefaultRightStickInnerDeadZone"), GDefaultRightStickInnerDeadZone,
                                                           TEXT("Gamepad right stick inner deadzone"), ECVF_Default);
}
}
