#pragma once

#include "CoreMinimal.h"
#include "Math/IntVector.h"

class FQueuedThreadPool;

// The heat field's compute shader, run as CPU code on the rendering thread over plain float arrays.
// A volume is Resolution^3 floats, x fastest; cell (i, j, k) covers the box that starts at the cube's
// lower corner plus (i, j, k) x WorldSize / Resolution and is one cell wide.
//
// Build: the settled heat of each cell, the strongest of the sources that reach its centre. A source's
// falloff is its 32 samples over the radius, sample 0 at the rim and 31 at the centre, the inner
// InnerRadiusFraction of the radius held at the centre's sample.
// Blend: each cell moves from its previous heat toward the target by at most BuildupStep when rising and
// at most CooldownStep when falling. The previous heat is 0 in history mode 0 (a cleared field), the
// cell's own value in mode 1, and the history volume read HistoryOffset cells away in mode 2 (0 for
// cells that come from outside the cube).
namespace RZHeatFieldCS
{
inline constexpr const TCHAR* ShaderFile = TEXT("HeatField");
inline constexpr const TCHAR* ShaderDirectory = TEXT("/Plugin/RZHeatField");
inline constexpr const TCHAR* EntryPoint = TEXT("MainCS");
inline constexpr int32 ThreadGroupSize = 4;
// Two four-float records per source: (x, y, z relative to the lower corner, radius), (inner fraction, 0, 0, 0).
inline constexpr int32 FloatsPerSource = 8;
inline constexpr int32 NumPermutations = 12;

// BuildTarget + 2 x MultipleSources + 4 x HistoryMode.
constexpr int32 GetPermutationId(bool bBuildTarget, bool bMultipleSources, int32 HistoryMode)
{
    return (bBuildTarget ? 1 : 0) + (bMultipleSources ? 2 : 0) + 4 * HistoryMode;
}
// Only 1 and 3 (build) and 0, 4 and 8 (blend) exist, and only for shader model 5 or higher.
bool ShouldCompilePermutation(int32 PermutationId, int32 ShaderModel);
// Groups per axis: Resolution / 4, rounded up.
FIntVector GetGroupCount(int32 Resolution);

struct FParameters
{
    uint32 Resolution = 0;
    uint32 SourceCount = 0;
    float WorldSize = 0.0f;
    float BuildupStep = 0.0f;
    float CooldownStep = 0.0f;
    FIntVector HistoryOffset;
    const float* PreviousHeat = nullptr;
    const float* TargetHeat = nullptr;
    const float* SourceData = nullptr;
    const float* FalloffSamples = nullptr;
    float* HeatOutput = nullptr;
};

// Runs the cells whose z index lies in [ZBegin, ZEnd) on the calling thread.
void RunSlices(int32 PermutationId, const FParameters& Parameters, int32 ZBegin, int32 ZEnd);
// Runs the whole dispatch (GetGroupCount groups of 4^3 cells): on the pool when one is given, its threads
// taking one z slice of cells at a time, else on the calling thread.
// False (nothing run) for a permutation that is not compiled or parameters it cannot use.
bool Dispatch(int32 PermutationId, const FParameters& Parameters, FQueuedThreadPool* Pool);
}
