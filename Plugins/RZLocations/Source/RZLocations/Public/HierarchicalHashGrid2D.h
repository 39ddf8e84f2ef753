#pragma once

#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Math/Box.h"
#include "Templates/TypeHash.h"

#include <cmath>

// A spatial hash of boxes in the horizontal plane, in several levels of cell size (each LevelRatio
// times the one below). An element is filed once, in the cell of its box's centre on the lowest level
// whose cells are at least as wide as the box; boxes wider than the top level's cells go to the top
// level too. A query answers every element filed in a cell that an element overlapping the query box
// could be filed in: a superset that callers narrow with their own test. Height is ignored.
template <int32 NumLevels, int32 LevelRatio, typename ElementType>
class THierarchicalHashGrid2D
{
    static_assert(NumLevels > 0 && LevelRatio > 1, "a grid needs a level and a ratio above 1");

public:
    struct FCellLocation
    {
        int64 X = 0;
        int64 Y = 0;
        int32 Level = 0;

        friend bool operator==(const FCellLocation& A, const FCellLocation& B) { return A.X == B.X && A.Y == B.Y && A.Level == B.Level; }
    };

    explicit THierarchicalHashGrid2D(double InBaseCellSize)
    {
        double Size = InBaseCellSize > 0.0 ? InBaseCellSize : 1.0;
        for (int32 Level = 0; Level < NumLevels; ++Level)
        {
            CellSizes[Level] = Size;
            Size *= LevelRatio;
        }
    }

    double GetCellSize(int32 Level) const { return CellSizes[Level]; }

    FCellLocation CalcCellLocation(const FBox& Bounds) const
    {
        const double Width = FMath::Max(Bounds.Max.X - Bounds.Min.X, Bounds.Max.Y - Bounds.Min.Y);
        int32 Level = 0;
        while (Level < NumLevels - 1 && !(Width <= CellSizes[Level]))
        {
            ++Level;
        }
        const FVector Centre = Bounds.GetCenter();
        FCellLocation Location;
        Location.Level = Level;
        Location.X = CellIndex(Centre.X, CellSizes[Level]);
        Location.Y = CellIndex(Centre.Y, CellSizes[Level]);
        return Location;
    }

    void Add(const ElementType& Element, const FCellLocation& Location)
    {
        FLevel& Level = Levels[Location.Level];
        Level.Cells.FindOrAdd(FCellKey{Location.X, Location.Y}).Add(Element);
        ++Level.NumElements;
        if (Location.Level == NumLevels - 1)
        {
            // Top-level elements may be wider than a cell: the widest one bounds how far a query looks.
            MaxTopWidth = FMath::Max(MaxTopWidth, CellSizes[NumLevels - 1]);
        }
    }
    void Add(const ElementType& Element, const FBox& Bounds)
    {
        const FCellLocation Location = CalcCellLocation(Bounds);
        Add(Element, Location);
        if (Location.Level == NumLevels - 1)
        {
            MaxTopWidth = FMath::Max(MaxTopWidth, FMath::Max(Bounds.Max.X - Bounds.Min.X, Bounds.Max.Y - Bounds.Min.Y));
        }
    }

    // False when the element is not filed in that cell.
    bool Remove(const ElementType& Element, const FCellLocation& Location)
    {
        FLevel& Level = Levels[Location.Level];
        const FCellKey Key{Location.X, Location.Y};
        TArray<ElementType>* Cell = Level.Cells.Find(Key);
        if (!Cell)
        {
            return false;
        }
        const int32 Index = Cell->IndexOfByKey(Element);
        if (Index == INDEX_NONE)
        {
            return false;
        }
        Cell->RemoveAt(Index);
        --Level.NumElements;
        if (Cell->IsEmpty())
        {
            Level.Cells.Remove(Key);
        }
        return true;
    }
    bool Remove(const ElementType& Element, const FBox& Bounds) { return Remove(Element, CalcCellLocation(Bounds)); }

    // Appends the elements of every cell that an element overlapping Bounds in X and Y can be filed in.
    void Query(const FBox& Bounds, TArray<ElementType>& OutElements) const
    {
        for (int32 LevelIndex = 0; LevelIndex < NumLevels; ++LevelIndex)
        {
            const FLevel& Level = Levels[LevelIndex];
            if (Level.NumElements == 0)
            {
                continue;
            }
            const double Size = CellSizes[LevelIndex];
            // An element of this level reaches at most half its width beyond its centre's cell.
            const double Reach = (LevelIndex == NumLevels - 1 ? FMath::Max(Size, MaxTopWidth) : Size) * 0.5;
            const int64 MinX = CellIndex(Bounds.Min.X - Reach, Size);
            const int64 MaxX = CellIndex(Bounds.Max.X + Reach, Size);
            const int64 MinY = CellIndex(Bounds.Min.Y - Reach, Size);
            const int64 MaxY = CellIndex(Bounds.Max.Y + Reach, Size);
            const double Span = (static_cast<double>(MaxX) - MinX + 1.0) * (static_cast<double>(MaxY) - MinY + 1.0);
            if (Span > static_cast<double>(Level.Cells.Num()))
            {
                // Fewer filled cells than cells in range: walk the filled ones.
                for (const auto& Entry : Level.Cells)
                {
                    if (Entry.Key.X >= MinX && Entry.Key.X <= MaxX && Entry.Key.Y >= MinY && Entry.Key.Y <= MaxY)
                    {
                        OutElements.Append(Entry.Value);
                    }
                }
                continue;
            }
            for (int64 X = MinX; X <= MaxX; ++X)
            {
                for (int64 Y = MinY; Y <= MaxY; ++Y)
                {
                    if (const TArray<ElementType>* Cell = Level.Cells.Find(FCellKey{X, Y}))
                    {
                        OutElements.Append(*Cell);
                    }
                }
            }
        }
    }

    int32 Num() const
    {
        int32 Total = 0;
        for (const FLevel& Level : Levels)
        {
            Total += Level.NumElements;
        }
        return Total;
    }

    void Reset()
    {
        for (FLevel& Level : Levels)
        {
            Level.Cells.Reset();
            Level.NumElements = 0;
        }
        MaxTopWidth = 0.0;
    }

private:
    struct FCellKey
    {
        int64 X = 0;
        int64 Y = 0;
        friend bool operator==(const FCellKey& A, const FCellKey& B) { return A.X == B.X && A.Y == B.Y; }
        friend uint32 GetTypeHash(const FCellKey& Key)
        {
            return HashCombine(GetTypeHash(static_cast<uint64>(Key.X)), GetTypeHash(static_cast<uint64>(Key.Y)));
        }
    };
    struct FLevel
    {
        TMap<FCellKey, TArray<ElementType>> Cells;
        int32 NumElements = 0;
    };

    static int64 CellIndex(double Value, double Size)
    {
        const double Index = std::floor(Value / Size);
        constexpr double Limit = 4611686018427387904.0; // 2^62
        if (!(Index > -Limit))
        {
            return std::isnan(Index) ? 0 : -static_cast<int64>(Limit);
        }
        return Index > Limit ? static_cast<int64>(Limit) : static_cast<int64>(Index);
    }

    double CellSizes[NumLevels] = {};
    FLevel Levels[NumLevels];
    double MaxTopWidth = 0.0;
};
