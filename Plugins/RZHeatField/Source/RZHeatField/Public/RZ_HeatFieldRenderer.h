#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogMacros.h"
#include "Math/IntVector.h"
#include "Templates/SharedPointer.h"

class FRZ_HeatFalloffCache;
class UMaterialParameterCollection;
class UTextureRenderTargetVolume;
class URZ_HeatSourceComponent;
struct FRZ_HeatFieldRenderState;

DECLARE_LOG_CATEGORY_EXTERN(LogRZHeatField, Log, All);

// "tw.HeatField.UpdateEnabled": 0 freezes the field, its bounds and the collection; 1 updates.
extern TAutoConsoleVariable<int32> CVarHeatFieldUpdateEnabled;

// A source chosen for an update: where it is, its reach and strength, and its squared distance to the
// cube's snapped centre.
struct FRZ_HeatSourceCandidate
{
    const URZ_HeatSourceComponent* Source = nullptr;
    FVector Position = FVector::ZeroVector;
    float Radius = 0.0f;
    float Strength = 0.0f;
    double DistanceSquared = 0.0;
};

// Keeps the MaxSources candidates nearest to the centre, nearest first, equal distances in their order.
// Answers how many were left out.
int32 RankHeatSourceCandidates(TArray<FRZ_HeatSourceCandidate>& Candidates, int32 MaxSources);

// The heat field around the local player's camera: a cube of Resolution^3 cells that follows the camera
// in whole cells. Each update gathers the world's heat sources that reach the cube, keeps the nearest,
// hands them to the rendering thread to build and blend the heat volume, and publishes the cube's
// placement to materials ("HeatFieldMin", "HeatFieldParams"). One per world; nothing on a dedicated server.
class ARZ_HeatFieldRenderer : public AActor
{
    DECLARE_CLASS(ARZ_HeatFieldRenderer, AActor)

public:
    ARZ_HeatFieldRenderer();
    ~ARZ_HeatFieldRenderer() override;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void Tick(float DeltaSeconds) override;

    TObjectPtr<UTextureRenderTargetVolume> HeatVolume;
    TObjectPtr<UMaterialParameterCollection> ParameterCollection;
    int32 Resolution = 32;
    float WorldSize = 3200.0f;
    float UpdateInterval = 0.05f;
    float BuildupTime = 2.0f;
    float CooldownTime = 8.0f;
    float EdgeFadeFraction = 0.1f;
    int32 MaxSources = 128;
    int32 ActiveSourceCount = 0;
    int32 DroppedSourceCount = 0;
    FVector VolumeMin = FVector::ZeroVector;

    // The rendering thread's state, for inspection after FlushRenderingCommands; none while inactive.
    const TSharedPtr<FRZ_HeatFieldRenderState>& GetRenderState() const { return RenderState; }
    bool IsInitialized() const { return bInitialized; }
    bool HasHistory() const { return bHasHistory; }

private:
    bool CheckRequirements() const;
    bool ClaimOwnership();
    void ApplyLimits();
    void PrepareVolume();
    void Update(const FVector& Center, float BuildupStep, float CooldownStep);
    void GatherCandidates(TArray<FRZ_HeatSourceCandidate>& OutCandidates) const;
    void WriteParams(float Live);

    bool bInitialized = false;
    bool bHasHistory = false;
    float AccumulatedTime = 0.0f;
    FVector LastCenter = FVector::ZeroVector;
    TSharedPtr<FRZ_HeatFalloffCache> FalloffCache;
    TSharedPtr<FRZ_HeatFieldRenderState> RenderState;
};
