/*
 * Feeds points carrying one float attribute per microbiome to the collector node and checks the
 * boxes and tags it stores. A run ends in one of two places: the spatial points subsystem, with a
 * managed resource on the component that removes the points again on cleanup, or the stored list
 * of an encounter component, with nothing registered. MakeInput builds the points, Run executes
 * the node, and Registered reads the subsystem back by X. Attributes carry the names of the
 * metadata assets made in SetUp, which is what links a value to a biome tag.
 */
#include "ActorPopulation/RZ_EncounterSpawnPointComponent.h"
#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Logging/LogCapture.h"
#include "Map/RZ_WorldMapBlueprintFunctionLibrary.h"
#include "Metadata/PCGMetadata.h"
#include "NativeGameplayTags.h"
#include "Biomes/PCGMicroBiomeAssets.h"
#include "PCG/RZ_ManagedSpawnPointComponent.h"
#include "PCG/RZ_PCGSpawnPointCollector.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "PCGNodeTestFixture.h"
#include "PCGVolume.h"
#include "RZ_SpatialPointsWorldSubsystem.h"
#include "System/TarnwickGameplayTags.h"
#include "TarnwickGameLog.h"
#include "UObject/Package.h"
#include "VoxelAssets.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Native tags are known to the tag manager without any config entry, so the tests need no project
// tag list.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_CollectorTest_Meadow, "CollectorTest.Biome.Meadow");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_CollectorTest_Marsh, "CollectorTest.Biome.Marsh");

// Marks a value as unset. Zero cannot do this because it is a meaningful input here, and NaN never
// equals itself, so it has to be detected with IsNaN.
constexpr float NoValue = std::numeric_limits<float>::quiet_NaN();

// A playing world with an asset manager that knows two microbiomes ("CollectorMeadow" and
// "CollectorMarsh", each tagged), a generation component to run the collector for, and a rot
// metadata asset "CollectorRot".
class FSpawnPointCollectorTest : public FPCGNodeTest
{
protected:
    void SetUp() override
    {
        // Starts from a new manager, so the collections known to it are the ones added below; the
        // last test counts exactly two.
        UAssetManager::UninstallAssetManager();
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("CollectorMap")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        SpatialPoints = URZ_SpatialPointsWorldSubsystem::Get(World);
        ASSERT_NE(SpatialPoints, nullptr);
        APCGVolume* Volume = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform(FVector::ZeroVector));
        // The spawn is deferred so that this is set before the volume begins play. On demand, the
        // component does not generate by itself, and its managed resources come from the runs of
        // the test.
        Volume->GetPCGComponent()->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
        Volume->FinishSpawning(FTransform(FVector::ZeroVector));
        Component = Volume->GetPCGComponent();

