#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"

// The engine's trace to a file: while it runs, each frame is an event of the named channels; stopping
// writes the file ("<target>.utrace" under the profiling folder's "Traces" unless the target is a path).
class FTraceAuxiliary
{
public:
    static FTraceAuxiliary& Get();

    bool Start(const FString& Target, const FString& Channels);
    // Writes the file and answers its path; empty when no trace ran.
    FString Stop();
    bool IsTracing() const { return bTracing; }

private:
    bool bTracing = false;
    FString Path;
    FString TraceChannels;
    int32 Frames = 0;
    FTSTicker::FDelegateHandle Ticker;
};
