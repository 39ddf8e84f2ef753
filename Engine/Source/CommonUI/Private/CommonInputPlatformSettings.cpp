/*
 * Registers UCommonInputPlatformSettings with the reflection system, naming no functions or
 * properties.
 */
#include "CommonInputPlatformSettings.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonInputPlatformSettings);
