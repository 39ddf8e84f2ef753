#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Math/IntPoint.h"
#include "RZ_ActorRecord.h"

class APawn;
class URZ_ProximitySpawnManager;

// Process-wide events that report each step of every spawn manager's update. Broadcast sites test
// ListenerCount first, so the events cost one comparison while nobody listens: a listener raises
// the count when it binds and lowers it when it removes its bindings.
namespace ProximitySpawnDebugEvents
{
// The player locations and, at the same index, the pawn each was taken from.
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnSampleProximity, URZ_ProximitySpawnManager*, const TArray<FVector>&, const TArray<const APawn*>&);
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnPopulateCells, URZ_ProximitySpawnManager*, FIntPoint);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnSpawnCandidate, URZ_ProximitySpawnManager*, int32, const FVector&);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnRecordSpawnRequested, URZ_ProximitySpawnManager*, int32, FRZ_ActorRecordHandle);
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnRecordOutOfRange, URZ_ProximitySpawnManager*, int32);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnRecordAlreadyInResolvedCell, URZ_ProximitySpawnManager*, int32, const FRZ_ActorRecord&);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnBudgetResolutionState, URZ_ProximitySpawnManager*);

extern int32 ListenerCount;

// At the start of each update, once the player locations are gathered.
FOnSampleProximity& OnSampleProximity();
// For each cell near players, before its state is looked at.
FOnPopulateCells& OnPopulateCells();
// For each player (its index and location), before its record query.
FOnSpawnCandidate& OnSpawnCandidate();
// For every record found in a player's query box, before any check.
FOnRecordSpawnRequested& OnRecordSpawnRequested();
// For a found record, neither active nor recycled, at or beyond spawn distance.
FOnRecordOutOfRange& OnRecordOutOfRange();
// Just before a record's actor is requested in its resolved cell.
FOnRecordAlreadyInResolvedCell& OnRecordAlreadyInResolvedCell();
// At the end of each update.
FOnBudgetResolutionState& OnBudgetResolutionState();
}
