// The biome and location providers over a listen host's world with a stepped terrain and placed
// locations: definitions loaded and not, a biome whose stamps exist and one whose do not, a location
// placed twice and one placed nowhere, the typed values they resolve, and the preview rows.

#include "ActorPopulation/RZ_DifficultyProvider.h"
#include "ActorPopulation/RZ_LocationPopulation.h"
#include "Biomes/PCGMicroBiomeAssets.h"
#include "ConsoleProviderTestFixture.h"
#include "Debug/Console/Providers/RZ_ConsoleBiomeProvider.h"
#include "Debug/Console/Providers/RZ_ConsoleLocationProvider.h"
#include "Engine/AssetManager.h"
#include "Biomes/RZ_MicrobiomeActorPopulationSettings.h"
#include "PCGPoint.h"
#include "PCGVolume.h"
#include "RZ_ActorArchetypeSettings.h"
#include "RZ_Location.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelAssets.h"
#include "VoxelStamp.h"
#include "VoxelStampComponent.h"

// Difficulty provider with fixed numbers, so the biome preview has a known range to print. The
// preview test assigns the class itself, not an instance, and expects the class name without its U
// prefix, TwPreviewHardDifficulty, in the row.
class UTwPreviewHardDifficulty : public URZ_DifficultyProvider
{
    DECLARE_CLASS(UTwPreviewHardDifficulty, URZ_DifficultyProvider)

public:
    UTwPreviewHardDifficulty()
    {
        // The randomness is negative on purpose: the offsets run from 2 + (-3) = -1 up to 2, and
        // the preview must print them low to high as "-1 to 2". With a positive randomness the
        // base would be the lower end and the ordering would go untested.
        DifficultyOffsetBase = 2.0f;
        DifficultyOffsetRandomness = -3.0f;
    }
};
IMPLEMENT_CLASS(UTwPreviewHardDifficulty);

// Archetype with nothing of its own. The population rows of both previews use its class name as
// their label, so renaming it means changing the expected "TwPreviewWolves" rows too.
class UTwPreviewWolves : public URZ_ActorArchetypeSettings
{
    DECLARE_CLASS(UTwPreviewWolves, URZ_ActorArchetypeSettings)
};
IMPLEMENT_CLASS(UTwPreviewWolves);

