#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_NOEXPORTTYPES_H
#define TW_COREUOBJECT_NOEXPORTTYPES_H

// Reflection of Core's value types (their script structs live in /Script/CoreUObject):
// StaticStruct<FGuid>(), TBaseStructure<FGuid>::Get() ... (the math types join as Core gains them)

#include "Misc/Guid.h"

TW_STRUCT(FGuid)

#endif
