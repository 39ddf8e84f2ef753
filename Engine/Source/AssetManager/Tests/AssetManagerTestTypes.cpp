#include "AssetManagerTestTypes.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UAssetTestItem)
    .Property("Weight", &ThisClass::Weight, CPF_Edit)
    .Property("Label", &ThisClass::Label, CPF_Edit)
    .Property("Related", &ThisClass::Related, CPF_Edit);

IMPLEMENT_CLASS(UAssetTestRecipe);

IMPLEMENT_CLASS(UAssetTestPlainData)
    .Property("Count", &ThisClass::Count, CPF_Edit)
    .Property("Other", &ThisClass::Other, CPF_Edit);

IMPLEMENT_CLASS(UAssetTestManager);
