/*
 * Supplies a gnome's movement tuning as plain data with no logic of its own; a character's data
 * asset lists it and GetDataAssetForComponent finds it there by class.
 */
#pragma once

#include "Character/CharacterPrimaryDataAsset.h"

class UCurveFloat;
class UInputMappingContext;

// How a gnome moves: its input contexts per movement mode and the engine's movement settings.
class UGnomeMovementComponentDataAsset : public UCharacterComponentDataAsset
{
    DECLARE_CLASS(UGnomeMovementComponentDataAsset, UCharacterComponentDataAsset)

public:
    TObjectPtr<UInputMappingContext> InputMappingContextCamera;
    TObjectPtr<UInputMappingContext> InputMappingContextWalking;
    TObjectPtr<UInputMappingContext> InputMappingContextClimbing;
    TObjectPtr<UInputMappingContext> InputMappingContextFlight;
    TObjectPtr<UInputMappingContext> InputMappingContextSlide;
    TObjectPtr<UInputMappingContext> InputMappingContextZipline;
    TObjectPtr<UInputMappingContext> InputMappingContextExternal;
    // Active while parachuting (after the others, so that older assets read as before).
    TObjectPtr<UInputMappingContext> InputMappingContextParachute;
    float MaxStepHeight = 45.0f;
    // In degrees; the engine compares the floor normal's Z with this angle's cosine, here about
    // 0.71, so steeper ground is not walkable.
    float WalkableFloorAngle = 44.765f;
    float MaxWalkSpeed = 600.0f;
    float MaxWalkSpeedCrouched = 300.0f;
    float CrouchedHalfHeight = 40.0f;
    float AirControl = 0.05f;
    float MaxSwimSpeed = 300.0f;
    float Buoyancy = 1.0f;
    // Degrees per second as pitch, yaw, roll: only yaw turns, and a half turn takes 0.5 s.
    FRotator RotationRate = FRotator(0.0, 360.0, 0.0);
    bool OrientRotationToMovement = false;
    TObjectPtr<UCurveFloat> HighVelocityNormalizedWalkingControl;
    // This default and those below equal the same-named fields of
    // URZ_BaseCharacterMovementComponent, which are separate initializers.
    float HighVelocityThreshold = 700.0f;
    float GroundFrictionNoControl = 0.1f;
    // Seconds falling since the apex, in ascending order: 1.5 s is past 1.3 but short of 1.7, a
    // hard landing.
    float NormalLanding_RequiredTimeInAir = 0.25f;
    float HardLanding_RequiredTimeInAir = 1.3f;
    float CriticalLanding_RequiredTimeInAir = 1.7f;
};
