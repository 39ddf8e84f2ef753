/*
 * Keeps the tiles of one part of a grid tile and its links to neighbouring parts, and finds the
 * nearest tile to a location. Path and border tiles sit in constant maps behind shared pointers: a
 * change builds a new map and swaps the pointer under CriticalSection, so a reader keeps a
 * consistent snapshot. Links are gathered in the worker maps and reach the main-thread maps,
 * sorted, through MergeWorkerThreadIntoMainThread. They hold their parts weakly, so a link has to
 * be locked before its part is used.
 */
#include "Navigation/PurroGridTilePart.h"

#include <bit>
#include <cmath>
#include <tuple>

// Builds an open-addressed hash table of the map's keys. A key goes into its home slot or the next
// free one after it, wrapping at the end.
FPathTileKeySet::FPathTileKeySet(const FPathTileMap& Tiles) : Count(Tiles.Num())
{
    if (Count == 0)
    {
        return;
    }
    // Room for half as many keys again, so that a probe ends within a slot or two.
    const uint32 Capacity = std::bit_ceil(static_cast<uint32>(Count) + static_cast<uint32>(Count) / 2 + 1);
    // With 10 keys the sum is 10 + 5 + 1 = 16, so Capacity is 16, Mask 15 and Shift 32 - 4 = 28.
    // The power of two lets Mask replace a modulo. One key gives a capacity of 2, so Shift never
    // reaches 32, and the table stays less than two thirds full.
    Slots = std::make_unique<FSlot[]>(Capacity);
    Mask = Capacity - 1;
    Shift = 32 - static_cast<uint32>(std::countr_zero(Capacity));
    for (const auto& Pair : Tiles)
    {
        uint32 Index = HomeOf(Pair.Key);
        // Map keys are unique, so only a free slot is looked for and no key is compared.
        while (Slots[Index].bUsed)
        {
            Index = (Index + 1) & Mask;
        }
        Slots[Index].Tile = Pair.Key;
        Slots[Index].bUsed = true;
    }
}

bool FPathTileKeySet::Contains(const FTarnwickTile& Tile) const
{
    // An empty set has no slot array, so this must come before the first probe.
    if (Count == 0)
    {
        return false;
    }
    for (uint32 Index = HomeOf(Tile);; Index = (Index + 1) & Mask)
    {
        const FSlot& Slot = Slots[Index];
        // A free slot ends the search, because insertion would have used it. That holds as long as
        // slots are never freed one by one, and the spare capacity guarantees that such a slot
        // exists.
        if (!Slot.bUsed)
        {
            return false;
        }
        if (Slot.Tile == Tile)
        {
            return true;
        }
    }
}

// Starts with empty maps, not null pointers, so the getters' results can be dereferenced without a
// check.
PurroGridTilePart::PurroGridTilePart(const FTarnwickTile& InGridTile, int32 InTileSize, int32 InIslandId)
    : GridTile(InGridTile), TileSize(InTileSize), IslandId(InIslandId),
      PathTiles(std::make_shared<const FPathTileMap>()), BorderTiles(std::make_shared<const FBorderTileMap>())
{
}

// The fields in the initialiser list are read before the lock is taken, so no other thread may be
// changing them during the copy. The main-thread link maps are not copied; a merge on the new part
// fills them from the worker links.
PurroGridTilePart::PurroGridTilePart(const PurroGridTilePart& Other)
    : TSharedFromThis<PurroGridTilePart>(), GridTile(Other.GridTile), TileSize(Other.TileSize), IslandId(Other.IslandId),
      WorldIslandId(Other.WorldIslandId), BorderTilesByNeighborGridTile(Other.BorderTilesByNeighborGridTile),
      AirTiles(Other.AirTiles), GroundAirTiles(Other.GroundAirTiles), OpenAreaPathTiles(Other.OpenAreaPathTiles),
      BorderAirTiles(Other.BorderAirTiles), BorderAirTilesByNeighborGridTile(Other.BorderAirTilesByNeighborGridTile),
      AverageTile(Other.AverageTile)
{
    FScopeLock Lock(&Other.CriticalSection);
    // Deep copies, so that the published part shares no container with the part it was built as.
    PathTiles = std::make_shared<const FPathTileMap>(*Other.PathTiles);
    PathTileKeys = FPathTileKeySet(*PathTiles);
    BorderTiles = std::make_shared<const FBorderTileMap>(*Other.BorderTiles);
    WorkerNeighborGridTileParts = Other.WorkerNeighborGridTileParts;
    WorkerNeighborAirGridTileParts = Other.WorkerNeighborAirGridTileParts;
}

