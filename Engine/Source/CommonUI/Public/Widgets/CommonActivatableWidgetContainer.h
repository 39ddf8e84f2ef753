#pragma once

#include "CommonActivatableWidget.h"
#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "Templates/SubclassOf.h"

// The base of containers that show activatable widgets: it makes the widgets (reusing released
// ones of the same class from its pool), keeps them in order and says which one is displayed.
// Its switcher (the screen widget that shows one slot at a time) exists from TakeWidget on.
class UCommonActivatableWidgetContainerBase : public UWidget
{
    DECLARE_CLASS(UCommonActivatableWidgetContainerBase, UWidget)

public:
    DECLARE_MULTICAST_DELEGATE_OneParam(FOnDisplayedWidgetChanged, UCommonActivatableWidget*);

    UCommonActivatableWidgetContainerBase() = default;

    // A widget of the class, for the container's owning player, added to the container.
    UCommonActivatableWidget* AddWidget(TSubclassOf<UCommonActivatableWidget> WidgetClass);
    // The same, letting InitFunc set the widget up before it joins the list (and so before it
    // activates).
    UCommonActivatableWidget* AddWidget(TSubclassOf<UCommonActivatableWidget> WidgetClass,
                                        TFunctionRef<void(UCommonActivatableWidget&)> InitFunc);
    // Takes the widget out (deactivating it when active) and keeps it in the pool.
    void RemoveWidget(UCommonActivatableWidget& Widget);

    const TArray<TObjectPtr<UCommonActivatableWidget>>& GetWidgetList() const { return WidgetList; }
    int32 GetNumWidgets() const { return WidgetList.Num(); }
    UCommonActivatableWidget* GetActiveWidget() const { return DisplayedWidget.Get(); }
    int32 GetNumPooledWidgets() const { return GeneratedWidgetsPool.Num(); }
    FOnDisplayedWidgetChanged& OnDisplayedWidgetChanged() { return DisplayedWidgetChangedEvent; }

    // Makes the switcher (once).
    void TakeWidget() { bHasSwitcher = true; }
    bool HasSwitcher() const { return bHasSwitcher; }
    // The switcher's slots, in order, and the one it shows.
    const TArray<TObjectPtr<UCommonActivatableWidget>>& GetSwitcherSlots() const { return SwitcherSlots; }
    int32 GetActiveSwitcherIndex() const { return ActiveSwitcherIndex; }
    // Lets the switcher go.
    virtual void ReleaseSlateResources(bool bReleaseChildren);

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

protected:
    virtual void OnWidgetAddedToList(UCommonActivatableWidget& AddedWidget) = 0;

    // Displays the widget and tells the listeners when it changed.
    void SetDisplayedWidget(UCommonActivatableWidget* Widget);
    void ReleaseWidget(UCommonActivatableWidget& Widget);
    void AddSwitcherSlot(UCommonActivatableWidget& Widget);
    void SetActiveSwitcherIndex(int32 Index) { ActiveSwitcherIndex = Index; }
    void EmptyPool() { GeneratedWidgetsPool.Reset(); }

    TArray<TObjectPtr<UCommonActivatableWidget>> WidgetList;
    TWeakObjectPtr<UCommonActivatableWidget> DisplayedWidget;

private:
    TArray<TObjectPtr<UCommonActivatableWidget>> GeneratedWidgetsPool;
    TArray<TObjectPtr<UCommonActivatableWidget>> SwitcherSlots;
    FOnDisplayedWidgetChanged DisplayedWidgetChangedEvent;
    int32 ActiveSwitcherIndex = INDEX_NONE;
    bool bHasSwitcher = false;
};

// A stack: the widget on top is displayed and active, a widget pushed on top deactivates the one it
// covers; the top widget that deactivates leaves the stack and the one below is active again.
class UCommonActivatableWidgetStack : public UCommonActivatableWidgetContainerBase
{
    DECLARE_CLASS(UCommonActivatableWidgetStack, UCommonActivatableWidgetContainerBase)

public:
    UCommonActivatableWidgetStack() = default;

protected:
    void OnWidgetAddedToList(UCommonActivatableWidget& AddedWidget) override;
};
