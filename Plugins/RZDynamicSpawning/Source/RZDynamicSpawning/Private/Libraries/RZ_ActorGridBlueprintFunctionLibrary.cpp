/*
 * Converts between world locations and square grid cells, and counts the locations inside a cell.
 * The cell size is read from its console variable on each call, so coordinates worked out before a
 * change of size don't match those worked out after it. Height plays no part: only X and Y are
 * used.
 */
#include "Libraries/RZ_ActorGridBlueprintFunctionLibrary.h"

#include "RZ_DynamicSpawningConsoleVariables.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ActorGridBlueprintFunctionLibrary)
    .Function("GetGridCoordinatesForLocation", &ThisClass::GetGridCoordinatesForLocation, FUNC_BlueprintCallable, {"Location"})
    .Function("GetLocationForGridCoordinates", &ThisClass::GetLocationForGridCoordinates, FUNC_BlueprintCallable, {"GridCoordinates"})
    .Function("MakeCellBoundsForGridCoordinates", &ThisClass::MakeCellBoundsForGridCoordinates, FUNC_BlueprintCallable, {"GridCoordinates"})
    .Function("GetLocationCountInCell", &ThisClass::GetLocationCountInCell, FUNC_BlueprintCallable, {"GridCoordinates", "Locations"})
    .Function("GetCellSize", &ThisClass::GetCellSize, FUNC_BlueprintCallable)
    .Function("GetCellSampleRadius", &ThisClass::GetCellSampleRadius, FUNC_BlueprintCallable);

FIntPoint URZ_ActorGridBlueprintFunctionLibrary::GetGridCoordinatesForLocation(const FVector& Location)
{
    // The reciprocal of the size as a float, widened: it decides the cell of points near an edge.
    const double InvSize = 1.0 / static_cast<double>(static_cast<float>(GetCellSize()));
    // Rounding down rather than towards zero keeps the cells around the origin apart: with a size
    // of 1000, X = 1500 gives cell 1, X = 1 gives cell 0 and X = -1 gives cell -1.
    return FIntPoint(FMath::FloorToInt32(Location.X * InvSize), FMath::FloorToInt32(Location.Y * InvSize));
}

FVector2D URZ_ActorGridBlueprintFunctionLibrary::GetLocationForGridCoordinates(const FIntPoint& GridCoordinates)
{
    const float Size = static_cast<float>(GetCellSize());
    // The added half yields the centre of the cell, not its corner: with a size of 1000, cell 2
    // gives 2500 and cell -1 gives -500.
    const float X = (static_cast<float>(GridCoordinates.X) + 0.5f) * Size;
    const float Y = (static_cast<float>(GridCoordinates.Y) + 0.5f) * Size;
    return FVector2D(static_cast<double>(X), static_cast<double>(Y));
}

FBox2D URZ_ActorGridBlueprintFunctionLibrary::MakeCellBoundsForGridCoordinates(const FIntPoint& GridCoordinates)
{
    const FVector2D Centre = GetLocationForGridCoordinates(GridCoordinates);
    // Half a cell either side of the centre: with a size of 1000, cell 2 spans 2000 to 3000.
    const double Half = static_cast<double>(static_cast<float>(GetCellSize()) * 0.5f);
    return FBox2D(FVector2D(Centre.X - Half, Centre.Y - Half), FVector2D(Centre.X + Half, Centre.Y + Half));
}

int32 URZ_ActorGridBlueprintFunctionLibrary::GetLocationCountInCell(const FIntPoint& GridCoordinates, const TArray<FVector>& Locations)
{
    const FBox2D Bounds = MakeCellBoundsForGridCoordinates(GridCoordinates);
    int32 Count = 0;
    for (const FVector& Location : Locations)
    {
        // Both edges are exclusive, so a location exactly on a border isn't counted, although
        // GetGridCoordinatesForLocation does assign it to a cell.
        if (Location.X > Bounds.Min.X && Location.X < Bounds.Max.X && Location.Y > Bounds.Min.Y && Location.Y < Bounds.Max.Y) ++Count;
    }
    return Count;
}

int32 URZ_ActorGridBlueprintFunctionLibrary::GetCellSize()
{
    return RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSize;
}

int32 URZ_ActorGridBlueprintFunctionLibrary::GetCellSampleRadius()
{
    return RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius;
}
