/*
 * Registers the kit's widget classes for reflection, with the functions Blueprint may call, and
 * implements the list view's item handling. SetListItems replaces the stored items without
 * touching child widgets, while GetEntryWidgetFromItem searches those children, so its answer
 * follows the entries present. AddReferencedObjects reports the stored items and selection to the
 * garbage collector.
 */
#include "MMWidgets.h"

#include "Blueprint/IUserObjectListEntry.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UMMCheckBox)
    .Function("SetIsChecked", &ThisClass::SetIsChecked, FUNC_BlueprintCallable, {"bInChecked"})
    .Function("IsChecked", &ThisClass::IsChecked, FUNC_BlueprintCallable | FUNC_BlueprintPure);

IMPLEMENT_CLASS(UMMListView)
    .Function("GetSelectedItem", &ThisClass::GetSelectedItem, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetSelectedItem", &ThisClass::SetSelectedItem, FUNC_BlueprintCallable, {"Item"})
    .Function("ScrollToTop", &ThisClass::ScrollToTop, FUNC_BlueprintCallable);

IMPLEMENT_CLASS(UMMPaintWidget);
IMPLEMENT_CLASS(UMMScrollBox)
    .Function("GetScrollOffset", &ThisClass::GetScrollOffset, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetScrollOffsetOfEnd", &ThisClass::GetScrollOffsetOfEnd, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetScrollOffset", &ThisClass::SetScrollOffset, FUNC_BlueprintCallable, {"NewOffset"})
    .Function("ScrollToStart", &ThisClass::ScrollToStart, FUNC_BlueprintCallable);
IMPLEMENT_CLASS(UMMCallbackView);

void UMMListView::SetListItems(const TArray<UObject*>& Items)
{
    ListItems.Reset(Items.Num());
    // Order, duplicates and nulls are kept as given.
    for (UObject* Item : Items) ListItems.Add(Item);
    // A selection that left the list is dropped.
    if (SelectedItem && !Items.Contains(SelectedItem.Get())) SelectedItem = nullptr;
}

UWidget* UMMListView::GetEntryWidgetFromItem(const UObject* Item) const
{
    // Otherwise null would match an entry whose own item is null.
    if (!Item) return nullptr;
    for (int32 Index = 0; Index < GetChildrenCount(); ++Index)
    {
        UWidget* Entry = GetChildAt(Index);
        // The cast gives null for children without the interface, which are skipped.
        const IUserObjectListEntry* Shown = dynamic_cast<const IUserObjectListEntry*>(Entry);
        // The first match wins: with children showing A, B, B, asking for B returns child 1.
        if (Shown && Shown->GetListItemObject() == Item) return Entry;
    }
    return nullptr;
}

void UMMListView::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UMMListView* This = static_cast<UMMListView*>(InThis);
    // By reference, so the collector works on the stored pointer itself, not a copy.
    for (TObjectPtr<UObject>& Item : This->ListItems) Collector.AddReferencedObject(Item);
    Collector.AddReferencedObject(This->SelectedItem);
    Super::AddReferencedObjects(InThis, Collector);
}
