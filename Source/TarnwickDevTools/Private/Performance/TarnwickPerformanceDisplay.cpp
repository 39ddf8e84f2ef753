/*
 * Adds up frame time while an output is on and, once the sum exceeds Interval, has the debug menu
 * report its timers.
 */
#include "Performance/TarnwickPerformanceDisplay.h"

#include "Performance/TarnwickPerformanceDebugMenu.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATarnwickPerformanceDisplay)
    .Property("PrintOnScreen", &ThisClass::PrintOnScreen, CPF_Edit)
    .Property("PrintToLog", &ThisClass::PrintToLog, CPF_Edit)
    .Property("ShowAverage", &ThisClass::ShowAverage, CPF_Edit)
    .Property("Interval", &ThisClass::Interval, CPF_Edit)
    .Property("PerformanceTrackers", &ThisClass::PerformanceTrackers, CPF_Edit);

ATarnwickPerformanceDisplay::ATarnwickPerformanceDisplay()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bStartWithTickEnabled = true;
}

void ATarnwickPerformanceDisplay::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // With both outputs off the sum stands still and resumes later.
    if (!PrintOnScreen && !PrintToLog) return;
    Accumulated += DeltaSeconds;
    if (Interval < Accumulated)
    {
        UTarnwickPerformanceDebugMenu::ReportTimers(PrintOnScreen, PrintToLog, ShowAverage);
        // Keeps the excess: with Interval 1.0, a sum of 1.15 reports once and leaves 0.15.
        Accumulated -= Interval;
    }
}
