#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Math/IntPoint.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "Templates/SubclassOf.h"

class URZ_InventoryComponent;
class URZ_InventoryItemDefinition;
class URZ_InventoryItemInstance;

// One cell of an inventory grid. Every cell of an item's footprint holds the same instance, count
// and top-left index.
struct FRZ_InventoryEntry : public FFastArraySerializerItem
{
    DECLARE_STRUCT(FRZ_InventoryEntry)

    TObjectPtr<URZ_InventoryItemInstance> Instance;
    int32 StackCount = 0;
    // Restricts which items may start in this cell (equipment slots).
    FGameplayTagContainer SlotTags;
    // The top-left cell of the item covering this cell, or -1. Kept on the server only.
    int32 TopLeftIndex = INDEX_NONE;

    // A valid instance and at least one item.
    bool IsOccupied() const;
    // A copy without the list's replication identity.
    FRZ_InventoryEntry MakeCopy() const;
};

// The cells of an inventory, replicated item by item.
struct FRZ_InventoryList : public FFastArraySerializer
{
    DECLARE_STRUCT(FRZ_InventoryList)

    TArray<FRZ_InventoryEntry> Entries;
    URZ_InventoryComponent* OwnerComponent = nullptr;

    void PreReplicatedRemove(const TArrayView<int32>& RemovedIndices, int32 FinalSize);
    void PostReplicatedAdd(const TArrayView<int32>& AddedIndices, int32 FinalSize);
    void PostReplicatedChange(const TArrayView<int32>& ChangedIndices, int32 FinalSize);

    bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
    {
        return FFastArraySerializer::FastArrayDeltaSerialize<FRZ_InventoryEntry, FRZ_InventoryList>(Entries, Parms, *this);
    }
};

// An item given to an inventory when play begins.
struct FRZ_DefaultInventoryItem
{
    DECLARE_STRUCT(FRZ_DefaultInventoryItem)

    TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition;
    int32 StackCount = 0;
};

// One item as listed by GetItems: its top-left cell, where that is, and the cells it covers.
struct FRZ_PopulatedInventorySlot
{
    DECLARE_STRUCT(FRZ_PopulatedInventorySlot)

    FRZ_InventoryEntry Entry;
    FIntPoint StartSlot = FIntPoint(0, 0);
    TArray<int32> SlotIndices;
};
