/*
 * Registers three brush members for reflection, each of them editable and visible to Blueprints.
 */
#include "Styling/SlateBrush.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FSlateBrush)
    .Property("ResourceObject", &ThisStruct::ResourceObject, CPF_Edit | CPF_BlueprintVisible)
    .Property("ImageSize", &ThisStruct::ImageSize, CPF_Edit | CPF_BlueprintVisible)
    .Property("TintColor", &ThisStruct::TintColor, CPF_Edit | CPF_BlueprintVisible);
