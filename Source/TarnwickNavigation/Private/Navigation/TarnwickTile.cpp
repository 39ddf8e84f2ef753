/*
 * Turns a world position and an anchor into a world point on the surrounding grid tile: one of its
 * corners, edge midpoints, face centres or its centre.
 */
#include "Navigation/TarnwickTile.h"

namespace
{
// Per anchor, the sign of the offset on X, Y and Z.
constexpr int8 AnchorSigns[27][3] = {
    {1, -1, 1},  {1, 1, 1},   {-1, -1, 1}, {-1, 1, 1},   // top corners
    {1, -1, -1}, {1, 1, -1},  {-1, -1, -1}, {-1, 1, -1}, // bottom corners
    {1, 0, 1},   {-1, 0, 1},  {0, -1, 1},  {0, 1, 1},    // top edges
    {1, 0, -1},  {-1, 0, -1}, {0, -1, -1}, {0, 1, -1},   // bottom edges
    {1, -1, 0},  {1, 1, 0},   {-1, -1, 0}, {-1, 1, 0},   // side edges
    {0, 0, 1},   {0, 0, -1},  {1, 0, 0},   {-1, 0, 0},  {0, -1, 0}, {0, 1, 0}, // faces
    {0, 0, 0},                                           // centre
};
}

FVector UTileFunctionLibrary::GetWorldByTileAnchor(const FVector& WorldPosition, ETileAnchor TileAnchor, int32 TileSize,
                                                   int32 GridSize)
{
    const FTarnwickTile G = GetGridTileByWorld(WorldPosition, GridSize, TileSize);
    const int32 S = TileSize * GridSize;
    const float H = static_cast<float>(S) * 0.5f;
    // Values past the table fall back to 26, the centre.
    const uint8 Index = static_cast<uint8>(TileAnchor) > 26 ? 26 : static_cast<uint8>(TileAnchor);
    const int8* Signs = AnchorSigns[Index];
    // Tile origin plus half an edge gives the centre, and the sign moves it half an edge more.
    // With S 1000, H 500 and tile 2, signs -1, 0 and 1 give 2000, 2500 and 3000.
    const auto Axis = [S, H](int32 A, int8 Sign) {
        return static_cast<double>(static_cast<float>(S * A) + H) + static_cast<double>(H) * Sign;
    };
    return FVector(Axis(G.X, Signs[0]), Axis(G.Y, Signs[1]), Axis(G.Z, Signs[2]));
}
