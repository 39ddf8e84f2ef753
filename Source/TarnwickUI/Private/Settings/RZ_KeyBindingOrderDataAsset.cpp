#include "Settings/RZ_KeyBindingOrderDataAsset.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_KeyBindingCategoryOrder)
    .Property("DisplayCategory", &ThisStruct::DisplayCategory, CPF_Edit)
    .Property("MappingNames", &ThisStruct::MappingNames, CPF_Edit);

IMPLEMENT_CLASS(URZ_KeyBindingOrderDataAsset).Property("Categories", &ThisClass::Categories, CPF_Edit);
