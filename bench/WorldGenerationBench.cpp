// The world's whole generation graph (Content/PCG/WorldGeneration.json) on the voxel terrain, as the
// program runs it: the map's three biomes, its 2000 m x 2000 m volume, generated on demand and ticked
// at 30 frames a second until it is done. The terrain is made before the clock starts; the time is
// from the generation's start to its end.
//
// Side by side in the same iterations, in alternating order: the generation with every worker of the
// engine's pool, and with one (the others are held on a wait for the length of the run, so that only
// one takes the terrain queries). "one_worker_ms" and "all_cores_ms" are the times of one generation,
// "ratio" is all cores / one worker and "speedup" its inverse; "same" is 1 when both placed the same
// instances; "frames" is the frames the generation took. A run whose graph did not load or that
// placed no instance measured nothing: it is reported as an error and the program exits with 1.
#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "BenchPair.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformProcess.h"
#include "Misc/Crc.h"
#include "Misc/QueuedThreadPool.h"
#include "PCG/TarnwickContentPCGVolume.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "PCGManagedResource.h"
#include "PCGVolume.h"
#include "UObject/GarbageCollection.h"
#include "UObject/SoftObjectPath.h"
#include "VoxelAssets.h"
#include "VoxelStampComponent.h"
#include "VoxelWorld.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace
{
// Set when a run's work did not happen: the program then exits with 1.
bool GFailed = false;

// Holds Count workers of the pool on a wait from construction to destruction.
class FHeldWorkers
{
public:
    FHeldWorkers(FQueuedThreadPool& Pool, int32 Count) : Expected(Count)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            AsyncPool(Pool,
                      [this]
                      {
                          std::unique_lock Lock(Mutex);
                          ++Held;
                          Changed.notify_all();
                          Changed.wait(Lock, [this] { return bReleased; });
                          --Held;
                          Changed.notify_all();
                      });
        }
        std::unique_lock Lock(Mutex);
        Changed.wait(Lock, [this] { return Held == Expected; });
    }

    ~FHeldWorkers()
    {
        std::unique_lock Lock(Mutex);
        bReleased = true;
        Changed.notify_all();
        Changed.wait(Lock, [this] { return Held == 0; });
    }

private:
    std::mutex Mutex;
    std::condition_variable Changed;
    int32 Held = 0;
    const int32 Expected;
    bool bReleased = false;
};

struct FGenerationResult
{
    // The volume's component got its graph (a graph naming a class no linked module has does not load).
    bool bGraphLoaded = false;
    double Seconds = 0.0;
    int32 Frames = 0;
    int64 Instances = 0;
    // The micro-biome stamps the graph placed in the stepping volume's component.
    int32 Stamps = 0;
    // Over every instanced component in order: each instance's world location, then each stamp's.
    uint32 Crc = 0;
};

// One generation of the world graph on a fresh terrain of the seed.
FGenerationResult GenerateWorld(FEngineLoop& Loop, int32 Seed)
{
    UWorld* World = Loop.GetWorld();
    AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
    VoxelWorld->Seed = Seed;
    for (const TCHAR* Biome : {TEXT("/Game/Biomes/Forest.Forest"), TEXT("/Game/Biomes/Highlands.Highlands"), TEXT("/Game/Biomes/Meadow.Meadow")})
    {
        VoxelWorld->Biomes.Add(Cast<UVoxelFloatMetadata>(FSoftObjectPath(Biome).TryLoad()));
    }
    VoxelWorld->FinishSpawning(FTransform());
    for (int32 Frame = 0; Frame < 60 && VoxelWorld->IsProcessingNewState(); ++Frame) Loop.Tick(1.0f / 30.0f);

    // The volume the graph's micro-biome stamps go into, as the program's map places it.
    APCGVolume* Stepping = World->SpawnActor<APCGVolume>();
    Stepping->Tags.Add(FName(TEXT("StepTerrain")));
    UVoxelInstancedStampComponent* SteppingStamps = NewObject<UVoxelInstancedStampComponent>(Stepping, FName(TEXT("MicroBiomeStamps")));
    SteppingStamps->RegisterComponent();

    ATarnwickContentPCGVolume* Volume = World->SpawnActorDeferred<ATarnwickContentPCGVolume>(ATarnwickContentPCGVolume::StaticClass(), FTransform());
    Volume->GraphFile = TEXT("PCG/WorldGeneration.json");
    Volume->BoxExtent = FVector(100000.0, 100000.0, 20000.0);
    Volume->FinishSpawning(FTransform());
    UPCGComponent* Component = Volume->GetPCGComponent();

    FGenerationResult Result;
    Result.bGraphLoaded = Component && Component->GetGraph() != nullptr;
    if (!Result.bGraphLoaded)
    {
        Volume->Destroy();
        Stepping->Destroy();
        VoxelWorld->Destroy();
        Loop.Tick(1.0f / 30.0f);
        return Result;
    }
    TW::Bench::FStopwatch Clock;
    Clock.Start();
    Component->Generate();
    for (; Result.Frames < 6000 && !Component->IsGenerated(); ++Result.Frames) Loop.Tick(1.0f / 30.0f);
    Clock.Stop();
    Result.Seconds = Clock.GetSeconds();

    for (UPCGManagedResource* Resource : Component->GetManagedResources())
    {
        const UPCGManagedISMComponent* Managed = Cast<UPCGManagedISMComponent>(Resource);
        const UInstancedStaticMeshComponent* Instances = Managed ? Managed->GetComponent() : nullptr;
        if (!Instances) continue;
        Result.Instances += Instances->GetInstanceCount();
        FTransform Transform;
        for (int32 Index = 0; Instances->GetInstanceTransform(Index, Transform, true); ++Index)
        {
            const FVector At = Transform.GetLocation();
            const double Values[3] = {At.X, At.Y, At.Z};
            Result.Crc = FCrc::MemCrc32(Values, sizeof(Values), Result.Crc);
        }
    }
    Result.Stamps = SteppingStamps->GetNumStamps();
    for (int32 Index = 0; Index < Result.Stamps; ++Index)
    {
        const FVector At = SteppingStamps->GetStamp(Index)->Transform.GetLocation();
        const double Values[3] = {At.X, At.Y, At.Z};
        Result.Crc = FCrc::MemCrc32(Values, sizeof(Values), Result.Crc);
    }
    Volume->Destroy();
    Stepping->Destroy();
    VoxelWorld->Destroy();
    Loop.Tick(1.0f / 30.0f);
    return Result;
}

