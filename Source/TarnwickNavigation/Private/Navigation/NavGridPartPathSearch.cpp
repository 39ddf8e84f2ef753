/*
 * Plans a coarse route as a chain of grid tile parts. TryFindGridTilePartPath snaps the start and
 * the goal to a part and a tile, and goes on if both parts lie on one island. FindGridPath then
 * owns the node map and the open and closed sets for one search: FindShortestGridTilePartPath
 * fills the nodes with costs and parents, and RetracePath follows those parents back from the
 * goal. A chain that comes out empty is the sign of failure, and a filled one is moved into the
 * plan.
 */
#include "Navigation/NavGridPathPlanner.h"

#include "PurroNavTimers.h"

#include "Navigation/PurroGridTilePart.h"
#include "Navigation/PurroTrace.h"
#include "Engine/HitResult.h"
#include "Engine/WorldCollisionSnapshot.h"

#include <cmath>

namespace NavGridPathPlanner
{
namespace
{
FVector PartSearchTileCentre(const FTarnwickTile& Tile, int32 TileSize)
{
    return UTileFunctionLibrary::GetWorldByTile(Tile, TileSize, true);
}

// An absent list and an empty one both give null, so callers need a single test.
// TilePartsByGridTile itself must be set before the call.
const TArray<FPartRef>* PartsOfGridTile(const FSnapshots& Snapshots, const FTarnwickTile& GridTile)
{
    const TArray<FPartRef>* Parts = Snapshots.TilePartsByGridTile->Find(GridTile);
    return Parts && !Parts->IsEmpty() ? Parts : nullptr;
}
}

// The tile and its 26 neighbours are mapped to their grid tiles, and the set folds repeats
// together. A tile deep inside a grid therefore yields one grid tile, and one near a face, edge or
// corner yields more.
TSet<FTarnwickTile> CollectNearbyGridTiles(const FVector& Location, int32 GridSize, int32 TileSize)
{
    TSet<FTarnwickTile> GridTiles;
    const FTarnwickTile Tile = UTileFunctionLibrary::GetTileByWorld(Location, TileSize);
    GridTiles.Add(UTileFunctionLibrary::GetGridTileByTile(Tile, GridSize, TileSize));
    for (int32 DX = -1; DX <= 1; ++DX)
    {
        for (int32 DY = -1; DY <= 1; ++DY)
        {
            for (int32 DZ = -1; DZ <= 1; ++DZ)
            {
                if (DX != 0 || DY != 0 || DZ != 0)
                {
                    GridTiles.Add(UTileFunctionLibrary::GetGridTileByTile(Tile + FTarnwickTile(DX, DY, DZ), GridSize, TileSize));
                }
            }
        }
    }
    return GridTiles;
}

TOptional<TPair<FPartRef, FTarnwickTile>> SelectClosestGridTilePartAndTile(const FTarnwickTile& Tile, const TArray<FPartRef>& Candidates,
                                                                           int32 TileSize)
{
    // The first part holding the tile wins whatever the parts before it would offer, so offers are
    // gathered only when no part holds it.
    for (const FPartRef& Part : Candidates)
    {
        if (Part && Part->GetPathTiles()->Contains(Tile))
        {
            return TPair<FPartRef, FTarnwickTile>(Part, Tile);
        }
    }
    // Offered and OfferedBy grow together, so an index in one names the part in the other. Parts
    // that offer no tile leave no gap.
    TArray<FTarnwickTile> Offered;
    TArray<FPartRef> OfferedBy;
    for (const FPartRef& Part : Candidates)
    {
        if (!Part)
        {
            continue;
        }
        if (const TOptional<FTarnwickTile> Closest = Part->GetClosestValidTileToTile(Tile); Closest.IsSet())
        {
            Offered.Add(*Closest);
            OfferedBy.Add(Part);
        }
    }
    if (Offered.IsEmpty())
    {
        return {};
    }
    const TOptional<FTarnwickTile> Best = FindClosestTileInList(PartSearchTileCentre(Tile, TileSize), 3, TileSize, Offered, nullptr, 1, false);
    if (!Best.IsSet())
    {
        return {};
    }
    // If two parts offered the same tile, the first match is taken, so the earlier candidate wins.
    const int32 Index = Offered.IndexOfByKey(*Best);
    return TPair<FPartRef, FTarnwickTile>(OfferedBy[Index], *Best);
}

// Narrows the search in steps: parts of the tile's own grid tile, then parts of the grid tiles
// around it, then whatever a vertical line hits. The first step that finds parts decides the
// result, even if no tile can be selected from them.
TOptional<TPair<FPartRef, FTarnwickTile>> FindClosestGridTilePartAndTile(const FTarnwickTile& InTile, const FSnapshots& Snapshots,
                                                                         const FNavGenerationData& Data)
{
    if (!Snapshots.TilePartsByGridTile)
    {
        return {};
    }
    const int32 TileSize = Data.TileSize;
    const float HalfHeight = Data.GetCapsuleHalfHeight(true);
    // The trace profiles are made only when a trace runs: most lookups find their part without one.
    TOptional<FNavTraceProfileSet> Profiles;
    TSharedPtr<const FWorldCollisionSnapshot> Collision;
    FTarnwickTile Tile = InTile;
    if (Data.TraceProfiles)
    {
        Collision = PurroTrace::CaptureNavigationCollision();
        Profiles = Data.MakeWorkerTraceProfiles();
        const FTraceProfile& Profile = Profiles->SurfaceTraceProfile;
        const FVector Centre = PartSearchTileCentre(Tile, TileSize);
        TArray<FHitResult> Hits;
        const FTraceShapeArgs Shape{Profile.ShapeType, static_cast<float>(TileSize), static_cast<float>(TileSize)};
        // Drops a tile in the air onto the surface below before parts are looked up. With
        // HalfHeight 90 the sweep goes down 360 units from the tile's centre; without a hit the
        // tile given by the caller is kept.
        if (PurroTrace::DoSweepTrace(Collision.get(), Hits, Centre, Centre - FVector(0.0, 0.0, 4.0 * HalfHeight), Profile, Shape) &&
            !Hits.IsEmpty())
        {
            Tile = UTileFunctionLibrary::GetTileByWorld(Hits[0].ImpactPoint, TileSize);
        }
    }
    const FVector Centre = PartSearchTileCentre(Tile, TileSize);
    const FTarnwickTile GridTile = UTileFunctionLibrary::GetGridTileByWorld(Centre, Data.GridSize, TileSize);
    if (const TArray<FPartRef>* Parts = PartsOfGridTile(Snapshots, GridTile))
    {
        return SelectClosestGridTilePartAndTile(Tile, *Parts, TileSize);
    }
    TArray<FPartRef> Nearby;
    for (const FTarnwickTile& Near : CollectNearbyGridTiles(Centre, Data.GridSize, TileSize))
    {
        if (const TArray<FPartRef>* Parts = PartsOfGridTile(Snapshots, Near))
        {
            Nearby.Append(*Parts);
        }
    }
    if (!Nearby.IsEmpty())
    {
        return SelectClosestGridTilePartAndTile(Tile, Nearby, TileSize);
    }
    // Set already if the sweep above ran, so one lookup captures the collision world at most once.
    if (!Collision)
    {
        Collision = PurroTrace::CaptureNavigationCollision();
    }
    if (!Profiles.IsSet())
    {
        Profiles = Data.MakeWorkerTraceProfiles();
    }
    TArray<FHitResult> Hits;
    // With HalfHeight 90 the line runs from 135 above the centre to 135 below it. Unlike the
    // sweep, it also finds a surface over the tile's centre.
    const FVector Reach(0.0, 0.0, 1.5 * HalfHeight);
    if (PurroTrace::DoLineTrace(Collision.get(), Hits, Centre + Reach, Centre - Reach, Profiles->SurfaceTraceProfile) && !Hits.IsEmpty())
    {
        const FVector Impact = Hits[0].ImpactPoint;
        if (const TArray<FPartRef>* Parts =
                PartsOfGridTile(Snapshots, UTileFunctionLibrary::GetGridTileByWorld(Impact, Data.GridSize, TileSize)))
        {
            // The tile at the impact replaces Tile here, since the parts found belong to the
            // impact's grid tile.
            return SelectClosestGridTilePartAndTile(UTileFunctionLibrary::GetTileByWorld(Impact, TileSize), *Parts, TileSize);
        }
    }
    return {};
}

// Best-first search over the neighbour lists of parts. The caller puts the start part into both
// Nodes and Open. On true, InOutGoalPart is the part that holds GoalTile, which may differ from
// the one passed in because the test goes by tile.
bool FindShortestGridTilePartPath(FRZ_GridTilePathResult& Result, int32 TileSize, const FTarnwickTile& GoalTile, FGridPartNodeMap& Nodes,
                                  TArray<const PurroGridTilePart*>& Open, TSet<const PurroGridTilePart*>& Closed, FPartRef& InOutGoalPart,
                                  TOptional<FTarnwickTile>& OutReachedTile, float Greediness)
{
    // The sums and estimates of the open parts, index for index beside Open, so that choosing the next
    // part reads two plain arrays instead of looking every open part up.
    TArray<float> OpenF;
    TArray<float> OpenH;
    OpenF.Reserve(Open.Max());
    OpenH.Reserve(Open.Max());
    for (const PurroGridTilePart* Key : Open)
    {
        const FGridPartNode& Node = Nodes.FindChecked(Key);
        OpenF.Add(Node.G + Node.H);
        OpenH.Add(Node.H);
    }
    while (!Open.IsEmpty())
    {
        int32 BestIndex = 0;
        for (int32 I = 1; I < Open.Num(); ++I)
        {
            // The lowest sum wins, and on equal sums the part with the smaller estimate; if both
            // match, the earlier one stays. Sums 300 and 300 with estimates 120 and 80 pick the
            // second.
            if (OpenF[I] < OpenF[BestIndex] || (OpenF[I] == OpenF[BestIndex] && OpenH[I] < OpenH[BestIndex]))
            {
                BestIndex = I;
            }
        }
        const PurroGridTilePart* CurrentKey = Open[BestIndex];
        Open.RemoveAt(BestIndex);
        // The same index must leave all three arrays, or later sums would be read for the wrong
        // part.
        OpenF.RemoveAt(BestIndex);
        OpenH.RemoveAt(BestIndex);
        // A closed part is not opened again, even if a cheaper way to it turns up later.
        Closed.Add(CurrentKey);
        // Copied: adding neighbour nodes may move the map's storage.
        const FGridPartNode Current = Nodes.FindChecked(CurrentKey);
        Result.ExploredGridTileParts.Add(Current.Part);
        if (Current.Part->GetPathTiles()->Contains(GoalTile))
        {
            Nodes.FindChecked(CurrentKey).Tile = GoalTile;
            InOutGoalPart = Current.Part;
            OutReachedTile = GoalTile;
            return true;
        }
        for (const FPartRef& Neighbor : Current.Part->GetNeighborGridTilePartList())
        {
            if (!Neighbor || Closed.Contains(Neighbor.get()))
            {
                continue;
            }
            const float H = static_cast<float>(GetTileCentreDistance(Neighbor->AverageTile, GoalTile, TileSize));
            FGridPartNode* Node = Nodes.Find(Neighbor.get());
            if (!Node)
            {
                // G keeps its default here, which has to lie above real costs, or the comparison
                // below would refuse the first route to this part.
                FGridPartNode Fresh;
                Fresh.RepresentativeTile = Neighbor->AverageTile;
                Fresh.Tile = Neighbor->AverageTile;
                Fresh.Part = Neighbor;
                Fresh.H = H;
                Node = &Nodes.Add(Neighbor.get(), MoveTemp(Fresh));
            }
            const float Step = static_cast<float>(GetTileCentreDistance(Current.Part->AverageTile, Neighbor->AverageTile, TileSize));
            const float Tentative = std::trunc(Step + Current.G);
            // Greediness takes a share off the whole sum so far, so the discount builds up from
            // part to part. A step of 250.7 on a G of 100 gives 350 after truncation, and
            // Greediness 0.5 makes that 175. At 0 the truncated sum stands; at 1 the cost is zero
            // and the estimate alone decides.
            const float Cost = std::trunc(Tentative - Tentative * Greediness);
            if (Cost < Node->G)
            {
                Node->G = Cost;
                Node->H = H;
                Node->Parent = CurrentKey;
                const int32 OpenIndex = Open.Find(Neighbor.get());
                if (OpenIndex == INDEX_NONE)
                {
                    Open.Add(Neighbor.get());
                    OpenF.Add(Cost + H);
                    OpenH.Add(H);
                }
                else
                {
                    // The part is already waiting, so its numbers are changed in place and it
                    // keeps its position.
                    OpenF[OpenIndex] = Cost + H;
                    OpenH[OpenIndex] = H;
                }
            }
        }
    }
    // Reached when the open list ran out. The goal's node, if there is one, gets the tile, but
    // OutReachedTile stays unset, so FindGridPath builds no chain.
    if (InOutGoalPart)
    {
        if (FGridPartNode* Goal = Nodes.Find(InOutGoalPart.get()))
        {
            Goal->Tile = GoalTile;
        }
    }
    return false;
}

// Collects parts from goal to start and then turns the list round in place: parents C, B, A become
// A, B, C. If both parts are the same, the chain has one entry.
bool RetracePath(FRZ_GridTilePathResult& Result, const FGridPartNodeMap& Nodes, const FPartRef& StartPart, const FPartRef& GoalPart)
{
    TArray<FPartRef>& Chain = Result.TilePath.GridTileParts;
    Chain.Reset();
    // Parents always point at parts closed earlier, so the walk ends within the node count; anything
    // longer means a broken chain, which fails rather than leaving a gap.
    const PurroGridTilePart* Key = GoalPart.get();
    for (int32 Moves = 0; Key && Moves <= Nodes.Num(); ++Moves)
    {
        const FGridPartNode* Node = Nodes.Find(Key);
        if (!Node)
        {
            break;
        }
        Chain.Add(Node->Part);
        if (Key == StartPart.get())
        {
            for (int32 L = 0, R = Chain.Num() - 1; L < R; ++L, --R)
            {
                Swap(Chain[L], Chain[R]);
            }
            return true;
        }
        Key = Node->Parent;
    }
    Chain.Reset();
    return false;
}

// IslandPartCount sizes the containers, and zero ends the call with Result untouched. It does not
// limit the search.
void FindGridPath(FRZ_GridTilePathResult& Result, int32 IslandPartCount, int32 TileSize, float Greediness, const FPartRef& StartPart,
                  const FTarnwickTile& StartTile, const FPartRef& GoalPart, const FTarnwickTile& GoalTile)
{
    if (IslandPartCount <= 0 || !StartPart || !GoalPart)
    {
        return;
    }
    FGridPartNodeMap Nodes;
    TArray<const PurroGridTilePart*> Open;
    TSet<const PurroGridTilePart*> Closed;
    Nodes.Reserve(IslandPartCount);
    Open.Reserve(IslandPartCount);
    Closed.Reserve(IslandPartCount);
    Result.ExploredGridTileParts.Reserve(IslandPartCount);

    // Start refers into Nodes, so it is last used before the search, which adds nodes and may move
    // them.
    FGridPartNode& Start = Nodes.Add(StartPart.get(), FGridPartNode{});
    Start.RepresentativeTile = StartTile;
    Start.Tile = StartTile;
    Start.Part = StartPart;
    Start.G = 0.0f;
    Start.H = static_cast<float>(GetTileCentreDistance(StartTile, GoalTile, TileSize));

    FPartRef ReachedPart = GoalPart;
    TOptional<FTarnwickTile> Reached;
    // No search is needed when the start part holds the goal tile. If the parts match but the tile
    // is absent, the search still runs, as a neighbouring part may hold it.
    if (StartPart == GoalPart && StartPart->GetPathTiles()->Contains(GoalTile))
    {
        Start.Tile = GoalTile;
        Reached = GoalTile;
    }
    else
    {
        Open.Add(StartPart.get());
        static UTarnwickPerformanceDebugMenu::FTimerRef SearchTimer(TEXT("FindShortestGridTilePartPath"));
        const FPurroNavTimerScope Timer(SearchTimer);
        FindShortestGridTilePartPath(Result, TileSize, GoalTile, Nodes, Open, Closed, ReachedPart, Reached, Greediness);
    }
    Result.StartTile = StartTile;
    Result.TilePath.StartTile = StartTile;
    // An unreached goal part leaves the chain empty: there is no chain to it.
    if (Reached.IsSet() && RetracePath(Result, Nodes, StartPart, ReachedPart))
    {
        Result.TilePath.TargetTile = *Reached;
        Result.ReachedTile = Nodes.FindChecked(ReachedPart.get()).Tile;
    }
    Result.IsCompletePath = Result.ReachedTile.IsSet() && GoalTile == Result.TilePath.TargetTile;
}

EPathPlanRequestResult TryFindGridTilePartPath(const TWeakPtr<FPathPlan>& WeakPlan, const FTarnwickMoveRequest& Settings,
                                               const FVector& StartLocation, const FSnapshots& Snapshots, const FNavGenerationData& Data)
{
    // The shared pointer keeps the plan alive until the path has been written into it.
    const TSharedPtr<FPathPlan> Plan = WeakPlan.lock();
    if (!Plan)
    {
        return EPathPlanRequestResult::Failed_Invalid;
    }
    if (!Settings.GoalLocation.IsSet() || !Snapshots.TilePartsByGridTile || !Snapshots.IslandIdByTilePart || !Snapshots.TilePartsByIsland)
    {
        return EPathPlanRequestResult::Failed_InvalidGridTilePart;
    }
    const FTarnwickTile StartTile = UTileFunctionLibrary::GetTileByWorld(StartLocation, Data.TileSize);
    const FTarnwickTile GoalTile = UTileFunctionLibrary::GetTileByWorld(*Settings.GoalLocation, Data.TileSize);
    // Both ends may move to other tiles here, so from now on the goal is Goal->Value, not the tile
    // under GoalLocation.
    const auto Start = FindClosestGridTilePartAndTile(StartTile, Snapshots, Data);
    const auto Goal = FindClosestGridTilePartAndTile(GoalTile, Snapshots, Data);
    if (!Start.IsSet() || !Goal.IsSet())
    {
        return EPathPlanRequestResult::Failed_InvalidGridTilePart;
    }
    const FWorldIslandMember* StartIsland = Snapshots.IslandIdByTilePart->Find(Start->Key.get());
    const FWorldIslandMember* GoalIsland = Snapshots.IslandIdByTilePart->Find(Goal->Key.get());
    // Parts on different islands fail here, before a search would have to use up the start's
    // island.
    if (!StartIsland || !GoalIsland || StartIsland->IslandId != GoalIsland->IslandId)
    {
        return EPathPlanRequestResult::Failed_InvalidGridTilePart;
    }
    const TSharedPtr<const FWorldIslandParts::FSnapshot>* Island = Snapshots.TilePartsByIsland->Find(StartIsland->IslandId);
    if (!Island || !*Island)
    {
        return EPathPlanRequestResult::Failed_InvalidGridTilePart;
    }
    // The island holds weak references, so expired parts are left out. If none is alive the count
    // is zero and the chain stays empty.
    int32 LiveParts = 0;
    (*Island)->ForEach([&LiveParts](const PurroGridTilePart*, const TWeakPtr<PurroGridTilePart>& Part) { LiveParts += Part.expired() ? 0 : 1; });

    FRZ_GridTilePathResult Result;
    FindGridPath(Result, LiveParts, Data.TileSize, Settings.GridTilePartPathfindingGreediness, Start->Key, Start->Value, Goal->Key,
                 Goal->Value);
    if (Result.TilePath.GridTileParts.IsEmpty())
    {
        return EPathPlanRequestResult::Failed_InvalidGridTilePart;
    }
    Plan->GridTilePartPath = MoveTemp(Result.TilePath);
    const FVector GoalCentre = PartSearchTileCentre(Goal->Value, Data.TileSize);
    // Measured in a straight line to the centre of the snapped goal tile, and strictly less: with
    // AcceptableRadius 50, a distance of exactly 50 is Success_PathFound. The path is stored in
    // the plan in both cases.
    return FVector::Dist(StartLocation, GoalCentre) < static_cast<double>(Settings.AcceptableRadius)
               ? EPathPlanRequestResult::Success_AlreadyAtGoal
               : EPathPlanRequestResult::Success_PathFound;
}
}
