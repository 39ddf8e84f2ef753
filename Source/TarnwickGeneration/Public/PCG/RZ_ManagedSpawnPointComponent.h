#pragma once

#include "PCGManagedResource.h"

// The spatial points one spawn point collector execution registered. The generation component that
// ran the graph owns it, so cleaning up or regenerating takes exactly those points out again.
class URZ_ManagedSpawnPointComponent : public UPCGManagedResource
{
    DECLARE_CLASS(URZ_ManagedSpawnPointComponent, UPCGManagedResource)

public:
    // Ids of the world's spatial points, in registration order.
    TArray<int32> SpatialPointHandles;

    // Removes every recorded point from the spatial points of the resource's world and forgets them.
    bool Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete) override;
    // The world of the owning generation component.
    UWorld* GetWorld() const override;
};
