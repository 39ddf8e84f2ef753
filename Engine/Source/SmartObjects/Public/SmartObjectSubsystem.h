#pragma once

#include "CoreMinimal.h"
#include "SmartObjectTypes.h"
#include "StructUtils/InstancedStruct.h"
#include "Subsystems/WorldSubsystem.h"

class USmartObjectComponent;
class USmartObjectDefinition;
struct FSmartObjectSlotEntranceLocationRequest;
struct FSmartObjectSlotEntranceLocationResult;

// The world's smart objects and the state of their slots. A registered component gets a handle and
// one runtime slot per slot of its definition. A free slot can be claimed (with user data naming who
// claimed it); only the claim's own handle frees it, and freeing forgets the user data. A game class
// deriving from this one replaces it in the worlds where that class is made.
class USmartObjectSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(USmartObjectSubsystem, UWorldSubsystem)

public:
    USmartObjectSubsystem() = default;

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    static USmartObjectSubsystem* GetCurrent(const UWorld* World);

    // The component's handle (the one it already has when registered before); none without a definition.
    FSmartObjectHandle RegisterSmartObject(USmartObjectComponent& Component);
    bool UnregisterSmartObject(FSmartObjectHandle Handle);
    bool IsSmartObjectRegistered(FSmartObjectHandle Handle) const { return Objects.Contains(Handle); }
    USmartObjectComponent* GetSmartObjectComponent(FSmartObjectHandle Handle) const;

    // The handles of the object's slots, in slot order; empty for an unknown object.
    void GetAllSlots(FSmartObjectHandle Handle, TArray<FSmartObjectSlotHandle>& OutSlots) const;
    ESmartObjectSlotState GetSlotState(FSmartObjectSlotHandle SlotHandle) const;
    // The slot's world transform; false for an unknown slot.
    bool GetSlotTransform(FSmartObjectSlotHandle SlotHandle, FTransform& OutTransform) const;

    // A claim of a free slot; an invalid handle for a slot that is not free or not known.
    FSmartObjectClaimHandle MarkSlotAsClaimed(FSmartObjectSlotHandle SlotHandle, ESmartObjectClaimPriority Priority, const FInstancedStruct& UserData);
    // The claimed slot becomes occupied; false unless the claim is the slot's current one.
    bool MarkSlotAsOccupied(const FSmartObjectClaimHandle& ClaimHandle);
    // Frees the slot of the slot's current claim; false for any other handle.
    bool MarkSlotAsFree(const FSmartObjectClaimHandle& ClaimHandle);
    // The user data of the slot's current claim; null when it is free.
    const FInstancedStruct* GetSlotUserData(FSmartObjectSlotHandle SlotHandle) const;

    // The first valid entrance of the slot for the request. This subsystem validates no entrances
    // (false); a game subsystem that does overrides it.
    virtual bool FindEntranceLocationForSlot(FSmartObjectSlotHandle SlotHandle, const FSmartObjectSlotEntranceLocationRequest& Request,
                                             FSmartObjectSlotEntranceLocationResult& OutResult) const;

private:
    struct FRuntimeSlot
    {
        ESmartObjectSlotState State = ESmartObjectSlotState::Free;
        uint64 ClaimUserID = 0;
        ESmartObjectClaimPriority Priority = ESmartObjectClaimPriority::None;
        FInstancedStruct UserData;
    };
    struct FRuntimeObject
    {
        TWeakObjectPtr<USmartObjectComponent> Component;
        TArray<FRuntimeSlot> Slots;
    };

    const FRuntimeSlot* FindSlot(FSmartObjectSlotHandle SlotHandle) const;
    FRuntimeSlot* FindClaimedSlot(const FSmartObjectClaimHandle& ClaimHandle);

    TMap<FSmartObjectHandle, FRuntimeObject> Objects;
    uint64 NextObjectID = 1;
    uint64 NextUserID = 1;
};
