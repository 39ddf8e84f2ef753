/*
 * Gives data assets their primary asset id and finds a stat asset by its tag. The id comes from
 * the asset's gameplay tag where that can be split, and otherwise from AssetName and the object's
 * own name.
 */
#include "Data/TarnwickPrimaryDataAsset.h"

#include "Data/RZ_StatPrimaryDataAsset.h"
#include "Engine/AssetManager.h"
#include "Data/TarnwickPrimaryAssetFunctionLibrary.h"
#include "UObject/ReflectionBuilder.h"

bool UTarnwickPrimaryDataAsset::ConvertGameplayTagToPrimaryAssetId(FPrimaryAssetId& OutAssetId, const FGameplayTag& InAssetTag,
                                                                  int32 TagIndents)
{
    return UTarnwickPrimaryAssetFunctionLibrary::ConvertGameplayTagToPrimaryAssetId(OutAssetId, InAssetTag, TagIndents);
}

FPrimaryAssetId UTarnwickPrimaryDataAsset::GetPrimaryAssetId() const
{
    const FGameplayTag Tag = GetAssetGameplayTag();
    FPrimaryAssetId Id;
    // OverrideAssetName turns the tag route off. An invalid tag, or one that cannot be split into
    // type and name, also falls through to AssetName.
    if (!OverrideAssetName && Tag.IsValid() && ConvertGameplayTagToPrimaryAssetId(Id, Tag, GetTagIndentsAsType())) return Id;
    return FPrimaryAssetId(FPrimaryAssetType(AssetName), GetFName());
}

URZ_StatPrimaryDataAsset* URZ_StatPrimaryDataAsset::GetStatDataAssetFromTag(const FGameplayTag& StatTag)
{
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    const URZ_StatPrimaryDataAsset* Defaults = GetDefault<URZ_StatPrimaryDataAsset>();
    if (!Manager || !Defaults) return nullptr;
    TArray<FPrimaryAssetId> Ids;
    // The list is asked for by the AssetName of the class defaults, so stats registered under
    // another type are not searched.
    Manager->GetPrimaryAssetIdList(FPrimaryAssetType(Defaults->AssetName), Ids);
    for (const FPrimaryAssetId& Id : Ids)
    {
        URZ_StatPrimaryDataAsset* Stat = Manager->GetPrimaryAssetObject<URZ_StatPrimaryDataAsset>(Id);
        // Entries with no object in memory are passed over, not loaded. The match is exact: a
        // parent or child of StatTag does not count.
        if (IsValid(Stat) && Stat->StatTag.MatchesTagExact(StatTag)) return Stat;
    }
    return nullptr;
}

IMPLEMENT_CLASS(UTarnwickPrimaryDataAsset)
    .Property("TagIndentsAsType", &ThisClass::TagIndentsAsType, CPF_Edit)
    .Property("OverrideAssetName", &ThisClass::OverrideAssetName, CPF_Edit)
    .Property("AssetName", &ThisClass::AssetName, CPF_Edit);

IMPLEMENT_CLASS(URZ_StatPrimaryDataAsset)
    .Property("StatTag", &ThisClass::StatTag, CPF_Edit)
    .Property("DisplayName", &ThisClass::DisplayName, CPF_Edit)
    .Property("Description", &ThisClass::Description, CPF_Edit)
    .Property("Thumbnail", &ThisClass::Thumbnail, CPF_Edit);
