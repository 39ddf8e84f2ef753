/*
 * Keeps activatable widgets in a list, reuses released ones from a pool, and lets the stack show
 * only its newest entry. A push initializes or revives a widget, lists it, then activates it and
 * deactivates the one it covers. When the top widget deactivates, a handler bound at push time
 * releases it and reactivates the one below. Both paths rely on the list being updated before any
 * deactivation is broadcast.
 */
#include "Widgets/CommonActivatableWidgetContainer.h"

#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UCommonActivatableWidgetContainerBase).Abstract();
IMPLEMENT_CLASS(UCommonActivatableWidgetStack);

UCommonActivatableWidget* UCommonActivatableWidgetContainerBase::AddWidget(TSubclassOf<UCommonActivatableWidget> WidgetClass)
{
    return AddWidget(WidgetClass, [](UCommonActivatableWidget&) {});
}

UCommonActivatableWidget* UCommonActivatableWidgetContainerBase::AddWidget(TSubclassOf<UCommonActivatableWidget> WidgetClass,
                                                                           TFunctionRef<void(UCommonActivatableWidget&)> InitFunc)
{
    if (!WidgetClass) return nullptr;
    UCommonActivatableWidget* Widget = nullptr;
    // Only an exact class match is reused; a pooled widget of a derived class does not count.
    const int32 Pooled = GeneratedWidgetsPool.IndexOfByPredicate([&](const TObjectPtr<UCommonActivatableWidget>& Candidate) {
        return Candidate && Candidate->GetClass() == WidgetClass.Get();
    });
    if (Pooled != INDEX_NONE)
    {
        Widget = GeneratedWidgetsPool[Pooled].Get();
        GeneratedWidgetsPool.RemoveAt(Pooled);
    }
    else
    {
        Widget = NewObject<UCommonActivatableWidget>(this, WidgetClass.Get());
        // A new widget makes its tree before it is set up; a pooled one has it already.
        Widget->Initialize();
    }
    // Setup runs before the widget is listed and activated, so activation hooks see its final
    // values. A reused widget keeps its old state unless InitFunc resets it.
    InitFunc(*Widget);
    // Must precede the hook: the covered widget's handler checks whether it is still last in the
    // list, and would release it if the new one were not there yet.
    WidgetList.Add(Widget);
    OnWidgetAddedToList(*Widget);
    return Widget;
}

void UCommonActivatableWidgetContainerBase::RemoveWidget(UCommonActivatableWidget& Widget)
{
    ReleaseWidget(Widget);
}

void UCommonActivatableWidgetContainerBase::ReleaseWidget(UCommonActivatableWidget& Widget)
{
    if (!WidgetList.Contains(&Widget)) return;
    WidgetList.Remove(&Widget);
    SwitcherSlots.Remove(&Widget);
    // Keeps the index in range: with three slots and index 2, a removal gives index 1, and
    // removing the last slot gives -1, which is INDEX_NONE.
    if (ActiveSwitcherIndex >= SwitcherSlots.Num()) ActiveSwitcherIndex = SwitcherSlots.Num() - 1;
    GeneratedWidgetsPool.Add(&Widget);
    // Comes after the removal, so the stack's handler no longer finds the widget on top and does
    // not release it a second time.
    Widget.DeactivateWidget();
}

void UCommonActivatableWidgetContainerBase::AddSwitcherSlot(UCommonActivatableWidget& Widget)
{
    SwitcherSlots.Add(&Widget);
}

void UCommonActivatableWidgetContainerBase::SetDisplayedWidget(UCommonActivatableWidget* Widget)
{
    if (DisplayedWidget.Get() == Widget) return;
    DisplayedWidget = Widget;
    DisplayedWidgetChangedEvent.Broadcast(Widget);
}

void UCommonActivatableWidgetContainerBase::ReleaseSlateResources(bool bReleaseChildren)
{
    bHasSwitcher = false;
    SwitcherSlots.Reset();
    ActiveSwitcherIndex = INDEX_NONE;
}

void UCommonActivatableWidgetContainerBase::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    // The arrays are reported by hand; a pooled widget has left the list, and could otherwise be
    // collected while the pool still points to it.
    UCommonActivatableWidgetContainerBase* This = static_cast<UCommonActivatableWidgetContainerBase*>(InThis);
    for (TObjectPtr<UCommonActivatableWidget>& Widget : This->WidgetList) Collector.AddReferencedObject(Widget, This);
    for (TObjectPtr<UCommonActivatableWidget>& Widget : This->GeneratedWidgetsPool) Collector.AddReferencedObject(Widget, This);
    for (TObjectPtr<UCommonActivatableWidget>& Widget : This->SwitcherSlots) Collector.AddReferencedObject(Widget, This);
    Super::AddReferencedObjects(InThis, Collector);
}

void UCommonActivatableWidgetStack::OnWidgetAddedToList(UCommonActivatableWidget& AddedWidget)
{
    TWeakObjectPtr<UCommonActivatableWidgetStack> WeakThis(this);
    TWeakObjectPtr<UCommonActivatableWidget> WeakWidget(&AddedWidget);
    AddedWidget.OnDeactivated().AddLambda([WeakThis, WeakWidget] {
        UCommonActivatableWidgetStack* Self = WeakThis.Get();
        UCommonActivatableWidget* Widget = WeakWidget.Get();
        // Only the top widget leaves: one below was deactivated by the push that covered it. A pooled
        // widget that comes back is bound again, so a stale binding finds it elsewhere and stays out.
        if (!Self || !Widget || Self->WidgetList.IsEmpty() || Self->WidgetList.Last().Get() != Widget) return;
        // The widget is already inactive here, so the DeactivateWidget call inside returns at
        // once.
        Self->ReleaseWidget(*Widget);
        UCommonActivatableWidget* Top = Self->WidgetList.IsEmpty() ? nullptr : Self->WidgetList.Last().Get();
        if (Top) Top->ActivateWidget();
        Self->SetDisplayedWidget(Top);
    });
    if (HasSwitcher())
    {
        AddSwitcherSlot(AddedWidget);
        SetActiveSwitcherIndex(GetSwitcherSlots().Num() - 1);
    }
    UCommonActivatableWidget* Covered = GetActiveWidget();
    AddedWidget.ActivateWidget();
    // With A shown and B pushed, the list is A, B: A deactivates but stays listed, and is
    // activated again once B leaves.
    if (Covered && Covered != &AddedWidget) Covered->DeactivateWidget();
    SetDisplayedWidget(&AddedWidget);
}
