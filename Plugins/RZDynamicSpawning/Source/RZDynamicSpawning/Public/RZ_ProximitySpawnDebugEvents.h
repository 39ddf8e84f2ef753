#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"

class URZ_ProximitySpawnManager;

// Process-wide events that report each step of every spawn manager's update. Broadcast sites test
// ListenerCount first, so the events cost one comparison while nobody listens: a listener raises
// the count when it binds and lowers it when it removes its bindings.
namespace ProximitySpawnDebugEvents
{
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnSampleProximity, URZ_ProximitySpawnManager*, const TArray<FVector>&);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnBudgetResolutionState, URZ_ProximitySpawnManager*);

extern int32 ListenerCount;

// At the start of each update, once the player locations are gathered.
FOnSampleProximity& OnSampleProximity();
// At the end of each update.
FOnBudgetResolutionState& OnBudgetResolutionState();
}
