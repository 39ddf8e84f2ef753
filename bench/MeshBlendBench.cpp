// Mesh blending's hot paths, each side by side with what a user would write instead ("ratio" is
// engine / reference):
// - TChunkedQueue of activator records (48 bytes, 1365 per chunk) at 10^6 elements against std::deque:
//   pushing them all, walking them all, and removing every other one during a walk (the deque removes
//   as the queue does: the last element moves into the freed place). Goal: a ratio of at most 1.5.
// - UMeshBlendProcessor::AssignAutoBlendId over 10^4 and 10^5 clustered Small boxes against the same
//   id search over a plain uniform grid (an unordered_map of 10000-unit cells to vectors of boxes per id).
// - The activator's tick with 10^5 and 10^6 actors waiting, at the default budget of 0.3 ms: "ratio"
//   is the tick's time over the 0.3 ms it is allowed (goal: about 1, one element's work over at most).
#include "BenchPair.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "MeshBlendActivatorSubsystem.h"
#include "MeshBlendChunkedQueue.h"
#include "MeshBlendProcessor.h"
#include "UObject/Package.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
struct FRecord
{
    double X = 0.0, Y = 0.0, Z = 0.0;
    float Radius = 0.0f;
    int32 Id = 0;
    double Skip = 0.0;
    int64_t Pad = 0;
};
static_assert(sizeof(FRecord) == 48, "as big as an activator record");

constexpr int32 QueueElements = 1000000;
using FQueue = TChunkedQueue<FRecord, 1365>;

void FillQueue(FQueue& Queue, int32 Count)
{
    for (int32 Index = 0; Index < Count; ++Index) Queue.Enqueue(FRecord{double(Index), 0.0, 0.0, 1.0f, Index});
}
void FillDeque(std::deque<FRecord>& Deque, int32 Count)
{
    for (int32 Index = 0; Index < Count; ++Index) Deque.push_back(FRecord{double(Index), 0.0, 0.0, 1.0f, Index});
}

void BM_QueuePush(benchmark::State& State)
{
    TW::Bench::RunPaired(
        State, QueueElements,
        [](TW::Bench::FStopwatch& Watch) {
            FQueue Queue;
            Watch.Start();
            FillQueue(Queue, QueueElements);
            Watch.Stop();
            benchmark::DoNotOptimize(Queue.Num());
        },
        [](TW::Bench::FStopwatch& Watch) {
            std::deque<FRecord> Deque;
            Watch.Start();
            FillDeque(Deque, QueueElements);
            Watch.Stop();
            benchmark::DoNotOptimize(Deque.size());
        });
}

void BM_QueueWalk(benchmark::State& State)
{
    FQueue Queue;
    FillQueue(Queue, QueueElements);
    std::deque<FRecord> Deque;
    FillDeque(Deque, QueueElements);
    TW::Bench::RunPaired(
        State, QueueElements,
        [&](TW::Bench::FStopwatch& Watch) {
            double Sum = 0.0;
            Watch.Start();
            Queue.ResetCursor();
            while (!Queue.IsWalkEnded()) Sum += Queue.TakeNext().X;
            Watch.Stop();
            benchmark::DoNotOptimize(Sum);
        },
        [&](TW::Bench::FStopwatch& Watch) {
            double Sum = 0.0;
            Watch.Start();
            for (const FRecord& Record : Deque) Sum += Record.X;
            Watch.Stop();
            benchmark::DoNotOptimize(Sum);
        });
}

void BM_QueueRemove(benchmark::State& State)
{
    TW::Bench::RunPaired(
        State, QueueElements / 2,
        [](TW::Bench::FStopwatch& Watch) {
            FQueue Queue;
            FillQueue(Queue, QueueElements);
            Watch.Start();
            while (!Queue.IsWalkEnded())
            {
                if (Queue.TakeNext().Id % 2 == 0) Queue.RemoveCurrent();
            }
            Watch.Stop();
            benchmark::DoNotOptimize(Queue.Num());
        },
        [](TW::Bench::FStopwatch& Watch) {
            std::deque<FRecord> Deque;
            FillDeque(Deque, QueueElements);
            Watch.Start();
            for (size_t Index = 0; Index < Deque.size();)
            {
                if (Deque[Index].Id % 2 == 0)
                {
                    Deque[Index] = Deque.back();
                    Deque.pop_back();
                }
                else
                {
                    ++Index;
                }
            }
            Watch.Stop();
            benchmark::DoNotOptimize(Deque.size());
        });
}

// Boxes of 50 to 300 units in clusters of 100 around points 30000 units apart, as the meshes of a
// generated world's locations are.
std::vector<FBox> ClusteredBoxes(int32 Count)
{
    std::mt19937 Random(21);
    std::uniform_real_distribution<double> Offset(-1500.0, 1500.0);
    std::uniform_real_distribution<double> Size(50.0, 300.0);
    std::vector<FBox> Boxes;
    Boxes.reserve(Count);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const int32 Cluster = Index / 100;
        const FVector Centre(30000.0 * (Cluster % 100) + Offset(Random), 30000.0 * (Cluster / 100) + Offset(Random), Offset(Random) * 0.1);
        const double Half = Size(Random) * 0.5;
        Boxes.push_back(FBox(Centre - FVector(Half, Half, Half), Centre + FVector(Half, Half, Half)));
    }
    return Boxes;
}

