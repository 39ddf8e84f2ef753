#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "Templates/SharedPointer.h"
#include "Navigation/GridTilePartTypes.h"

#include <atomic>
#include <functional>
#include <memory>

// The keys of a path tile map in one flat table (open addressing, linear probing, at most two thirds
// full): a membership test reads one or two cache lines, where the map reads its object, a bucket and
// an element one after the other. Built whole from a map; never changed after.
class FPathTileKeySet
{
public:
    FPathTileKeySet() = default;
    explicit FPathTileKeySet(const FPathTileMap& Tiles);

    bool Contains(const FTarnwickTile& Tile) const;
    int32 Num() const { return Count; }

private:
    struct FSlot
    {
        FTarnwickTile Tile;
        bool bUsed = false;
    };

    uint32 HomeOf(const FTarnwickTile& Tile) const { return (GetTypeHash(Tile) * 0x9E3779B9u) >> Shift; }

    std::unique_ptr<FSlot[]> Slots;
    uint32 Mask = 0;
    uint32 Shift = 0;
    int32 Count = 0;
};

// One connected piece of what a character can reach inside a grid tile: the node of the part-level
// search, holding the path tiles of the tile-level search and the air volume with its flow field.
//
// Sharing: once published (MakeShared of a copy of the built part), the part is read by task workers,
// query threads and the game thread at once. Its path tiles and border tiles are immutable snapshots:
// readers take the current snapshot (GetPathTiles) and keep it alive as long as they read it, while a
// run-time tile removal on the game thread builds a new snapshot and swaps it in under the part's lock.
//
// Links between parts are weak: a neighbour map is keyed by the neighbour's address and keeps only a
// weak reference to it, so two linked parts never keep each other alive; a link whose part is gone
// is skipped by every reader.
class PurroGridTilePart : public TSharedFromThis<PurroGridTilePart>
{
public:
    static constexpr int32 AirOnlyIslandId = -417;

    template <typename TileType>
    struct TNeighborLink
    {
        TWeakPtr<PurroGridTilePart> Part;
        TArray<TileType> Tiles;
    };
    using FNeighborLink = TNeighborLink<FTarnwickTile>;
    using FNeighborAirLink = TNeighborLink<FTarnwickOctreeTile>;
    using FNeighborMap = TMap<const PurroGridTilePart*, FNeighborLink>;
    using FNeighborAirMap = TMap<const PurroGridTilePart*, FNeighborAirLink>;

    PurroGridTilePart(const FTarnwickTile& InGridTile, int32 InTileSize, int32 InIslandId);
    // The publication copy: everything built so far and the worker-side links; the game-thread links
    // start empty and the copy is not replaced.
    PurroGridTilePart(const PurroGridTilePart& Other);
    PurroGridTilePart& operator=(const PurroGridTilePart&) = delete;

    // Copies a built part into its own shared object.
    static TSharedPtr<PurroGridTilePart> Publish(const PurroGridTilePart& Built);

    // What a world grid task reads and writes of a part comes first, from the grid tile to the worker
    // side of the ground links, beside the shared count (a part is made with make_shared): in a large
    // world the part is cold when its grid tile's task runs, and linking then reads neighbouring lines
    // of the object's first 300 bytes instead of lines spread over all of it.
    const FTarnwickTile GridTile;
    const int32 TileSize;
    const int32 IslandId;
    // Written by the task worker only.
    int32 WorldIslandId = -1;

private:
    std::atomic<bool> bReplaced{false};
    // The keys of PathTiles, replaced with it under the lock.
    FPathTileKeySet PathTileKeys;
    mutable FCriticalSection CriticalSection{4000};
    TSharedPtr<const FPathTileMap> PathTiles;

public:
    // The current snapshots (never null).
    TSharedPtr<const FPathTileMap> GetPathTiles() const;
    // Calls Fn with the keys of the current path tiles under the part's lock (Fn must not take it
    // again); returns what Fn returns.
    template <typename FnType>
    decltype(auto) ReadPathTileKeys(FnType&& Fn) const
    {
        FScopeLock Lock(&CriticalSection);
        return Fn(static_cast<const FPathTileKeySet&>(PathTileKeys));
    }
    TSharedPtr<const FBorderTileMap> GetBorderTiles() const;
    // While building (one thread owns the part): replace the snapshots.
    void SetPathTiles(FPathTileMap InPathTiles);
    void SetBorderTiles(FBorderTileMap InBorderTiles);

