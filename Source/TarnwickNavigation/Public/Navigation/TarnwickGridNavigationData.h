#pragma once

#include "AI/NavigationData.h"
#include "CoreMinimal.h"

class UNavGenerationDataAsset;

// The grid navigation as the engine's navigation data: the paths of AI move requests and the
// projections of navigation queries are answered by the grid of the generation data registered for
// the querying character (a controller asks for its pawn). A querier without registered data gets no
// path and no projection. The navigation game-mode component makes one per authority world and makes
// it the world's main navigation data.
class ATarnwickGridNavigationData : public ANavigationData
{
    DECLARE_CLASS(ATarnwickGridNavigationData, ANavigationData)

public:
    ATarnwickGridNavigationData() = default;

    // The grid path's points from the start's tile to the goal's, with Start in front; a goal in the
    // start's own tile gives the straight step from Start to End. Null when the grid finds no path.
    FNavPathSharedPtr FindPath(const FVector& Start, const FVector& End, UClass* FilterClass = nullptr,
                               const AActor* Querier = nullptr) const override;
    // The walkable point of the tile Point lies in, else of the closest navigable tile, when it lies
    // within Extent of Point on every axis.
    bool ProjectPoint(const FVector& Point, FVector& OutLocation, const FVector& Extent, UClass* FilterClass = nullptr,
                      const AActor* Querier = nullptr) const override;
    // Up to MaxRandomTries random points of the disc round Origin, each projected onto the grid: the
    // first whose projection lies within Radius of Origin (horizontally) and has a path from Origin.
    bool GetRandomReachablePointInRadius(const FVector& Origin, float Radius, FVector& OutLocation, UClass* FilterClass = nullptr,
                                         const AActor* Querier = nullptr) const override;

    static constexpr int32 MaxRandomTries = 16;

    // The generation data registered for the querier (its pawn when it is a controller); none otherwise.
    static UNavGenerationDataAsset* FindAgentData(const AActor* Querier);
};