TSharedPtr<PurroGridTilePart> PurroGridTilePart::Publish(const PurroGridTilePart& Built)
{
    return std::make_shared<PurroGridTilePart>(Built);
}

// The lock covers only the pointer copy. The returned map stays alive and unchanged for its holder
// even after SetPathTiles swaps in another.
TSharedPtr<const FPathTileMap> PurroGridTilePart::GetPathTiles() const
{
    FScopeLock Lock(&CriticalSection);
    return PathTiles;
}

TSharedPtr<const FBorderTileMap> PurroGridTilePart::GetBorderTiles() const
{
    FScopeLock Lock(&CriticalSection);
    return BorderTiles;
}

void PurroGridTilePart::SetPathTiles(FPathTileMap InPathTiles)
{
    TSharedPtr<const FPathTileMap> Next = std::make_shared<const FPathTileMap>(MoveTemp(InPathTiles));
    FPathTileKeySet NextKeys(*Next);
    // Map and key set are built before the lock, to keep it short, and swapped together, so that
    // they always describe the same tiles. The lock is declared last and so released first, which
    // means the old containers are destroyed outside it.
    FScopeLock Lock(&CriticalSection);
    PathTiles.swap(Next);
    std::swap(PathTileKeys, NextKeys);
}

void PurroGridTilePart::SetBorderTiles(FBorderTileMap InBorderTiles)
{
    TSharedPtr<const FBorderTileMap> Next = std::make_shared<const FBorderTileMap>(MoveTemp(InBorderTiles));
    FScopeLock Lock(&CriticalSection);
    BorderTiles.swap(Next);
}

namespace
{
// Links are keyed by the neighbour's address, which alone does not prove identity, hence the check
// of the weak pointer. Adding the same tiles twice changes nothing. The caller must hold
// CriticalSection.
template <typename MapType, typename TileType>
void AddLinkTiles(MapType& Map, const TSharedPtr<PurroGridTilePart>& Neighbor, const TArray<TileType>& Tiles)
{
    auto& Link = Map.FindOrAdd(Neighbor.get());
    if (Link.Part.lock() != Neighbor)
    {
        // A new neighbour, or a dead one whose address was reused.
        Link.Part = Neighbor;
        Link.Tiles.Reset();
    }
    for (const TileType& Tile : Tiles)
    {
        Link.Tiles.AddUnique(Tile);
    }
}
}

void PurroGridTilePart::AddWorkerNeighborTiles(const TSharedPtr<PurroGridTilePart>& Neighbor, const TArray<FTarnwickTile>& Tiles)
{
    if (!Neighbor)
    {
        return;
    }
    FScopeLock Lock(&CriticalSection);
    AddLinkTiles(WorkerNeighborGridTileParts, Neighbor, Tiles);
}

void PurroGridTilePart::AddWorkerNeighborAirTiles(const TSharedPtr<PurroGridTilePart>& Neighbor,
                                                  const TArray<FTarnwickOctreeTile>& Tiles)
{
    if (!Neighbor)
    {
        return;
    }
    FScopeLock Lock(&CriticalSection);
    AddLinkTiles(WorkerNeighborAirGridTileParts, Neighbor, Tiles);
}

