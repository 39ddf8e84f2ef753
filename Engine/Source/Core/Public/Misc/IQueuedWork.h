#pragma once

#include "CoreTypes.h"

enum class EQueuedWorkFlags : uint8
{
    None = 0,
    DoNotRunInsideBusyWait = 1 << 0,
};

// Queue order of a pool: higher priorities are taken first, and the same priority in the order
// the work was added.
enum class EQueuedWorkPriority : uint8
{
    Blocking,
    Highest,
    High,
    Normal,
    Low,
    Lowest,
    Count,
};

// A unit of work for a queued thread pool. The pool does not own it: it calls exactly one of
// DoThreadedWork (on a pool thread) or Abandon (when the pool is destroyed before it ran).
class IQueuedWork
{
public:
    virtual ~IQueuedWork() = default;

    virtual void DoThreadedWork() = 0;
    virtual void Abandon() = 0;
    virtual EQueuedWorkFlags GetQueuedWorkFlags() const { return EQueuedWorkFlags::None; }
    // Memory the work will need, in bytes; -1 when unknown.
    virtual int64 GetRequiredMemory() const { return -1; }
    virtual const TCHAR* GetDebugName() const { return nullptr; }
};
