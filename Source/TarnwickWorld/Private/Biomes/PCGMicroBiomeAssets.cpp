/*
 * Registers the micro biome enums, structs and data asset classes with the reflection system, and
 * supplies the asset ids and tag list built from them. The structs are registered from small value
 * groups such as placement, rotation and filtering up to the entry and collection structs that
 * carry properties of the same names. Nearly all properties share one flag set, so a change to
 * that constant reaches almost the whole data model. The hand-written functions at the end only
 * read state: two derive a primary asset id from the object name, and one queries the gameplay tag
 * manager.
 */
#include "Biomes/PCGMicroBiomeAssets.h"

#include "GameplayTagsManager.h"
#include "Biomes/RZ_MicrobiomeActorPopulationSettings.h"
#include "Biomes/ResourceSpawnerPrimaryDataAsset.h"
#include "PCGDataAsset.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelAssets.h"

// Each text name is paired with its enumerator by hand, so a new enumerator needs its own Value
// call here before reflection knows it.
IMPLEMENT_ENUM(EAssetTypeEnum).Value("Resource", EAssetTypeEnum::Resource).Value("Assembly", EAssetTypeEnum::Assembly).Value("Mesh", EAssetTypeEnum::Mesh);
// The values are listed from largest to smallest, with Detail last. The calls pass names and
// enumerators but no numbers, so the numeric values come from the enum declaration and not from
// this order.
IMPLEMENT_ENUM(ESizeCategory)
    .Value("Huge", ESizeCategory::Huge)
    .Value("Large", ESizeCategory::Large)
    .Value("Medium", ESizeCategory::Medium)
    .Value("Small", ESizeCategory::Small)
    .Value("Tiny", ESizeCategory::Tiny)
    .Value("Detail", ESizeCategory::Detail);

namespace
{
// Editable in the details panel and readable from Blueprint graphs, but not writable there.
// CPF_BlueprintReadOnly only restricts access that CPF_BlueprintVisible grants, so the two belong
// together.
constexpr EPropertyFlags MicroBiomeFieldFlags = CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly;
}

// The registered string and the member pointer are separate arguments. Renaming the C++ member
// alone keeps the reflected name, while changing the string changes the name that reflection users
// see.
IMPLEMENT_STRUCT(FMicroBiomeHeightStampValues)
    .Property("SizeXMin", &ThisStruct::SizeXMin, MicroBiomeFieldFlags)
    .Property("SizeXMax", &ThisStruct::SizeXMax, MicroBiomeFieldFlags)
    .Property("SizeYMin", &ThisStruct::SizeYMin, MicroBiomeFieldFlags)
    .Property("SizeYMax", &ThisStruct::SizeYMax, MicroBiomeFieldFlags)
    .Property("NoiseAmplitude", &ThisStruct::NoiseAmplitude, MicroBiomeFieldFlags)
    .Property("NoiseFeatureScale", &ThisStruct::NoiseFeatureScale, MicroBiomeFieldFlags);

// Both targets come as a Use flag beside a value. They are independent properties, so a value can
// be filled in while its flag is off, and a reader has to test the flag first.
IMPLEMENT_STRUCT(FMicroBiomeData)
    .Property("MicroBiomeDataAsset", &ThisStruct::MicroBiomeDataAsset, MicroBiomeFieldFlags)
    .Property("Amount", &ThisStruct::Amount, MicroBiomeFieldFlags)
    .Property("UseTargetWorldHeight", &ThisStruct::UseTargetWorldHeight, MicroBiomeFieldFlags)
    .Property("TargetWorldHeight", &ThisStruct::TargetWorldHeight, MicroBiomeFieldFlags)
    .Property("UseTargetDistanceFromStart", &ThisStruct::UseTargetDistanceFromStart, MicroBiomeFieldFlags)
    .Property("TargetDistanceFromStart", &ThisStruct::TargetDistanceFromStart, MicroBiomeFieldFlags)
    .Property("Spread", &ThisStruct::Spread, MicroBiomeFieldFlags)
    .Property("StampValues", &ThisStruct::StampValues, MicroBiomeFieldFlags);

// Super links the parent's registration, so this type exposes the four properties registered for
// FWildcardAssetType plus SizeCategory. Registering the parent's properties here again would
// duplicate them.
IMPLEMENT_STRUCT(FAssetType).Super<FWildcardAssetType>().Property("SizeCategory", &ThisStruct::SizeCategory, MicroBiomeFieldFlags);

