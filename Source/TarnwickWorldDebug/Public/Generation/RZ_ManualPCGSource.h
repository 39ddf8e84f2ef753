#pragma once

// The generation preview's PCG generation source. In the editor it takes the engine's scheduling over
// (TakeScheduling): it then pauses or resumes runtime generation for the whole process through
// "pcg.RuntimeGeneration.Enable", and writes the value the variable had when the source first touched
// it back on Release.

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "UObject/Object.h"

class UWorld;

class URZ_ManualPCGSource : public UObject
{
    DECLARE_CLASS(URZ_ManualPCGSource, UObject)

public:
    URZ_ManualPCGSource() = default;

    // The editor mode: the source controls the engine's runtime scheduling from now on, and remembers
    // the value "pcg.RuntimeGeneration.Enable" has now for Release to write back.
    void TakeScheduling();
    // Pauses (writes 0) or resumes (writes back the first value seen) the engine's runtime generation.
    // Nothing unless the source controls scheduling and has not been released.
    void SetRuntimeGenerationEnabled(bool bEnable);
    // Gives the source up: pauses what it resumed, leaves it inactive and writes the saved value of
    // "pcg.RuntimeGeneration.Enable" back. A second release gives back nothing.
    void Release(UWorld* World);
    bool IsReleased() const { return bReleased; }

    bool bActive = true;
    bool bControlsScheduling = false;
    bool bSchedulingResumed = false;
    TOptional<int32> SavedRuntimeGeneration;
    TOptional<int32> RequestedRuntimeGeneration;

private:
    void RestoreRuntimeGeneration();

    bool bReleased = false;
};
