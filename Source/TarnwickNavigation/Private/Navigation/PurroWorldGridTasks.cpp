/*
 * Rebuilds the links, islands and air flow of one grid tile in a world grid. Initialize copies the
 * tile's parts and those of its neighbours into the worker, DoWork then runs the steps in enum
 * order, and the results stay on the worker side until NotifyMerge is called. Each step leans on
 * the ones before it: old parts leave the islands before new ones are stored, links are made
 * before the flood fill reads them, and publishing comes last. FWorldGridData is the state shared
 * from one task to the next. The free functions at the end search the air tiles of each part for a
 * way down to its ground.
 */
#include "Navigation/PurroWorldGridTaskWorker.h"

#include "PurroNavTimers.h"

#include "Navigation/PurroNavGridSurface.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavGrid.h"
#include "Misc/ScopeLock.h"
#include "NavGridMath.h"

#include <cmath>
#include "Navigation/PurroNavigationLocks.h"

namespace PurroNavigation
{
namespace
{
// This is separate from WorkerLock and from the lock of each part. The unnamed namespace keeps it
// out of reach of other source files, which have to go through GetWorldGridTaskLock.
FCriticalSection GWorldGridTaskLock(NavigationLockSpinCount);
}

// Returns a reference, so that everyone who locks it contends on the same object. The task steps
// below do not take it themselves.
FCriticalSection& GetWorldGridTaskLock()
{
    return GWorldGridTaskLock;
}
}

void FWorldGridData::Reset()
{
    IslandIdByTilePart.Empty();
    IslandParts.Empty();
    ChangedIslands.Empty();
    TilePartsByIsland.Empty();
    TilePartsByGridTile.Empty();
    // This drops only the hold this object has on the published snapshots; a reader that still has
    // its own pointer keeps its snapshot.
    SharedIslandIdByTilePart.reset();
    SharedTilePartsByIsland.reset();
    SharedTilePartsByGridTile.reset();
    // The free list and the counter must be cleared together. If id 2 stayed on the list while the
    // counter went back to 0, TakeIslandId would hand out 2 from the list and later a second 2
    // from the counter, joining two unrelated islands.
    FreeIslandIds.Reset();
    NextIslandId = 0;
}

// On false nothing has been bound, and DoWork then returns without touching any data.
bool PurroWorldGridTaskWorker::Initialize(URZ_WorldGridController* Controller, UTarnwickNavGrid* Grid, const TSharedPtr<FWorldGridData>& Data)
{
    if (!Data || !IsValid(Controller) || !IsValid(Grid))
    {
        return false;
    }
    WeakController = Controller;
    // The neighbours' parts are taken here, on the game thread: the task itself never reads a partition.
    const FTarnwickTile Tile = Grid->GetGridTile();
    TArray<FTarnwickTile> Around;
    TarnwickTileNeighbors::GetAllNeighbors(Tile, Around);
    TArray<TArray<TSharedPtr<PurroGridTilePart>>> Neighbors;
    Neighbors.Reserve(Around.Num());
    for (const FTarnwickTile& N : Around)
    {
        UTarnwickNavGrid* Other = Controller->GetNavGridByGridTile(N);
        // Neighbour tiles without a valid grid are skipped. The grid itself is kept out as well,
        // since its parts would otherwise be offered as neighbours of themselves.
        if (IsValid(Other) && Other != Grid)
        {
            Neighbors.Add(Other->CopyTileParts());
        }
    }
    InitializeParts(Tile, Grid->CopyTileParts(), MoveTemp(Neighbors), Data);
    GridSize = Controller->GetNavGenerationData().GridSize;
    return true;
}

