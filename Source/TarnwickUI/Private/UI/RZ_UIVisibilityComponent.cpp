#include "UI/RZ_UIVisibilityComponent.h"

#include "UObject/ReflectionBuilder.h"

void URZ_UIVisibilityComponent::BroadcastVisibleUIGameplayTagEvent(FGameplayTag UIGameplayTag, bool Visible)
{
    OnUIGameplayTagVisibilityEvent.Broadcast(UIGameplayTag, Visible);
}

IMPLEMENT_CLASS(URZ_UIVisibilityComponent)
    .Property("OnUIGameplayTagVisibilityEvent", &ThisClass::OnUIGameplayTagVisibilityEvent, CPF_BlueprintAssignable)
    .Function("BroadcastVisibleUIGameplayTagEvent", &ThisClass::BroadcastVisibleUIGameplayTagEvent, FUNC_BlueprintCallable,
              {"UIGameplayTag", "Visible"});
