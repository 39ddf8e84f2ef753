/*
 * Pins the exact text of string, name and rich-text constants, so that a changed spelling, letter
 * case or array order fails a test. Lists of FName constants go through ToStrings and then
 * ExpectExactly, which pairs actual and expected entries by position; single constants are
 * compared directly. The comparison is made on text because FName equality ignores case and would
 * let a change of case through. The tests share no mutable state and can run in any order; the one
 * file-level value is a copy taken during static initialisation.
 */
#include "CoreMinimal.h"
#include "Debug/TarnwickRichTextMarkup.h"
#include "Internationalization/Text.h"
#include "MeshBlendNames.h"
#include "PCG/TarnwickPCGNames.h"
#include "RZBehaviorTreeNames.h"
#include "RZ_SaveLoadFieldNames.h"
#include "Settings/TarnwickSettingsNames.h"
#include "System/TarnwickGameNames.h"
#include "World/RZ_WorldMetadataNames.h"

#include <gtest/gtest.h>

namespace
{
// Built while the program loads, as the world lifecycle's own statics are.
const FString GMetadataFileNameAtLoad = RZ_WorldMetadataNames::MetadataFileName;

// Keeps order and duplicates, so an index reported by ExpectExactly is also the index in the name
// array passed in here.
TArray<FString> ToStrings(const TArray<FName>& Names)
{
    TArray<FString> Out;
    for (const FName& Name : Names) Out.Add(Name.ToString());
    return Out;
}

// Compares the length first, then each entry at its position; a list with the right entries in
// another order fails.
void ExpectExactly(const TArray<FString>& Actual, std::initializer_list<const char*> Expected)
{
    // The loop below indexes Actual by the length of Expected, so unequal lengths must stop here
    // or it could read past the end. A fatal assertion returns only from this helper: the calling
    // test still runs its later checks.
    ASSERT_EQ(Actual.Num(), static_cast<int32>(Expected.size()));
    int32 Index = 0;
    for (const char* Text : Expected)
    {
        // Compares characters, case included, not pointers. It is non-fatal, so one run lists
        // every wrong entry with its index.
        EXPECT_STREQ(*Actual[Index], Text) << "at " << Index;
        ++Index;
    }
}
}

TEST(WorldMetadataNames, TheMetadataFileNameIsWorldFollowedByTheSuffixEvenAtLoad)
{
    // The suffix brings its own underscore and extension: "World" followed by "_Metadata.json"
    // gives "World_Metadata.json".
    EXPECT_STREQ(*RZ_WorldMetadataNames::MetadataFileName, "World_Metadata.json");
    // C++ leaves the initialisation order of dynamically initialised globals in different source
    // files unspecified. The copy was taken in that phase, so it matches only if the constant
    // already held its full text by then; the check above, made once the tests run, cannot show
    // that.
    EXPECT_STREQ(*GMetadataFileNameAtLoad, "World_Metadata.json");
    EXPECT_STREQ(*RZ_WorldMetadataNames::MetadataFileSuffix, "_Metadata.json");
    EXPECT_STREQ(*RZ_WorldMetadataNames::WorldNameKey, "WorldName");
    EXPECT_STREQ(*RZ_WorldMetadataNames::WorldSeedKey, "WorldSeed");
    EXPECT_STREQ(*RZ_WorldMetadataNames::CreationTimeKey, "CreationTime");
}

TEST(SaveLoadFieldNames, MemberNamesKeepTheirCase)
{
    using namespace RZ_SaveLoadFieldNames;
    // Constants on the left pair with literals on the right purely by position, so an addition
    // must go at the same place in both lists.
    ExpectExactly({Type, Path, Name, Guid, Outer, Singleton, ReplicatedObject, ExternalObjectGuid, LevelGuid, Attributes, Field, Data, Key,
                   Value, Components, Owner, Transform, ServerPlayerData, LocalPlayerData, IsSet, Struct},
                  {"Type", "Path", "Name", "Guid", "Outer", "Singleton", "ReplicatedObject", "ExternalObjectGuid", "LevelGuid", "Attributes",
                   "Field", "Data", "Key", "Value", "Components", "Owner", "Transform", "ServerPlayerData", "LocalPlayerData", "IsSet",
                   "Struct"});
    // The constant's name is not its text here: StructLayoutName holds "Name" and StructLayoutType
    // holds "Type", the same texts as Name and Type in the list above.
    ExpectExactly({StructLayouts, StructLayoutName, StructLayoutType, LocalPropertyIndex},
                  {"StructLayouts", "Name", "Type", "LocalPropertyIndex"});
    ExpectExactly({PlayerStateData, PlayerControllerData}, {"PlayerStateData", "PlayerControllerData"});
}

