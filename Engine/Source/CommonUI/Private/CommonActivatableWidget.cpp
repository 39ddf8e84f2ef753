/*
 * Switches a widget between active and inactive, running the native hook before the public event
 * on each change. Calls that would not change the state do nothing, so containers can activate or
 * deactivate without checking first.
 */
#include "CommonActivatableWidget.h"

#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonActivatableWidget)
    .Function("ActivateWidget", &ThisClass::ActivateWidget, FUNC_BlueprintCallable)
    .Function("DeactivateWidget", &ThisClass::DeactivateWidget, FUNC_BlueprintCallable)
    .Function("IsActivated", &ThisClass::IsActivated, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("RequestRefreshFocus", &ThisClass::RequestRefreshFocus, FUNC_BlueprintCallable)
    .Function("GetDesiredFocusTarget", &ThisClass::GetDesiredFocusTarget, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Event("BP_GetDesiredFocusTarget", &ThisClass::BP_GetDesiredFocusTarget_Implementation, FUNC_BlueprintEvent);

UWidget* UCommonActivatableWidget::BP_GetDesiredFocusTarget() const
{
    // Goes through reflection by name, so an override of the event can answer.
    return ProcessEventWithArgs<UWidget*>(const_cast<UCommonActivatableWidget*>(this), TEXT("BP_GetDesiredFocusTarget"));
}

void UCommonActivatableWidget::ActivateWidget()
{
    if (bIsActive) return;
    // Set before the hook and the event, so a nested ActivateWidget call returns at once.
    bIsActive = true;
    NativeOnActivated();
    OnActivatedEvent.Broadcast();
}

void UCommonActivatableWidget::DeactivateWidget()
{
    if (!bIsActive) return;
    bIsActive = false;
    NativeOnDeactivated();
    OnDeactivatedEvent.Broadcast();
}
