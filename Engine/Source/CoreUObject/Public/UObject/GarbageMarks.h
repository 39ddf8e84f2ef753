#pragma once

#include "CoreTypes.h"

// Moves each time an object is marked as garbage or has that mark cleared (game thread). What
// IsValid answers for any object can only have changed while this moved or a collection ran
// (GetNumGarbageCollections): a cache built on those answers may keep them while neither did.
uint64 GetGarbageMarkSerial();