// Binds the worker without needing a controller or a grid. GridSize is not set here: Initialize
// fills it in afterwards, and the flow field step reads it. The arrays belong to the worker from
// now on, but the parts in them are shared.
void PurroWorldGridTaskWorker::InitializeParts(const FTarnwickTile& InGridTile, TArray<TSharedPtr<PurroGridTilePart>> Parts,
                                               TArray<TArray<TSharedPtr<PurroGridTilePart>>> InNeighborParts,
                                               const TSharedPtr<FWorldGridData>& Data)
{
    if (!Data)
    {
        return;
    }
    GridTile = InGridTile;
    GridParts = MoveTemp(Parts);
    NeighborParts = MoveTemp(InNeighborParts);
    WorldGridData = Data;
    // Set last and only when Data is not null, which is what lets ExecuteCurrentTask dereference
    // WorldGridData without a check.
    bBound = true;
}

void PurroWorldGridTaskWorker::HandOver(UObject& Owner)
{
    if (URZ_WorldGridController* Controller = Cast<URZ_WorldGridController>(&Owner))
    {
        // The shared pointer keeps the worker alive through the call. It also means that the
        // worker must itself be owned by a shared pointer, or shared_from_this fails. An owner of
        // another class is ignored.
        Controller->WorldGridTaskWorkerIsFinished(std::static_pointer_cast<PurroWorldGridTaskWorker>(shared_from_this()));
    }
}

void PurroWorldGridTaskWorker::DoWork()
{
    if (!bBound)
    {
        return;
    }
    TaskQueue.Reset();
    // The enum's numeric order is the order of execution, so a new step must be given its place
    // there, with no gaps and with Done still last.
    for (int32 Step = 0; Step <= static_cast<int32>(EWorldGridTask::Done); ++Step)
    {
        TaskQueue.Add(static_cast<EWorldGridTask>(Step));
    }
    CurrentTask = TaskQueue[0];
    TaskQueue.RemoveAt(0);
    // ShouldRun is asked between steps, not inside them, so a step that has begun runs to its end.
    // A stop before MakeShareablePointers leaves the working maps changed but the published
    // snapshots as they were.
    while (ShouldRun() && CurrentTask != EWorldGridTask::Done)
    {
        ExecuteCurrentTask();
    }
}

namespace
{
// Compares by address, so a part that gains links to several candidates is recorded once. The scan
// is linear over all parts recorded so far.
void AddModified(TArray<TSharedPtr<PurroGridTilePart>>& Modified, const TSharedPtr<PurroGridTilePart>& Part)
{
    for (const TSharedPtr<PurroGridTilePart>& M : Modified)
    {
        if (M.get() == Part.get())
        {
            return;
        }
    }
    Modified.Add(Part);
}
}

