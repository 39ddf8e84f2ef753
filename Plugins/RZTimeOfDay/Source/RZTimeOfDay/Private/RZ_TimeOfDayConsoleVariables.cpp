/*
 * Defines the two console variables that change the hour and speed of a running clock.
 */
#include "RZ_TimeOfDayConsoleVariables.h"

namespace RZ_TimeOfDayCVars
{
TAutoConsoleVariable<float> Hour(TEXT("tw.time.hour"), 8.0f, TEXT("forces the time to be a certain hour between 0-24"), ECVF_Default);
TAutoConsoleVariable<float> TimeSpeedScale(TEXT("tw.time.timespeedscale"), 1.0f, TEXT("Sets the time speed scale of the time"),
                                           ECVF_Default);
}
