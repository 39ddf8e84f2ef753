#pragma once

#include "CoreMinimal.h"
#include "Navigation/NavChunkedMap.h"
#include "Navigation/PurroGridTilePart.h"
#include "Navigation/PurroNavWorker.h"
#include "UObject/WeakObjectPtrTemplates.h"

class URZ_WorldGridController;
class UTarnwickNavGrid;

// The world island of one placed tile part; the key is the part's address, the entry keeps it weakly.
struct FWorldIslandMember
{
    TWeakPtr<PurroGridTilePart> Part;
    int32 IslandId = -1;
};

// About how many keys a chunk of a world map holds (TNavChunkedMap's ChunkTarget).
inline constexpr int32 WorldMapChunkTarget = 16;

// The world maps' cells (see TNavChunkedMap): a world grid task writes the parts of one grid tile and
// reads its neighbours', and grid tiles are analysed near the ones before them, so the keys a task
// touches are near the last task's. Tile parts made one after the other lie near each other in
// memory: the parts in one 8 KiB span of addresses share a cell (a part object is over 800 bytes, so
// at most ten of them, about half of WorldMapChunkTarget). Grid tiles: a cell of 4 x 2 grid tiles
// of one layer (8 keys, half of WorldMapChunkTarget). A large world's chunks are spread over more
// memory than the caches hold; with cells this size, several tasks in a row find the chunk they
// write, and the nodes above it, as the task before them left it.
struct FTilePartAddressCell
{
    static constexpr uint32 SpanBits = 13;
    static uint64 Of(const PurroGridTilePart* Part) { return static_cast<uint64>(reinterpret_cast<UPTRINT>(Part)) >> SpanBits; }
};
struct FGridTileCell
{
    static uint64 Of(const FTarnwickTile& Tile) { return GetTypeHash(FTarnwickTile(Tile.X >> 2, Tile.Y >> 1, Tile.Z)); }
};

// The parts of one world island by address.
using FWorldIslandParts = TNavChunkedMap<const PurroGridTilePart*, TWeakPtr<PurroGridTilePart>, WorldMapChunkTarget, FTilePartAddressCell>;

using FIslandIdByTilePartMap = TNavChunkedMap<const PurroGridTilePart*, FWorldIslandMember, WorldMapChunkTarget, FTilePartAddressCell>;
// Published: each island's parts as a snapshot of its set.
using FTilePartsByIslandMap = TNavChunkedMap<int32, TSharedPtr<const FWorldIslandParts::FSnapshot>>;
using FTilePartsByGridTileMap = TNavChunkedMap<FTarnwickTile, TArray<TSharedPtr<PurroGridTilePart>>, WorldMapChunkTarget, FGridTileCell>;

// The world-level connectivity of one world grid controller: world islands (tile parts joined by
// ground links across grid tiles) and the current parts of each grid tile. Written only by the one
// running world grid task; readers use the published snapshots, which never change.
struct FWorldGridData
{
    FIslandIdByTilePartMap IslandIdByTilePart;
    // The live parts of each island; the islands changed since the last publication are republished.
    TMap<int32, FWorldIslandParts> IslandParts;
    TSet<int32> ChangedIslands;
    FTilePartsByIslandMap TilePartsByIsland;
    FTilePartsByGridTileMap TilePartsByGridTile;
    TSharedPtr<const FIslandIdByTilePartMap::FSnapshot> SharedIslandIdByTilePart;
    TSharedPtr<const FTilePartsByIslandMap::FSnapshot> SharedTilePartsByIsland;
    TSharedPtr<const FTilePartsByGridTileMap::FSnapshot> SharedTilePartsByGridTile;
    // Ids freed by merges, reused last freed first.
    TArray<int32> FreeIslandIds;
    int32 NextIslandId = 0;

    void Reset();
};

// ---- Air-to-ground flow fields of the air tiles of tile parts.
// For each part: a first-in first-out relaxation outward from the air tiles that touch its ground;
// a descent along the flow is cheap, a climb dear. A part without a usable ground seed gets every air
// tile pointed at the air tile below it, at cost 1.
void ComputeFlowFieldForIsland(const TArray<TSharedPtr<PurroGridTilePart>>& Parts, int32 GridSize);
// The path tile just below the air tile's bottom face, under Point; unset without touching path tiles.
TOptional<FTarnwickTile> FindGroundTileBelow(const FTarnwickAirTileData& AirData, const FVector& Point);
// The air tile below Point among those the air tile is connected to.
FTarnwickOctreeTile FindClosestVerticalAirTile(const FTarnwickAirTileData& AirData, const FVector& Point, int32 MaxSize);
// Up to six octree tiles holding Point, largest first (sizes MaxSize halved each time, within 1 to 100).
TArray<FTarnwickOctreeTile> GetOctreeTileCandidates(const FVector& Point, int32 MaxSize, int32 TileSize);