void PurroWorldGridTaskWorker::ExecuteCurrentTask()
{
    FWorldGridData& Data = *WorldGridData;
    switch (CurrentTask)
    {
    case EWorldGridTask::GetNeighbors:
        // Taken on the game thread when the task was bound.
        break;
    case EWorldGridTask::ResetNeighborConnections:
        for (const TArray<TSharedPtr<PurroGridTilePart>>& Parts : NeighborParts)
        {
            for (const TSharedPtr<PurroGridTilePart>& Q : Parts)
            {
                if (!Q)
                {
                    continue;
                }
                // The parts to unlink are gathered first and removed afterwards, and the shared
                // pointers in Linked keep them alive meanwhile. A part linked both by ground and
                // by air is listed twice. Links whose part has already expired are passed over
                // here.
                TArray<TSharedPtr<PurroGridTilePart>> Linked;
                for (const auto& Pair : Q->CopyWorkerNeighborGridTileParts())
                {
                    if (TSharedPtr<PurroGridTilePart> P = Pair.Value.Part.lock(); P && P->GridTile == GridTile)
                    {
                        Linked.Add(MoveTemp(P));
                    }
                }
                for (const auto& Pair : Q->CopyWorkerNeighborAirGridTileParts())
                {
                    if (TSharedPtr<PurroGridTilePart> P = Pair.Value.Part.lock(); P && P->GridTile == GridTile)
                    {
                        Linked.Add(MoveTemp(P));
                    }
                }
                for (const TSharedPtr<PurroGridTilePart>& P : Linked)
                {
                    Q->RemoveNeighborGridTilePart(*P);
                }
                // Recorded even if no link was removed, so NotifyMerge reaches each non-null
                // neighbour part.
                ModifiedTileParts.Add(Q);
            }
        }
        break;
    // Has to run before CopyGridTileParts, which overwrites the tile's entry in
    // TilePartsByGridTile. That entry is the only record of which old parts to take out of the
    // islands.
    case EWorldGridTask::RemoveOldGridTileParts:
    {
        FScopeLock Lock(&WorkerLock);
        RemoveOldGridTileParts(Data, GridTile);
        break;
    }
    case EWorldGridTask::CopyGridTileParts:
        TileParts = GridParts;
        Data.TilePartsByGridTile.Add(GridTile, TileParts);
        break;
    // Links the new parts to their neighbours. The next step makes the same calls with the roles
    // swapped, because each call records links for the part passed last and not for the
    // candidates.
    case EWorldGridTask::EstablishConnections:
        for (const TSharedPtr<PurroGridTilePart>& P : TileParts)
        {
            for (const TArray<TSharedPtr<PurroGridTilePart>>& Candidates : NeighborParts)
            {
                TryConnect(ModifiedTileParts, Candidates, P);
                ShouldConnectAir(ModifiedTileParts, Candidates, P);
            }
        }
        break;
    case EWorldGridTask::UpdateNeighboringConnections:
        for (const TArray<TSharedPtr<PurroGridTilePart>>& Parts : NeighborParts)
        {
            for (const TSharedPtr<PurroGridTilePart>& Q : Parts)
            {
                TryConnect(ModifiedTileParts, TileParts, Q);
                ShouldConnectAir(ModifiedTileParts, TileParts, Q);
            }
        }
        break;
    // All new parts are placed in islands first, using the links made above. The flow fields do
    // not depend on the islands.
    case EWorldGridTask::FloodFillAndFlowFields:
        for (const TSharedPtr<PurroGridTilePart>& P : TileParts)
        {
            FloodFillConnections(Data, P);
        }
        ComputeFlowFieldForIsland(TileParts, GridSize);
        break;
    case EWorldGridTask::MakeShareablePointers:
        MakeShareablePointers(Data);
        break;
    default: break;
    }
    // Done is the fallback when the queue has run dry, so the loop in DoWork ends in either case.
    CurrentTask = EWorldGridTask::Done;
    if (!TaskQueue.IsEmpty())
    {
        CurrentTask = TaskQueue[0];
        TaskQueue.RemoveAt(0);
    }
}

// Answers on the first border tile found among the candidate's path tiles, but hands back the
// whole border, not just the tiles that match. TryConnect differs in that it keeps only the
// matches. OutTiles is left alone when the answer is false.
bool PurroWorldGridTaskWorker::ShouldConnectGround(TArray<FTarnwickTile>& OutTiles, const PurroGridTilePart* Part,
                                                   const PurroGridTilePart* Candidate)
{
    if (!Part || !Candidate)
    {
        return false;
    }
    const TArray<FTarnwickTile>* Border = Part->BorderTilesByNeighborGridTile.Find(Candidate->GridTile);
    if (!Border)
    {
        return false;
    }
    const TSharedPtr<const FPathTileMap> CandidateTiles = Candidate->GetPathTiles();
    for (const FTarnwickTile& T : *Border)
    {
        if (CandidateTiles->Contains(T))
        {
            OutTiles = *Border;
            return true;
        }
    }
    return false;
}

