/*
 * Keeps two activatable widget containers in step with the widget they display. The single
 * container releases its active widget whenever a different one is added, then shows and activates
 * the newcomer, while the stack empties its widget pool once its list has run empty. Both
 * subscribe to the displayed-widget change when a widget is added, and a stored handle keeps later
 * adds from subscribing again.
 */
#include "UI/RZ_ActivatableWidgetContainers.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonActivatableWidgetContainerSingle)
    .Property("OnDisplayedWidgetChangedDelegate", &ThisClass::OnDisplayedWidgetChangedDelegate, CPF_BlueprintAssignable)
    .Function("RecieveOnDisplayedWidgetChanged", &ThisClass::RecieveOnDisplayedWidgetChanged, FUNC_None, {"Widget"});
IMPLEMENT_CLASS(URZ_CommonActivatableWidgetStack);

void UCommonActivatableWidgetContainerSingle::RecieveOnDisplayedWidgetChanged(UCommonActivatableWidget* Widget)
{
    if (OnDisplayedWidgetChangedDelegate.IsBound()) OnDisplayedWidgetChangedDelegate.Broadcast(Widget);
}

void UCommonActivatableWidgetContainerSingle::OnWidgetAddedToList(UCommonActivatableWidget& AddedWidget)
{
    // Bound ahead of the switcher work, so the listener is in place before the first widget is set
    // as displayed.
    if (!DisplayedChangedHandle.IsValid())
        DisplayedChangedHandle = OnDisplayedWidgetChanged().AddUObject(this, &ThisClass::RecieveOnDisplayedWidgetChanged);
    if (!HasSwitcher()) return;
    if (UCommonActivatableWidget* Previous = GetActiveWidget(); Previous && Previous != &AddedWidget) ReleaseWidget(*Previous);
    AddSwitcherSlot(AddedWidget);
    // The new slot is the last one: with three slots the index is 2.
    SetActiveSwitcherIndex(GetSwitcherSlots().Num() - 1);
    AddedWidget.ActivateWidget();
    SetDisplayedWidget(&AddedWidget);
}

void URZ_CommonActivatableWidgetStack::OnWidgetAddedToList(UCommonActivatableWidget& AddedWidget)
{
    if (!DisplayedChangedHandle.IsValid())
        DisplayedChangedHandle = OnDisplayedWidgetChanged().AddUObject(this, &ThisClass::HandleDisplayedWidgetChanged);
    Super::OnWidgetAddedToList(AddedWidget);
}

void URZ_CommonActivatableWidgetStack::HandleDisplayedWidgetChanged(UCommonActivatableWidget* Widget)
{
    if (WidgetList.IsEmpty()) EmptyPool();
}

void URZ_CommonActivatableWidgetStack::ReleaseSlateResources(bool bReleaseChildren)
{
    OnDisplayedWidgetChanged().Remove(DisplayedChangedHandle);
    // An invalid handle lets the next added widget subscribe afresh.
    DisplayedChangedHandle.Reset();
    Super::ReleaseSlateResources(bReleaseChildren);
}
