#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "InputActionValue.h"
#include "InputTriggers.h"

class UInputModifier;
class UInputAction;

// An input the game reacts to ("move", "jump", "look"), independent of the keys that drive it.
class UInputAction : public UDataAsset
{
    DECLARE_CLASS(UInputAction, UDataAsset)

public:
    // What the action does, in the player's words (shown by prompts).
    FText ActionDescription;
    EInputActionValueType ValueType = EInputActionValueType::Boolean;
    // A key mapped to this action in a higher-priority context is not seen by lower-priority ones.
    bool bConsumeInput = true;
    // Without triggers the action triggers while its value is not zero.
    TArray<TObjectPtr<UInputTrigger>> Triggers;
    TArray<TObjectPtr<UInputModifier>> Modifiers;
};

// An action as one input pass left it, handed to bindings that take the whole instance.
struct FInputActionInstance
{
    DECLARE_STRUCT(FInputActionInstance)

    FInputActionInstance() = default;
    FInputActionInstance(const UInputAction* InAction, const FInputActionValue& InValue, ETriggerEvent InEvent, float InElapsed, float InTriggered)
        : SourceAction(InAction), Value(InValue), TriggerEvent(InEvent), ElapsedTime(InElapsed), TriggeredTime(InTriggered)
    {
    }

    const UInputAction* GetSourceAction() const { return SourceAction; }
    FInputActionValue GetValue() const { return Value; }
    ETriggerEvent GetTriggerEvent() const { return TriggerEvent; }
    // Seconds the action has been ongoing or triggered without a break; seconds of those triggered.
    float GetElapsedTime() const { return ElapsedTime; }
    float GetTriggeredTime() const { return TriggeredTime; }

    const UInputAction* SourceAction = nullptr;
    FInputActionValue Value;
    ETriggerEvent TriggerEvent = ETriggerEvent::None;
    float ElapsedTime = 0.0f;
    float TriggeredTime = 0.0f;
};
