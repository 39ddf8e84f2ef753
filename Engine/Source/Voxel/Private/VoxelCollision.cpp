#include "VoxelCollision.h"

#include "Engine/World.h"
#include "Physics/PhysicsScene.h"
#include "VoxelTerrain.h"
#include "VoxelWorld.h"

namespace
{
// The terrain snapshot is immutable, so collision queries read it from any thread.
class FVoxelTerrainHeightField final : public IPhysicsHeightField
{
public:
    explicit FVoxelTerrainHeightField(TSharedPtr<const FVoxelTerrain> InTerrain) : Terrain(MoveTemp(InTerrain)) {}
    double GetHeight(double X, double Y) const override { return Terrain->GetHeight(nullptr, X, Y); }

private:
    TSharedPtr<const FVoxelTerrain> Terrain;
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
