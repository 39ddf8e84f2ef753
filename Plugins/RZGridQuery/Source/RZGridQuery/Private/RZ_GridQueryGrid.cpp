/*
 * Stores boxed items in a sparse grid of several levels, each with cells four times as wide as the
 * level before, and finds the candidates near a query box. An item lives in exactly one cell,
 * chosen from its centre and its wider horizontal side, or in a separate overflow list when no
 * level is wide enough. Cells hold slot numbers into one shared item array, and an open-addressing
 * hash table maps level and coordinates to a cell. Removal works only with the location the item
 * was added under, because that location selects the list to search. Queries visit the cells in
 * reach on each occupied level and let a filter decide per item.
 */
#include "RZ_GridQueryGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Cell widths run 1000, 4000, 16000 and so on up to 1024000 units. The step between levels must
// equal LevelRatio, since ParentCoordinate divides by it.
constexpr float InverseCellSizes[FRZ_GridQueryGrid::NumLevels] = {0.001f, 0.001f / 4.0f, 0.001f / 16.0f, 0.001f / 64.0f, 0.001f / 256.0f,
                                                                 0.001f / 1024.0f};
// Must be a power of two: probing wraps with Num() - 1 as a bit mask, and growth by doubling
// preserves this.
constexpr int32 InitialCellTableSize = 64;
constexpr int32 PrefetchDistance = 6;

// A cell coordinate from a scaled world coordinate; coordinates beyond the int32 range are held at
// its ends (a box that far out still lands in one cell and is found again by the same mapping).
int32 ToCellCoordinate(double Scaled)
{
    const double Floored = std::floor(Scaled);
    // Written as a negated comparison so that NaN also ends here instead of reaching the cast,
    // which would be undefined for it.
    if (!(Floored > static_cast<double>(std::numeric_limits<int32>::min()))) return std::numeric_limits<int32>::min();
    if (Floored >= static_cast<double>(std::numeric_limits<int32>::max())) return std::numeric_limits<int32>::max();
    return static_cast<int32>(Floored);
}

// The parent coordinate on the next coarser level: divided by four, rounded towards minus infinity.
int32 ParentCoordinate(int32 Value)
{
    // Plain division rounds towards zero and would put -1 in parent 0. Here -1 and -4 both give
    // -1, and -5 gives -2. Adding 1 before negating also keeps the smallest int32 from
    // overflowing.
    return Value >= 0 ? Value / FRZ_GridQueryGrid::LevelRatio : -((-(Value + 1)) / FRZ_GridQueryGrid::LevelRatio) - 1;
}

uint32 HashCell(int32 X, int32 Y, int32 Level)
{
    // The inner cast to uint32 stops a negative Y from being sign-extended over the half that
    // holds X.
    uint64 Key = (static_cast<uint64>(static_cast<uint32>(X)) << 32) ^ static_cast<uint64>(static_cast<uint32>(Y));
    Key ^= static_cast<uint64>(Level + 1) * 0x9E3779B97F4A7C15ull;
    Key ^= Key >> 33;
    Key *= 0xFF51AFD7ED558CCDull;
    Key ^= Key >> 33;
    Key *= 0xC4CEB9FE1A85EC53ull;
    Key ^= Key >> 33;
    return static_cast<uint32>(Key);
}

bool SameInstance(const FRZ_GridQueryItem& A, const FRZ_GridQueryItem& B)
{
    // Identity is the ID pair alone, so an item can be removed without knowing its stored class or
    // box.
    return A.ManagerID == B.ManagerID && A.InstanceIndex == B.InstanceIndex;
}
}

FRZ_GridQueryFilter FRZ_GridQueryFilter::ByCentreDistance(const FVector& FromLocation, float Distance)
{
    // Zero or a negative distance means no limit here, unlike in ByBoxDistance.
    if (Distance <= 0.0f) return AcceptAll();
    FRZ_GridQueryFilter Filter;
    Filter.Mode = EMode::CentreDistance;
    Filter.Centre = FromLocation;
    Filter.LimitSquared = Distance * Distance;
    return Filter;
}

