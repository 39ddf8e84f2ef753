#include "RZ_GridQueryGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float InverseCellSizes[FRZ_GridQueryGrid::NumLevels] = {0.001f, 0.001f / 4.0f, 0.001f / 16.0f, 0.001f / 64.0f, 0.001f / 256.0f,
                                                                 0.001f / 1024.0f};
constexpr int32 InitialCellTableSize = 64;

// A cell coordinate from a scaled world coordinate; coordinates beyond the int32 range are held at
// its ends (a box that far out still lands in one cell and is found again by the same mapping).
int32 ToCellCoordinate(double Scaled)
{
    const double Floored = std::floor(Scaled);
    if (!(Floored > static_cast<double>(std::numeric_limits<int32>::min()))) return std::numeric_limits<int32>::min();
    if (Floored >= static_cast<double>(std::numeric_limits<int32>::max())) return std::numeric_limits<int32>::max();
    return static_cast<int32>(Floored);
}

// The parent coordinate on the next coarser level: divided by four, rounded towards minus infinity.
int32 ParentCoordinate(int32 Value)
{
    return Value >= 0 ? Value / FRZ_GridQueryGrid::LevelRatio : -((-(Value + 1)) / FRZ_GridQueryGrid::LevelRatio) - 1;
}

uint32 HashCell(int32 X, int32 Y, int32 Level)
{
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
    return A.ManagerID == B.ManagerID && A.InstanceIndex == B.InstanceIndex;
}
}

FRZ_GridQueryGrid::FRZ_GridQueryGrid()
{
    CellTable.Init(INDEX_NONE, InitialCellTableSize);
}

float FRZ_GridQueryGrid::GetInverseCellSize(int32 Level)
{
    return InverseCellSizes[Level];
}

FRZ_GridCellLocation FRZ_GridQueryGrid::GetCellLocation(const FBox& Bounds)
{
    const FVector Size = Bounds.GetSize();
    const double Widest = std::max(Size.X, Size.Y);
    const FVector Centre = Bounds.GetCenter();
    for (int32 Level = 0; Level < NumLevels; ++Level)
    {
        const double Inverse = static_cast<double>(InverseCellSizes[Level]);
        if (std::ceil(Widest * Inverse) > 1.0) continue;
        return FRZ_GridCellLocation{ToCellCoordinate(Centre.X * Inverse), ToCellCoordinate(Centre.Y * Inverse), Level};
    }
    return FRZ_GridCellLocation{};
}

int32 FRZ_GridQueryGrid::FindCell(int32 X, int32 Y, int32 Level) const
{
    const uint32 Mask = static_cast<uint32>(CellTable.Num() - 1);
    for (uint32 Probe = HashCell(X, Y, Level) & Mask;; Probe = (Probe + 1) & Mask)
    {
        const int32 CellIndex = CellTable[Probe];
        if (CellIndex == INDEX_NONE) return INDEX_NONE;
        const FCell& Cell = Cells[CellIndex];
        if (Cell.X == X && Cell.Y == Y && Cell.Level == Level) return CellIndex;
    }
}

int32 FRZ_GridQueryGrid::FindOrAddCell(int32 X, int32 Y, int32 Level)
{
    const int32 Found = FindCell(X, Y, Level);
    if (Found != INDEX_NONE) return Found;
    // Keep the table at most half full so that probes stay short.
    if ((Cells.Num() + 1) * 2 > CellTable.Num()) GrowCellTable();
    const int32 CellIndex = Cells.Add(FCell{X, Y, Level, INDEX_NONE, 0});
    const uint32 Mask = static_cast<uint32>(CellTable.Num() - 1);
    uint32 Probe = HashCell(X, Y, Level) & Mask;
    while (CellTable[Probe] != INDEX_NONE) Probe = (Probe + 1) & Mask;
    CellTable[Probe] = CellIndex;
    return CellIndex;
}

void FRZ_GridQueryGrid::GrowCellTable()
{
    CellTable.Init(INDEX_NONE, CellTable.Num() * 2);
    const uint32 Mask = static_cast<uint32>(CellTable.Num() - 1);
    for (int32 CellIndex = 0; CellIndex < Cells.Num(); ++CellIndex)
    {
        const FCell& Cell = Cells[CellIndex];
        uint32 Probe = HashCell(Cell.X, Cell.Y, Cell.Level) & Mask;
        while (CellTable[Probe] != INDEX_NONE) Probe = (Probe + 1) & Mask;
        CellTable[Probe] = CellIndex;
    }
}

int32 FRZ_GridQueryGrid::AllocateSlot(const FRZ_GridQueryItem& Item)
{
    ++NumItems;
    if (!FreeSlots.IsEmpty())
    {
        const int32 Slot = FreeSlots.Pop();
        Items[Slot] = Item;
        NextSlot[Slot] = INDEX_NONE;
        return Slot;
    }
    NextSlot.Add(INDEX_NONE);
    return Items.Add(Item);
}

void FRZ_GridQueryGrid::FreeSlot(int32 Slot)
{
    --NumItems;
    Items[Slot] = FRZ_GridQueryItem();
    NextSlot[Slot] = INDEX_NONE;
    FreeSlots.Add(Slot);
}

void FRZ_GridQueryGrid::Add(const FRZ_GridQueryItem& Item, const FRZ_GridCellLocation& Location)
{
    const int32 Slot = AllocateSlot(Item);
    if (Location.IsOverflow())
    {
        NextSlot[Slot] = OverflowHead;
        OverflowHead = Slot;
        ++OverflowCount;
        return;
    }
    const int32 CellIndex = FindOrAddCell(Location.X, Location.Y, Location.Level);
    NextSlot[Slot] = Cells[CellIndex].Head;
    Cells[CellIndex].Head = Slot;
    ++LevelItemCounts[Location.Level];
    AddToParents(Location.X, Location.Y, Location.Level, 1);
}

