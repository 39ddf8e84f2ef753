// The locations placer over 10^5 sampled points and 20 biomes: one execution gathers every biome's
// candidates (one attribute read per point and biome), sorts them, and places 20 location types,
// one per biome, at MaxAmount locations each. Releasing the placed locations between iterations is
// not timed.
//
// The reference, run in the same iterations in alternating order: the same placement over plain arrays
// (a weight table of points x biomes, candidate lists sorted the same way, types in priority order,
// the slope, similar-distance and overlap rules tested against the placed records by scanning them).
// "same" is 1 when it places as many locations; "ratio" is engine / reference.
#include "Async/TaskGraphInterfaces.h"
#include "BenchReference.h"
#include "Engine/AssetManager.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_LocationsPlacer.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "PCGVolume.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "VoxelAssets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Sets up a game world, a PCG component, an input point set and 20 location types, then times the
// placer's element against a version working on plain arrays. The scene writes each biome weight
// twice, as a point attribute for the element and into Weights for the plain version, so both
// decide from the same input. FPlainPlacer borrows points, weights and types from the scene but
// keeps its own placed records. The component has to be cleaned up between iterations, so that
// each run starts without the locations of the one before.
constexpr int32 NumBiomes = 20;
constexpr double WorldHalfSize = 800000.0;

// Replaces the global asset manager while it lives and uninstalls it at the end, so two scenes
// must not exist at the same time.
struct FPlacerScene
{
    UWorld* World = nullptr;
    UPCGComponent* Component = nullptr;
    UPCGPointData* Input = nullptr;
    URZ_LocationsPlacer* Settings = nullptr;
    URZ_LocationsWorldSubsystem* Subsystem = nullptr;
    std::vector<URZ_LocationPrimaryDataAsset*> Types;
    // Point-major: the weight of biome B at point P is Weights[P * NumBiomes + B].
    std::vector<float> Weights;

    FPlacerScene(int32 NumPoints, int32 MaxAmount)
    {
        // Removing the present manager first means the new one starts without assets added by an
        // earlier scene.
        UAssetManager::UninstallAssetManager();
        UAssetManager::InstallAssetManager();
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("PlacerBench")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Subsystem = URZ_LocationsWorldSubsystem::Get(World);
        // Spawning is deferred so that the trigger can be set to on demand before the volume
        // finishes spawning; RunOnce is then what drives the placement.
        APCGVolume* Volume = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform(FVector::ZeroVector));
        Volume->GetPCGComponent()->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
        Volume->FinishSpawning(FTransform(FVector::ZeroVector));
        Component = Volume->GetPCGComponent();
        Settings = NewObject<URZ_LocationsPlacer>(GetTransientPackage());

