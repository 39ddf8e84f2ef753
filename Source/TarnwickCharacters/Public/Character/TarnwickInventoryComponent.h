#pragma once

#include "Character/RZ_CharacterActorComponent.h"
#include "Engine/DataAsset.h"

// One entry of the item-count inventory.
struct FInventoryItem
{
    DECLARE_STRUCT(FInventoryItem)

    FInventoryItem() = default;
    FInventoryItem(const FPrimaryAssetId& InId, int32 InAmount) : ItemAssetId(InId), Amount(InAmount) {}

    FPrimaryAssetId ItemAssetId;
    int32 Amount = 0;

    friend bool operator==(const FInventoryItem& A, const FInventoryItem& B) { return A.ItemAssetId == B.ItemAssetId && A.Amount == B.Amount; }
};

DECLARE_MULTICAST_DELEGATE(FTarnwickInventoryUpdated);

// An inventory of item counts by asset id, replicated from the server. Only the server's gameplay
// changes it: the changes do nothing without authority, and no client may ask for them.
class UTarnwickInventoryComponent : public URZ_CharacterActorComponent
{
    DECLARE_CLASS(UTarnwickInventoryComponent, URZ_CharacterActorComponent)

public:
    UTarnwickInventoryComponent();

    void AddInventoryItem(const FPrimaryAssetId& NewItemId, int32 AddedAmount);
    void RemoveInventoryItem(const FPrimaryAssetId& ItemIdToRemove, int32 AmountToRemove);
    void RemoveAllItemsOfId(const FPrimaryAssetId& ItemIdToRemove);
    // The same on the server, for the server's own callers (no remote calls: a client cannot ask).
    void ServerAddInventoryItem(const FPrimaryAssetId& NewItemId, int32 AddedAmount) { AddInventoryItem(NewItemId, AddedAmount); }
    void ServerRemoveInventoryItem(const FPrimaryAssetId& ItemIdToRemove, int32 AmountToRemove) { RemoveInventoryItem(ItemIdToRemove, AmountToRemove); }
    void ServerRemoveAllItemsOfId(const FPrimaryAssetId& ItemIdToRemove) { RemoveAllItemsOfId(ItemIdToRemove); }

    int32 GetItemCount(const FPrimaryAssetId& ItemId) const;
    bool HasItem(const FPrimaryAssetId& ItemId) const;
    bool HasItemCount(const FPrimaryAssetId& ItemId, int32 Count) const { return GetItemCount(ItemId) >= Count; }
    TArray<FInventoryItem> GetInventoryItems() const { return InventoryItems; }
    void SetInventoryItems(const TArray<FInventoryItem>& NewItems) { InventoryItems = NewItems; }

    void OnRep_InventoryItems() { InventoryUpdatedDelegate.Broadcast(); }

    FTarnwickInventoryUpdated InventoryUpdatedDelegate;
    TArray<FInventoryItem> InventoryItems;

private:
    bool HasOwnerAuthority() const;
};

// A component whose behaviour scripts give; it never ticks.
class UTarnwickAttackReceiverComponent : public URZ_ActorComponent
{
    DECLARE_CLASS(UTarnwickAttackReceiverComponent, URZ_ActorComponent)

public:
    UTarnwickAttackReceiverComponent();
};
