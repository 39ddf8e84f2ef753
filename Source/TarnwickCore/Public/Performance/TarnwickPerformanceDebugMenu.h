#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "DebugMenu/TarnwickDebugMenu.h"
#include "Math/Color.h"
#include "Misc/Optional.h"
#include "Templates/Function.h"

#include <atomic>

// Owns the process-wide named performance timers (usable from any thread: the list of timers is under
// one lock; a timer reached through an FTimerRef is started and stopped without it) and reports them. Timers are grouped by category; the empty category is "No Category".
// While it plays, the component is the debug menu's "Performance" page: one toggle per timer that
// marks it for the reports.
class UTarnwickPerformanceDebugMenu : public UActorComponent, public ITarnwickDebugMenu
{
    DECLARE_CLASS(UTarnwickPerformanceDebugMenu, UActorComponent)

public:
    UTarnwickPerformanceDebugMenu() = default;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // The "Performance" page: per category a group of performance buttons, one per timer, showing its
    // report flag, with its fresh result as the text under it (read once, like a report's).
    FDebugData GetDebugData() override;
    // Sets the report flag of the timer named by the button's text to the button's toggle value.
    void OnDebugButtonPressed(const FDebugButtonData& Button) override;

    // A timer of one call site, found (or made) under the lock on its first start after the timers
    // were cleared; its starts and stops then take no lock and make no name. Safe to share between
    // threads (a static of the call site).
    class FTimerRef
    {
    public:
        explicit FTimerRef(FName InTimerName, FName InCategory = NAME_None) : TimerName(InTimerName), Category(InCategory) {}
        FTimerRef(const FTimerRef&) = delete;
        FTimerRef& operator=(const FTimerRef&) = delete;

    private:
        friend class UTarnwickPerformanceDebugMenu;
        FName TimerName;
        FName Category;
        std::atomic<void*> Timer{nullptr};
    };

    static void TryStartTimer(FName TimerName, FName InCategory);
    static void StartTimer(FTimerRef& Ref);
    // As TryStopTimer.
    static double StopTimer(FTimerRef& Ref);
    // A stop of a timer that is not running (stopped already, or never started) measures nothing:
    // it records no result and gives 0.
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
    // The names of the category's timers, in the order they were first started (empty for an unknown
    // category).
    static TArray<FName> GetTimerNames(FName InCategory);

    // Where reported lines go on screen (key, seconds shown, colour, text): the engine's on-screen
    // debug messages unless this is bound.
    using FScreenMessage = TFunction<void(int32 Key, float Duration, FColor Color, const FString& Text)>;
    static FScreenMessage AddOnScreenDebugMessage;
    // The clock durations are measured with (seconds); the platform's high-resolution clock unless
    // replaced.
    static TFunction<double()> Clock;
};
