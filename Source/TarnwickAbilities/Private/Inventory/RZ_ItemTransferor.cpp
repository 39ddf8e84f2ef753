/*
 * Moves items between inventory components through reliable server events. Each public method only
 * passes its arguments on under an event name, and the matching _Implementation runs as that
 * event's body. There the source is validated, MayUse checks the requesting player's access to the
 * inventories involved, and only then does the source component carry out the transfer.
 */
#include "Inventory/RZ_ItemTransferor.h"

#include "GameFramework/PlayerController.h"
#include "Inventory/RZ_InventoryComponent.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

// Each name registered here must equal the string its public method gives to ProcessEventWithArgs,
// since the event is looked up by that name.
IMPLEMENT_CLASS(URZ_ItemTransferor)
    .Event("TransferStacks", &ThisClass::TransferStacks_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Source", "Target"})
    .Event("TransferItem", &ThisClass::TransferItem_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"Source", "Targets", "SourceSlotIndex"})
    .Event("TransferItems", &ThisClass::TransferItems_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Source", "Targets"});

URZ_ItemTransferor::URZ_ItemTransferor()
{
    // Unreal routes a component's server events only when the component itself is replicated.
    SetIsReplicatedByDefault(true);
}

void URZ_ItemTransferor::TransferItem(URZ_InventoryComponent* Source, const TArray<URZ_InventoryComponent*>& Targets, int32 SourceSlotIndex)
{
    ProcessEventWithArgs(this, TEXT("TransferItem"), Source, Targets, SourceSlotIndex);
}

void URZ_ItemTransferor::TransferItems(URZ_InventoryComponent* Source, const TArray<URZ_InventoryComponent*>& Targets)
{
    ProcessEventWithArgs(this, TEXT("TransferItems"), Source, Targets);
}

void URZ_ItemTransferor::TransferStacks(URZ_InventoryComponent* Source, URZ_InventoryComponent* Target)
{
    ProcessEventWithArgs(this, TEXT("TransferStacks"), Source, Target);
}

// Source is dereferenced without a check, so callers must test IsValid(Source) first.
bool URZ_ItemTransferor::MayUse(const URZ_InventoryComponent* Source, const TArray<URZ_InventoryComponent*>& Targets) const
{
    const APlayerController* Requester = URZ_InventoryComponent::GetRemoteRequesterOf(this);
    if (!Requester) return true;
    if (!Source->CanBeUsedBy(Requester)) return false;
    for (const URZ_InventoryComponent* Target : Targets)
    {
        // Null targets are skipped, but one target the requester may not use refuses the whole
        // request: with three targets and the second refused, nothing moves.
        if (Target && !Target->CanBeUsedBy(Requester)) return false;
    }
    return true;
}

void URZ_ItemTransferor::TransferItem_Implementation(URZ_InventoryComponent* Source, const TArray<URZ_InventoryComponent*>& Targets,
                                                     int32 SourceSlotIndex)
{
    if (IsValid(Source) && MayUse(Source, Targets)) Source->Server_TransferItemByIndex_Implementation(Targets, SourceSlotIndex);
}

void URZ_ItemTransferor::TransferItems_Implementation(URZ_InventoryComponent* Source, const TArray<URZ_InventoryComponent*>& Targets)
{
    if (IsValid(Source) && MayUse(Source, Targets)) Source->Server_TransferAllItems_Implementation(Targets);
}

void URZ_ItemTransferor::TransferStacks_Implementation(URZ_InventoryComponent* Source, URZ_InventoryComponent* Target)
{
    // The lone target is validated here because MayUse would pass over a null one.
    if (IsValid(Source) && IsValid(Target) && MayUse(Source, {Target})) Source->Server_TransferExistingStacksOnly_Implementation(Target);
}
