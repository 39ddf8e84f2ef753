/*
 * Describes one type of location: its levels, streaming distance, placement limits and fragments,
 * all exposed to the editor through the reflection block. The code decides which levels a
 * placement streams. An asset naming a generation or content level counts as migrated and streams
 * those two, unless a console variable sends it back to its single Level.
 */
#include "RZ_LocationPrimaryDataAsset.h"

#include "Engine/World.h"
#include "RZ_LocationFragment.h"
#include "RZ_LocationsConsoleVariables.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelAssets.h"

namespace
{
// Tests only that a package is named, not that it exists or can be loaded.
bool IsSet(const TSoftObjectPtr<UWorld>& Reference)
{
    return !Reference.ToSoftObjectPath().GetLongPackageFName().IsNone();
}
}

const FPrimaryAssetType URZ_LocationPrimaryDataAsset::LocationAssetType(TEXT("LocationAsset"));

// Built from the fixed type and the object's name, not the Name property.
// GetFirstLocationOfTypeFromPosition finds a type by comparing this id.
FPrimaryAssetId URZ_LocationPrimaryDataAsset::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(LocationAssetType, GetFName());
}

bool URZ_LocationPrimaryDataAsset::HasAnyLevel() const
{
    return IsSet(GenLevel) || IsSet(ContentLevel) || IsSet(Level);
}

// One of the two levels is enough. An asset with only a GenLevel is migrated, and its locations
// then have no content to stream even if Level is set.
bool URZ_LocationPrimaryDataAsset::IsMigrated() const
{
    return IsSet(GenLevel) || IsSet(ContentLevel);
}

// Three tests in order: an asset that is not migrated never splits, UseLegacyLevels turns
// splitting off for all assets, and LegacyLevelAssets turns it off by name. The variables are read
// afresh on each call, so a change also reaches locations that are already streaming. Runs on the
// game thread, as the variable reads require.
bool URZ_LocationPrimaryDataAsset::UsesSplitLevels() const
{
    if (!IsMigrated())
    {
        return false;
    }
    if (RZ_LocationsCVars::UseLegacyLevels.GetValueOnGameThread())
    {
        return false;
    }
    const FString LegacyAssets = RZ_LocationsCVars::LegacyLevelAssets.GetValueOnGameThread();
    if (!LegacyAssets.IsEmpty())
    {
        TArray<FString> Pieces;
        LegacyAssets.ParseIntoArray(Pieces, TEXT(";"), true);
        const FString AssetName = GetName();
        for (const FString& Piece : Pieces)
        {
            // Spaces and case do not matter: the list "Camp; tower" holds the assets Camp and
            // Tower. The whole name must match, so Camp does not cover CampLarge.
            if (Piece.TrimStartAndEnd().Equals(AssetName, ESearchCase::IgnoreCase))
            {
                return false;
            }
        }
    }
    return true;
}

IMPLEMENT_STRUCT(FRZ_ExclusionZone)
    .Property("Transform", &FRZ_ExclusionZone::Transform, CPF_Edit | CPF_BlueprintVisible)
    .Property("Points", &FRZ_ExclusionZone::Points, CPF_Edit | CPF_BlueprintVisible);

// Abstract, so only derived fragments can be created and put in an asset's Fragments.
IMPLEMENT_CLASS(URZ_LocationFragment).Abstract();

// Fragments carries the instanced flag because each asset owns its own fragment objects, edited in
// place.
IMPLEMENT_CLASS(URZ_LocationPrimaryDataAsset)
    .Property("IsEnabled", &ThisClass::IsEnabled, CPF_Edit | CPF_BlueprintVisible)
    .Property("DisplayName", &ThisClass::DisplayName, CPF_Edit | CPF_BlueprintVisible)
    .Property("Name", &ThisClass::Name, CPF_Edit | CPF_BlueprintVisible)
    .Property("Tags", &ThisClass::Tags, CPF_Edit | CPF_BlueprintVisible)
    .Property("Fragments", &ThisClass::Fragments, CPF_Edit | CPF_BlueprintVisible | CPF_InstancedReference)
    .Property("Thumbnail", &ThisClass::Thumbnail, CPF_Edit)
    .Property("ThumbnailSize", &ThisClass::ThumbnailSize, CPF_Edit)
    .Property("Level", &ThisClass::Level, CPF_Edit | CPF_BlueprintVisible)
    .Property("GenLevel", &ThisClass::GenLevel, CPF_Edit | CPF_BlueprintVisible)
    .Property("ContentLevel", &ThisClass::ContentLevel, CPF_Edit | CPF_BlueprintVisible)
    .Property("AlwaysLoaded", &ThisClass::AlwaysLoaded, CPF_Edit | CPF_BlueprintVisible)
    .Property("StreamingDistance", &ThisClass::StreamingDistance, CPF_Edit | CPF_BlueprintVisible)
    .Property("Priority", &ThisClass::Priority, CPF_Edit | CPF_BlueprintVisible)
    .Property("MaxAmount", &ThisClass::MaxAmount, CPF_Edit | CPF_BlueprintVisible)
    .Property("DistanceToSimilar", &ThisClass::DistanceToSimilar, CPF_Edit | CPF_BlueprintVisible)
    .Property("UseMinZ", &ThisClass::UseMinZ, CPF_Edit | CPF_BlueprintVisible)
    .Property("MinZ", &ThisClass::MinZ, CPF_Edit | CPF_BlueprintVisible)
    .Property("UseMinDistanceFromCenter", &ThisClass::UseMinDistanceFromCenter, CPF_Edit | CPF_BlueprintVisible)
    .Property("MinDistanceFromCenter", &ThisClass::MinDistanceFromCenter, CPF_Edit | CPF_BlueprintVisible)
    .Property("UseTargetDistanceFromStart", &ThisClass::UseTargetDistanceFromStart, CPF_Edit | CPF_BlueprintVisible)
    .Property("TargetDistanceFromStart", &ThisClass::TargetDistanceFromStart, CPF_Edit | CPF_BlueprintVisible)
    .Property("SlopeTolerance", &ThisClass::SlopeTolerance, CPF_Edit | CPF_BlueprintVisible)
    .Property("Biomes", &ThisClass::Biomes, CPF_Edit | CPF_BlueprintVisible)
    .Property("OverrideLevelBounds", &ThisClass::OverrideLevelBounds, CPF_Edit)
    .Property("LevelBounds", &ThisClass::LevelBounds, CPF_Edit | CPF_BlueprintVisible)
    .Function("HasAnyLevel", &ThisClass::HasAnyLevel, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsMigrated", &ThisClass::IsMigrated, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("UsesSplitLevels", &ThisClass::UsesSplitLevels, FUNC_BlueprintCallable | FUNC_BlueprintPure);
