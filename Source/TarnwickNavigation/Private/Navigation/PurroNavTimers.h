#pragma once

#include "CoreMinimal.h"
#include "Performance/TarnwickPerformanceDebugMenu.h"

// Times its scope with the named process-wide performance timer of the empty category (any thread).
class FPurroNavTimerScope
{
public:
    // For scopes entered rarely: the timer is looked up under the timers' lock at start and stop.
    explicit FPurroNavTimerScope(const TCHAR* Name) : TimerName(Name) { UTarnwickPerformanceDebugMenu::TryStartTimer(TimerName, NAME_None); }
    // For scopes entered often: the call site's timer reference (a static), started and stopped
    // without a lock or a name.
    explicit FPurroNavTimerScope(UTarnwickPerformanceDebugMenu::FTimerRef& InRef) : Ref(&InRef) { UTarnwickPerformanceDebugMenu::StartTimer(InRef); }
    ~FPurroNavTimerScope()
    {
        if (Ref) UTarnwickPerformanceDebugMenu::StopTimer(*Ref);
        else UTarnwickPerformanceDebugMenu::TryStopTimer(TimerName, NAME_None);
    }
    FPurroNavTimerScope(const FPurroNavTimerScope&) = delete;
    FPurroNavTimerScope& operator=(const FPurroNavTimerScope&) = delete;

private:
    UTarnwickPerformanceDebugMenu::FTimerRef* Ref = nullptr;
    FName TimerName;
};
