// The heat field's build pass at 64^3 cells x 256 sources (radii 100 to 800 units in a 3200-unit cube
// of 50-unit cells, as campfires and torches around the player are), and the ranking of the sources
// an update sends.
//
// - Build, one thread: the kernel's build permutation against a plain triple loop over the same arrays
//   (every cell tests every source with the same falloff arithmetic). Goal: a ratio of at most 1.2.
// - Build, worker pool: the kernel spread over the global pool against the same kernel on one thread;
//   "speedup" is single / pooled and "threads" the pool's size (near-linear is the goal).
// - Build, pool scaling: the kernel on pools of 1, 2, 4, 8 and as many workers as the machine has
//   cores less one, each against the kernel on the calling thread alone; "speedup" is single / pooled,
//   "efficiency" speedup / workers (1 is linear). A pool of one worker runs the build inline.
// - Ranking: 1,000 candidates to the 128 nearest, ties in gathering order, against std::partial_sort
//   by distance alone.
// "ratio" is engine / reference.
#include "BenchPair.h"
#include "RZ_HeatFalloffCache.h"
#include "RZ_HeatFieldKernel.h"
#include "RZ_HeatFieldRenderer.h"
#include "Misc/QueuedThreadPool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Measures the heat field kernel in three ways and the source ranking in one, each as a pair of
// timed lambdas handed to RunPaired. The three build benchmarks share one fixed set of sources,
// made on first use, and reach it through BuildParameters, so they differ only in the output array
// and in the pool given to Dispatch. The one-thread benchmark sets the kernel against
// PlainTripleLoop and first reports how far their fields agree; the two pool benchmarks set the
// kernel against itself without a pool, and turn the resulting ratio into a speedup. The ranking
// benchmark uses candidates of its own.
constexpr int32 Resolution = 64;
constexpr float WorldSize = 3200.0f;
constexpr int32 SourceCount = 256;
constexpr int32 Cells = Resolution * Resolution * Resolution;

// Data holds eight floats per source: centre X, Y and Z, radius, the fraction of the radius that
// stays at full heat, and three zeros that keep the stride. Falloff holds one row of
// RZHeatFalloffSampleCount samples per source, in the same order.
struct FSources
{
    std::vector<float> Data;
    std::vector<float> Falloff;
};

const FSources& Sources()
{
    // Built once and never changed afterwards, so the raw pointers handed out by BuildParameters
    // stay valid for the whole run.
    static const FSources Made = []
    {
        FSources S;
        std::mt19937 Random(55);
        std::uniform_real_distribution<float> Position(0.0f, WorldSize), Radius(100.0f, 800.0f), Unit(0.0f, 1.0f);
        for (int32 Source = 0; Source < SourceCount; ++Source)
        {
            // A braced list is evaluated from left to right, so the seed always yields the same
            // sources; as function arguments these draws would have no fixed order.
            for (float Value : {Position(Random), Position(Random), Position(Random), Radius(Random), Unit(Random) * 0.5f, 0.0f, 0.0f, 0.0f})
            {
                S.Data.push_back(Value);
            }
            const float Strength = 0.2f + 0.8f * Unit(Random);
            // A straight ramp from 0 at the rim to Strength at sample 31, the last one the plain
            // loop reads. A row therefore needs at least 32 samples.
            for (int32 Sample = 0; Sample < RZHeatFalloffSampleCount; ++Sample) S.Falloff.push_back(Strength * Sample / 31.0f);
        }
        return S;
    }();
    return Made;
}

// Nothing is copied or owned here: Output must have room for Cells floats and outlive each
// Dispatch that uses the parameters.
RZHeatFieldCS::FParameters BuildParameters(float* Output)
{
    RZHeatFieldCS::FParameters P;
    P.Resolution = Resolution;
    P.SourceCount = SourceCount;
    P.WorldSize = WorldSize;
    P.SourceData = Sources().Data.data();
    P.FalloffSamples = Sources().Falloff.data();
    P.HeatOutput = Output;
    return P;
}