namespace
{
// Shared set-up for the biome and location tests: it registers definitions that have no object
// behind them, makes named metadata, and builds a terrain whose stamps carry that metadata. A
// biome counts as present when a stamp holds the same metadata object its definition points to.
class FTwConsoleBiomeLocationTest : public FTwConsoleAssetProviderTest
{
protected:
    FTwConsoleBiomeLocationTest() : FTwConsoleAssetProviderTest(TEXT("TwConsolePreview")) {}
    // Registers an asset id whose path has no object created for it here, which gives the
    // "definition known but not loaded" case. For example MicroBiome and TwMarsh give the id
    // MicroBiome:TwMarsh and the path /Game/TwConsolePreview/Absent/TwMarsh.TwMarsh.
    void AddUnloaded(const TCHAR* Type, const TCHAR* Name)
    {
        EXPECT_TRUE(Manager->AddPrimaryAsset(FPrimaryAssetId(FPrimaryAssetType(Type), Name),
                                             FSoftObjectPath(FString::Printf(TEXT("/Game/TwConsolePreview/Absent/%s.%s"), Name, Name))));
    }
    // The object's name matters more than its content, because the biome provider resolves a
    // definition to this name and the location preview prints it as the allowed biome.
    UVoxelFloatMetadata* Metadata(const TCHAR* Name)
    {
        UVoxelFloatMetadata* Meta = NewObject<UVoxelFloatMetadata>(GetTransientPackage(), UVoxelFloatMetadata::StaticClass(), FName(Name));
        // Nothing else is sure to reference the metadata, so it is rooted to keep garbage
        // collection from taking it in the middle of a test. Rooted records it, since a rooted
        // object stays alive until it is explicitly unrooted.
        Meta->AddToRoot();
        Rooted.Add(Meta);
        return Meta;
    }
    // The stepped terrain with one stamp per origin, each handing its metadata to the height graph.
    void SpawnTerrain(const TArray<TPair<UObject*, FVector>>& Stamps)
    {
        APCGVolume* Volume = World->SpawnActor<APCGVolume>(APCGVolume::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Volume->Tags.Add(TEXT("StepTerrain"));
        // The volume is the component's outer, which ties the component to the actor and, through
        // it, to the test world. A component made at run time is not registered by itself, hence
        // the explicit call below.
        UVoxelInstancedStampComponent* Component = NewObject<UVoxelInstancedStampComponent>(Volume, FName(TEXT("Stamps")));
        Volume->AddOwnedComponent(Component);
        Component->RegisterComponent();
        // Stamps go in one by one in the order given. The scan-limit test relies on this to put
        // its meadow stamp after all the others.
        for (const TPair<UObject*, FVector>& Spec : Stamps)
        {
            TSharedPtr<FVoxelHeightGraphStamp> Stamp = MakeShared<FVoxelHeightGraphStamp>();
            Stamp->Transform = FTransform(Spec.Value);
            Stamp->ParameterOverrides.Add(TEXT("Size"), FVoxelPinValue::MakeFloat(3.0f));
            // This override links a stamp to a biome. Size above is a plain float beside it, so
            // the metadata has to be found among several parameters of different types.
            Stamp->ParameterOverrides.Add(TEXT("MicrobiomeMetadata"), FVoxelPinValue::MakeObject(Spec.Key));
            Component->AddStamp(Stamp);
        }
    }
    // Returns a pointer into the caller's array, so that array must outlive the result and stay
    // unchanged meanwhile. It is null when no option has the identity, so callers assert on it
    // before reading fields. The comparison is between FNames and therefore ignores case.
    static const FRZ_ConsoleOption* Find(const TArray<FRZ_ConsoleOption>& Options, const TCHAR* Identity)
    {
        return Options.FindByPredicate([&](const FRZ_ConsoleOption& Option) { return Option.Identity == FName(Identity); });
    }

};

// Four definitions cover the four outcomes: metadata with stamps, metadata without stamps, no
// metadata, and a definition that is not loaded. Resolution and destination are checked separately
// because they can differ, as for the tundra, which resolves but has nowhere to go.
TEST_F(FTwConsoleBiomeLocationTest, BiomeOptionsTellWhetherTheTerrainHoldsTheirStamps)
{
    UPCGMicroBiomeDataCollection* Meadow = AddAsset<UPCGMicroBiomeDataCollection>(TEXT("MicroBiome"), TEXT("TwMeadow"));
    Meadow->DisplayName = FText::FromString(TEXT("Sunny meadow"));
    Meadow->MicroBiomeMetaData = Metadata(TEXT("Meta_Meadow"));
    // No display name is set, so the expected label falls back to the asset name, TwTundra.
    UPCGMicroBiomeDataCollection* Tundra = AddAsset<UPCGMicroBiomeDataCollection>(TEXT("MicroBiome"), TEXT("TwTundra"));
    Tundra->MicroBiomeMetaData = Metadata(TEXT("Meta_Tundra"));
    AddAsset<UPCGMicroBiomeDataCollection>(TEXT("MicroBiome"), TEXT("TwBarren"));
    AddUnloaded(TEXT("MicroBiome"), TEXT("TwMarsh"));
    // Two stamps share the meadow's metadata and none carries the tundra's, so the first is
    // Resolved and the second Missing.
    SpawnTerrain({{Meadow->MicroBiomeMetaData, FVector(1000.0, 2000.0, 0.0)}, {Meadow->MicroBiomeMetaData, FVector(-500.0, 0.0, 0.0)}});
    URZ_ConsoleBiomeProvider* Provider = Make<URZ_ConsoleBiomeProvider>();

    const TArray<FRZ_ConsoleOption> Options = Provider->Complete(Context());
    // A lower bound rather than an exact count, so definitions registered besides these four do
    // not fail the test. The ones that matter are looked up by identity.
    ASSERT_GE(Options.Num(), 4);
    using S = ERZ_ConsoleValueStatus;
    // Expected option per definition. Without metadata there is nothing to search the terrain for,
    // so TwBarren's destination is Unknown, not Missing. TwMarsh resolves as a definition, but its
    // destination stays Unknown until it is loaded.
    struct FWant
    {
        const TCHAR* Identity;
        const TCHAR* Label;
        S Resolution;
        S Destination;
        const TCHAR* Status;
    } Wants[] = {
        {TEXT("MicroBiome:TwMeadow"), TEXT("Sunny meadow"), S::Resolved, S::Resolved, TEXT("Destination in this world")},
        {TEXT("MicroBiome:TwTundra"), TEXT("TwTundra"), S::Resolved, S::Missing, TEXT("No destination in this world")},
        {TEXT("MicroBiome:TwBarren"), TEXT("TwBarren"), S::Missing, S::Unknown, TEXT("No biome metadata assigned")},
        {TEXT("MicroBiome:TwMarsh"), TEXT("TwMarsh"), S::Resolved, S::Unknown, TEXT("Authored definition; select to inspect destination")},
    };
    for (const FWant& Want : Wants)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Want.Identity));
        const FRZ_ConsoleOption* Option = Find(Options, Want.Identity);
        ASSERT_NE(Option, nullptr);
        EXPECT_EQ(Option->Value, Want.Identity);
        EXPECT_EQ(Option->Label, Want.Label);
        EXPECT_EQ(Option->Resolution, Want.Resolution);
        EXPECT_EQ(Option->Destination, Want.Destination);
        EXPECT_EQ(Option->Status, Want.Status);
        // The detail is expected to repeat the status text, so both are compared with the same
        // string.
        EXPECT_EQ(Option->Detail, Want.Status);
        EXPECT_FALSE(Option->AssetPath.IsNull());
    }

    // A definition's id resolves to its metadata name; a metadata name stands as typed.
    struct FResolve
    {
        const TCHAR* Value;
        bool bValid;
        const TCHAR* Result;
    } Resolves[] = {
        {TEXT("MicroBiome:TwMeadow"), true, TEXT("Meta_Meadow")},
        {TEXT("Meta_Tundra"), true, TEXT("Meta_Tundra")},
        {TEXT("MicroBiome:TwBarren"), false, TEXT("This definition has no biome metadata assigned.")},
        {TEXT("MicroBiome:TwMarsh"), false, TEXT("Select this definition and wait for its preview to load, or enter its biome metadata name.")},
    };
    for (const FResolve& Case : Resolves)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Value));
        const FRZ_ConsoleValueResult Result = Provider->ResolveValue(Context(), Case.Value);
        EXPECT_EQ(Result.bValid, Case.bValid);
        // A valid result carries its text in Value and a failed one in Error, so Case.Result is
        // compared with whichever field applies.
        EXPECT_EQ(Case.bValid ? Result.Value : Result.Error, Case.Result);
    }
}

