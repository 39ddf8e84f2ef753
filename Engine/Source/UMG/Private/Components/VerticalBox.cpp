/*
 * Registers UVerticalBox with reflection, adding no properties or functions here.
 */
#include "Components/VerticalBox.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UVerticalBox);
