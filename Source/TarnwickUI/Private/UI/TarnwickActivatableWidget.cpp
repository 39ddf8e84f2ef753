/*
 * Ties an activatable widget to the visible UI tags of its owning player, in two directions.
 * Between construct and destruct it follows the tag set and switches between its unlocked and
 * locked visibility according to WidgetGameplayTag. On activation it adds AdditionalUIWidgets to
 * the same set and on deactivation it removes them, which in turn updates other widgets that
 * listen. It also reports focus gained by mouse and chooses the focus target.
 */
#include "UI/TarnwickActivatableWidget.h"

#include "UI/RZ_CommonUserWidget.h"
#include "UI/RZ_UIVisibilityComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickActivatableWidget)
    .Property("AdditionalUIWidgets", &ThisClass::AdditionalUIWidgets, CPF_Edit | CPF_BlueprintVisible)
    .Property("WidgetGameplayTag", &ThisClass::WidgetGameplayTag, CPF_Edit | CPF_BlueprintVisible)
    .Property("WidgetUnlockedVisibility", &ThisClass::WidgetUnlockedVisibility, CPF_Edit | CPF_BlueprintVisible)
    .Property("WidgetLockedVisibility", &ThisClass::WidgetLockedVisibility, CPF_Edit | CPF_BlueprintVisible)
    .Function("OnVisibleUIGameplayTagsChanged", &ThisClass::OnVisibleUIGameplayTagsChanged, FUNC_None, {"VisibleUIGameplayTagsContainer"});

void UTarnwickActivatableWidget::NativeConstruct()
{
    Super::NativeConstruct();
    // A widget without a tag does not subscribe and keeps the visibility it was given.
    if (!WidgetGameplayTag.IsValid()) return;
    URZ_UIVisibilityComponent* Component = RZ_UIVisibility::FindOwningPlayersComponent(*this);
    if (!Component) return;
    Component->OnVisibleUIGameplayTagsChangedEvent.AddDynamic(this, &ThisClass::OnVisibleUIGameplayTagsChanged);
    // Binding does not replay the current state, so the handler is called once by hand. Without
    // this the widget would keep its initial visibility until the next tag change.
    OnVisibleUIGameplayTagsChanged(Component->GetPlayerVisibleUIGameplayTags());
}

void UTarnwickActivatableWidget::NativeDestruct()
{
    // Same condition as in NativeConstruct, so only widgets that could have subscribed look for
    // the component again.
    if (WidgetGameplayTag.IsValid())
    {
        if (URZ_UIVisibilityComponent* Component = RZ_UIVisibility::FindOwningPlayersComponent(*this))
            Component->OnVisibleUIGameplayTagsChangedEvent.RemoveDynamic(this, &ThisClass::OnVisibleUIGameplayTagsChanged);
    }
    Super::NativeDestruct();
}

void UTarnwickActivatableWidget::OnVisibleUIGameplayTagsChanged(FGameplayTagContainer VisibleUIGameplayTagsContainer)
{
    // The match is exact: a set holding "UI.HUD.Map" does not unlock a widget tagged "UI.HUD".
    const bool bUnlocked = WidgetGameplayTag.IsValid() && VisibleUIGameplayTagsContainer.HasTagExact(WidgetGameplayTag);
    SetVisibility(bUnlocked ? WidgetUnlockedVisibility : WidgetLockedVisibility);
}

void UTarnwickActivatableWidget::NativeOnActivated()
{
    Super::NativeOnActivated();
    if (AdditionalUIWidgets.IsEmpty()) return;
    if (URZ_UIVisibilityComponent* Component = RZ_UIVisibility::FindOwningPlayersComponent(*this))
        Component->AddVisibleUIGameplayTags(AdditionalUIWidgets);
}

void UTarnwickActivatableWidget::NativeOnDeactivated()
{
    if (!AdditionalUIWidgets.IsEmpty())
    {
        // Counterpart of NativeOnActivated. The tags are taken back before the parent deactivates
        // the widget, the reverse of the order used there.
        if (URZ_UIVisibilityComponent* Component = RZ_UIVisibility::FindOwningPlayersComponent(*this))
            Component->RemoveVisibleUIGameplayTags(AdditionalUIWidgets);
    }
    Super::NativeOnDeactivated();
}

FReply UTarnwickActivatableWidget::NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent)
{
    // Focus that arrives by keyboard, gamepad or code is not broadcast; the reply comes from the
    // parent in all cases.
    if (InFocusEvent.GetCause() == EFocusCause::Mouse) OnFocusedByMouse().Broadcast();
    return Super::NativeOnFocusReceived(InGeometry, InFocusEvent);
}

namespace
{
// True when a script class (this class or one of its script parents) carries its own body of the
// event; native classes only have the default.
bool IsImplementedInScript(const UClass* Class, FName FunctionName)
{
    // The lookup also covers parent classes and finds the most derived version. If that one
    // belongs to a native class, no script has overridden the event and the answer is false.
    const UFunction* Function = Class ? Class->FindFunctionByName(FunctionName) : nullptr;
    const UClass* Owner = Function ? Function->GetOwnerClass() : nullptr;
    return Owner && !Owner->IsNative();
}
}

UWidget* UTarnwickActivatableWidget::NativeGetDesiredFocusTarget() const
{
    // A script's own choice of focus target comes first, through the parent. Only without one is
    // the widget from GetDesiredFocusWidget used.
    if (IsImplementedInScript(GetClass(), FName(TEXT("BP_GetDesiredFocusTarget")))) return Super::NativeGetDesiredFocusTarget();
    return GetDesiredFocusWidget();
}
