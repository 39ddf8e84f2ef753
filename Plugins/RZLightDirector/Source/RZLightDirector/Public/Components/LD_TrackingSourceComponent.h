#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "LD_Presets.h"
#include "VoxelAssets.h"

DECLARE_MULTICAST_DELEGATE(FLD_OnTrackingTargetChanged);

// Where the light director's player is: the tracked location each frame (an explicit target, the local
// player's pawn or the active camera), the locations the override volumes and the ground query use,
// and the terrain height below, measured through the voxel world tagged "GroundHeightSource".
class ULD_TrackingSourceComponent : public UActorComponent
{
    DECLARE_CLASS(ULD_TrackingSourceComponent, UActorComponent)

public:
    ULD_TrackingSourceComponent();

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    void SetTrackingTarget(AActor* NewTarget);
    void ClearTrackingTarget();
    // The explicit target when valid, else local player 0's pawn (may be null).
    AActor* GetTrackedActor() const;
    bool HasExplicitTarget() const { return TrackingTarget.IsValid(); }
    bool TryGetTrackedLocation(FVector& OutLocation) const;
    bool TryGetVolumeQueryLocation(FVector& OutLocation) const;
    bool TryGetActiveCameraLocation(FVector& OutLocation) const;
    bool TryGetLocationForMode(ELD_TrackingMode Mode, FVector& OutLocation) const;

    bool HasGroundHeight() const { return bGroundHeightValid; }
    double GetGroundHeight() const { return GroundHeight; }
    bool IsHeightLayerBound() const { return bLayerBound; }
    bool IsGroundQueryInFlight() const { return bQueryInFlight; }
    FVector GetLastGroundQueryLocation() const { return LastGroundQueryLocation; }
    void ResetGroundQueryTimer() { GroundQueryTimer = 0.0f; }
    FString BuildDebugText() const;

    FLD_OnTrackingTargetChanged OnTrackingTargetChanged;

    ELD_TrackingMode TrackingMode = ELD_TrackingMode::TargetActor;
    bool OverrideVolumeQueryMode = true;
    ELD_TrackingMode VolumeQueryMode = ELD_TrackingMode::ActiveCamera;
    bool OverrideGroundQueryMode = false;
    ELD_TrackingMode GroundQueryMode = ELD_TrackingMode::ActiveCamera;
    TObjectPtr<UMaterialParameterCollection> GroundHeightMPC;
    FName GroundHeightParameterName = FName(TEXT("GroundHeight"));
    float GroundQueryInterval = 0.25f;
    TWeakObjectPtr<AActor> TrackingTarget;

private:
    void TryBindHeightLayer();
    void StartGroundQuery();
    void PublishGroundHeight() const;

    FVoxelStackHeightLayer HeightLayer;
    bool bLayerBound = false;
    bool bWarnedNoLayer = false;
    FVector TrackedLocation = FVector(0.0, 0.0, 0.0);
    bool bTrackedLocationValid = false;
    FVector LastGroundQueryLocation = FVector(0.0, 0.0, 0.0);
    double GroundHeight = 0.0;
    bool bGroundHeightValid = false;
    float GroundQueryTimer = 0.0f;
    bool bQueryInFlight = false;
};
