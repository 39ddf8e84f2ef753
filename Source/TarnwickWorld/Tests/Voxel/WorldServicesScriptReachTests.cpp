// What scripts reach of the world services: world creation's end, the voxel camera freeze, the
// session mutators, the world lifecycle, the world library, the character population layers and
// the microbiome data. A script freezes the voxel camera and reads the mutators; another finds a
// teleport spot from its own place and sets and clears the current world's information.

#include "Engine/GameInstance.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "Voxel/RZ_VoxelCameraFreezeSubsystem.h"
#include "World/RZ_MutatorSubsystem.h"
#include "World/RZ_MutatorSyncActor.h"
#include "World/RZ_WorldLifecycleSubsystem.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// World creation's end, the voxel camera freeze, the session mutators, the world lifecycle and its
// records, the world library, the population layers and the microbiome data scripts read (its
// biome tags are hidden from scripts). The collection's Difficulty, a class of difficulty
// provider, is left out: the difficulty providers are not built here.
const FScriptNameEntry WorldServicesNames[] = {
    {"URZ_WorldCreationSubsystem", "GetHasFinishedWorldCreation", EScriptName::Function},
    {"URZ_VoxelCameraFreezeSubsystem", "FreezeVoxelCamera", EScriptName::Function},
    {"URZ_VoxelCameraFreezeSubsystem", "IsVoxelCameraFrozen", EScriptName::Function},
    {"URZ_MutatorSubsystem", "GetMutators", EScriptName::Function},
    {"FRZ_Mutators", "Seed", EScriptName::Property},
    {"FRZ_Mutators", "SpawnCharactersModifier", EScriptName::Property},
    {"FRZ_Mutators", "SkipTutorial", EScriptName::Property},
    {"FRZ_Mutators", "UsePOICameras", EScriptName::Property},
    {"URZ_WorldLifecycleSubsystem", "CreateNewWorldInfo", EScriptName::Function},
    {"URZ_WorldLifecycleSubsystem", "DeleteWorld", EScriptName::Function},
    {"URZ_WorldLifecycleSubsystem", "DoesMetadataExistOnDisk", EScriptName::Function},
    {"URZ_WorldLifecycleSubsystem", "GetAllWorldSaves", EScriptName::Function},
    {"URZ_WorldLifecycleSubsystem", "GetMostRecentSavedWorld", EScriptName::Function},
    {"URZ_WorldLifecycleSubsystem", "GetMetaDataFiles", EScriptName::Function},
    {"URZ_WorldLifecycleSubsystem", "GetWorldInfo", EScriptName::Function},
    {"URZ_WorldLifecycleSubsystem", "SetWorldInfo", EScriptName::Function},
    {"URZ_WorldLifecycleSubsystem", "HasValidWorldInfo", EScriptName::Function},
    {"URZ_WorldLifecycleSubsystem", "InvalidateWorldInfo", EScriptName::Function},
    {"FRZ_WorldInfo", "Name", EScriptName::Property},
    {"FRZ_WorldInfo", "Seed", EScriptName::Property},
    {"FRZ_WorldInfo", "CreationTime", EScriptName::Property},
    {"FRZ_WorldSaveData", "WorldInfo", EScriptName::Property},
    {"FRZ_WorldSaveData", "SaveFiles", EScriptName::Property},
    {"URZ_WorldFunctionLibrary", "FindTeleportSpot", EScriptName::Function},
    {"URZ_WorldFunctionLibrary", "GetGravityZ", EScriptName::Function},
    {"URZ_WorldFunctionLibrary", "IsInMainLevel", EScriptName::Function},
    {"URZ_CharacterPopulationSettings", "GetVoxelLayers", EScriptName::Function},
    {"UPCGMicroBiomeDataCollection", "MicroBiomeAssets", EScriptName::Property},
    {"UPCGMicroBiomeDataCollection", "BiomeMaterialOverrides", EScriptName::Property},
    {"UPCGMicroBiomeDataCollection", "MicroBiomeMetaData", EScriptName::Property},
    {"UPCGMicroBiomeDataCollection", "IsWaterBiome", EScriptName::Property},
    {"UPCGMicroBiomeDataCollection", "DisplayName", EScriptName::Property},
    {"UPCGMicroBiomeDataCollection", "Description", EScriptName::Property},
    {"UPCGMicroBiomeDataCollection", "ActorPopulationSettings", EScriptName::Property},
    {"UPCGMicroBiomeDataCollection", "BiomeColor", EScriptName::Property},
    {"FMicroBiomeData", "MicroBiomeDataAsset", EScriptName::Property},
    {"FMicroBiomeData", "Amount", EScriptName::Property},
    {"FMicroBiomeData", "UseTargetWorldHeight", EScriptName::Property},
    {"FMicroBiomeData", "TargetWorldHeight", EScriptName::Property},
    {"FMicroBiomeData", "UseTargetDistanceFromStart", EScriptName::Property},
    {"FMicroBiomeData", "TargetDistanceFromStart", EScriptName::Property},
    {"FMicroBiomeData", "Spread", EScriptName::Property},
    {"FMicroBiomeData", "StampValues", EScriptName::Property},
    {"FMicroBiomeHeightStampValues", "SizeXMin", EScriptName::Property},
    {"FMicroBiomeHeightStampValues", "SizeXMax", EScriptName::Property},
    {"FMicroBiomeHeightStampValues", "SizeYMin", EScriptName::Property},
    {"FMicroBiomeHeightStampValues", "SizeYMax", EScriptName::Property},
    {"FMicroBiomeHeightStampValues", "NoiseAmplitude", EScriptName::Property},
    {"FMicroBiomeHeightStampValues", "NoiseFeatureScale", EScriptName::Property},
    {"FPCGMicroBiomeAssetCollectionData", "Enabled", EScriptName::Property},
    {"FPCGMicroBiomeAssetCollectionData", "CollectionName", EScriptName::Property},
    {"FPCGMicroBiomeAssetCollectionData", "HasBounds", EScriptName::Property},
    {"FPCGMicroBiomeAssetCollectionData", "UseMeshBounds", EScriptName::Property},
    {"FPCGMicroBiomeAssetCollectionData", "OnWaterSurface", EScriptName::Property},
    {"FPCGMicroBiomeAssetCollectionData", "CustomBoundsMin", EScriptName::Property},
    {"FPCGMicroBiomeAssetCollectionData", "CustomBoundsMax", EScriptName::Property},
    {"FPCGMicroBiomeAssetCollectionData", "AffectedByOtherBounds", EScriptName::Property},
    {"FPCGMicroBiomeAssetCollectionData", "AssetType", EScriptName::Property},
    {"FPCGMicroBiomeAssetCollectionData", "Placement", EScriptName::Property},
    {"FPCGMicroBiomeAssetCollectionData", "Rotation", EScriptName::Property},
    {"FPCGMicroBiomeAssetCollectionData", "Filtering", EScriptName::Property},
    {"FPCGMicroBiomeAssetCollectionData", "WildcardEntries", EScriptName::Property},
    {"FPCGMicroBiomeAssetCollectionData", "ChildEntries", EScriptName::Property},
    {"FPCGChildEntry", "AssetType", EScriptName::Property},
    {"FPCGChildEntry", "HasBounds", EScriptName::Property},
    {"FPCGChildEntry", "UseMeshBounds", EScriptName::Property},
    {"FPCGChildEntry", "OnWaterSurface", EScriptName::Property},
    {"FPCGChildEntry", "CustomBoundsSize", EScriptName::Property},
    {"FPCGChildEntry", "AffectedByOtherBounds", EScriptName::Property},
    {"FPCGChildEntry", "Placement", EScriptName::Property},
    {"FPCGChildEntry", "Rotation", EScriptName::Property},
    {"FPCGChildEntry", "Filtering", EScriptName::Property},
    {"FPCGChildEntry", "WildcardEntries", EScriptName::Property},
    {"FPCGWildcardEntry", "AssetType", EScriptName::Property},
    {"FPCGWildcardEntry", "Placement", EScriptName::Property},
    {"FPCGWildcardEntry", "Rotation", EScriptName::Property},
    {"FPCGWildcardEntry", "Filtering", EScriptName::Property},
};
// The long class names of the rows that repeat are held once here, so the several lifecycle rows
// cannot drift apart in spelling. The names table above still spells the class out in full, so a
// renamed class has to be changed in both places.
constexpr const char* Lifecycle = "URZ_WorldLifecycleSubsystem";
// Same purpose for the microbiome collection, whose members are split over two rows below.
constexpr const char* Collection = "UPCGMicroBiomeDataCollection";
// Pairs a type with a piece of script in which Self stands for a value of that type. Each value
// lands in a local or expression of the expected type, so a name that exists with an incompatible
// type fails to compile, which the names table alone would not show. Static functions are reached
// through a namespace without the leading U, as in RZ_WorldFunctionLibrary::GetGravityZ, and the
// library's rows use AActor because its functions take an object of the world as first argument.
// Some names stand only here, such as SetCurrentWorldSeed and FRZ_SaveFileInfo, so neither table
// replaces the other.
const FScriptReachEntry WorldServicesReach[] = {
    {"URZ_WorldCreationSubsystem", "bool B = Self.GetHasFinishedWorldCreation();"},
    {"URZ_VoxelCameraFreezeSubsystem", "Self.FreezeVoxelCamera(!Self.IsVoxelCameraFrozen());"},
    {"URZ_MutatorSubsystem", "FRZ_Mutators M = Self.GetMutators(); int Seed = M.Seed + M.SpawnCharactersModifier; bool B = M.SkipTutorial || M.UsePOICameras;"},
    {Lifecycle, "Self.CreateNewWorldInfo(\"Reach\", 3); Self.DeleteWorld(\"Reach\"); bool B = Self.DoesMetadataExistOnDisk(\"Reach\");"},
    {Lifecycle, "array<FRZ_WorldSaveData> All; Self.GetAllWorldSaves(All, true); FRZ_WorldSaveData Recent; bool B = Self.GetMostRecentSavedWorld(Recent);"},
    {Lifecycle, "array<FRZ_WorldInfo> Known = Self.GetMetaDataFiles(); FRZ_WorldInfo I = Self.GetWorldInfo(); Self.SetWorldInfo(I);"},
    {Lifecycle, "bool B = Self.HasValidWorldInfo(); Self.InvalidateWorldInfo(); bool S = Self.SetCurrentWorldSeed(5);"},
    {"FRZ_WorldInfo", "FString N = Self.Name; int S = Self.Seed; FDateTime T = Self.CreationTime; Self.Name = N; Self.Seed = S; Self.CreationTime = T;"},
    {"FRZ_WorldSaveData", "FRZ_WorldInfo I = Self.WorldInfo; int N = Self.SaveFiles.length();"},
    {"FRZ_SaveFileInfo", "FString N = Self.Name + Self.Path; FDateTime T = Self.LastModified; int64 S = Self.Size;"},
    {"AActor", "bool M = RZ_WorldFunctionLibrary::IsInMainLevel(Self); float G = RZ_WorldFunctionLibrary::GetGravityZ(Self);"},
    {"AActor", "FVector L = Self.GetActorLocation(); bool T = RZ_WorldFunctionLibrary::FindTeleportSpot(Self, L, FRotator(), Self);"},
    {"URZ_CharacterPopulationSettings", "FVoxelStackHeightLayer L = RZ_CharacterPopulationSettings::GetVoxelLayers();"},
    {"URZ_MicroBiomeCollection", "FMicroBiomeData D = Self.MicroBiomes[0]; int A = D.Amount; bool H = D.UseTargetWorldHeight || D.UseTargetDistanceFromStart;"},
    {"FMicroBiomeData", "float F = Self.TargetWorldHeight + Self.TargetDistanceFromStart + Self.Spread; FMicroBiomeHeightStampValues V = Self.StampValues;"},
    {"FMicroBiomeHeightStampValues", "float F = Self.SizeXMin + Self.SizeXMax + Self.SizeYMin + Self.SizeYMax + Self.NoiseAmplitude + Self.NoiseFeatureScale;"},
    {Collection, "int N = Self.MicroBiomeAssets.length() + Self.BiomeMaterialOverrides.length(); UVoxelFloatMetadata@ M = Self.MicroBiomeMetaData;"},
    {Collection, "URZ_MicrobiomeActorPopulationSettings@ P = Self.ActorPopulationSettings; bool W = Self.IsWaterBiome; FText D = Self.DisplayName; FText E = Self.Description; FColor C = Self.BiomeColor;"},
    {"FPCGMicroBiomeAssetCollectionData", "bool B = Self.Enabled && Self.HasBounds && Self.UseMeshBounds && Self.OnWaterSurface && Self.AffectedByOtherBounds; FString N = Self.CollectionName;"},
    {"FPCGMicroBiomeAssetCollectionData", "FVector A = Self.CustomBoundsMin; A = Self.CustomBoundsMax; FAssetType T = Self.AssetType; FPlacement P = Self.Placement; FRotation R = Self.Rotation; FFiltering F = Self.Filtering;"},
    {"FPCGMicroBiomeAssetCollectionData", "int N = Self.WildcardEntries.length() + Self.ChildEntries.length();"},
    {"FAssetType", "ESizeCategory S = Self.SizeCategory; EAssetTypeEnum T = Self.AssetType; UResourceCollectionPrimaryDataAsset@ R = Self.Resources;"},
    {"FWildcardAssetType", "UPCGAssemblyCollectionPrimaryDataAsset@ A = Self.Assemblies; UPCGMicroBiomeMeshCollection@ M = Self.Meshes;"},
    {"FPlacement", "float F = Self.MinDistanceFromSelf + Self.HeightOffsetMin + Self.HeightOffsetMax + Self.CloseToCenterMin + Self.CloseToCenterMax;"},
    {"FChildPlacement", "float F = Self.AssetRatio + Self.AssetSpawnRadius + Self.HeightOffsetMin + Self.HeightOffsetMax;"},
    {"FWildcardPlacement", "float F = Self.HeightOffsetMin + Self.HeightOffsetMax; int N = Self.MaxWildcardAmount;"},
    {"FRotation", "bool B = Self.bAlignToTerrain; FRotator R = Self.RandomRotationMin; R = Self.RandomRotationMax;"},
    {"FFiltering", "float F = Self.SlopeFilterMin + Self.SlopeFilterMax + Self.KnockoutMin + Self.KnockoutMax + Self.SpatialNoiseMin + Self.SpatialNoiseMax + Self.SpatialNoiseScale;"},
    {"FChildFiltering", "float F = Self.SlopeFilterMin + Self.DistanceFadeNoise; int N = Self.MaxChildAmount;"},
    {"FPCGWildcardEntry", "FWildcardAssetType T = Self.AssetType; FWildcardPlacement P = Self.Placement; FRotation R = Self.Rotation; FFiltering F = Self.Filtering;"},
    {"FPCGChildEntry", "FAssetType T = Self.AssetType; bool B = Self.HasBounds && Self.UseMeshBounds && Self.OnWaterSurface && Self.AffectedByOtherBounds; float S = Self.CustomBoundsSize;"},
    {"FPCGChildEntry", "FChildPlacement P = Self.Placement; FRotation R = Self.Rotation; FChildFiltering F = Self.Filtering; int N = Self.WildcardEntries.length();"},
    {"UPCGMicroBiomeMeshCollection", "FPCGMicroBiomeAssetData D = Self.Assets[0]; FSoftObjectPath M = D.Mesh; float W = D.Weight;"},
    {"UPCGAssemblyCollectionPrimaryDataAsset", "FPCGAssemblyData D = Self.PCGAssemblies[0]; UPCGDataAsset@ A = D.PCGDataAsset; float W = D.Weight;"},
    {"UResourceCollectionPrimaryDataAsset", "FPCGResourceSpawnerData D = Self.Resources[0]; UResourceSpawnerPrimaryDataAsset@ R = D.Resource; float W = D.Weight;"},
    {"FRZ_PCGBiomeMaterialOverride", "FSoftObjectPath O = Self.OriginalMaterial; O = Self.OverrideMaterial;"},
};

