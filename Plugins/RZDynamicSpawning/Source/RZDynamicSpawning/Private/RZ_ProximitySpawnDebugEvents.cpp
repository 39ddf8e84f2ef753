/*
 * Provides one process-wide event object per debug hook, with a listener count that broadcasters
 * test first to skip the work when nobody listens.
 */
#include "RZ_ProximitySpawnDebugEvents.h"

namespace ProximitySpawnDebugEvents
{
int32 ListenerCount = 0;

// The function-local static is built on first use, so a listener may bind during static
// initialisation.
#define TW_DEBUG_EVENT(Type, Accessor) \
    Type& Accessor() \
    { \
        static Type Event; \
        return Event; \
    }

TW_DEBUG_EVENT(FOnSampleProximity, OnSampleProximity)
TW_DEBUG_EVENT(FOnPopulateCells, OnPopulateCells)
TW_DEBUG_EVENT(FOnSpawnCandidate, OnSpawnCandidate)
TW_DEBUG_EVENT(FOnRecordSpawnRequested, OnRecordSpawnRequested)
TW_DEBUG_EVENT(FOnRecordOutOfRange, OnRecordOutOfRange)
TW_DEBUG_EVENT(FOnRecordAlreadyInResolvedCell, OnRecordAlreadyInResolvedCell)
TW_DEBUG_EVENT(FOnBudgetResolutionState, OnBudgetResolutionState)

#undef TW_DEBUG_EVENT
}
