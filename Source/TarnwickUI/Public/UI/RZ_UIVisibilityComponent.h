#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "GameplayTag.h"
#include "UObject/DynamicDelegates.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FRZ_OnUIGameplayTagVisibilityEvent, FGameplayTag, UIGameplayTag, bool, Visible);

// Tells the widgets of a player which tagged parts of the UI are to be shown.
class URZ_UIVisibilityComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_UIVisibilityComponent, UActorComponent)

public:
    URZ_UIVisibilityComponent() = default;

    // Broadcasts OnUIGameplayTagVisibilityEvent with the same arguments.
    void BroadcastVisibleUIGameplayTagEvent(FGameplayTag UIGameplayTag, bool Visible);

    FRZ_OnUIGameplayTagVisibilityEvent OnUIGameplayTagVisibilityEvent;
};
