/*
 * Rebuilds the console's command registry and measures where the time of a rebuild goes. A rebuild
 * interrupts the executions of the old registry, resets it, gets a new one and then reports its
 * errors on screen and in the log. While the profiling setting is on, a timing object on the stack
 * is the thread's current one, and code that calls the static EnterPhase moves its clock on
 * without being handed the object.
 */
#include "RZ_ConsoleLifecycle.h"

#include "RZDeveloperConsoleLog.h"

#include "AngelscriptSettings.h"

#include "Engine/Engine.h"
#include "HAL/PlatformTime.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_DeveloperConsoleToggle.h"

#include <limits>

namespace
{
// Kept per thread, so an EnterPhase on another thread finds null there and cannot touch the
// counters of a rebuild on this one.
thread_local FRZ_ConsoleValidationTiming* GCurrentTiming = nullptr;

// The format picks phases 0 to 8 by hand, so a change to their order or count must be made here
// too. validation_ms is the sum of phases 4 to 6, which are also printed singly; total_ms counts
// each phase once.
void LogTiming(const FRZ_ConsoleValidationTiming& Timing, const FString& Reason, const URZ_ConsoleRegistry& Registry)
{
    double Phases[FRZ_ConsoleValidationTiming::NumPhases];
    double Total = 0.0;
    for (int32 Phase = 0; Phase < FRZ_ConsoleValidationTiming::NumPhases; ++Phase)
    {
        Phases[Phase] = Timing.GetMilliseconds(Phase);
        Total += Phases[Phase];
    }
    UE_LOG(LogTemp, Display,
           TEXT("ConsoleValidationTiming reason=%s status=%s commands=%d providers=%d total_ms=%.6f validation_ms=%.6f reset_ms=%.6f "
                "classes_ms=%.6f providers_ms=%.6f declarations_ms=%.6f states_ms=%.6f arguments_ms=%.6f names_ms=%.6f "
                "registration_ms=%.6f reporting_ms=%.6f"),
           *Reason, Registry.Errors.IsEmpty() ? TEXT("valid") : TEXT("invalid"), Registry.Commands.Num(), Registry.Providers.Num(), Total,
           Phases[4] + Phases[5] + Phases[6], Phases[0], Phases[1], Phases[2], Phases[3], Phases[4], Phases[5], Phases[6], Phases[7],
           Phases[8]);
}
}

// Takes the place of the current timing and remembers it for the destructor to put back, so nested
// timings must end in reverse order, as scopes do.
FRZ_ConsoleValidationTiming::FRZ_ConsoleValidationTiming() : Previous(GCurrentTiming), LastCycles(FPlatformTime::Cycles64())
{
    GCurrentTiming = this;
}

FRZ_ConsoleValidationTiming::~FRZ_ConsoleValidationTiming()
{
    GCurrentTiming = Previous;
}

FRZ_ConsoleValidationTiming* FRZ_ConsoleValidationTiming::GetCurrent()
{
    return GCurrentTiming;
}

void FRZ_ConsoleValidationTiming::EnterPhase(int32 Index)
{
    FRZ_ConsoleValidationTiming* Timing = GCurrentTiming;
    // Without a timing this does nothing, so callers need not ask whether profiling is on.
    if (!Timing || Index < 0 || Index >= NumPhases) return;
    // Must come before the index changes, because Close books the time since the last change to
    // the phase still set. A phase entered twice adds up.
    Timing->Close();
    Timing->Phase = Index;
}

void FRZ_ConsoleValidationTiming::Close()
{
    const uint64 Now = FPlatformTime::Cycles64();
    Cycles[Phase] += Now - LastCycles;
    // Reuses the reading taken above, so no time is lost between two phases.
    LastCycles = Now;
}

double FRZ_ConsoleValidationTiming::GetMilliseconds(int32 Index) const
{
    // For example, 3,000,000 cycles of 0.0000001 seconds are 0.3 seconds, which gives 300.0.
    return Index >= 0 && Index < NumPhases ? static_cast<double>(Cycles[Index]) * FPlatformTime::GetSecondsPerCycle64() * 1000.0 : 0.0;
}

void RZConsole_RebuildDefinitions(const FString& Reason)
{
    TRACE_CPUPROFILER_EVENT_SCOPE(RZConsole_RebuildDefinitions);
    TOptional<FRZ_ConsoleValidationTiming> Timing;
    if (RZ_DeveloperConsoleCVars::ProfileValidation.GetValueOnGameThread()) Timing.Emplace();
    FRZ_ConsoleValidationTiming::EnterPhase(0);
    if (URZ_ConsoleRegistry* Previous = URZ_ConsoleRegistry::GetIfBuilt())
    {
        Previous->InterruptExecutions(nullptr);
        URZ_ConsoleRegistry::Reset();
    }
    // Phases 1 to 7: gathering, declaring, validating and registering.
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Get();
    FRZ_ConsoleValidationTiming::EnterPhase(8);
    RZ_DeveloperConsole::ReportValidation();
    if (!Timing.IsSet()) return;
    // No later EnterPhase ends the reporting phase, so its time is booked here, before it is read.
    Timing->Close();
    LogTiming(Timing.GetValue(), Reason, *Registry);
}

namespace RZ_DeveloperConsole
{
void ApplyScriptDefine(bool bEnabled)
{
    UAngelscriptSettings* Settings = GetMutableDefault<UAngelscriptSettings>();
    if (bEnabled) Settings->AddPreprocessorFlag(ScriptDefine);
    else Settings->RemovePreprocessorFlag(ScriptDefine);
}

void ReportValidation()
{
    const URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Get();
    if (Registry->Errors.IsEmpty())
    {
        // A message of no time under the key replaces the report and leaves with the next frame.
        if (GEngine) GEngine->AddOnScreenDebugMessage(ValidationMessageKey, 0.0f, FColor::Red, FString());
        return;
    }
    const FString Report = FString::Printf(TEXT("Developer console declarations failed validation (%d errors). Declared commands are disabled. "
                                                "Fix the declarations and reload scripts; see the log for details."),
                                           Registry->Errors.Num());
    UE_LOG(LogRZDeveloperConsole, Error, TEXT("%s"), *Report);
    // The longest possible time keeps the report up until a later call with no errors replaces it
    // under the same key.
    if (GEngine) GEngine->AddOnScreenDebugMessage(ValidationMessageKey, std::numeric_limits<float>::max(), FColor::Red, Report, true);
}
}
