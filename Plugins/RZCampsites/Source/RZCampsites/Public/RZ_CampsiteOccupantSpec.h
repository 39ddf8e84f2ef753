#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPath.h"

class ARZ_CampsiteAnchorActor;

// What fills a campsite anchor while it hosts a campsite: listed (edited inline) by the campsite
// data. One object serves every anchor whose campsite data lists it, so any state it keeps is kept
// per anchor. Server only.
class URZ_CampsiteOccupantSpec : public UObject
{
    DECLARE_CLASS(URZ_CampsiteOccupantSpec, UObject)

public:
    URZ_CampsiteOccupantSpec() = default;

    // Fills the anchor as its campsite becomes active.
    virtual void Populate(ARZ_CampsiteAnchorActor* Anchor) = 0;
    // Tidies up as the anchor's campsite is cleared (before its spawned actors are destroyed).
    virtual void Depopulate(ARZ_CampsiteAnchorActor* Anchor) {}
    // Appends the assets that must be loaded before Populate runs.
    virtual void GatherAssetsToLoad(TArray<FSoftObjectPath>& OutAssets) const {}
};
