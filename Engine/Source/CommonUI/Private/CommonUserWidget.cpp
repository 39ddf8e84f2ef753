/*
 * Registers UCommonUserWidget with the reflection system, naming no functions or properties.
 */
#include "CommonUserWidget.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonUserWidget);
