/*
 * Registers UCommonGameViewportClient with the reflection system, naming no functions or
 * properties.
 */
#include "CommonGameViewportClient.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonGameViewportClient);
