#pragma once

#include "Inventory/RZ_InventoryComponent.h"
#include "UObject/WeakObjectPtrTemplates.h"

// An inventory, an item instance in it and a stack count, as ability target data.
struct FRZ_InventoryItemTargetData
{
    DECLARE_STRUCT(FRZ_InventoryItemTargetData)

    TObjectPtr<URZ_InventoryComponent> TargetedInventory;
    TObjectPtr<URZ_InventoryItemInstance> TargetedInstance;
    int32 TargetedStackCount = 0;
};

// The one-cell inventory holding what a player drags between inventories. Starting a drag moves a
// count out of a source cell into this cell (the instance with it); dropping places, merges or swaps
// it into a target; cancelling puts it back. Every move runs on the server, and what a drop or a
// cancel cannot place stays dragged.
class URZ_DragDropInstigator : public URZ_InventoryComponent
{
    DECLARE_CLASS(URZ_DragDropInstigator, URZ_InventoryComponent)

public:
    URZ_DragDropInstigator();

    // What is still dragged when the instigator goes (its player leaves) goes back to its source.
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    void ServerStartDragDrop(URZ_InventoryComponent* InLastInventory, const TArray<int32>& InLastSlotIndices, int32 InStackCount);
    void ServerCancelDragDrop();
    void DropItemCount(URZ_InventoryComponent* TargetInventory, int32 TargetSlotIndex, int32 Count);
    void DropAll(URZ_InventoryComponent* TargetInventory, int32 TargetSlotIndex);

    virtual void DropAll_Implementation(URZ_InventoryComponent* TargetInventory, int32 TargetSlotIndex);
    virtual void DropItemCount_Implementation(URZ_InventoryComponent* TargetInventory, int32 TargetSlotIndex, int32 Count);
    virtual void ServerCancelDragDrop_Implementation();
    virtual void ServerStartDragDrop_Implementation(URZ_InventoryComponent* InLastInventory, const TArray<int32>& InLastSlotIndices, int32 InStackCount);

    URZ_InventoryItemInstance* GetDraggedItemInstance() const;
    TOptional<FRZ_InventoryItemTargetData> GetDraggedItemTargetData() const;
    bool IsValidDropTarget(URZ_InventoryComponent* TargetInventory, int32 TargetSlotIndex) const;
    // Empties the dragged cell: the dragged items are removed.
    void InvalidateDragDrop();

    URZ_InventoryComponent* GetLastInventory() const { return LastInventory.Get(); }
    const TArray<int32>& GetLastSlotIndices() const { return LastSlotIndices; }

private:
    FRZ_InventoryEntry DraggedEntry() const { return GetEntryByIndex(0); }
    static int32 TopLeftIn(const URZ_InventoryComponent& Inventory, int32 Index) { return Inventory.ResolveTopLeft(Index); }
    static bool CanPlace(const FRZ_InventoryEntry& Entry, int32 Index, const URZ_InventoryComponent& Target);
    // Places up to Entry's count at Index of Target and takes what went from the dragged cell.
    int32 Place(const FRZ_InventoryEntry& Entry, int32 Index, URZ_InventoryComponent& Target);
    static bool CanSwap(const FRZ_InventoryEntry& Entry, int32 Index, const URZ_InventoryComponent& Target, const URZ_InventoryComponent& Source,
                        int32 SourceIndex);
    void Swap(const FRZ_InventoryEntry& Entry, int32 Index, URZ_InventoryComponent& Target, URZ_InventoryComponent& Source, int32 SourceIndex);
    // The dragged entry with Count items, holding the dragged instance when all of it goes and a copy otherwise.
    FRZ_InventoryEntry Portion(int32 Count, const URZ_InventoryComponent& Target) const;

    TWeakObjectPtr<URZ_InventoryComponent> LastInventory;
    TArray<int32> LastSlotIndices;
};
