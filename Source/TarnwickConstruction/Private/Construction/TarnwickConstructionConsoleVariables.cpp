/*
 * Registers the console variables for construction rules, diagnostics, debug drawing and the
 * following drone, each a static object with its own default. TarnwickConstructionSubsystem.cpp
 * reads the tw.Construction and building ones through static getters at every call, so a change in
 * the console takes effect at the next query.
 */
#include "Construction/TarnwickConstructionConsoleVariables.h"

#include <limits>

namespace TarnwickConstructionCVars
{
namespace
{
// A follow offset may be zero or negative, so no ordinary number can stand for "not set". NaN
// compares unequal even to itself: a reader has to test with an is-NaN check, because comparing
// with == Unset is always false.
constexpr float Unset = std::numeric_limits<float>::quiet_NaN();
}

TAutoConsoleVariable<bool> Free(TEXT("tw.Construction.Free"), false, TEXT(""), ECVF_Default);
TAutoConsoleVariable<bool> DisableStability(TEXT("tw.Construction.DisableStability"), false, TEXT(""), ECVF_Default);
TAutoConsoleVariable<bool> BuildingDrone(TEXT("tw.Construction.BuildingDrone"), false, TEXT(""), ECVF_Default);
// An integer used as a switch: the getter treats any non-zero value as on, so -1 enables it as
// well.
TAutoConsoleVariable<int32> UseInstancedStructures(
    TEXT("tw.Construction.UseInstancedStructures"), 1,
    TEXT("Route snap tile placement into the instanced structure grid instead of spawning actors."), ECVF_Default);
TAutoConsoleVariable<bool> LogDiagnostics(
    TEXT("tw.Construction.LogDiagnostics"), false,
    TEXT("Enable construction informational logs, warnings and dumps. Errors remain visible."), ECVF_Default);
// Held in milliseconds, while the getter returns seconds and raises negative values to zero.
TAutoConsoleVariable<float> SlowOperationThresholdMs(
    TEXT("tw.Construction.SlowOperationThresholdMs"), 16.0f,
    TEXT("Minimum duration in milliseconds for removal and support-slice warnings when diagnostics are enabled."), ECVF_Default);

TAutoConsoleVariable<bool> DebugDraw(TEXT("building.DebugDraw"), false, TEXT("Enable debug drawing for building."), ECVF_Default);
TAutoConsoleVariable<bool> DebugDrawSnapToOther(TEXT("building.DebugDrawSnapToOther"), false,
                                                TEXT("Enable debug drawing for building snapping to other."), ECVF_Default);
// The modes exclude each other. One getter tests for exactly 1 and another for exactly 2, so a
// value such as 3 turns on neither.
TAutoConsoleVariable<int32> DebugDrawStability(
    TEXT("building.DebugDrawStability"), 0,
    TEXT("Stability debug drawing: 0 off, 1 graph overview, 2 hovered piece and strongest support chain."), ECVF_Default);
TAutoConsoleVariable<bool> DebugDrawTargetSockets(TEXT("building.DebugDrawTargetSockets"), false,
                                                  TEXT("Enable debug drawing for building snap sockets."), ECVF_Default);

TAutoConsoleVariable<bool> DroneCanTeleportToDrone(TEXT("Drone.CanTeleportToDrone"), false,
                                                   TEXT("Whether the owner can teleport to the drone"), ECVF_Cheat);
TAutoConsoleVariable<float> DroneFollowInterpSpeed(TEXT("Drone.Follow.InterpSpeed"), -1.0f,
                                                   TEXT("Interpolation speed when following a target"), ECVF_Default);
// Three states, hence an integer: -1 leaves the choice to the default, so 0 can mean world.
TAutoConsoleVariable<int32> DroneFollowOffsetRelativeToTarget(TEXT("Drone.Follow.OffsetRelativeToTarget"), -1,
                                                              TEXT("Rotation follow -1 default, 0 world, 1 target"), ECVF_Default);
TAutoConsoleVariable<float> DroneFollowOffsetX(TEXT("Drone.Follow.OffsetX"), Unset, TEXT("Follow Target OffsetX"), ECVF_Default);
TAutoConsoleVariable<float> DroneFollowOffsetY(TEXT("Drone.Follow.OffsetY"), Unset, TEXT("Follow Target OffsetY"), ECVF_Default);
TAutoConsoleVariable<float> DroneFollowOffsetZ(TEXT("Drone.Follow.OffsetZ"), Unset, TEXT("Follow Target OffsetZ"), ECVF_Default);
TAutoConsoleVariable<float> DroneFollowSearchRadius(TEXT("Drone.Follow.SearchRadius"), -1.0f,
                                                    TEXT("How far to look for a target to attach to"), ECVF_Default);
}
