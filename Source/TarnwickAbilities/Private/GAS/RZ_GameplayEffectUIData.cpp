/*
 * Registers the display fields of a gameplay effect as editable properties, with no logic of its
 * own; the strings are the names by which reflection knows the fields.
 */
#include "GAS/RZ_GameplayEffectUIData.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_GameplayEffectUIData)
    .Property("DisplayName", &ThisClass::DisplayName, CPF_Edit)
    .Property("Description", &ThisClass::Description, CPF_Edit)
    .Property("Icon", &ThisClass::Icon, CPF_Edit)
    .Property("UICategory", &ThisClass::UICategory, CPF_Edit)
    .Property("UITags", &ThisClass::UITags, CPF_Edit)
    .Property("UIIntensityStyle", &ThisClass::UIIntensityStyle, CPF_Edit)
    .Property("UILevelStyle", &ThisClass::UILevelStyle, CPF_Edit)
    .Property("UILevelMaximum", &ThisClass::UILevelMaximum, CPF_Edit);