// The return value carries the verdict: the session's seed when the freeze reads back as true, or
// -2 when it does not. The seed is read only on the frozen branch, so one number proves both
// steps. The test finds Run by its declaration, so a change to the parameter types here must be
// repeated there.
const char* const FreezeScript = R"(
int Run(URZ_VoxelCameraFreezeSubsystem@ Freeze, URZ_MutatorSubsystem@ Mutators)
{
    Freeze.FreezeVoxelCamera(true);
    return Freeze.IsVoxelCameraFrozen() ? Mutators.GetMutators().Seed : -2;
}
)";

// The place to try goes in and the spot found comes out; the current world is described and cleared.
const char* const TeleportScript = R"(
int Run(AActor@ Traveller, URZ_WorldLifecycleSubsystem@ Lifecycle)
{
    FVector Place;
    Place.X = 640.0;
    Place.Y = -20.0;
    Place.Z = 150.0;
    if (!RZ_WorldFunctionLibrary::FindTeleportSpot(Traveller, Place, FRotator(), Traveller)) return -1;
    FRZ_WorldInfo Info;
    Info.Name = "Mossbank";
    Info.Seed = 77;
    Info.CreationTime.Ticks = 639000000000000000;
    Lifecycle.SetWorldInfo(Info);
    if (!Lifecycle.HasValidWorldInfo() || Lifecycle.GetWorldInfo().Seed != 77) return -2;
    Lifecycle.InvalidateWorldInfo();
    if (Lifecycle.HasValidWorldInfo()) return -3;
    return int(Place.X) + (RZ_WorldFunctionLibrary::GetGravityZ(Traveller) < 0.0 ? 1 : 0);
}
)";