// The address serves only as a key. The main-thread maps keep their link until the next merge.
void PurroGridTilePart::RemoveNeighborGridTilePart(const PurroGridTilePart& Neighbor)
{
    FScopeLock Lock(&CriticalSection);
    WorkerNeighborGridTileParts.Remove(&Neighbor);
    WorkerNeighborAirGridTileParts.Remove(&Neighbor);
}

PurroGridTilePart::FNeighborMap PurroGridTilePart::CopyWorkerNeighborGridTileParts() const
{
    FScopeLock Lock(&CriticalSection);
    return WorkerNeighborGridTileParts;
}

PurroGridTilePart::FNeighborAirMap PurroGridTilePart::CopyWorkerNeighborAirGridTileParts() const
{
    FScopeLock Lock(&CriticalSection);
    return WorkerNeighborAirGridTileParts;
}

namespace
{
// The order of a part's links: by the linked part's grid tile, island and average tile, gone parts
// last. Links are made as the grid tiles around a part happen to finish, so their order of insertion
// says nothing; the part search breaks ties in list order and must not depend on that.
template <typename MapType>
void SortLinks(MapType& Map)
{
    Map.ValueSort([](const auto& A, const auto& B) {
        const TSharedPtr<PurroGridTilePart> PA = A.Part.lock();
        const TSharedPtr<PurroGridTilePart> PB = B.Part.lock();
        // Two gone parts compare as equal, since neither comes before the other, as a sort's
        // ordering requires.
        if (!PA || !PB)
        {
            return PA && !PB;
        }
        const auto Key = [](const PurroGridTilePart& P) {
            return std::make_tuple(P.GridTile.X, P.GridTile.Y, P.GridTile.Z, P.IslandId, P.AverageTile.X, P.AverageTile.Y, P.AverageTile.Z);
        };
        return Key(*PA) < Key(*PB);
    });
}
}

// Replaces the main-thread maps outright, so links removed from the worker maps disappear here as
// well.
void PurroGridTilePart::MergeWorkerThreadIntoMainThread()
{
    FScopeLock Lock(&CriticalSection);
    NeighborGridTileParts = WorkerNeighborGridTileParts;
    NeighborAirGridTileParts = WorkerNeighborAirGridTileParts;
    SortLinks(NeighborGridTileParts);
    SortLinks(NeighborAirGridTileParts);
}

// Takes no lock, so it must not overlap with a merge or with RemoveTileFromNeighborGridTileParts,
// which write the same map. Neighbours that are gone are left out, and the others keep the order
// of the last merge.
TArray<TSharedPtr<PurroGridTilePart>> PurroGridTilePart::GetNeighborGridTilePartList() const
{
    TArray<TSharedPtr<PurroGridTilePart>> Result;
    for (const auto& Pair : NeighborGridTileParts)
    {
        if (TSharedPtr<PurroGridTilePart> Part = Pair.Value.Part.lock())
        {
            Result.Add(MoveTemp(Part));
        }
    }
    return Result;
}

TArray<FTarnwickOctreeTile> PurroGridTilePart::GetBorderAirTilesToward(const FTarnwickTile& NeighborGridTile) const
{
    const TArray<FTarnwickOctreeTile>* Found = BorderAirTilesByNeighborGridTile.Find(NeighborGridTile);
    return Found ? *Found : TArray<FTarnwickOctreeTile>();
}

