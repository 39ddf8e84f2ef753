/*
 * Defines two streaming settings and binds each to a console variable, so that a change made in
 * the console is written straight into the float or bool that the campsite subsystem reads.
 */
#include "RZ_CampsiteConsoleVariables.h"

#include "HAL/IConsoleManager.h"

namespace RZ_CampsiteCVars
{
float StreamingUpdateInterval = 5.0f;
bool bForceStreaming = false;

namespace
{
FAutoConsoleVariableRef CVarStreamingUpdateInterval(
    TEXT("RZ.Campsite.StreamingUpdateInterval"), StreamingUpdateInterval,
    TEXT("How often the campsite subsystem checks for streaming updates and rebalances. In seconds."), ECVF_Default);
FAutoConsoleVariableRef CVarForceStreaming(
    TEXT("RZ.Campsite.ForceStreaming"), bForceStreaming,
    TEXT("If true, forces all registered campsites to be streamed in regardless of how many campsites of the same type are active. Useful for testing."),
    ECVF_Default);
}
}