        // The last test expects the collections back in this order, Meadow before Marsh.
        AddMicrobiome(TEXT("CollectorMeadow"), TAG_CollectorTest_Meadow);
        AddMicrobiome(TEXT("CollectorMarsh"), TAG_CollectorTest_Marsh);
        Rot = Keep(NewObject<UVoxelFloatMetadata>(CreatePackage(TEXT("/Game/CollectorTest/CollectorRot")), FName(TEXT("CollectorRot"))));
        Settings = MakeSettings<URZ_PCGSpawnPointCollector>();
        // Rot belongs to no collection. The node learns through this setting which attribute is
        // the rot value rather than a microbiome.
        Settings->DuvudeMetadataAsset = Rot;
    }

    void TearDown() override
    {
        // The context is released first, while the component it points to still exists.
        Context.reset();
        // World is still null if the asset manager assertion ended SetUp early, since TearDown
        // runs even then.
        if (World) World->DestroyWorld(false);
        UAssetManager::UninstallAssetManager();
        FPCGNodeTest::TearDown();
    }

    // Creates a pair of assets: the metadata under the plain name and the collection under that
    // name plus "Data". "CollectorMarsh" thus gives the attribute name CollectorMarsh and the
    // collection CollectorMarshData. The collection already exists in memory when its path is
    // handed to the asset manager, so nothing has to be loaded from disk.
    UPCGMicroBiomeDataCollection* AddMicrobiome(const TCHAR* MetadataName, const FGameplayTag& Tag)
    {
        const FString DataName = FString(MetadataName) + TEXT("Data");
        UPCGMicroBiomeDataCollection* Collection =
            Keep(NewObject<UPCGMicroBiomeDataCollection>(CreatePackage(*(TEXT("/Game/CollectorTest/") + DataName)), FName(*DataName)));
        Collection->MicroBiomeMetaData = Keep(NewObject<UVoxelFloatMetadata>(CreatePackage(*(FString(TEXT("/Game/CollectorTest/")) + MetadataName)), FName(MetadataName)));
        Collection->BiomeTags.AddTag(Tag);
        UAssetManager::Get().AddPrimaryAsset(Collection->GetPrimaryAssetId(), FSoftObjectPath(Collection));
        return Collection;
    }

    // One point per entry, at (Index * 1000, 0, 0) with bounds -50 .. 50, with the given values;
    // NaN leaves a point without a value of its own. The attributes are made in the order Meadow,
    // Marsh, rot.
    struct FPointValues
    {
        float Meadow = NoValue;
        float Marsh = NoValue;
        float RotValue = NoValue;
    };
    // The order of creation matters because ties between microbiomes go to the later attribute;
    // bMarshFirst swaps the two, while rot stays last. All three have the default 0, and that is
    // what a point left without its own value reads.
    UPCGPointData* MakeInput(const TArray<FPointValues>& Values, bool bMarshFirst = false)
    {
        UPCGPointData* Data = Keep(NewObject<UPCGPointData>(GetTransientPackage()));
        UPCGMetadata* Metadata = Data->MutableMetadata();
        FPCGMetadataAttribute<float>* Meadow = nullptr;
        FPCGMetadataAttribute<float>* Marsh = nullptr;
        if (bMarshFirst) Marsh = Metadata->CreateAttribute<float>(FName(TEXT("CollectorMarsh")), 0.0f);
        Meadow = Metadata->CreateAttribute<float>(FName(TEXT("CollectorMeadow")), 0.0f);
        if (!bMarshFirst) Marsh = Metadata->CreateAttribute<float>(FName(TEXT("CollectorMarsh")), 0.0f);
        FPCGMetadataAttribute<float>* RotAttribute = Metadata->CreateAttribute<float>(FName(TEXT("CollectorRot")), 0.0f);
        TArray<FPCGPoint> Points;
        for (int32 Index = 0; Index < Values.Num(); ++Index)
        {
            FPCGPoint& Point = Points.AddDefaulted_GetRef();
            Point.Transform.SetLocation(FVector(Index * 1000.0, 0.0, 0.0));
            Point.BoundsMin = FVector(-50.0);
            Point.BoundsMax = FVector(50.0);
            // Each point needs an entry of its own. Sharing one would let the values of a later
            // point overwrite those of an earlier one.
            Point.MetadataEntry = Metadata->AddEntry();
            const auto Set = [&](FPCGMetadataAttribute<float>* Attribute, float Value) { if (!FMath::IsNaN(Value)) Attribute->SetValue(Point.MetadataEntry, Value); };
            Set(Meadow, Values[Index].Meadow);
            Set(Marsh, Values[Index].Marsh);
            Set(RotAttribute, Values[Index].RotValue);
        }
        Data->SetPoints(Points);
        return Data;
    }

    // A null Input leaves the node without any input, and a null Source runs it without a
    // component. Either way it must still finish in one call and output nothing. The context stays
    // in the fixture until the next Run or TearDown.
    void Run(const UPCGData* Input, UPCGComponent* Source)
    {
        Context = Settings->GetElement()->CreateContext();
        Context->Settings = Settings;
        Context->SourceComponent = Source;
        if (Input) Context->InputData.Add(Input, FName(TEXT("Points")));
        EXPECT_TRUE(Settings->GetElement()->Execute(Context.get()));
        EXPECT_TRUE(Context->OutputData.TaggedData.IsEmpty());
    }

    // The registered points, by the X of their centres.
    TMap<int32, FRZ_SpatialPoint> Registered() const
    {
        TArray<FRZ_SpatialPoint> Found;
        SpatialPoints->QuerySpatialPoints(FBox(FVector(-1e6), FVector(1e6)), Found);
        TMap<int32, FRZ_SpatialPoint> ByX;
        // Points with equal X would replace each other in the map, so tests that read it keep
        // their points 1000 apart.
        for (const FRZ_SpatialPoint& Point : Found) ByX.Add(static_cast<int32>(Point.Bounds.GetCenter().X), Point);
        return ByX;
    }

    UWorld* World = nullptr;
    UPCGComponent* Component = nullptr;
    URZ_SpatialPointsWorldSubsystem* SpatialPoints = nullptr;
    UVoxelFloatMetadata* Rot = nullptr;
    URZ_PCGSpawnPointCollector* Settings = nullptr;
};

