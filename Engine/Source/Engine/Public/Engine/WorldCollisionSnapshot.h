#pragma once

#include "CoreMinimal.h"
#include "Engine/CollisionQueryParams.h"
#include "Engine/HitResult.h"
#include "Physics/PhysicsScene.h"

class AActor;
class UPrimitiveComponent;
class UWorld;

// What a query stops at: a channel with the query's responses, a set of object types, or (turned
// into those) a profile.
struct FCollisionQueryFilter
{
    static FCollisionQueryFilter ByChannel(ECollisionChannel Channel, const FCollisionResponseParams& Responses);
    static FCollisionQueryFilter ByObjectType(const FCollisionObjectQueryParams& ObjectQueryParams);
    // An unknown profile gives a filter that finds nothing.
    static FCollisionQueryFilter ByProfile(FName ProfileName);

    ECollisionChannel Channel = ECC_Visibility;
    FCollisionResponseContainer Responses{ECR_Block};
    bool bObjectTypeQuery = false;
    uint32 ObjectTypeMask = 0;
    bool bValid = true;
};

// A world's collision at one moment, as plain data: the query shapes of the primitives of its shown
// levels and its registered terrains. It never changes once made, holds no object (only weak
// references handed back in results), and every query only reads it, so any number of threads may
// query one snapshot at once. The game thread makes snapshots (UWorld::GetCollisionSnapshot).
class FWorldCollisionSnapshot
{
public:
    // Makes a snapshot of World now. Game thread only.
    static TSharedPtr<const FWorldCollisionSnapshot> Capture(const UWorld& World);

    // Traces (a line shape) and sweeps from Start to End. Single: the first blocking hit in OutHits[0].
    // Multi: touches before it, then it. Test: OutHits is not written. True when something blocks
    // (for object-type queries: when anything was hit).
    bool Trace(const FCollisionQueryFilter& Filter, const FCollisionShape& Shape, const FQuat& Rotation, const FVector& Start,
               const FVector& End, const FCollisionQueryParams& Params, EPhysicsQueryMode Mode, TArray<FHitResult>* OutHits) const;
    // The shapes Shape overlaps at Location (none for a line). True when one of them blocks (for
    // object-type queries: when there is any); Test mode only answers.
    bool Overlap(const FCollisionQueryFilter& Filter, const FCollisionShape& Shape, const FQuat& Rotation, const FVector& Location,
                 const FCollisionQueryParams& Params, EPhysicsQueryMode Mode, TArray<FOverlapResult>* OutOverlaps) const;

    const FPhysicsScene& GetScene() const { return Scene; }

private:
    friend class FWorldCollisionBuilder;
    FPhysicsQueryFilter MakeFilter(const FCollisionQueryFilter& Filter, const FCollisionQueryParams& Params) const;
    // The actor (and component) of a body's or terrain's user index.
    void FindOwner(bool bTerrain, int32 UserIndex, TWeakObjectPtr<AActor>& OutActor, TWeakObjectPtr<UPrimitiveComponent>& OutComponent) const;

    FPhysicsScene Scene;
    // Per body (its filter's user index): who it belongs to.
    TArray<TWeakObjectPtr<AActor>> BodyActors;
    TArray<TWeakObjectPtr<UPrimitiveComponent>> BodyComponents;
    TArray<TWeakObjectPtr<AActor>> TerrainActors;
};
