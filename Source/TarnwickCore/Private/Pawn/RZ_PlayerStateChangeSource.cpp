/*
 * Registers URZ_PlayerStateChangeSource with the reflection system, adding no properties or
 * functions.
 */
#include "Pawn/RZ_PlayerStateChangeSource.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_PlayerStateChangeSource);
