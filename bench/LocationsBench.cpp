// The locations registry over 10^3 to 10^4 locations of 20 types spread over a generated world of
// 1,600,000 units: registering them all, the radius query a streaming pass makes around one gen
// source (its box reaches the largest streaming distance, 40000), the overlap test the placer makes
// for every candidate, the similar-type distance test, and the placement checksum. The radius query
// goes through the planar hash grid and should cost about the same for every location count; the
// overlap test and the checksum walk every location.
//
// A streaming pass over 10^4 locations: ProcessGenSources with 1 to 8 gen sources, standing still
// (every pass finds what the last one did) or each moving 2000 units a pass (locations come and go).
// The types have no levels, so the pass is measured without the engine's level loading.
#include "Components/SceneComponent.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "PCGPoint.h"
#include "GameFramework/Actor.h"
#include "RZ_Location.h"
#include "RZ_LocationGenSource.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

// A player stand-in carrying a gen source.
class ABenchGenSourceActor : public AActor
{
    DECLARE_CLASS(ABenchGenSourceActor, AActor)

public:
    ABenchGenSourceActor()
    {
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Source = CreateDefaultSubobject<URZ_LocationGenSource>(TEXT("GenSource"));
    }
    TObjectPtr<URZ_LocationGenSource> Source;
};
IMPLEMENT_CLASS(ABenchGenSourceActor).Property("Source", &ThisClass::Source, CPF_None);

namespace
{
constexpr double WorldHalfSize = 800000.0;
constexpr int32 NumTypes = 20;

struct FLocationsScene
{
    UWorld* World = nullptr;
    URZ_LocationsWorldSubsystem* Subsystem = nullptr;
    std::vector<URZ_LocationPrimaryDataAsset*> Types;
    std::vector<FPCGPoint> Points;

    explicit FLocationsScene(int32 NumLocations, bool bRegister = true)
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("LocationsBench")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Subsystem = URZ_LocationsWorldSubsystem::Get(World);

        std::mt19937 Random(1234);
        for (int32 Index = 0; Index < NumTypes; ++Index)
        {
            URZ_LocationPrimaryDataAsset* Type =
                NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage(), FName(*FString::Printf(TEXT("BenchType%02d"), Index)));
            // Footprints from 2000 to 21000 units across.
            const double Half = 1000.0 + 500.0 * Index;
            Type->LevelBounds = FBox(FVector(-Half, -Half, -500.0), FVector(Half, Half, 3000.0));
            Type->MaxAmount = 1000;
            Types.push_back(Type);
        }
        std::uniform_real_distribution<double> Coordinate(-WorldHalfSize, WorldHalfSize);
        std::uniform_real_distribution<double> Yaw(-180.0, 180.0);
        for (int32 Index = 0; Index < NumLocations; ++Index)
        {
            FPCGPoint Point;
            Point.Transform = FTransform(FRotator(0.0, Yaw(Random), 0.0), FVector(Coordinate(Random), Coordinate(Random), 0.0));
            Points.push_back(Point);
        }
        if (bRegister) RegisterAll();
    }

    void RegisterAll()
    {
        for (size_t Index = 0; Index < Points.size(); ++Index)
        {
            Subsystem->RegisterLocation(Types[Index % Types.size()], Points[Index]);
        }
    }

    ~FLocationsScene()
    {
        World->DestroyWorld(false);
        CollectGarbage();
    }
};

std::vector<FVector> QueryPoints(int32 Count)
{
    std::mt19937 Random(99);
    std::uniform_real_distribution<double> Coordinate(-WorldHalfSize, WorldHalfSize);
    std::vector<FVector> Result;
    for (int32 Index = 0; Index < Count; ++Index) Result.emplace_back(Coordinate(Random), Coordinate(Random), 0.0);
    return Result;
}

void BM_RegisterLocations(benchmark::State& State)
{
    const int32 NumLocations = static_cast<int32>(State.range(0));
    for (auto _ : State)
    {
        State.PauseTiming();
        {
            FLocationsScene Scene(NumLocations, false);
            State.ResumeTiming();
            Scene.RegisterAll();
            State.PauseTiming();
        }
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * NumLocations);
}