// The three lists are separate properties rather than one shared slot, so entries can be present
// in lists other than the one AssetType names.
IMPLEMENT_STRUCT(FWildcardAssetType)
    .Property("AssetType", &ThisStruct::AssetType, MicroBiomeFieldFlags)
    .Property("Resources", &ThisStruct::Resources, MicroBiomeFieldFlags)
    .Property("Assemblies", &ThisStruct::Assemblies, MicroBiomeFieldFlags)
    .Property("Meshes", &ThisStruct::Meshes, MicroBiomeFieldFlags);

// Ranges are stored as separate Min and Max properties, so editing one end leaves the other as it
// was. The same pattern is used by the rotation and filtering structs below.
IMPLEMENT_STRUCT(FPlacement)
    .Property("MinDistanceFromSelf", &ThisStruct::MinDistanceFromSelf, MicroBiomeFieldFlags)
    .Property("HeightOffsetMin", &ThisStruct::HeightOffsetMin, MicroBiomeFieldFlags)
    .Property("HeightOffsetMax", &ThisStruct::HeightOffsetMax, MicroBiomeFieldFlags)
    .Property("CloseToCenterMin", &ThisStruct::CloseToCenterMin, MicroBiomeFieldFlags)
    .Property("CloseToCenterMax", &ThisStruct::CloseToCenterMax, MicroBiomeFieldFlags);

// Shares the height offset pair with FPlacement and FWildcardPlacement, but no common base is
// registered. A change to how that pair is exposed has to be repeated in all three.
IMPLEMENT_STRUCT(FChildPlacement)
    .Property("AssetRatio", &ThisStruct::AssetRatio, MicroBiomeFieldFlags)
    .Property("AssetSpawnRadius", &ThisStruct::AssetSpawnRadius, MicroBiomeFieldFlags)
    .Property("HeightOffsetMin", &ThisStruct::HeightOffsetMin, MicroBiomeFieldFlags)
    .Property("HeightOffsetMax", &ThisStruct::HeightOffsetMax, MicroBiomeFieldFlags);

// Carries a maximum amount in place of the distance or ratio values that the other two placement
// structs register.
IMPLEMENT_STRUCT(FWildcardPlacement)
    .Property("HeightOffsetMin", &ThisStruct::HeightOffsetMin, MicroBiomeFieldFlags)
    .Property("HeightOffsetMax", &ThisStruct::HeightOffsetMax, MicroBiomeFieldFlags)
    .Property("MaxWildcardAmount", &ThisStruct::MaxWildcardAmount, MicroBiomeFieldFlags);

IMPLEMENT_STRUCT(FRotation)
    .Property("bAlignToTerrain", &ThisStruct::bAlignToTerrain, MicroBiomeFieldFlags)
    .Property("RandomRotationMin", &ThisStruct::RandomRotationMin, MicroBiomeFieldFlags)
    .Property("RandomRotationMax", &ThisStruct::RandomRotationMax, MicroBiomeFieldFlags);

// These properties are also reached through FChildFiltering, which names this struct as its base,
// so adding or renaming one here changes both types.
IMPLEMENT_STRUCT(FFiltering)
    .Property("SlopeFilterMin", &ThisStruct::SlopeFilterMin, MicroBiomeFieldFlags)
    .Property("SlopeFilterMax", &ThisStruct::SlopeFilterMax, MicroBiomeFieldFlags)
    .Property("KnockoutMin", &ThisStruct::KnockoutMin, MicroBiomeFieldFlags)
    .Property("KnockoutMax", &ThisStruct::KnockoutMax, MicroBiomeFieldFlags)
    .Property("SpatialNoiseMin", &ThisStruct::SpatialNoiseMin, MicroBiomeFieldFlags)
    .Property("SpatialNoiseMax", &ThisStruct::SpatialNoiseMax, MicroBiomeFieldFlags)
    .Property("SpatialNoiseScale", &ThisStruct::SpatialNoiseScale, MicroBiomeFieldFlags);

// Inherits the slope, knockout and spatial noise properties from FFiltering and registers only
// what is added for children.
IMPLEMENT_STRUCT(FChildFiltering)
    .Super<FFiltering>()
    .Property("DistanceFadeNoise", &ThisStruct::DistanceFadeNoise, MicroBiomeFieldFlags)
    .Property("MaxChildAmount", &ThisStruct::MaxChildAmount, MicroBiomeFieldFlags);

