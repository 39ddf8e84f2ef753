#include "Compendium/RZ_LoreDataAsset.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_LoreDataAsset).Property("SubCategory", &ThisClass::SubCategory, CPF_Edit | CPF_BlueprintVisible);
