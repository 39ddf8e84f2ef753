#pragma once

#include "Navigation/NavGridPathPlanner.h"
#include "Navigation/PurroGridTilePart.h"
#include "Navigation/PurroWorldGridTaskWorker.h"

#include <utility>

// Small published worlds of tile parts for the path-planning tests.
namespace NavPlanTest
{
using NavGridPathPlanner::FPartRef;

inline constexpr int32 PlanTileSize = 100;

inline FVector PlanTileFloor(const FTarnwickTile& T)
{
    return FVector(T.X * PlanTileSize + 50.0, T.Y * PlanTileSize + 50.0, T.Z * PlanTileSize + 10.0);
}

// A published part whose path tiles are Tiles, each with one impact point near its floor and walk links
// to the listed neighbours (distance one tile, cost 1).
inline FPartRef MakePlanPart(const FTarnwickTile& GridTile, const TArray<FTarnwickTile>& Tiles, const FTarnwickTile& Average,
                      const TArray<std::pair<FTarnwickTile, FTarnwickTile>>& Links = {})
{
    PurroGridTilePart Built(GridTile, PlanTileSize, 0);
    FPathTileMap Map;
    for (const FTarnwickTile& T : Tiles)
    {
        FTarnwickPathTileData D;
        D.Tile = T;
        D.TileSize = PlanTileSize;
        D.ImpactPointLocations.Add(PlanTileFloor(T));
        D.SurfaceTypes.Add(ETileSurfaceType::Walkable);
        Map.Add(T, D);
    }
    for (const auto& [From, To] : Links)
    {
        FTarnwickWalkLink Link;
        Link.From = PlanTileFloor(From);
        Link.To = PlanTileFloor(To);
        Link.Distance = static_cast<float>(FVector::Dist(Link.From, Link.To));
        Link.Cost = 1.0f;
        Map.FindChecked(From).WalkLinks.FindOrAdd(To).Add(Link);
    }
    Built.SetPathTiles(MoveTemp(Map));
    Built.AverageTile = Average;
    return PurroGridTilePart::Publish(Built);
}

// Links two parts both ways on the game thread.
inline void LinkParts(const FPartRef& A, const FPartRef& B)
{
    A->AddWorkerNeighborTiles(B, {});
    B->AddWorkerNeighborTiles(A, {});
    A->MergeWorkerThreadIntoMainThread();
    B->MergeWorkerThreadIntoMainThread();
}

// A world of published parts: each placed in its island and under its grid tile.
struct FPlanWorld
{
    FWorldGridData Data;
    FNavGenerationData Nav;

    void Place(const FPartRef& Part, int32 Island)
    {
        Data.IslandIdByTilePart.Add(Part.get(), FWorldIslandMember{Part, Island});
        Data.IslandParts.FindOrAdd(Island).Add(Part.get(), Part);
        Data.ChangedIslands.Add(Island);
        Data.TilePartsByGridTile.FindOrAdd(Part->GridTile).Add(Part);
    }
    NavGridPathPlanner::FSnapshots Publish()
    {
        PurroWorldGridTaskWorker::MakeShareablePointers(Data);
        return {Data.SharedIslandIdByTilePart, Data.SharedTilePartsByIsland, Data.SharedTilePartsByGridTile};
    }
};

// A corridor part: tiles (0..Count-1, 0, 0) linked both ways to their neighbours.
inline FPartRef MakeCorridor(int32 Count, const TArray<FTarnwickTile>& Extra = {})
{
    TArray<FTarnwickTile> Tiles;
    TArray<std::pair<FTarnwickTile, FTarnwickTile>> Links;
    for (int32 I = 0; I < Count; ++I)
    {
        Tiles.Add({I, 0, 0});
        if (I > 0)
        {
            Links.Add({{I - 1, 0, 0}, {I, 0, 0}});
            Links.Add({{I, 0, 0}, {I - 1, 0, 0}});
        }
    }
    Tiles.Append(Extra);
    return MakePlanPart({0, 0, 0}, Tiles, {0, 0, 0}, Links);
}

}