TEST(GameNames, NamesOfTheGameAndItsPlugins)
{
    EXPECT_STREQ(*TarnwickGameNames::WorldGeneration.ToString(), "WorldGeneration");
    // The text carries an "RZ_" prefix that the constant's own name lacks.
    EXPECT_STREQ(*TarnwickGameNames::StructureInstanceVisualsV1.ToString(), "RZ_StructureInstanceVisualsV1");
    EXPECT_STREQ(*TarnwickGameNames::CraftingRecipe.ToString(), "CraftingRecipe");
    EXPECT_STREQ(*TarnwickGameNames::StaticWorldAsset.ToString(), "StaticWorldAsset");
    EXPECT_STREQ(*TarnwickGameNames::MeshSocket.ToString(), "MeshSocket");
    EXPECT_STREQ(*TarnwickGameNames::EncounterSpawner.ToString(), "EncounterSpawner");
    EXPECT_STREQ(*TarnwickGameNames::EncounterSpawnComponent.ToString(), "EncounterSpawnComponent");
    EXPECT_STREQ(*TarnwickGameNames::DataLayerReference.ToString(), "DataLayerReference");
    EXPECT_STREQ(*RZBehaviorTreeNames::IsContextReady.ToString(), "IsContextReady");
    // The texts have an underscore where the constants have none, as AutoBlendSmall is
    // "AutoBlend_Small"; AutoBlendID is the exception and matches its name exactly.
    ExpectExactly(ToStrings({MeshBlendNames::AutoBlendID, MeshBlendNames::AutoBlendSmall, MeshBlendNames::AutoBlendMedium,
                             MeshBlendNames::AutoBlendLarge, MeshBlendNames::AutoBlendExtraLarge, MeshBlendNames::AutoBlendDisabled,
                             MeshBlendNames::AutoBlendPooledActor}),
                  {"AutoBlendID", "AutoBlend_Small", "AutoBlend_Medium", "AutoBlend_Large", "AutoBlend_ExtraLarge", "AutoBlend_Disabled",
                   "AutoBlend_PooledActor"});
    // Two texts differ from their constants: SetupDialog is "BP_OnSetupDialog" and SetupTab is
    // "K2_SetupTab".
    ExpectExactly(ToStrings({TarnwickScriptEventNames::UpdateButtonStyle, TarnwickScriptEventNames::UpdateButtonText,
                             TarnwickScriptEventNames::SetupDialog, TarnwickScriptEventNames::SetPrimaryKeyText,
                             TarnwickScriptEventNames::SetSecondaryKeyText, TarnwickScriptEventNames::SetTabLabelInfo,
                             TarnwickScriptEventNames::SetupTab}),
                  {"UpdateButtonStyle", "UpdateButtonText", "BP_OnSetupDialog", "SetPrimaryKeyText", "SetSecondaryKeyText", "SetTabLabelInfo",
                   "K2_SetupTab"});
    EXPECT_STREQ(*TarnwickSettingsNames::SharedSettingsSaveSlot, "SharedGameSettings");
    // Names compare without regard to case.
    EXPECT_EQ(TarnwickGameNames::MeshSocket, FName("meshsocket"));
}

TEST(PCGNames, TheThreeAttributeSetsInOrder)
{
    // The array itself comes from the constants, so an attribute added, dropped or moved there
    // fails here. This set and the next both hold 28 names, so the length cannot tell them apart;
    // the text does, at index 0: "ChildAssetType" against "Enabled".
    ExpectExactly(ToStrings(TarnwickPCGNames::ChildEntryAttributes),
                  {"ChildAssetType", "Resources", "Assemblies", "Meshes", "SizeCategory", "AssetRatio", "AssetSpawnRadius", "AlignToTerrain",
                   "RandomRotationMin", "RandomRotationMax", "SlopeFilterMin", "SlopeFilterMax", "HeightOffsetMin", "HeightOffsetMax",
                   "KnockoutMin", "KnockoutMax", "SpatialNoiseMin", "SpatialNoiseMax", "SpatialNoiseScale", "HasBounds", "UseMeshBounds",
                   "OnWaterSurface", "CustomBoundsSize", "DistanceFadeNoise", "AffectedByOtherBounds", "ParentIndex", "MaxChildAmount",
                   "StoredIndex"});
    // Shared names sit at different positions: "HasBounds" is at index 1 here and at index 19 in
    // the child set.
    ExpectExactly(ToStrings(TarnwickPCGNames::EntryAttributes),
                  {"Enabled", "HasBounds", "AssetType", "Resources", "Assemblies", "Meshes", "SizeCategory", "MinDistanceFromSelf",
                   "CloseToCenterMin", "CloseToCenterMax", "AlignToTerrain", "RandomRotationMin", "RandomRotationMax", "SlopeFilterMin",
                   "SlopeFilterMax", "HeightOffsetMin", "HeightOffsetMax", "KnockoutMin", "KnockoutMax", "SpatialNoiseMin", "SpatialNoiseMax",
                   "SpatialNoiseScale", "UseMeshBounds", "OnWaterSurface", "CustomBoundsMin", "CustomBoundsMax", "AffectedByOtherBounds",
                   "ParentIndex"});
    ExpectExactly(ToStrings(TarnwickPCGNames::WildcardAttributes),
                  {"WildcardAssetType", "Resources", "Assemblies", "Meshes", "AlignToTerrain", "RandomRotationMin", "RandomRotationMax",
                   "SlopeFilterMin", "SlopeFilterMax", "HeightOffsetMin", "HeightOffsetMax", "KnockoutMin", "KnockoutMax", "SpatialNoiseMin",
                   "SpatialNoiseMax", "SpatialNoiseScale", "ParentIndex", "MaxWildcardAmount", "ChildIndex"});
}

