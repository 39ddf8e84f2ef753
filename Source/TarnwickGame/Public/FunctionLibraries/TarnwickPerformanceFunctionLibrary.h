#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// Named performance timers for scripts and native code of any thread (the timers of
// UTarnwickPerformanceDebugMenu).
class UTarnwickPerformanceFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickPerformanceFunctionLibrary, UObject)

public:
    UTarnwickPerformanceFunctionLibrary() = default;

    static void StartTimer(FName TimerName, FName InCategory);
    // The timer's last duration in milliseconds; 0 for a timer that was never started.
    static double StopTimer(FName TimerName, FName InCategory);
};
