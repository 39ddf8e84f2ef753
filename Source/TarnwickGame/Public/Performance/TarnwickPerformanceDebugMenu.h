#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Misc/Optional.h"
#include "Templates/Function.h"

// Owns the process-wide named performance timers (usable from any thread: every access is under one
// lock) and reports them. Timers are grouped by category; the empty category is "No Category".
class UTarnwickPerformanceDebugMenu : public UActorComponent
{
    DECLARE_CLASS(UTarnwickPerformanceDebugMenu, UActorComponent)

public:
    UTarnwickPerformanceDebugMenu() = default;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    static void TryStartTimer(FName TimerName, FName InCategory);
    // The timer's last duration in milliseconds; 0 when the category or the timer does not exist.
    static double TryStopTimer(FName TimerName, FName InCategory);
    // The timer's text (its last value with two decimals), or none; producing it uses the result up.
    static TOptional<FString> GetTimerText(FName TimerName, FName InCategory, bool bAverage = false);
    // One line "<name> <text> ms" per reported timer with a fresh result, logged (LogPerformance,
    // Display) and/or handed to the on-screen messages.
    static void ReportTimers(bool bPrintOnScreen, bool bPrintToLog, bool bShowAverage);
    static void ClearAllTimers();
    // Turns a timer's report flag on or off (through the category recorded for its name).
    static void SetTimerReported(FName TimerName, bool bReported);

    // The engine's on-screen debug messages (key, seconds shown, colour, text). The engine stand-in
    // has none, as in release builds; until one binds this, reports reach the log only.
    using FScreenMessage = TFunction<void(int32 Key, float Duration, FColor Color, const FString& Text)>;
    static FScreenMessage AddOnScreenDebugMessage;
    // The clock durations are measured with (seconds); the platform's high-resolution clock unless
    // replaced.
    static TFunction<double()> Clock;
};
