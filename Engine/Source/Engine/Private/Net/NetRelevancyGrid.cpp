/*
 * Files each id under the hashed cell its location falls in, within the grid that its cull
 * distance selects. Update works out the level and key, takes the id out of its old cell and
 * appends it to the new one. Slots remembers where each id sits, so leaving a cell needs no
 * search, and it must agree with the cell lists after each change.
 */
#include "NetRelevancyGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// The smallest cell (2^10 = 1,024 units) and the largest (2^40): a cull distance past the largest
// reaches any point of a world this engine builds, so it is no use placing it.
constexpr int32 MinCellExponent = 10;
constexpr int32 MaxCellExponent = 40;
// Cell coordinates are kept to 21 bits each; the outermost cells take what lies beyond.
constexpr int32 CoordinateLimit = (1 << 20) - 2;
}

bool FNetRelevancyGrid::FitsGrid(double CullDistanceSquared)
{
    const double Largest = std::ldexp(1.0, MaxCellExponent);
    // NaN fails the first comparison and infinity the second, so LevelOf sees only finite positive
    // values.
    return CullDistanceSquared > 0.0 && CullDistanceSquared <= Largest * Largest;
}

int32 FNetRelevancyGrid::LevelOf(double CullDistanceSquared)
{
    int32 Exponent = 0;
    // A distance of 15,000 gives exponent 14 (16,384), hence level 4. Exactly 2^40 gives 41 and is
    // clamped to 40, where the cell still equals the distance.
    std::frexp(std::sqrt(CullDistanceSquared), &Exponent); // distance < 2^Exponent
    return std::clamp(Exponent, MinCellExponent, MaxCellExponent) - MinCellExponent;
}

FNetRelevancyGrid::FCell FNetRelevancyGrid::CellOf(const FVector& Location, int32 Level)
{
    const double Size = std::ldexp(1.0, Level + MinCellExponent);
    auto Coordinate = [Size](double Value)
    {
        const double Cell = std::floor(Value / Size);
        // Both bounds are tested before the cast, which is undefined for a double outside int32.
        // The limit leaves room for a neighbour's step of one within 21 signed bits.
        if (!(Cell > -CoordinateLimit)) return -CoordinateLimit; // NaN lands at the edge too
        if (Cell > CoordinateLimit) return CoordinateLimit;
        return static_cast<int32>(Cell);
    };
    return FCell{Coordinate(Location.X), Coordinate(Location.Y), Coordinate(Location.Z)};
}

uint64 FNetRelevancyGrid::KeyOf(const FCell& Cell)
{
    constexpr uint64 Mask = (uint64(1) << 21) - 1;
    return (static_cast<uint64>(static_cast<uint32>(Cell.X)) & Mask) | ((static_cast<uint64>(static_cast<uint32>(Cell.Y)) & Mask) << 21) |
           ((static_cast<uint64>(static_cast<uint32>(Cell.Z)) & Mask) << 42);
}

void FNetRelevancyGrid::Update(uint32 Id, const FVector& Location, double CullDistanceSquared)
{
    if (!FitsGrid(CullDistanceSquared))
    {
        Remove(Id);
        return;
    }
    const int32 Level = LevelOf(CullDistanceSquared);
    const uint64 Key = KeyOf(CellOf(Location, Level));
    auto Found = Slots.find(Id);
    if (Found != Slots.end())
    {
        // Movement inside a cell costs nothing, since the exact location isn't stored.
        if (Found->second.Level == Level && Found->second.Key == Key) return;
        Unlink(Id, Found->second);
    }
    else
    {
        Found = Slots.emplace(Id, FSlot()).first;
    }
    // Growing Levels can move its elements, so this precedes taking the reference to the cell.
    if (Levels.size() <= static_cast<size_t>(Level)) Levels.resize(static_cast<size_t>(Level) + 1);
    std::vector<uint32>& Cell = Levels[static_cast<size_t>(Level)].Cells[Key];
    Found->second = FSlot{Level, Key, static_cast<int32>(Cell.size())};
    Cell.push_back(Id);
    ++Levels[static_cast<size_t>(Level)].Count;
}

void FNetRelevancyGrid::Remove(uint32 Id)
{
    const auto Found = Slots.find(Id);
    if (Found == Slots.end()) return;
    // Unlink reads the slot by reference, so the slot is erased afterwards.
    Unlink(Id, Found->second);
    Slots.erase(Found);
}

void FNetRelevancyGrid::Unlink(uint32 Id, const FSlot& Slot)
{
    FLevel& Grid = Levels[static_cast<size_t>(Slot.Level)];
    const auto CellIt = Grid.Cells.find(Slot.Key);
    if (CellIt == Grid.Cells.end()) return;
    std::vector<uint32>& Cell = CellIt->second;
    const size_t Position = static_cast<size_t>(Slot.Position);
    if (Position < Cell.size() && Cell[Position] == Id)
    {
        // The last entry of the cell takes the place.
        if (Position + 1 != Cell.size())
        {
            Cell[Position] = Cell.back();
            // Removing 7 from [7, 9, 4] leaves [4, 9], and the slot of 4 changes from position 2
            // to 0.
            Slots[Cell[Position]].Position = static_cast<int32>(Position);
        }
        Cell.pop_back();
        --Grid.Count;
    }
    if (Cell.empty()) Grid.Cells.erase(CellIt);
}