// Checks the whole biome preview row by row: the authored texts, difficulty, population and
// resources come first, then the matching stamp origins, then the closing selection rule.
TEST_F(FTwConsoleBiomeLocationTest, TheBiomePreviewListsAuthoredContentThenTheMatchingStampOrigins)
{
    UPCGMicroBiomeDataCollection* Meadow = AddAsset<UPCGMicroBiomeDataCollection>(TEXT("MicroBiome"), TEXT("TwMeadow"));
    Meadow->DisplayName = FText::FromString(TEXT("Sunny meadow"));
    Meadow->Description = FText::FromString(TEXT("Grass and flowers"));
    Meadow->MicroBiomeMetaData = Metadata(TEXT("Meta_Meadow"));
    Meadow->Difficulty = UTwPreviewHardDifficulty::StaticClass();
    URZ_MicrobiomeActorPopulationSettings* Population = NewObject<URZ_MicrobiomeActorPopulationSettings>(Meadow);
    Population->Populators.AddDefaulted_GetRef().ArchetypeSettings = UTwPreviewWolves::StaticClass();
    // The entry is reached again by index while it is still the sole element. The second entry,
    // added next, stays at its defaults and gives the "Unassigned archetype" row with 0 actors.
    Population->Populators[0].ActorsPerKilometerSquared = 2.5f;
    Population->Populators.AddDefaulted();
    Meadow->ActorPopulationSettings = Population;
    UResourceCollectionPrimaryDataAsset* Stones = NewObject<UResourceCollectionPrimaryDataAsset>(Meadow, UResourceCollectionPrimaryDataAsset::StaticClass(), TEXT("Stones"));
    // The entry gets a weight but no resource, so the preview must show "Unassigned resource" with
    // "Weight 0.25" instead of dropping it.
    Stones->Resources.AddDefaulted_GetRef().Weight = 0.25f;
    // Group must be filled in before the next element is added: growing the array may move its
    // elements and leave this reference dangling.
    FPCGMicroBiomeAssetCollectionData& Group = Meadow->MicroBiomeAssets.AddDefaulted_GetRef();
    Group.AssetType.AssetType = EAssetTypeEnum::Resource;
    Group.AssetType.Resources = Stones;
    FPCGMicroBiomeAssetCollectionData& Off = Meadow->MicroBiomeAssets.AddDefaulted_GetRef();
    // The disabled group points to the same Stones collection. If it were listed, a second Stones
    // row would appear, and the expected rows hold just one.
    Off.Enabled = false;
    Off.AssetType.Resources = Stones;
    // A marsh stamp sits between the two meadow stamps. The preview must skip it and number the
    // matches themselves, so the third stamp, at X -500, appears as Index 1 and not Index 2.
    SpawnTerrain({{Meadow->MicroBiomeMetaData, FVector(1000.0, 2000.0, 0.0)}, {Metadata(TEXT("Meta_Marsh")), FVector(0.0, 0.0, 0.0)},
                  {Meadow->MicroBiomeMetaData, FVector(-500.0, 0.0, 0.0)}});
    URZ_ConsoleBiomeProvider* Provider = Make<URZ_ConsoleBiomeProvider>();

    ExpectRows(PreviewWith(*Provider, OptionOf(TEXT("MicroBiome:TwMeadow")), Meadow),
               {{TEXT("Sunny meadow"), TEXT("Grass and flowers")},
                {TEXT("Land biome"), nullptr},
                {TEXT("Difficulty"), TEXT("Authored offset -1 to 2 | TwPreviewHardDifficulty | Preview does not roll difficulty.")},
                {TEXT("Population"), TEXT("Authored target density; actual spawns depend on area, scaling and conditions.")},
                {TEXT("TwPreviewWolves"), TEXT("2.5 actors / km2 (target)")},
                {TEXT("Unassigned archetype"), TEXT("0 actors / km2 (target)")},
                {TEXT("Resources and scenery"), nullptr},
                {TEXT("Stones"), TEXT("Main placement | 1 resource choices")},
                {TEXT("Unassigned resource"), TEXT("Weight 0.25")},
                {TEXT("Index 0"), TEXT("X 1000 | Y 2000 | Z 0 cm")},
                {TEXT("Index 1"), TEXT("X -500 | Y 0 | Z 0 cm")},
                {TEXT("Selection rule"), TEXT("Biome names use substring matching. Coordinates are stamp origins; teleport adds 1 m vertically.")}});
    // Both origins fit, so the provider must not report a shortened listing.
    EXPECT_FALSE(Provider->bLimited);

    // A typed metadata name that no stamp carries, and a definition that is not loaded.
    const TArray<FRZ_ConsolePreviewRow> Nowhere = PreviewWith(*Provider, OptionOf(TEXT("Meta_Desert")), nullptr);
    // The typed name itself labels the row saying that nothing matched, and the selection rule
    // still closes the preview even though there is neither a definition nor an origin.
    ExpectRows(Nowhere, {{TEXT("Biome details unavailable"), TEXT("The selected authored biome could not be read.")},
                         {TEXT("Meta_Desert"), TEXT("No matching biome origins in this local world.")},
                         {TEXT("Selection rule"), nullptr}});
    // A typed metadata name with the definition's asset describes the definition too.
    EXPECT_EQ(PreviewWith(*Provider, OptionOf(TEXT("Meta_Meadow")), Meadow)[0].Label, TEXT("Sunny meadow"));
}