        Input = NewObject<UPCGPointData>(Component);
        UPCGMetadata* Metadata = Input->MutableMetadata();
        TArray<FPCGMetadataAttribute<float>*> Attributes;
        for (int32 Index = 0; Index < NumBiomes; ++Index)
        {
            const FString Name = FString::Printf(TEXT("BenchBiome%02d"), Index);
            UVoxelFloatMetadata* Biome = NewObject<UVoxelFloatMetadata>(GetTransientPackage(), FName(*Name));
            // The biome asset and the attribute created next carry the same name, and that name is
            // what ties a column of weights to its biome.
            UAssetManager::Get().AddPrimaryAsset(FPrimaryAssetId(URZ_LocationsPlacer::BiomeAssetType, FName(*Name)), FSoftObjectPath(Biome));
            // The default of 0 covers the biomes a point never sets, as the zero fill of Weights
            // does for the plain version.
            Attributes.Add(Metadata->CreateAttribute<float>(FName(*Name), 0.0f));

            const FString TypeName = FString::Printf(TEXT("BenchPlacerType%02d"), Index);
            URZ_LocationPrimaryDataAsset* Type = NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage(), FName(*TypeName));
            Type->Level = TSoftObjectPtr<UWorld>(FSoftObjectPath(TEXT("/Game/Locations/Bench.Bench")));
            // Priorities run from 0 to 4 with four types each, so the order within a priority has
            // to come from a second rule.
            Type->Priority = Index % 5;
            Type->MaxAmount = MaxAmount;
            Type->DistanceToSimilar = 20000.0f;
            // Pitches are drawn from 0 to 45 degrees, so about a third of the points are too
            // steep.
            Type->SlopeTolerance = 30.0f;
            // Half sizes run from 1000 to 4800, footprints from 2000 to 9600 units across.
            const double Half = 1000.0 + 200.0 * Index;
            Type->LevelBounds = FBox(FVector(-Half, -Half, -500.0), FVector(Half, Half, 3000.0));
            Type->Biomes.Add(Biome);
            UAssetManager::Get().AddPrimaryAsset(Type->GetPrimaryAssetId(), FSoftObjectPath(Type));
            Types.push_back(Type);
        }

        std::mt19937 Random(1234);
        std::uniform_real_distribution<double> Coordinate(-WorldHalfSize, WorldHalfSize);
        std::uniform_real_distribution<double> Pitch(0.0, 45.0);
        std::uniform_real_distribution<float> Weight(0.0f, 1.0f);
        std::uniform_int_distribution<int32> Dominant(0, NumBiomes - 1);
        TArray<FPCGPoint>& Points = Input->GetMutablePoints();
        Points.Reserve(NumPoints);
        Weights.assign(static_cast<size_t>(NumPoints) * NumBiomes, 0.0f);
        for (int32 Index = 0; Index < NumPoints; ++Index)
        {
            FPCGPoint Point;
            Point.Transform = FTransform(FRotator(Pitch(Random), 0.0, 0.0), FVector(Coordinate(Random), Coordinate(Random), 0.0));
            // Each point gets its own metadata entry, so the values set below belong to this point
            // only.
            Point.MetadataEntry = Metadata->AddEntry();
            // One or two biomes dominate each point, the way terrain weights blend at borders.
            const int32 First = Dominant(Random);
            const float Blend = Weight(Random);
            Attributes[First]->SetValue(Point.MetadataEntry, Blend);
            // The two weights add up to 1, and the neighbour wraps round: with First = 19 and
            // Blend = 0.3, biome 19 gets 0.3 and biome 0 gets 0.7.
            Attributes[(First + 1) % NumBiomes]->SetValue(Point.MetadataEntry, 1.0f - Blend);
            // The same values again for the plain version: for point 3 and First = 19 they go to
            // slots 79 and 60. Changing one copy without the other would make the sides place
            // different locations.
            Weights[static_cast<size_t>(Index) * NumBiomes + First] = Blend;
            Weights[static_cast<size_t>(Index) * NumBiomes + (First + 1) % NumBiomes] = 1.0f - Blend;
            Points.Add(Point);
        }
    }

    ~FPlacerScene()
    {
        // The world goes first, then the collection frees what it held, and the asset manager
        // stays installed until both are done.
        World->DestroyWorld(false);
        CollectGarbage();
        UAssetManager::UninstallAssetManager();
    }

    // Runs the element from a fresh context and returns the number of points on its locations pin,
    // or 0 if there is no point data there.
    int32 RunOnce()
    {
        TUniquePtr<FPCGContext> Context = Settings->GetElement()->CreateContext();
        Context->Settings = Settings;
        Context->SourceComponent = Component;
        Context->InputData.Add(Input, URZ_LocationsPlacer::PointsPinLabel);
        for (int32 Step = 0; Step < 10; ++Step)
        {
            // Execute returns false while it still has work to do. Game-thread tasks are then
            // processed before the next try, so that work queued for this thread can finish; ten
            // tries are the limit.
            if (Settings->GetElement()->Execute(Context.get())) break;
            FTaskGraphInterface::Get().ProcessGameThreadTasks();
        }
        const TArray<FPCGTaggedData> Outputs = Context->OutputData.GetInputsByPin(URZ_LocationsPlacer::LocationsPinLabel);
        const UPCGPointData* Output = Outputs.IsEmpty() ? nullptr : Cast<UPCGPointData>(Outputs[0].Data);
        return Output ? Output->GetNumPoints() : 0;
    }
};

// The same placement over plain arrays; answers the locations placed.
struct FPlainPlacer
{
    // What later candidates are tested against: the type for the distance rule, the box for the
    // overlap rule.
    struct FPlaced
    {
        int32 Type = 0;
        FVector Position;
        FBox Bounds;
    };
    std::vector<FPlaced> Placed;
    std::vector<std::vector<int32>> Candidates;

