/*
 * Checks how island search results are turned into grid tile parts. Small helpers write path tiles
 * and linked air tiles by hand, and SetPathTiles then decides which islands become parts and fills
 * in their average tile, open areas, air region and borders. The last test covers the geometry
 * underneath: the tiles of each grid face, the sample points of an air tile, the neighbours it
 * reaches, and the border air tiles sorted by neighbour.
 */
#include "Navigation/GridTilePartBuilding.h"

#include <gtest/gtest.h>

namespace
{
using namespace GridTilePart;

// Directions sets how open the tile counts as, and Air lists the air tiles it touches. Both
// default to nothing, so a bare tile is neither open nor linked to the air.
FTarnwickPathTileData PathTile(const FTarnwickTile& Tile, int32 Directions = 0, std::initializer_list<FTarnwickOctreeTile> Air = {})
{
    FTarnwickPathTileData Data;
    Data.Tile = Tile;
    Data.TileSize = 100;
    Data.NumberOfDirections = Directions;
    for (const FTarnwickOctreeTile& A : Air)
    {
        Data.TouchingAirTiles.Add(A);
    }
    return Data;
}

// Each tile is stored under its own coordinates, so a list should not name the same tile twice.
FPathTileMap Tiles(std::initializer_list<FTarnwickPathTileData> List)
{
    FPathTileMap Map;
    for (const FTarnwickPathTileData& T : List)
    {
        Map.Add(T.Tile, T);
    }
    return Map;
}

// Size is the edge in tiles of 100 units, so the default of 1 is a single tile's cube.
FTarnwickOctreeTile Air(int32 X, int32 Y, int32 Z, int32 Size = 1)
{
    return FTarnwickOctreeTile{FTarnwickTile(X, Y, Z), 100, Size};
}

// Air tiles connected in the chains given (each tile linked both ways with the next of its chain).
FAirTileMap AirChains(std::initializer_list<std::initializer_list<FTarnwickOctreeTile>> Chains)
{
    FAirTileMap Map;
    for (const auto& Chain : Chains)
    {
        // Points into the initializer list and not into the map, so it stays valid when the map
        // grows. The map entries are looked up afresh for each link for the same reason.
        const FTarnwickOctreeTile* Previous = nullptr;
        for (const FTarnwickOctreeTile& A : Chain)
        {
            // Done before any linking, so a chain of one tile still gets an entry, as an air tile
            // without connections.
            Map.FindOrAdd(A).OctreeTile = A;
            if (Previous)
            {
                Map.FindOrAdd(*Previous).Connections.Add(A, {});
                Map.FindOrAdd(A).Connections.Add(*Previous, {});
            }
            Previous = &A;
        }
    }
    return Map;
}

TEST(NavigationPartBuilding, OnePartPerIslandWithAWayOut)
{
    struct FCase
    {
        const char* Name;
        FIslandResults Results;
        TArray<int32> ExpectedIslands;
    };
    // Two islands of one tile each, with an outside link for island 2 alone. Island 1 has no way
    // out and must not become a part.
    FIslandResults OnlySecond;
    OnlySecond.IslandPathTiles.Add(1, Tiles({PathTile({1, 1, 0})}));
    OnlySecond.IslandPathTiles.Add(2, Tiles({PathTile({5, 5, 0})}));
    OnlySecond.IslandsWithOutsideLinks.Add(2, {FTarnwickTile(16, 5, 0)});
    FIslandResults ClosedIslands;
    ClosedIslands.IslandPathTiles.Add(1, Tiles({PathTile({1, 1, 0})}));
    // This air tile must not bring about an air-only part: that fallback is for results without
    // any islands, not for results whose islands are all closed.
    ClosedIslands.AllAirTiles = AirChains({{Air(0, 0, 1)}});
    FIslandResults OnlyAir;
    // Two separate air regions, of two tiles and of one, to show that the air-only part does not
    // collect all the air there is.
    OnlyAir.AllAirTiles = AirChains({{Air(0, 0, 1), Air(0, 0, 2)}, {Air(9, 9, 9)}});
    FCase Cases[] = {
        {"only island 2 leads out", OnlySecond, {2}},
        {"islands but none leads out", ClosedIslands, {}},
        {"no islands, only air", OnlyAir, {PurroGridTilePart::AirOnlyIslandId}},
        {"nothing", FIslandResults{}, {}},
    };
    for (const FCase& C : Cases)
    {
        TArray<PurroGridTilePart> Parts;
        SetPathTiles(Parts, C.Results, FTarnwickTile(0, 0, 0), 100, 16);
        // Stops here on a wrong count, because the loop below uses the part's index to read the
        // expected islands.
        ASSERT_EQ(Parts.Num(), C.ExpectedIslands.Num()) << C.Name;
        for (int32 Index = 0; Index < Parts.Num(); ++Index)
        {
            EXPECT_EQ(Parts[Index].IslandId, C.ExpectedIslands[Index]) << C.Name;
        }
    }

    TArray<PurroGridTilePart> AirParts;
    SetPathTiles(AirParts, OnlyAir, FTarnwickTile(0, 0, 0), 100, 16);
    ASSERT_EQ(AirParts.Num(), 1);
    // The map exists but is empty, so callers can read it without a null check even for a part
    // without ground. With no path tiles to average, the average tile comes from the grid tile's
    // origin here.
    EXPECT_TRUE(AirParts[0].GetPathTiles()->IsEmpty());
    EXPECT_EQ(AirParts[0].AverageTile, FTarnwickTile(0, 0, 0));
    EXPECT_EQ(AirParts[0].AirTiles.Num(), 2); // the region of the first air tile only
    EXPECT_TRUE(AirParts[0].AirTiles.Contains(Air(0, 0, 2)));
}

TEST(NavigationPartBuilding, AverageOpenAreasAirAndBorders)
{
    const FTarnwickOctreeTile Ground = Air(1, 0, 1);
    const FTarnwickOctreeTile Foreign = Air(40, 40, 40); // linked but not an air tile of this grid tile
    FIslandResults Results;
    // The tile with 5 directions is an open area and the one with 4 is not. The tile at x = -4
    // pulls the average down: 1 + 2 - 4 + 15 + 15 = 29.
    Results.IslandPathTiles.Add(3, Tiles({PathTile({1, 0, 0}, 4, {Ground}), PathTile({2, 0, 0}, 5), PathTile({-4, 0, 0}),
                                          PathTile({15, 15, 0}), PathTile({15, 3, 0})}));
    Results.IslandsWithOutsideLinks.Add(3, {FTarnwickTile(16, 15, 0)});
    // (7, 7, 7) is listed as a border tile but has neither a path tile nor an entry in
    // AllBorderTiles, so two of the three remain.
    Results.IslandBorderTiles.Add(3, {FTarnwickTile(15, 15, 0), FTarnwickTile(15, 3, 0), FTarnwickTile(7, 7, 7)});
    Results.AllBorderTiles.Add(FTarnwickTile(15, 15, 0), FTarnwickBorderTile{3, {FTarnwickTile(16, 15, 0)}});
    Results.AllBorderTiles.Add(FTarnwickTile(15, 3, 0), FTarnwickBorderTile{3, {FTarnwickTile(16, 3, 0)}});
    // The region is grown from the air tile the ground touches: Ground and its neighbour make two.
    // (8, 8, 8) has no connection to them and stays out.
    Results.AllAirTiles = AirChains({{Ground, Air(2, 0, 1)}, {Air(8, 8, 8)}});
    Results.AllAirTiles.Find(Ground)->Connections.Add(Foreign, {});

    TArray<PurroGridTilePart> Parts;
    SetPathTiles(Parts, Results, FTarnwickTile(0, 0, 0), 100, 16);
    ASSERT_EQ(Parts.Num(), 1);
    const PurroGridTilePart& Part = Parts[0];
    EXPECT_EQ(Part.AverageTile, FTarnwickTile(5, 3, 0)); // (29/5, 18/5, 0) truncated
    EXPECT_EQ(Part.OpenAreaPathTiles, TArray<FTarnwickTile>{FTarnwickTile(2, 0, 0)});
    EXPECT_EQ(Part.GroundAirTiles.Num(), 1);
    EXPECT_EQ(Part.AirTiles.Num(), 2);
    EXPECT_FALSE(Part.AirTiles.Contains(Foreign));
    EXPECT_EQ(Part.GetBorderTiles()->Num(), 2);
    // (15,15,0) is on the forward, right and down faces; (15,3,0) on the forward and down faces.
    const TArray<FTarnwickTile>* Forward = Part.BorderTilesByNeighborGridTile.Find(FTarnwickTile(1, 0, 0));
    const TArray<FTarnwickTile>* Right = Part.BorderTilesByNeighborGridTile.Find(FTarnwickTile(0, 1, 0));
    const TArray<FTarnwickTile>* Down = Part.BorderTilesByNeighborGridTile.Find(FTarnwickTile(0, 0, -1));
    ASSERT_TRUE(Forward && Right && Down);
    // The tiles come out sorted, y = 3 before y = 15, although the border set was given the other
    // way round.
    EXPECT_EQ(*Forward, (TArray<FTarnwickTile>{FTarnwickTile(15, 3, 0), FTarnwickTile(15, 15, 0)}));
    EXPECT_EQ(*Right, TArray<FTarnwickTile>{FTarnwickTile(15, 15, 0)});
    EXPECT_EQ(Down->Num(), 2);
    EXPECT_EQ(Part.BorderTilesByNeighborGridTile.Num(), 3);
}

TEST(NavigationPartBuilding, GridFacesAndBorderAirTiles)
{
    struct FFace
    {
        ETileDirection Direction;
        FTarnwickTile First;
        FTarnwickTile Last;
    };
    // One coordinate is fixed per face, at 0 or 15, and the other two run through the full range.
    // The first and last tile are therefore enough to tell the six faces apart.
    const FFace Faces[] = {
        {ETileDirection::Right, {0, 15, 0}, {15, 15, 15}}, {ETileDirection::Left, {0, 0, 0}, {15, 0, 15}},
        {ETileDirection::Up, {0, 0, 15}, {15, 15, 15}},    {ETileDirection::Forward, {15, 0, 0}, {15, 15, 15}},
        {ETileDirection::Down, {0, 0, 0}, {15, 15, 0}},    {ETileDirection::Backward, {0, 0, 0}, {0, 15, 15}},
    };
    for (const FFace& F : Faces)
    {
        const TArray<FTarnwickTile> Face = GetGridFaceTiles(F.Direction, 16, 100, FVector(800, 800, 800));
        // 16 x 16 tiles make up a face.
        ASSERT_EQ(Face.Num(), 256);
        EXPECT_EQ(Face[0], F.First);
        EXPECT_EQ(Face.Last(), F.Last);
    }
    // The second tile differs from the first in Z, so Z runs fastest in the list.
    EXPECT_EQ(GetGridFaceTiles(ETileDirection::Right, 16, 100, FVector(800, 800, 800))[1], FTarnwickTile(0, 15, 1));
    // A diagonal direction has no face. The answer is then the one tile holding the given centre,
    // 800 / 100 = 8 on each axis.
    EXPECT_EQ(GetGridFaceTiles(ETileDirection::UpLeft, 16, 100, FVector(800, 800, 800)), TArray<FTarnwickTile>{FTarnwickTile(8, 8, 8)});

    // An air tile is sampled once per unit tile it covers: 2 x 2 x 2 = 8 points for size 2, and
    // just its own centre for size 1.
    EXPECT_EQ(GetSamplePoints(Air(0, 0, 0, 2)).Num(), 8);
    EXPECT_EQ(GetSamplePoints(Air(3, 3, 3)), TArray<FVector>{FVector(350, 350, 350)});
    // The corner tile of the grid tile reaches the 7 grid tiles across its faces, edges and corner.
    EXPECT_EQ(GetNeighborGridTiles(Air(0, 0, 0), 16).Num(), 7);
    // A tile away from the faces has no neighbour in another grid tile.
    EXPECT_TRUE(GetNeighborGridTiles(Air(3, 3, 3), 16).IsEmpty());

    PurroGridTilePart Part(FTarnwickTile(0, 0, 0), 100, 1);
    const FTarnwickOctreeTile OnLowX = Air(0, 2, 2, 2);   // box from x = 0
    const FTarnwickOctreeTile Inside = Air(1, 1, 1, 2);   // box 200..400 on every axis
    const FTarnwickOctreeTile Corner = Air(15, 15, 15);
    Part.AirTiles.Add(OnLowX, {});
    Part.AirTiles.Add(Inside, {});
    Part.AirTiles.Add(Corner, {});
    // Reads the part's air tiles, so they have to be added first.
    SetBorderAirTiles(Part, 16);
    EXPECT_TRUE(Part.BorderAirTiles.Contains(OnLowX));
    EXPECT_FALSE(Part.BorderAirTiles.Contains(Inside));
    EXPECT_TRUE(Part.BorderAirTiles.Contains(Corner));
    // Each border air tile is filed under the grid tile it faces. The corner tile is found by the
    // diagonal (1, 1, 1), not just by the straight directions.
    EXPECT_EQ(Part.GetBorderAirTilesToward(FTarnwickTile(-1, 0, 0)), TArray<FTarnwickOctreeTile>{OnLowX});
    EXPECT_EQ(Part.GetBorderAirTilesToward(FTarnwickTile(1, 1, 1)), TArray<FTarnwickOctreeTile>{Corner});
}
}
