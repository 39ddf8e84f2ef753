#pragma once

#include "CoreMinimal.h"
#include "Math/IntVector.h"
#include "Templates/SharedPointer.h"

class FQueuedThreadPool;
class FRHICommandListImmediate;
class FRHITextureVolume;
class FTextureRenderTargetResource;

// What one update's graph did, kept for inspection: the textures and buffers it made or registered, by
// name, and its dispatches.
struct FRZ_HeatFieldGraphRecord
{
    struct FDispatch
    {
        int32 PermutationId = 0;
        FIntVector GroupCount;
    };
    TArray<FString> Resources;
    TArray<FDispatch> Dispatches;
    int32 HistoryMode = 0;
    bool bRebuilt = false;
};

// The heat field's state on the rendering thread, alive from the renderer's begin play to its end play:
// the last built target with the inputs it was built from, and an estimate of the heat left in the field.
struct FRZ_HeatFieldRenderState
{
    TSharedPtr<FRHITextureVolume> TargetVolume;
    TSharedPtr<FRHITextureVolume> LastTexture;
    TArray<float> CachedSourceData;
    TArray<float> CachedFalloffSamples;
    double CachedCenter[3] = {0.0, 0.0, 0.0};
    float CachedWorldSize = 0.0f;
    float ResidualHeat = 1.0f;

    // The last graph run; NumGraphs counts graphs run and NumSkipped the updates that did no work at all.
    FRZ_HeatFieldGraphRecord LastGraph;
    int32 NumGraphs = 0;
    int32 NumSkipped = 0;
    // The pool the kernel spreads its groups over; none runs it on the rendering thread alone.
    FQueuedThreadPool* Pool = nullptr;
};

// One update, the payload of the "RZBuildHeatField" render command.
struct FRZ_HeatFieldUpdateInputs
{
    TSharedPtr<FTextureRenderTargetResource> Resource;
    int32 Resolution = 0;
    int32 SourceCount = 0;
    float WorldSize = 0.0f;
    float BuildupStep = 0.0f;
    float CooldownStep = 0.0f;
    bool bHadHistory = false;
    FIntVector HistoryOffset;
    double Center[3] = {0.0, 0.0, 0.0};
    TSharedPtr<FRZ_HeatFieldRenderState> State;
    // Two four-float records per source and 32 falloff floats per source, already times the strength.
    TArray<float> SourceData;
    TArray<float> FalloffSamples;
};

// Rebuilds the target when its inputs changed and blends the heat volume toward it. Rendering thread.
void RenderHeatField(FRHICommandListImmediate& RHICmdList, FRZ_HeatFieldUpdateInputs&& Inputs);
// Queues the update as the "RZBuildHeatField" render command.
void EnqueueBuildHeatField(FRZ_HeatFieldUpdateInputs&& Inputs);
// Hands the last reference to the state to the "RZReleaseHeatField" render command, which drops it there.
void EnqueueReleaseHeatField(TSharedPtr<FRZ_HeatFieldRenderState>&& State);
