#pragma once

#include "CoreMinimal.h"
#include "Navigation/PurroTraceTypes.h"

class FWorldCollisionSnapshot;
class UWorld;
struct FHitResult;
struct FOverlapResult;

// The only way grid navigation looks at the world's collision. The routines query one collision
// snapshot of the navigation world: the game thread takes it (CaptureNavigationCollision) and hands it
// to the workers of a build, which query it without touching any object. A null snapshot (the
// navigation world is gone) finds nothing. Characters (pawn bodies) are never seen: the grid is of the
// world they walk in. Results are appended, never cleared.
namespace PurroTrace
{
// Game thread: the world navigation queries run against (the last system controller set wins).
void SetNavigationWorld(UWorld* World);
UWorld* GetNavigationWorld();
// Game thread: a snapshot of the navigation world's collision now, or null without a world.
TSharedPtr<const FWorldCollisionSnapshot> CaptureNavigationCollision();

FTraceShapeArgs MakeAgentShape(const FTraceProfile& Profile, float Radius, float HalfHeight = -1.0f);

bool DoLineTrace(const FWorldCollisionSnapshot* Collision, TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
                 const FTraceProfile& Profile);
bool DoSweepTrace(const FWorldCollisionSnapshot* Collision, TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
                  const FTraceProfile& Profile, const FTraceShapeArgs& Shape);
bool DoOverlappingTest(const FWorldCollisionSnapshot* Collision, TArray<FOverlapResult>& OutOverlaps, const FVector& Location,
                       const FTraceProfile& Profile, const FTraceShapeArgs& Shape);
}
