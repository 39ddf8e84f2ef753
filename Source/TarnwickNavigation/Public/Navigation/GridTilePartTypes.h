#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Misc/Optional.h"
#include "Navigation/TarnwickTile.h"

#include <cfloat>

enum class ETileSurfaceType : uint8
{
    Unknown, Walkable, Crouchable, Climbable, Hangable, Swimmable, Slideable, Jumpable, NonNavigable, Doorway,
    Teleportable, Droppable, Obstacle,
};
DECLARE_ENUM(ETileSurfaceType)

enum class EPathConnectionType : uint8
{
    None, Walkable, Slope, Climbable, Air,
};
DECLARE_ENUM(EPathConnectionType)

enum class EImpactPointType : uint8
{
    NotSet, NoImpactPoint, FoundImpactPoint, FoundImpactPointWrongTile, FoundImpactPointOppositeNormal, IsOverlapping,
    IsOverlappingOutsideGrid,
};
DECLARE_ENUM(EImpactPointType)

enum class EImpactPointComplexityType : uint8
{
    NoData, Overlap, NoOverlap, CorrectedOverlap,
};
DECLARE_ENUM(EImpactPointComplexityType)

// One cube of a grid tile's octree of air: Tile counts in units of the cube's own edge (Size tiles of
// TileSize units).
struct FTarnwickOctreeTile
{
    FTarnwickTile Tile;
    int32 TileSize = 0;
    int32 Size = 0;

    bool operator==(const FTarnwickOctreeTile&) const = default;

    int32 GetEdge() const { return Size * TileSize; }
    FVector GetCentre() const { return UTileFunctionLibrary::GetWorldByTile(Tile, GetEdge(), true); }

    friend uint32 GetTypeHash(const FTarnwickOctreeTile& O)
    {
        const FVector C = O.GetCentre();
        const FTarnwickTile CentreTile(static_cast<int32>(C.X), static_cast<int32>(C.Y), static_cast<int32>(C.Z));
        uint32 Hash = 0;
        Hash = HashCombine(Hash, GetTypeHash(CentreTile));
        Hash = HashCombine(Hash, static_cast<uint32>(O.Size));
        Hash = HashCombine(Hash, GetTypeHash(O.Tile));
        return Hash;
    }
};

// A walkable or climbable link between an impact point of a path tile and one of its neighbour.
struct FTarnwickWalkLink
{
    FVector From;
    FVector To;
    FVector Normal;
    FVector Direction;
    float Distance = 0.0f;
    float Cost = 999.0f;
    EPathConnectionType ConnectionType = EPathConnectionType::Walkable;
};

struct FTarnwickPathTileData
{
    FTarnwickTile Tile;
    int32 TileSize = -1;
    TMap<FTarnwickTile, TArray<FTarnwickWalkLink>> WalkLinks;
    TSet<FTarnwickOctreeTile> TouchingAirTiles;
    int32 IslandId = -1;
    float CostToEnter = 0.0f;
    float NeighborCost = 0.0f;
    int32 NumberOfDirections = 0;
    bool IsBorderTile = false;
    bool IsClimbable = false;
    TArray<FVector> ImpactPointLocations;
    TArray<FVector> ImpactPointNormals;
    TArray<ETileSurfaceType> SurfaceTypes;
};
TW_STRUCT(FTarnwickPathTileData)

struct FTarnwickAirConnection
{
    FVector FromPoint;
    FVector ConnectingPoint;
    float ConnectionDistance = 0.0f;
    EPathConnectionType PathConnection = EPathConnectionType::Air;
};
TW_STRUCT(FTarnwickAirConnection)

struct FTarnwickAirTileData
{
    TMap<FTarnwickOctreeTile, TArray<FTarnwickAirConnection>> Connections;
    TSet<FTarnwickTile> TouchingPathTiles;
    FTarnwickOctreeTile OctreeTile;
    FVector FlowDirection;
    FVector FlowTargetLocation;
    TOptional<FTarnwickTile> FlowGroundTile;
    FTarnwickOctreeTile FlowNextTile;
    // FLT_MAX marks a tile the flow has not reached.
    float FlowCost = FLT_MAX;
};

struct FTarnwickBorderTile
{
    int32 IslandId = -1;
    // Tiles outside the grid tile this border tile links to.
    TArray<FTarnwickTile> ConnectedOuterBorderTiles;
};

struct FTarnwickBorderAirTile
{
    // Air tiles of neighbouring parts that touch this border air tile.
    TArray<FTarnwickOctreeTile> ConnectedOuterBorderTiles;
};

// The raw sampling results of one tile during analysis: nine parallel arrays, one entry per impact point.
struct FTarnwickTileData
{
    TArray<FTarnwickTile> TraceFromTiles;
    TArray<FTarnwickTile> TraceToTiles;
    TArray<FTarnwickTile> TraceHitTiles;
    TArray<FVector> ImpactPoints;
    TArray<FVector> ImpactNormals;
    TArray<EImpactPointType> ImpactPointTypes;
    TArray<ETileSurfaceType> SurfaceTypes;
    TArray<FVector> TracedFromPoints;
    TArray<EImpactPointComplexityType> ImpactPointComplexityType;
};
TW_STRUCT(FTarnwickTileData)

using FPathTileMap = TMap<FTarnwickTile, FTarnwickPathTileData>;
using FAirTileMap = TMap<FTarnwickOctreeTile, FTarnwickAirTileData>;
using FBorderTileMap = TMap<FTarnwickTile, FTarnwickBorderTile>;
