#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

// Process-wide events of the engine loop, on the game thread.
struct FCoreDelegates
{
    // The engine loop has finished initialising (each FEngineLoop::Init that succeeds).
    static TMulticastDelegate<void()>& GetOnFEngineLoopInitComplete();
    // The start and the end of every engine frame: before anything of the frame runs, and after the
    // core ticker and the worlds have ticked.
    static TMulticastDelegate<void()>& GetOnBeginFrame();
    static TMulticastDelegate<void()>& GetOnEndFrame();
};
