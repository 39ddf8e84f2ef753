// 100 to 1,000 characters requested at once. The engine case queues them in the character spawning
// subsystem and lets its tick serve the queue frame after frame under its 2 ms budget until all
// stand; the reference spawns the same characters in one plain loop of world spawns without a
// budget, as a caller without the subsystem would. "worst_frame_ms" is the longest single tick of
// the subsystem (the budget held means about 2 ms plus one spawn whatever the count);
// "ref_frame_ms" is the plain loop's one frame; "frames" is how many ticks the queue took.
// engine_ns / ref_ns are the total time per character and "ratio" is engine / reference.
#include "BenchPair.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterSpawningSubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace
{
struct FSpawnBenchWorld
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_CharacterSpawningSubsystem* Spawning = nullptr;
    UCharacterPrimaryDataAsset* Data = nullptr;
    TArray<ACharacter*> Spawned;

    FSpawnBenchWorld()
    {
        if (!Loop.Init(FEngineLoop::FInitParams())) return;
        World = Loop.GetWorld();
        Spawning = World->GetSubsystem<URZ_CharacterSpawningSubsystem>();
        Data = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage());
        Data->AddToRoot();
        Data->Character = TSoftClassPtr<ACharacter>(ACharacter::StaticClass());
    }
    ~FSpawnBenchWorld()
    {
        if (Data) Data->RemoveFromRoot();
        Loop.Exit();
    }

    static FVector PlaceOf(int32 Index) { return FVector((Index % 40) * 150.0, (Index / 40) * 150.0, 0.0); }

    // Requests Count characters, then serves the queue tick by tick; answers the worst tick in seconds.
    double RunQueue(int32 Count, TW::Bench::FStopwatch& Watch, int32& OutFrames)
    {
        double Worst = 0.0;
        OutFrames = 0;
        Watch.Start();
        for (int32 Index = 0; Index < Count; ++Index)
        {
            FCharacterSpawnRequest Request;
            Request.ExplicitCharacter = FRZ_ExplicitCharacterSpawn{ACharacter::StaticClass(), Data};
            Request.CharacterSpawnTarget.TargetType = ECharacterSpawnTargetType::Location;
            Request.CharacterSpawnTarget.TargetLocation = PlaceOf(Index);
            Request.OnSpawned = FOnCharacterSpawned::CreateLambda([this](FGameplayTag, ACharacter* Character, int32) { Spawned.Add(Character); });
            Spawning->RequestCharacterSpawn(Request);
        }
        while (Spawning->GetNumQueued() > 0)
        {
            const auto Begin = std::chrono::steady_clock::now();
            Spawning->Tick(1.0f / 60.0f);
            Worst = std::max(Worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count());
            ++OutFrames;
        }
        Watch.Stop();
        return Worst;
    }

    // The same characters in one loop of world spawns: one frame.
    double RunPlainLoop(int32 Count, TW::Bench::FStopwatch& Watch)
    {
        const auto Begin = std::chrono::steady_clock::now();
        Watch.Start();
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Spawned.Add(World->SpawnActor<ACharacter>(ACharacter::StaticClass(), PlaceOf(Index), FRotator::ZeroRotator));
        }
        Watch.Stop();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
    }

    void Clear()
    {
        for (ACharacter* Character : Spawned)
        {
            if (IsValid(Character)) World->DestroyActor(Character);
        }
        Spawned.Reset();
        CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
    }
};

void BM_CharacterSpawnQueue(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    FSpawnBenchWorld Bench;
    if (!Bench.Spawning)
    {
        State.SkipWithError("no spawning subsystem");
        return;
    }
    double WorstQueueFrame = 0.0;
    double WorstPlainFrame = 0.0;
    int32 Frames = 0;
    TW::Bench::RunPaired(
        State, Count,
        [&](TW::Bench::FStopwatch& Watch) {
            WorstQueueFrame = std::max(WorstQueueFrame, Bench.RunQueue(Count, Watch, Frames));
            Bench.Clear();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            WorstPlainFrame = std::max(WorstPlainFrame, Bench.RunPlainLoop(Count, Watch));
            Bench.Clear();
        });
    State.counters["worst_frame_ms"] = WorstQueueFrame * 1e3;
    State.counters["ref_frame_ms"] = WorstPlainFrame * 1e3;
    State.counters["frames"] = Frames;
}
}

BENCHMARK(BM_CharacterSpawnQueue)->Arg(100)->Arg(300)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