// Past the terrain scan's stamp limit a destination is unknown rather than missing.
TEST_F(FTwConsoleBiomeLocationTest, ABiomeBeyondTheScanLimitHasAnUnknownDestination)
{
    UPCGMicroBiomeDataCollection* Meadow = AddAsset<UPCGMicroBiomeDataCollection>(TEXT("MicroBiome"), TEXT("TwMeadow"));
    Meadow->MicroBiomeMetaData = Metadata(TEXT("Meta_Meadow"));
    UVoxelFloatMetadata* Other = Metadata(TEXT("Meta_Other"));
    TArray<TPair<UObject*, FVector>> Stamps;
    // Fills the scan limit exactly with stamps of another biome, so the meadow stamp added
    // afterwards is number TerrainScanStamps + 1. Adding it earlier would bring it within the
    // limit and make the destination Resolved.
    for (int32 Index = 0; Index < URZ_ConsoleBiomeProvider::TerrainScanStamps; ++Index) Stamps.Add({Other, FVector(Index, 0.0, 0.0)});
    Stamps.Add({Meadow->MicroBiomeMetaData, FVector::ZeroVector});
    SpawnTerrain(Stamps);
    const TArray<FRZ_ConsoleOption> Options = Make<URZ_ConsoleBiomeProvider>()->Complete(Context());
    const FRZ_ConsoleOption* Option = Find(Options, TEXT("MicroBiome:TwMeadow"));
    ASSERT_NE(Option, nullptr);
    // The stamp does exist but lies past the limit, so Missing would be a false statement about
    // the world.
    EXPECT_EQ(Option->Destination, ERZ_ConsoleValueStatus::Unknown);
    EXPECT_EQ(Option->Status, TEXT("Destination unknown; terrain scan limit reached"));
}

