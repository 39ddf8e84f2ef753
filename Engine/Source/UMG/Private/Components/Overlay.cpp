/*
 * Registers UOverlay with reflection, adding no properties or functions of its own.
 */
#include "Components/Overlay.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UOverlay);
