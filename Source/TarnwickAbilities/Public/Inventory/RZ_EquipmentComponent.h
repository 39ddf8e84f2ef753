#pragma once

#include "Inventory/RZ_InventoryComponent.h"

// One equipment slot: a rectangle of cells and the item tags it accepts.
struct FRZ_EquipmentSlot
{
    DECLARE_STRUCT(FRZ_EquipmentSlot)

    FIntPoint Size = FIntPoint(1, 1);
    FGameplayTagContainer SlotTags;
};

DECLARE_MULTICAST_DELEGATE_TwoParams(FRZ_OnEquipmentChanged, const FGameplayTagContainer&, const FRZ_InventoryEntry&);

// A column of equipment slots, top to bottom in the order of EquipmentSlots, each starting in
// column 0. An item sits in the top-left cell of a slot whose tags its definition carries; a slot
// holds at most one stack of at most the item's maximum stack size.
class URZ_EquipmentComponent : public URZ_InventoryComponent
{
    DECLARE_CLASS(URZ_EquipmentComponent, URZ_InventoryComponent)

public:
    URZ_EquipmentComponent();

    void BeginPlay() override;
    bool AddItemDefinition(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 StackCount) override;
    int32 AddItemDefinitionUpTo(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 StackCount) override;
    bool IsTypeEverAllowedAtInventoryIndex(int32 StartIndex, TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const override;
    int32 FindStartIndex(TSubclassOf<URZ_InventoryItemDefinition> Item, int32 ItemStackToAdd) const override;

    bool GetEquipmentByIndex(int32 Index, FRZ_InventoryEntry& OutEntry) const;
    bool GetEquipmentBySlotTag(FGameplayTag Tag, FRZ_InventoryEntry& OutEntry) const;
    bool GetEquipmentSlotBySlotTag(FGameplayTag Tag, FRZ_EquipmentSlot& OutSlot) const;
    bool GetEquipmentSlotIndicesByIndex(int32 Index, TArray<int32>& OutIndices) const;
    bool GetEquipmentSlotIndicesBySlotTag(FGameplayTag Tag, TArray<int32>& OutIndices) const;
    void GetAllEquipment(TArray<FRZ_InventoryEntry>& OutEntries) const;
    static FIntPoint MainSlotSize() { return FIntPoint(1, 1); }
    static FIntPoint SmallSlotSize() { return FIntPoint(1, 1); }
    static FIntPoint SmallHorizontalSlotSize() { return FIntPoint(1, 1); }
    static FIntPoint SmallVerticalSlotSize() { return FIntPoint(1, 1); }
    FRZ_OnEquipmentChanged& OnEquipmentChangedEvent() { return OnEquipmentChanged; }
    void OnInventoryIndicesChanges(URZ_InventoryComponent* InventoryComponent, const TArray<int32>& ChangedIndices);

    // The top-left cell index of slot SlotIndex (-1 for no slot).
    int32 GetSlotTopLeftIndex(int32 SlotIndex) const;

    TArray<FRZ_EquipmentSlot> EquipmentSlots;
    FRZ_OnEquipmentChanged OnEquipmentChanged;

private:
    void BuildSlots();
    bool SlotAccepts(int32 SlotIndex, TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const;
    int32 AddToSlots(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 StackCount, TArray<FAddStep>* Steps);
    bool bListening = false;
};
