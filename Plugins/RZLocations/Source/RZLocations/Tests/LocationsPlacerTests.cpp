/*
 * Runs the placer's graph element on hand-made points in a small world and checks which locations
 * end up registered, in what order, and which placement results are raised on the way. Biome
 * samples travel as float attributes on the input points, named after the biome, while location
 * types reach the placer through the asset manager. A test therefore registers biomes and types,
 * adds points, runs the placer and then asks the world subsystem what was placed. The asset
 * manager, the start finder and the debug hooks are shared between tests, so the fixture and the
 * scope helpers put them back. One test drives a whole generation graph instead of calling the
 * element directly.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "GameFramework/PlayerStart.h"
#include "LocationTestSupport.h"
#include "Logging/LogCapture.h"
#include "Math/RandomStream.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_LocationsDebugDelegates.h"
#include "PCG/RZ_LocationsPlacer.h"
#include "PCG/RZ_ManagedLocationComponent.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "PCGGraph.h"
#include "PCGSubsystem.h"
#include "PCGVolume.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsConsoleVariables.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_WorldStart.h"
#include "UObject/Package.h"
#include "VoxelAssets.h"

#include <gtest/gtest.h>

namespace
{
// Sets the world's start finder for its lifetime.
class FWorldStartFinderScope
{
public:
    // SetFinder hands back the finder it replaces, which is kept for the destructor. Scopes can
    // therefore nest, as long as they end in reverse order.
    explicit FWorldStartFinderScope(RZ_WorldStart::FFinder Finder) : Previous(RZ_WorldStart::SetFinder(Finder)) {}
    ~FWorldStartFinderScope() { RZ_WorldStart::SetFinder(Previous); }
    // A copy would put the previous finder back a second time, possibly over one set since.
    FWorldStartFinderScope(const FWorldStartFinderScope&) = delete;
    FWorldStartFinderScope& operator=(const FWorldStartFinderScope&) = delete;

private:
    RZ_WorldStart::FFinder Previous;
};

// A playing world with an asset manager that knows only what a test registers, a generation
// component to run the placer on, and helpers to make biomes, location types and sampled points.
class FLocationsPlacerTest : public FLocationsWorldTest
{
protected:
    // These three belong to the current world. DestroyWorld clears them and MakeWorld sets them
    // again, so a test must not keep its own copies across Reset.
    UPCGComponent* Component = nullptr;
    UPCGMetadata* InputMetadata = nullptr;
    UPCGPointData* Input = nullptr;

    void SetUp() override
    {
        // Any manager left from before is dropped first, so that types registered elsewhere cannot
        // become candidates and take the points of a test.
        UAssetManager::UninstallAssetManager();
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        MakeWorld();
    }

    void TearDown() override
    {
        // The world goes first, while the asset manager its objects may still refer to is there.
        DestroyWorld();
        UAssetManager::UninstallAssetManager();
        FLocationsWorldTest::TearDown();
    }

    void MakeWorld()
    {
        StartWorld(TEXT("PlacerMap"));
        ASSERT_NE(Subsystem, nullptr);
        APCGVolume* Volume = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform(FVector::ZeroVector));
        // The trigger has to be set between the deferred spawn and FinishSpawning. Once the actor
        // has begun play, a component set to generate on load could already have started by
        // itself; on demand, it waits for the test.
        Volume->GetPCGComponent()->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
        Volume->FinishSpawning(FTransform(FVector::ZeroVector));
        Component = Volume->GetPCGComponent();
        Input = NewObject<UPCGPointData>(Component);
        InputMetadata = Input->MutableMetadata();
        ASSERT_NE(InputMetadata, nullptr);
    }

    // A new world and an asset manager that knows nothing yet, for the next case of a table.
    void Reset()
    {
        // The old world and its pointers are let go before garbage collection, so that the objects
        // of the last case can be freed. Biomes and types made before this call are unknown to the
        // new manager and have to be made again.
        DestroyWorld();
        UAssetManager::UninstallAssetManager();
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        CollectGarbage();
        MakeWorld();
    }

    void DestroyWorld()
    {
        EndWorld();
        Component = nullptr;
        Input = nullptr;
        InputMetadata = nullptr;
    }

    static UVoxelFloatMetadata* MakeBiome(const TCHAR* Name)
    {
        // The unique name does double duty: it is the asset's id in the manager and the name of
        // the attribute AddPoint writes. Two biomes sharing a name would also share their samples.
        UVoxelFloatMetadata* Biome = NewObject<UVoxelFloatMetadata>(GetTransientPackage(), UniqueTestName(Name));
        UAssetManager::Get().AddPrimaryAsset(FPrimaryAssetId(URZ_LocationsPlacer::BiomeAssetType, Biome->GetFName()), FSoftObjectPath(Biome));
        return Biome;
    }

    // An enabled type with a level, bounds reaching HalfSize around its origin and no slope limit
    // worth speaking of; known to the asset manager under the id it gives itself, as the content scan has it.
    static URZ_LocationPrimaryDataAsset* MakeType(const TCHAR* Name, UVoxelFloatMetadata* Biome, int32 Priority = 100, int32 MaxAmount = 1,
                                                  double HalfSize = 50.0)
    {
        URZ_LocationPrimaryDataAsset* Type = MakeLocationType(UniqueTestName(Name), HalfSize);
        Type->Level = LocationLevelRef(TEXT("Test"));
        Type->Priority = Priority;
        Type->MaxAmount = MaxAmount;
        // Without a biome the list stays empty, which the placer reads as every biome.
        if (Biome) Type->Biomes.Add(Biome);
        // The manager is given the object's path, so a test can go on changing the returned type
        // after this and the placer still sees the changes.
        UAssetManager::Get().AddPrimaryAsset(Type->GetPrimaryAssetId(), FSoftObjectPath(Type));
        return Type;
    }

    // A point of the input with the given biome samples.
    int32 AddPoint(const FVector& Position, std::initializer_list<TPair<const UVoxelFloatMetadata*, float>> Samples,
                   const FRotator& Rotation = FRotator::ZeroRotator)
    {
        FPCGPoint Point;
        Point.Transform = FTransform(Rotation, Position);
        // Each point gets its own metadata entry. Without one, the samples of different points
        // could not be told apart.
        Point.MetadataEntry = InputMetadata->AddEntry();
        for (const TPair<const UVoxelFloatMetadata*, float>& Sample : Samples)
        {
            // The default of 0.0 is what a point reads for a biome it has no sample for. That is
            // under the candidate limit, so leaving a biome out of the samples keeps the point out
            // of that biome.
            InputMetadata->CreateAttribute<float>(Sample.Key->GetFName(), 0.0f)->SetValue(Point.MetadataEntry, Sample.Value);
        }
        Input->GetMutablePoints().Add(Point);
        return Input->GetNumPoints() - 1;
    }

    // Runs one placer execution on the component until it has loaded its assets and placed.
    const UPCGPointData* RunPlacer(URZ_LocationsPlacer* Settings = nullptr, const TArray<UPCGPointData*>& MoreInputs = {})
    {
        if (!Settings) Settings = NewObject<URZ_LocationsPlacer>(GetTransientPackage());
        // The context is held by the fixture, not by this function, so the output can still be
        // read after returning. The next run replaces it.
        Context = Settings->GetElement()->CreateContext();
        Context->Settings = Settings;
        Context->SourceComponent = Component;
        // Input is added ahead of the extra inputs, and that order matters: where two inputs carry
        // an attribute of the same name, the first one wins.
        Context->InputData.Add(Input, URZ_LocationsPlacer::PointsPinLabel);
        for (UPCGPointData* More : MoreInputs) Context->InputData.Add(More, URZ_LocationsPlacer::PointsPinLabel);
        bool bDone = false;
        // Execute returns false while the assets are still loading. Between tries the game
        // thread's tasks and a world tick let the load move on; the limit of ten turns a load that
        // does not finish into a failed test instead of a hang.
        for (int32 Step = 0; Step < 10 && !bDone; ++Step)
        {
            bDone = Settings->GetElement()->Execute(Context.get());
            if (!bDone)
            {
                FTaskGraphInterface::Get().ProcessGameThreadTasks();
                Tick();
            }
        }
        EXPECT_TRUE(bDone);
        const TArray<FPCGTaggedData> Outputs = Context->OutputData.GetInputsByPin(URZ_LocationsPlacer::LocationsPinLabel);
        // Only the first output on the pin is looked at. Null means there was none or it was not
        // point data, so callers that read the result assert on it first.
        return Outputs.IsEmpty() ? nullptr : Cast<UPCGPointData>(Outputs[0].Data);
    }

    TArray<URZ_Location*> LocationsOf(const URZ_LocationPrimaryDataAsset* Type) const
    {
        TArray<URZ_Location*> Found;
        // Several tests index into this list and expect the order in which the locations were
        // placed.
        Subsystem->GetLocationsFromAsset(Type, Found);
        return Found;
    }

    URZ_ManagedLocationComponent* ManagedLocations() const
    {
        URZ_ManagedLocationComponent* Found = nullptr;
        Component->ForEachManagedResource([&Found](UPCGManagedResource* Resource)
                                          {
                                              // Keeps the last match if there are several, and
                                              // leaves null if nothing has been placed on the
                                              // component.
                                              if (URZ_ManagedLocationComponent* Managed = Cast<URZ_ManagedLocationComponent>(Resource)) Found = Managed;
                                          });
        return Found;
    }

    TUniquePtr<FPCGContext> Context;
};

// Counts every placement hook while it lives.
struct FPlacementHookCounter
{
    FPlacementHookCounter()
    {
        // Binding to the delegate is not enough: the hooks are raised only while a listener is
        // counted.
        FRZ_LocationsDebugDelegates::AddListener();
        Handle = FRZ_LocationsDebugDelegates::OnPlacementResult().AddLambda(
            [this](URZ_ManagedLocationComponent*, const URZ_LocationPrimaryDataAsset*, ERZ_LocationPlacementResult Result) { Results.Add(Result); });
    }
    ~FPlacementHookCounter()
    {
        // The lambda holds a pointer to this object, so it has to be unbound before the object is
        // gone.
        FRZ_LocationsDebugDelegates::OnPlacementResult().Remove(Handle);
        FRZ_LocationsDebugDelegates::RemoveListener();
    }
    FDelegateHandle Handle;
    // In the order raised. A try starts with Attempt, and a refusal adds its code after it; a
    // successful placement adds nothing more.
    TArray<ERZ_LocationPlacementResult> Results;
};
}

// There is one point for two types. The names as well as the order of registration would favour
// Late, so only the priorities, 10 before 100, can explain Early getting the point.
TEST_F(FLocationsPlacerTest, LowerPriorityIsPlacedFirstAndTakesTheSpace)
{
    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    // Registered in the opposite order to the one they must be placed in.
    URZ_LocationPrimaryDataAsset* Late = MakeType(TEXT("AAA_Late"), Forest, 100);
    URZ_LocationPrimaryDataAsset* Early = MakeType(TEXT("ZZZ_Early"), Forest, 10);
    AddPoint(FVector(1000.0, 0.0, 0.0), {{Forest, 1.0f}});

    FLogCapture Log;
    const UPCGPointData* Output = RunPlacer();
    ASSERT_NE(Output, nullptr);
    EXPECT_EQ(LocationsOf(Early).Num(), 1);
    EXPECT_EQ(LocationsOf(Late).Num(), 0);
    EXPECT_TRUE(Log.Contains(TEXT("Could not place all locations for ") + Late->GetName(), ELogVerbosity::Warning));
    // The warning has to name only the type that fell short; Early reached its amount of one.
    EXPECT_FALSE(Log.Contains(TEXT("Could not place all locations for ") + Early->GetName()));
}

TEST_F(FLocationsPlacerTest, EqualPrioritiesGoInPathOrderIgnoringCase)
{
    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    // Case-sensitively "Beta" sorts before "alpha"; ignoring case, "alpha" comes first.
    URZ_LocationPrimaryDataAsset* Beta = MakeType(TEXT("Beta"), Forest, 50);
    URZ_LocationPrimaryDataAsset* Alpha = MakeType(TEXT("alpha"), Forest, 50);
    AddPoint(FVector(1000.0, 0.0, 0.0), {{Forest, 1.0f}});

    // Both types want the single point at the same priority, so the one placed shows which came
    // first.
    const UPCGPointData* Output = RunPlacer();
    ASSERT_NE(Output, nullptr);
    EXPECT_EQ(LocationsOf(Alpha).Num(), 1);
    EXPECT_EQ(LocationsOf(Beta).Num(), 0);
    ASSERT_EQ(Output->GetNumPoints(), 1);
    const FPCGMetadataAttribute<FSoftObjectPath>* Attribute =
        Output->ConstMetadata()->GetConstTypedAttribute<FSoftObjectPath>(URZ_LocationsPlacer::LocationAssetAttributeName);
    ASSERT_NE(Attribute, nullptr);
    // The output point carries the path of the type placed there, which must agree with what the
    // subsystem reports.
    EXPECT_EQ(Attribute->GetValueFromItemKey(Output->GetPoints()[0].MetadataEntry), FSoftObjectPath(Alpha));
}

TEST_F(FLocationsPlacerTest, BiomeSampleOfAtLeastATenthMakesACandidate)
{
    struct FCase
    {
        float Sample;
        bool bPlaced;
    };
    // The limit belongs to the passing side: 0.1 is a candidate and 0.0999 is not.
    const FCase Cases[] = {{0.1f, true}, {0.0999f, false}, {1.0f, true}, {0.0f, false}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Sample);
        UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
        URZ_LocationPrimaryDataAsset* Camp = MakeType(TEXT("Camp"), Forest);
        AddPoint(FVector(1000.0, 0.0, 0.0), {{Forest, Case.Sample}});
        RunPlacer();
        EXPECT_EQ(LocationsOf(Camp).Num(), Case.bPlaced ? 1 : 0);
        // Without this, the next case would run with the type and the point of this one still in
        // place, and its count would no longer depend on its own sample.
        Reset();
    }
}

TEST_F(FLocationsPlacerTest, TypesDrawOnlyFromTheirBiomesAndAnEmptyListDrawsFromAll)
{
    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    UVoxelFloatMetadata* Desert = MakeBiome(TEXT("Desert"));
    // Both types may have five locations, more than there are points. What limits them here is the
    // biomes and the space already taken, not MaxAmount.
    URZ_LocationPrimaryDataAsset* Oasis = MakeType(TEXT("Oasis"), Desert, 10, 5);
    URZ_LocationPrimaryDataAsset* Anywhere = MakeType(TEXT("Anywhere"), nullptr, 20, 5);
    AddPoint(FVector(1000.0, 0.0, 0.0), {{Forest, 1.0f}, {Desert, 0.0f}});
    AddPoint(FVector(3000.0, 0.0, 0.0), {{Forest, 0.0f}, {Desert, 1.0f}});
    AddPoint(FVector(5000.0, 0.0, 0.0), {{Forest, 1.0f}, {Desert, 0.0f}});

    RunPlacer();
    const TArray<URZ_Location*> Oases = LocationsOf(Oasis);
    ASSERT_EQ(Oases.Num(), 1);
    EXPECT_EQ(Oases[0]->GetWorldPosition(), FVector(3000.0, 0.0, 0.0));
    // The desert point is taken, so the type of every biome gets the two forest points.
    EXPECT_EQ(LocationsOf(Anywhere).Num(), 2);
}

TEST_F(FLocationsPlacerTest, MaxAmountThreeKeepsItsLocationsApart)
{
    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    // With a half size of 10 the boxes are far from touching at a spacing of 400, so only the
    // distance to similar locations can refuse a candidate.
    URZ_LocationPrimaryDataAsset* Camp = MakeType(TEXT("Camp"), Forest, 100, 3, 10.0);
    Camp->DistanceToSimilar = 1000.0f;
    // A candidate every 400 units: the nearest one to the origin, then the first 1000 or more away.
    for (int32 Index = 1; Index <= 12; ++Index)
    {
        AddPoint(FVector(400.0 * Index, 0.0, 0.0), {{Forest, 1.0f}});
    }
    FPlacementHookCounter Hooks;
    RunPlacer();
    const TArray<URZ_Location*> Camps = LocationsOf(Camp);
    ASSERT_EQ(Camps.Num(), 3);
    EXPECT_EQ(Camps[0]->GetWorldPosition().X, 400.0);
    EXPECT_EQ(Camps[1]->GetWorldPosition().X, 1600.0);
    EXPECT_EQ(Camps[2]->GetWorldPosition().X, 2800.0);
    for (int32 A = 0; A < Camps.Num(); ++A)
    {
        for (int32 B = A + 1; B < Camps.Num(); ++B)
        {
            EXPECT_GE(FVector::Dist(Camps[A]->GetWorldPosition(), Camps[B]->GetWorldPosition()), 1000.0);
        }
    }
    // The four are 800 and 1200, too close to the camp at 400, and 2000 and 2400, too close to the
    // one at 1600. The third camp at 2800 fills the amount, so the points beyond it are not tried.
    EXPECT_EQ(Hooks.Results.FilterByPredicate([](ERZ_LocationPlacementResult R) { return R == ERZ_LocationPlacementResult::TooCloseToSimilar; }).Num(), 4);
}

TEST_F(FLocationsPlacerTest, MaxAmountOneIgnoresTheSimilarDistance)
{
    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    URZ_LocationPrimaryDataAsset* Camp = MakeType(TEXT("Camp"), Forest, 100, 1, 10.0);
    // Far more than the 400 units between the two points, so the second camp would be refused if
    // the rule applied to a type with a MaxAmount of one.
    Camp->DistanceToSimilar = 100000.0f;
    AddPoint(FVector(400.0, 0.0, 0.0), {{Forest, 1.0f}});
    RunPlacer();
    // The input still holds the first point, so the second run sees both. The one at 400 is
    // covered by the existing camp, which leaves 800. The amount of one counts per run, not per
    // world.
    AddPoint(FVector(800.0, 0.0, 0.0), {{Forest, 1.0f}});
    // A second execution (another graph) still places one more, next to the first.
    RunPlacer();
    EXPECT_EQ(LocationsOf(Camp).Num(), 2);
}

TEST_F(FLocationsPlacerTest, MaxAmountZeroPlacesEveryCandidateThatPassesAndANegativeAmountNothing)
{
    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    UVoxelFloatMetadata* Marsh = MakeBiome(TEXT("Marsh"));
    URZ_LocationPrimaryDataAsset* Unlimited = MakeType(TEXT("Unlimited"), Forest, 10, 0, 10.0);
    // Far more than the points' spacing: the similar-distance rule would keep all but one out.
    Unlimited->DistanceToSimilar = 100000.0f;
    Unlimited->SlopeTolerance = 30.0f;
    // Negative gets good candidates of its own in Marsh, apart from the Forest points, so that its
    // empty result can come only from the amount of -2.
    URZ_LocationPrimaryDataAsset* Negative = MakeType(TEXT("Negative"), Marsh, 20, -2, 10.0);
    for (int32 Index = 1; Index <= 5; ++Index)
    {
        AddPoint(FVector(1000.0 * Index, 0.0, 0.0), {{Forest, 1.0f}});
        AddPoint(FVector(1000.0 * Index, 5000.0, 0.0), {{Marsh, 1.0f}});
    }
    // The rules still hold: a steep candidate is not placed.
    AddPoint(FVector(9000.0, 0.0, 0.0), {{Forest, 1.0f}}, FRotator(80.0, 0.0, 0.0));
    FLogCapture Log;
    const UPCGPointData* Output = RunPlacer();
    ASSERT_NE(Output, nullptr);
    // Six Forest points go in and five are placed; the sixth, tilted by 80 degrees, is over the
    // tolerance of 30.
    EXPECT_EQ(LocationsOf(Unlimited).Num(), 5);
    EXPECT_EQ(Output->GetNumPoints(), 5);
    // An unlimited type is still expected to give this warning when a candidate was refused.
    EXPECT_TRUE(Log.Contains(FName(TEXT("LogRZLocations")), ELogVerbosity::Warning, TEXT("Could not place all locations for ") + Unlimited->GetName()));
    EXPECT_TRUE(LocationsOf(Negative).IsEmpty());
    EXPECT_TRUE(Log.Contains(Negative->GetName() + TEXT(" has a negative MaxAmount"), ELogVerbosity::Warning));
    // A negative amount has its own warning and must not be reported as a shortage as well.
    EXPECT_FALSE(Log.Contains(TEXT("Could not place all locations for ") + Negative->GetName()));
}

TEST_F(FLocationsPlacerTest, TargetDistancesAreMeasuredFromTheWorldsStart)
{
    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    URZ_LocationPrimaryDataAsset* Ring = MakeType(TEXT("Ring"), Forest, 10, 1, 10.0);
    Ring->UseTargetDistanceFromStart = true;
    Ring->TargetDistanceFromStart = 1000.0f;
    // Each of the three points is exactly 1000 from a different possible start: the origin, the
    // actor at 5000 and the finder's -5000. Which one is taken tells which start was measured
    // from.
    AddPoint(FVector(1000.0, 0.0, 0.0), {{Forest, 1.0f}});   // 1000 from the origin
    AddPoint(FVector(6000.0, 0.0, 0.0), {{Forest, 1.0f}});   // 1000 from the StartPOI actor
    AddPoint(FVector(-4000.0, 0.0, 0.0), {{Forest, 1.0f}});  // 1000 from the player starts
    AActor* POI = World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), FVector(5000.0, 0.0, 0.0), FRotator::ZeroRotator);
    POI->Tags.Add(FName(TEXT("StartPOI")));
    RunPlacer();
    ASSERT_EQ(LocationsOf(Ring).Num(), 1);
    EXPECT_EQ(LocationsOf(Ring)[0]->GetWorldPosition(), FVector(6000.0, 0.0, 0.0));

    // The world's finder (the player starts, as for world creation) comes before the StartPOI actor.
    Component->Cleanup(true);
    // The first ring has to be gone, or the counts and positions below would mix both runs.
    ASSERT_TRUE(LocationsOf(Ring).IsEmpty());
    // The StartPOI actor is still in the world here, so a ring at -4000 proves that the finder was
    // asked first. The scope puts the earlier finder back when the test ends.
    const FWorldStartFinderScope Finder([](const UWorld*, FVector& OutLocation, FString& OutSource) {
        OutLocation = FVector(-5000.0, 0.0, 0.0);
        OutSource = TEXT("test finder");
        return true;
    });
    RunPlacer();
    ASSERT_EQ(LocationsOf(Ring).Num(), 1);
    EXPECT_EQ(LocationsOf(Ring)[0]->GetWorldPosition(), FVector(-4000.0, 0.0, 0.0));
}

TEST_F(FLocationsPlacerTest, TheOutputCarriesTheAttributesOfEveryInput)
{
    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    MakeType(TEXT("Camp"), Forest, 10, 1, 10.0);
    AddPoint(FVector(1000.0, 0.0, 0.0), {{Forest, 1.0f}});
    // This input has no points, only attributes. They must reach the output even so.
    UPCGPointData* Second = NewObject<UPCGPointData>(Component);
    Second->MutableMetadata()->CreateAttribute<int32>(FName(TEXT("Density")), 3);
    // The same name in a later input does not replace the first input's attribute.
    Second->MutableMetadata()->CreateAttribute<int32>(Forest->GetFName(), 7);
    const UPCGPointData* Output = RunPlacer(nullptr, {Second});
    ASSERT_NE(Output, nullptr);
    const UPCGMetadata* Metadata = Output->ConstMetadata();
    // The lookup is by type as well as name: had the int32 attribute of the second input replaced
    // the first, asking for a float would give null.
    EXPECT_NE(Metadata->GetConstTypedAttribute<float>(Forest->GetFName()), nullptr);
    const FPCGMetadataAttribute<int32>* Density = Metadata->GetConstTypedAttribute<int32>(FName(TEXT("Density")));
    ASSERT_NE(Density, nullptr);
    EXPECT_EQ(Density->GetDefaultValue(), 3);
    EXPECT_NE(Metadata->GetConstTypedAttribute<FSoftObjectPath>(URZ_LocationsPlacer::LocationAssetAttributeName), nullptr);
}

TEST_F(FLocationsPlacerTest, RulesRejectWithTheirCodesAndPassAtTheirLimits)
{
    struct FCase
    {
        const TCHAR* Name;
        FVector Position;
        FRotator Rotation;
        ERZ_LocationPlacementResult Expected; // Attempt = placed
    };
    // Distance and height are tested exactly at their limits, which count as passing. The slope is
    // tested one degree to either side of 30, so these cases say nothing about 30 itself.
    const FCase Cases[] = {
        {TEXT("exactly the least distance from the centre"), FVector(3000.0, 0.0, 0.0), FRotator::ZeroRotator, ERZ_LocationPlacementResult::Attempt},
        {TEXT("nearer the centre"), FVector(2999.0, 0.0, 0.0), FRotator::ZeroRotator, ERZ_LocationPlacementResult::TooCloseToCenter},
        {TEXT("exactly MinZ"), FVector(4000.0, 0.0, -100.0), FRotator::ZeroRotator, ERZ_LocationPlacementResult::Attempt},
        {TEXT("below MinZ"), FVector(4000.0, 0.0, -101.0), FRotator::ZeroRotator, ERZ_LocationPlacementResult::BelowMinZ},
        {TEXT("gentle slope"), FVector(4000.0, 0.0, 0.0), FRotator(29.0, 0.0, 0.0), ERZ_LocationPlacementResult::Attempt},
        {TEXT("steep slope"), FVector(4000.0, 0.0, 0.0), FRotator(31.0, 0.0, 0.0), ERZ_LocationPlacementResult::TooSteep},
        {TEXT("steep and near the centre: the centre is tested first"), FVector(100.0, 0.0, 0.0), FRotator(60.0, 0.0, 0.0),
         ERZ_LocationPlacementResult::TooCloseToCenter},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
        URZ_LocationPrimaryDataAsset* Camp = MakeType(TEXT("Camp"), Forest, 100, 1, 10.0);
        Camp->UseMinDistanceFromCenter = true;
        Camp->MinDistanceFromCenter = 3000.0f;
        Camp->UseMinZ = true;
        Camp->MinZ = -100.0f;
        Camp->SlopeTolerance = 30.0f;
        AddPoint(Case.Position, {{Forest, 1.0f}}, Case.Rotation);
        FPlacementHookCounter Hooks;
        RunPlacer();
        const bool bPlaced = Case.Expected == ERZ_LocationPlacementResult::Attempt;
        EXPECT_EQ(LocationsOf(Camp).Num(), bPlaced ? 1 : 0);
        // A placed candidate leaves just Attempt; a refused one leaves Attempt and one code. The
        // last case breaks two rules and still gives one code, because the first rule that fails
        // ends the try. This has to be an ASSERT, since the lines below index into the results.
        ASSERT_EQ(Hooks.Results.Num(), bPlaced ? 1 : 2);
        EXPECT_EQ(Hooks.Results[0], ERZ_LocationPlacementResult::Attempt);
        if (!bPlaced)
        {
            EXPECT_EQ(Hooks.Results[1], Case.Expected);
        }
        Reset();
    }
}

TEST_F(FLocationsPlacerTest, APointHighInTwoBiomesIsRejectedTheSecondTimeByItsOwnLocation)
{
    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    UVoxelFloatMetadata* Hills = MakeBiome(TEXT("Hills"));
    // With an empty biome list the one point becomes a candidate twice, once for Forest and once
    // for Hills. An amount of two makes the placer go on to the second after the first is placed.
    URZ_LocationPrimaryDataAsset* Anywhere = MakeType(TEXT("Anywhere"), nullptr, 100, 2);
    // At the default the similar-distance rule might refuse the second try first; zero leaves it
    // to the intersection test.
    Anywhere->DistanceToSimilar = 0.0f;
    AddPoint(FVector(1000.0, 0.0, 0.0), {{Forest, 1.0f}, {Hills, 1.0f}});
    FPlacementHookCounter Hooks;
    RunPlacer();
    EXPECT_EQ(LocationsOf(Anywhere).Num(), 1);
    EXPECT_TRUE(Hooks.Results.Contains(ERZ_LocationPlacementResult::IntersectsLocation));
}

TEST_F(FLocationsPlacerTest, ForcePlacingTakesTheNearestCandidatesWhateverTheRules)
{
    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    // Each point breaks several rules: its sample is 0, it leans 45 degrees against a tolerance of
    // 1, and at a half size of 500 the locations at 100 and 200 overlap.
    URZ_LocationPrimaryDataAsset* Camp = MakeType(TEXT("Camp"), Forest, 100, 2, 500.0);
    Camp->SlopeTolerance = 1.0f;
    // The farthest point is added first, so the order 100, 200 in the result has to come from
    // sorting by distance. The amount of two leaves 3000 out.
    AddPoint(FVector(3000.0, 0.0, 0.0), {{Forest, 0.0f}}, FRotator(45.0, 0.0, 0.0));
    AddPoint(FVector(200.0, 0.0, 0.0), {{Forest, 0.0f}}, FRotator(45.0, 0.0, 0.0));
    AddPoint(FVector(100.0, 0.0, 0.0), {{Forest, 0.0f}}, FRotator(45.0, 0.0, 0.0));
    URZ_LocationsPlacer* Settings = NewObject<URZ_LocationsPlacer>(GetTransientPackage());
    Settings->ForcePlaceLocations = true;
    RunPlacer(Settings);
    const TArray<URZ_Location*> Camps = LocationsOf(Camp);
    ASSERT_EQ(Camps.Num(), 2);
    EXPECT_EQ(Camps[0]->GetWorldPosition().X, 100.0);
    EXPECT_EQ(Camps[1]->GetWorldPosition().X, 200.0);
}

TEST_F(FLocationsPlacerTest, DisabledOrLevelessTypesArePlacedOnlyWhenListed)
{
    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    URZ_LocationPrimaryDataAsset* Disabled = MakeType(TEXT("Disabled"), Forest, 10, 1, 10.0);
    Disabled->IsEnabled = false;
    URZ_LocationPrimaryDataAsset* Leveless = MakeType(TEXT("Leveless"), Forest, 20, 1, 10.0);
    Leveless->Level.Reset();
    URZ_LocationPrimaryDataAsset* Unlisted = MakeType(TEXT("Unlisted"), Forest, 30, 1, 10.0);
    // Three points well apart give every type room in the end: Unlisted takes 1000 in the first
    // run, and 2000 and 3000 are left for the two listed types.
    AddPoint(FVector(1000.0, 0.0, 0.0), {{Forest, 1.0f}});
    AddPoint(FVector(2000.0, 0.0, 0.0), {{Forest, 1.0f}});
    AddPoint(FVector(3000.0, 0.0, 0.0), {{Forest, 1.0f}});

    RunPlacer();
    EXPECT_TRUE(LocationsOf(Disabled).IsEmpty());
    EXPECT_TRUE(LocationsOf(Leveless).IsEmpty());
    EXPECT_EQ(LocationsOf(Unlisted).Num(), 1);

    URZ_LocationsPlacer* Settings = NewObject<URZ_LocationsPlacer>(GetTransientPackage());
    Settings->ManuallyAddLocations = true;
    // The ids must be the ones the types were registered under. With a manual list, neither the
    // enabled flag nor the missing level keeps a type out.
    Settings->LocationsToPlace = {Disabled->GetPrimaryAssetId(), Leveless->GetPrimaryAssetId()};
    RunPlacer(Settings);
    EXPECT_EQ(LocationsOf(Disabled).Num(), 1);
    EXPECT_EQ(LocationsOf(Leveless).Num(), 1);
    // Still the one from the first run. As amounts count per run, a second one would appear here
    // if types outside the list were placed too.
    EXPECT_EQ(LocationsOf(Unlisted).Num(), 1);
}

TEST_F(FLocationsPlacerTest, ReleasingTheManagedComponentUnregistersItsLocations)
{
    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    URZ_LocationPrimaryDataAsset* Camp = MakeType(TEXT("Camp"), Forest, 100, 2, 10.0);
    AddPoint(FVector(1000.0, 0.0, 0.0), {{Forest, 1.0f}});
    AddPoint(FVector(5000.0, 0.0, 0.0), {{Forest, 1.0f}});
    const UPCGPointData* Output = RunPlacer();
    ASSERT_NE(Output, nullptr);
    ASSERT_EQ(Output->GetNumPoints(), 2);
    // The output point's bounds are those of the type: 10 units either way around the location at
    // 1000.
    EXPECT_EQ(Output->GetPoints()[0].GetWorldBounds(), FBox(FVector(990.0, -10.0, -10.0), FVector(1010.0, 10.0, 10.0)));
    URZ_ManagedLocationComponent* Managed = ManagedLocations();
    ASSERT_NE(Managed, nullptr);
    EXPECT_EQ(Managed->Locations.Num(), 2);
    EXPECT_EQ(Managed->LocationsSubsystem, Subsystem);

    int32 Released = 0;
    // The release hook is counted only while a listener is registered, so this has to come before
    // the cleanup.
    FRZ_LocationsDebugDelegates::AddListener();
    const FDelegateHandle Handle = FRZ_LocationsDebugDelegates::OnManagedComponentReleased().AddLambda([&](URZ_ManagedLocationComponent*) { ++Released; });
    Component->Cleanup();
    FRZ_LocationsDebugDelegates::OnManagedComponentReleased().Remove(Handle);
    FRZ_LocationsDebugDelegates::RemoveListener();

    // Both locations hang on one managed resource, so its release is reported once, not once per
    // location.
    EXPECT_EQ(Released, 1);
    EXPECT_TRUE(LocationsOf(Camp).IsEmpty());
    TArray<URZ_Location*> Near;
    // Asks by position as well, centred on a former location, since the lookup by type alone would
    // not show one left behind in the radius search.
    Subsystem->GetLocationsWithinRadius(FVector(1000.0, 0.0, 0.0), 100.0f, Near);
    EXPECT_TRUE(Near.IsEmpty());
    EXPECT_FALSE(Subsystem->IsIntersectingWithAnyLocation(FBox(FVector(900.0), FVector(1100.0))));
}

TEST_F(FLocationsPlacerTest, HooksStaySilentWithoutListeners)
{
    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    MakeType(TEXT("Camp"), Forest);
    AddPoint(FVector(1000.0, 0.0, 0.0), {{Forest, 1.0f}});
    int32 Raised = 0;
    // Bound without AddListener on purpose. The camp has a good candidate, so a hook that ignored
    // the listener count would be raised here.
    const FDelegateHandle Handle = FRZ_LocationsDebugDelegates::OnPlacementEntry().AddLambda(
        [&](URZ_ManagedLocationComponent*, const URZ_LocationPrimaryDataAsset*) { ++Raised; });
    RunPlacer();
    FRZ_LocationsDebugDelegates::OnPlacementEntry().Remove(Handle);
    EXPECT_EQ(Raised, 0);
}

TEST_F(FLocationsPlacerTest, PlacementCrcIsTheSameForTheSameSeedAndInput)
{
    // The same types for every run (the checksum reads their paths); each run a new world.
    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    UVoxelFloatMetadata* Desert = MakeBiome(TEXT("Desert"));
    // The amounts of the three types add up to 6 + 4 + 3, so a run places 13 locations at most.
    URZ_LocationPrimaryDataAsset* Camp = MakeType(TEXT("Camp"), Forest, 10, 6, 200.0);
    Camp->DistanceToSimilar = 3000.0f;
    URZ_LocationPrimaryDataAsset* Oasis = MakeType(TEXT("Oasis"), Desert, 20, 4, 400.0);
    Oasis->UseTargetDistanceFromStart = true;
    Oasis->TargetDistanceFromStart = 20000.0f;
    MakeType(TEXT("Ruin"), nullptr, 30, 3, 300.0)->SlopeTolerance = 20.0f;
    auto PlaceFromSeed = [&](int32 Seed, int32& OutCount)
    {
        // Not Reset, which would also install an empty asset manager and lose the types. MakeWorld
        // gives a new input too, so the points of one run do not carry over into the next.
        DestroyWorld();
        MakeWorld();
        // Every position, rotation and sample is drawn from this one stream, so the seed alone
        // decides the input. Adding or moving a draw changes all the points after it.
        FRandomStream Stream(Seed);
        for (int32 Index = 0; Index < 400; ++Index)
        {
            const FVector Position(Stream.FRandRange(-50000.0, 50000.0), Stream.FRandRange(-50000.0, 50000.0), Stream.FRandRange(-500.0, 500.0));
            // Pitches up to 40 degrees put part of the points over Ruin's tolerance of 20, so that
            // refusals are covered by the checksum as well.
            const FRotator Rotation(Stream.FRandRange(0.0, 40.0), Stream.FRandRange(0.0, 360.0), 0.0);
            const float ForestSample = Stream.FRand();
            AddPoint(Position, {{Forest, ForestSample}, {Desert, Stream.FRand()}}, Rotation);
        }
        RunPlacer();
        return Subsystem->ComputePlacementCrc(OutCount);
    };
    int32 FirstCount = 0;
    int32 SecondCount = 0;
    int32 OtherCount = 0;
    const uint32 First = PlaceFromSeed(1234, FirstCount);
    const uint32 Second = PlaceFromSeed(1234, SecondCount);
    const uint32 Other = PlaceFromSeed(4321, OtherCount);
    // Equal checksums would prove little if the runs had placed next to nothing.
    EXPECT_GT(FirstCount, 3);
    EXPECT_EQ(First, Second);
    EXPECT_EQ(FirstCount, SecondCount);
    // Guards against a checksum that does not depend on the placement.
    EXPECT_NE(First, Other);
}

TEST_F(FLocationsPlacerTest, RunsAsANodeOfAGenerationGraph)
{
    const UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    URZ_LocationPrimaryDataAsset* Camp = MakeType(TEXT("Camp"), nullptr, 100, 2, 10.0);
    FString Error;
    // The graph makes a grid of points, gives each a sample of 0.5 under the biome's name and
    // feeds them to the placer. At 0.5 they are over the limit of 0.1, so every point is a
    // candidate. The text is a Printf format: a literal percent sign added to it would have to be
    // doubled.
    UPCGGraph* Graph = UPCGGraph::LoadFromJson(FString::Printf(R"({
        "Nodes": [
            {"Name": "Grid", "Class": "UPCGCreatePointsGridSettings", "Settings": {"CellSize": 500, "PointExtent": 25}},
            {"Name": "Biome", "Class": "UPCGAddAttributeSettings", "Settings": {"AttributeName": "%s", "Value": 0.5}},
            {"Name": "Placer", "Class": "URZ_LocationsPlacer", "Settings": {}}
        ],
        "Edges": [
            {"From": "Grid", "To": "Biome"},
            {"From": "Biome", "FromPin": "Out", "To": "Placer", "ToPin": "Points"}
        ]
    })",
                                                               *Forest->GetName()),
                                               World, NAME_None, Error);
    ASSERT_NE(Graph, nullptr) << *Error;
    Component->SetGraph(Graph);
    ASSERT_TRUE(Component->Generate());
    // Generation is spread over frames, so tasks and ticks are pumped until it ends, with 50
    // frames as the limit so that a stuck graph fails instead of hanging.
    for (int32 Frame = 0; Frame < 50 && Component->IsGenerating(); ++Frame)
    {
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        Tick();
    }
    ASSERT_FALSE(Component->IsGenerating());
    EXPECT_EQ(LocationsOf(Camp).Num(), 2);
    Component->Cleanup();
    // Cleaning up the component must remove locations placed through a graph just as it does those
    // from a direct run.
    EXPECT_TRUE(LocationsOf(Camp).IsEmpty());
}

TEST_F(FLocationsPlacerTest, NewLocationsNearAGenSourceAreActivatedAtOnceEvenWithStreamingOff)
{
    const FScopedCVar StreamingOff(RZ_LocationsCVars::EnableStreaming, false);

    UVoxelFloatMetadata* Forest = MakeBiome(TEXT("Forest"));
    URZ_LocationPrimaryDataAsset* Camp = MakeType(TEXT("Camp"), Forest, 100, 2, 10.0);
    // The source at (0, 500, 0) is about 1118 units from the first point, within 2000, and more
    // than 9000 from the second.
    Camp->StreamingDistance = 2000;
    AddPoint(FVector(1000.0, 0.0, 0.0), {{Forest, 1.0f}});
    AddPoint(FVector(9000.0, 0.0, 0.0), {{Forest, 1.0f}});
    // The source has to exist before the run, because new locations are checked against it as they
    // are placed; nothing after the run would activate them with streaming off.
    SpawnSource(FVector(0.0, 500.0, 0.0));
    RunPlacer();
    const TArray<URZ_Location*> Placed = LocationsOf(Camp);
    ASSERT_EQ(Placed.Num(), 2);
    // Placed[0] is the nearer location at 1000. Comparing whole arrays also checks that the far
    // one stayed inactive.
    EXPECT_EQ(Active(), TArray<URZ_Location*>({Placed[0]}));
}