// The steps of a world grid task, in order.
enum class EWorldGridTask : int32
{
    GetNeighbors = 0,
    ResetNeighborConnections = 1,
    RemoveOldGridTileParts = 2,
    CopyGridTileParts = 3,
    EstablishConnections = 4,
    UpdateNeighboringConnections = 5,
    FloodFillAndFlowFields = 6,
    MakeShareablePointers = 7,
    Done = 8,
};

// Connects the tile parts of one freshly analysed grid tile into the world: drops the neighbours'
// links to its previous parts, links its parts with the neighbours' parts both ways on the ground and
// in the air, joins world islands and publishes snapshots. It works on tile parts only: the grid
// partitions it needs are read on the game thread when the task is bound.
class PurroWorldGridTaskWorker : public FPurroNavWorker
{
public:
    PurroWorldGridTaskWorker() : FPurroNavWorker(EPurroWorkerKind::WorldGridTask) {}

    // Game thread: binds the task to the controller, the analysed grid and the shared world data; takes
    // the parts of the grid and of its live neighbours. False (nothing bound) without data, grid or
    // controller.
    bool Initialize(URZ_WorldGridController* Controller, UTarnwickNavGrid* Grid, const TSharedPtr<FWorldGridData>& Data);
    // Binds the task without objects: the grid tile, its parts and the neighbours' parts by grid tile.
    void InitializeParts(const FTarnwickTile& GridTile, TArray<TSharedPtr<PurroGridTilePart>> Parts,
                         TArray<TArray<TSharedPtr<PurroGridTilePart>>> NeighborParts, const TSharedPtr<FWorldGridData>& Data);

    void HandOver(UObject& Owner) override;
    // Game thread, once finished: the worker-side links of the changed parts become their game-thread links.
    void NotifyMerge();

    const TArray<TSharedPtr<PurroGridTilePart>>& GetModifiedTileParts() const { return ModifiedTileParts; }
    EWorldGridTask GetCurrentTask() const { return CurrentTask; }

    // The steps, public for the tests that drive them one by one.
    static bool ShouldConnectGround(TArray<FTarnwickTile>& OutTiles, const PurroGridTilePart* Part, const PurroGridTilePart* Candidate);
    static void TryConnect(TArray<TSharedPtr<PurroGridTilePart>>& ModifiedParts, const TArray<TSharedPtr<PurroGridTilePart>>& Candidates,
                           const TSharedPtr<PurroGridTilePart>& Part);
    static void ShouldConnectAir(TArray<TSharedPtr<PurroGridTilePart>>& ModifiedParts,
                                 const TArray<TSharedPtr<PurroGridTilePart>>& Candidates, const TSharedPtr<PurroGridTilePart>& Part);
    static void FloodFillConnections(FWorldGridData& Data, const TSharedPtr<PurroGridTilePart>& Part);
    static void RemoveOldGridTileParts(FWorldGridData& Data, const FTarnwickTile& GridTile);
    static void MakeShareablePointers(FWorldGridData& Data);

protected:
    void DoWork() override;

private:
    void ExecuteCurrentTask();

    TWeakObjectPtr<URZ_WorldGridController> WeakController;
    TSharedPtr<FWorldGridData> WorldGridData;
    FTarnwickTile GridTile;
    TArray<TSharedPtr<PurroGridTilePart>> GridParts;
    TArray<TArray<TSharedPtr<PurroGridTilePart>>> NeighborParts;
    TArray<TSharedPtr<PurroGridTilePart>> TileParts;
    TArray<TSharedPtr<PurroGridTilePart>> ModifiedTileParts;
    TArray<EWorldGridTask> TaskQueue;
    EWorldGridTask CurrentTask = EWorldGridTask::Done;
    // The controller's grid size, for the flow fields.
    int32 GridSize = 16;
    bool bBound = false;
};
