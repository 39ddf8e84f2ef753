/*
 * Registers UTextBlock, with Text as an editable property and SetText callable from Blueprint.
 */
#include "Components/TextBlock.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTextBlock)
    .Property("Text", &ThisClass::Text, CPF_Edit | CPF_BlueprintVisible)
    .Function("SetText", &ThisClass::SetText, FUNC_BlueprintCallable, {"InText"});
