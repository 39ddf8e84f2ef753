// 100 to 1,000 characters requested at once. The engine case queues them in the character spawning
// subsystem and lets its tick serve the queue frame after frame under its 2 ms budget until all
// stand; the reference spawns the same characters in one plain loop of world spawns without a
// budget, as a caller without the subsystem would. "worst_frame_ms" is the longest single tick of
// the subsystem in a run (the budget held means about 2 ms plus one spawn whatever the count), as a
// mean over the runs; "ref_frame_ms" is the plain loop's one frame, likewise; "frames" is how many ticks the queue took. Two
// kinds of character: the engine's bare character, and one with twelve more components (closer to
// the game's characters, so that a plain loop of many of them overruns a frame's budget).
// engine_ns / ref_ns are the total time per character and "ratio" is engine / reference.
#include "BenchPair.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterSpawningSubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Character.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

// A character with twelve components besides its own.
class ASpawnBenchHeavyCharacter : public ACharacter
{
    DECLARE_CLASS(ASpawnBenchHeavyCharacter, ACharacter)

public:
    ASpawnBenchHeavyCharacter()
    {
        for (int32 Index = 0; Index < 12; ++Index)
        {
            USceneComponent* Part = CreateDefaultSubobject<USceneComponent>(FName(*FString::Printf(TEXT("Part%d"), Index)));
            Part->SetupAttachment(GetRootComponent());
            Parts.Add(Part);
        }
    }
    TArray<TObjectPtr<USceneComponent>> Parts;
};
IMPLEMENT_CLASS(ASpawnBenchHeavyCharacter)
    .Property("Parts", &ThisClass::Parts);

namespace
{
struct FSpawnBenchWorld
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_CharacterSpawningSubsystem* Spawning = nullptr;
    UCharacterPrimaryDataAsset* Data = nullptr;
    TArray<ACharacter*> Spawned;

    UClass* CharacterClass = nullptr;

    explicit FSpawnBenchWorld(UClass* InCharacterClass) : CharacterClass(InCharacterClass)
    {
        if (!Loop.Init(FEngineLoop::FInitParams())) return;
        World = Loop.GetWorld();
        Spawning = World->GetSubsystem<URZ_CharacterSpawningSubsystem>();
        Data = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage());
        Data->AddToRoot();
        Data->Character = TSoftClassPtr<ACharacter>(CharacterClass);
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
            Request.ExplicitCharacter = FRZ_ExplicitCharacterSpawn{CharacterClass, Data};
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
            Spawned.Add(World->SpawnActor<ACharacter>(CharacterClass, PlaceOf(Index), FRotator::ZeroRotator));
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

template <typename CharacterT>
void BM_CharacterSpawnQueue(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    FSpawnBenchWorld Bench(CharacterT::StaticClass());
    if (!Bench.Spawning)
    {
        State.SkipWithError("no spawning subsystem");
        return;
    }
    // Per iteration the worst tick of the queue and the plain loop's frame; their means are the
    // figures (the largest of all is given too: on a loaded machine it also holds preemptions).
    double QueueFrameSum = 0.0;
    double PlainFrameSum = 0.0;
    double QueueFrameMax = 0.0;
    double PlainFrameMax = 0.0;
    int32 Frames = 0;
    TW::Bench::RunPaired(
        State, Count,
        [&](TW::Bench::FStopwatch& Watch) {
            const double Worst = Bench.RunQueue(Count, Watch, Frames);
            QueueFrameSum += Worst;
            QueueFrameMax = std::max(QueueFrameMax, Worst);
            Bench.Clear();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            const double Frame = Bench.RunPlainLoop(Count, Watch);
            PlainFrameSum += Frame;
            PlainFrameMax = std::max(PlainFrameMax, Frame);
            Bench.Clear();
        });
    const double Iterations = std::max<double>(1.0, static_cast<double>(State.iterations()));
    State.counters["worst_frame_ms"] = QueueFrameSum / Iterations * 1e3;
    State.counters["ref_frame_ms"] = PlainFrameSum / Iterations * 1e3;
    State.counters["worst_frame_max_ms"] = QueueFrameMax * 1e3;
    State.counters["ref_frame_max_ms"] = PlainFrameMax * 1e3;
    State.counters["frames"] = Frames;
}
}

BENCHMARK_TEMPLATE(BM_CharacterSpawnQueue, ACharacter)->Arg(100)->Arg(300)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CharacterSpawnQueue, ASpawnBenchHeavyCharacter)->Arg(100)->Arg(300)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
