#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"

// Dropped into a level (or spawned by a script) to have the named performance timers reported at
// a fixed interval, on screen, to the log or both. It measures nothing itself; it only paces the
// report. Time left over after a report is carried into the next interval.
class ATarnwickPerformanceDisplay : public AActor
{
    DECLARE_CLASS(ATarnwickPerformanceDisplay, AActor)

public:
    ATarnwickPerformanceDisplay();

    void Tick(float DeltaSeconds) override;
    // In a world where only viewports tick: while it has somewhere to report to.
    bool ShouldTickIfViewportsOnly() const override { return PrintOnScreen || PrintToLog; }

    bool PrintOnScreen = true;
    bool PrintToLog = true;
    bool ShowAverage = true;
    // Seconds between two reports.
    float Interval = 0.25f;
    // Tracker names with an on/off flag, for designers; the actor does not read it.
    TMap<FName, bool> PerformanceTrackers;

    float GetAccumulatedTime() const { return Accumulated; }

private:
    float Accumulated = 0.0f;
};