// Registers the smallest of the three entry structs: the four groups AssetType, Placement,
// Rotation and Filtering, which the two larger entry structs below expose under the same names.
IMPLEMENT_STRUCT(FPCGWildcardEntry)
    .Property("AssetType", &ThisStruct::AssetType, MicroBiomeFieldFlags)
    .Property("Placement", &ThisStruct::Placement, MicroBiomeFieldFlags)
    .Property("Rotation", &ThisStruct::Rotation, MicroBiomeFieldFlags)
    .Property("Filtering", &ThisStruct::Filtering, MicroBiomeFieldFlags);

// Adds bounds and water settings to the four groups of the wildcard entry, and a WildcardEntries
// property of its own. The custom bounds are a single CustomBoundsSize here, whereas the
// collection struct below has a Min and Max pair, so code handling both cannot treat them alike.
IMPLEMENT_STRUCT(FPCGChildEntry)
    .Property("AssetType", &ThisStruct::AssetType, MicroBiomeFieldFlags)
    .Property("HasBounds", &ThisStruct::HasBounds, MicroBiomeFieldFlags)
    .Property("UseMeshBounds", &ThisStruct::UseMeshBounds, MicroBiomeFieldFlags)
    .Property("OnWaterSurface", &ThisStruct::OnWaterSurface, MicroBiomeFieldFlags)
    .Property("CustomBoundsSize", &ThisStruct::CustomBoundsSize, MicroBiomeFieldFlags)
    .Property("AffectedByOtherBounds", &ThisStruct::AffectedByOtherBounds, MicroBiomeFieldFlags)
    .Property("Placement", &ThisStruct::Placement, MicroBiomeFieldFlags)
    .Property("Rotation", &ThisStruct::Rotation, MicroBiomeFieldFlags)
    .Property("Filtering", &ThisStruct::Filtering, MicroBiomeFieldFlags)
    .Property("WildcardEntries", &ThisStruct::WildcardEntries, MicroBiomeFieldFlags);

// The top level of an asset description. It registers both WildcardEntries and ChildEntries, and
// the child entry struct registers WildcardEntries again, so code that walks the data has to visit
// wildcards at both levels.
IMPLEMENT_STRUCT(FPCGMicroBiomeAssetCollectionData)
    .Property("Enabled", &ThisStruct::Enabled, MicroBiomeFieldFlags)
    .Property("CollectionName", &ThisStruct::CollectionName, MicroBiomeFieldFlags)
    .Property("HasBounds", &ThisStruct::HasBounds, MicroBiomeFieldFlags)
    .Property("UseMeshBounds", &ThisStruct::UseMeshBounds, MicroBiomeFieldFlags)
    .Property("OnWaterSurface", &ThisStruct::OnWaterSurface, MicroBiomeFieldFlags)
    .Property("CustomBoundsMin", &ThisStruct::CustomBoundsMin, MicroBiomeFieldFlags)
    .Property("CustomBoundsMax", &ThisStruct::CustomBoundsMax, MicroBiomeFieldFlags)
    .Property("AffectedByOtherBounds", &ThisStruct::AffectedByOtherBounds, MicroBiomeFieldFlags)
    .Property("AssetType", &ThisStruct::AssetType, MicroBiomeFieldFlags)
    .Property("Placement", &ThisStruct::Placement, MicroBiomeFieldFlags)
    .Property("Rotation", &ThisStruct::Rotation, MicroBiomeFieldFlags)
    .Property("Filtering", &ThisStruct::Filtering, MicroBiomeFieldFlags)
    .Property("WildcardEntries", &ThisStruct::WildcardEntries, MicroBiomeFieldFlags)
    .Property("ChildEntries", &ThisStruct::ChildEntries, MicroBiomeFieldFlags);

// Pairs one asset reference with a Weight. The two structs that follow have the same shape for
// other kinds of asset.
IMPLEMENT_STRUCT(FPCGMicroBiomeAssetData)
    .Property("Mesh", &ThisStruct::Mesh, MicroBiomeFieldFlags)
    .Property("Weight", &ThisStruct::Weight, MicroBiomeFieldFlags);

IMPLEMENT_STRUCT(FPCGAssemblyData)
    .Property("PCGDataAsset", &ThisStruct::PCGDataAsset, MicroBiomeFieldFlags)
    .Property("Weight", &ThisStruct::Weight, MicroBiomeFieldFlags);

IMPLEMENT_STRUCT(FPCGResourceSpawnerData)
    .Property("Resource", &ThisStruct::Resource, MicroBiomeFieldFlags)
    .Property("Weight", &ThisStruct::Weight, MicroBiomeFieldFlags);

