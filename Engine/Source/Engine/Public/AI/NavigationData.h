#pragma once

#include "AI/PathFollowingComponent.h"
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"

class UNavigationQueryFilter;

// Navigation data of a world as queries see it: the walkable places that points are projected onto.
// This base knows none (every projection fails); the game's navigation derives its own.
class ANavigationData : public AActor
{
    DECLARE_CLASS(ANavigationData, AActor)

public:
    ANavigationData() = default;

    // The walkable place nearest to Point within Extent (half sizes per axis); false when none.
    virtual bool ProjectPoint(const FVector& Point, FVector& OutLocation, const FVector& Extent, UClass* FilterClass = nullptr,
                              const AActor* Querier = nullptr) const
    {
        return false;
    }
    // A path from Start to End; null when there is none (the base finds none).
    virtual FNavPathSharedPtr FindPath(const FVector& Start, const FVector& End, UClass* FilterClass = nullptr, const AActor* Querier = nullptr) const
    {
        return nullptr;
    }
    // A point that can be reached from Origin within Radius of it; false when none was found (the base
    // knows none).
    virtual bool GetRandomReachablePointInRadius(const FVector& Origin, float Radius, FVector& OutLocation, UClass* FilterClass = nullptr,
                                                 const AActor* Querier = nullptr) const
    {
        return false;
    }
    // Whether a navigation filter class can be used with this data for the querier.
    virtual bool CanUseFilter(UClass* FilterClass, const AActor* Querier) const { return FilterClass != nullptr; }

    // The highest step an agent of this data climbs, in world units.
    float AgentMaxStepHeight = 35.0f;
    // The size of the agents this data serves, in world units.
    float AgentRadius = 34.0f;
    float AgentHeight = 144.0f;
};