TEST(PCGNames, PinAndValidationNames)
{
    using namespace TarnwickPCGNames::Pins;
    // The order is this test's own, alphabetical, so only the spelling is pinned. Unlike with the
    // attribute arrays, a new pin constant goes unchecked until it is added to both lists.
    ExpectExactly(ToStrings({ArrayIndex, AssemblyData, BaseMeshPoints, Biome, Child, ChildEntries, ChildIndex, ChildWildcards, CustomBoundsMin,
                             DistanceFadeNoiseMax, Entry, EntryWildcards, HasAssemblies, HasMeshes, HasResources, In, InputData, IsWaterBiome,
                             MaterialOverride0, MaterialOverride1, MaterialOverride2, MaxChildAmountIsZero, MaxWildcardAmountIsZero, Mesh,
                             Metadata, MicrobiomeData, OffsetMax, OffsetMin, OriginPoints, OutputData, OutputPoints, ParentIndex,
                             PathfindingPoints, Points, ResourceData, ResourcePoints, ResultingAssemblyPoints, ResultingPoints, SelfBoundsMax,
                             SelfBoundsMin, SpatialNoiseTransform, StartLocation, StartPoint, StoredIndex, StreamPoints, TrunkPoints, Wildcard,
                             WildcardPoints, Wildcards}),
                  {"ArrayIndex", "AssemblyData", "BaseMeshPoints", "Biome", "Child", "ChildEntries", "ChildIndex", "ChildWildcards",
                   "CustomBoundsMin", "DistanceFadeNoiseMax", "Entry", "EntryWildcards", "HasAssemblies", "HasMeshes", "HasResources", "In",
                   "InputData", "IsWaterBiome", "MaterialOverride0", "MaterialOverride1", "MaterialOverride2", "MaxChildAmountIsZero",
                   "MaxWildcardAmountIsZero", "Mesh", "Metadata", "MicrobiomeData", "OffsetMax", "OffsetMin", "OriginPoints", "OutputData",
                   "OutputPoints", "ParentIndex", "PathfindingPoints", "Points", "ResourceData", "ResourcePoints", "ResultingAssemblyPoints",
                   "ResultingPoints", "SelfBoundsMax", "SelfBoundsMin", "SpatialNoiseTransform", "StartLocation", "StartPoint", "StoredIndex",
                   "StreamPoints", "TrunkPoints", "Wildcard", "WildcardPoints", "Wildcards"});
}

TEST(RichTextMarkup, TagsOfTheDebugMenusAndThePerformanceDisplay)
{
    using namespace TarnwickRichTextMarkup;
    const FText Tags[] = {CloseTag, Headline, Title, Paragraph, SmallButton, BigButton, PerformanceButton, PerformanceText};
    const char* Expected[] = {"</>", "<Headline>", "<Title>", "<Paragraph>", "<SmallButton>", "<BigButton>", "<PerformanceButton>",
                              "<PerformanceText>"};
    // The bound is the length of both arrays, so a new tag needs an entry in each and a higher
    // bound.
    for (int32 Index = 0; Index < 8; ++Index)
    {
        EXPECT_STREQ(*Tags[Index].ToString(), Expected[Index]);
    }
}

TEST(SettingsNames, TheUnknownMappingTextIsLocalizable)
{
    const FText& Text = TarnwickSettingsNames::UnknownMappingName;
    EXPECT_STREQ(*Text.ToString(), "Unknown Mapping");
    // Displaying the right words does not make a text localizable; translations are looked up by
    // namespace and key, so both are checked. The fatal assertion comes first because GetValue
    // requires a set optional.
    ASSERT_TRUE(FTextInspector::GetNamespace(Text).IsSet());
    EXPECT_STREQ(*FTextInspector::GetNamespace(Text).GetValue(), "RZ_GameSettings");
    ASSERT_TRUE(FTextInspector::GetKey(Text).IsSet());
    EXPECT_STREQ(*FTextInspector::GetKey(Text).GetValue(), "RZErrors_UnknownMappingName");
}
