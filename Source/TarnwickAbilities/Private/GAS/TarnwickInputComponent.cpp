/*
 * Binds input actions to handlers that receive a gameplay tag, and trades in signed handles where
 * INDEX_NONE means nothing was bound.
 */
#include "GAS/TarnwickInputComponent.h"

#include "InputTriggers.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickInputComponent);

namespace
{
ETriggerEvent ToTriggerEvent(ETarnwickInputTriggerEvent Event)
{
    switch (Event)
    {
    case ETarnwickInputTriggerEvent::Started: return ETriggerEvent::Started;
    case ETarnwickInputTriggerEvent::Triggered: return ETriggerEvent::Triggered;
    case ETarnwickInputTriggerEvent::Completed: return ETriggerEvent::Completed;
    }
    return ETriggerEvent::None;
}
}

int32 UTarnwickInputComponent::BindAbilityAction(const UObject* Action, ETarnwickInputTriggerEvent TriggerEvent, FGameplayTag Tag, FTagHandler Handler)
{
    const UInputAction* InputAction = Cast<UInputAction>(Action);
    if (!IsValid(InputAction) || !Handler) return INDEX_NONE;
    // The lambda owns the moved handler and its own copy of the tag, so neither has to outlive
    // this call.
    FEnhancedInputActionEventBinding& Binding =
        BindActionLambda(InputAction, ToTriggerEvent(TriggerEvent), [Handler = MoveTemp(Handler), Tag]() { Handler(Tag); });
    return static_cast<int32>(Binding.GetHandle());
}

bool UTarnwickInputComponent::RemoveBindingByHandle(int32 Handle)
{
    // The sign test must come first: INDEX_NONE is -1, which the cast would turn into 4294967295.
    return Handle >= 0 && UEnhancedInputComponent::RemoveBindingByHandle(static_cast<uint32>(Handle));
}
