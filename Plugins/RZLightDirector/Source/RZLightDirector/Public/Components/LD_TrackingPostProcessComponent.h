#pragma once

#include "Components/SceneComponent.h"
#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "Engine/TimerHandle.h"
#include "LD_Presets.h"
#include "Rendering/PostProcessVolume.h"

class ULD_TrackingSourceComponent;

// The light director's post-process: an internal post-process the director fills, and depth of field
// that focuses on the tracked actor (eased distance, sensor width between two widths by where the
// distance lies between two depths), blended toward a far focus by the distant-focus weight.
class ULD_TrackingPostProcessComponent : public USceneComponent
{
    DECLARE_CLASS(ULD_TrackingPostProcessComponent, USceneComponent)

public:
    ULD_TrackingPostProcessComponent();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // Unbinds from the old source's target changes and binds to the new one's.
    void BindTrackingSource(ULD_TrackingSourceComponent* InSource);
    void UpdateDistanceToTarget();
    void RestartDistanceTimer();
    void ApplyDepthOfField();

    void SetDistantFocusTargetWeight(float Weight) { DistantFocusTargetWeight = Weight; }
    float GetDistantFocusTargetWeight() const { return DistantFocusTargetWeight; }
    float GetDistantFocusCurrentWeight() const { return DistantFocusCurrentWeight; }
    bool IsDistanceTimerActive() const;
    // Seconds between the periodic measurements; 0 while none run.
    float GetDistanceTimerRate() const;
    FLD_PostProcessDepthOfFieldSettings DepthOfFieldSettings;

    TObjectPtr<UPostProcessComponent> PostProcessInternal;
    float DistanceToTarget = 0.0f;
    float TargetDistanceToTarget = 0.0f;
    TWeakObjectPtr<ULD_TrackingSourceComponent> TrackingSource;

private:
    AActor* TrackedActor() const;
    void OnTargetChanged();
    void PublishTargetPosition() const;

    float DistantFocusTargetWeight = 0.0f;
    float DistantFocusCurrentWeight = 0.0f;
    FTimerHandle DistanceTimer;
    FDelegateHandle TargetChangedHandle;
};