FRZ_GridQueryFilter FRZ_GridQueryFilter::ByBoxDistance(const FBox& QueryBox, float Distance)
{
    // Only an invalid box lifts the limit. A distance of 0 is a real limit that keeps just the
    // boxes touching or overlapping the query box.
    if (!QueryBox.IsValid) return AcceptAll();
    FRZ_GridQueryFilter Filter;
    Filter.Mode = EMode::BoxDistance;
    Filter.QueryMin = QueryBox.Min;
    Filter.QueryMax = QueryBox.Max;
    Filter.LimitSquared = Distance * Distance;
    return Filter;
}

bool FRZ_GridQueryFilter::AcceptsByBox(const FBox& Bounds) const
{
    // The gap on an axis: how far the nearer faces of the two boxes are apart, 0 when they overlap.
    const double GapX = std::max({0.0, Bounds.Min.X - QueryMax.X, QueryMin.X - Bounds.Max.X});
    const double GapY = std::max({0.0, Bounds.Min.Y - QueryMax.Y, QueryMin.Y - Bounds.Max.Y});
    const double GapZ = std::max({0.0, Bounds.Min.Z - QueryMax.Z, QueryMin.Z - Bounds.Max.Z});
    // The limit is inclusive. Gaps of 30, 40 and 0 give 2500, which a distance of 50 (limit 2500)
    // still accepts.
    return !(LimitSquared < static_cast<float>(GapX * GapX + GapY * GapY + GapZ * GapZ));
}

FRZ_GridQueryGrid::FRZ_GridQueryGrid()
{
    CellTable.Init(FCellTableEntry(), InitialCellTableSize);
}

float FRZ_GridQueryGrid::GetInverseCellSize(int32 Level)
{
    // Level must lie in 0..NumLevels - 1; it is not checked here.
    return InverseCellSizes[Level];
}

// Picks the finest level whose cell is at least as wide as the box in X and Y; height plays no
// part. A box 2500 wide centred at X 5000 needs ceil(2.5) = 3 cells on level 0, but ceil(0.625) =
// 1 on level 1, where its X is floor(1.25) = 1.
FRZ_GridCellLocation FRZ_GridQueryGrid::GetCellLocation(const FBox& Bounds)
{
    const FVector Size = Bounds.GetSize();
    const double Widest = std::max(Size.X, Size.Y);
    const FVector Centre = Bounds.GetCenter();
    for (int32 Level = 0; Level < NumLevels; ++Level)
    {
        const double Inverse = static_cast<double>(InverseCellSizes[Level]);
        // The float constant for 0.001 is slightly larger than 0.001, so a box exactly 1000 wide
        // already moves on to level 1.
        if (std::ceil(Widest * Inverse) > 1.0) continue;
        return FRZ_GridCellLocation{ToCellCoordinate(Centre.X * Inverse), ToCellCoordinate(Centre.Y * Inverse), Level};
    }
    // Too wide for the coarsest level: callers recognise this location through IsOverflow.
    return FRZ_GridCellLocation{};
}

int32 FRZ_GridQueryGrid::FindCell(int32 X, int32 Y, int32 Level) const
{
    const uint32 Mask = static_cast<uint32>(CellTable.Num() - 1);
    // Linear probing that ends at the match or at the first empty entry. It terminates because the
    // table is never more than half full, and needs no deleted markers because cells stay in place
    // once created, even when emptied.
    for (uint32 Probe = HashCell(X, Y, Level) & Mask;; Probe = (Probe + 1) & Mask)
    {
        const FCellTableEntry& Entry = CellTable[Probe];
        if (Entry.CellIndex == INDEX_NONE) return INDEX_NONE;
        if (Entry.X == X && Entry.Y == Y && Entry.Level == Level) return Entry.CellIndex;
    }
}

