#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// The surface a body is made of, as gameplay reads it (footsteps, hit effects). Only its friction and
// restitution are kept; there is no simulation to use them.
class UPhysicalMaterial : public UObject
{
    DECLARE_CLASS(UPhysicalMaterial, UObject)

public:
    UPhysicalMaterial() = default;

    float Friction = 0.7f;
    float Restitution = 0.3f;
};
