#pragma once

// FScopeLock and FScopeUnlock live with the critical section.
#include "HAL/CriticalSection.h"
