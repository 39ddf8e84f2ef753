#pragma once

#include "Components/StaticMeshComponent.h"

// Many placements of its static mesh, each a transform relative to the component.
class UInstancedStaticMeshComponent : public UStaticMeshComponent
{
    DECLARE_CLASS(UInstancedStaticMeshComponent, UStaticMeshComponent)

public:
    UInstancedStaticMeshComponent() = default;

    // Answers the new instance's index. A world-space transform is made relative to the component.
    int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
    bool RemoveInstance(int32 InstanceIndex);
    void ClearInstances() { Instances.Reset(); }
    int32 GetInstanceCount() const { return Instances.Num(); }
    // Instances fade out from the start distance and are gone at the end; 0 culls nothing.
    void SetCullDistances(int32 StartCullDistance, int32 EndCullDistance)
    {
        InstanceStartCullDistance = StartCullDistance;
        InstanceEndCullDistance = EndCullDistance;
    }

    int32 InstanceStartCullDistance = 0;
    int32 InstanceEndCullDistance = 0;
    // False (and OutTransform untouched) for an index that names no instance.
    bool GetInstanceTransform(int32 InstanceIndex, FTransform& OutTransform, bool bWorldSpace = false) const;

private:
    TArray<FTransform> Instances;
};
