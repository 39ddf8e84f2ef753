#pragma once

// FReadScopeLock and FWriteScopeLock live with the reader-writer lock.
#include "HAL/CriticalSection.h"
