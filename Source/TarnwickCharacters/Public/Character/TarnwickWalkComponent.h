#pragma once

#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterActorComponent.h"
#include "GameplayEffectTypes.h"
#include "GameplayTag.h"
#include "Templates/SubclassOf.h"

class UInputAction;
struct FInputActionValue;

// The walk component's data: its move action and the low-stamina settings scripts read.
class UWalkComponentDataAsset : public UCharacterComponentDataAsset
{
    DECLARE_CLASS(UWalkComponentDataAsset, UCharacterComponentDataAsset)

public:
    TObjectPtr<UInputAction> InputActionMove;
    // The gameplay-effect class applied at low stamina.
    TSubclassOf<UObject> LowStaminaGE;
    // Share of the run speed left at zero stamina (a fraction).
    float RunSpeedPercentageAt0Stamina = 0.15f;
    FGameplayTag MoveSpeedTag;
};

// Turns the move action into movement input along the control rotation's yaw.
class UTarnwickWalkComponent : public URZ_CharacterActorComponent
{
    DECLARE_CLASS(UTarnwickWalkComponent, URZ_CharacterActorComponent)

public:
    // Copies the move action and the low-stamina settings from the character's walk data asset.
    void InitializeFromDataAsset();
    void SetupInput(UEnhancedInputComponent* EnhancedInputComponent) override;
    // The move handler (X: right, Y: forward).
    void Move(const FInputActionValue& Value);

    TObjectPtr<UInputAction> InputActionMove;
    float RunSpeedPercentageAt0Stamina = 0.15f;
    FGameplayTag MoveSpeedTag;
    FGameplayTag DeadTag;
    TSubclassOf<UObject> LowStaminaGE;
    FActiveGameplayEffectHandle LowStaminaEffectHandle;
    // Move inputs handled since the component was set up (each direction given to the character).
    int32 MoveInputsApplied = 0;
};
