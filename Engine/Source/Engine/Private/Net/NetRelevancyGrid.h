#pragma once

// Where the server's distance-culled actors are, so that a connection looks only at those near its
// viewer instead of at every actor. Entries sit in a cubic grid whose cell is the power of two at
// or above their cull distance (one grid per such size): an entry within its own cull distance of a
// point is then in the point's cell of its grid or one of the 26 around it. What a query yields is
// a superset of the entries in range; the caller decides each exactly.

#include "CoreMinimal.h"

#include <unordered_map>
#include <vector>

class FNetRelevancyGrid
{
public:
    // Whether an entry with this cull distance fits the grid (positive and finite, and not so large
    // that a cell would span the world: such entries are the caller's to check one by one).
    static bool FitsGrid(double CullDistanceSquared);

    // Places the entry (or moves it); one that does not fit is removed.
    void Update(uint32 Id, const FVector& Location, double CullDistanceSquared);
    void Remove(uint32 Id);
    int32 Num() const { return static_cast<int32>(Slots.size()); }

    // Calls Visit(Id) once for every entry whose cell lies next to Location's in its grid.
    template <typename FuncT>
    void Query(const FVector& Location, FuncT&& Visit) const
    {
        for (size_t Level = 0; Level < Levels.size(); ++Level)
        {
            const FLevel& Grid = Levels[Level];
            if (Grid.Count == 0) continue;
            const FCell Center = CellOf(Location, static_cast<int32>(Level));
            for (int32 DX = -1; DX <= 1; ++DX)
                for (int32 DY = -1; DY <= 1; ++DY)
                    for (int32 DZ = -1; DZ <= 1; ++DZ)
                    {
                        const auto Found = Grid.Cells.find(KeyOf(FCell{Center.X + DX, Center.Y + DY, Center.Z + DZ}));
                        if (Found == Grid.Cells.end()) continue;
                        for (const uint32 Id : Found->second) Visit(Id);
                    }
        }
    }

private:
    struct FCell
    {
        int32 X = 0, Y = 0, Z = 0;
    };
    struct FLevel
    {
        std::unordered_map<uint64, std::vector<uint32>> Cells;
        int32 Count = 0;
    };
    struct FSlot
    {
        int32 Level = 0;
        uint64 Key = 0;
        // The entry's place in its cell's list.
        int32 Position = 0;
    };

    static int32 LevelOf(double CullDistanceSquared);
    static FCell CellOf(const FVector& Location, int32 Level);
    static uint64 KeyOf(const FCell& Cell);
    void Unlink(uint32 Id, const FSlot& Slot);

    std::vector<FLevel> Levels;
    std::unordered_map<uint32, FSlot> Slots;
};
