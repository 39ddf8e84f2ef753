#pragma once

#include "CoreMinimal.h"
#include "DebugDraw/RZ_DebugDrawFunctionLibrary.h"
#include "Navigation/GridTilePartTypes.h"
#include "Templates/SharedPointer.h"

class PurroGridTilePart;
class UNavDebugData;
class UTarnwickNavGrid;
struct FNavDebugData_TileData;
struct FNavDebugData_Values;

// What the navigation debug views draw of one grid tile: the results its analysis keeps (path tiles
// with their impact points and walk links, border tiles, air tiles, free octree cubes and tile parts).
// The intermediate records of the analysis passes are not kept once a grid is built, so the views of
// those passes have nothing to draw from a finished grid.
struct FNavDebugGridView
{
    FTarnwickTile GridTile;
    int32 GridSize = 16;
    int32 TileSize = 100;
    TSharedPtr<const FPathTileMap> PathTiles;
    TSharedPtr<const FBorderTileMap> BorderTiles;
    TSharedPtr<const FAirTileMap> AirTiles;
    TArray<FTarnwickOctreeTile> FreeOctreeTiles;
    TArray<TSharedPtr<PurroGridTilePart>> TileParts;

    static FNavDebugGridView Of(const UTarnwickNavGrid& Grid);
};

// Drawing of the navigation debug views through the debug draw library. Every shape takes the drawer's
// world, duration and depth; colour, thickness and size come from the view's values:
// - a tile is a box of the tile's half extent times SizeMultiplier;
// - an impact point is a sphere of radius Thickness times SizeMultiplier (a point size);
// - a normal is a line of SizeMultiplier tenths of a tile along the normal; a normal arrow is the same
//   line with a head of its SizeMultiplier; an impact point arrow runs from the tile's centre to the
//   point with a head of its SizeMultiplier;
// - a point of a simple view (connection points) is a sphere of SizeMultiplier twentieths of a tile;
// - connection lines are raised by the data's HeightOffsetForConnectionLines.
// Game thread only.
namespace NavDebugDrawing
{
// Every view of the data that is switched on, for one grid.
void DrawGrid(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const FNavDebugGridView& Grid);

// The bytes the grid's tile records hold (path, border and air tiles with their lists), for the
// memory view.
SIZE_T GetRecordsSize(const FNavDebugGridView& Grid);

// A box of a tile-sized cube (tile, octree cube or grid tile) centred at Centre with half edge HalfEdge.
void DrawCube(FRZ_DebugDrawer Drawer, const FVector& Centre, double HalfEdge, const FNavDebugData_Values& Values);
// The switched-on parts of a tile view for one path tile: its box (in TileColour when given) and, for
// the impact points IncludePoint accepts, their points, arrows, normals and normal arrows.
void DrawPathTile(const FRZ_DebugDrawer& Drawer, const FNavDebugData_TileData& View, const FTarnwickPathTileData& Tile, int32 TileSize,
                  TFunctionRef<bool(int32)> IncludePoint, const FColor* TileColour = nullptr);
}
