#pragma once

#include "Components/PrimitiveComponent.h"
#include "UObject/ObjectPtr.h"

class UStaticMesh;

// Many placements of one mesh, each a transform relative to the component.
class UInstancedStaticMeshComponent : public UPrimitiveComponent
{
    DECLARE_CLASS(UInstancedStaticMeshComponent, UPrimitiveComponent)

public:
    UInstancedStaticMeshComponent() = default;

    UStaticMesh* GetStaticMesh() const { return StaticMesh; }
    void SetStaticMesh(UStaticMesh* InMesh) { StaticMesh = InMesh; }

    // Answers the new instance's index. A world-space transform is made relative to the component.
    int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
    bool RemoveInstance(int32 InstanceIndex);
    void ClearInstances() { Instances.Reset(); }
    int32 GetInstanceCount() const { return Instances.Num(); }
    // False (and OutTransform untouched) for an index that names no instance.
    bool GetInstanceTransform(int32 InstanceIndex, FTransform& OutTransform, bool bWorldSpace = false) const;

    TObjectPtr<UStaticMesh> StaticMesh;

private:
    TArray<FTransform> Instances;
};
