#pragma once

#include "Components/StaticMeshComponent.h"
#include "Containers/ArrayView.h"

// Custom data that comes with a batch of new instances: NumCustomDataFloats floats per instance,
// instance after instance.
struct FInstancedStaticMeshCustomDataBlock
{
    int32 NumCustomDataFloats = 0;
    TArray<float> CustomData;
};

// Many placements of its static mesh, each a transform relative to the component.
class UInstancedStaticMeshComponent : public UStaticMeshComponent
{
    DECLARE_CLASS(UInstancedStaticMeshComponent, UStaticMeshComponent)

public:
    UInstancedStaticMeshComponent() = default;

    // Answers the new instance's index. A world-space transform is made relative to the component.
    virtual int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
    // Adds the transforms in order; with bShouldReturnIndices the answer holds their new indices.
    // Navigation is not kept here (bUpdateNavigation is recorded only).
    virtual TArray<int32> AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices, bool bWorldSpace = false,
                                       bool bUpdateNavigation = true);
    // As above, with each new instance's custom data taken from the block (NumCustomDataFloats
    // floats per transform, in order): as many floats as the component carries, zeros for those
    // the block lacks.
    virtual TArray<int32> AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices, FInstancedStaticMeshCustomDataBlock& CustomData,
                                       bool bWorldSpace = false, bool bUpdateNavigation = true);
    // False for an index that names no instance. The later instances move down by one, or, with
    // bSupportRemoveAtSwap, the last instance moves into the freed index.
    virtual bool RemoveInstance(int32 InstanceIndex);
    bool bSupportRemoveAtSwap = false;
    virtual void ClearInstances()
    {
        Instances.Reset();
        PerInstanceSMCustomData.Reset();
    }
    int32 GetInstanceCount() const { return Instances.Num(); }
    // The box around the mesh at every instance (invalid without instances or a mesh box).
    FBox CalcMeshBounds(const FTransform& LocalToWorld) const override;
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

    // Floats of custom data every instance carries (what its materials read), instance after
    // instance in PerInstanceSMCustomData. Changing the count zeroes every instance's data.
    void SetNumCustomDataFloats(int32 InNumCustomDataFloats);
    int32 GetNumCustomDataFloats() const { return NumCustomDataFloats; }
    // Writes the instance's floats from the first one on, and marks the render state dirty when
    // asked; false for an index that names no instance, more floats than an instance carries, or
    // data that does not hold the instance's floats.
    bool SetCustomData(int32 InstanceIndex, TArrayView<const float> CustomData, bool bMarkRenderStateDirty = false);
    // The instance's floats (empty for an index that names no instance or data that does not hold them).
    TArrayView<const float> GetCustomData(int32 InstanceIndex) const;

    // Code that sets the two below directly keeps PerInstanceSMCustomData at NumCustomDataFloats
    // floats per instance.
    int32 NumCustomDataFloats = 0;
    TArray<float> PerInstanceSMCustomData;

private:
    bool HoldsCustomDataOf(int32 InstanceIndex) const
    {
        return Instances.IsValidIndex(InstanceIndex) &&
               static_cast<int64>(InstanceIndex + 1) * NumCustomDataFloats <= static_cast<int64>(PerInstanceSMCustomData.Num());
    }

    TArray<FTransform> Instances;
};