// The same id search over a plain grid: per id, cells of 10000 units to the boxes kept in them.
struct FPlainIdGrid
{
    struct FCellKey
    {
        int32 X, Y;
        bool operator==(const FCellKey&) const = default;
    };
    struct FCellHash
    {
        size_t operator()(const FCellKey& Key) const { return std::hash<int64_t>()((int64_t(Key.X) << 32) ^ uint32_t(Key.Y)); }
    };
    std::unordered_map<int32, std::unordered_map<FCellKey, std::vector<FBox>, FCellHash>> Ids;
    int32 Counter = 7;

    static int32 Cell(double V) { return static_cast<int32>(std::floor(V * 0.0001)); }
    static bool Meet(const FBox& A, const FBox& B)
    {
        return A.Max.X >= B.Min.X && A.Min.X <= B.Max.X && A.Max.Y >= B.Min.Y && A.Min.Y <= B.Max.Y && A.Max.Z >= B.Min.Z && A.Min.Z <= B.Max.Z;
    }
    bool TryKeep(int32 Id, const FBox& Box)
    {
        auto& Cells = Ids[Id];
        for (int32 X = Cell(Box.Min.X); X <= Cell(Box.Max.X); ++X)
            for (int32 Y = Cell(Box.Min.Y); Y <= Cell(Box.Max.Y); ++Y)
            {
                auto Found = Cells.find({X, Y});
                if (Found == Cells.end()) continue;
                for (const FBox& Kept : Found->second)
                    if (Meet(Box, Kept)) return false;
            }
        for (int32 X = Cell(Box.Min.X); X <= Cell(Box.Max.X); ++X)
            for (int32 Y = Cell(Box.Min.Y); Y <= Cell(Box.Max.Y); ++Y) Cells[{X, Y}].push_back(Box);
        return true;
    }
    int32 Next()
    {
        const int32 Id = Counter;
        Counter = ((Counter - 5) % 53) + 7;
        return Id;
    }
    int32 Assign(const FBox& Box)
    {
        for (int32 Attempt = 0; Attempt < 21; ++Attempt)
        {
            const int32 Id = Next();
            if (TryKeep(Id, Box)) return Id;
        }
        for (int32 Id = 61; Id <= 63; ++Id)
            if (TryKeep(Id, Box)) return Id;
        return Next();
    }
};

void BM_AssignAutoBlendId(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    const std::vector<FBox> Boxes = ClusteredBoxes(Count);
    TW::Bench::RunPaired(
        State, Count,
        [&](TW::Bench::FStopwatch& Watch) {
            UMeshBlendProcessor* Processor = NewObject<UMeshBlendProcessor>(GetTransientPackage());
            int64_t Sum = 0;
            Watch.Start();
            for (const FBox& Box : Boxes) Sum += Processor->AssignAutoBlendId(Box, EAutoBlendOption::Small);
            Watch.Stop();
            benchmark::DoNotOptimize(Sum);
        },
        [&](TW::Bench::FStopwatch& Watch) {
            FPlainIdGrid Grid;
            int64_t Sum = 0;
            Watch.Start();
            for (const FBox& Box : Boxes) Sum += Grid.Assign(Box);
            Watch.Stop();
            benchmark::DoNotOptimize(Sum);
        });
}

// The tick of an activator with Count actors waiting (one far actor, queued Count times, so the
// rounds look at every element as they would at as many actors).
void BM_ActivatorTick(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("MeshBlendBench")));
    World->InitWorld();
    World->InitializeActorsForPlay(FURL(TEXT("MeshBlendBench")));
    World->BeginPlay();
    UMeshBlendActivatorLogic* Logic = UMeshBlendActivatorSubsystem::GetInstance(World)->GetLogic();
    AActor* Actor = World->SpawnActor<AActor>();
    World->ViewLocationsRenderedLastFrame = {FVector(0.0, 0.0, 0.0)};
    Logic->ProcessBudget = 0.3f;
    Logic->Tick(World); // the level and the spawned actor are handled
    const FMeshBlendActorInformation Waiting{FActorBounds{FVector(1.0e7, 0.0, 0.0), 100.0f}, Actor, 0.0};
    for (int32 Index = Logic->ActorInformationQueue.Num(); Index < Count; ++Index) Logic->ActorInformationQueue.Enqueue(Waiting);
    TW::Bench::FStopwatch Watch;
    for (auto _ : State)
    {
        const double Before = Watch.GetSeconds();
        Watch.Start();
        Logic->Tick(World);
        Watch.Stop();
        State.SetIterationTime(Watch.GetSeconds() - Before);
        State.PauseTiming();
        for (int32 Index = Logic->ActorInformationQueue.Num(); Index < Count; ++Index) Logic->ActorInformationQueue.Enqueue(Waiting);
        State.ResumeTiming();
    }
    const double PerTick = Watch.GetSeconds() / static_cast<double>(State.iterations());
    State.counters["tick_ms"] = PerTick * 1e3;
    State.counters["ratio"] = PerTick / 0.3e-3;
    World->DestroyWorld(false);
}
}

BENCHMARK(BM_QueuePush)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueWalk)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueRemove)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssignAutoBlendId)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ActivatorTick)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
