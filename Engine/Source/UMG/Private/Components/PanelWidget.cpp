/*
 * Registers the panel classes for reflection and keeps the two-way link between a panel and its
 * children. A panel owns an ordered array of slots; each slot points to its panel and its content,
 * and the content points back to the slot. Adding, removing and clearing update both sides
 * together, since a widget finds its parent through its slot and a panel finds a child by
 * searching its slots.
 */
#include "Components/PanelWidget.h"

#include "Components/CanvasPanel.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UPanelSlot)
    .Property("Parent", &ThisClass::Parent, CPF_Transient)
    .Property("Content", &ThisClass::Content, CPF_Transient);

IMPLEMENT_CLASS(UPanelWidget)
    .Property("Slots", &ThisClass::Slots, CPF_Transient)
    .Function("AddChild", &ThisClass::AddChild, FUNC_BlueprintCallable, {"Content"})
    .Function("RemoveChild", &ThisClass::RemoveChild, FUNC_BlueprintCallable, {"Content"})
    .Function("GetChildrenCount", &ThisClass::GetChildrenCount, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetChildAt", &ThisClass::GetChildAt, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Index"})
    .Function("ClearChildren", &ThisClass::ClearChildren, FUNC_BlueprintCallable);

IMPLEMENT_CLASS(UCanvasPanelSlot);
IMPLEMENT_CLASS(UCanvasPanel)
    .Function("AddChildToCanvas", &ThisClass::AddChildToCanvas, FUNC_BlueprintCallable, {"Content"});

void UPanelWidget::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UPanelWidget* This = static_cast<UPanelWidget*>(InThis);
    for (TObjectPtr<UPanelSlot>& Slot : This->Slots) Collector.AddReferencedObject(Slot, This);
    Super::AddReferencedObjects(InThis, Collector);
}

UPanelSlot* UPanelWidget::AddChild(UWidget* Content)
{
    if (!Content) return nullptr;
    // Leaving the old panel first keeps a widget in one slot at a time. Re-adding a child moves it
    // to the end: A, B, C becomes B, C, A.
    Content->RemoveFromParent();
    // The virtual GetSlotClass picks the type, so a canvas gets the UCanvasPanelSlot that
    // AddChildToCanvas casts to.
    UPanelSlot* NewSlot = NewObject<UPanelSlot>(this, GetSlotClass());
    NewSlot->Parent = this;
    NewSlot->Content = Content;
    Content->Slot = NewSlot;
    Slots.Add(NewSlot);
    OnSlotAdded(NewSlot);
    return NewSlot;
}

bool UPanelWidget::RemoveChild(UWidget* Content)
{
    const int32 Index = GetChildIndex(Content);
    if (Index == INDEX_NONE) return false;
    UPanelSlot* Removed = Slots[Index].Get();
    // The hook runs while the slot is still in the array and linked to its content.
    OnSlotRemoved(Removed);
    Slots.RemoveAt(Index);
    Content->Slot = nullptr;
    return true;
}

UWidget* UPanelWidget::GetChildAt(int32 Index) const
{
    return Slots.IsValidIndex(Index) && Slots[Index] ? Slots[Index]->Content.Get() : nullptr;
}

int32 UPanelWidget::GetChildIndex(const UWidget* Content) const
{
    // Without this check, null would match a slot whose Content is null, and RemoveChild would
    // then dereference it.
    if (!Content) return INDEX_NONE;
    for (int32 Index = 0; Index < Slots.Num(); ++Index)
    {
        if (Slots[Index] && Slots[Index]->Content == Content) return Index;
    }
    return INDEX_NONE;
}

void UPanelWidget::ClearChildren()
{
    // The slots go one by one, so a panel that follows its slots hears each.
    const TArray<TObjectPtr<UPanelSlot>> Removed = MoveTemp(Slots);
    // Unlike in RemoveChild, the array is already empty when the hooks run.
    Slots.Reset();
    for (const TObjectPtr<UPanelSlot>& Each : Removed)
    {
        if (!Each) continue;
        OnSlotRemoved(Each.Get());
        if (Each->Content) Each->Content->Slot = nullptr;
    }
}
