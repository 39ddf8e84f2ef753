#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"

class URZ_InventoryComponent;

// Lets a player's connection ask the server to move items between inventories on actors it does
// not own (containers, other characters). Each call is refused unless the player may use every
// inventory it names (URZ_InventoryComponent::CanBeUsedBy).
class URZ_ItemTransferor : public UActorComponent
{
    DECLARE_CLASS(URZ_ItemTransferor, UActorComponent)

public:
    URZ_ItemTransferor();

    void TransferItem(URZ_InventoryComponent* Source, const TArray<URZ_InventoryComponent*>& Targets, int32 SourceSlotIndex);
    void TransferItems(URZ_InventoryComponent* Source, const TArray<URZ_InventoryComponent*>& Targets);
    void TransferStacks(URZ_InventoryComponent* Source, URZ_InventoryComponent* Target);

    virtual void TransferStacks_Implementation(URZ_InventoryComponent* Source, URZ_InventoryComponent* Target);
    virtual void TransferItem_Implementation(URZ_InventoryComponent* Source, const TArray<URZ_InventoryComponent*>& Targets, int32 SourceSlotIndex);
    virtual void TransferItems_Implementation(URZ_InventoryComponent* Source, const TArray<URZ_InventoryComponent*>& Targets);

private:
    bool MayUse(const URZ_InventoryComponent* Source, const TArray<URZ_InventoryComponent*>& Targets) const;
};
