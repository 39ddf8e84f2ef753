#pragma once

// The generation preview's PCG generation source: in the editor mode that controls scheduling it
// pauses and resumes the engine's runtime generation globally through "pcg.RuntimeGeneration.Enable",
// and gives the value it found back when it is released.

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "UObject/Object.h"

class URZ_ManualPCGSource : public UObject
{
    DECLARE_CLASS(URZ_ManualPCGSource, UObject)

public:
    URZ_ManualPCGSource() = default;

    // Resumes (the value found first) or pauses (0) runtime generation; only while the source
    // controls scheduling.
    void SetRuntimeGenerationEnabled(bool bEnable);
    // Puts back the value "pcg.RuntimeGeneration.Enable" had when the source first touched it; a
    // second call finds nothing to put back.
    void RestoreRuntimeGeneration();

    // The source offers its position; cleared when the source is released.
    bool bActive = true;
    // The editor mode: no position or direction, runtime generation paused and resumed globally.
    bool bControlsScheduling = false;
    // Runtime generation was resumed through this source at least once.
    bool bSchedulingResumed = false;
    // "pcg.RuntimeGeneration.Enable" when the source first touched it.
    TOptional<int32> SavedRuntimeGeneration;
    // The value the source last asked for.
    TOptional<int32> RequestedRuntimeGeneration;
};
