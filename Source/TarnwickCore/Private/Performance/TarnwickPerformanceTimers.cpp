/*
 * Keeps one critical section private to this source, reached elsewhere through GetTimersLock.
 */
#include "Performance/TarnwickPerformanceTimersLock.h"

namespace TarnwickPerformance
{
namespace
{
FCriticalSection GTimersLock(TimersLockSpinCount);
}

FCriticalSection& GetTimersLock()
{
    return GTimersLock;
}
}
