/*
 * Pins the arithmetic that maps world positions, tiles and grid tiles onto one another, using
 * literal expected values. A world coordinate is rounded as floor(x + 0.5) and then floor-divided
 * by the cell's side, so negative positions land in negative cells instead of collapsing onto
 * zero. A grid tile is a cube whose side is grid size times tile size. The tests need no world and
 * share no state, so their order does not matter.
 */
#include "Navigation/TarnwickTile.h"

#include <gtest/gtest.h>

namespace
{
struct FWorldToLatticeCase
{
    double X;
    int32 GridSize;
    int32 TileSize;
    int32 Expected;
};

TEST(NavigationTile, WorldToLatticeRoundsHalfUpThenFloors)
{
    // With grid 16 and tile 100 a cell is 1600 wide: 1599.5 rounds to 1600 and gives 1, while
    // -1600.6 rounds to -1601 and gives -2. A zero grid or tile size must give 0.
    const FWorldToLatticeCase Cases[] = {
        {99.4, 1, 100, 0},    {99.5, 1, 100, 1},     {-0.5, 1, 100, 0},     {-0.6, 1, 100, -1},
        {-100.5, 1, 100, -1}, {-100.6, 1, 100, -2},  {1599.4, 16, 100, 0},  {1599.5, 16, 100, 1},
        {-1.0, 16, 100, -1},  {123.0, 0, 100, 0},    {-123.0, 16, 0, 0},    {-1600.0, 16, 100, -1},
        {-1600.6, 16, 100, -2},
    };
    for (const FWorldToLatticeCase& C : Cases)
    {
        const FTarnwickTile T = UTileFunctionLibrary::GetGridTileByWorld(FVector(C.X, C.X, C.X), C.GridSize, C.TileSize);
        EXPECT_EQ(T, FTarnwickTile(C.Expected, C.Expected, C.Expected)) << C.X << " grid " << C.GridSize << " tile " << C.TileSize;
    }
    // A different value on each axis exposes swapped axes, which the table cannot.
    EXPECT_EQ(UTileFunctionLibrary::GetTileByWorld(FVector(99.5, -0.6, -100.6), 100), FTarnwickTile(1, -1, -2));
}

TEST(NavigationTile, TileToGridTileAndBack)
{
    EXPECT_EQ(UTileFunctionLibrary::GetGridTileByTile({-1, 15, 16}, 16, 100), FTarnwickTile(-1, 0, 1));
    // Division floors rather than truncates: -17 / 16 gives -2, not -1.
    EXPECT_EQ(UTileFunctionLibrary::GetGridTileByTile({-16, -17, 31}, 16, 100), FTarnwickTile(-1, -2, 1));

    const FVector Centre = UTileFunctionLibrary::GetWorldByTile({1, 2, -1}, 100, true);
    EXPECT_EQ(Centre, FVector(150, 250, -50));
    // Passing false yields the corner with the greatest coordinates, so Z is (-1 + 1) * 100 = 0.
    const FVector FarCorner = UTileFunctionLibrary::GetWorldByTile({1, 2, -1}, 100, false);
    EXPECT_EQ(FarCorner, FVector(200, 300, 0));
    EXPECT_EQ(UTileFunctionLibrary::GetWorldByGridTile({-1, 0, 2}, 16, 100, true), FVector(-800, 800, 4000));

    EXPECT_TRUE(UTileFunctionLibrary::IsTileInsideGridTile({15, 0, 0}, FVector(1599, 0, 0), 16, 100));
    EXPECT_FALSE(UTileFunctionLibrary::IsTileInsideGridTile({16, 0, 0}, FVector(1599, 0, 0), 16, 100));
    // With a grid size of zero the tile is accepted without a range check.
    EXPECT_TRUE(UTileFunctionLibrary::IsTileInsideGridTile({16, 5, 5}, FVector(1599, 0, 0), 0, 100));
}

TEST(NavigationTile, AnchorsExtentsAndRounding)
{
    const FVector P(10, 10, 10);
    EXPECT_EQ(UTileFunctionLibrary::GetWorldByTileAnchor(P, ETileAnchor::BottomBackLeft, 100, 1), FVector(0, 0, 0));
    EXPECT_EQ(UTileFunctionLibrary::GetWorldByTileAnchor(P, ETileAnchor::TopFrontRight, 100, 1), FVector(100, 100, 100));
    EXPECT_EQ(UTileFunctionLibrary::GetWorldByTileAnchor(P, ETileAnchor::Center, 100, 1), FVector(50, 50, 50));
    // An anchor value outside the enum falls back to the centre.
    EXPECT_EQ(UTileFunctionLibrary::GetWorldByTileAnchor(P, static_cast<ETileAnchor>(200), 100, 1), FVector(50, 50, 50));
    EXPECT_EQ(UTileFunctionLibrary::GetWorldByTileAnchor(P, ETileAnchor::MidTopLeft, 100, 1), FVector(50, 0, 100));
    EXPECT_EQ(UTileFunctionLibrary::GetWorldByTileAnchor(P, ETileAnchor::CenterFront, 100, 16), FVector(1600, 800, 800));

    EXPECT_EQ(UTileFunctionLibrary::GetGridTileExtent(16, 100), FVector(800, 800, 800));
    EXPECT_EQ(UTileFunctionLibrary::GetTileExtent(25), FVector(12.5, 12.5, 12.5));
    EXPECT_EQ(UTileFunctionLibrary::GetRoundedVector(FVector(1.5, -1.5, 2.49)), FVector(2, -1, 2));
}

TEST(NavigationTile, HashAndSteps)
{
    // Exact values are pinned, so any change to how the hash mixes the coordinates fails here.
    EXPECT_EQ(GetTypeHash(FTarnwickTile(0, 0, 0)), 0x247719AFu);
    EXPECT_EQ(GetTypeHash(FTarnwickTile(1, 2, 3)), 0xABBD465Cu);
    EXPECT_NE(GetTypeHash(FTarnwickTile(1, 2, 3)), GetTypeHash(FTarnwickTile(3, 2, 1)));

    // Starting away from the origin keeps the zero tile, expected for the last two directions,
    // distinct from a real step or from staying put.
    const FTarnwickTile T(5, 5, 5);
    const std::pair<ETileDirection, FTarnwickTile> Steps[] = {
        {ETileDirection::Left, {5, 4, 5}},          {ETileDirection::Right, {5, 6, 5}},
        {ETileDirection::Backward, {4, 5, 5}},      {ETileDirection::Forward, {6, 5, 5}},
        {ETileDirection::Down, {5, 5, 4}},          {ETileDirection::Up, {5, 5, 6}},
        {ETileDirection::UpLeft, {5, 4, 6}},        {ETileDirection::DownRight, {5, 6, 4}},
        {ETileDirection::ForwardLeft, {6, 4, 5}},   {ETileDirection::BackwardRight, {4, 6, 5}},
        {ETileDirection::ForwardUp, {0, 0, 0}},     {ETileDirection::BackwardDownRight, {0, 0, 0}},
    };
    for (const auto& [Direction, Expected] : Steps)
    {
        EXPECT_EQ(T.GetTileInDirection(Direction), Expected) << static_cast<int>(Direction);
    }
}
}
