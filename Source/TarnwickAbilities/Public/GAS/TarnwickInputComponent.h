#pragma once

#include "CoreMinimal.h"
#include "EnhancedInputComponent.h"
#include "GAS/TarnwickAbilityInput.h"

// The game's Enhanced Input component: the one a character makes for its player's input, on which
// the ability system component binds the abilities' input actions (Started, Triggered and
// Completed of the engine's trigger events, each handler given the binding's input tag).
class UTarnwickInputComponent : public UEnhancedInputComponent, public ITarnwickAbilityInputBinder
{
    DECLARE_CLASS(UTarnwickInputComponent, UEnhancedInputComponent)

public:
    UTarnwickInputComponent() = default;

    // ITarnwickAbilityInputBinder. An action that is not an engine input action binds nothing (INDEX_NONE).
    int32 BindAbilityAction(const UObject* Action, ETarnwickInputTriggerEvent TriggerEvent, FGameplayTag Tag, FTagHandler Handler) override;
    bool RemoveBindingByHandle(int32 Handle) override;
};
