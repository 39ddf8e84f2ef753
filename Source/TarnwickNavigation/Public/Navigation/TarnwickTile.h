#pragma once

#include "CoreTypes.h"
#include "Math/Vector.h"
#include "Templates/TypeHash.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

#include <cmath>

// The 26 steps from a tile to its neighbours. Only the unit steps and the two-axis steps that join
// a side with up/down or forward/backward with a side have an offset; the others step to (0,0,0).
enum class ETileDirection : uint8
{
    Left, Right, Backward, Forward, Down, Up,
    UpLeft, UpRight, DownLeft, DownRight,
    ForwardLeft, ForwardRight, ForwardDown, ForwardUp,
    BackwardLeft, BackwardRight, BackwardDown, BackwardUp,
    ForwardUpLeft, ForwardUpRight, ForwardDownLeft, ForwardDownRight,
    BackwardUpLeft, BackwardUpRight, BackwardDownLeft, BackwardDownRight,
};
DECLARE_ENUM(ETileDirection)

// 27 points of an axis-aligned box: the centre plus -h, 0 or +h per axis. Values above 26 mean Center.
enum class ETileAnchor : uint8
{
    TopFrontLeft, TopFrontRight, TopBackLeft, TopBackRight,
    BottomFrontLeft, BottomFrontRight, BottomBackLeft, BottomBackRight,
    MidTopFront, MidTopBack, MidTopLeft, MidTopRight,
    MidBottomFront, MidBottomBack, MidBottomLeft, MidBottomRight,
    MidFrontLeft, MidFrontRight, MidBackLeft, MidBackRight,
    CenterTop, CenterBottom, CenterFront, CenterBack, CenterLeft, CenterRight,
    Center,
};
DECLARE_ENUM(ETileAnchor)

// A cell of the navigation lattice: a tile or a grid tile, as the operation that made it says.
struct FTarnwickTile
{
    int32 X = 0;
    int32 Y = 0;
    int32 Z = 0;

    constexpr FTarnwickTile() = default;
    constexpr FTarnwickTile(int32 InX, int32 InY, int32 InZ) : X(InX), Y(InY), Z(InZ) {}

    constexpr bool operator==(const FTarnwickTile&) const = default;
    constexpr FTarnwickTile operator+(const FTarnwickTile& O) const { return {X + O.X, Y + O.Y, Z + O.Z}; }

    // This tile plus the direction's offset; (0,0,0) for a direction without an offset.
    constexpr FTarnwickTile GetTileInDirection(ETileDirection Direction) const;

    friend constexpr uint32 GetTypeHash(const FTarnwickTile& T)
    {
        uint32 Hash = 0;
        Hash = HashCombine(Hash, static_cast<uint32>(T.X));
        Hash = HashCombine(Hash, static_cast<uint32>(T.Y));
        Hash = HashCombine(Hash, static_cast<uint32>(T.Z));
        return Hash;
    }
};
TW_STRUCT(FTarnwickTile)

namespace TarnwickTileSteps
{
inline constexpr FTarnwickTile Left{0, -1, 0};
inline constexpr FTarnwickTile Right{0, 1, 0};
inline constexpr FTarnwickTile Backward{-1, 0, 0};
inline constexpr FTarnwickTile Forward{1, 0, 0};
inline constexpr FTarnwickTile Down{0, 0, -1};
inline constexpr FTarnwickTile Up{0, 0, 1};
}

constexpr FTarnwickTile FTarnwickTile::GetTileInDirection(ETileDirection Direction) const
{
    namespace S = TarnwickTileSteps;
    FTarnwickTile Step;
    switch (Direction)
    {
    case ETileDirection::Left: Step = S::Left; break;
    case ETileDirection::Right: Step = S::Right; break;
    case ETileDirection::Backward: Step = S::Backward; break;
    case ETileDirection::Forward: Step = S::Forward; break;
    case ETileDirection::Down: Step = S::Down; break;
    case ETileDirection::Up: Step = S::Up; break;
    case ETileDirection::UpLeft: Step = S::Up + S::Left; break;
    case ETileDirection::UpRight: Step = S::Up + S::Right; break;
    case ETileDirection::DownLeft: Step = S::Down + S::Left; break;
    case ETileDirection::DownRight: Step = S::Down + S::Right; break;
    case ETileDirection::ForwardLeft: Step = S::Forward + S::Left; break;
    case ETileDirection::ForwardRight: Step = S::Forward + S::Right; break;
    case ETileDirection::BackwardLeft: Step = S::Backward + S::Left; break;
    case ETileDirection::BackwardRight: Step = S::Backward + S::Right; break;
    default: return FTarnwickTile{};
    }
    return *this + Step;
}

