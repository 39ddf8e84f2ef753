#include "VoxelCollision.h"

#include "Engine/World.h"
#include "Physics/PhysicsScene.h"
#include "VoxelTerrain.h"
#include "VoxelWorld.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace
{
// The heights a thread read last, by point: collision queries near each other read the same lattice
// points of the terrain again and again, and each is a sum of noise octaves. Entries carry the serial
// of the field that read them, so a field never sees another's.
struct FHeightCacheEntry
{
    uint64 Field = 0;
    double X = 0.0;
    double Y = 0.0;
    double Height = 0.0;
};
constexpr size_t HeightCacheSize = size_t(1) << 15;

uint64 NextFieldSerial()
{
    static std::atomic<uint64> Serial{0};
    return ++Serial;
}

// The terrain snapshot is immutable, so collision queries read it from any thread.
class FVoxelTerrainHeightField final : public IPhysicsHeightField
{
public:
    explicit FVoxelTerrainHeightField(TSharedPtr<const FVoxelTerrain> InTerrain) : Terrain(MoveTemp(InTerrain)) {}
    double GetHeight(double X, double Y) const override
    {
        static thread_local std::vector<FHeightCacheEntry> Cache(HeightCacheSize);
        uint64 BitsX = 0;
        uint64 BitsY = 0;
        std::memcpy(&BitsX, &X, sizeof(X));
        std::memcpy(&BitsY, &Y, sizeof(Y));
        // The points are round numbers, whose low bits are all zero: every bit is mixed down.
        uint64 Hash = BitsX ^ ((BitsY << 32) | (BitsY >> 32)) ^ (Serial * 0x9E3779B97F4A7C15ull);
        Hash = (Hash ^ (Hash >> 30)) * 0xBF58476D1CE4E5B9ull;
        Hash = (Hash ^ (Hash >> 27)) * 0x94D049BB133111EBull;
        Hash ^= Hash >> 31;
        FHeightCacheEntry& Entry = Cache[static_cast<size_t>(Hash) & (HeightCacheSize - 1)];
        if (Entry.Field == Serial && Entry.X == X && Entry.Y == Y) return Entry.Height;
        const double Height = Terrain->GetHeight(nullptr, X, Y);
        Entry = {Serial, X, Y, Height};
        return Height;
    }

private:
    TSharedPtr<const FVoxelTerrain> Terrain;
    const uint64 Serial = NextFieldSerial();
};
}

TSharedPtr<const IPhysicsHeightField> MakeVoxelTerrainHeightField(TSharedPtr<const FVoxelTerrain> Terrain)
{
    if (!Terrain) return nullptr;
    return MakeShared<FVoxelTerrainHeightField>(MoveTemp(Terrain));
}

void SetVoxelTerrainCollision(const AVoxelWorld& VoxelWorld, TSharedPtr<const FVoxelTerrain> Terrain)
{
    UWorld* World = VoxelWorld.GetWorld();
    if (World) World->SetCollisionTerrain(&VoxelWorld, MakeVoxelTerrainHeightField(MoveTemp(Terrain)));
}
