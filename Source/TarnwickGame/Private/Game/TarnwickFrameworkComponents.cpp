#include "Game/TarnwickFrameworkComponents.h"

#include "Dialogue/RZ_LoreDataAsset.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_MapManager);
IMPLEMENT_CLASS(URZ_GeneratedWorldMapManager)
    .Property("MapWorldSize", &ThisClass::MapWorldSize)
    .Property("Resolution", &ThisClass::Resolution);
IMPLEMENT_CLASS(URZ_LoreDataAsset).Property("SubCategory", &ThisClass::SubCategory, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_CLASS(URZ_LoreComponent)
    .Property("LoadedLorePrimaryAssets", &ThisClass::LoadedLorePrimaryAssets)
    .Property("UnlockedLoreAssets", &ThisClass::UnlockedLoreAssets)
    .Function("GetUnlockedLoreEntries", &ThisClass::GetUnlockedLoreEntries, FUNC_BlueprintCallable | FUNC_Const, {"Type"})
    .Function("HasSubCategoryAnyUnlockedLoreAssets", &ThisClass::HasSubCategoryAnyUnlockedLoreAssets,
              FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"CategoryType", "SubCategoryTag"});
IMPLEMENT_CLASS(URZ_PCGSaveComponent)
    .Property("PartitionSaveVersions", &ThisClass::PartitionSaveVersions)
        .Replicated();
IMPLEMENT_CLASS(URZ_SpawnPointRegistryComponent);

URZ_MapManager::URZ_MapManager()
{
    SetIsReplicatedByDefault(true);
}

URZ_PCGSaveComponent::URZ_PCGSaveComponent()
{
    SetIsReplicatedByDefault(true);
}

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