// Replaced parts are skipped on both sides, so no new link leads from or to a part that is out of
// use. For example, with border tiles (4,0), (5,0) and (6,0) toward a candidate that has (5,0) and
// (6,0), Matched holds the last two and they are linked in one call.
void PurroWorldGridTaskWorker::TryConnect(TArray<TSharedPtr<PurroGridTilePart>>& ModifiedParts,
                                          const TArray<TSharedPtr<PurroGridTilePart>>& Candidates, const TSharedPtr<PurroGridTilePart>& Part)
{
    if (!Part || Part->IsReplaced())
    {
        return;
    }
    // The part's border tiles toward each candidate that lie on the candidate's path tiles, in border
    // order: one pass over the candidate's path tile keys under its lock (let go before the part's is
    // taken), linked in one call, which records the same links as one call a tile.
    TArray<FTarnwickTile> Matched;
    for (const TSharedPtr<PurroGridTilePart>& C : Candidates)
    {
        if (!C || C->IsReplaced())
        {
            continue;
        }
        const TArray<FTarnwickTile>* Border = Part->BorderTilesByNeighborGridTile.Find(C->GridTile);
        if (!Border)
        {
            continue;
        }
        // The array is shared by all candidates, so it must be emptied here, or tiles matched for
        // one candidate would be linked to the next.
        Matched.Reset();
        C->ReadPathTileKeys([Border, &Matched](const FPathTileKeySet& CandidateTiles) {
            for (const FTarnwickTile& T : *Border)
            {
                if (CandidateTiles.Contains(T))
                {
                    Matched.Add(T);
                }
            }
        });
        if (!Matched.IsEmpty())
        {
            Part->AddWorkerNeighborTiles(C, Matched);
            AddModified(ModifiedParts, Part);
        }
    }
}

// Does the linking itself and returns no answer. Only the border air tiles that the two parts have
// toward each other's grid tile are compared, each pair as two cubes given by centre and edge
// length.
void PurroWorldGridTaskWorker::ShouldConnectAir(TArray<TSharedPtr<PurroGridTilePart>>& ModifiedParts,
                                                const TArray<TSharedPtr<PurroGridTilePart>>& Candidates,
                                                const TSharedPtr<PurroGridTilePart>& Part)
{
    if (!Part || Part->IsReplaced())
    {
        return;
    }
    for (const TSharedPtr<PurroGridTilePart>& C : Candidates)
    {
        if (!C || C->IsReplaced())
        {
            continue;
        }
        const TArray<FTarnwickOctreeTile> Theirs = C->GetBorderAirTilesToward(Part->GridTile);
        const TArray<FTarnwickOctreeTile> Ours = Part->GetBorderAirTilesToward(C->GridTile);
        for (const FTarnwickOctreeTile& A : Ours)
        {
            TArray<FTarnwickOctreeTile> Touching;
            for (const FTarnwickOctreeTile& S : Theirs)
            {
                if (NavGrid::AreCubesOverlapping(A.GetCentre(), static_cast<float>(A.GetEdge()), S.GetCentre(), static_cast<float>(S.GetEdge())))
                {
                    Touching.Add(S);
                }
            }
            Part->AddWorkerNeighborAirTiles(C, {A});
            {
                // BorderAirTiles belongs to the part and is changed under its lock; the overlap
                // tests above run before the lock is taken, which keeps the hold short.
                FScopeLock Lock(&Part->GetLock());
                Part->BorderAirTiles.FindOrAdd(A).ConnectedOuterBorderTiles.Append(Touching);
            }
            AddModified(ModifiedParts, Part);
        }
    }
}

namespace
{
// Membership and the changed mark are written together. An island changed without the mark would
// keep its old set in the next snapshot, since MakeShareablePointers publishes marked islands
// only.
void AddToIsland(FWorldGridData& Data, int32 IslandId, const PurroGridTilePart* Key, const TWeakPtr<PurroGridTilePart>& Part)
{
    Data.IslandParts.FindOrAdd(IslandId).Add(Key, Part);
    Data.ChangedIslands.Add(IslandId);
}

// Ids freed by a merge are used again before the counter grows. With 7 on the free list and the
// counter at 9, the next two calls return 7 and then 9.
int32 TakeIslandId(FWorldGridData& Data)
{
    if (!Data.FreeIslandIds.IsEmpty())
    {
        return Data.FreeIslandIds.Pop();
    }
    return Data.NextIslandId++;
}
}

