/*
 * Defines the single surface-analysis worker lock and returns it by reference.
 */
#include "Navigation/PurroNavigationLocks.h"

namespace PurroNavigation
{
namespace
{
FCriticalSection GSurfaceAnalysisWorkerLock(NavigationLockSpinCount);
}

FCriticalSection& GetSurfaceAnalysisWorkerLock()
{
    return GSurfaceAnalysisWorkerLock;
}
}
