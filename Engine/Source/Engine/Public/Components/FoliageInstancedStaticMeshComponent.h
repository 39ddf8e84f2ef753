#pragma once

#include "Components/HierarchicalInstancedStaticMeshComponent.h"

// The instanced mesh component that foliage is placed with.
class UFoliageInstancedStaticMeshComponent : public UHierarchicalInstancedStaticMeshComponent
{
    DECLARE_CLASS(UFoliageInstancedStaticMeshComponent, UHierarchicalInstancedStaticMeshComponent)

public:
    UFoliageInstancedStaticMeshComponent() = default;
};
