/*
 * Keeps the step choice in the widget's own field and copies it to MySlider when that exists.
 */
#include "UI/TarnwickSlider.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickSlider)
    .Function("SetMouseUsesStep", &ThisClass::SetMouseUsesStep, FUNC_BlueprintCallable, {"bMouseUsesStep"});

void UTarnwickSlider::SetMouseUsesStep(bool bMouseUsesStep)
{
    MouseUsesStep = bMouseUsesStep;
    if (MySlider) MySlider->bMouseUsesStep = bMouseUsesStep;
}