TEST_F(FSpawnPointCollectorTest, TagsEachPointWithItsDominantMicrobiome)
{
    struct FCase
    {
        const char* Name;
        FPointValues Values;
        bool bRegistered;
        bool bMeadow;
        bool bMarsh;
        bool bDuvude;
    };
    // The first two columns compete for the biome tag and the third decides on Duvude alone. In
    // the third case 0 beats -1 and is enough to claim the point; in the fourth both values are
    // below 0, so the point is dropped. Rot has to exceed 0: 0.01 adds the tag and 0 does not.
    const FCase Cases[] = {
        {"the greater value wins", {0.2f, 0.7f, NoValue}, true, false, true, false},
        {"on a tie the later attribute wins", {0.7f, 0.7f, NoValue}, true, false, true, false},
        {"a lone zero still counts", {0.0f, -1.0f, NoValue}, true, true, false, false},
        {"negative values never count", {-0.5f, -0.1f, NoValue}, false, false, false, false},
        {"a positive rot value adds Duvude", {0.9f, 0.1f, 0.01f}, true, true, false, true},
        {"a rot value of 0 adds nothing", {0.9f, 0.1f, 0.0f}, true, true, false, false},
    };
    TArray<FPointValues> Values;
    for (const FCase& Case : Cases) Values.Add(Case.Values);
    // All cases go in as one input, so the case at index 4 is found at X 4000.
    Run(MakeInput(Values), Component);

    const TMap<int32, FRZ_SpatialPoint> Found = Registered();
    for (int32 Index = 0; Index < static_cast<int32>(UE_ARRAY_COUNT(Cases)); ++Index)
    {
        const FCase& Case = Cases[Index];
        const FRZ_SpatialPoint* Point = Found.Find(Index * 1000);
        // Compares presence with expectation and stops on a mismatch, so Point is not null where
        // its tags are read.
        ASSERT_EQ(Point != nullptr, Case.bRegistered) << Case.Name;
        if (!Case.bRegistered) continue;
        EXPECT_EQ(Point->Tags.HasTagExact(TAG_CollectorTest_Meadow), Case.bMeadow) << Case.Name;
        EXPECT_EQ(Point->Tags.HasTagExact(TAG_CollectorTest_Marsh), Case.bMarsh) << Case.Name;
        EXPECT_EQ(Point->Tags.HasTagExact(TarnwickGameplayTags::Duvude), Case.bDuvude) << Case.Name;
        // The count rules out stray tags: one for the winning biome, plus Duvude where expected.
        EXPECT_EQ(Point->Tags.Num(), 1 + (Case.bDuvude ? 1 : 0)) << Case.Name;
    }
    // Six cases less the one with two negative values.
    EXPECT_EQ(Found.Num(), 5);
}

TEST_F(FSpawnPointCollectorTest, TieGoesToTheLaterAttributeOfTheMetadata)
{
    // Marsh made first: on equal values Meadow, the later attribute, wins.
    Run(MakeInput({{0.7f, 0.7f, NoValue}}, /*bMarshFirst=*/true), Component);
    const TMap<int32, FRZ_SpatialPoint> Found = Registered();
    ASSERT_EQ(Found.Num(), 1);
    // The 0 is the X key of the only point, not a position in a list.
    EXPECT_TRUE(Found[0].Tags.HasTagExact(TAG_CollectorTest_Meadow));
}

