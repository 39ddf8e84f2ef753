#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGSettings.h"
#include "Physics/CollisionChannel.h"
#include "UObject/ReflectionBuilder.h"

// Keeps the points whose static mesh (their "Mesh" soft path attribute) blocks at least one of
// CollisionChannels. The meshes are loaded once per distinct path for all inputs and classified once
// each; points with no mesh, a mesh that does not load or one that does not block are dropped.
// Reads "In" and writes "Out"; a non-point input is dropped whole with an error.
class URZ_CollisionFilter : public UPCGSettings
{
    DECLARE_CLASS(URZ_CollisionFilter, UPCGSettings)

public:
    FPCGElementPtr CreateElement() const override;

    TArray<TEnumAsByte<ECollisionChannel>> CollisionChannels;
};

class UStaticMesh;

namespace RZCollisionFilter
{
// Whether the mesh's default body collides (any mode but none and probe-only) and blocks one of Channels.
bool MeshBlocksAnyChannel(const UStaticMesh& Mesh, const TArray<int32>& Channels);
}
