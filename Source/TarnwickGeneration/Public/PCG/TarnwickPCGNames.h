/*
 * Builds the FName constants that attributes and pins are looked up by: three ordered attribute
 * lists, one per kind of generated point, and single names under Pins. Being const objects at
 * namespace scope, they have internal linkage, so each source file that includes this header
 * constructs its own copies during static initialization, in the order written here. The copies
 * still compare equal, because an FName refers to the engine's shared name table. Comparison
 * ignores case, but every other character counts, spaces included. Several names are spelled out
 * both in the lists and under Pins, so a rename has to change each spelling.
 */
#pragma once

#include "CoreMinimal.h"

// Attribute and pin names of the game's procedural-generation nodes.
namespace TarnwickPCGNames
{
// The attributes of generated points, in order: child entries, entries and wildcards.
const TArray<FName> ChildEntryAttributes = {
    FName(TEXT("ChildAssetType")),
    FName(TEXT("Resources")),
    FName(TEXT("Assemblies")),
    FName(TEXT("Meshes")),
    FName(TEXT("SizeCategory")),
    FName(TEXT("AssetRatio")),
    FName(TEXT("AssetSpawnRadius")),
    FName(TEXT("AlignToTerrain")),
    FName(TEXT("RandomRotationMin")),
    FName(TEXT("RandomRotationMax")),
    FName(TEXT("SlopeFilterMin")),
    FName(TEXT("SlopeFilterMax")),
    FName(TEXT("HeightOffsetMin")),
    FName(TEXT("HeightOffsetMax")),
    FName(TEXT("KnockoutMin")),
    FName(TEXT("KnockoutMax")),
    FName(TEXT("SpatialNoiseMin")),
    FName(TEXT("SpatialNoiseMax")),
    FName(TEXT("SpatialNoiseScale")),
    FName(TEXT("HasBounds")),
    FName(TEXT("UseMeshBounds")),
    FName(TEXT("OnWaterSurface")),
    FName(TEXT("CustomBoundsSize")),
    FName(TEXT("DistanceFadeNoise")),
    FName(TEXT("AffectedByOtherBounds")),
    FName(TEXT("ParentIndex")),
    FName(TEXT("MaxChildAmount")),
    FName(TEXT("StoredIndex")),
};

// Positions are not interchangeable with the other lists: counted from 0, SlopeFilterMin is 13
// here, 10 in ChildEntryAttributes and 7 in WildcardAttributes. HasBounds comes second here but at
// 19 there, and the bounds are a CustomBoundsMin and CustomBoundsMax pair instead of the single
// CustomBoundsSize.
const TArray<FName> EntryAttributes = {
    FName(TEXT("Enabled")),
    FName(TEXT("HasBounds")),
    FName(TEXT("AssetType")),
    FName(TEXT("Resources")),
    FName(TEXT("Assemblies")),
    FName(TEXT("Meshes")),
    FName(TEXT("SizeCategory")),
    FName(TEXT("MinDistanceFromSelf")),
    FName(TEXT("CloseToCenterMin")),
    FName(TEXT("CloseToCenterMax")),
    FName(TEXT("AlignToTerrain")),
    FName(TEXT("RandomRotationMin")),
    FName(TEXT("RandomRotationMax")),
    FName(TEXT("SlopeFilterMin")),
    FName(TEXT("SlopeFilterMax")),
    FName(TEXT("HeightOffsetMin")),
    FName(TEXT("HeightOffsetMax")),
    FName(TEXT("KnockoutMin")),
    FName(TEXT("KnockoutMax")),
    FName(TEXT("SpatialNoiseMin")),
    FName(TEXT("SpatialNoiseMax")),
    FName(TEXT("SpatialNoiseScale")),
    FName(TEXT("UseMeshBounds")),
    FName(TEXT("OnWaterSurface")),
    FName(TEXT("CustomBoundsMin")),
    FName(TEXT("CustomBoundsMax")),
    FName(TEXT("AffectedByOtherBounds")),
    FName(TEXT("ParentIndex")),
};

// The shortest list: it has no SizeCategory, OnWaterSurface or bounds attributes, so code looping
// over it never touches those. ParentIndex is followed by two more names here, whereas in
// EntryAttributes it is the last.
const TArray<FName> WildcardAttributes = {
    FName(TEXT("WildcardAssetType")),
    FName(TEXT("Resources")),
    FName(TEXT("Assemblies")),
    FName(TEXT("Meshes")),
    FName(TEXT("AlignToTerrain")),
    FName(TEXT("RandomRotationMin")),
    FName(TEXT("RandomRotationMax")),
    FName(TEXT("SlopeFilterMin")),
    FName(TEXT("SlopeFilterMax")),
    FName(TEXT("HeightOffsetMin")),
    FName(TEXT("HeightOffsetMax")),
    FName(TEXT("KnockoutMin")),
    FName(TEXT("KnockoutMax")),
    FName(TEXT("SpatialNoiseMin")),
    FName(TEXT("SpatialNoiseMax")),
    FName(TEXT("SpatialNoiseScale")),
    FName(TEXT("ParentIndex")),
    FName(TEXT("MaxWildcardAmount")),
    FName(TEXT("ChildIndex")),
};

// Pins, attributes and validation results.
namespace Pins
{
const FName ArrayIndex = TEXT("ArrayIndex");
const FName AssemblyData = TEXT("AssemblyData");
const FName BaseMeshPoints = TEXT("BaseMeshPoints");
const FName Biome = TEXT("Biome");
const FName Child = TEXT("Child");
const FName ChildEntries = TEXT("ChildEntries");
// The same name closes WildcardAttributes; the other two lists lack it.
const FName ChildIndex = TEXT("ChildIndex");
const FName ChildWildcards = TEXT("ChildWildcards");
// Equal to the name in EntryAttributes; ChildEntryAttributes has CustomBoundsSize instead, so this
// finds nothing in that list.
const FName CustomBoundsMin = TEXT("CustomBoundsMin");
// A different name from DistanceFadeNoise in ChildEntryAttributes; neither matches the other in a
// lookup.
const FName DistanceFadeNoiseMax = TEXT("DistanceFadeNoiseMax");
const FName Entry = TEXT("Entry");
const FName EntryWildcards = TEXT("EntryWildcards");
const FName HasAssemblies = TEXT("HasAssemblies");
const FName HasMeshes = TEXT("HasMeshes");
const FName HasResources = TEXT("HasResources");
const FName In = TEXT("In");
const FName InputData = TEXT("InputData");
const FName IsWaterBiome = TEXT("IsWaterBiome");
// FName splits off a trailing number only after an underscore, so the digit here is part of the
// text and the three overrides are unrelated names.
const FName MaterialOverride0 = TEXT("MaterialOverride0");
const FName MaterialOverride1 = TEXT("MaterialOverride1");
const FName MaterialOverride2 = TEXT("MaterialOverride2");
const FName MaxChildAmountIsZero = TEXT("MaxChildAmountIsZero");
const FName MaxWildcardAmountIsZero = TEXT("MaxWildcardAmountIsZero");
// Singular, unlike the Meshes attribute of the three lists, so the two never match.
const FName Mesh = TEXT("Mesh");
const FName Metadata = TEXT("Metadata");
const FName MicrobiomeData = TEXT("MicrobiomeData");
const FName OffsetMax = TEXT("OffsetMax");
const FName OffsetMin = TEXT("OffsetMin");
const FName OriginPoints = TEXT("OriginPoints");
const FName OutputData = TEXT("OutputData");
// Not equal to the label "Output points", because the space makes that another name; the
// difference in case alone would not.
const FName OutputPoints = TEXT("OutputPoints");
// The one name under Pins that occurs in all three lists.
const FName ParentIndex = TEXT("ParentIndex");
const FName PathfindingPoints = TEXT("PathfindingPoints");
const FName Points = TEXT("Points");
const FName ResourceData = TEXT("ResourceData");
const FName ResourcePoints = TEXT("ResourcePoints");
const FName ResultingAssemblyPoints = TEXT("ResultingAssemblyPoints");
const FName ResultingPoints = TEXT("ResultingPoints");
const FName SelfBoundsMax = TEXT("SelfBoundsMax");
const FName SelfBoundsMin = TEXT("SelfBoundsMin");
const FName SpatialNoiseTransform = TEXT("SpatialNoiseTransform");
const FName StartLocation = TEXT("StartLocation");
const FName StartPoint = TEXT("StartPoint");
// Also the last name of ChildEntryAttributes, and absent from the other two lists.
const FName StoredIndex = TEXT("StoredIndex");
const FName StreamPoints = TEXT("StreamPoints");
const FName TrunkPoints = TEXT("TrunkPoints");
const FName Wildcard = TEXT("Wildcard");
const FName WildcardPoints = TEXT("WildcardPoints");
const FName Wildcards = TEXT("Wildcards");
}
}
