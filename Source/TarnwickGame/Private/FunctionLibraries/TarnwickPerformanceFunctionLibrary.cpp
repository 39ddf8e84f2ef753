/*
 * Exposes the performance debug menu's timers to scripts. Both methods pass the timer name and
 * category on unchanged and keep no timer state here.
 */
#include "FunctionLibraries/TarnwickPerformanceFunctionLibrary.h"

#include "Performance/TarnwickPerformanceDebugMenu.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickPerformanceFunctionLibrary)
    .Function("StartTimer", &ThisClass::StartTimer, FUNC_BlueprintCallable, {"TimerName", "InCategory"})
    .Function("StopTimer", &ThisClass::StopTimer, FUNC_BlueprintCallable, {"TimerName", "InCategory"});

void UTarnwickPerformanceFunctionLibrary::StartTimer(FName TimerName, FName InCategory)
{
    UTarnwickPerformanceDebugMenu::TryStartTimer(TimerName, InCategory);
}

// The returned value is whatever TryStopTimer reports, with no conversion or check.
double UTarnwickPerformanceFunctionLibrary::StopTimer(FName TimerName, FName InCategory)
{
    return UTarnwickPerformanceDebugMenu::TryStopTimer(TimerName, InCategory);
}