    int32 Run(const FPlacerScene& Scene)
    {
        const TArray<FPCGPoint>& Points = Scene.Input->GetPoints();
        // Starts each run from nothing, as Cleanup does for the component.
        Placed.clear();
        Candidates.assign(NumBiomes, {});
        for (int32 Biome = 0; Biome < NumBiomes; ++Biome)
        {
            std::vector<int32>& List = Candidates[static_cast<size_t>(Biome)];
            for (int32 Index = 0; Index < Points.Num(); ++Index)
            {
                // The threshold is inclusive and is the placer's own constant. A point can enter
                // the lists of both biomes it has weight in.
                if (Scene.Weights[static_cast<size_t>(Index) * NumBiomes + Biome] >= URZ_LocationsPlacer::MinBiomeSample) List.push_back(Index);
            }
            // Candidates nearest the world origin come first, and the stable sort keeps equal
            // distances in point order. The order matters, since an accepted candidate can rule
            // out later ones.
            std::stable_sort(List.begin(), List.end(),
                             [&Points](int32 A, int32 B) { return Points[A].GetLocation().SizeSquared() < Points[B].GetLocation().SizeSquared(); });
        }
        // Type I lives in biome I; types in priority order, then by name.
        std::vector<int32> Order(NumBiomes);
        for (int32 Index = 0; Index < NumBiomes; ++Index) Order[static_cast<size_t>(Index)] = Index;
        std::stable_sort(Order.begin(), Order.end(),
                         [&Scene](int32 A, int32 B)
                         {
                             const URZ_LocationPrimaryDataAsset* TypeA = Scene.Types[static_cast<size_t>(A)];
                             const URZ_LocationPrimaryDataAsset* TypeB = Scene.Types[static_cast<size_t>(B)];
                             if (TypeA->Priority != TypeB->Priority) return TypeA->Priority < TypeB->Priority;
                             // Breaks ties between equal priorities by path name without regard to
                             // case, so the order does not depend on how the types were created.
                             return TypeA->GetPathName().Compare(TypeB->GetPathName(), ESearchCase::IgnoreCase) < 0;
                         });
        // All types share Placed, so a type earlier in the order takes ground that later ones can
        // no longer use.
        for (const int32 TypeIndex : Order)
        {
            const URZ_LocationPrimaryDataAsset& Type = *Scene.Types[static_cast<size_t>(TypeIndex)];
            int32 Count = 0;
            for (const int32 Candidate : Candidates[static_cast<size_t>(TypeIndex)])
            {
                const FPCGPoint& Point = Points[Candidate];
                const FVector Position = Point.GetLocation();
                const FVector Up = Point.Transform.GetRotation().RotateVector(FVector::UpVector);
                // The angle between the point's up axis and the vertical: a pitch of 40 degrees
                // exceeds the tolerance of 30 and is skipped. Rounding can push the dot product
                // just above 1, where acos gives NaN, and a NaN would pass this test; the clamp
                // prevents that.
                if (FMath::RadiansToDegrees(std::acos(FMath::Clamp(FVector::DotProduct(Up, FVector::UpVector), -1.0, 1.0))) > Type.SlopeTolerance) continue;
                const float SimilarSquared = Type.DistanceToSimilar * Type.DistanceToSimilar;
                const FBox Bounds = Type.LevelBounds.TransformBy(Point.Transform);
                // The distance rule applies only between locations of one type and only if more
                // than one is allowed; the overlap rule applies to all. A similar location exactly
                // 20000 units away passes the distance rule.
                const bool bRejected = std::any_of(Placed.begin(), Placed.end(),
                                                   [&](const FPlaced& Other)
                                                   {
                                                       return (Type.MaxAmount > 1 && Other.Type == TypeIndex &&
                                                               static_cast<float>(FVector::DistSquared(Other.Position, Position)) < SimilarSquared) ||
                                                              Other.Bounds.Intersect(Bounds);
                                                   });
                if (bRejected) continue;
                Placed.push_back({TypeIndex, Position, Bounds});
                // Leaves the candidate loop once the type is full, so the remaining candidates are
                // not tested.
                if (++Count >= Type.MaxAmount) break;
            }
        }
        return static_cast<int32>(Placed.size());
    }
};

void BM_LocationsPlacer(benchmark::State& State)
{
    FPlacerScene Scene(static_cast<int32>(State.range(0)), static_cast<int32>(State.range(1)));
    FPlainPlacer Plain;
    int32 Placed = 0;
    int32 PlainPlaced = 0;
    // Cleanup runs as the separate last callable, so releasing the locations is not part of either
    // side's work.
    TW::Bench::RunAgainstReference(
        State, [&] { Placed = Scene.RunOnce(); }, [&] { PlainPlaced = Plain.Run(Scene); }, [&] { Scene.Component->Cleanup(); });
    State.counters["same"] = Placed == PlainPlaced ? 1 : 0;
    int32 Records = 0;
    // One more run with no Cleanup after it, so its locations are still registered when the
    // checksum is taken.
    Scene.RunOnce();
    const uint32 Crc = Scene.Subsystem->ComputePlacementCrc(Records);
    State.counters["placed"] = Placed;
    // A double holds any 32-bit value exactly, so the checksum loses no digits here.
    State.counters["crc"] = static_cast<double>(Crc);
    // Items are pairs of point and biome: 100000 points count as 2000000 per iteration.
    State.SetItemsProcessed(State.iterations() * State.range(0) * NumBiomes);
}
// The arguments are the number of points and the amount per type; {100000, 100} allows up to 20 *
// 100 = 2000 locations.
BENCHMARK(BM_LocationsPlacer)->Args({1000, 10})->Args({10000, 10})->Args({100000, 10})->Args({100000, 100})->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK_MAIN();