// Gives the two tests that run scripts a world, which comes from the base fixture, and adds only a
// cleanup. The two table tests below are plain tests, since looking up and compiling names needs
// no world.
class FWorldServicesScriptTest : public FWorldGenerationFixture
{
protected:
    // Clears the static state first and then hands over to the base, which this override would
    // otherwise hide.
    void TearDown() override
    {
        // The camera query is a static member, so whatever is stored in it would outlast this
        // test's world and be seen by the next test in the same process.
        URZ_VoxelCameraFreezeSubsystem::QueryPlayerCamera = nullptr;
        FWorldGenerationFixture::TearDown();
    }
};
}

// Asks for the unreachable names and expects none. The comparison is with an empty list and not
// with a flag, so the result itself holds the names that are missing. A name added to the script
// bindings is checked only once it has a row in the table.
TEST(WorldServicesScripts, EveryNameTheWorldServicesGiveScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(WorldServicesNames), TArray<FString>());
}

// Goes further than the lookup above: a name can be registered and still be unusable because of
// its type, its constness or the way it is called. Here the use itself has to compile.
TEST(WorldServicesScripts, EveryNameTheWorldServicesGiveScriptsCompiles)
{
    // A host of its own keeps the compiled module apart from the modules of the other tests.
    FScriptHost Host;
    // One flag answers for the whole table, so a single row that does not compile fails the test.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("WorldServicesReach"), WorldServicesReach));
}

