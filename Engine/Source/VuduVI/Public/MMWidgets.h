#pragma once

#include "Components/PanelWidget.h"
#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "MMWidget.h"
#include "Templates/Function.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"

#include <functional>

// The widgets behind the kit's check boxes, lists, paint widgets and callback views (MM.h). They keep
// their state between frames like any kept widget; the kit reads and writes it as the layout declares.

// A box that is checked or not; the user's click flips it.
class UMMCheckBox : public UWidget
{
    DECLARE_CLASS(UMMCheckBox, UWidget)

public:
    UMMCheckBox() = default;

    void SetIsChecked(bool bInChecked) { bIsChecked = bInChecked; }
    bool IsChecked() const { return bIsChecked; }

    bool bIsChecked = false;
};

// A list of item objects shown through entry widgets of one class, at most one item selected. The
// kit makes an entry per item, hands it its item and tells OnItemClicked of a click on an entry.
class UMMListView : public UPanelWidget
{
    DECLARE_CLASS(UMMListView, UPanelWidget)

public:
    UMMListView() = default;

    void SetListItems(const TArray<UObject*>& Items);
    const TArray<TObjectPtr<UObject>>& GetListItems() const { return ListItems; }
    // The entry widget showing Item in the last frame, or null.
    UWidget* GetEntryWidgetFromItem(const UObject* Item) const;
    void SetSelectedItem(UObject* Item) { SelectedItem = Item; }
    UObject* GetSelectedItem() const { return SelectedItem; }
    // Asks the list to show its first entry at its next drawing.
    void ScrollToTop() { bScrollToTop = true; }

    TSubclassOf<UWidget> EntryWidgetClass;
    std::function<void(UObject* Item)> OnItemClicked;
    TObjectPtr<UObject> SelectedItem;
    bool bScrollToTop = false;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    TArray<TObjectPtr<UObject>> ListItems;
};

// A widget whose look is drawn by a callback (UMM::Paint).
class UMMPaintWidget : public UWidget
{
    DECLARE_CLASS(UMMPaintWidget, UWidget)

public:
    UMMPaintWidget() = default;
};

// An immediate-mode widget whose layout is one callback: rich tool tips, menus and rows made from
// code that has no widget class of its own.
class UMMCallbackView : public UMMWidget
{
    DECLARE_CLASS(UMMCallbackView, UMMWidget)

public:
    UMMCallbackView() = default;

    void DrawWidget_Implementation() override
    {
        if (Callback) Callback();
    }

    TFunction<void()> Callback;
};

// A region that scrolls its children vertically (UMM::BeginScrollBox). The kit keeps where it was
// scrolled to as it draws; SetScrollOffset and ScrollToStart take effect at the next drawing.
class UMMScrollBox : public UPanelWidget
{
    DECLARE_CLASS(UMMScrollBox, UPanelWidget)

public:
    UMMScrollBox() = default;

    float GetScrollOffset() const { return ScrollOffset; }
    // The offset at which the last child shows at the bottom (0 when everything fits).
    float GetScrollOffsetOfEnd() const { return ScrollOffsetOfEnd; }
    void SetScrollOffset(float NewOffset) { PendingOffset = NewOffset > 0.0f ? NewOffset : 0.0f; }
    void ScrollToStart() { PendingOffset = 0.0f; }

    // Written by the kit as it draws.
    float ScrollOffset = 0.0f;
    float ScrollOffsetOfEnd = 0.0f;
    // Asked for by the widget's user; taken at the next drawing.
    TOptional<float> PendingOffset;
};
