#pragma once

#include "CoreMinimal.h"
#include "RZ_PersistentReferenceTypes.h"

class UActorComponent;
class UObject;
class URZ_TovelkIdentityRuntimeData;

// What identities ask of a bed: a spawn point an identity sleeps at, published under a persistent
// reference. A bed is an actor component that also derives from this interface; the identity
// subsystem finds it again by resolving its reference (expecting an actor component).
class IRZ_IdentityBed
{
public:
    virtual ~IRZ_IdentityBed() = default;

    // The persistent reference the bed is published under (empty while unpublished).
    virtual FRZ_PersistentReference GetBedReference() const = 0;
    // The identity that owns the bed, none when it is free.
    virtual URZ_TovelkIdentityRuntimeData* GetBedOwner() const = 0;
    // True when the bed's reference resolves to this very bed with its own binding's generation.
    virtual bool IsAvailableForIdentity() const = 0;
    // True when the bed has charges left, is available and is free or owned by the identity.
    virtual bool CanBeUsedByIdentity(const URZ_TovelkIdentityRuntimeData* Identity) const = 0;
};

namespace RZ_IdentityBeds
{
// The bed the reference resolves to in the context's world (an actor component that is an
// IRZ_IdentityBed), with the resolved generation in OutGeneration; null when it does not resolve.
UActorComponent* ResolveBed(const UObject* Context, const FRZ_PersistentReference& Reference, int64* OutGeneration = nullptr);
}