    TMap<FTarnwickTile, TArray<FTarnwickTile>> BorderTilesByNeighborGridTile;

private:
    // Task worker side of the ground links, the one linking writes.
    FNeighborMap WorkerNeighborGridTileParts;

public:
    FAirTileMap AirTiles;
    FAirTileMap GroundAirTiles;
    TArray<FTarnwickTile> OpenAreaPathTiles;
    TMap<FTarnwickOctreeTile, FTarnwickBorderAirTile> BorderAirTiles;
    TMap<FTarnwickTile, TArray<FTarnwickOctreeTile>> BorderAirTilesByNeighborGridTile;
    FTarnwickTile AverageTile;

    // Task worker side of the links (under the part's lock).
    void AddWorkerNeighborTiles(const TSharedPtr<PurroGridTilePart>& Neighbor, const TArray<FTarnwickTile>& Tiles);
    void AddWorkerNeighborAirTiles(const TSharedPtr<PurroGridTilePart>& Neighbor, const TArray<FTarnwickOctreeTile>& Tiles);
    void RemoveNeighborGridTilePart(const PurroGridTilePart& Neighbor);
    FNeighborMap CopyWorkerNeighborGridTileParts() const;
    // Visits the keys of the worker-side ground links in map order, under the part's lock (Fn must not
    // take it again), without copying the links.
    template <typename FnType>
    void ForEachWorkerNeighborGridTilePart(FnType&& Fn) const
    {
        FScopeLock Lock(&CriticalSection);
        for (const auto& Pair : WorkerNeighborGridTileParts)
        {
            Fn(Pair.Key);
        }
    }
    FNeighborAirMap CopyWorkerNeighborAirGridTileParts() const;

    // Game thread, once the task worker that linked the part has finished. The game-thread maps are
    // ordered by the linked part (grid tile, island, average tile), whatever order the links were made in.
    void MergeWorkerThreadIntoMainThread();
    // The live neighbours of the game-thread map, in map order.
    TArray<TSharedPtr<PurroGridTilePart>> GetNeighborGridTilePartList() const;
    const FNeighborMap& GetNeighborGridTileParts() const { return NeighborGridTileParts; }
    const FNeighborAirMap& GetNeighborAirGridTileParts() const { return NeighborAirGridTileParts; }

    TArray<FTarnwickOctreeTile> GetBorderAirTilesToward(const FTarnwickTile& NeighborGridTile) const;

    // The path tile containing the location, else the nearest path tile (cube of 3 tiles first).
    TOptional<FTarnwickTile> GetClosestValidTile(const FVector& Location) const;
    TOptional<FTarnwickTile> GetClosestValidTileToTile(const FTarnwickTile& Tile) const;

    // Game thread: takes a tile out of the path tiles (and its neighbours' walk links), the border
    // tiles and the game-thread link lists. Readers holding an older snapshot are unaffected.
    void RemoveTileFromSet(const FTarnwickTile& Tile);
    void RemoveTileFromPathTiles(const FTarnwickTile& Tile);
    void RemoveTileFromNeighborGridTileParts(const FTarnwickTile& Tile);

    // Set once a newer analysis of the grid tile took over; read from any thread.
    bool IsReplaced() const { return bReplaced.load(std::memory_order_acquire); }
    void MarkReplaced() { bReplaced.store(true, std::memory_order_release); }

    // Guards what worker threads extend after construction (air tiles while building, worker links,
    // flow fields).
    FCriticalSection& GetLock() const { return CriticalSection; }

private:
    TSharedPtr<const FBorderTileMap> BorderTiles;
    FNeighborMap NeighborGridTileParts;
    FNeighborAirMap NeighborAirGridTileParts;
    FNeighborAirMap WorkerNeighborAirGridTileParts;
};

// The candidate nearest to the location: the location's cell itself when it is a candidate, else the
// nearest unskipped candidate within R cells on every axis (or of all of them when none is that near and
// RadiusOnly is false); the earliest of equally near candidates wins. Squared distances are 64-bit.
TOptional<FTarnwickTile> FindClosestTileInList(const FVector& Location, int32 SearchRadius, int32 TileSize,
                                               const TArray<FTarnwickTile>& Candidates,
                                               const std::function<bool(const FTarnwickTile&)>& Skip,
                                               int32 CellMultiplier, bool bRadiusOnly);

// The world distance between two tile centres, rounded half up.
int32 GetTileCentreDistance(const FTarnwickTile& A, const FTarnwickTile& B, int32 TileSize);
