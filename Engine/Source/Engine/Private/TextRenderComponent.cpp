/*
 * Exposes the component's text and world size to reflection, and makes SetText callable from
 * Blueprint.
 */
#include "Components/TextRenderComponent.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTextRenderComponent)
    .Property("Text", &ThisClass::Text, CPF_Edit | CPF_BlueprintVisible)
    .Property("WorldSize", &ThisClass::WorldSize, CPF_Edit | CPF_BlueprintVisible)
    .Function("SetText", &ThisClass::SetText, FUNC_BlueprintCallable, {"Value"});
