/*
 * Registers UCommonButtonGroupBase with the reflection system, naming no functions or properties.
 */
#include "Groups/CommonButtonGroupBase.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonButtonGroupBase);
