/*
 * Registers the button group class with reflection, exposing ClearButtonGroup to Blueprint.
 */
#include "UI/RZ_ButtonGroup.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ButtonGroup)
    .Function("ClearButtonGroup", &ThisClass::ClearButtonGroup, FUNC_BlueprintCallable);
