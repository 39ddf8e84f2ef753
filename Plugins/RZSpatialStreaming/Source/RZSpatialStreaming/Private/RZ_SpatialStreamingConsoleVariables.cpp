/*
 * Registers the SpatialLoading.DebugGrid console variable, which starts at 0.
 */
#include "RZ_SpatialStreamingConsoleVariables.h"

namespace RZ_SpatialStreamingCVars
{
TAutoConsoleVariable<int32> DebugGrid(TEXT("SpatialLoading.DebugGrid"), 0, TEXT("Enable debug grid visualization"), ECVF_Default);
}
