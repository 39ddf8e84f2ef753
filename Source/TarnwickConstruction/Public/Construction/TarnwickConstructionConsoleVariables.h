#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

// Console variables of construction, building debug drawing and the building drone. All of them
// are held by the console registry; readers use the objects below on the game thread.
namespace TarnwickConstructionCVars
{
extern TAutoConsoleVariable<bool> Free;                     // "tw.Construction.Free"
extern TAutoConsoleVariable<bool> DisableStability;         // "tw.Construction.DisableStability"
extern TAutoConsoleVariable<bool> BuildingDrone;            // "tw.Construction.BuildingDrone"
extern TAutoConsoleVariable<int32> UseInstancedStructures;  // "tw.Construction.UseInstancedStructures"
extern TAutoConsoleVariable<bool> LogDiagnostics;           // "tw.Construction.LogDiagnostics"
extern TAutoConsoleVariable<float> SlowOperationThresholdMs; // "tw.Construction.SlowOperationThresholdMs"

extern TAutoConsoleVariable<bool> DebugDraw;                // "building.DebugDraw"
extern TAutoConsoleVariable<bool> DebugDrawSnapToOther;     // "building.DebugDrawSnapToOther"
// 0 off, 1 overview of the support graph, 2 the hovered piece and its strongest support chain.
extern TAutoConsoleVariable<int32> DebugDrawStability;      // "building.DebugDrawStability"
extern TAutoConsoleVariable<bool> DebugDrawTargetSockets;   // "building.DebugDrawTargetSockets"

// The drone's follow overrides: a negative or NaN search radius or interpolation speed, a NaN
// offset component and a negative rotation-follow mode mean "use the drone's own setting".
extern TAutoConsoleVariable<bool> DroneCanTeleportToDrone;        // "Drone.CanTeleportToDrone" (cheat)
extern TAutoConsoleVariable<float> DroneFollowInterpSpeed;        // "Drone.Follow.InterpSpeed"
extern TAutoConsoleVariable<int32> DroneFollowOffsetRelativeToTarget; // "Drone.Follow.OffsetRelativeToTarget"
extern TAutoConsoleVariable<float> DroneFollowOffsetX;            // "Drone.Follow.OffsetX"
extern TAutoConsoleVariable<float> DroneFollowOffsetY;            // "Drone.Follow.OffsetY"
extern TAutoConsoleVariable<float> DroneFollowOffsetZ;            // "Drone.Follow.OffsetZ"
extern TAutoConsoleVariable<float> DroneFollowSearchRadius;       // "Drone.Follow.SearchRadius"
}
