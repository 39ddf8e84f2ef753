/*
 * Derives primary asset ids from gameplay tags and looks up loaded stat assets by tag. An asset's
 * id comes from its tag when that is possible and allowed, otherwise from its AssetName and object
 * name.
 */
#include "Data/TarnwickPrimaryDataAsset.h"

#include "Data/RZ_StatPrimaryDataAsset.h"
#include "Engine/AssetManager.h"
#include "UObject/ReflectionBuilder.h"

bool UTarnwickPrimaryDataAsset::ConvertGameplayTagToPrimaryAssetId(FPrimaryAssetId& OutAssetId, const FGameplayTag& InAssetTag,
                                                                  int32 TagIndents)
{
    if (!InAssetTag.IsValid()) return false;
    // The tag and its parents, the tag first: "A.B.C", "A.B", "A".
    const FString Text = InAssetTag.ToString();
    TArray<FString> Chain;
    FString Current = Text;
    while (true)
    {
        Chain.Add(Current);
        int32 Dot = INDEX_NONE;
        if (!Current.FindLastChar('.', Dot)) break;
        Current = Current.Left(Dot);
    }
    const int32 Count = Chain.Num();
    if (Count == 1) return false;
    // TagIndents says how many leading tag parts form the type. For "A.B.C.D" the chain has four
    // entries: 1 picks index 3, "A", and 2 picks index 2, "A.B". A two-part tag uses its first
    // part whatever TagIndents says.
    const int32 TypeIndex = Count < 3 ? Count - 1 : Count - TagIndents;
    // Index 0 is the whole tag, which would leave no text for the name. Values of TagIndents that
    // fall outside the chain are refused too, and OutAssetId is then left untouched.
    if (!Chain.IsValidIndex(TypeIndex) || TypeIndex == 0) return false;
    const FString& Type = Chain[TypeIndex];
    // Drops the type and the dot after it: "A.B.C.D" with type "A.B" leaves "C.D" as the name.
    OutAssetId = FPrimaryAssetId(FPrimaryAssetType(FName(*Type)), FName(*Text.RightChop(Type.Len() + 1)));
    return true;
}

FPrimaryAssetId UTarnwickPrimaryDataAsset::GetPrimaryAssetId() const
{
    const FGameplayTag Tag = GetAssetGameplayTag();
    FPrimaryAssetId Id;
    // The override flag skips the tag entirely, and a tag that cannot be split also falls through
    // to the name-based id.
    if (!OverrideAssetName && Tag.IsValid() && ConvertGameplayTagToPrimaryAssetId(Id, Tag, GetTagIndentsAsType())) return Id;
    return FPrimaryAssetId(FPrimaryAssetType(AssetName), GetFName());
}

URZ_StatPrimaryDataAsset* URZ_StatPrimaryDataAsset::GetStatDataAssetFromTag(const FGameplayTag& StatTag)
{
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    const URZ_StatPrimaryDataAsset* Defaults = GetDefault<URZ_StatPrimaryDataAsset>();
    if (!Manager || !Defaults) return nullptr;
    TArray<FPrimaryAssetId> Ids;
    // The type to search comes from the class defaults, so an AssetName changed on a single asset
    // does not affect the lookup.
    Manager->GetPrimaryAssetIdList(FPrimaryAssetType(Defaults->AssetName), Ids);
    for (const FPrimaryAssetId& Id : Ids)
    {
        URZ_StatPrimaryDataAsset* Stat = Manager->GetPrimaryAssetObject<URZ_StatPrimaryDataAsset>(Id);
        // Assets that are not loaded come back as null and are skipped. The match is exact, so a
        // parent tag does not find its child's asset.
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
