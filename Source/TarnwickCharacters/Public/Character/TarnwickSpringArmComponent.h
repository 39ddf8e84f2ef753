#pragma once

#include "GameFramework/SpringArmComponent.h"

class UCurveFloat;

// The game's spring arm: pitch remapped through a curve (with a longer arm for a remapped pitch),
// a lateral offset protected by a trace, a probe offset that keeps the camera off walls, and ground
// avoidance that lifts the camera when the ground below it comes too close.
class UTarnwickSpringArmComponent : public USpringArmComponent
{
    DECLARE_CLASS(UTarnwickSpringArmComponent, USpringArmComponent)

public:
    void UpdateDesiredArmLocation(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag, float DeltaTime) override;

    float GroundDistanceTarget = 110.0f;
    float GroundProbeSize = 6.0f;
    float SideProbeSize = 16.0f;
    float ProbeOffsetDistance = 16.0f;
    float GroundDistanceLerpSpeed = 20.0f;
    TObjectPtr<UCurveFloat> PitchRemapCurve;
    float RemappedPitchSpringArmLengthFactor = 0.25f;
    float TargetOffsetHeightModifier = 0.0f;
    float TargetOffsetRelativeRightModifier = 0.0f;
    bool TraceComplex = true;

    float GetGroundAvoidanceTargetHeight() const { return GroundAvoidanceTargetHeight; }
    float GetAppliedGroundOffset() const { return AppliedGroundOffset; }
    // The arm length of the last update (lengthened for a remapped pitch).
    float GetLastArmLength() const { return LastArmLength; }

private:
    float GroundAvoidanceTargetHeight = 0.0f;
    float AppliedGroundOffset = 0.0f;
    float LastArmLength = 0.0f;
};
