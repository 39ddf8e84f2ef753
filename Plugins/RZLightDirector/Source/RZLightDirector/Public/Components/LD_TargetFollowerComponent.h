#pragma once

#include "Components/SceneComponent.h"
#include "CoreMinimal.h"
#include "LD_Presets.h"

class ULD_TrackingSourceComponent;

// A child that may not rise above a world height while its follower moves.
struct FLD_FollowerChildHeightCap
{
    DECLARE_STRUCT(FLD_FollowerChildHeightCap)

    TWeakObjectPtr<USceneComponent> Child;
    float MaxHeightZ = 100000.0f;
};

// Moves itself, and so its children, after the tracking source: to the tracked location's X and Y if
// wanted, and in height by the target, the ground below it, or not at all.
class ULD_TargetFollowerComponent : public USceneComponent
{
    DECLARE_CLASS(ULD_TargetFollowerComponent, USceneComponent)

public:
    ULD_TargetFollowerComponent();

    // The height offset is kept within plus or minus this.
    static constexpr float MaxHeightOffset = 10000.0f;

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // Ticks after the new source (and no longer after the old one).
    void SetTrackingSource(ULD_TrackingSourceComponent* InSource);
    void SetHeightOffset(float NewHeightOffset);
    void SetHeightClampZ(float InHeightClampZ) { HeightClampZ = InHeightClampZ; }
    FString BuildDebugText(double TargetZ) const;

    bool FollowXY = true;
    bool OverrideTrackingMode = false;
    ELD_TrackingMode TrackingMode = ELD_TrackingMode::ActiveCamera;
    ELD_FollowerHeightMode HeightMode = ELD_FollowerHeightMode::FollowTarget;
    float HeightOffset = 0.0f;
    float HeightClampZ = -2000.0f;
    float InterpSpeed = 3.0f;
    TWeakObjectPtr<ULD_TrackingSourceComponent> TrackingSource;
    TArray<FLD_FollowerChildHeightCap> ChildHeightCaps;

private:
    void ApplyHeightCaps(double NewZ);
};
