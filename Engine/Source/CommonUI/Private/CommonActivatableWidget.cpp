#include "CommonActivatableWidget.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonActivatableWidget)
    .Function("ActivateWidget", &ThisClass::ActivateWidget, FUNC_BlueprintCallable)
    .Function("DeactivateWidget", &ThisClass::DeactivateWidget, FUNC_BlueprintCallable)
    .Function("IsActivated", &ThisClass::IsActivated, FUNC_BlueprintCallable | FUNC_BlueprintPure);

void UCommonActivatableWidget::ActivateWidget()
{
    if (bIsActive) return;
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