// What a user writes without the kernel: every cell against every source.
void PlainTripleLoop(float* Output)
{
    const float* Data = Sources().Data.data();
    const float* Falloff = Sources().Falloff.data();
    const float CellSize = WorldSize / Resolution;
    for (int32 K = 0; K < Resolution; ++K)
    {
        for (int32 J = 0; J < Resolution; ++J)
        {
            for (int32 I = 0; I < Resolution; ++I)
            {
                float Heat = 0.0f;
                for (int32 Source = 0; Source < SourceCount; ++Source)
                {
                    const float* R = Data + Source * 8;
                    // Distances are taken from the cell's centre. Cells are 3200 / 64 = 50 units
                    // wide, so cell 0 is sampled at 25.
                    const float DX = (I + 0.5f) * CellSize - R[0], DY = (J + 0.5f) * CellSize - R[1], DZ = (K + 0.5f) * CellSize - R[2];
                    const float D2 = DX * DX + (DY * DY + DZ * DZ);
                    // Comparing squares spares the root for sources out of reach. A cell exactly
                    // on the radius gets no heat.
                    if (D2 >= R[3] * R[3]) continue;
                    // 1 across the inner fraction, then linear down to 0 at the radius. With
                    // radius 400, fraction 0.4 and distance 320 it is (1 - 0.8) / 0.6 = 0.333; up
                    // to distance 160 the min holds it at 1. The first test avoids dividing by
                    // zero for a fraction of 1.
                    const float Shaped = R[4] >= 1.0f ? 1.0f : std::min((1.0f - std::sqrt(D2) / R[3]) / (1.0f - R[4]), 1.0f);
                    const float Scaled = Shaped * 31.0f;
                    const int32 Low = std::clamp(static_cast<int32>(Scaled), 0, 31);
                    // At full heat Scaled is 31, so Low and High are both 31 and the interpolation
                    // stays inside the row. The 0.333 above gives 10.33: samples 10 and 11,
                    // blended by 0.33.
                    const int32 High = std::min(Low + 1, 31);
                    const float* S = Falloff + Source * RZHeatFalloffSampleCount;
                    // The hottest source wins; overlapping sources do not add up.
                    Heat = std::max(Heat, S[Low] + (S[High] - S[Low]) * (Scaled - Low));
                }
                // X runs fastest, then Y, then Z. CheckSameField compares index by index, so this
                // has to be the kernel's order too.
                Output[(K * Resolution + J) * Resolution + I] = Heat;
            }
        }
    }
}

// Prints how many cells differ by more than 1e-6 but does not stop the run, so the line has to be
// read along with the timings. The flag is needed because the library may call a benchmark
// function several times while it settles on an iteration count.
void CheckSameField()
{
    static bool bChecked = false;
    if (bChecked) return;
    bChecked = true;
    std::vector<float> Kernel(Cells), Plain(Cells);
    RZHeatFieldCS::Dispatch(RZHeatFieldCS::GetPermutationId(true, true, 0), BuildParameters(Kernel.data()), nullptr);
    PlainTripleLoop(Plain.data());
    int32 Different = 0;
    for (int32 Cell = 0; Cell < Cells; ++Cell) Different += std::abs(Kernel[Cell] - Plain[Cell]) > 1e-6f ? 1 : 0;
    std::printf("heat field build: %d of %d cells differ between the kernel and the plain loop\n", Different, Cells);
}

void BM_HeatFieldBuildOneThread(benchmark::State& State)
{
    // Runs before any stopwatch starts, so the comparison costs no measured time.
    CheckSameField();
    std::vector<float> Kernel(Cells), Plain(Cells);
    const RZHeatFieldCS::FParameters Parameters = BuildParameters(Kernel.data());
    const int32 Permutation = RZHeatFieldCS::GetPermutationId(true, true, 0);
    TW::Bench::RunPaired(
        State, Cells,
        [&](TW::Bench::FStopwatch& Watch)
        {
            Watch.Start();
            RZHeatFieldCS::Dispatch(Permutation, Parameters, nullptr);
            Watch.Stop();
            benchmark::DoNotOptimize(Kernel.data());
        },
        [&](TW::Bench::FStopwatch& Watch)
        {
            Watch.Start();
            PlainTripleLoop(Plain.data());
            Watch.Stop();
            benchmark::DoNotOptimize(Plain.data());
        });
}
BENCHMARK(BM_HeatFieldBuildOneThread)->UseManualTime()->Unit(benchmark::kMillisecond);

// The pooled build takes the engine's place in the pair and the single-threaded build the
// reference's, so the ratio is pooled / single. Each side writes its own array.
void BM_HeatFieldBuildWorkerPool(benchmark::State& State)
{
    std::vector<float> Pooled(Cells), Single(Cells);
    const RZHeatFieldCS::FParameters PooledParameters = BuildParameters(Pooled.data());
    const RZHeatFieldCS::FParameters SingleParameters = BuildParameters(Single.data());
    const int32 Permutation = RZHeatFieldCS::GetPermutationId(true, true, 0);
    FQueuedThreadPool* Pool = GThreadPool.Get();
    TW::Bench::RunPaired(
        State, Cells,
        [&](TW::Bench::FStopwatch& Watch)
        {
            Watch.Start();
            RZHeatFieldCS::Dispatch(Permutation, PooledParameters, Pool);
            Watch.Stop();
            benchmark::DoNotOptimize(Pooled.data());
        },
        [&](TW::Bench::FStopwatch& Watch)
        {
            Watch.Start();
            RZHeatFieldCS::Dispatch(Permutation, SingleParameters, nullptr);
            Watch.Stop();
            benchmark::DoNotOptimize(Single.data());
        });
    // Can only be read after RunPaired has set it. A ratio of 0.25 means a speedup of 4; a missing
    // counter reads as 0, which the test below turns into a speedup of 0 instead of a division by
    // zero.
    const double Ratio = State.counters["ratio"].value;
    State.counters["speedup"] = Ratio > 0.0 ? 1.0 / Ratio : 0.0;
    State.counters["threads"] = Pool->GetNumThreads();
}
BENCHMARK(BM_HeatFieldBuildWorkerPool)->UseManualTime()->Unit(benchmark::kMillisecond);