// Puts one part into an island according to the islands of its linked neighbours: none gives it a
// new island, one lets it join, and several are merged into the lowest id. With neighbours in
// islands 3 and 7, the members of 7 move to 3, the part joins 3, and 7 becomes free for reuse.
void PurroWorldGridTaskWorker::FloodFillConnections(FWorldGridData& Data, const TSharedPtr<PurroGridTilePart>& Part)
{
    if (!Part)
    {
        return;
    }
    // Only ground links join islands.
    TArray<int32> Neighbors;
    Part->ForEachWorkerNeighborGridTilePart([&Data, &Neighbors](const PurroGridTilePart* Neighbor) {
        // A linked part that has no island yet does not count. AddUnique makes several neighbours
        // from one island appear as one id.
        if (const FWorldIslandMember* Member = Data.IslandIdByTilePart.Find(Neighbor))
        {
            Neighbors.AddUnique(Member->IslandId);
        }
    });
    if (Neighbors.IsEmpty())
    {
        const int32 Id = TakeIslandId(Data);
        Data.IslandIdByTilePart.Add(Part.get(), FWorldIslandMember{Part, Id});
        AddToIsland(Data, Id, Part.get(), Part);
        Part->WorldIslandId = Id;
        return;
    }
    int32 Keep = Neighbors[0];
    for (const int32 Id : Neighbors)
    {
        Keep = FMath::Min(Keep, Id);
    }
    // The sets are moved out before anything is added to the kept island, because adding to
    // IslandParts may shift its storage and leave a pointer into it dangling.
    TArray<FWorldIslandParts> Moved;
    for (const int32 Id : Neighbors)
    {
        if (Id == Keep)
        {
            continue;
        }
        if (FWorldIslandParts* Set = Data.IslandParts.Find(Id))
        {
            Moved.Add(MoveTemp(*Set));
        }
        Data.IslandParts.Remove(Id);
        // Without this the next snapshot would still list the merged island beside the one that
        // took over its parts.
        Data.TilePartsByIsland.Remove(Id);
        Data.ChangedIslands.Remove(Id);
        Data.FreeIslandIds.AddUnique(Id);
    }
    for (const FWorldIslandParts& Set : Moved)
    {
        Set.ForEach([&Data, Keep](const PurroGridTilePart* Key, const TWeakPtr<PurroGridTilePart>& Weak) {
            Data.IslandIdByTilePart.Add(Key, FWorldIslandMember{Weak, Keep});
            // Members whose part has expired are still carried over, so the two maps stay in step;
            // only the write to the part itself needs it alive.
            if (TSharedPtr<PurroGridTilePart> Alive = Weak.lock())
            {
                Alive->WorldIslandId = Keep;
            }
            AddToIsland(Data, Keep, Key, Weak);
        });
    }
    AddToIsland(Data, Keep, Part.get(), Part);
    Data.IslandIdByTilePart.Add(Part.get(), FWorldIslandMember{Part, Keep});
    Part->WorldIslandId = Keep;
}

// Finds the old parts through the list stored by the tile's previous task; a tile seen for the
// first time has none. The shared pointers in that list keep the parts alive, so the raw addresses
// used as keys still stand for the same parts.
void PurroWorldGridTaskWorker::RemoveOldGridTileParts(FWorldGridData& Data, const FTarnwickTile& Tile)
{
    const TArray<TSharedPtr<PurroGridTilePart>>* Old = Data.TilePartsByGridTile.Find(Tile);
    if (!Old)
    {
        return;
    }
    const TArray<TSharedPtr<PurroGridTilePart>> Parts = *Old;
    for (const TSharedPtr<PurroGridTilePart>& P : Parts)
    {
        if (!P)
        {
            continue;
        }
        const FWorldIslandMember* Member = Data.IslandIdByTilePart.Find(P.get());
        if (!Member)
        {
            continue;
        }
        // The id is copied first because Member points into the map entry that the next line
        // removes.
        const int32 Id = Member->IslandId;
        Data.IslandIdByTilePart.Remove(P.get());
        if (FWorldIslandParts* Set = Data.IslandParts.Find(Id))
        {
            Set->Remove(P.get());
            Data.ChangedIslands.Add(Id);
        }
    }
}

