#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "Engine/DeveloperSettings.h"
#include "GameplayTagContainer.h"
#include "Internationalization/Text.h"
#include "UObject/SoftObjectPtr.h"

class URZ_LoreDataAssetWidget;
class URZ_LoreAdditionalInfoSlotWidget;

// The compendium's categories: the primary asset types the lore component loads.
class URZ_LoreCompendiumPluginSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_LoreCompendiumPluginSettings, UDeveloperSettings)

public:
    URZ_LoreCompendiumPluginSettings() = default;

    static URZ_LoreCompendiumPluginSettings* GetDefaultSettings();

    TArray<FPrimaryAssetType> LoreAssetTypes;
};

// The widget classes script lore entries name for their categories.
class URZ_DeveloperLoreSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_DeveloperLoreSettings, UDeveloperSettings)

public:
    URZ_DeveloperLoreSettings() = default;

    static URZ_DeveloperLoreSettings* GetDefaultSettings();

    TSoftClassPtr<URZ_LoreDataAssetWidget> RecipeDataAssetWidget;
    TSoftClassPtr<URZ_LoreDataAssetWidget> TovelkDataAssetWidget;
    TSoftClassPtr<URZ_LoreDataAssetWidget> NPCDataAssetWidget;
    TSoftClassPtr<URZ_LoreDataAssetWidget> ResourcesDataAssetWidget;
    TSoftClassPtr<URZ_LoreDataAssetWidget> StoriesPoemsDataAssetWidget;
    TSoftClassPtr<URZ_LoreDataAssetWidget> WorldDataAssetWidget;
    TSoftClassPtr<URZ_LoreAdditionalInfoSlotWidget> TovelkAdditionalDataSlotWidget;
};

// For script compendium screens: one sub-category of a category.
struct FRZ_LoreCompendiumSubCategoryInfo
{
    DECLARE_STRUCT(FRZ_LoreCompendiumSubCategoryInfo)

    FGameplayTag SubCategoryTag;
    FText SubCategoryName;
};

// For script compendium screens: a category and its sub-categories.
struct FRZ_LoreCompendiumCategoryInfo
{
    DECLARE_STRUCT(FRZ_LoreCompendiumCategoryInfo)

    FPrimaryAssetType CategoryAssetType;
    TArray<FRZ_LoreCompendiumSubCategoryInfo> SubCategories;
};
