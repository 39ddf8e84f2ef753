/*
 * Registers UUIComponent with reflection, with no properties or functions listed.
 */
#include "Extensions/UIComponent.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UUIComponent);