TOptional<FTarnwickTile> PurroGridTilePart::GetClosestValidTile(const FVector& Location) const
{
    // Holding the snapshot also keeps the best-tile pointers below valid, as they point at its
    // keys.
    const TSharedPtr<const FPathTileMap> Tiles = GetPathTiles();
    const FTarnwickTile Tile = UTileFunctionLibrary::GetTileByWorld(Location, TileSize);
    if (Tiles->Contains(Tile))
    {
        return Tile;
    }
    // One walk over the part's tiles in map order, with no candidate list: the nearest tile within 3
    // tiles of the location's tile on every axis, else the nearest of all; the earliest of equally near
    // tiles wins (as FindClosestTileInList picks).
    constexpr int32 NearRadius = 3;
    // The location is cut to whole units, and 64 bits leave room for the squares: an offset of
    // 50000 squares to 2500000000, beyond the range of int32.
    const int64 PX = static_cast<int64>(Location.X);
    const int64 PY = static_cast<int64>(Location.Y);
    const int64 PZ = static_cast<int64>(Location.Z);
    const FTarnwickTile* BestNear = nullptr;
    const FTarnwickTile* BestAny = nullptr;
    int64 BestNearDistance = 0;
    int64 BestAnyDistance = 0;
    for (const auto& Pair : *Tiles)
    {
        const FTarnwickTile& C = Pair.Key;
        const FVector Centre = UTileFunctionLibrary::GetWorldByTile(C, TileSize, true);
        const int64 DX = static_cast<int64>(Centre.X) - PX;
        const int64 DY = static_cast<int64>(Centre.Y) - PY;
        const int64 DZ = static_cast<int64>(Centre.Z) - PZ;
        const int64 Distance = DX * DX + DY * DY + DZ * DZ;
        if (!BestAny || Distance < BestAnyDistance)
        {
            BestAny = &C;
            BestAnyDistance = Distance;
        }
        // Near means a cube, not a sphere, and a near tile beats any tile outside it. Seen from
        // the middle of its tile, offset (3, 3, 3) wins over (4, 0, 0), although their squared
        // distances are 27 and 16 in tile units.
        const bool bNear = std::abs(C.X - Tile.X) <= NearRadius && std::abs(C.Y - Tile.Y) <= NearRadius && std::abs(C.Z - Tile.Z) <= NearRadius;
        if (bNear && (!BestNear || Distance < BestNearDistance))
        {
            BestNear = &C;
            BestNearDistance = Distance;
        }
    }
    const FTarnwickTile* Best = BestNear ? BestNear : BestAny;
    return Best ? TOptional<FTarnwickTile>(*Best) : TOptional<FTarnwickTile>();
}

TOptional<FTarnwickTile> PurroGridTilePart::GetClosestValidTileToTile(const FTarnwickTile& Tile) const
{
    return GetClosestValidTile(UTileFunctionLibrary::GetWorldByTile(Tile, TileSize, true));
}

// Does nothing for an unknown tile. The lock is not held between reading the map and storing the
// new one, so two writers must not overlap or one change is lost.
void PurroGridTilePart::RemoveTileFromPathTiles(const FTarnwickTile& Tile)
{
    const TSharedPtr<const FPathTileMap> Current = GetPathTiles();
    const FTarnwickPathTileData* Removed = Current->Find(Tile);
    if (!Removed)
    {
        return;
    }
    // Copy on write: readers keep the snapshot they hold.
    FPathTileMap Next = *Current;
    // Walks the links in the old map, which Current keeps alive, while editing the copy. Only
    // tiles that the removed one links to are visited, so this relies on walk links running both
    // ways.
    for (const auto& Link : Removed->WalkLinks)
    {
        FTarnwickPathTileData* Neighbor = Next.Find(Link.Key);
        if (Neighbor && !Neighbor->WalkLinks.IsEmpty())
        {
            Neighbor->WalkLinks.Remove(Tile);
        }
    }
    Next.Remove(Tile);
    SetPathTiles(MoveTemp(Next));
}

void PurroGridTilePart::RemoveTileFromNeighborGridTileParts(const FTarnwickTile& Tile)
{
    FScopeLock Lock(&CriticalSection);
    for (auto& Pair : NeighborGridTileParts)
    {
        Pair.Value.Tiles.Remove(Tile);
    }
}

