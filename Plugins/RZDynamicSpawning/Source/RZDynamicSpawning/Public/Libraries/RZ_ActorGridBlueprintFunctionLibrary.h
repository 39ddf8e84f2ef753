#pragma once

#include "CoreMinimal.h"
#include "Math/Box2D.h"
#include "Math/IntPoint.h"
#include "UObject/Object.h"

// The spawn grid: square cells of "RZ.ProximitySpawnManager.CellSize" units named by integer (X, Y);
// cell (X, Y) covers [X*C, (X+1)*C) on world X and likewise on Y. Read at each call, so scripts, the
// providers and resolvers and the spawn manager agree on the cells.
class URZ_ActorGridBlueprintFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_ActorGridBlueprintFunctionLibrary, UObject)

public:
    URZ_ActorGridBlueprintFunctionLibrary() = default;

    // floor(X / C), floor(Y / C), taken as a multiplication by the reciprocal of C.
    static FIntPoint GetGridCoordinatesForLocation(const FVector& Location);
    // The cell's centre.
    static FVector2D GetLocationForGridCoordinates(const FIntPoint& GridCoordinates);
    static FBox2D MakeCellBoundsForGridCoordinates(const FIntPoint& GridCoordinates);
    // The locations strictly inside the cell on X and Y (one on an edge counts for no cell).
    static int32 GetLocationCountInCell(const FIntPoint& GridCoordinates, const TArray<FVector>& Locations);
    static int32 GetCellSize();
    // As set: a negative value is returned unchanged (population takes it as 0).
    static int32 GetCellSampleRadius();
};
