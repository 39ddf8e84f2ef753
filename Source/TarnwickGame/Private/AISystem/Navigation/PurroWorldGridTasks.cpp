/*
 * Owns the one world grid task lock, handed out by reference.
 */
#include "AISystem/Navigation/PurroNavigationLocks.h"

namespace PurroNavigation
{
namespace
{
FCriticalSection GWorldGridTaskLock(NavigationLockSpinCount);
}

FCriticalSection& GetWorldGridTaskLock()
{
    return GWorldGridTaskLock;
}
}
