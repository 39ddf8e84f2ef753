/*
 * Holds the debug delegates of location placement and a process-wide count of their listeners. The
 * count is kept by AddListener and RemoveListener alone, so binding to a delegate does not change
 * it.
 */
#include "PCG/RZ_LocationsDebugDelegates.h"

#include <atomic>

namespace
{
std::atomic<int32> GLocationsDebugListeners{0};
}

// Each accessor owns a function-local static, built on first use, so callers need not care about
// the initialization order of globals.
#define RZ_LOCATIONS_DEBUG_HOOK(Type, Name) \
    Type& FRZ_LocationsDebugDelegates::Name() \
    { \
        static Type Delegate; \
        return Delegate; \
    }

RZ_LOCATIONS_DEBUG_HOOK(FRZ_OnLocationsManagedComponentCreated, OnManagedComponentCreated)
RZ_LOCATIONS_DEBUG_HOOK(FRZ_OnLocationsPlacementEntry, OnPlacementEntry)
RZ_LOCATIONS_DEBUG_HOOK(FRZ_OnLocationsCandidateRejected, OnCandidateRejected)
RZ_LOCATIONS_DEBUG_HOOK(FRZ_OnLocationsCandidatesGathered, OnCandidatesGathered)
RZ_LOCATIONS_DEBUG_HOOK(FRZ_OnLocationsPlacementResult, OnPlacementResult)
RZ_LOCATIONS_DEBUG_HOOK(FRZ_OnLocationsPlacementDone, OnPlacementDone)
RZ_LOCATIONS_DEBUG_HOOK(FRZ_OnLocationsManagedComponentReleased, OnManagedComponentReleased)

#undef RZ_LOCATIONS_DEBUG_HOOK

void FRZ_LocationsDebugDelegates::AddListener()
{
    ++GLocationsDebugListeners;
}

void FRZ_LocationsDebugDelegates::RemoveListener()
{
    // The loop keeps the count from dropping below zero. If two threads remove at a count of 1,
    // one swaps in 0; the other's exchange fails, reloads 0 into Current and stops.
    int32 Current = GLocationsDebugListeners.load();
    while (Current > 0 && !GLocationsDebugListeners.compare_exchange_weak(Current, Current - 1))
    {
    }
}

int32 FRZ_LocationsDebugDelegates::GetListenerCount()
{
    return GLocationsDebugListeners.load();
}

IMPLEMENT_ENUM(ERZ_LocationPlacementResult)
    .Value("Attempt", ERZ_LocationPlacementResult::Attempt)
    .Value("TooCloseToCenter", ERZ_LocationPlacementResult::TooCloseToCenter)
    .Value("TooSteep", ERZ_LocationPlacementResult::TooSteep)
    .Value("BelowMinZ", ERZ_LocationPlacementResult::BelowMinZ)
    .Value("TooCloseToSimilar", ERZ_LocationPlacementResult::TooCloseToSimilar)
    .Value("IntersectsLocation", ERZ_LocationPlacementResult::IntersectsLocation);
