#pragma once

#include "CoreMinimal.h"
#include "Navigation/PurroGridTilePart.h"

// Turning the analysis of one grid tile into its tile parts, on the analyzing worker's thread, before
// the parts are published.
namespace GridTilePart
{
// What the analysis of a grid tile found.
struct FIslandResults
{
    // For each island that reaches outside the grid tile, the outside tiles it reaches.
    TMap<int32, TArray<FTarnwickTile>> IslandsWithOutsideLinks;
    TMap<int32, TArray<FTarnwickTile>> IslandBorderTiles;
    TMap<int32, FPathTileMap> IslandPathTiles;
    FAirTileMap AllAirTiles;
    FBorderTileMap AllBorderTiles;
};

// Appends one part per island that has a way out of the grid tile; with no island at all but air, one
// air-only part.
void SetPathTiles(TArray<PurroGridTilePart>& Parts, const FIslandResults& Results, const FTarnwickTile& GridTile, int32 TileSize,
                  int32 GridSize);
void SetOpenAreaPathTiles(PurroGridTilePart& Part);
// The breadth-first closure of Seed over air connections, limited to the grid tile's air tiles.
void FloodFillAirTiles(PurroGridTilePart& Part, const FTarnwickOctreeTile& Seed, const FAirTileMap& AllAirTiles);
void SetBorderAirTiles(PurroGridTilePart& Part, int32 GridSize);
// The tiles of Tiles on the grid tile's face toward Direction, in face order.
TArray<FTarnwickTile> GetBorderTilesOnGridFace(ETileDirection Direction, const FTarnwickTile& GridTile, const TSet<FTarnwickTile>& Tiles,
                                               int32 TileSize, int32 GridSize);
// The GridSize x GridSize tiles of a face (X slowest, Z fastest); the centre tile for a non-face direction.
TArray<FTarnwickTile> GetGridFaceTiles(ETileDirection Direction, int32 GridSize, int32 TileSize, const FVector& WorldInsideGridTile);

// The centres of the corner tiles of an air cube (its centre for a single tile).
TArray<FVector> GetSamplePoints(const FTarnwickOctreeTile& Air);
// The grid tiles other than its own that an air cube's corner tiles reach one tile away, in discovery order.
TArray<FTarnwickTile> GetNeighborGridTiles(const FTarnwickOctreeTile& Air, int32 GridSize);
}
