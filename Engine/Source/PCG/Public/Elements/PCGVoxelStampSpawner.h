#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGManagedResource.h"
#include "PCGSettings.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "VoxelStamp.h"

class UVoxelInstancedStampComponent;
class UVoxelLayer;

// Places one voxel height-graph stamp per input point into the voxel instanced stamp component of a
// target actor: the first actor of the world carrying TargetActorTag, or the generating actor when
// no tag is given. A stamp stands where its point stands (its transform is kept relative to the
// component) and overrides its graph's parameters with the point's metadata row, attribute by
// attribute under the attribute's name: numbers (float, double, integers, bool) as floats, object
// paths as the objects they load; empty paths and attributes of other types override nothing. The
// input points pass on unchanged on "Out". The stamps are a managed resource of the generating
// component, so cleaning up or generating again takes them out of the component. Touches the world:
// game thread only.
class UPCGVoxelStampSpawnerSettings : public UPCGSettings
{
    DECLARE_CLASS(UPCGVoxelStampSpawnerSettings, UPCGSettings)

public:
    // The actor tag of the target; None: the generating actor.
    FName TargetActorTag;
    // What every stamp is made of (see FVoxelHeightGraphStamp).
    TObjectPtr<UObject> Graph;
    // The height layer the stamps edit; null: the terrain's first layer.
    TObjectPtr<UVoxelLayer> Layer;
    int32 Priority = 0;
    EVoxelBlendMode BlendMode = EVoxelBlendMode::Additive;
    float Height = 1000.0f;
    float Radius = 1000.0f;
    float Falloff = 500.0f;

    FPCGElementPtr CreateElement() const override;
};

// The stamps one execution placed in one component; released, it takes exactly those stamps out
// again (other stamps of the component stay, in their order).
class UPCGManagedVoxelStamps : public UPCGManagedResource
{
    DECLARE_CLASS(UPCGManagedVoxelStamps, UPCGManagedResource)

public:
    TWeakObjectPtr<UVoxelInstancedStampComponent> Component;
    TArray<TSharedPtr<FVoxelStamp>> Stamps;

    bool Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete) override;
};
