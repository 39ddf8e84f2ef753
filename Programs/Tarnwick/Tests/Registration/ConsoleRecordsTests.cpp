#include "CoreMinimal.h"
#include "Construction/TarnwickConstructionConsoleVariables.h"
#include "Settings/TarnwickPlatformConsoleVariables.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <vector>

#include <cctype>
#include <cmath>

using namespace TarnwickRecordTesting;

namespace
{
constexpr uint32 None = ECVF_Default;
constexpr uint32 Cheat = ECVF_Cheat;
constexpr uint32 Preview = ECVF_Preview;
constexpr auto Int = EConsoleKind::Int;
constexpr auto Float = EConsoleKind::Float;
constexpr auto Bool = EConsoleKind::Bool;
constexpr auto String = EConsoleKind::String;
constexpr auto Command = EConsoleKind::Command;

// The game module's gameplay, debug and platform console entries.
const FConsoleRow GGameRows[] = {
    // Construction, building and drone.
    {"tw.Construction.Free", Bool, "false", None, false, ""},
    {"tw.Construction.DisableStability", Bool, "false", None, false, ""},
    {"tw.Construction.BuildingDrone", Bool, "false", None, false, ""},
    {"tw.Construction.UseInstancedStructures", Int, "1", None, false,
     "Route snap tile placement into the instanced structure grid instead of spawning actors."},
    {"tw.Construction.LogDiagnostics", Bool, "false", None, false,
     "Enable construction informational logs, warnings and dumps. Errors remain visible."},
    {"tw.Construction.SlowOperationThresholdMs", Float, "16.0", None, false,
     "Minimum duration in milliseconds for removal and support-slice warnings when diagnostics are enabled."},
    {"building.DebugDraw", Bool, "false", None, false, "Enable debug drawing for building."},
    {"building.DebugDrawSnapToOther", Bool, "false", None, false, "Enable debug drawing for building snapping to other."},
    {"building.DebugDrawStability", Int, "0", None, false,
     "Stability debug drawing: 0 off, 1 graph overview, 2 hovered piece and strongest support chain."},
    {"building.DebugDrawTargetSockets", Bool, "false", None, false, "Enable debug drawing for building snap sockets."},
    {"Drone.CanTeleportToDrone", Bool, "false", Cheat, false, "Whether the owner can teleport to the drone"},
    {"Drone.Follow.InterpSpeed", Float, "-1.0", None, false, "Interpolation speed when following a target"},
    {"Drone.Follow.OffsetRelativeToTarget", Int, "-1", None, false, "Rotation follow -1 default, 0 world, 1 target"},
    {"Drone.Follow.OffsetX", Float, "nan", None, false, "Follow Target OffsetX"},
    {"Drone.Follow.OffsetY", Float, "nan", None, false, "Follow Target OffsetY"},
    {"Drone.Follow.OffsetZ", Float, "nan", None, false, "Follow Target OffsetZ"},
    {"Drone.Follow.SearchRadius", Float, "-1.0", None, false, "How far to look for a target to attach to"},
    // Characters, cameras, navigation and AI.
    {"tw.stt.ShowSmartObject", Bool, "false", None, false, "Shows Debug Data above each smart object"},
    {"tw.stt.ShowSmartObjectDistance", Float, "2500.0", None, false, "Threshold on how far away from the player we show the debug data"},
    {"tw.DebugCamera", Bool, "false", None, false, "Toogles debug log for the player camera"},
    {"tw.camera.springarm.debug", Bool, "false", None, false, "Toogles debug draw and log for SpringArm"},
    {"tw.DebugNavGrid", Bool, "false", None, false, "Toggles debug log for the nav grid"},
    {"tw.DebugMovementTrailCapsule", Bool, "false", None, false, "Should the debug movement trail render as a capsule"},
    {"tw.DebugMovementTrailLength", Float, "0.0", None, false, "The length of the debug movement trail in seconds"},
    // Debug displays, world and loading.
    {"tw.DebugText.DistanceRenderThreshold", Float, "2400.0", None, false, "At what distance should we stop showing the debug above the actor"},
    {"tw.DebugText.DesiredPixelOffset", Float, "6.0", None, false, "Offsets each string entry for an actor"},
    {"tw.foliage.DrawDuplicateInstanceLocations", Bool, "false", None, false, "Enable to draw boxes around duplicate instance locations"},
    {"rz.DebugWorldBounds", Bool, "false", None, false, "Enable debug drawing for world bounds component."},
    {"FoliageParallelFor", Bool, "false", None, false, ""},
    {"RZ.ShowLoadingScreenReason", Bool, "false", None, false, "If true, the loading screen will show the reason for loading."},
    // Platform and input.
    {"TW.DeviceProfile.Console.FrameSyncType", Int, "-1", Preview, false,
     "Sync type when being driven by device profile. Corresponds to r.GTSyncType"},
    {"TW.DeviceProfile.Console.TargetFPS", Int, "-1", Preview, false, "Target FPS when being driven by device profile"},
    {"TW.DeviceProfile.Mobile.DefaultFrameRate", Int, "30", Preview, false, "Default FPS when being driven by device profile"},
    {"TW.DeviceProfile.Mobile.MaxFrameRate", Int, "30", Preview, false, "Max FPS when being driven by device profile"},
    {"TW.DeviceProfile.Mobile.OverallQualityLimits", String, "", Preview, false,
     "List of limits on resolution quality of the form \"FPS:MaxQuality,FPS2:MaxQuality2,...\", kicking in when FPS is at or above the threshold"},
    {"TW.DeviceProfile.Mobile.ResolutionQualityLimits", String, "", Preview, false,
     "List of limits on resolution quality of the form \"FPS:MaxResQuality,FPS2:MaxResQuality2,...\", kicking in when FPS is at or above the threshold"},
    {"TW.DeviceProfile.Mobile.ResolutionQualityRecommendation", String, "0:75", Preview, false,
     "List of limits on resolution quality of the form \"FPS:Recommendation,FPS2:Recommendation2,...\", kicking in when FPS is at or above the threshold"},
    {"gpad.DefaultLeftStickInnerDeadZone", Float, "0.25", None, true, "Gamepad left stick inner deadzone"},
    {"gpad.DefaultRightStickInnerDeadZone", Float, "0.25", None, true, "Gamepad right stick inner deadzone"},
    {"tw.WorldDebug.CacheMap", Int, "1", None, false, "Retain unchanged map drawing. Set 0 for a repaint-every-frame profiling baseline."},
    {"tw.WorldDebug.TraceLegendHover", Int, "0", None, false, "Log legend hit paths, matching entries and canvas highlight counts once per second."},
    // Commands.
    {"RevealAllLore", Command, "", Cheat, false, "Unlocks all lore"},
    {"RevealLore", Command, "", Cheat, false, "Unlocks a specific lore using argument: RevealLore <AssetType> <AssetName>"},
    {"TW.ObjListToCollection", Command, "", None, false, "Spits out a collection that contains the current object list"},
    {"RZ.UI.VisibilitySubsystem.Add", Command, "", Cheat, false,
     "Arguments: GameplayTag\nAdds a GameplayTag to the UIVisibilitySubsystem, which shows the Widget for that Tag."},
    {"RZ.UI.VisibilitySubsystem.Remove", Command, "", Cheat, false,
     "Arguments: GameplayTag\nRemoves a GameplayTag from the UIVisibilitySubsystem, which hides the Widget for that Tag."},
};

}

