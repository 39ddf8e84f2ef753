#pragma once

#include "Containers/Array.h"
#include "CoreMinimal.h"
#include "Math/Box.h"
#include "RZ_GridQueryTypes.h"

// Where a box is filed: a cell of one level, or the overflow list (Level -1, X = Y = 0).
struct FRZ_GridCellLocation
{
    int32 X = 0;
    int32 Y = 0;
    int32 Level = -1;

    bool IsOverflow() const { return Level < 0; }
    friend bool operator==(const FRZ_GridCellLocation& A, const FRZ_GridCellLocation& B)
    {
        return A.X == B.X && A.Y == B.Y && A.Level == B.Level;
    }
};

// The distance test of the grid queries' filters, applied to one box at a time:
// - centre distance: the box's centre lies within Distance of a point (3D, inclusive; a distance of
//   0 or less accepts everything);
// - box distance: the gap between the box and a query box, summed over the three axes as squares,
//   is at most Distance squared (a distance of 0 accepts touching and overlapping boxes, a negative
//   one acts like its absolute value; an invalid query box accepts everything).
// Squares are compared in single precision.
struct FRZ_GridQueryFilter
{
    enum class EMode : uint8
    {
        AcceptAll,
        CentreDistance,
        BoxDistance,
    };

    static FRZ_GridQueryFilter AcceptAll() { return FRZ_GridQueryFilter(); }
    static FRZ_GridQueryFilter ByCentreDistance(const FVector& FromLocation, float Distance);
    static FRZ_GridQueryFilter ByBoxDistance(const FBox& QueryBox, float Distance);

    bool Accepts(const FBox& Bounds) const
    {
        switch (Mode)
        {
        case EMode::CentreDistance: return AcceptsByCentre(Bounds);
        case EMode::BoxDistance: return AcceptsByBox(Bounds);
        default: return true;
        }
    }
    bool AcceptsByCentre(const FBox& Bounds) const
    {
        return static_cast<float>(FVector::DistSquared(Centre, Bounds.GetCenter())) <= LimitSquared;
    }
    bool AcceptsByBox(const FBox& Bounds) const;

    EMode Mode = EMode::AcceptAll;
    FVector Centre = FVector::ZeroVector;
    FVector QueryMin = FVector::ZeroVector;
    FVector QueryMax = FVector::ZeroVector;
    float LimitSquared = 0.0f;
};

// One grid of the grid-query subsystem: a two-dimensional hierarchical hash grid over X and Y.
// Six levels of square cells, 1,000 x 4^L units; a box is filed once, in the cell of its centre
// on the finest level whose cell is at least as wide as the box (the overflow list when none is).
//
// Everything is plain arrays: the items sit in Items (freed slots are reused through FreeSlots),
// each cell and the overflow list hold the slots of their items in the order they were added (read
// from the end, so newest first), and cells are found through an open-addressed table of cell
// indexes. Cells are never deleted. Queries append to the caller's array and allocate nothing else;
// reading a cell's slots from one array (rather than following links from item to item) lets the
// reads of the items overlap.
class FRZ_GridQueryGrid
{
public:
    static constexpr int32 NumLevels = 6;
    // The number of cells of one level that a parent cell spans per axis.
    static constexpr int32 LevelRatio = 4;

    FRZ_GridQueryGrid();

    // The single-precision inverse cell size of a level (0.001 / 4^Level).
    static float GetInverseCellSize(int32 Level);
    // The cell a box is filed in.
    static FRZ_GridCellLocation GetCellLocation(const FBox& Bounds);

    // Stores the item at the location (the overflow list for Level -1).
    void Add(const FRZ_GridQueryItem& Item, const FRZ_GridCellLocation& Location);
    // Unlinks and frees the first item of the location equal to Item (same manager and instance);
    // false when the location holds none.
    bool Remove(const FRZ_GridQueryItem& Item, const FRZ_GridCellLocation& Location);

    // Appends the candidates near QueryBox: for each level that holds items, the items of every
    // cell within the box widened by half a cell, rows of Y ascending and X ascending within a row,
    // each cell newest first; then every item of the overflow list.
    // With a filter, only the candidates it accepts are appended (in the same order); the result
    // is the number of candidates, accepted or not.
    int32 Query(const FBox& QueryBox, TArray<FRZ_GridQueryItem>& OutResults,
                const FRZ_GridQueryFilter& Filter = FRZ_GridQueryFilter::AcceptAll()) const;

    int32 Num() const { return NumItems; }
    int32 GetLevelItemCount(int32 Level) const { return LevelItemCounts[Level]; }
    int32 GetOverflowCount() const { return OverflowSlots.Num(); }
    // The count of items held beneath the cell on finer levels; 0 for a cell that does not exist.
    int32 GetItemsBeneath(const FRZ_GridCellLocation& Location) const;
    // The items of one cell (or of the overflow list) in list order.
    void GetCellItems(const FRZ_GridCellLocation& Location, TArray<FRZ_GridQueryItem>& OutItems) const;

private:
    struct FCell
    {
        int32 X = 0;
        int32 Y = 0;
        int32 Level = 0;
        int32 ItemsBeneath = 0;
        // Item slots, oldest first.
        TArray<int32> Slots;
    };

    int32 FindCell(int32 X, int32 Y, int32 Level) const;
    int32 FindOrAddCell(int32 X, int32 Y, int32 Level);
    void GrowCellTable();
    int32 AllocateSlot(const FRZ_GridQueryItem& Item);
    void FreeSlot(int32 Slot);
    // Takes out the newest slot of the list that holds an item equal to Item, and frees it.
    bool RemoveFirstEqual(TArray<int32>& Slots, const FRZ_GridQueryItem& Item);
    void AppendList(const TArray<int32>& Slots, TArray<FRZ_GridQueryItem>& OutResults) const;
    template <typename AcceptT>
    int32 QueryWith(const FBox& QueryBox, TArray<FRZ_GridQueryItem>& OutResults, const AcceptT& Accept) const;
    template <typename AcceptT>
    int32 AppendAccepted(const TArray<int32>& Slots, TArray<FRZ_GridQueryItem>& OutResults, const AcceptT& Accept) const;
    void AddToParents(int32 X, int32 Y, int32 Level, int32 Delta);
    // Cells of a level within the ranges, by scanning the level's cells rather than the ranges
    // (used when the ranges span more cells than the grid has).
    template <typename AcceptT>
    int32 QueryLevelByScan(int32 Level, int32 MinX, int32 MaxX, int32 MinY, int32 MaxY, TArray<FRZ_GridQueryItem>& OutResults,
                           const AcceptT& Accept) const;

    TArray<FRZ_GridQueryItem> Items;
    TArray<int32> FreeSlots;
    TArray<FCell> Cells;
    // Open-addressed table of cells by coordinates (CellIndex INDEX_NONE when empty), holding the
    // coordinates so that probing reads the table only; its size is a power of two.
    struct FCellTableEntry
    {
        int32 X = 0;
        int32 Y = 0;
        int32 Level = 0;
        int32 CellIndex = INDEX_NONE;
    };
    TArray<FCellTableEntry> CellTable;
    int32 LevelItemCounts[NumLevels] = {};
    TArray<int32> OverflowSlots;
    int32 NumItems = 0;
    // Reused by QueryLevelByScan so that a query allocates nothing of its own once warm.
    mutable TArray<int32> ScanScratch;
};
