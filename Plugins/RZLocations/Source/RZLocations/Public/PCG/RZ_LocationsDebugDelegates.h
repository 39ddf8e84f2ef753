#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "UObject/Class.h"

class URZ_LocationPrimaryDataAsset;
class URZ_LocationsPlacer;
class URZ_ManagedLocationComponent;
struct FRZ_BiomeCandidateEntry;

// Why a candidate point was turned down for a location type (Attempt marks every try).
enum class ERZ_LocationPlacementResult : uint8
{
    Attempt = 0,
    TooCloseToCenter = 1,
    TooSteep = 2,
    BelowMinZ = 3,
    TooCloseToSimilar = 4,
    IntersectsLocation = 5,
};
DECLARE_ENUM(ERZ_LocationPlacementResult)

DECLARE_MULTICAST_DELEGATE_TwoParams(FRZ_OnLocationsManagedComponentCreated, URZ_ManagedLocationComponent*, const URZ_LocationsPlacer*);
DECLARE_MULTICAST_DELEGATE_TwoParams(FRZ_OnLocationsPlacementEntry, URZ_ManagedLocationComponent*, const URZ_LocationPrimaryDataAsset*);
// Biome name, whether a whole input lacked the biome's attribute, and how many points were turned down.
DECLARE_MULTICAST_DELEGATE_FourParams(FRZ_OnLocationsCandidateRejected, URZ_ManagedLocationComponent*, FName, bool, int32);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FRZ_OnLocationsCandidatesGathered, URZ_ManagedLocationComponent*, const URZ_LocationPrimaryDataAsset*,
                                       const TArray<const FRZ_BiomeCandidateEntry*>&);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FRZ_OnLocationsPlacementResult, URZ_ManagedLocationComponent*, const URZ_LocationPrimaryDataAsset*,
                                       ERZ_LocationPlacementResult);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FRZ_OnLocationsPlacementDone, URZ_ManagedLocationComponent*, const URZ_LocationPrimaryDataAsset*, int32);
DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnLocationsManagedComponentReleased, URZ_ManagedLocationComponent*);

// Hooks through which the world debugger follows placement. They are raised only while at least one
// listener has announced itself through AddListener.
struct FRZ_LocationsDebugDelegates
{
    static FRZ_OnLocationsManagedComponentCreated& OnManagedComponentCreated();
    static FRZ_OnLocationsPlacementEntry& OnPlacementEntry();
    static FRZ_OnLocationsCandidateRejected& OnCandidateRejected();
    static FRZ_OnLocationsCandidatesGathered& OnCandidatesGathered();
    static FRZ_OnLocationsPlacementResult& OnPlacementResult();
    static FRZ_OnLocationsPlacementDone& OnPlacementDone();
    static FRZ_OnLocationsManagedComponentReleased& OnManagedComponentReleased();

    static void AddListener();
    // Never goes below 0.
    static void RemoveListener();
    static int32 GetListenerCount();
    static bool IsListening() { return GetListenerCount() > 0; }
};