TW_CONSOLE_RECORD_TABLE_TESTS(Game, GameConsoleRecords, GGameRows)

TEST(GameConsoleRecords, GamepadDeadZonesAreBoundToTheModuleStatics)
{
    IConsoleVariable* Left = IConsoleManager::Get().FindConsoleVariable(TEXT("gpad.DefaultLeftStickInnerDeadZone"));
    IConsoleVariable* Right = IConsoleManager::Get().FindConsoleVariable(TEXT("gpad.DefaultRightStickInnerDeadZone"));
    ASSERT_NE(Left, nullptr);
    ASSERT_NE(Right, nullptr);
    EXPECT_FLOAT_EQ(TarnwickPlatformCVars::GDefaultLeftStickInnerDeadZone, 0.25f);
    EXPECT_FLOAT_EQ(TarnwickPlatformCVars::GDefaultRightStickInnerDeadZone, 0.25f);

    FConsoleOutput Output;
    IConsoleManager::Get().ProcessUserConsoleInput(TEXT("gpad.DefaultLeftStickInnerDeadZone 0.4"), Output, nullptr);
    EXPECT_FLOAT_EQ(TarnwickPlatformCVars::GDefaultLeftStickInnerDeadZone, 0.4f);
    EXPECT_FLOAT_EQ(TarnwickPlatformCVars::GDefaultRightStickInnerDeadZone, 0.25f);

    TarnwickPlatformCVars::GDefaultRightStickInnerDeadZone = 0.1f;
    EXPECT_FLOAT_EQ(Right->GetFloat(), 0.1f);

    TarnwickPlatformCVars::GDefaultLeftStickInnerDeadZone = 0.25f;
    TarnwickPlatformCVars::GDefaultRightStickInnerDeadZone = 0.25f;
    Left->SetFlags(Left->GetFlags() & ~ECVF_SetByMask);
}

TEST(GameConsoleRecords, DroneOffsetsKeepNaNUntilSetAndTheTypedObjectsSeeConsoleChanges)
{
    using namespace TarnwickConstructionCVars;
    EXPECT_TRUE(std::isnan(DroneFollowOffsetX.GetValueOnGameThread()));
    FConsoleOutput Output;
    IConsoleManager::Get().ProcessUserConsoleInput(TEXT("Drone.Follow.OffsetY 0"), Output, nullptr);
    EXPECT_TRUE(std::isnan(DroneFollowOffsetX.GetValueOnGameThread()));
    EXPECT_EQ(DroneFollowOffsetY.GetValueOnGameThread(), 0.0f);

    IConsoleManager::Get().ProcessUserConsoleInput(TEXT("building.DebugDrawStability 2"), Output, nullptr);
    EXPECT_EQ(DebugDrawStability.GetValueOnGameThread(), 2);

    for (const FConsoleRow& Row : GGameRows)
    {
        RestoreDefault(Row);
    }
    EXPECT_TRUE(std::isnan(DroneFollowOffsetY.GetValueOnGameThread()));
    EXPECT_EQ(DebugDrawStability.GetValueOnGameThread(), 0);
}
