#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "SmartObjectTypes.h"
#include "Templates/SubclassOf.h"
#include "StructUtils/InstancedStruct.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"

class USmartObjectBehaviorDefinition;
class USmartObjectComponent;
class USmartObjectDefinition;
struct FSmartObjectSlotEntranceLocationRequest;
struct FSmartObjectSlotEntranceLocationResult;

class USmartObjectSubsystem;

// One known slot as a slot-data mutation sees it: its handle and the data kept on it.
class FSmartObjectSlotView
{
public:
    FSmartObjectSlotView(USmartObjectSubsystem& InSubsystem, FSmartObjectSlotHandle InSlotHandle) : Subsystem(InSubsystem), SlotHandle(InSlotHandle) {}

    FSmartObjectSlotHandle GetSlotHandle() const { return SlotHandle; }
    // The slot's first data item of type T or of a type derived from it; null when it has none.
    template <typename T>
    T* GetMutableStateDataPtr() const;
    // Adds an item of data to the slot.
    void AddStateData(const FInstancedStruct& Data) const;

private:
    USmartObjectSubsystem& Subsystem;
    FSmartObjectSlotHandle SlotHandle;
};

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

    // Whether the object is registered (its slots can be used).
    bool IsSmartObjectValid(FSmartObjectHandle Handle) const { return IsSmartObjectRegistered(Handle); }
    // The first behaviour of the claimed slot that is a Class; null for a claim that is not current.
    USmartObjectBehaviorDefinition* GetBehaviorDefinition(const FSmartObjectClaimHandle& ClaimHandle,
                                                          TSubclassOf<USmartObjectBehaviorDefinition> Class) const;
    // Data kept on a slot beside its claims (it outlives them): the first item of type T, or null.
    template <typename T>
    T* GetMutableSlotData(FSmartObjectSlotHandle SlotHandle)
    {
        return static_cast<T*>(FindSlotData(SlotHandle, ::StaticStruct<T>()));
    }
    // Adds an item of data to a known slot; false for a slot it does not know.
    bool AddSlotData(FSmartObjectSlotHandle SlotHandle, const FInstancedStruct& Data);
    // Runs Mutation with the view of a known slot; false (Mutation not run) for a slot it does not know.
    bool MutateSlotData(FSmartObjectSlotHandle SlotHandle, TFunctionRef<void(const FSmartObjectSlotView&)> Mutation);

    // Told when the claim's slot goes away (its object unregistered: Invalid) or is disabled (Disabled).
    DECLARE_DELEGATE_TwoParams(FOnSlotInvalidated, const FSmartObjectClaimHandle&, ESmartObjectSlotState);
    // For the slot's current claim only; false otherwise. A new claim of the slot starts without one.
    bool RegisterSlotInvalidationCallback(const FSmartObjectClaimHandle& ClaimHandle, const FOnSlotInvalidated& Callback);
    void UnregisterSlotInvalidationCallback(const FSmartObjectClaimHandle& ClaimHandle);
    // Disables (ending its claim, whose callback is told) or enables a known slot; false for another.
    bool SetSlotEnabled(FSmartObjectSlotHandle SlotHandle, bool bEnabled);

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
        FOnSlotInvalidated OnInvalidated;
    };
    struct FRuntimeObject
    {
        TWeakObjectPtr<USmartObjectComponent> Component;
        TArray<FRuntimeSlot> Slots;
        // Slot data by slot index, kept across claims.
        TArray<TArray<FInstancedStruct>> SlotData;
    };

    void* FindSlotData(FSmartObjectSlotHandle SlotHandle, const UScriptStruct* Struct);
    void NotifyInvalidated(FSmartObjectHandle Handle, int32 SlotIndex, FRuntimeSlot& Slot, ESmartObjectSlotState Reason);

    const FRuntimeSlot* FindSlot(FSmartObjectSlotHandle SlotHandle) const;
    FRuntimeSlot* FindClaimedSlot(const FSmartObjectClaimHandle& ClaimHandle);

    TMap<FSmartObjectHandle, FRuntimeObject> Objects;
    uint64 NextObjectID = 1;
    uint64 NextUserID = 1;
};

template <typename T>
T* FSmartObjectSlotView::GetMutableStateDataPtr() const
{
    return Subsystem.GetMutableSlotData<T>(SlotHandle);
}