// The script freezes the voxel camera and reads the session's seed override.
TEST_F(FWorldServicesScriptTest, AScriptFreezesTheVoxelCameraAndReadsTheMutators)
{
    // The freeze belongs to the world, while the mutators belong to the game instance, so the two
    // subsystems are fetched from different owners.
    URZ_VoxelCameraFreezeSubsystem* Freeze = World->GetSubsystem<URZ_VoxelCameraFreezeSubsystem>();
    // A world without a game instance yields null here, which the assertion below reports as a
    // failure instead of the test crashing on the chained call.
    URZ_MutatorSubsystem* Mutators = World->GetGameInstance() ? World->GetGameInstance()->GetSubsystem<URZ_MutatorSubsystem>() : nullptr;
    ASSERT_NE(Freeze, nullptr);
    ASSERT_NE(Mutators, nullptr);
    // The seed is set from the native side before the script runs, so the script can only return
    // it by reading the same subsystem. 4242 cannot be mistaken for the script's -2 or for the
    // fallback -1 used below.
    FRZ_Mutators Session;
    Session.Seed = 4242;
    Mutators->SetMutators(Session);

    FScriptHost Host;
    // Without a loaded module there is no Run to call, so the test stops here.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Freeze"), TEXT("Freeze.as"), FreezeScript));
    // The declaration lists parameter types without names, and the objects must follow in the same
    // order: first the freeze, then the mutators. The optional stays unset when no result came
    // back, which is different from a script that returned a number.
    const TOptional<int32> Ran = RunScriptIntFunction(Host, TEXT("Freeze"), "int Run(URZ_VoxelCameraFreezeSubsystem@, URZ_MutatorSubsystem@)", {Freeze, Mutators});
    // The fallback only gives the variable a value when the optional is unset; the assertion on
    // the next line ends the test in that case, before the number is judged.
    const int32 Result = Ran.Get(-1);
    ASSERT_TRUE(Ran.IsSet());

    // Read from the native side, so the script's call is shown to have changed the real subsystem
    // and not a copy.
    EXPECT_TRUE(Freeze->IsVoxelCameraFrozen());
    // The freeze must also arrive in the engine's console variable, where 1 means on; a flag kept
    // only inside the subsystem would pass the line above and fail here.
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.FreezeCamera"))->GetInt(), 1);
    // The number travels from Session.Seed through SetMutators to the script's GetMutators().Seed
    // and back as the return value. An unfrozen camera would have given -2.
    EXPECT_EQ(Result, 4242);
    // Default mutators take the place of the seed override, so it does not stay set on the game
    // instance's subsystem after the test.
    Mutators->SetMutators(FRZ_Mutators());
}

