#pragma once

#include "CoreMinimal.h"
#include "DebugDraw/RZ_DebugDrawFunctionLibrary.h"
#include "Navigation/GridTilePartTypes.h"
#include "Templates/SharedPointer.h"

class PurroGridTilePart;
struct FSurfacePassRecords;
class UNavDebugData;
class UTarnwickNavGrid;
struct FNavDebugData_TileData;
struct FNavDebugData_Values;

// What the navigation debug views draw of one grid tile: the results its analysis keeps (path tiles
// with their impact points and walk links, border tiles, air tiles, free octree cubes and tile parts)
// and, when its controller asked for them before the analysis (WantsPassRecords), the intermediate
// records of the analysis passes (the octree, the traces and their merged, classified and tested
// impact records).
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
    TSharedPtr<const FSurfacePassRecords> PassRecords;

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
// - connection lines are raised by the data's HeightOffsetForConnectionLines;
// - a trace (a tile view's ShowTraces) is a line in its TraceColor from where it was traced from to its
//   impact point, or to the centre of the tile it was traced toward when it found none.
// The views of the passes' records draw the record tiles their view takes (the box at the tile the
// record is filed under, then the points of the records it takes):
// - second pass: the first traces by what they found (found, opposite normal, wrong tile, nothing,
//   overlapping); third pass: the traces again from the sorted tiles by the same kinds, the records of
//   tiles overlapping in a neighbouring grid, and the neighbouring grids' traces by kind;
// - fourth pass: every surface trace, the neighbouring grids' ones and those kept once filtered;
// - fifth pass: the merged records (all, or by the surface their slope gives: walkable, climbable,
//   hanging), the neighbouring grids' ones (the grid's own by surface come from its path tiles);
// - sixth pass, neighbouring grids: every record after the capsule standing test, those that stand
//   (no overlap) and those that do not;
// - seventh pass: the records after the standing traces: all, the result (walkable or climbable),
//   those whose standing was corrected (trace complexity), walkable, climbable, still overlapping and
//   found in the wrong tile, and the neighbouring grids' ones;
// - the standing corrections (seventh pass, the grid tile's records): for the record of index
//   UseImpactPointIndex in each tile and its try ShowTraceTestTry (every record or try for a negative
//   value), SeventhPass_TraceTest draws the try's column sweep and SeventhPass_TraceOverlapTest the
//   clearance sweeps made in it, each over the record's tile box: a line in TraceColor (ShowTraces)
//   to where the sweep stopped and, when it hit, a point there (ShowImpactPoints);
// - EighthPass_ShowClimbingTraces: every climb test's trace as a line to where it stopped, with a
//   point where it hit;
// - ShowOctree and ShowOnlyOverlappingOctree: the octree's cubes of depth ShowOctreeDepth (all, or
//   only those that overlap); FirstPass_*: the finest level's cubes that overlap or not;
// - AirTiles_ShowCornerTiles: the free octree cubes at the grid tile's eight corners;
// - ShowSelectedTiles: the path tiles of the StartTile and EndTile actors, with their impact point of
//   UseImpactPointIndexStartTile and UseImpactPointIndexEndTile (all of them for a negative index).
// Game thread only.
namespace NavDebugDrawing
{
// Every view of the data that is switched on, for one grid.
void DrawGrid(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const FNavDebugGridView& Grid);

// The view's tile records of one tile only: its path tile, border tile, the passes' record tiles and
// standing corrections (air cubes, tile parts and climb traces stay as they are).
FNavDebugGridView OnlyTile(const FNavDebugGridView& Grid, const FTarnwickTile& Tile);

// Whether a view that draws the passes' records is on (the grids analysed from then on keep them).
bool WantsPassRecords(const UNavDebugData& Views);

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
