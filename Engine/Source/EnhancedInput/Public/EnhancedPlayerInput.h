#pragma once

#include "CoreMinimal.h"
#include "InputAction.h"
#include "InputCoreTypes.h"
#include "UObject/Object.h"

class UEnhancedInputComponent;
class UInputMappingContext;
class UInputModifier;
class UInputTrigger;

// A local player's input state: the mapping contexts applied with their priorities, the keys held,
// input injected for the next pass, and what each action did in the last pass.
//
// One pass (ProcessInputStack): contexts are taken by priority, highest first (equal priorities in
// the order they were added); a key that a higher-priority context maps to an action that consumes
// input is not seen by lower-priority contexts. Each key's value goes through its mapping's
// modifiers; an action takes, axis by axis, the value farthest from zero among its keys and any
// injected value, converted to its value type, then its own modifiers and triggers decide its state
// and the trigger events (see GetTriggerEventFromStates). The bindings of the given input components
// then run in stack order, each for the events it was bound to.
class UEnhancedPlayerInput : public UObject
{
    DECLARE_CLASS(UEnhancedPlayerInput, UObject)

public:
    // A key's raw value: 1 for a pressed button, the axes for a stick or the mouse; zero lets go.
    void InputKey(const FKey& Key, const FVector& RawValue);
    void InputKey(const FKey& Key, bool bPressed) { InputKey(Key, FVector(bPressed ? 1.0 : 0.0, 0.0, 0.0)); }
    FVector GetRawKeyValue(const FKey& Key) const;
    bool IsKeyPressed(const FKey& Key) const { return !GetRawKeyValue(Key).IsNearlyZero(); }
    void ReleaseAllKeys() { KeyValues.Reset(); }

    // Input for one action in the next pass only, as if a key gave that value (modifiers and
    // triggers given here replace the action's own for that pass when not empty).
    void InjectInputForAction(const UInputAction* Action, const FInputActionValue& RawValue, const TArray<UInputModifier*>& Modifiers = {},
                              const TArray<UInputTrigger*>& Triggers = {});

    // The contexts, by the caller's priority (the subsystem keeps these).
    void SetMappingContext(const UInputMappingContext* Context, int32 Priority);
    bool RemoveMappingContext(const UInputMappingContext* Context);
    void ClearMappingContexts() { AppliedContexts.Reset(); }
    // The priority of an applied context, unset when it is not applied.
    TOptional<int32> GetMappingContextPriority(const UInputMappingContext* Context) const;
    int32 NumMappingContexts() const { return AppliedContexts.Num(); }
    // The applied contexts that still exist, highest priority first (equal ones in the order added).
    TArray<const UInputMappingContext*> GetAppliedMappingContexts() const;

    void ProcessInputStack(const TArray<UEnhancedInputComponent*>& InputStack, float DeltaTime);

    // What the action did in the last pass (zero and None when it was not evaluated).
    FInputActionValue GetActionValue(const UInputAction* Action) const;
    ETriggerEvent GetLastTriggerEvent(const UInputAction* Action) const;
    ETriggerState GetLastTriggerState(const UInputAction* Action) const;
    const FInputActionInstance* FindActionInstanceData(const UInputAction* Action) const;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    struct FAppliedContext
    {
        TWeakObjectPtr<const UInputMappingContext> Context;
        int32 Priority = 0;
        uint64 Order = 0;
    };
    struct FInjected
    {
        FInputActionValue Value;
        TArray<TObjectPtr<UInputModifier>> Modifiers;
        TArray<TObjectPtr<UInputTrigger>> Triggers;
    };
    struct FActionState
    {
        TWeakObjectPtr<const UInputAction> Action;
        FInputActionInstance Instance;
        ETriggerState State = ETriggerState::None;
        // Evaluated in the last pass (mapped in an active context or injected).
        bool bEvaluated = false;
    };

    FActionState& FindOrAddState(const UInputAction* Action);
    static ETriggerState EvaluateTriggers(const UEnhancedPlayerInput* Self, const TArray<TObjectPtr<UInputTrigger>>& Triggers,
                                          const FInputActionValue& Value, float DeltaTime);

    TArray<FAppliedContext> AppliedContexts;
    uint64 NextContextOrder = 0;
    TMap<FKey, FVector> KeyValues;
    TArray<TPair<TWeakObjectPtr<const UInputAction>, FInjected>> Injected;
    TArray<FActionState> ActionStates;
};
