/*
 * Registers the lore settings classes, whose values come from the Game config, and the structs
 * that describe compendium categories and their sub-categories. Code and Blueprints reach the
 * settings through the static GetDefaultSettings of each class, which returns the class default
 * object.
 */
#include "Compendium/RZ_LoreSettings.h"

#include "Compendium/RZ_LoreWidgets.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

// CPF_Config ties the property to the config file named by Config("Game"), and the quoted name is
// its key there, so renaming it orphans values already configured.
IMPLEMENT_CLASS(URZ_LoreCompendiumPluginSettings)
    .Property("LoreAssetTypes", &ThisClass::LoreAssetTypes, CPF_Config | CPF_Edit)
    .Function("GetDefaultSettings", &ThisClass::GetDefaultSettings, FUNC_Static | FUNC_BlueprintCallable)
    .Config("Game");

IMPLEMENT_CLASS(URZ_DeveloperLoreSettings)
    .Property("RecipeDataAssetWidget", &ThisClass::RecipeDataAssetWidget, CPF_Config | CPF_Edit)
    .Property("TovelkDataAssetWidget", &ThisClass::TovelkDataAssetWidget, CPF_Config | CPF_Edit)
    .Property("NPCDataAssetWidget", &ThisClass::NPCDataAssetWidget, CPF_Config | CPF_Edit)
    .Property("ResourcesDataAssetWidget", &ThisClass::ResourcesDataAssetWidget, CPF_Config | CPF_Edit)
    .Property("StoriesPoemsDataAssetWidget", &ThisClass::StoriesPoemsDataAssetWidget, CPF_Config | CPF_Edit)
    .Property("WorldDataAssetWidget", &ThisClass::WorldDataAssetWidget, CPF_Config | CPF_Edit)
    .Property("TovelkAdditionalDataSlotWidget", &ThisClass::TovelkAdditionalDataSlotWidget, CPF_Config | CPF_Edit)
    .Function("GetDefaultSettings", &ThisClass::GetDefaultSettings, FUNC_Static | FUNC_BlueprintCallable)
    .Config("Game");

IMPLEMENT_STRUCT(FRZ_LoreCompendiumSubCategoryInfo)
    .Property("SubCategoryTag", &ThisStruct::SubCategoryTag, CPF_Edit | CPF_BlueprintVisible)
    .Property("SubCategoryName", &ThisStruct::SubCategoryName, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_LoreCompendiumCategoryInfo)
    .Property("CategoryAssetType", &ThisStruct::CategoryAssetType, CPF_Edit | CPF_BlueprintVisible)
    .Property("SubCategories", &ThisStruct::SubCategories, CPF_Edit | CPF_BlueprintVisible);

// Returns the one shared default object, not a copy: a change made through this pointer is seen by
// every later reader. Callers do not own it and must not destroy it.
URZ_LoreCompendiumPluginSettings* URZ_LoreCompendiumPluginSettings::GetDefaultSettings()
{
    return GetMutableDefault<URZ_LoreCompendiumPluginSettings>();
}

URZ_DeveloperLoreSettings* URZ_DeveloperLoreSettings::GetDefaultSettings()
{
    return GetMutableDefault<URZ_DeveloperLoreSettings>();
}