int32 FRZ_GridQueryGrid::FindOrAddCell(int32 X, int32 Y, int32 Level)
{
    const int32 Found = FindCell(X, Y, Level);
    if (Found != INDEX_NONE) return Found;
    // Keep the table at most half full so that probes stay short.
    if ((Cells.Num() + 1) * 2 > CellTable.Num()) GrowCellTable();
    // The cell is created only after growing. GrowCellTable reinserts everything in Cells, so a
    // cell added earlier would get a second table entry below. With 64 entries, the 33rd cell
    // triggers the growth.
    const int32 CellIndex = Cells.Emplace();
    Cells[CellIndex].X = X;
    Cells[CellIndex].Y = Y;
    Cells[CellIndex].Level = Level;
    // Taken after the possible growth, because the mask depends on the table size.
    const uint32 Mask = static_cast<uint32>(CellTable.Num() - 1);
    uint32 Probe = HashCell(X, Y, Level) & Mask;
    while (CellTable[Probe].CellIndex != INDEX_NONE) Probe = (Probe + 1) & Mask;
    CellTable[Probe] = FCellTableEntry{X, Y, Level, CellIndex};
    return CellIndex;
}

void FRZ_GridQueryGrid::GrowCellTable()
{
    // The old entries can be thrown away because Cells holds everything needed to rebuild them.
    // Cell indices do not change.
    CellTable.Init(FCellTableEntry(), CellTable.Num() * 2);
    const uint32 Mask = static_cast<uint32>(CellTable.Num() - 1);
    for (int32 CellIndex = 0; CellIndex < Cells.Num(); ++CellIndex)
    {
        const FCell& Cell = Cells[CellIndex];
        uint32 Probe = HashCell(Cell.X, Cell.Y, Cell.Level) & Mask;
        while (CellTable[Probe].CellIndex != INDEX_NONE) Probe = (Probe + 1) & Mask;
        CellTable[Probe] = FCellTableEntry{Cell.X, Cell.Y, Cell.Level, CellIndex};
    }
}

int32 FRZ_GridQueryGrid::AllocateSlot(const FRZ_GridQueryItem& Item)
{
    ++NumItems;
    if (!FreeSlots.IsEmpty())
    {
        // Reusing freed slots keeps the other slot numbers stable, which the cell lists depend on.
        const int32 Slot = FreeSlots.Pop();
        Items[Slot] = Item;
        return Slot;
    }
    return Items.Add(Item);
}

void FRZ_GridQueryGrid::FreeSlot(int32 Slot)
{
    --NumItems;
    // The caller must already have taken the slot out of its list, as it may be handed out again
    // at the next add.
    Items[Slot] = FRZ_GridQueryItem();
    FreeSlots.Add(Slot);
}

// Does not look for duplicates: an instance added twice takes two slots and needs two removals.
// Overflow items touch neither the level counts nor the parent cells.
void FRZ_GridQueryGrid::Add(const FRZ_GridQueryItem& Item, const FRZ_GridCellLocation& Location)
{
    const int32 Slot = AllocateSlot(Item);
    if (Location.IsOverflow())
    {
        OverflowSlots.Add(Slot);
        return;
    }
    const int32 CellIndex = FindOrAddCell(Location.X, Location.Y, Location.Level);
    Cells[CellIndex].Slots.Add(Slot);
    ++LevelItemCounts[Location.Level];
    AddToParents(Location.X, Location.Y, Location.Level, 1);
}

bool FRZ_GridQueryGrid::Remove(const FRZ_GridQueryItem& Item, const FRZ_GridCellLocation& Location)
{
    if (Location.IsOverflow())
    {
        return RemoveFirstEqual(OverflowSlots, Item);
    }
    const int32 CellIndex = FindCell(Location.X, Location.Y, Location.Level);
    // When nothing matches, the counters below must stay untouched, or queries could skip a level
    // that still has items.
    if (CellIndex == INDEX_NONE || !RemoveFirstEqual(Cells[CellIndex].Slots, Item)) return false;
    --LevelItemCounts[Location.Level];
    AddToParents(Location.X, Location.Y, Location.Level, -1);
    return true;
}

