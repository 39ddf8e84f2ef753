#pragma once

#include "Components/InstancedStaticMeshComponent.h"

// Instanced meshes kept in a culling tree (nothing is drawn here, so no tree is kept). Removing an
// instance moves the last instance into the freed index, so indices other than the last one stay
// put.
class UHierarchicalInstancedStaticMeshComponent : public UInstancedStaticMeshComponent
{
    DECLARE_CLASS(UHierarchicalInstancedStaticMeshComponent, UInstancedStaticMeshComponent)

public:
    UHierarchicalInstancedStaticMeshComponent() { bSupportRemoveAtSwap = true; }
};
