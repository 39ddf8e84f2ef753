/*
 * Computes a cubic volume of heat on the CPU in two kinds of pass, chosen by permutation id. A
 * build pass writes the strongest heat of any source into each cell; a blend pass moves the
 * previous heat towards that target by a limited step. Dispatch checks the parameters, then runs
 * the Z slices on the calling thread or shares them among pool tasks. A slice writes only its own
 * cells, which lets slices run in any order without locks.
 */
#include "RZ_HeatFieldKernel.h"

#include "Async/Async.h"
#include "RZ_HeatFalloffCache.h"
#include "Misc/QueuedThreadPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace RZHeatFieldCS
{
namespace
{
constexpr int32 LastSample = RZHeatFalloffSampleCount - 1;

// X runs fastest and Z slowest, so a range of Z slices is one contiguous block of memory.
int32 Index3(int32 I, int32 J, int32 K, int32 Resolution) { return (K * Resolution + J) * Resolution + I; }

// The heat one source gives at a squared distance inside its radius.
float SourceHeat(const float* Record, const float* Samples, float DistanceSquared)
{
    const float Radius = Record[3];
    const float Inner = Record[4];
    const float Distance = std::sqrt(DistanceSquared);
    const float FromRim = 1.0f - Distance / Radius;
    // Inner is the share of the radius that keeps full heat. With radius 100 and Inner 0.5,
    // distance 75 gives 0.25 / 0.5 = 0.5, and anything within 50 gives 1. Inner of 1 or more is
    // handled apart to avoid dividing by zero.
    const float Shaped = Inner >= 1.0f ? 1.0f : std::min(FromRim / (1.0f - Inner), 1.0f);
    const float Scaled = Shaped * static_cast<float>(LastSample);
    const int32 Low = std::clamp(static_cast<int32>(Scaled), 0, LastSample);
    const int32 High = std::min(Low + 1, LastSample);
    // Blends linearly between the two nearest samples; index 0 is the rim and the last index the
    // full heat.
    return Samples[Low] + (Samples[High] - Samples[Low]) * (Scaled - static_cast<float>(Low));
}

// The cells a source reaches along one axis, within [Begin, End).
void CellSpan(float Centre, float Radius, float CellSize, int32 Begin, int32 End, int32& OutFirst, int32& OutLast)
{
    // Clamping happens before the cast, so far-off sources cannot overflow int32. A source beyond
    // the end gets first = End and last = End - 1, and one before the start gets Begin and Begin -
    // 1, both empty loops.
    const float Low = std::clamp(std::floor((Centre - Radius) / CellSize - 0.5f), static_cast<float>(Begin), static_cast<float>(End));
    const float High = std::clamp(std::ceil((Centre + Radius) / CellSize - 0.5f), static_cast<float>(Begin) - 1.0f, static_cast<float>(End) - 1.0f);
    OutFirst = static_cast<int32>(Low);
    OutLast = static_cast<int32>(High);
}

// Scatters each source into the cells of the slab it reaches, keeping the strongest heat per cell.
void BuildSlab(const FParameters& P, int32 ZBegin, int32 ZEnd)
{
    const int32 Resolution = static_cast<int32>(P.Resolution);
    const float CellSize = P.WorldSize / static_cast<float>(Resolution);
    // Clears just this slab, as other threads may be filling theirs. With no sources the result is
    // all zero.
    std::fill(P.HeatOutput + Index3(0, 0, ZBegin, Resolution), P.HeatOutput + Index3(0, 0, ZEnd, Resolution), 0.0f);
    for (uint32 Source = 0; Source < P.SourceCount; ++Source)
    {
        const float* Record = P.SourceData + Source * FloatsPerSource;
        const float* Samples = P.FalloffSamples + Source * RZHeatFalloffSampleCount;
        const float Radius = Record[3];
        // Written as a negated test so that a NaN radius is skipped as well.
        if (!(Radius > 0.0f) || !std::isfinite(Radius) || !std::isfinite(Record[0]) || !std::isfinite(Record[1]) || !std::isfinite(Record[2]))
        {
            continue;
        }
        const float RadiusSquared = Radius * Radius;
        int32 I0, I1, J0, J1, K0, K1;
        CellSpan(Record[0], Radius, CellSize, 0, Resolution, I0, I1);
        CellSpan(Record[1], Radius, CellSize, 0, Resolution, J0, J1);
        CellSpan(Record[2], Radius, CellSize, ZBegin, ZEnd, K0, K1);
        for (int32 K = K0; K <= K1; ++K)
        {
            const float DZ = (static_cast<float>(K) + 0.5f) * CellSize - Record[2];
            for (int32 J = J0; J <= J1; ++J)
            {
                const float DY = (static_cast<float>(J) + 0.5f) * CellSize - Record[1];
                const float DYZ = DY * DY + DZ * DZ;
                // The whole row lies outside the sphere, so its cells need no test.
                if (DYZ >= RadiusSquared) continue;
                float* Row = P.HeatOutput + Index3(0, J, K, Resolution);
                for (int32 I = I0; I <= I1; ++I)
                {
                    const float DX = (static_cast<float>(I) + 0.5f) * CellSize - Record[0];
                    const float DistanceSquared = DX * DX + DYZ;
                    if (DistanceSquared >= RadiusSquared) continue;
                    // Taking the maximum makes the result independent of the order of the sources.
                    Row[I] = std::max(Row[I], SourceHeat(Record, Samples, DistanceSquared));
                }
            }
        }
    }
}

// History mode 0 starts from nothing, mode 1 continues in the output buffer, and mode 2 reads a
// separate buffer shifted by HistoryOffset.
float PreviousHeat(const FParameters& P, int32 HistoryMode, int32 I, int32 J, int32 K, int32 Cell)
{
    if (HistoryMode == 0) return 0.0f;
    if (HistoryMode == 1) return P.HeatOutput[Cell];
    const int32 Resolution = static_cast<int32>(P.Resolution);
    // With an X offset of 2, cell 5 takes the old heat of cell 7. Such reads can cross into other
    // slices, so PreviousHeat must not be the buffer being written. Cells that come from outside
    // the volume start at 0.
    const int32 SI = I + P.HistoryOffset.X, SJ = J + P.HistoryOffset.Y, SK = K + P.HistoryOffset.Z;
    if (SI < 0 || SJ < 0 || SK < 0 || SI >= Resolution || SJ >= Resolution || SK >= Resolution) return 0.0f;
    return P.PreviousHeat[Index3(SI, SJ, SK, Resolution)];
}

void BlendSlab(const FParameters& P, int32 HistoryMode, int32 ZBegin, int32 ZEnd)
{
    const int32 Resolution = static_cast<int32>(P.Resolution);
    for (int32 K = ZBegin; K < ZEnd; ++K)
    {
        for (int32 J = 0; J < Resolution; ++J)
        {
            for (int32 I = 0; I < Resolution; ++I)
            {
                const int32 Cell = Index3(I, J, K, Resolution);
                const float Previous = PreviousHeat(P, HistoryMode, I, J, K, Cell);
                // Both steps are expected to be zero or more. From 0.8 towards 0.2 with a cooldown
                // step of 0.1, the cell ends at 0.7.
                const float Change = std::clamp(P.TargetHeat[Cell] - Previous, -P.CooldownStep, P.BuildupStep);
                P.HeatOutput[Cell] = Previous + Change;
            }
        }
    }
}

// Demands only the buffers that the chosen pass reads; a build without sources needs neither
// records nor samples.
bool CanRun(int32 PermutationId, const FParameters& P)
{
    if (!ShouldCompilePermutation(PermutationId, 5) || P.Resolution == 0 || !P.HeatOutput) return false;
    const bool bBuild = (PermutationId & 1) != 0;
    if (bBuild) return P.SourceCount == 0 || (P.SourceData && P.FalloffSamples && P.WorldSize > 0.0f);
    return P.TargetHeat && (PermutationId / 4 != 2 || P.PreviousHeat);
}
}

bool ShouldCompilePermutation(int32 PermutationId, int32 ShaderModel)
{
    if (ShaderModel < 5) return false;
    // Odd ids build and even ids blend, with id / 4 as the history mode. Ids 1 and 3 take the same
    // path here.
    return PermutationId == 1 || PermutationId == 3 || PermutationId == 0 || PermutationId == 4 || PermutationId == 8;
}

FIntVector GetGroupCount(int32 Resolution)
{
    // Rounds up, so a partly filled group still counts; a negative resolution gives 0.
    const int32 Groups = (FMath::Max(Resolution, 0) + ThreadGroupSize - 1) / ThreadGroupSize;
    return FIntVector(Groups, Groups, Groups);
}

// Does not check the buffers as Dispatch does, so a direct caller must supply valid ones. The Z
// range is cut to the volume.
void RunSlices(int32 PermutationId, const FParameters& Parameters, int32 ZBegin, int32 ZEnd)
{
    const int32 Resolution = static_cast<int32>(Parameters.Resolution);
    ZBegin = std::clamp(ZBegin, 0, Resolution);
    ZEnd = std::clamp(ZEnd, 0, Resolution);
    if (ZBegin >= ZEnd) return;
    if ((PermutationId & 1) != 0) BuildSlab(Parameters, ZBegin, ZEnd);
    else BlendSlab(Parameters, PermutationId / 4, ZBegin, ZEnd);
}

// Returns false without touching the output if the parameters do not suit the pass; otherwise the
// output is complete on return.
bool Dispatch(int32 PermutationId, const FParameters& Parameters, FQueuedThreadPool* Pool)
{
    if (!CanRun(PermutationId, Parameters)) return false;
    const int32 Resolution = static_cast<int32>(Parameters.Resolution);
    const int32 NumThreads = Pool ? Pool->GetNumThreads() : 0;
    if (NumThreads < 2 || Resolution < 2)
    {
        RunSlices(PermutationId, Parameters, 0, Resolution);
        return true;
    }
    // Each task takes the next slice of cells until none is left, so that slices of uneven cost (where
    // the sources crowd) do not leave threads idle.
    std::atomic<int32> NextSlice{0};
    const int32 NumTasks = std::min(Resolution, NumThreads);
    std::vector<TFuture<void>> Tasks;
    Tasks.reserve(NumTasks);
    for (int32 Task = 0; Task < NumTasks; ++Task)
    {
        Tasks.push_back(AsyncPool(*Pool,
                                  [PermutationId, &Parameters, &NextSlice, Resolution]
                                  {
                                      // fetch_add hands each slice number to exactly one task.
                                      for (int32 Slice = NextSlice.fetch_add(1); Slice < Resolution; Slice = NextSlice.fetch_add(1))
                                      {
                                          RunSlices(PermutationId, Parameters, Slice, Slice + 1);
                                      }
                                  }));
    }
    // The tasks hold references to NextSlice and Parameters, so returning earlier would leave them
    // dangling.
    for (const TFuture<void>& Task : Tasks) Task.Wait();
    return true;
}
}
