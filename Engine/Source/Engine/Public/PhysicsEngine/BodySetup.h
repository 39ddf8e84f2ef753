#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// The collision settings of one body: only its collision profile is kept (nothing is simulated).
struct FBodyInstance
{
    FName GetCollisionProfileName() const { return CollisionProfileName; }
    void SetCollisionProfileName(FName InCollisionProfileName) { CollisionProfileName = InCollisionProfileName; }

    // The custom profile until one is chosen, as for a primitive component.
    FName CollisionProfileName;
    FBodyInstance();
};

// The collision of a mesh asset: the body instance its components start from.
class UBodySetup : public UObject
{
    DECLARE_CLASS(UBodySetup, UObject)

public:
    UBodySetup() = default;

    FBodyInstance DefaultInstance;
};
