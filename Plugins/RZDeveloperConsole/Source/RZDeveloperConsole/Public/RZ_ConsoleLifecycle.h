#pragma once

#include "CoreMinimal.h"

// How long each phase of one rebuild of the console's definitions took. While a record lives it is
// the current one of its thread (a nested rebuild keeps its own and hands the outer one back).
struct FRZ_ConsoleValidationTiming
{
    // reset, classes, providers, declarations, states, arguments, names, registration, reporting.
    static constexpr int32 NumPhases = 9;

    FRZ_ConsoleValidationTiming();
    ~FRZ_ConsoleValidationTiming();
    FRZ_ConsoleValidationTiming(const FRZ_ConsoleValidationTiming&) = delete;
    FRZ_ConsoleValidationTiming& operator=(const FRZ_ConsoleValidationTiming&) = delete;

    // With a record current on this thread: the time since the last change counts for the current
    // phase and Index becomes current. Without one nothing happens.
    static void EnterPhase(int32 Index);
    static FRZ_ConsoleValidationTiming* GetCurrent();

    // Counts the time of the current phase so far.
    void Close();
    double GetMilliseconds(int32 Phase) const;

private:
    FRZ_ConsoleValidationTiming* Previous = nullptr;
    int32 Phase = 0;
    uint64 LastCycles = 0;
    uint64 Cycles[NumPhases] = {};
};

// Builds the console's definitions anew ("Startup", "FullReload" or "SoftReload"): running
// commands are interrupted, the previous registry with its engine commands goes, the new one is
// built, validated and registered, and the outcome reported. With "tw.Debug.Console.ProfileValidation"
// on, one timing line is logged.
void RZConsole_RebuildDefinitions(const FString& Reason);

namespace RZ_DeveloperConsole
{
// The key of the on-screen report of failed declarations.
inline constexpr uint64 ValidationMessageKey = 0x525A436F6E736F6CULL;

// The words scripts guard their console declarations with ("#if RZ_DEVELOPER_CONSOLE").
inline constexpr const TCHAR* ScriptDefine = TEXT("RZ_DEVELOPER_CONSOLE");

// With the console enabled, adds the script define to the script host's settings (unless an entry
// equal to it ignoring case is there); without it, removes every such entry, configured ones too.
void ApplyScriptDefine(bool bEnabled);

// Reports the registry's declaration errors: an error line in the log and on screen, or takes the
// on-screen report down when there are none.
void ReportValidation();
}