void BM_LocationsWithinStreamingRadius(benchmark::State& State)
{
    FLocationsScene Scene(static_cast<int32>(State.range(0)));
    const std::vector<FVector> Centres = QueryPoints(256);
    size_t Next = 0;
    int64 Found = 0;
    TArray<URZ_Location*> Out;
    for (auto _ : State)
    {
        Out.Reset();
        Scene.Subsystem->GetLocationsWithinRadius(Centres[Next++ % Centres.size()], 40000.0f, Out);
        Found += Out.Num();
    }
    State.counters["found/query"] = static_cast<double>(Found) / static_cast<double>(State.iterations());
}

void BM_IsIntersectingWithAnyLocation(benchmark::State& State)
{
    FLocationsScene Scene(static_cast<int32>(State.range(0)));
    const std::vector<FVector> Centres = QueryPoints(256);
    const FBox Footprint = Scene.Types[5]->LevelBounds;
    size_t Next = 0;
    int64 Hits = 0;
    for (auto _ : State)
    {
        Hits += Scene.Subsystem->IsIntersectingWithAnyLocation(Footprint.TransformBy(FTransform(Centres[Next++ % Centres.size()])));
    }
    State.counters["hit rate"] = static_cast<double>(Hits) / static_cast<double>(State.iterations());
}

void BM_IsCloseToLocationType(benchmark::State& State)
{
    FLocationsScene Scene(static_cast<int32>(State.range(0)));
    const std::vector<FVector> Centres = QueryPoints(256);
    size_t Next = 0;
    int64 Hits = 0;
    for (auto _ : State)
    {
        Hits += Scene.Subsystem->IsCloseToLocationType(Scene.Types[Next % NumTypes], Centres[Next % Centres.size()], 1000.0f);
        ++Next;
    }
    benchmark::DoNotOptimize(Hits);
}

void BM_ComputePlacementCrc(benchmark::State& State)
{
    FLocationsScene Scene(static_cast<int32>(State.range(0)));
    uint32 Crc = 0;
    for (auto _ : State)
    {
        int32 Count = 0;
        Crc ^= Scene.Subsystem->ComputePlacementCrc(Count);
    }
    benchmark::DoNotOptimize(Crc);
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// Args: number of gen sources, whether they move between passes.
void BM_StreamingPass(benchmark::State& State)
{
    FLocationsScene Scene(10000);
    const int32 NumSources = static_cast<int32>(State.range(0));
    const bool bMoving = State.range(1) != 0;
    std::vector<ABenchGenSourceActor*> Sources;
    std::vector<FVector> Positions = QueryPoints(NumSources);
    std::vector<FVector> Steps;
    std::mt19937 Random(7);
    std::uniform_real_distribution<double> Heading(0.0, 2.0 * UE_PI);
    for (int32 Index = 0; Index < NumSources; ++Index)
    {
        Sources.push_back(Scene.World->SpawnActor<ABenchGenSourceActor>(ABenchGenSourceActor::StaticClass(), FTransform(Positions[Index])));
        const double Angle = Heading(Random);
        Steps.emplace_back(2000.0 * std::cos(Angle), 2000.0 * std::sin(Angle), 0.0);
    }
    Scene.Subsystem->ProcessGenSources();
    int64 ActiveTotal = 0;
    for (auto _ : State)
    {
        if (bMoving)
        {
            for (int32 Index = 0; Index < NumSources; ++Index)
            {
                FVector& Position = Positions[Index];
                Position += Steps[Index];
                // Walk back and forth across the world.
                if (FMath::Abs(Position.X) > WorldHalfSize) Steps[Index].X = -Steps[Index].X;
                if (FMath::Abs(Position.Y) > WorldHalfSize) Steps[Index].Y = -Steps[Index].Y;
                Sources[Index]->SetActorLocation(Position);
            }
        }
        Scene.Subsystem->ProcessGenSources();
        ActiveTotal += Scene.Subsystem->ActiveLocations.Num();
    }
    State.counters["active"] = static_cast<double>(ActiveTotal) / static_cast<double>(State.iterations());
}
}

BENCHMARK(BM_StreamingPass)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->ArgNames({"sources", "moving"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegisterLocations)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocationsWithinStreamingRadius)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsIntersectingWithAnyLocation)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsCloseToLocationType)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputePlacementCrc)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
