/*
 * Runs one heat field update on the rendering thread: it builds a target volume of settled heat
 * when the sources or the placement changed, then moves the visible volume a step toward it.
 * RenderHeatField decides whether work is needed and calls Rebuild before Blend, which reads the
 * target. FRZ_HeatFieldRenderState carries the cached inputs, the target and the residual heat
 * from one update to the next.
 */
#include "RZ_HeatFieldRenderState.h"

#include "Engine/TextureRenderTargetVolume.h"
#include "RZ_HeatFieldKernel.h"
#include "Rendering/RenderingThread.h"

#include <cmath>
#include <cstring>

namespace
{
// Compares by value, so 0.0 equals -0.0, while a NaN differs from itself and forces a rebuild.
bool SameSourceData(const TArray<float>& A, const TArray<float>& B)
{
    if (A.Num() != B.Num()) return false;
    for (int32 Index = 0; Index < A.Num(); ++Index)
    {
        if (A[Index] != B[Index]) return false;
    }
    return true;
}

// Compares bit patterns. The zero count test keeps memcmp away from the data pointers of empty
// arrays, which may be null.
bool SameBytes(const TArray<float>& A, const TArray<float>& B)
{
    return A.Num() == B.Num() && (A.Num() == 0 || std::memcmp(A.GetData(), B.GetData(), sizeof(float) * A.Num()) == 0);
}

// The target does not depend on the blend steps or the history offset, so those are not compared.
// This must run before Rebuild, which moves the arrays compared here into the state.
bool NeedsRebuild(const FRZ_HeatFieldRenderState& State, const FRZ_HeatFieldUpdateInputs& Inputs, const TSharedPtr<FRHITextureVolume>& Texture)
{
    return !State.TargetVolume || Texture != State.LastTexture || Inputs.Center[0] != State.CachedCenter[0] ||
           Inputs.Center[1] != State.CachedCenter[1] || Inputs.Center[2] != State.CachedCenter[2] ||
           Inputs.WorldSize != State.CachedWorldSize || !SameSourceData(Inputs.SourceData, State.CachedSourceData) ||
           !SameBytes(Inputs.FalloffSamples, State.CachedFalloffSamples);
}

TSharedPtr<FRHITextureVolume> MakeLike(const FRHITextureVolume& Texture)
{
    return std::make_shared<FRHITextureVolume>(Texture.GetSizeX(), Texture.GetSizeY(), Texture.GetSizeZ(), Texture.GetFormat(), 0.0f);
}

// An offset of Resolution or more on an axis leaves no overlap with the old cube: with 32 cells,
// 31 still keeps one layer, but 32 keeps none and gives mode 0.
int32 SelectHistoryMode(const FRZ_HeatFieldUpdateInputs& Inputs, bool bTextureChanged)
{
    if (!Inputs.bHadHistory || bTextureChanged) return 0;
    const FIntVector& Offset = Inputs.HistoryOffset;
    if (FMath::Abs(Offset.X) >= Inputs.Resolution || FMath::Abs(Offset.Y) >= Inputs.Resolution || FMath::Abs(Offset.Z) >= Inputs.Resolution)
    {
        return 0;
    }
    return Offset == FIntVector(0, 0, 0) ? 1 : 2;
}

void Rebuild(FRZ_HeatFieldRenderState& State, FRZ_HeatFieldUpdateInputs& Inputs, const FRHITextureVolume& Texture)
{
    // The arrays move first because the kernel pointers below refer to the cached copies.
    // Inputs.SourceData and Inputs.FalloffSamples must not be read after this.
    State.CachedSourceData = MoveTemp(Inputs.SourceData);
    State.CachedFalloffSamples = MoveTemp(Inputs.FalloffSamples);
    for (int32 Axis = 0; Axis < 3; ++Axis) State.CachedCenter[Axis] = Inputs.Center[Axis];
    State.CachedWorldSize = Inputs.WorldSize;

    TSharedPtr<FRHITextureVolume> Target = MakeLike(Texture);
    State.LastGraph.Resources.Add(TEXT("RZHeatFieldTarget"));
    // An empty upload still binds one element.
    static const float EmptySource[RZHeatFieldCS::FloatsPerSource] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    static const float EmptyFalloff[1] = {0.0f};
    State.LastGraph.Resources.Add(TEXT("RZHeatSources"));
    State.LastGraph.Resources.Add(TEXT("RZHeatFalloff"));

    RZHeatFieldCS::FParameters Parameters;
    Parameters.Resolution = static_cast<uint32>(Inputs.Resolution);
    Parameters.SourceCount = static_cast<uint32>(Inputs.SourceCount);
    Parameters.WorldSize = Inputs.WorldSize;
    Parameters.SourceData = State.CachedSourceData.Num() > 0 ? State.CachedSourceData.GetData() : EmptySource;
    Parameters.FalloffSamples = State.CachedFalloffSamples.Num() > 0 ? State.CachedFalloffSamples.GetData() : EmptyFalloff;
    Parameters.HeatOutput = Target->GetTexels();
    const int32 Permutation = RZHeatFieldCS::GetPermutationId(true, Inputs.SourceCount >= 2, 0);
    if (RZHeatFieldCS::Dispatch(Permutation, Parameters, State.Pool))
    {
        State.LastGraph.Dispatches.Add({Permutation, RZHeatFieldCS::GetGroupCount(Inputs.Resolution)});
    }
    State.TargetVolume = MoveTemp(Target);
}

void Blend(FRZ_HeatFieldRenderState& State, const FRZ_HeatFieldUpdateInputs& Inputs, FRHITextureVolume& Texture, int32 HistoryMode)
{
    TSharedPtr<FRHITextureVolume> History;
    if (HistoryMode == 2)
    {
        // A shifted read needs a copy: the result goes into the same texture, so a neighbouring
        // cell could already hold new heat when it is read.
        History = std::make_shared<FRHITextureVolume>(Texture);
        State.LastGraph.Resources.Add(TEXT("RZHeatFieldHistory"));
    }
    RZHeatFieldCS::FParameters Parameters;
    Parameters.Resolution = static_cast<uint32>(Inputs.Resolution);
    Parameters.BuildupStep = Inputs.BuildupStep;
    Parameters.CooldownStep = Inputs.CooldownStep;
    Parameters.HistoryOffset = Inputs.HistoryOffset;
    Parameters.TargetHeat = State.TargetVolume->GetTexels();
    Parameters.PreviousHeat = History ? History->GetTexels() : nullptr;
    Parameters.HeatOutput = Texture.GetTexels();
    const int32 Permutation = RZHeatFieldCS::GetPermutationId(false, false, HistoryMode);
    if (RZHeatFieldCS::Dispatch(Permutation, Parameters, State.Pool))
    {
        State.LastGraph.Dispatches.Add({Permutation, RZHeatFieldCS::GetGroupCount(Inputs.Resolution)});
    }
}

// Gives an upper bound of the heat left in the volume. Without sources it falls by CooldownStep
// per update, and nextafter nudges it up so that float rounding does not bring it to zero before
// the cells. From 1 with a step of 0.25 it passes just above 0.75, 0.5, 0.25 and 0, then reaches 0
// on the fifth update.
float NextResidualHeat(float Previous, const FRZ_HeatFieldUpdateInputs& Inputs, int32 HistoryMode)
{
    if (Inputs.SourceCount > 0) return 1.0f;
    if (HistoryMode == 0) return 0.0f;
    const float Left = FMath::Max(Previous - Inputs.CooldownStep, 0.0f);
    return Left > 0.0f ? std::nextafter(Left, 2.0f) : 0.0f;
}
}

