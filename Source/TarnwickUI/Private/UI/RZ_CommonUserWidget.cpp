/*
 * Shows or hides a widget according to the gameplay tags held by the visibility component on the
 * owning player's state. On construction the widget subscribes to that component and applies the
 * current tags at once; later changes arrive through the same handler. The handler picks the
 * locked or unlocked visibility, and while the widget is locked, ticking keeps putting the locked
 * one back. Visibility changes pass through reflected events, so Blueprint can replace or extend
 * them.
 */
#include "UI/RZ_CommonUserWidget.h"

#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "UI/RZ_UIVisibilityComponent.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

// The two event names must match the strings given to ProcessEventWithArgs below, since those
// calls find the function by name.
IMPLEMENT_CLASS(URZ_CommonUserWidget)
    .Property("WidgetGameplayTag", &ThisClass::WidgetGameplayTag, CPF_Edit | CPF_BlueprintVisible)
    .Property("WidgetUnlockedVisibility", &ThisClass::WidgetUnlockedVisibility, CPF_Edit | CPF_BlueprintVisible)
    .Property("WidgetLockedVisibility", &ThisClass::WidgetLockedVisibility, CPF_Edit | CPF_BlueprintVisible)
    .Property("bForceHidden", &ThisClass::bForceHidden, CPF_Transient)
    .Function("AddUIVisibilityBindings", &ThisClass::AddUIVisibilityBindings, FUNC_BlueprintCallable)
    .Function("OnVisibleUIGameplayTagsChanged", &ThisClass::OnVisibleUIGameplayTagsChanged, FUNC_None, {"VisibleUIGameplayTagsContainer"})
    .Function("GetPreferedVisibility", &ThisClass::GetPreferedVisibility, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Event("ApplyVisibilityFromUITag", &ThisClass::ApplyVisibilityFromUITag_Implementation, FUNC_BlueprintEvent, {"NewVisibility"})
    .Event("OnVisiblityChangedFromUITagChange", &ThisClass::OnVisiblityChangedFromUITagChange_Implementation, FUNC_BlueprintEvent,
           {"NewVisibility"});

// Walks from local player to controller to player state, and gives null as soon as a link is
// absent, for instance before the player state exists.
URZ_UIVisibilityComponent* RZ_UIVisibility::FindOwningPlayersComponent(const UUserWidget& Widget)
{
    const ULocalPlayer* Player = Widget.GetOwningLocalPlayer();
    const APlayerController* Controller = Player ? Player->PlayerController.Get() : nullptr;
    const APlayerState* PlayerState = IsValid(Controller) ? Controller->PlayerState.Get() : nullptr;
    URZ_UIVisibilityComponent* Component = IsValid(PlayerState) ? PlayerState->FindComponentByClass<URZ_UIVisibilityComponent>() : nullptr;
    return IsValid(Component) && !Component->IsBeingDestroyed() ? Component : nullptr;
}

void URZ_CommonUserWidget::NativeConstruct()
{
    Super::NativeConstruct();
    // Starts from the visibility set on the widget, which stays the preferred one if no tag
    // binding takes over.
    PreferredVisibility = GetVisibility();
    AddUIVisibilityBindings();
}

void URZ_CommonUserWidget::NativeDestruct()
{
    // Unbinds before the base class tears down, so no tag change reaches a half-destructed widget.
    RemoveUIVisibilityBindings();
    Super::NativeDestruct();
}

void URZ_CommonUserWidget::NativeTick(float InDeltaTime)
{
    Super::NativeTick(InDeltaTime);
    // While locked, a visibility set by other code lasts until the next tick, when the locked one
    // is applied again.
    if (!bForceHidden) return;
    PreferredVisibility = WidgetLockedVisibility;
    ApplyVisibilityFromUITag(PreferredVisibility);
}

void URZ_CommonUserWidget::AddUIVisibilityBindings()
{
    // A widget without a tag never subscribes, so tags don't affect its visibility.
    if (!WidgetGameplayTag.IsValid()) return;
    URZ_UIVisibilityComponent* Component = RZ_UIVisibility::FindOwningPlayersComponent(*this);
    if (!Component) return;
    Component->OnVisibleUIGameplayTagsChangedEvent.AddDynamic(this, &ThisClass::OnVisibleUIGameplayTagsChanged);
    // The event reports later changes, so the present tags have to be applied by hand here.
    OnVisibleUIGameplayTagsChanged(Component->GetPlayerVisibleUIGameplayTags());
}

void URZ_CommonUserWidget::RemoveUIVisibilityBindings()
{
    if (!WidgetGameplayTag.IsValid()) return;
    if (URZ_UIVisibilityComponent* Component = RZ_UIVisibility::FindOwningPlayersComponent(*this))
        Component->OnVisibleUIGameplayTagsChangedEvent.RemoveDynamic(this, &ThisClass::OnVisibleUIGameplayTagsChanged);
}

void URZ_CommonUserWidget::OnVisibleUIGameplayTagsChanged(FGameplayTagContainer VisibleUIGameplayTagsContainer)
{
    // The match is exact: a container holding only A.B doesn't unlock a widget tagged A.
    const bool bUnlocked = WidgetGameplayTag.IsValid() && VisibleUIGameplayTagsContainer.HasTagExact(WidgetGameplayTag);
    bForceHidden = !bUnlocked;
    PreferredVisibility = bUnlocked ? WidgetUnlockedVisibility : WidgetLockedVisibility;
    ApplyVisibilityFromUITag(PreferredVisibility);
}

void URZ_CommonUserWidget::ApplyVisibilityFromUITag(ESlateVisibility NewVisibility)
{
    ProcessEventWithArgs(this, TEXT("ApplyVisibilityFromUITag"), NewVisibility);
}

void URZ_CommonUserWidget::ApplyVisibilityFromUITag_Implementation(ESlateVisibility NewVisibility)
{
    // Stops here when nothing changes, so the repeated calls from NativeTick don't raise the
    // change event each time.
    if (GetVisibility() == NewVisibility) return;
    SetVisibility(NewVisibility);
    OnVisiblityChangedFromUITagChange(NewVisibility);
}

void URZ_CommonUserWidget::OnVisiblityChangedFromUITagChange(ESlateVisibility NewVisibility)
{
    ProcessEventWithArgs(this, TEXT("OnVisiblityChangedFromUITagChange"), NewVisibility);
}
