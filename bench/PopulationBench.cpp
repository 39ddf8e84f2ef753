// Proximity spawning around four players. "Update": one update of a spawn manager holding 10^4 or
// 10^5 records spread at one density over a square that grows with their number (the players' cells
// hold about the same records either way); the reference scans every record of a plain array for
// its distance to each player, as a manager without the record grid would. The manager's cost should
// follow the records near the players, the reference's the total. "Bounds": the record bounds of
// 10^4 actors that moved, updated through the record grid; the reference moves a plain array of
// boxes and recomputes their cells. engine_ns / ref_ns are per update (Update) or per actor (Bounds);
// "ratio" is engine / reference.
#include "BenchPair.h"
#include "Budget/RZ_SpatialBudgetSubsystem.h"
#include "Components/SceneComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_ProximitySpawnManager.h"
#include "RZ_ProximitySpawningSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

class APopulationBenchPawn : public APawn
{
    DECLARE_CLASS(APopulationBenchPawn, APawn)

public:
    APopulationBenchPawn() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};
IMPLEMENT_CLASS(APopulationBenchPawn);

class APopulationBenchActor : public AActor
{
    DECLARE_CLASS(APopulationBenchActor, AActor)

public:
    APopulationBenchActor() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};
IMPLEMENT_CLASS(APopulationBenchActor);

namespace
{
// Records per square unit: 10^4 records on a square of 200 km side (about 200 per 30000-unit cell).
constexpr double Density = 10000.0 / (200000.0 * 200000.0);

struct FPopulationBenchWorld
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_ProximitySpawnManager* Manager = nullptr;
    TArray<FVector> Players;

    FPopulationBenchWorld()
    {
        if (!Loop.Init(FEngineLoop::FInitParams())) return;
        World = Loop.GetWorld();
        AGameStateBase* GameState = World->GetGameState();
        if (!GameState)
        {
            GameState = World->SpawnActor<AGameStateBase>();
            World->SetGameState(GameState);
        }
        GameState->PlayerArray.Reset();
        Players = {FVector(10000.0, 10000.0, 0.0), FVector(-20000.0, 5000.0, 0.0), FVector(40000.0, -30000.0, 0.0), FVector(0.0, 60000.0, 0.0)};
        for (const FVector& At : Players)
        {
            APlayerState* Player = World->SpawnActor<APlayerState>();
            Player->SetPawnPrivate(World->SpawnActor<APopulationBenchPawn>(APopulationBenchPawn::StaticClass(), At, FRotator::ZeroRotator));
            GameState->AddPlayerState(Player);
        }
        // No providers: every cell resolves to an empty budget, so the update measures the records.
        if (URZ_SpatialBudgetSubsystem* Budgets = World->GetSubsystem<URZ_SpatialBudgetSubsystem>()) Budgets->BudgetProviders.Reset();
        URZ_ActorStreamingSettings* Streaming = NewObject<URZ_ActorStreamingSettings>();
        Streaming->PostLoad();
        URZ_ActorTypeSettings* Type = NewObject<URZ_ActorTypeSettings>();
        Type->StreamingSettings = Streaming;
        URZ_ProximitySpawningSubsystem* Spawning = World->GetSubsystem<URZ_ProximitySpawningSubsystem>();
        Manager = NewObject<URZ_ProximitySpawnManager>(Spawning);
        Spawning->ProximitySpawnManagers.Add(Manager);
        Manager->InitializeForActorType(Type);
    }
    ~FPopulationBenchWorld() { Loop.Exit(); }
};

struct FPlainRecord
{
    FVector Centre;
    FBox Bounds;
    int64_t Cell = 0;
};

void BM_PopulationUpdate(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    FPopulationBenchWorld Bench;
    if (!Bench.Manager)
    {
        State.SkipWithError("the engine did not start");
        return;
    }
    const double Half = 0.5 * std::sqrt(static_cast<double>(Count) / Density);
    std::mt19937 Random(7);
    std::uniform_real_distribution<double> Coordinate(-Half, Half);
    std::vector<FPlainRecord> Plain;
    Plain.reserve(Count);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const FVector At(Coordinate(Random), Coordinate(Random), 0.0);
        FRZ_BudgetEntryHandle Entry;
        Entry.CellCoordinates = FIntPoint(FMath::FloorToInt32(At.X / 30000.0), FMath::FloorToInt32(At.Y / 30000.0));
        Bench.Manager->CreateActorRecord(Entry, At);
        Plain.push_back({At, FBox(At - FVector(100.0), At + FVector(100.0)), 0});
    }
    // The cells near the players are resolved by a first update.
    Bench.Manager->SampleProximityForSpawning();
    const double CullSquared = 20000.0 * 20000.0;
    int64_t InRange = 0;
    TW::Bench::RunPaired(
        State, 1,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            Bench.Manager->SampleProximityForSpawning();
            Watch.Stop();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            for (const FPlainRecord& Record : Plain)
            {
                for (const FVector& Player : Bench.Players)
                {
                    const double DX = Record.Centre.X - Player.X;
                    const double DY = Record.Centre.Y - Player.Y;
                    if (DX * DX + DY * DY < CullSquared) ++InRange;
                }
            }
            benchmark::DoNotOptimize(InRange);
            Watch.Stop();
        });
    State.counters["records"] = static_cast<double>(Count);
}
BENCHMARK(BM_PopulationUpdate)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PopulationUpdateRecordBounds(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    FPopulationBenchWorld Bench;
    if (!Bench.Manager)
    {
        State.SkipWithError("the engine did not start");
        return;
    }
    std::mt19937 Random(11);
    std::uniform_real_distribution<double> Coordinate(-300000.0, 300000.0);
    TArray<FRZ_ActorRecordHandle> Handles;
    TArray<AActor*> Actors;
    std::vector<FPlainRecord> Plain;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const FVector At(Coordinate(Random), Coordinate(Random), 0.0);
        const FRZ_ActorRecordHandle Handle = Bench.Manager->CreateActorRecord(FRZ_BudgetEntryHandle(), At);
        AActor* Actor = Bench.World->SpawnActor<APopulationBenchActor>(APopulationBenchActor::StaticClass(), At, FRotator::ZeroRotator);
        Bench.Manager->ActorRecords.FindChecked(Handle).SpawnedActor = Actor;
        Handles.Add(Handle);
        Actors.Add(Actor);
        Plain.push_back({At, FBox(At - FVector(100.0), At + FVector(100.0)), 0});
    }
    // Each step moves every actor 700 units along X: some cross into the next grid cell.
    double Offset = 0.0;
    TW::Bench::RunPaired(
        State, Count,
        [&](TW::Bench::FStopwatch& Watch) {
            Offset += 700.0;
            for (AActor* Actor : Actors) Actor->GetRootComponent()->AddWorldOffset(FVector(700.0, 0.0, 0.0));
            Watch.Start();
            for (const FRZ_ActorRecordHandle& Handle : Handles) Bench.Manager->UpdateRecordBounds(Handle);
            Watch.Stop();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            for (FPlainRecord& Record : Plain)
            {
                Record.Centre.X += 700.0;
                Record.Bounds = Record.Bounds.MoveTo(Record.Centre);
                Record.Cell = static_cast<int64_t>(std::floor(Record.Centre.X / 30000.0)) * 100003 +
                              static_cast<int64_t>(std::floor(Record.Centre.Y / 30000.0));
            }
            benchmark::DoNotOptimize(Plain.data());
            Watch.Stop();
        });
}
BENCHMARK(BM_PopulationUpdateRecordBounds)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