TEST_F(FSpawnPointCollectorTest, BoxIsTheLocalBoundsCentredOnTheLocation)
{
    UPCGPointData* Input = MakeInput({{0.5f, NoValue, NoValue}, {0.5f, NoValue, NoValue}});
    // This is a copy, so the edits below reach the input only through SetPoints.
    TArray<FPCGPoint> Points = Input->GetPoints();
    // Turned and scaled: both ignored. Off-centre bounds are moved onto the location.
    Points[1].Transform = FTransform(FRotator(30.0, 45.0, 10.0).Quaternion(), FVector(1000.0, 0.0, 0.0), FVector(3.0));
    Points[0].BoundsMin = FVector(0.0, 0.0, 0.0);
    Points[0].BoundsMax = FVector(20.0, 40.0, 60.0);
    Input->SetPoints(Points);
    Run(Input, Component);

    const TMap<int32, FRZ_SpatialPoint> Found = Registered();
    // The lookups by X rest on the centring as well: left where they were, the first point's
    // bounds would have their centre at X 10 and key 0 would be missing.
    ASSERT_EQ(Found.Num(), 2);
    // Bounds from 0 to (20, 40, 60) have half-sizes (10, 20, 30), which are laid around the
    // location at the origin.
    EXPECT_EQ(Found[0].Bounds.Min, FVector(-10.0, -20.0, -30.0));
    EXPECT_EQ(Found[0].Bounds.Max, FVector(10.0, 20.0, 30.0));
    // The half-size stays 50 in spite of the scale of 3, so X runs from 1000 - 50 to 1000 + 50;
    // scaled, it would start at 850.
    EXPECT_EQ(Found[1000].Bounds.Min, FVector(950.0, -50.0, -50.0));
    EXPECT_EQ(Found[1000].Bounds.Max, FVector(1050.0, 50.0, 50.0));
    EXPECT_TRUE(Found[1000].Bounds.IsValid);
}

TEST_F(FSpawnPointCollectorTest, ReleasingTheComponentRemovesExactlyItsPoints)
{
    // A point of someone else survives the component's cleanup.
    SpatialPoints->AddSpatialPoint(FBox(FVector(-5000, -10, -10), FVector(-4990, 10, 10)), {});
    Run(MakeInput({{0.5f, NoValue, NoValue}, {NoValue, 0.5f, NoValue}}), Component);
    // The first two points have no values of their own. They read the default 0 for both
    // microbiomes, and as 0 still counts, all three points are registered.
    Run(MakeInput({{NoValue, NoValue, NoValue}, {NoValue, NoValue, NoValue}, {0.1f, NoValue, NoValue}}), Component);
    EXPECT_EQ(SpatialPoints->Num(), 1 + 2 + 3);

    int32 Resources = 0;
    Component->ForEachManagedResource([&](UPCGManagedResource* Resource) { Resources += Resource->IsA<URZ_ManagedSpawnPointComponent>() ? 1 : 0; });
    EXPECT_EQ(Resources, 2) << "each execution adds a resource of its own";

    // Releases the resources of both runs, taking their 2 + 3 points out of the subsystem and
    // leaving the one added by hand.
    Component->Cleanup();
    EXPECT_EQ(SpatialPoints->Num(), 1);
    EXPECT_TRUE(Component->GetManagedResources().IsEmpty());
}