bool FRZ_GridQueryGrid::Remove(const FRZ_GridQueryItem& Item, const FRZ_GridCellLocation& Location)
{
    if (Location.IsOverflow())
    {
        if (!UnlinkFirstEqual(OverflowHead, Item)) return false;
        --OverflowCount;
        return true;
    }
    const int32 CellIndex = FindCell(Location.X, Location.Y, Location.Level);
    if (CellIndex == INDEX_NONE || !UnlinkFirstEqual(Cells[CellIndex].Head, Item)) return false;
    --LevelItemCounts[Location.Level];
    AddToParents(Location.X, Location.Y, Location.Level, -1);
    return true;
}

bool FRZ_GridQueryGrid::UnlinkFirstEqual(int32& Head, const FRZ_GridQueryItem& Item)
{
    for (int32* Link = &Head; *Link != INDEX_NONE; Link = &NextSlot[*Link])
    {
        const int32 Slot = *Link;
        if (!SameInstance(Items[Slot], Item)) continue;
        *Link = NextSlot[Slot];
        FreeSlot(Slot);
        return true;
    }
    return false;
}

void FRZ_GridQueryGrid::AddToParents(int32 X, int32 Y, int32 Level, int32 Delta)
{
    for (int32 Parent = Level + 1; Parent < NumLevels; ++Parent)
    {
        X = ParentCoordinate(X);
        Y = ParentCoordinate(Y);
        const int32 CellIndex = Delta > 0 ? FindOrAddCell(X, Y, Parent) : FindCell(X, Y, Parent);
        if (CellIndex != INDEX_NONE) Cells[CellIndex].ItemsBeneath += Delta;
    }
}

void FRZ_GridQueryGrid::AppendList(int32 Head, TArray<FRZ_GridQueryItem>& OutResults) const
{
    for (int32 Slot = Head; Slot != INDEX_NONE; Slot = NextSlot[Slot]) OutResults.Add(Items[Slot]);
}

void FRZ_GridQueryGrid::Query(const FBox& QueryBox, TArray<FRZ_GridQueryItem>& OutResults) const
{
    for (int32 Level = 0; Level < NumLevels; ++Level)
    {
        if (LevelItemCounts[Level] == 0) continue;
        const double Inverse = static_cast<double>(InverseCellSizes[Level]);
        const int32 MinX = ToCellCoordinate(QueryBox.Min.X * Inverse - 0.5);
        const int32 MaxX = ToCellCoordinate(QueryBox.Max.X * Inverse + 0.5);
        const int32 MinY = ToCellCoordinate(QueryBox.Min.Y * Inverse - 0.5);
        const int32 MaxY = ToCellCoordinate(QueryBox.Max.Y * Inverse + 0.5);
        if (MaxX < MinX || MaxY < MinY) continue;
        const double RangeCells = (static_cast<double>(MaxX) - MinX + 1.0) * (static_cast<double>(MaxY) - MinY + 1.0);
        if (RangeCells > static_cast<double>(Cells.Num()))
        {
            QueryLevelByScan(Level, MinX, MaxX, MinY, MaxY, OutResults);
            continue;
        }
        for (int64 Y = MinY; Y <= MaxY; ++Y)
        {
            for (int64 X = MinX; X <= MaxX; ++X)
            {
                const int32 CellIndex = FindCell(static_cast<int32>(X), static_cast<int32>(Y), Level);
                if (CellIndex != INDEX_NONE) AppendList(Cells[CellIndex].Head, OutResults);
            }
        }
    }
    AppendList(OverflowHead, OutResults);
}

void FRZ_GridQueryGrid::QueryLevelByScan(int32 Level, int32 MinX, int32 MaxX, int32 MinY, int32 MaxY, TArray<FRZ_GridQueryItem>& OutResults) const
{
    ScanScratch.Reset();
    for (int32 CellIndex = 0; CellIndex < Cells.Num(); ++CellIndex)
    {
        const FCell& Cell = Cells[CellIndex];
        if (Cell.Level == Level && Cell.Head != INDEX_NONE && Cell.X >= MinX && Cell.X <= MaxX && Cell.Y >= MinY && Cell.Y <= MaxY)
        {
            ScanScratch.Add(CellIndex);
        }
    }
    // The same order as the walk over the ranges: rows of Y ascending, X ascending within a row.
    int32* const First = ScanScratch.GetData();
    std::sort(First, First + ScanScratch.Num(), [this](int32 A, int32 B) {
        return Cells[A].Y != Cells[B].Y ? Cells[A].Y < Cells[B].Y : Cells[A].X < Cells[B].X;
    });
    for (const int32 CellIndex : ScanScratch) AppendList(Cells[CellIndex].Head, OutResults);
}

int32 FRZ_GridQueryGrid::GetItemsBeneath(const FRZ_GridCellLocation& Location) const
{
    if (Location.IsOverflow()) return 0;
    const int32 CellIndex = FindCell(Location.X, Location.Y, Location.Level);
    return CellIndex == INDEX_NONE ? 0 : Cells[CellIndex].ItemsBeneath;
}

void FRZ_GridQueryGrid::GetCellItems(const FRZ_GridCellLocation& Location, TArray<FRZ_GridQueryItem>& OutItems) const
{
    if (Location.IsOverflow())
    {
        AppendList(OverflowHead, OutItems);
        return;
    }
    const int32 CellIndex = FindCell(Location.X, Location.Y, Location.Level);
    if (CellIndex != INDEX_NONE) AppendList(Cells[CellIndex].Head, OutItems);
}
