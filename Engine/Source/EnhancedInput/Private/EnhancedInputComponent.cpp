/*
 * Keeps the bindings from input actions to handlers, each with its own handle, and removes them by
 * that handle or by the object they are bound to.
 */
#include "EnhancedInputComponent.h"

IMPLEMENT_CLASS(UEnhancedInputComponent);

void FEnhancedInputActionEventBinding::Execute(const FInputActionInstance& Instance) const
{
    // A binding made without an object still runs; one whose object has died is skipped.
    if (bHasObject && !BoundObject.IsValid())
    {
        return;
    }
    if (Handler)
    {
        Handler(Instance);
    }
}

FEnhancedInputActionEventBinding& UEnhancedInputComponent::AddBinding(const UInputAction* Action, ETriggerEvent TriggerEvent)
{
    // Each binding has its own allocation, so the returned reference survives growth of the array
    // and ends when the binding is removed.
    Bindings.Add(MakeUnique<FEnhancedInputActionEventBinding>(Action, TriggerEvent, NextHandle++));
    return *Bindings.Last();
}

bool UEnhancedInputComponent::RemoveBindingByHandle(uint32 Handle)
{
    return Bindings.RemoveAll([Handle](const TUniquePtr<FEnhancedInputActionEventBinding>& B) { return B->GetHandle() == Handle; }) > 0;
}

void UEnhancedInputComponent::ClearBindingsForObject(const UObject* Object)
{
    Bindings.RemoveAll([Object](const TUniquePtr<FEnhancedInputActionEventBinding>& B) { return B->IsBoundToObject(Object); });
}