// Only islands marked as changed get a new set; the others keep the one published before. The sets
// must be stored in TilePartsByIsland before that map is itself published, or the snapshot would
// hold the old sets.
void PurroWorldGridTaskWorker::MakeShareablePointers(FWorldGridData& Data)
{
    Data.SharedIslandIdByTilePart = Data.IslandIdByTilePart.Publish();
    for (const int32 Id : Data.ChangedIslands)
    {
        if (FWorldIslandParts* Set = Data.IslandParts.Find(Id))
        {
            Data.TilePartsByIsland.Add(Id, Set->Publish());
        }
    }
    Data.ChangedIslands.Reset();
    Data.SharedTilePartsByIsland = Data.TilePartsByIsland.Publish();
    Data.SharedTilePartsByGridTile = Data.TilePartsByGridTile.Publish();
}

// DoWork does not call this. Until it runs, the link changes made by the steps above are held by
// the parts as worker data.
void PurroWorldGridTaskWorker::NotifyMerge()
{
    for (const TSharedPtr<PurroGridTilePart>& Part : ModifiedTileParts)
    {
        if (Part)
        {
            Part->MergeWorkerThreadIntoMainThread();
        }
    }
}

namespace
{
// The faces count as inside: with Half 200, an offset of exactly 200 is still in. A NaN coordinate
// also counts as inside, so loops that step until they leave the cube need a limit of their own.
bool InsideCube(const FVector& P, const FVector& Centre, float Half)
{
    return !(std::abs(P.X - Centre.X) > Half || std::abs(P.Y - Centre.Y) > Half || std::abs(P.Z - Centre.Z) > Half);
}

void SetAirTileFlow(PurroGridTilePart& Part, const FTarnwickOctreeTile& Air, const FVector& Direction, const FVector& Target,
                    const TOptional<FTarnwickTile>& Ground, const FTarnwickOctreeTile& Next, float Cost)
{
    // All five fields change under one hold of the lock, so a reader that takes the same lock
    // cannot see a direction from one update with a cost from another. An air tile the part does
    // not have is ignored.
    FScopeLock Lock(&Part.GetLock());
    FTarnwickAirTileData* Data = Part.AirTiles.Find(Air);
    if (!Data)
    {
        return;
    }
    Data->FlowDirection = Direction;
    Data->FlowTargetLocation = Target;
    Data->FlowGroundTile = Ground;
    Data->FlowNextTile = Next;
    Data->FlowCost = Cost;
}
}

// Lists the tiles around a point from the largest size to the smallest, halving six times at most
// and keeping sizes within 1 to 100. MaxSize 16 gives 16, 8, 4, 2, 1 and 1 again; a MaxSize of
// zero or less gives an empty list.
TArray<FTarnwickOctreeTile> GetOctreeTileCandidates(const FVector& Point, int32 MaxSize, int32 TileSize)
{
    TArray<FTarnwickOctreeTile> Out;
    for (int32 I = 0; I <= 5; ++I)
    {
        const float S = static_cast<float>(MaxSize) * std::exp2f(static_cast<float>(-I));
        if (!(S > 0.0f))
        {
            break;
        }
        const int32 Size = static_cast<int32>(FMath::Max(FMath::Min(S, 100.0f), 1.0f));
        Out.Add(FTarnwickOctreeTile{UTileFunctionLibrary::GetGridTileByWorld(Point, Size, TileSize), TileSize, Size});
    }
    return Out;
}

