#pragma once

#include "Components/StaticMeshComponent.h"
#include "Containers/ArrayView.h"

// Many placements of its static mesh, each a transform relative to the component.
class UInstancedStaticMeshComponent : public UStaticMeshComponent
{
    DECLARE_CLASS(UInstancedStaticMeshComponent, UStaticMeshComponent)

public:
    UInstancedStaticMeshComponent() = default;

    // Answers the new instance's index. A world-space transform is made relative to the component.
    int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
    bool RemoveInstance(int32 InstanceIndex);
    void ClearInstances()
    {
        Instances.Reset();
        PerInstanceSMCustomData.Reset();
    }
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

    // Floats of custom data every instance carries (what its materials read), instance after
    // instance in PerInstanceSMCustomData. Changing the count zeroes every instance's data.
    void SetNumCustomDataFloats(int32 InNumCustomDataFloats);
    int32 GetNumCustomDataFloats() const { return NumCustomDataFloats; }
    // Writes the instance's floats from the first one on; false for an index that names no instance
    // or more floats than an instance carries.
    bool SetCustomData(int32 InstanceIndex, TArrayView<const float> CustomData);
    // The instance's floats (empty for an index that names no instance).
    TArrayView<const float> GetCustomData(int32 InstanceIndex) const;

    TArray<float> PerInstanceSMCustomData;

private:
    TArray<FTransform> Instances;
    int32 NumCustomDataFloats = 0;
};