bool FRZ_GridQueryGrid::RemoveFirstEqual(TArray<int32>& Slots, const FRZ_GridQueryItem& Item)
{
    // Searches from the end, so of several equal entries the newest goes first. RemoveAt keeps the
    // remaining order, which decides the order of query results.
    for (int32 Index = Slots.Num() - 1; Index >= 0; --Index)
    {
        const int32 Slot = Slots[Index];
        if (!SameInstance(Items[Slot], Item)) continue;
        Slots.RemoveAt(Index);
        FreeSlot(Slot);
        return true;
    }
    return false;
}

// Keeps ItemsBeneath up to date on each coarser level. A change in level 0 cell (5, -1) reaches
// (1, -1) on level 1 and (0, -1) on level 2.
void FRZ_GridQueryGrid::AddToParents(int32 X, int32 Y, int32 Level, int32 Delta)
{
    for (int32 Parent = Level + 1; Parent < NumLevels; ++Parent)
    {
        X = ParentCoordinate(X);
        Y = ParentCoordinate(Y);
        // Adding creates missing ancestors; removing only looks them up, so it never creates
        // cells.
        const int32 CellIndex = Delta > 0 ? FindOrAddCell(X, Y, Parent) : FindCell(X, Y, Parent);
        if (CellIndex != INDEX_NONE) Cells[CellIndex].ItemsBeneath += Delta;
    }
}

void FRZ_GridQueryGrid::AppendList(const TArray<int32>& Slots, TArray<FRZ_GridQueryItem>& OutResults) const
{
    for (int32 Index = Slots.Num() - 1; Index >= 0; --Index) OutResults.Add(Items[Slots[Index]]);
}

template <typename AcceptT>
int32 FRZ_GridQueryGrid::AppendAccepted(const TArray<int32>& Slots, TArray<FRZ_GridQueryItem>& OutResults, const AcceptT& Accept) const
{
    const int32* const First = Slots.GetData();
    const FRZ_GridQueryItem* const ItemData = Items.GetData();
    for (int32 Index = Slots.Num() - 1; Index >= 0; --Index)
    {
        // The items of a cell lie anywhere in the item array: ask for one a few places ahead early.
        if (Index >= PrefetchDistance) __builtin_prefetch(&ItemData[First[Index - PrefetchDistance]]);
        const FRZ_GridQueryItem& Item = ItemData[First[Index]];
        if (Accept(Item.BoundingBox)) OutResults.Add(Item);
    }
    // Counts the items tested, not those accepted, so that capacity hints do not depend on the
    // filter.
    return Slots.Num();
}

// Collects items by cell, without an exact test against QueryBox; height matters only if the
// filter looks at it. Results may therefore include boxes that merely lie near the query.
template <typename AcceptT>
int32 FRZ_GridQueryGrid::QueryWith(const FBox& QueryBox, TArray<FRZ_GridQueryItem>& OutResults, const AcceptT& Accept) const
{
    int32 Candidates = 0;
    for (int32 Level = 0; Level < NumLevels; ++Level)
    {
        if (LevelItemCounts[Level] == 0) continue;
        const double Inverse = static_cast<double>(InverseCellSizes[Level]);
        // An item is filed by its centre and is no wider than its cell, so it can stick out by at
        // most half a cell. On level 0, a query over X 1600..1800 visits cells 1 and 2 and so
        // finds a box spanning 1700..2500, whose centre is in cell 2.
        const int32 MinX = ToCellCoordinate(QueryBox.Min.X * Inverse - 0.5);
        const int32 MaxX = ToCellCoordinate(QueryBox.Max.X * Inverse + 0.5);
        const int32 MinY = ToCellCoordinate(QueryBox.Min.Y * Inverse - 0.5);
        const int32 MaxY = ToCellCoordinate(QueryBox.Max.Y * Inverse + 0.5);
        if (MaxX < MinX || MaxY < MinY) continue;
        // Computed in double because the product can exceed the integer range for huge boxes.
        const double RangeCells = (static_cast<double>(MaxX) - MinX + 1.0) * (static_cast<double>(MaxY) - MinY + 1.0);
        // When the range covers more cells than exist, testing the existing ones is cheaper: a 100
        // by 100 range means 10000 lookups, against one pass over perhaps 300 cells.
        if (RangeCells > static_cast<double>(Cells.Num()))
        {
            Candidates += QueryLevelByScan(Level, MinX, MaxX, MinY, MaxY, OutResults, Accept);
            continue;
        }
        // The counters are int64 so that the loops still end when the upper bound is the largest
        // int32.
        for (int64 Y = MinY; Y <= MaxY; ++Y)
        {
            for (int64 X = MinX; X <= MaxX; ++X)
            {
                const int32 CellIndex = FindCell(static_cast<int32>(X), static_cast<int32>(Y), Level);
                if (CellIndex != INDEX_NONE) Candidates += AppendAccepted(Cells[CellIndex].Slots, OutResults, Accept);
            }
        }
    }
    // Overflow items have no cell to narrow them down, so every query tests them all, after the
    // levels.
    return Candidates + AppendAccepted(OverflowSlots, OutResults, Accept);
}

