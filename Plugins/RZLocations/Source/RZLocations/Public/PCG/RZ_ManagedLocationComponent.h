#pragma once

#include "PCGManagedResource.h"
#include "UObject/ObjectPtr.h"

class URZ_Location;
class URZ_LocationsWorldSubsystem;

// The locations one placer execution registered. The generation component that ran the graph owns it,
// so cleaning up or regenerating the graph takes the locations out of the world again.
class URZ_ManagedLocationComponent : public UPCGManagedResource
{
    DECLARE_CLASS(URZ_ManagedLocationComponent, UPCGManagedResource)

public:
    // In placement order.
    TArray<TObjectPtr<URZ_Location>> Locations;
    TObjectPtr<URZ_LocationsWorldSubsystem> LocationsSubsystem;

    // Unregisters and releases every live location, then forgets them.
    bool Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete) override;
};
