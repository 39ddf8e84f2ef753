/*
 * Searches a path of tiles through a chain of grid tile parts with A*, then thins it and
 * optionally straightens it. TryFindTilePathToClosestTile picks the start tile and part,
 * FindPathForPlan checks the plan and stores the outcome in it, and FindPath does the search.
 * FindPath fills a node map whose parent keys RetraceTilePath follows back from the end, after
 * which FunnelTrace may remove points with a sweep supplied by the caller. If the target is not
 * reached, the path leads to the expanded tile with the lowest estimate, provided that beats the
 * start.
 */
#include "AISystem/Navigation/NavGridPathPlanner.h"

#include "PurroNavTimers.h"

#include "AISystem/Navigation/GridTilePartTypes.h"
#include "AISystem/Navigation/PurroGridTilePart.h"
#include "AISystem/Navigation/PurroTrace.h"
#include "Engine/CollisionQueryParams.h"
#include "Engine/World.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace NavGridPathPlanner
{
namespace
{
// A node can sit in the heap several times, once per improvement of its G, because old entries are
// left in place. The entry with the lowest F comes out first and closes the node; later ones are
// skipped.
struct FTileHeapEntry
{
    FTileNodeKey Key;
    float F = 0.0f;
};

// Orders the heap so that the smallest F is on top.
bool TileHeapAbove(const FTileHeapEntry& A, const FTileHeapEntry& B)
{
    return A.F > B.F;
}

FVector TileSearchCentre(const FTarnwickTile& Tile, int32 TileSize)
{
    return UTileFunctionLibrary::GetWorldByTile(Tile, TileSize, true);
}

// Unit vector between the points, or zero when they nearly coincide, which avoids dividing by a
// length close to 0.
FVector RetraceDirection(const FVector& From, const FVector& To)
{
    const FVector D = To - From;
    const double SizeSquared = D.SizeSquared();
    if (SizeSquared == 1.0)
    {
        return D;
    }
    if (SizeSquared < 1e-8)
    {
        return FVector::ZeroVector;
    }
    return D / std::sqrt(SizeSquared);
}
}

// Copies the settings by value, so a running search does not see later changes. Without settings
// the config keeps its defaults.
FTileSearchConfig FTileSearchConfig::FromDeveloperSettings()
{
    FTileSearchConfig Config;
    if (const UTarnwickNavigationDeveloperSettings* Settings = UTarnwickNavigationDeveloperSettings::Get())
    {
        Config.bPreallocateEstimations = Settings->PreallocateEstimations;
        Config.bUse2DHeuristics = Settings->Use2DHeuristics;
        Config.PathDirectionDegreeSensitivity = Settings->PathDirectionDegreeSensitivity;
        Config.MinVerticalFactor = Settings->NavCostConfig.MinVerticalFactor;
        Config.MinZDistanceToAcknowledge = Settings->NavCostConfig.MinZDistanceToAcknowledge;
    }
    return Config;
}

// The returned sweep reports true for a blocking hit. It looks the world up on each call instead
// of capturing it, so it holds no world pointer between sweeps; without a world it reports no hit.
FFunnelSweep MakeNavigationWorldSweep(float Radius, uint8 Channel)
{
    return [Radius, Channel](const FVector& A, const FVector& B) {
        const UWorld* World = PurroTrace::GetNavigationWorld();
        if (!World)
        {
            return false;
        }
        const FCollisionQueryParams Params(FName(TEXT("FunnelTrace")), true);
        return World->SweepTestByChannel(A, B, FQuat::Identity, static_cast<ECollisionChannel>(Channel), FCollisionShape::MakeSphere(Radius),
                                         Params);
    };
}

int32 CalculateHeuristic(const FVector& Point, const FVector& Target, double HeightSpan, const FTileSearchConfig& Config)
{
    double Estimate = 0.0;
    if (HeightSpan >= Config.MinZDistanceToAcknowledge)
    {
        const double V = std::abs(Point.Z - Target.Z);
        const double D = FVector::Dist2D(Point, Target);
        // The added 1 keeps the divisor above 0 for a HeightSpan of 0; the clamp covers points
        // further from the target height than the start was.
        const double Ratio = std::clamp(V / (HeightSpan + 1.0), 0.0, 1.0);
        const double Factor = 1.0 + (Config.MinVerticalFactor - 1.0) * Ratio;
        Estimate = D + V * Factor;
    }
    else
    {
        Estimate = Config.bUse2DHeuristics ? FVector::Dist2D(Point, Target) : FVector::Dist(Point, Target);
    }
    return static_cast<int32>(std::floor(Estimate + 0.5));
}

void RetraceTilePath(FRZ_TilePathResult& Result, const FTileNodeMap& Nodes, const FTileNodeKey& StartKey, const FTileNode& End,
                     float PathDirectionDegreeSensitivity)
{
    // With a sensitivity of 10 degrees the threshold is about 0.985: a turn of 5 degrees gives a
    // dot of 0.996 and the point is dropped, one of 20 degrees gives 0.940 and it is kept.
    const float Threshold = std::cos(PathDirectionDegreeSensitivity * 0.017453292f);
    const bool bKeepAll = PathDirectionDegreeSensitivity <= 0.0f;
    TArray<FTilePathPoint> Reversed;
    FVector LastKeptDirection = FVector::ZeroVector;
    const FTileNode* Node = &End;
    bool bFirst = true;
    // Each node is visited once: parents always point at nodes closed earlier.
    for (int32 Steps = 0; Node && !(Node->Key == StartKey) && Steps <= Nodes.Num(); ++Steps)
    {
        const FTileNode* Parent = Node->Parent.IsSet() ? Nodes.Find(*Node->Parent) : nullptr;
        const FVector Direction = Parent ? RetraceDirection(Node->Location, Parent->Location) : FVector::ZeroVector;
        // Compared with the last kept direction, not the previous node's, so small turns add up
        // and a slow curve still leaves points.
        const float Dot = static_cast<float>(Direction | LastKeptDirection);
        // The first node visited is the end of the path and is kept whatever its direction.
        if (bFirst || bKeepAll || Dot < Threshold)
        {
            Reversed.Add(FTilePathPoint{Node->Key.Tile, Node->Location});
            LastKeptDirection = Direction;
        }
        bFirst = false;
        Node = Parent;
    }
    // The loop stops before the start node, so the start is added here and is never thinned out.
    if (const FTileNode* Start = Nodes.Find(StartKey))
    {
        Reversed.Add(FTilePathPoint{Start->Key.Tile, Start->Location});
    }
    TArray<FTilePathPoint>& Points = Result.TilePath.Points;
    Points.Reset();
    for (int32 I = Reversed.Num() - 1; I >= 0; --I)
    {
        Points.Add(Reversed[I]);
    }
}

void FunnelTrace(FRZ_TilePathResult& Result, const FFunnelSweep& Sweep)
{
    TArray<FVector> Points;
    for (const FTilePathPoint& P : Result.TilePath.Points)
    {
        Points.Add(P.Location);
    }
    // A pass stops at the first clear sweep and removes the middle point. Sweeps before I - 1 joined
    // points the removal did not touch and hit before, so the next pass starts at I - 1: the outcome of
    // restarting from the first point, without repeating its sweeps.
    int32 I = 0;
    while (I + 2 < Points.Num())
    {
        // An empty Sweep counts as clear everywhere, which leaves just the first and last point.
        if (!Sweep || !Sweep(Points[I], Points[I + 2]))
        {
            Points.RemoveAt(I + 1);
            I = FMath::Max(0, I - 1);
        }
        else
        {
            ++I;
        }
    }
    Result.TilePath.Points.Reset();
    for (const FVector& P : Points)
    {
        // Tiles are worked out again from the locations, since only those were carried through the
        // removal.
        Result.TilePath.Append(UTileFunctionLibrary::GetTileByWorld(P, Result.TilePath.TileSize), P);
    }
}

// Result is cleared first, so an early return leaves an empty path and not that of an earlier
// call.
void FindPath(const FRZ_GridTilePartPath& Chain, FRZ_TilePathResult& Result, const FTarnwickTile& StartTile, const FTarnwickTile& TargetTile,
              const FPartRef& StartPart, int32 TileSize, const FTarnwickMoveRequest& Settings, const FTileSearchConfig& Config,
              const FFunnelSweep& Sweep)
{
    Result = FRZ_TilePathResult{};
    if (!StartPart)
    {
        return;
    }
    const FVector StartCentre = TileSearchCentre(StartTile, TileSize);
    const FVector TargetCentre = TileSearchCentre(TargetTile, TileSize);
    // Fixed for the whole search, so every estimate uses the same branch of CalculateHeuristic.
    const double HeightSpan = std::abs(TargetCentre.Z - StartCentre.Z);

    FTileNodeMap Nodes;
    TSet<FTileNodeKey> Closed;
    std::vector<FTileHeapEntry> Heap;
    // Reserves for the tiles of all parts in the chain. This affects allocation alone, not the
    // path found.
    if (Config.bPreallocateEstimations)
    {
        int32 Total = 0;
        for (const FPartRef& Part : Chain.GridTileParts)
        {
            Total += Part ? Part->GetPathTiles()->Num() : 0;
        }
        Nodes.Reserve(Total);
        Closed.Reserve(Total);
        Heap.reserve(static_cast<size_t>(Total));
    }

    FPartRef CurrentPart = StartPart;
    TSharedPtr<const FPathTileMap> CurrentTiles = CurrentPart->GetPathTiles();
    // The path begins at the first recorded impact point of the start tile, or at the tile centre
    // if there is none.
    FVector StartLocation = StartCentre;
    if (const FTarnwickPathTileData* Data = CurrentTiles->Find(StartTile); Data && !Data->ImpactPointLocations.IsEmpty())
    {
        StartLocation = Data->ImpactPointLocations[0];
    }
    const FTileNodeKey StartKey{StartTile, StartPart.get()};
    {
        FTileNode Start;
        Start.Key = StartKey;
        Start.Part = StartPart;
        Start.G = 0.0f;
        Start.H = static_cast<float>(CalculateHeuristic(StartLocation, TargetCentre, HeightSpan, Config));
        Start.Location = StartLocation;
        // A single entry is already a valid heap, so no push_heap is needed here.
        Heap.push_back(FTileHeapEntry{StartKey, Start.H});
        Nodes.Add(StartKey, MoveTemp(Start));
    }
    float BestEstimate = Nodes.FindChecked(StartKey).H;
    TOptional<FTileNodeKey> EndKey;
    const float Greediness = Settings.TilePathfindingGreediness;

    while (!Heap.empty())
    {
        std::pop_heap(Heap.begin(), Heap.end(), TileHeapAbove);
        const FTileHeapEntry Entry = Heap.back();
        Heap.pop_back();
        const FTarnwickTile Tile = Entry.Key.Tile;

        const FTarnwickPathTileData* Data = CurrentTiles->Find(Tile);
        // CurrentPart carries over from one pop to the next. It is looked up again when it lacks
        // the tile or holds it just as a border tile, because another part may hold that tile as
        // an inner one.
        if (!Data || Data->IsBorderTile)
        {
            const bool bCurrentLacks = Data == nullptr;
            const FPurroNavTimerScope Timer(TEXT("ReEvaluatePathTileMapPointer"));
            for (const FPartRef& Part : Chain.GridTileParts)
            {
                if (!Part)
                {
                    continue;
                }
                TSharedPtr<const FPathTileMap> Tiles = Part->GetPathTiles();
                const FTarnwickPathTileData* Candidate = Tiles->Find(Tile);
                // An inner tile wins over a border tile. A border tile is accepted only if the
                // current part lacks the tile altogether; otherwise the current part stays in use.
                if (Candidate && (!Candidate->IsBorderTile || bCurrentLacks))
                {
                    CurrentPart = Part;
                    CurrentTiles = MoveTemp(Tiles);
                    Data = Candidate;
                    break;
                }
            }
        }
        // No part of the chain holds this tile, so it is dropped, which confines the search to the
        // chain.
        if (!Data)
        {
            continue;
        }
        if (Closed.Contains(Entry.Key))
        {
            continue;
        }
        Closed.Add(Entry.Key);
        // A copy, because adding neighbours below can move the map's storage and would leave a
        // reference dangling.
        const FTileNode Popped = Nodes.FindChecked(Entry.Key);
        if (Tile == TargetTile)
        {
            EndKey = Entry.Key;
            break;
        }
        // Remembers the expanded tile closest to the target as a fallback end. BestEstimate begins
        // at the start's own H, so a tile that is no nearer than the start does not qualify.
        if (Popped.H < BestEstimate && !(Tile == StartTile))
        {
            BestEstimate = Popped.H;
            EndKey = Entry.Key;
        }
        for (const auto& [NeighborTile, Links] : Data->WalkLinks)
        {
            // The key carries the part the link was followed from, so one tile reached through two
            // parts has two nodes.
            const FTileNodeKey NeighborKey{NeighborTile, CurrentPart.get()};
            if (Closed.Contains(NeighborKey))
            {
                continue;
            }
            const float H = static_cast<float>(CalculateHeuristic(TileSearchCentre(NeighborTile, TileSize), TargetCentre, HeightSpan, Config));
            // The pointer stays usable through the link loop because nothing is added to Nodes
            // there.
            FTileNode* Neighbor = Nodes.Find(NeighborKey);
            if (!Neighbor)
            {
                FTileNode Fresh;
                Fresh.Key = NeighborKey;
                Fresh.Part = CurrentPart;
                Fresh.H = H;
                Neighbor = &Nodes.Add(NeighborKey, MoveTemp(Fresh));
            }
            for (const FTarnwickWalkLink& Link : Links)
            {
                const float Step = Popped.G + Link.Cost + Link.Distance / static_cast<float>(TileSize);
                // Greediness scales down the cost of the step: at 0 it counts in full, at 1 it
                // adds nothing and the estimate alone decides. With Popped.G 10, Cost 1, Distance
                // 100, TileSize 100 and Greediness 0.25, Step is 12 and G is 12 * 0.75 + 10 * 0.25
                // = 11.5.
                const float G = Step * (1.0f - Greediness) + Popped.G * Greediness;
                if (G < Neighbor->G)
                {
                    Neighbor->G = G;
                    Neighbor->H = H;
                    Neighbor->Parent = Entry.Key;
                    // Several links can lead to the same tile; the location kept is the arrival
                    // point of the cheapest one.
                    Neighbor->Location = Link.To;
                    Heap.push_back(FTileHeapEntry{NeighborKey, G + H});
                    std::push_heap(Heap.begin(), Heap.end(), TileHeapAbove);
                }
            }
        }
    }

    // Neither the target nor any tile nearer to it than the start was expanded, so Result stays
    // empty.
    if (!EndKey.IsSet())
    {
        return;
    }
    const FTileNode& End = Nodes.FindChecked(*EndKey);
    Result.StartTile = StartTile;
    Result.ReachedTile = End.Key.Tile;
    Result.TargetTile = TargetTile;
    Result.TilePath.Points.Reset();
    Result.TilePath.TileSize = TileSize;
    Result.TilePath.TargetTile = TargetTile;
    {
        const FPurroNavTimerScope Timer(TEXT("FindPath::Path Reconstruction"));
        RetraceTilePath(Result, Nodes, StartKey, End, Config.PathDirectionDegreeSensitivity);
        // False when the path ends at the fallback tile.
        Result.IsCompletePath = End.Key.Tile == TargetTile;
        Result.TilePath.bIsCompletePath = Result.IsCompletePath;
    }
    if (Settings.UseFunnelSmoothing)
    {
        const FPurroNavTimerScope Timer(TEXT("FindPath:: Optional Post-Processing"));
        FunnelTrace(Result, Sweep);
    }
}

// Runs the search for a plan that already has a chain of parts; the target tile comes from that
// chain. The plan and its chain are checked before its tile path is touched.
EPathPlanRequestResult FindPathForPlan(const TSharedPtr<FPathPlan>& Plan, const FTarnwickMoveRequest& Settings, const FTarnwickTile& StartTile,
                                       const FPartRef& StartPart, int32 TileSize, bool bStartAfresh, const FTileSearchConfig& Config,
                                       const FFunnelSweep& Sweep)
{
    if (!Plan)
    {
        return EPathPlanRequestResult::Failed_Invalid;
    }
    if (!StartPart)
    {
        return EPathPlanRequestResult::Failed_InvalidGridTilePart;
    }
    if (Plan->GridTilePartPath.GridTileParts.IsEmpty())
    {
        return EPathPlanRequestResult::Failed_NoPathTiles;
    }
    if (bStartAfresh)
    {
        Plan->TilePath.Reset();
        Plan->bTilePathPending = true;
    }
    if (!Plan->GridTilePartPath.GridTileParts.Contains(StartPart))
    {
        return EPathPlanRequestResult::Failed_InvalidGridTilePart;
    }
    FRZ_TilePathResult Result;
    {
        const FPurroNavTimerScope Timer(TEXT("FindPath"));
        FindPath(Plan->GridTilePartPath, Result, StartTile, Plan->GridTilePartPath.TargetTile, StartPart, TileSize, Settings, Config, Sweep);
    }
    Plan->TilePath.SetFromResult(Result);
    Plan->bTilePathPending = false;
    // Only emptiness is tested, so a path that stops short of the target also counts as success.
    return Plan->TilePath.IsEmpty() ? EPathPlanRequestResult::Failed_NoValidPath : EPathPlanRequestResult::Success_PathFound;
}

EPathPlanRequestResult TryFindTilePathToClosestTile(const TWeakPtr<FPathPlan>& WeakPlan, const FTarnwickMoveRequest& Settings,
                                                    const FVector& StartLocation, const FSnapshots& Snapshots, const FNavGenerationData& Data,
                                                    const FTileSearchConfig& Config, const FFunnelSweep& Sweep)
{
    // Locking the weak pointer keeps the plan alive until the search is done, even if its owner
    // lets go meanwhile.
    const TSharedPtr<FPathPlan> Plan = WeakPlan.lock();
    if (!Plan)
    {
        return EPathPlanRequestResult::Failed_Invalid;
    }
    const FTarnwickTile StartTile = UTileFunctionLibrary::GetTileByWorld(StartLocation, Data.TileSize);
    // The tile under StartLocation may belong to no part, so the search starts from the closest
    // tile found; Key is the part and Value the tile.
    const auto Start = FindClosestGridTilePartAndTile(StartTile, Snapshots, Data);
    if (!Start.IsSet())
    {
        return EPathPlanRequestResult::Failed_InvalidGridTilePart;
    }
    return FindPathForPlan(Plan, Settings, Start->Value, Start->Key, Data.TileSize, true, Config, Sweep);
}
}