// Looks for a connected tile below the point, first with long steps and then with shorter ones.
// For a tile of Size 4 and TileSize 100 probed from its centre, the first probe lies 400 below;
// with Cell 1 the probes go 100, 200 and 300, where the last is the first one outside the cube.
FTarnwickOctreeTile FindClosestVerticalAirTile(const FTarnwickAirTileData& AirData, const FVector& Point, int32 MaxSize)
{
    const FTarnwickOctreeTile& Own = AirData.OctreeTile;
    const int32 TS = Own.TileSize;
    const FVector Centre = UTileFunctionLibrary::GetWorldByGridTile(Own.Tile, Own.Size, TS, true);
    const float Half = static_cast<float>(Own.Size * TS) * 0.5f;
    for (int32 Cell = Own.Size; Cell >= 1; Cell /= 2)
    {
        FVector Probe(Point.X, Point.Y, Point.Z - Cell * TS);
        for (int32 Lower = 0; Lower < 4 && InsideCube(Probe, Centre, Half); ++Lower)
        {
            Probe.Z -= Cell * TS;
        }
        for (const FTarnwickOctreeTile& Candidate : GetOctreeTileCandidates(Probe, MaxSize, TS))
        {
            if (AirData.Connections.Contains(Candidate))
            {
                return Candidate;
            }
        }
    }
    // Used when no connected tile was found. The point's own tile at size 1 is the result if no
    // probe leaves the cube within MaxSize rounds.
    FTarnwickOctreeTile Result{UTileFunctionLibrary::GetTileByWorld(Point, TS), TS, 1};
    FVector Probe(Point.X, Point.Y, Point.Z - TS);
    for (int32 Round = 0; Round < MaxSize; ++Round)
    {
        if (InsideCube(Probe, Centre, Half))
        {
            Probe.Z -= TS;
            continue;
        }
        const FTarnwickTile T = UTileFunctionLibrary::GetTileByWorld(Probe, TS);
        Result = AirData.TouchingPathTiles.Contains(T) ? FTarnwickOctreeTile{} : FTarnwickOctreeTile{T, TS, 1};
        break;
    }
    return Result;
}

// Steps down one tile at a time until it is out of the cube, with at most four steps after the
// first, and accepts the tile reached only if it is among the touching path tiles. From the centre
// of a tile of Size 4 and TileSize 100 it tests the tile 300 below.
TOptional<FTarnwickTile> FindGroundTileBelow(const FTarnwickAirTileData& AirData, const FVector& Point)
{
    if (AirData.TouchingPathTiles.IsEmpty())
    {
        return {};
    }
    const FTarnwickOctreeTile& Own = AirData.OctreeTile;
    const int32 E = Own.TileSize;
    const float Half = static_cast<float>(Own.TileSize * Own.Size) * 0.5f;
    const FVector Centre = Own.GetCentre();
    FVector P(Point.X, Point.Y, Point.Z - E);
    for (int32 I = 0; I < 4 && InsideCube(P, Centre, Half); ++I)
    {
        P.Z -= E;
    }
    const FTarnwickTile T = UTileFunctionLibrary::GetTileByWorld(P, E);
    if (AirData.TouchingPathTiles.Contains(T))
    {
        return T;
    }
    return {};
}