// Holds an original and an override material as a pair, so one entry describes one substitution.
IMPLEMENT_STRUCT(FRZ_PCGBiomeMaterialOverride)
    .Property("OriginalMaterial", &ThisStruct::OriginalMaterial, MicroBiomeFieldFlags)
    .Property("OverrideMaterial", &ThisStruct::OverrideMaterial, MicroBiomeFieldFlags);

IMPLEMENT_CLASS(URZ_MicroBiomeCollection).Property("MicroBiomes", &ThisClass::MicroBiomes, MicroBiomeFieldFlags);

// BiomeTags is the exception to the shared flags: it has CPF_Edit alone, so it can be edited in
// the details panel but is not exposed to Blueprint graphs as a property.
IMPLEMENT_CLASS(UPCGMicroBiomeDataCollection)
    .Property("MicroBiomeAssets", &ThisClass::MicroBiomeAssets, MicroBiomeFieldFlags)
    .Property("BiomeMaterialOverrides", &ThisClass::BiomeMaterialOverrides, MicroBiomeFieldFlags)
    .Property("BiomeTags", &ThisClass::BiomeTags, CPF_Edit)
    .Property("MicroBiomeMetaData", &ThisClass::MicroBiomeMetaData, MicroBiomeFieldFlags)
    .Property("ActorPopulationSettings", &ThisClass::ActorPopulationSettings, MicroBiomeFieldFlags)
    .Property("IsWaterBiome", &ThisClass::IsWaterBiome, MicroBiomeFieldFlags)
    .Property("DisplayName", &ThisClass::DisplayName, MicroBiomeFieldFlags)
    .Property("Description", &ThisClass::Description, MicroBiomeFieldFlags)
    .Property("BiomeColor", &ThisClass::BiomeColor, MicroBiomeFieldFlags)
    .Property("Difficulty", &ThisClass::Difficulty, MicroBiomeFieldFlags);

IMPLEMENT_CLASS(UPCGMicroBiomeMeshCollection).Property("Assets", &ThisClass::Assets, MicroBiomeFieldFlags);
IMPLEMENT_CLASS(UPCGAssemblyCollectionPrimaryDataAsset).Property("PCGAssemblies", &ThisClass::PCGAssemblies, MicroBiomeFieldFlags);
IMPLEMENT_CLASS(UResourceCollectionPrimaryDataAsset).Property("Resources", &ThisClass::Resources, MicroBiomeFieldFlags);
// Registered with FUNC_Static, so the function can be called through reflection without an
// instance of the class.
IMPLEMENT_CLASS(URZ_PCGBiomeMaterialOverrideOptions).Function("GetBiomeTags", &URZ_PCGBiomeMaterialOverrideOptions::GetBiomeTags, FUNC_Static);

// Builds the id from a fixed type and the object's own name, so renaming the asset changes its id.
// An asset named Lowlands gives MicroBiomeCollection:Lowlands.
FPrimaryAssetId URZ_MicroBiomeCollection::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(FPrimaryAssetType(TEXT("MicroBiomeCollection")), GetFName());
}

// Uses a different type string from the collection class above, which keeps the ids apart even
// when two assets share a name. Code that looks these assets up by type has to use exactly this
// text.
FPrimaryAssetId UPCGMicroBiomeDataCollection::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(FPrimaryAssetType(TEXT("MicroBiome")), GetFName());
}

// Lists the tags below Biome.Data as text, sorted, with None in front. With the tags
// Biome.Data.Swamp and Biome.Data.Forest the result is None, Biome.Data.Forest, Biome.Data.Swamp.
TArray<FString> URZ_PCGBiomeMaterialOverrideOptions::GetBiomeTags()
{
    const UGameplayTagsManager& Manager = UGameplayTagsManager::Get();
    TArray<FString> Names;
    // Passing false makes a missing tag come back as an invalid one without raising an error, so a
    // project that has not defined the root still gets a usable list holding just None.
    const FGameplayTag Root = Manager.RequestGameplayTag(FName(TEXT("Biome.Data")), false);
    if (Root.IsValid())
    {
        // The children request returns descendants at every depth but not the root itself, so
        // Biome.Data is not offered as a choice.
        for (const FGameplayTag& Tag : Manager.RequestGameplayTagChildren(Root)) Names.Add(Tag.ToString());
    }
    Names.Sort();
    // Inserted after the sort; added before it, None would land among the tags in alphabetical
    // order instead of staying first.
    Names.Insert(FString(TEXT("None")), 0);
    return Names;
}
