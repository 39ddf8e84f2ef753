#pragma once

#include "CoreMinimal.h"
#include "Performance/TarnwickPerformanceDebugMenu.h"

// Times its scope with the named process-wide performance timer of the empty category (any thread:
// the timers are under one lock).
class FPurroNavTimerScope
{
public:
    explicit FPurroNavTimerScope(const TCHAR* Name) : FPurroNavTimerScope(FName(Name)) {}
    // For scopes entered often: the name is made once by the caller.
    explicit FPurroNavTimerScope(FName Name) : TimerName(Name) { UTarnwickPerformanceDebugMenu::TryStartTimer(TimerName, NAME_None); }
    ~FPurroNavTimerScope() { UTarnwickPerformanceDebugMenu::TryStopTimer(TimerName, NAME_None); }
    FPurroNavTimerScope(const FPurroNavTimerScope&) = delete;
    FPurroNavTimerScope& operator=(const FPurroNavTimerScope&) = delete;

private:
    FName TimerName;
};