// The location counterpart of the biome option test. A destination here comes from a registered
// location, not from terrain stamps, so no terrain is spawned.
TEST_F(FTwConsoleBiomeLocationTest, LocationOptionsTellWhetherTheirNameIsPlacedHere)
{
    URZ_LocationPrimaryDataAsset* Mill = AddAsset<URZ_LocationPrimaryDataAsset>(TEXT("LocationAsset"), TEXT("TwMill"));
    // Asset name, location name and display name are three different strings, which shows that
    // Identity, Value and Label each take the right one: TwMill, OldMill and "The old mill".
    Mill->Name = TEXT("OldMill");
    Mill->DisplayName = FText::FromString(TEXT("The old mill"));
    Mill->Thumbnail = TSoftObjectPtr<UObject>(FSoftObjectPath(TEXT("/Game/TwConsolePreview/MillIcon.MillIcon")));
    URZ_LocationPrimaryDataAsset* Tower = AddAsset<URZ_LocationPrimaryDataAsset>(TEXT("LocationAsset"), TEXT("TwTower"));
    Tower->Name = TEXT("Tower");
    // With no location name there is nothing to teleport to by name, so the option's value falls
    // back to its own identity and both statuses are Missing.
    AddAsset<URZ_LocationPrimaryDataAsset>(TEXT("LocationAsset"), TEXT("TwNameless"));
    AddUnloaded(TEXT("LocationAsset"), TEXT("TwRuin"));
    URZ_LocationsWorldSubsystem* Locations = URZ_LocationsWorldSubsystem::Get(World);
    ASSERT_NE(Locations, nullptr);
    // The mill alone is registered, at a default point, because its position plays no part in the
    // options. The tower has a name but no instance, which makes its destination Missing.
    ASSERT_NE(Locations->RegisterLocation(Mill, FPCGPoint()), nullptr);
    URZ_ConsoleLocationProvider* Provider = Make<URZ_ConsoleLocationProvider>();

    const TArray<FRZ_ConsoleOption> Options = Provider->Complete(Context());
    ASSERT_GE(Options.Num(), 4);
    using S = ERZ_ConsoleValueStatus;
    struct FWant
    {
        const TCHAR* Identity;
        const TCHAR* Value;
        const TCHAR* Label;
        S Resolution;
        S Destination;
        const TCHAR* Status;
    } Wants[] = {
        {TEXT("LocationAsset:TwMill"), TEXT("OldMill"), TEXT("The old mill"), S::Resolved, S::Resolved, TEXT("Destination in this world")},
        {TEXT("LocationAsset:TwTower"), TEXT("Tower"), TEXT("TwTower"), S::Resolved, S::Missing, TEXT("No destination visible in this world")},
        {TEXT("LocationAsset:TwNameless"), TEXT("LocationAsset:TwNameless"), TEXT("TwNameless"), S::Missing, S::Missing, TEXT("No location name assigned")},
        {TEXT("LocationAsset:TwRuin"), TEXT("LocationAsset:TwRuin"), TEXT("TwRuin"), S::Resolved, S::Unknown, TEXT("Authored definition; select to inspect destination")},
    };
    for (const FWant& Want : Wants)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Want.Identity));
        const FRZ_ConsoleOption* Option = Find(Options, Want.Identity);
        ASSERT_NE(Option, nullptr);
        EXPECT_EQ(Option->Value, Want.Value);
        EXPECT_EQ(Option->Label, Want.Label);
        EXPECT_EQ(Option->Resolution, Want.Resolution);
        EXPECT_EQ(Option->Destination, Want.Destination);
        EXPECT_EQ(Option->Detail, Want.Status);
    }
    // Find cannot return null here, since the loop above has already asserted that this option
    // exists.
    EXPECT_EQ(Find(Options, TEXT("LocationAsset:TwMill"))->Icon, Mill->Thumbnail);

    EXPECT_EQ(Provider->ResolveValue(Context(), TEXT("LocationAsset:TwMill")).Value, TEXT("OldMill"));
    // No definition is called AnyName. A plain name passes through unchanged, while an id in
    // Type:Name form has to be turned into an authored name or fail with a reason.
    EXPECT_EQ(Provider->ResolveValue(Context(), TEXT("AnyName")).Value, TEXT("AnyName"));
    EXPECT_EQ(Provider->ResolveValue(Context(), TEXT("LocationAsset:TwNameless")).Error, TEXT("This definition has no location name assigned."));
    EXPECT_EQ(Provider->ResolveValue(Context(), TEXT("LocationAsset:TwRuin")).Error,
              TEXT("Select this definition and wait for its preview to load, or enter its authored location name."));
}