TEST_F(FSpawnPointCollectorTest, NothingRegisteredWithoutInputOrComponent)
{
    UPCGParamData* NotPoints = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
    struct FCase
    {
        const char* Name;
        const UPCGData* Input;
        bool bComponent;
        bool bMessage;
    };
    // Missing or unsuitable input is reported, whereas a missing component ends the run silently
    // even though its input is good.
    const FCase Cases[] = {
        {"no input", nullptr, true, true},
        {"not point data", NotPoints, true, true},
        {"no component", MakeInput({{0.5f, NoValue, NoValue}}), false, false},
    };
    // The expected message is logged at Verbose, so the category is raised for the capture to
    // receive it. The category is global, which is why the last line of the test sets it back to
    // Log.
    LogTarnwick.SetVerbosity(ELogVerbosity::Verbose);
    for (const FCase& Case : Cases)
    {
        // A new capture per case keeps the message of one case from satisfying the next.
        FLogCapture Capture;
        Run(Case.Input, Case.bComponent ? Component : nullptr);
        EXPECT_EQ(SpatialPoints->Num(), 0) << Case.Name;
        EXPECT_EQ(Capture.Contains(TEXT("Failed to get input point data for PCG Spawn Point Collector node"), ELogVerbosity::Verbose), Case.bMessage)
            << Case.Name;
        EXPECT_TRUE(Component->GetManagedResources().IsEmpty()) << Case.Name;
    }
    LogTarnwick.SetVerbosity(ELogVerbosity::Log);
}

TEST_F(FSpawnPointCollectorTest, EncounterModeKeepsEveryBoxWithoutRegistering)
{
    AActor* Spawner = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform(FVector::ZeroVector));
    URZ_EncounterSpawnPointComponent* Encounter = NewObject<URZ_EncounterSpawnPointComponent>(Spawner);
    // A box left from earlier. The run has to replace it: appending would give 1 + 3 = 4 stored
    // boxes instead of the 3 expected below.
    Encounter->StoredSpawnPoints.Add(FRZ_EncounterSpawnPoint{FBox(FVector(-1.0), FVector(1.0))});
    Settings->EncounterSpawner = true;
    Settings->EncounterSpawnComponent = Encounter;

    // Points no microbiome claims are kept too.
    Run(MakeInput({{NoValue, NoValue, 1.0f}, {-1.0f, -1.0f, NoValue}, {0.3f, 0.1f, NoValue}}), Component);
    ASSERT_EQ(Encounter->StoredSpawnPoints.Num(), 3);
    for (int32 Index = 0; Index < 3; ++Index)
    {
        // The order of the input is kept, so index 2 holds the box from X 1950 to 2050. The point
        // at index 1, with two negative values, would have been dropped in the other mode.
        EXPECT_EQ(Encounter->StoredSpawnPoints[Index].SpawnPointBounds.Min, FVector(Index * 1000.0 - 50.0, -50.0, -50.0));
        EXPECT_EQ(Encounter->StoredSpawnPoints[Index].SpawnPointBounds.Max, FVector(Index * 1000.0 + 50.0, 50.0, 50.0));
    }
    EXPECT_EQ(SpatialPoints->Num(), 0);
    EXPECT_TRUE(Component->GetManagedResources().IsEmpty());

    // Without a live component the node falls back to spatial points.
    Settings->EncounterSpawnComponent = nullptr;
    Run(MakeInput({{0.3f, NoValue, NoValue}}), Component);
    // EncounterSpawner is still true, so the flag alone does not select the encounter mode; it
    // takes the component as well.
    EXPECT_EQ(SpatialPoints->Num(), 1);
}

TEST_F(FSpawnPointCollectorTest, MicrobiomeCollectionsAreTheLiveKnownOnes)
{
    // Known but not in memory: skipped.
    UAssetManager::Get().AddPrimaryAsset(FPrimaryAssetId(FPrimaryAssetType(TEXT("MicroBiome")), FName(TEXT("CollectorGhost"))),
                                         FSoftObjectPath(TEXT("/Game/CollectorTest/CollectorGhost.CollectorGhost")));
    TArray<UPCGMicroBiomeDataCollection*> Collections;
    URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollections(Collections);
    // Three collections are known by now, but the ghost has only a path with no object behind it.
    // It is left out rather than returned as null.
    ASSERT_EQ(Collections.Num(), 2);
    EXPECT_EQ(Collections[0]->GetFName(), FName(TEXT("CollectorMeadowData")));
    EXPECT_EQ(Collections[1]->GetFName(), FName(TEXT("CollectorMarshData")));
}
}