void PurroGridTilePart::RemoveTileFromSet(const FTarnwickTile& Tile)
{
    RemoveTileFromPathTiles(Tile);
    const TSharedPtr<const FBorderTileMap> Current = GetBorderTiles();
    // Checked first, so that the border map is copied only when the tile is in it.
    if (Current->Contains(Tile))
    {
        FBorderTileMap Next = *Current;
        Next.Remove(Tile);
        SetBorderTiles(MoveTemp(Next));
    }
    RemoveTileFromNeighborGridTileParts(Tile);
}

// Candidates are cells with an edge of CellMultiplier times TileSize, so 10 and 50 search cells
// 500 units wide, and SearchRadius counts such cells.
TOptional<FTarnwickTile> FindClosestTileInList(const FVector& Location, int32 SearchRadius, int32 TileSize,
                                               const TArray<FTarnwickTile>& Candidates,
                                               const std::function<bool(const FTarnwickTile&)>& Skip,
                                               int32 CellMultiplier, bool bRadiusOnly)
{
    const FTarnwickTile Cell = UTileFunctionLibrary::GetGridTileByWorld(Location, CellMultiplier, TileSize);
    // The location's own cell is returned at once, without asking Skip.
    if (Candidates.Contains(Cell))
    {
        return Cell;
    }
    TArray<const FTarnwickTile*> Collected;
    for (const FTarnwickTile& C : Candidates)
    {
        if (std::abs(C.X - Cell.X) <= SearchRadius && std::abs(C.Y - Cell.Y) <= SearchRadius &&
            std::abs(C.Z - Cell.Z) <= SearchRadius)
        {
            Collected.Add(&C);
        }
    }
    // The fallback depends on what lies within the radius, not on Skip: if every cell collected
    // there is skipped, the result is empty and farther cells are not tried.
    if (Collected.IsEmpty() && !bRadiusOnly)
    {
        for (const FTarnwickTile& C : Candidates)
        {
            Collected.Add(&C);
        }
    }
    const int64 PX = static_cast<int64>(Location.X);
    const int64 PY = static_cast<int64>(Location.Y);
    const int64 PZ = static_cast<int64>(Location.Z);
    const int32 CellEdge = CellMultiplier * TileSize;
    const FTarnwickTile* Best = nullptr;
    int64 BestDistance = 0;
    for (const FTarnwickTile* C : Collected)
    {
        // Skip may be empty, and calling an empty std::function throws, so it is tested first.
        if (Skip && Skip(*C))
        {
            continue;
        }
        const FVector Centre = UTileFunctionLibrary::GetWorldByTile(*C, CellEdge, true);
        const int64 DX = static_cast<int64>(Centre.X) - PX;
        const int64 DY = static_cast<int64>(Centre.Y) - PY;
        const int64 DZ = static_cast<int64>(Centre.Z) - PZ;
        const int64 Distance = DX * DX + DY * DY + DZ * DZ;
        // The strict comparison keeps the earliest of equally near candidates.
        if (!Best || Distance < BestDistance)
        {
            Best = C;
            BestDistance = Distance;
        }
    }
    return Best ? TOptional<FTarnwickTile>(*Best) : TOptional<FTarnwickTile>();
}

int32 GetTileCentreDistance(const FTarnwickTile& A, const FTarnwickTile& B, int32 TileSize)
{
    const FVector CA = UTileFunctionLibrary::GetWorldByTile(A, TileSize, true);
    const FVector CB = UTileFunctionLibrary::GetWorldByTile(B, TileSize, true);
    const double DX = CA.X - CB.X;
    const double DY = CA.Y - CB.Y;
    const double DZ = CA.Z - CB.Z;
    // Gives whole world units: with a tile size of 50, tiles diagonal in one plane are 70.71
    // apart, which becomes 71.
    return UTileFunctionLibrary::RoundHalfUp(std::sqrt(DX * DX + DY * DY + DZ * DZ));
}