// Each part is solved on its own: the queue and the visited set start empty for each, and flow
// does not pass from one part to another.
void ComputeFlowFieldForIsland(const TArray<TSharedPtr<PurroGridTilePart>>& Parts, int32 GridSize)
{
    const FPurroNavTimerScope Timer(TEXT("ComputeFlowFieldForIsland"));
    TArray<FTarnwickOctreeTile> Queue;
    TSet<FTarnwickOctreeTile> Visited;
    Queue.Reserve(350);
    Visited.Reserve(350);
    for (const TSharedPtr<PurroGridTilePart>& Part : Parts)
    {
        if (!Part)
        {
            continue;
        }
        Queue.Reset();
        Visited.Reset();
        // Seeds: the air tiles standing on the part's ground. One that touches no path tile has no
        // ground to lead to and seeds nothing (it would lead to the tile (0, 0, 0)).
        for (const auto& Entry : Part->GroundAirTiles)
        {
            const TOptional<FTarnwickTile> Ground = FindGroundTileBelow(Entry.Value, Entry.Key.GetCentre());
            if (!Ground)
            {
                continue;
            }
            Queue.Add(Entry.Key);
            const FVector Target = UTileFunctionLibrary::GetWorldByTile(*Ground, Entry.Key.TileSize, true);
            // A seed names itself as the next tile and costs 0. Its target is the centre of the
            // ground tile, so the flow ends there.
            SetAirTileFlow(*Part, Entry.Key, NavGridMath::SafeUnit(Target - Entry.Key.GetCentre()), Target, Ground, Entry.Key, 0.0f);
            Visited.Add(Entry.Key);
        }
        if (Queue.IsEmpty())
        {
            TArray<FTarnwickOctreeTile> Keys;
            for (const auto& Entry : Part->AirTiles)
            {
                Keys.Add(Entry.Key);
            }
            for (const FTarnwickOctreeTile& T : Keys)
            {
                const FTarnwickAirTileData Copy = Part->AirTiles.FindChecked(T);
                const FTarnwickOctreeTile F = FindClosestVerticalAirTile(Copy, T.GetCentre(), GridSize);
                SetAirTileFlow(*Part, T, NavGridMath::SafeUnit(T.GetCentre() - F.GetCentre()), F.GetCentre(), {}, F, 1.0f);
            }
            continue;
        }
        // First in, first out: a tile is queued once; a later, cheaper offer updates it without
        // queueing it again.
        for (int32 Head = 0; Head < Queue.Num(); ++Head)
        {
            const FTarnwickOctreeTile T = Queue[Head];
            const FTarnwickAirTileData* TData = Part->AirTiles.Find(T);
            if (!TData)
            {
                continue;
            }
            const float CostT = TData->FlowCost;
            const FVector CT = T.GetCentre();
            TArray<FTarnwickOctreeTile> Connected;
            for (const auto& Link : TData->Connections)
            {
                Connected.Add(Link.Key);
            }
            for (const FTarnwickOctreeTile& N : Connected)
            {
                // Connections can name tiles that this part does not have; those are skipped.
                const FTarnwickAirTileData* NData = Part->AirTiles.Find(N);
                if (!NData)
                {
                    continue;
                }
                const FVector CN = N.GetCentre();
                const FVector D = CN - CT;
                const float Dist = static_cast<float>(D.Size());
                // The sign is turned so that a neighbour above T gives a negative V. Flow runs
                // from N to T, so straight descent is cheapest at 0.5, slanting descent costs 4,
                // level movement 8 and climbing 16.
                const float V = static_cast<float>(-NavGridMath::SafeUnit(D).Z);
                const float Step = V < -0.9f ? 0.5f : V < 0.0f ? 4.0f : V == 0.0f ? 8.0f : 16.0f;
                // Distance counts in tiles. For a neighbour 200 straight above a seed with
                // TileSize 100, the cost is 0.5 + 2 + 0 = 2.5. A tile is taken over only if this
                // beats the cost it already holds.
                const float NewCost = Step + Dist / static_cast<float>(T.TileSize) + CostT;
                if (NewCost < NData->FlowCost)
                {
                    SetAirTileFlow(*Part, N, NavGridMath::SafeUnit(CT - CN), CT, {}, T, NewCost);
                    if (!Visited.Contains(N))
                    {
                        Queue.Add(N);
                        Visited.Add(N);
                    }
                }
            }
        }
    }
}
