/*
 * Registers UCommonAnimatedSwitcher with reflection, without properties or functions.
 */
#include "CommonAnimatedSwitcher.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonAnimatedSwitcher);