// Arg: the terrain's seed.
void BM_WorldGenerationOneWorkerAgainstAllCores(benchmark::State& State)
{
    const int32 Seed = static_cast<int32>(State.range(0));
    // The running game the program runs the graph in.
    for (const TCHAR* Name : {TEXT("voxel.HoldNewStates"), TEXT("voxel.FreezeCamera")})
    {
        if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name)) Variable->Set(TEXT("0"), ECVF_SetByConsole);
    }
    AVoxelWorld::GraphSeedSource = nullptr;
    FEngineLoop Loop;
    if (!Loop.Init({}))
    {
        State.SkipWithError("the engine loop did not start");
        GFailed = true;
        return;
    }
    FQueuedThreadPool& Pool = *GThreadPool;
    const int32 Workers = Pool.GetNumThreads();
    double OneWorker = 0.0;
    double AllCores = 0.0;
    bool bSame = true;
    int64 Instances = 0;
    int32 Stamps = 0;
    int32 Frames = 0;
    bool bAllFirst = true;
    for (auto _ : State)
    {
        FGenerationResult All;
        FGenerationResult One;
        for (int32 Pass = 0; Pass < 2; ++Pass)
        {
            if ((Pass == 0) == bAllFirst)
            {
                All = GenerateWorld(Loop, Seed);
            }
            else
            {
                FHeldWorkers Held(Pool, Workers - 1);
                One = GenerateWorld(Loop, Seed);
            }
            // What the terrain left queued ends before the next run (a wait the held workers would block).
            Pool.WaitForIdle();
            FTaskGraphInterface::Get().ProcessGameThreadTasks();
            CollectGarbage();
        }
        bAllFirst = !bAllFirst;
        // A generation that did not happen measures nothing.
        if (!All.bGraphLoaded || !One.bGraphLoaded)
        {
            State.SkipWithError("the generation graph did not load");
            GFailed = true;
            break;
        }
        if (All.Instances == 0 || One.Instances == 0)
        {
            State.SkipWithError("the generation placed no instance");
            GFailed = true;
            break;
        }
        if (All.Stamps == 0 || One.Stamps == 0)
        {
            State.SkipWithError("the generation placed no micro-biome stamp");
            GFailed = true;
            break;
        }
        AllCores += All.Seconds;
        OneWorker += One.Seconds;
        bSame = bSame && All.Instances == One.Instances && All.Stamps == One.Stamps && All.Crc == One.Crc;
        Instances = All.Instances;
        Stamps = All.Stamps;
        Frames = All.Frames;
        State.SetIterationTime(All.Seconds + One.Seconds);
    }
    GThreadPool->WaitForIdle();
    Loop.Exit();
    if (State.error_occurred()) return;
    const double Runs = static_cast<double>(State.iterations());
    if (Runs <= 0.0) return;
    State.counters["workers"] = static_cast<double>(Workers);
    State.counters["one_worker_ms"] = OneWorker * 1e3 / Runs;
    State.counters["all_cores_ms"] = AllCores * 1e3 / Runs;
    State.counters["ratio"] = OneWorker > 0.0 ? AllCores / OneWorker : 0.0;
    State.counters["speedup"] = AllCores > 0.0 ? OneWorker / AllCores : 0.0;
    State.counters["instances"] = static_cast<double>(Instances);
    State.counters["stamps"] = static_cast<double>(Stamps);
    State.counters["frames"] = static_cast<double>(Frames);
    State.counters["same"] = bSame ? 1.0 : 0.0;
}
BENCHMARK(BM_WorldGenerationOneWorkerAgainstAllCores)->ArgName("seed")->Arg(1234)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return GFailed ? 1 : 0;
}
