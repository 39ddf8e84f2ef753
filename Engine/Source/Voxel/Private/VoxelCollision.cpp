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

void SetVoxelTerrainCollision(const AVoxelWorld& VoxelWorld, TSharedPtr<const FVoxelTerrain> Terrain)
{
    UWorld* World = VoxelWorld.GetWorld();
    if (!World) return;
    TSharedPtr<const IPhysicsHeightField> Field;
    if (Terrain) Field = MakeShared<FVoxelTerrainHeightField>(MoveTemp(Terrain));
    World->SetCollisionTerrain(&VoxelWorld, MoveTemp(Field));
}