// The script's place reaches the native search and the spot comes back (an open world keeps it).
TEST_F(FWorldServicesScriptTest, AScriptFindsATeleportSpotFromItsOwnPlaceAndClearsTheWorldInfo)
{
    // The actor stands at X 0 while the script asks for X 640, so a result built on 640 cannot
    // have come from the actor's own location. The script passes this actor twice, as the first
    // and as the last argument of the search.
    AActor* Traveller = World->SpawnActor<AActor>(AActor::StaticClass(), FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator);
    // Guarded like the mutators above: a missing game instance becomes a null that the assertion
    // catches.
    URZ_WorldLifecycleSubsystem* Lifecycle = World->GetGameInstance() ? World->GetGameInstance()->GetSubsystem<URZ_WorldLifecycleSubsystem>() : nullptr;
    ASSERT_NE(Traveller, nullptr);
    ASSERT_NE(Lifecycle, nullptr);

    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Teleport"), TEXT("Teleport.as"), TeleportScript));
    // Negative results tell which step failed: -1 when no spot was found, -2 when the information
    // just set is not valid or its seed is not 77, and -3 when it is still valid after being
    // cleared.
    const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("Teleport"), "int Run(AActor@, URZ_WorldLifecycleSubsystem@)", {Traveller, Lifecycle});
    // 641 is int(640.0) plus 1 for a gravity below zero; a gravity of zero or above would give
    // 640. Only the X of the spot enters the sum, so Y and Z are not judged. An unset optional
    // differs from 641 too, so a script that did not run also fails here without an extra check.
    EXPECT_EQ(Result, TOptional<int32>(641)) << "the spot is the script's own place, and gravity pulls down";
    // The script has already checked this through its own binding; asking again natively shows
    // that the clearing reached the subsystem itself and lasted beyond the script's run.
    EXPECT_FALSE(Lifecycle->HasValidWorldInfo());
}
