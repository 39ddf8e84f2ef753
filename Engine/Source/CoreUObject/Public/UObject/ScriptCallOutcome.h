#pragma once

// Whether the script behind a reflected call ran to its end. A call by name into an event that a
// script class overrides comes back with the function's default answer when the script fails (an
// exception, the time or memory limit): callers that must tell a failed script from its answer open
// an outcome around the call.
//
//   const FScriptCallOutcome Outcome;
//   const EBtResult Result = ProcessEventWithArgs<EBtResult>(Node, Name);
//   if (Outcome.HasFailed()) Fault(Outcome.GetError());
//
// The script host reports a failed run to the innermost outcome open on its thread when the run
// started, and hides that outcome from the calls nested in the run, so a script that fails inside
// another script's call is reported to an outcome of its own, or to none, never to the outer one.

#include "CoreMinimal.h"

class FScriptCallOutcome
{
public:
    FScriptCallOutcome();
    ~FScriptCallOutcome();
    FScriptCallOutcome(const FScriptCallOutcome&) = delete;
    FScriptCallOutcome& operator=(const FScriptCallOutcome&) = delete;

    bool HasFailed() const { return bFailed; }
    // The script's error ("Crate.as(12): exception in void Tick(): Null pointer access").
    const FString& GetError() const { return Error; }

    // For the script host, around each script run it makes for a reflected call: the outcome the run
    // reports to (null when none is open), hidden until Restore gives it back.
    static FScriptCallOutcome* Take();
    static void Restore(FScriptCallOutcome* Outcome);
    // The first failure stays.
    void NoteFailure(const FString& InError);

private:
    FScriptCallOutcome* Previous = nullptr;
    FString Error;
    bool bFailed = false;
};
