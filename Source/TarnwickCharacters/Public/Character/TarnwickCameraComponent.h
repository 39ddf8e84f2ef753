/*
 * Connects the player's look input to the controller. SetupInput has to come first; after that
 * Look receives the action's values and scales them by a sensitivity that other code may change
 * between two inputs.
 */
#pragma once

#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterActorComponent.h"

class UCurveFloat;
class UInputAction;
class UMaterialInstanceDynamic;
struct FInputActionValue;

// The camera component's data: its look action, and curves and materials scripts read.
class UCameraComponentDataAsset : public UCharacterComponentDataAsset
{
    DECLARE_CLASS(UCameraComponentDataAsset, UCharacterComponentDataAsset)

public:
    TObjectPtr<UInputAction> InputActionLook;
    TObjectPtr<UCurveFloat> SideOffsetCurve;
    TObjectPtr<UCurveFloat> HeightOffsetCurve;
    TObjectPtr<UMaterialInstanceDynamic> PPVignetteMaterial;
    TObjectPtr<UMaterialInstanceDynamic> PPXRayMaterial;
};

// Turns the look action into controller yaw and pitch input, times a sensitivity.
class UTarnwickCameraComponent : public URZ_CharacterActorComponent
{
    DECLARE_CLASS(UTarnwickCameraComponent, URZ_CharacterActorComponent)

public:
    void SetupInput(UEnhancedInputComponent* EnhancedInputComponent) override;
    void Look(const FInputActionValue& Value);
    void SetSensMultiplier(float NewMultiplier) { SensitivityMultiplier = NewMultiplier; }
    float GetSensMultiplier() const { return SensitivityMultiplier; }
    // Null until the component's own pointer is filled, which is separate from the data asset's
    // member of the same name.
    UInputAction* GetLookAction() const { return InputActionLook; }

    void InitializeDataAssetBP();
    void InitializeDataAssetBP_Implementation() {}

private:
    TObjectPtr<UInputAction> InputActionLook;
    // A plain factor: 1.0 leaves the input as it is, 0.5 turns 4 into 2, and 0 stops the camera
    // from turning.
    float SensitivityMultiplier = 1.0f;
};
