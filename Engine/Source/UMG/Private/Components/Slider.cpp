/*
 * Registers USlider and exposes MouseUsesStep to the editor and Blueprint.
 */
#include "Components/Slider.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(USlider)
    .Property("MouseUsesStep", &ThisClass::MouseUsesStep, CPF_Edit | CPF_BlueprintVisible);
