#pragma once

#include "UObject/Object.h"

class URZ_Location;

// Extends a location type: other systems derive fragments to attach their data to a type and to
// hear about every location made from it.
class URZ_LocationFragment : public UObject
{
    DECLARE_CLASS(URZ_LocationFragment, UObject)

public:
    URZ_LocationFragment() = default;

    // Once for each location created from the owning type, in the order of the type's fragments.
    virtual void OnLocationCreated(URZ_Location* Location) {}
};