int32 FRZ_GridQueryGrid::Query(const FBox& QueryBox, TArray<FRZ_GridQueryItem>& OutResults, const FRZ_GridQueryFilter& Filter) const
{
    // One loop per kind of test, so that the per-item work has no branch on the kind.
    switch (Filter.Mode)
    {
    case FRZ_GridQueryFilter::EMode::CentreDistance:
        return QueryWith(QueryBox, OutResults, [&Filter](const FBox& Bounds) { return Filter.AcceptsByCentre(Bounds); });
    case FRZ_GridQueryFilter::EMode::BoxDistance:
        return QueryWith(QueryBox, OutResults, [&Filter](const FBox& Bounds) { return Filter.AcceptsByBox(Bounds); });
    default: return QueryWith(QueryBox, OutResults, [](const FBox&) { return true; });
    }
}

template <typename AcceptT>
int32 FRZ_GridQueryGrid::QueryLevelByScan(int32 Level, int32 MinX, int32 MaxX, int32 MinY, int32 MaxY, TArray<FRZ_GridQueryItem>& OutResults,
                                          const AcceptT& Accept) const
{
    // The scratch array is a member reused between calls, so two queries on the same grid must not
    // run at the same time, although the method is const.
    ScanScratch.Reset();
    for (int32 CellIndex = 0; CellIndex < Cells.Num(); ++CellIndex)
    {
        const FCell& Cell = Cells[CellIndex];
        if (Cell.Level == Level && !Cell.Slots.IsEmpty() && Cell.X >= MinX && Cell.X <= MaxX && Cell.Y >= MinY && Cell.Y <= MaxY)
        {
            ScanScratch.Add(CellIndex);
        }
    }
    // The same order as the walk over the ranges: rows of Y ascending, X ascending within a row.
    int32* const First = ScanScratch.GetData();
    std::sort(First, First + ScanScratch.Num(), [this](int32 A, int32 B) {
        return Cells[A].Y != Cells[B].Y ? Cells[A].Y < Cells[B].Y : Cells[A].X < Cells[B].X;
    });
    int32 Candidates = 0;
    for (const int32 CellIndex : ScanScratch) Candidates += AppendAccepted(Cells[CellIndex].Slots, OutResults, Accept);
    return Candidates;
}

int32 FRZ_GridQueryGrid::GetItemsBeneath(const FRZ_GridCellLocation& Location) const
{
    // Overflow items are not counted under any cell.
    if (Location.IsOverflow()) return 0;
    const int32 CellIndex = FindCell(Location.X, Location.Y, Location.Level);
    return CellIndex == INDEX_NONE ? 0 : Cells[CellIndex].ItemsBeneath;
}

// Appends the items filed in this one cell, newest first, without those of finer cells below it.
void FRZ_GridQueryGrid::GetCellItems(const FRZ_GridCellLocation& Location, TArray<FRZ_GridQueryItem>& OutItems) const
{
    if (Location.IsOverflow())
    {
        AppendList(OverflowSlots, OutItems);
        return;
    }
    const int32 CellIndex = FindCell(Location.X, Location.Y, Location.Level);
    if (CellIndex != INDEX_NONE) AppendList(Cells[CellIndex].Slots, OutItems);
}
