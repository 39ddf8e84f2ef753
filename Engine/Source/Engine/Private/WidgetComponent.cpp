/*
 * Registers the widget component class for reflection and exposes three members as editable
 * properties.
 */
#include "Components/WidgetComponent.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UWidgetComponent)
    .Property("bAbsoluteRotation", &ThisClass::bAbsoluteRotation, CPF_Edit)
    .Property("CastShadow", &ThisClass::CastShadow, CPF_Edit)
    .Property("WidgetClass", &ThisClass::WidgetClass, CPF_Edit);
