/*
 * Keeps a per-thread chain of open outcomes: construction makes an object current and destruction
 * puts back its predecessor, so nested outcomes must end in reverse order of creation, on the same
 * thread.
 */
#include "UObject/ScriptCallOutcome.h"

namespace
{
thread_local FScriptCallOutcome* GOpenOutcome = nullptr;
}

FScriptCallOutcome::FScriptCallOutcome() : Previous(GOpenOutcome)
{
    GOpenOutcome = this;
}

FScriptCallOutcome::~FScriptCallOutcome()
{
    GOpenOutcome = Previous;
}

FScriptCallOutcome* FScriptCallOutcome::Take()
{
    FScriptCallOutcome* const Taken = GOpenOutcome;
    GOpenOutcome = nullptr;
    return Taken;
}

void FScriptCallOutcome::Restore(FScriptCallOutcome* Outcome)
{
    GOpenOutcome = Outcome;
}

void FScriptCallOutcome::NoteFailure(const FString& InError)
{
    // The first error wins; later ones are dropped.
    if (bFailed) return;
    bFailed = true;
    Error = InError;
}
