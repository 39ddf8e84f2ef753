#include "RZ_ProximitySpawnDebugEvents.h"

namespace ProximitySpawnDebugEvents
{
int32 ListenerCount = 0;

FOnSampleProximity& OnSampleProximity()
{
    static FOnSampleProximity Event;
    return Event;
}

FOnBudgetResolutionState& OnBudgetResolutionState()
{
    static FOnBudgetResolutionState Event;
    return Event;
}
}