// The conversions between world locations, tiles and grid tiles. Every world-to-lattice conversion
// rounds half up to a whole unit, then floor-divides by the cell size; a zero cell size gives (0,0,0).
// Scripts call them as the static functions of this library.
class UTileFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTileFunctionLibrary, UObject)

public:
    // floor(V + 0.5) over the 32-bit range, computed as the engine does: round-to-even of 2V + 0.5,
    // shifted right by one.
    static int32 RoundHalfUp(double V)
    {
        return static_cast<int32>(std::nearbyint(2.0 * V + 0.5)) >> 1;
    }

    static constexpr int32 FloorDiv(int32 R, int32 S) { return R >= 0 ? R / S : (R - S + 1) / S; }

    static FTarnwickTile GetGridTileByWorld(const FVector& WorldPosition, int32 GridSize, int32 TileSize)
    {
        const int32 S = GridSize * TileSize;
        if (S == 0)
        {
            return FTarnwickTile{};
        }
        return {FloorDiv(RoundHalfUp(WorldPosition.X), S), FloorDiv(RoundHalfUp(WorldPosition.Y), S),
                FloorDiv(RoundHalfUp(WorldPosition.Z), S)};
    }

    static FTarnwickTile GetTileByWorld(const FVector& WorldPosition, int32 TileSize)
    {
        return GetGridTileByWorld(WorldPosition, 1, TileSize);
    }

    static FTarnwickTile GetGridTileByTile(const FTarnwickTile& Tile, int32 GridSize, int32 TileSize)
    {
        const auto Centre = [TileSize](int32 A) {
            return static_cast<double>(static_cast<float>(TileSize * A) + static_cast<float>(TileSize) * 0.5f);
        };
        return GetGridTileByWorld(FVector(Centre(Tile.X), Centre(Tile.Y), Centre(Tile.Z)), GridSize, TileSize);
    }

    // The grid tile's centre with FromCenterPivot, else its far corner (largest coordinates).
    static FVector GetWorldByGridTile(const FTarnwickTile& InTile, int32 GridSize, int32 TileSize, bool FromCenterPivot)
    {
        const int32 S = GridSize * TileSize;
        const float Offset = static_cast<float>(S) * (FromCenterPivot ? 0.5f : 1.0f);
        const auto Axis = [S, Offset](int32 A) { return static_cast<double>(static_cast<float>(S * A) + Offset); };
        return FVector(Axis(InTile.X), Axis(InTile.Y), Axis(InTile.Z));
    }

    static FVector GetWorldByTile(const FTarnwickTile& InTile, int32 TileSize, bool FromCenterPivot)
    {
        return GetWorldByGridTile(InTile, 1, TileSize, FromCenterPivot);
    }

    // An anchor of the grid tile that contains the position (note: TileSize before GridSize).
    static FVector GetWorldByTileAnchor(const FVector& WorldPosition, ETileAnchor TileAnchor, int32 TileSize, int32 GridSize);

    static FVector GetGridTileExtent(int32 GridSize, int32 TileSize)
    {
        const double H = static_cast<double>(GridSize * TileSize) / 2.0;
        return FVector(H, H, H);
    }

    static FVector GetTileExtent(int32 TileSize) { return GetGridTileExtent(1, TileSize); }

    static FVector GetRoundedVector(const FVector& WorldPosition)
    {
        return FVector(RoundHalfUp(WorldPosition.X), RoundHalfUp(WorldPosition.Y), RoundHalfUp(WorldPosition.Z));
    }

    static bool IsTileInsideGridTile(const FTarnwickTile& InTile, const FVector& GridWorldPosition, int32 GridSize, int32 TileSize)
    {
        return GetGridTileByTile(InTile, GridSize, TileSize) == GetGridTileByWorld(GridWorldPosition, GridSize, TileSize);
    }
};
