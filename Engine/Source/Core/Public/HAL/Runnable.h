#pragma once

#include "CoreTypes.h"

// The work of a thread: Init, then Run if Init succeeded, then Exit, all on the new thread.
// Stop is called from another thread to ask Run to end early.
class FRunnable
{
public:
    virtual ~FRunnable() = default;

    virtual bool Init() { return true; }
    virtual uint32 Run() = 0;
    virtual void Stop() {}
    virtual void Exit() {}
};
