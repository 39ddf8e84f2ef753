#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UNavGenerationDataAsset;
class UTarnwickNavGrid;
class URZ_WorldGridController;
class UWorld;
struct FNavGenerationData;

namespace TarnwickSession
{
// The ground below a point: the first static object a line from far above to far below it meets
// (characters standing there are no ground).
TOptional<FVector> GroundBelow(UWorld* World, const FVector& At);

// The navigation the session's walking characters plan with: the default generation data, tracing
// against everything that blocks (the terrain and what stands on it). One asset serves every walker
// of the world (made the first time it is asked for), so that grid tiles one of them had built serve
// the others.
UNavGenerationDataAsset* WalkerNavigation(UWorld* World);

// Asks Controller for the grid tiles of the box that holds Start and Goal and one grid tile around it (in
// each column only the tiles its ground crosses, with room above for a character); the navigation
// analyses them as it ticks.
TArray<TWeakObjectPtr<UTarnwickNavGrid>> RequestGridTilesAround(UWorld* World, URZ_WorldGridController* Controller, const FNavGenerationData& Data,
                                                                const FVector& Start, const FVector& Goal);
// Whether all of Grids are built and connected (a grid that went away never is).
bool AreGridTilesBuilt(const URZ_WorldGridController* Controller, const TArray<TWeakObjectPtr<UTarnwickNavGrid>>& Grids);

// Asks for the grid tiles as RequestGridTilesAround does, then ticks only the game mode's navigation
// (steps of StepSeconds) until they are built and connected or five minutes have passed. False when
// they were not built in time; OutTiles is how many it asked for.
bool BuildGridTilesAround(UWorld* World, URZ_WorldGridController* Controller, const FNavGenerationData& Data, const FVector& Start, const FVector& Goal,
                          float StepSeconds, int32& OutTiles);

// The grid navigation's answer between the world's player start and the placed location nearest to it.
struct FPathToLocation
{
    // "Path to <Location>: <n> tiles, <m> m", or why there is no path.
    FString Line;
    // How the answer came about: the grid tiles analysed and the time they and the query took.
    FString Timing;
    // "Creature walk: <m> m walked of the <m> m path, arrived" (or "did not arrive: <why>"): a creature
    // put at the path's start and walked along its points by the engine's path following; empty
    // without a path.
    FString Walk;
};

// Analyses the grid tiles of the box that holds the start and that location (and one grid tile around
// it, where its ground lies), ticking only the game mode's navigation (steps of StepSeconds) until they
// are built and connected, then asks the navigation library for the path between the walkable points
// nearest to the two. A creature then walks that path on the world's collision (the whole world
// ticks meanwhile) and is taken away again.
FPathToLocation FindPathToNearestLocation(UWorld* World, float StepSeconds);
}
