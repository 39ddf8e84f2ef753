#pragma once

#include "Components/SkeletalMeshComponent.h"
#include "Math/Box.h"

// A mesh with a fixed box of half size 10 around its location (the engine's meshes have no bounds).
class USLibTestMesh : public USkeletalMeshComponent
{
    DECLARE_CLASS(USLibTestMesh, USkeletalMeshComponent)

public:
    USLibTestMesh() = default;
    FBox CalcBounds(const FTransform& LocalToWorld) const override { return FBox::BuildAABB(LocalToWorld.GetLocation(), FVector(10.0)); }
};
