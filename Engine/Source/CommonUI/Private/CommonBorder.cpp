/*
 * Registers UCommonBorder with reflection, without properties or functions.
 */
#include "CommonBorder.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonBorder);