// Two instances of one definition must give one block of definition rows, followed by separate
// position and streaming rows for each instance.
TEST_F(FTwConsoleBiomeLocationTest, TheLocationPreviewListsEveryInstanceAndTheRulesOnce)
{
    URZ_LocationPrimaryDataAsset* Mill = AddAsset<URZ_LocationPrimaryDataAsset>(TEXT("LocationAsset"), TEXT("TwMill"));
    Mill->Name = TEXT("OldMill");
    Mill->DisplayName = FText::FromString(TEXT("The old mill"));
    Mill->MaxAmount = 2;
    // Distances are authored in centimetres and shown in metres: 25000 becomes 250 m for spacing,
    // and the streaming distance of 30000 becomes 300 m. The differing values would expose swapped
    // rows.
    Mill->DistanceToSimilar = 25000.0f;
    Mill->StreamingDistance = 30000;
    Mill->Biomes.Add(Metadata(TEXT("Meta_Meadow")));
    URZ_PopulationDensity_LocationFragment* Density = NewObject<URZ_PopulationDensity_LocationFragment>(Mill);
    Density->PopulationSettings = NewObject<URZ_POIActorPopulationSettings>(Mill);
    FRZ_POIPopulatorEntry& Wolves = Density->PopulationSettings->Populators.AddDefaulted_GetRef();
    Wolves.ArchetypeSettings = UTwPreviewWolves::StaticClass();
    // Lower and upper count, shown as "2 to 4 actors (authored)". These are counts per location,
    // unlike the biome's density per square kilometre.
    Wolves.CountRange = {2, 4};
    Mill->Fragments.Add(Density);
    URZ_LocationsWorldSubsystem* Locations = URZ_LocationsWorldSubsystem::Get(World);
    ASSERT_NE(Locations, nullptr);
    FPCGPoint First;
    First.Transform = FTransform(FVector(5000.0, 0.0, 100.0));
    FPCGPoint Second;
    Second.Transform = FTransform(FVector(-5000.0, 0.0, 0.0));
    // Registration order decides the outcome: the first instance becomes the teleport target, and
    // the second is merely listed.
    ASSERT_NE(Locations->RegisterLocation(Mill, First), nullptr);
    ASSERT_NE(Locations->RegisterLocation(Mill, Second), nullptr);
    URZ_ConsoleLocationProvider* Provider = Make<URZ_ConsoleLocationProvider>();

    // Rows expected once, whatever the number of instances. Several reflect defaults that this
    // test never sets, such as priority 100, the 80 degree slope and the missing level, so
    // changing those defaults means updating this table.
    const FRow Rules[] = {
        {TEXT("Location tags"), TEXT("None authored")},
        {TEXT("Level"), TEXT("No level assigned")},
        {TEXT("Streaming policy"), TEXT("Distance-based | 300 m")},
        {TEXT("World placement"), TEXT("Enabled | Maximum 2 instances | Priority 100 (lower placed first)")},
        {TEXT("Spacing"), TEXT("Minimum 250 m from the same location type")},
        {TEXT("Slope tolerance"), TEXT("80 degrees")},
        {TEXT("Allowed biome"), TEXT("Meta_Meadow")},
        {TEXT("Difficulty"), TEXT("No provider; base difficulty 0")},
        {TEXT("Population"), TEXT("Authored counts per location; actual spawns depend on scaling and conditions.")},
        {TEXT("TwPreviewWolves"), TEXT("2 to 4 actors (authored)")},
    };
    const TArray<FRZ_ConsolePreviewRow> Rows = PreviewWith(*Provider, OptionOf(TEXT("LocationAsset:TwMill")), Mill);
    TArray<FRow> Want = {{TEXT("OldMill"), TEXT("2 named instances; teleport uses the first")}, {TEXT("The old mill"), TEXT("Authored definition")}};
    Want.Append(Rules, std::size(Rules));
    // The arrival position adds 100 m, or 10000 cm, to the first instance's height: 100 + 10000 =
    // 10100. The second instance has no such row because teleport never goes there.
    Want.Append({{TEXT("The old mill | Teleport target"), TEXT("X 5000 | Y 0 | Z 100 cm")},
                 {TEXT("Streaming"), TEXT("Not loaded locally")},
                 {TEXT("Arrival position"), TEXT("X 5000 | Y 0 | Z 10100 cm")},
                 {TEXT("The old mill | Instance 2"), TEXT("X -5000 | Y 0 | Z 0 cm")},
                 {TEXT("Streaming"), TEXT("Not loaded locally")},
                 {TEXT("Teleport offset"), TEXT("Named-location teleport places you 100 m above the first instance.")}});
    // This must stop the test when the counts differ, as the loop below runs over Rows and uses
    // the same index into Want.
    ASSERT_EQ(Rows.Num(), Want.Num());
    for (int32 Index = 0; Index < Rows.Num(); ++Index)
    {
        SCOPED_TRACE(Index);
        EXPECT_EQ(Rows[Index].Label, Want[Index].Label);
        EXPECT_EQ(Rows[Index].Detail, Want[Index].Detail);
    }
    EXPECT_FALSE(Provider->bLimited);

    // A name placed nowhere: only the count and the closing offset row.
    ExpectRows(PreviewWith(*Provider, OptionOf(TEXT("Tower")), nullptr), {{TEXT("Tower"), TEXT("0 named instances; teleport uses the first")}, {TEXT("Teleport offset"), nullptr}});
}
}