// Makes a pool of its own for each size, leaving the global pool's size out of the result.
// Starting the threads is not timed.
void BM_HeatFieldBuildPoolScaling(benchmark::State& State)
{
    const int32 Workers = static_cast<int32>(State.range(0));
    const TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
    if (!Pool->Create(static_cast<uint32>(Workers), 256 * 1024, TPri_Normal, TEXT("HeatFieldBenchPool")))
    {
        // Returning before RunPaired matters: after SkipWithError the benchmark loop must not be
        // entered as if the run were valid.
        State.SkipWithError("the pool could not be started");
        return;
    }
    std::vector<float> Pooled(Cells), Single(Cells);
    const RZHeatFieldCS::FParameters PooledParameters = BuildParameters(Pooled.data());
    const RZHeatFieldCS::FParameters SingleParameters = BuildParameters(Single.data());
    const int32 Permutation = RZHeatFieldCS::GetPermutationId(true, true, 0);
    TW::Bench::RunPaired(
        State, Cells,
        [&](TW::Bench::FStopwatch& Watch)
        {
            Watch.Start();
            RZHeatFieldCS::Dispatch(Permutation, PooledParameters, Pool.get());
            Watch.Stop();
            benchmark::DoNotOptimize(Pooled.data());
        },
        [&](TW::Bench::FStopwatch& Watch)
        {
            Watch.Start();
            RZHeatFieldCS::Dispatch(Permutation, SingleParameters, nullptr);
            Watch.Stop();
            benchmark::DoNotOptimize(Single.data());
        });
    // Comes after RunPaired, whose first lambda still uses the pool through a raw pointer.
    Pool->Destroy();
    const double Ratio = State.counters["ratio"].value;
    const double Speedup = Ratio > 0.0 ? 1.0 / Ratio : 0.0;
    State.counters["speedup"] = Speedup;
    // A speedup of 6 on 8 workers gives 0.75. PoolSizes never registers fewer than one worker, so
    // the division is sound.
    State.counters["efficiency"] = Speedup / Workers;
    State.counters["workers"] = Workers;
}

void PoolSizes(benchmark::internal::Benchmark* Bench)
{
    // hardware_concurrency may return 0 when the count is unknown; the max then turns -1 into one
    // worker.
    const int32 Most = std::max(1, static_cast<int32>(std::thread::hardware_concurrency()) - 1);
    // The strict bound keeps Most from being registered twice: 16 hardware threads give 1, 2, 4, 8
    // and 15, and 9 give 1, 2, 4 and 8.
    for (int32 Workers = 1; Workers < Most; Workers *= 2) Bench->Arg(Workers);
    Bench->Arg(Most);
}
BENCHMARK(BM_HeatFieldBuildPoolScaling)->Apply(PoolSizes)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HeatSourceRanking(benchmark::State& State)
{
    constexpr int32 Candidates = 1000;
    constexpr int32 Kept = 128;
    std::mt19937 Random(12);
    // Squared distances, so the farthest candidates are about 4472 units away.
    std::uniform_real_distribution<double> Distance(0.0, 2.0e7);
    TArray<FRZ_HeatSourceCandidate> Original;
    for (int32 Index = 0; Index < Candidates; ++Index)
    {
        FRZ_HeatSourceCandidate Candidate;
        Candidate.Radius = static_cast<float>(Index);
        Candidate.DistanceSquared = Distance(Random);
        Original.Add(Candidate);
    }
    std::vector<FRZ_HeatSourceCandidate> PlainOriginal(Original.GetData(), Original.GetData() + Original.Num());
    TW::Bench::RunPaired(
        State, Candidates,
        [&](TW::Bench::FStopwatch& Watch)
        {
            // Ranking works on the array it is given, so each iteration needs a fresh unranked
            // copy, made before the stopwatch starts.
            TArray<FRZ_HeatSourceCandidate> Working = Original;
            Watch.Start();
            benchmark::DoNotOptimize(RankHeatSourceCandidates(Working, Kept));
            Watch.Stop();
            benchmark::DoNotOptimize(Working.GetData());
        },
        [&](TW::Bench::FStopwatch& Watch)
        {
            std::vector<FRZ_HeatSourceCandidate> Working = PlainOriginal;
            Watch.Start();
            // Orders only the nearest 128 and leaves the rest in no particular order. Candidates
            // at equal distance may come out either way, as the comparison looks at nothing else.
            std::partial_sort(Working.begin(), Working.begin() + Kept, Working.end(),
                              [](const FRZ_HeatSourceCandidate& A, const FRZ_HeatSourceCandidate& B) { return A.DistanceSquared < B.DistanceSquared; });
            // Dropping the tail is part of the timed work, so that this side also ends with just
            // the kept candidates.
            Working.resize(Kept);
            Watch.Stop();
            benchmark::DoNotOptimize(Working.data());
        });
}
BENCHMARK(BM_HeatSourceRanking)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