void RenderHeatField(FRHICommandListImmediate&, FRZ_HeatFieldUpdateInputs&& Inputs)
{
    if (!Inputs.State || !Inputs.Resource) return;
    FRZ_HeatFieldRenderState& State = *Inputs.State;
    const TSharedPtr<FRHITextureVolume> Texture = Inputs.Resource->GetTextureRHI();
    if (!Texture) return;
    const bool bTextureChanged = Texture != State.LastTexture;
    // With no sources, the same texture and no heat left, a blend would write zeros over zeros.
    if (Inputs.SourceCount == 0 && !bTextureChanged && State.ResidualHeat == 0.0f)
    {
        ++State.NumSkipped;
        return;
    }
    // A volume of another size than the update expects cannot be blended cell for cell.
    const int32 Resolution = Inputs.Resolution;
    if (Resolution <= 0 || Texture->GetSizeX() != Resolution || Texture->GetSizeY() != Resolution || Texture->GetSizeZ() != Resolution) return;

    State.LastGraph = FRZ_HeatFieldGraphRecord();
    State.LastGraph.Resources.Add(TEXT("RZHeatField"));
    State.LastGraph.bRebuilt = NeedsRebuild(State, Inputs, Texture);
    if (State.LastGraph.bRebuilt) Rebuild(State, Inputs, *Texture);

    const int32 HistoryMode = SelectHistoryMode(Inputs, bTextureChanged);
    State.LastGraph.HistoryMode = HistoryMode;
    Blend(State, Inputs, *Texture, HistoryMode);
    ++State.NumGraphs;

    State.LastTexture = Texture;
    State.ResidualHeat = NextResidualHeat(State.ResidualHeat, Inputs, HistoryMode);
}

void EnqueueBuildHeatField(FRZ_HeatFieldUpdateInputs&& Inputs)
{
    // The lambda owns the inputs, and through them a reference to the state, until the command has
    // run.
    ENQUEUE_RENDER_COMMAND(RZBuildHeatField)(
        [Update = MoveTemp(Inputs)](FRHICommandListImmediate& RHICmdList) mutable { RenderHeatField(RHICmdList, MoveTemp(Update)); });
}

void EnqueueReleaseHeatField(TSharedPtr<FRZ_HeatFieldRenderState>&& State)
{
    ENQUEUE_RENDER_COMMAND(RZReleaseHeatField)([Released = MoveTemp(State)](FRHICommandListImmediate&) mutable { Released.reset(); });
}
