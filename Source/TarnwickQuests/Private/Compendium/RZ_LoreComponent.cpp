#include "Compendium/RZ_LoreComponent.h"

#include "Compendium/RZ_LoreDataAsset.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_LoreComponent)
    .Property("LoadedLorePrimaryAssets", &ThisClass::LoadedLorePrimaryAssets)
    .Property("UnlockedLoreAssets", &ThisClass::UnlockedLoreAssets)
    .Function("GetUnlockedLoreEntries", &ThisClass::GetUnlockedLoreEntries, FUNC_BlueprintCallable | FUNC_Const, {"Type"})
    .Function("HasSubCategoryAnyUnlockedLoreAssets", &ThisClass::HasSubCategoryAnyUnlockedLoreAssets,
              FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"CategoryType", "SubCategoryTag"});

TArray<URZ_LoreDataAsset*> URZ_LoreComponent::GetUnlockedLoreEntries(FPrimaryAssetType Type) const
{
    TArray<URZ_LoreDataAsset*> Unlocked;
    for (URZ_LoreDataAsset* Lore : LoadedLorePrimaryAssets)
    {
        if (!IsValid(Lore)) continue;
        const FPrimaryAssetId Id = Lore->GetPrimaryAssetId();
        if (Id.PrimaryAssetType == Type && UnlockedLoreAssets.Contains(Id)) Unlocked.Add(Lore);
    }
    return Unlocked;
}

bool URZ_LoreComponent::HasSubCategoryAnyUnlockedLoreAssets(FPrimaryAssetType CategoryType, FGameplayTag SubCategoryTag) const
{
    if (!SubCategoryTag.IsValid()) return false;
    for (const URZ_LoreDataAsset* Lore : GetUnlockedLoreEntries(CategoryType))
    {
        if (Lore->SubCategory == SubCategoryTag) return true;
    }
    return false;
}
