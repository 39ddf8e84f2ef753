/*
 * Keeps the run-time state of a world's smart objects and lets users claim their slots.
 * Registering a component creates an entry in Objects with one run-time slot for each slot of its
 * definition. A slot then goes from free to claimed, may become occupied, and returns to free, and
 * the claim handle given out at the first step is the key to the later ones. Disabling a slot or
 * unregistering its object ends a claim from outside and reports this through the callback bound
 * to it.
 */
#include "SmartObjectSubsystem.h"

#include "Engine/World.h"
#include "SmartObjectComponent.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/Class.h"

IMPLEMENT_CLASS(USmartObjectSubsystem);

// The base class gives way as soon as a concrete subclass exists, so a world does not get both.
// Abstract subclasses don't count, since they can't be created in its place, and a subclass skips
// the search altogether.
bool USmartObjectSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    if (!Super::ShouldCreateSubsystem(Outer)) return false;
    if (GetClass() != USmartObjectSubsystem::StaticClass()) return true;
    TArray<UClass*> Derived;
    GetDerivedClasses(USmartObjectSubsystem::StaticClass(), Derived, true);
    for (const UClass* Class : Derived)
    {
        if (!Class->HasAnyClassFlags(CLASS_Abstract)) return false;
    }
    return true;
}

USmartObjectSubsystem* USmartObjectSubsystem::GetCurrent(const UWorld* World)
{
    return World ? World->GetSubsystem<USmartObjectSubsystem>() : nullptr;
}

FSmartObjectHandle USmartObjectSubsystem::RegisterSmartObject(USmartObjectComponent& Component)
{
    const USmartObjectDefinition* Definition = Component.GetDefinition();
    if (!IsValid(Definition)) return FSmartObjectHandle();
    // Asks Objects rather than the handle's own validity, so a handle that this subsystem doesn't
    // know leads to a new registration instead of being returned.
    if (const FSmartObjectHandle Existing = Component.GetRegisteredHandle(); Objects.Contains(Existing)) return Existing;
    const FSmartObjectHandle Handle{NextObjectID++};
    FRuntimeObject& Object = Objects.Add(Handle);
    Object.Component = &Component;
    // The slot count is fixed here. If the definition's array changes later, the run-time slots
    // don't follow, which is why GetBehaviorDefinition checks the index against the definition
    // again.
    Object.Slots.SetNum(Definition->Slots.Num());
    Component.SetRegisteredHandle(Handle);
    return Handle;
}

// Handle is taken by value, and that matters: EndPlay passes the component's RegisteredHandle,
// which is reset below while Handle is still needed.
bool USmartObjectSubsystem::UnregisterSmartObject(FSmartObjectHandle Handle)
{
    FRuntimeObject* Object = Objects.Find(Handle);
    if (!Object) return false;
    if (USmartObjectComponent* Component = Object->Component.Get()) Component->SetRegisteredHandle(FSmartObjectHandle());
    // The entry is moved out and removed before the callbacks run. A callback thus finds the
    // object gone, with GetSlotState giving Invalid, and may change Objects without disturbing
    // this loop. The Object pointer must not be used after the removal.
    FRuntimeObject Removed = MoveTemp(*Object);
    Objects.Remove(Handle);
    for (int32 Index = 0; Index < Removed.Slots.Num(); ++Index) NotifyInvalidated(Handle, Index, Removed.Slots[Index], ESmartObjectSlotState::Invalid);
    return true;
}

USmartObjectComponent* USmartObjectSubsystem::GetSmartObjectComponent(FSmartObjectHandle Handle) const
{
    const FRuntimeObject* Object = Objects.Find(Handle);
    return Object ? Object->Component.Get() : nullptr;
}

// Lists slots in every state, claimed and disabled ones included. OutSlots is cleared first, so an
// unknown handle leaves it empty.
void USmartObjectSubsystem::GetAllSlots(FSmartObjectHandle Handle, TArray<FSmartObjectSlotHandle>& OutSlots) const
{
    OutSlots.Reset();
    const FRuntimeObject* Object = Objects.Find(Handle);
    if (!Object) return;
    for (int32 Index = 0; Index < Object->Slots.Num(); ++Index) OutSlots.Add(FSmartObjectSlotHandle{Handle, Index});
}

const USmartObjectSubsystem::FRuntimeSlot* USmartObjectSubsystem::FindSlot(FSmartObjectSlotHandle SlotHandle) const
{
    const FRuntimeObject* Object = Objects.Find(SlotHandle.SmartObjectHandle);
    return Object && Object->Slots.IsValidIndex(SlotHandle.SlotIndex) ? &Object->Slots[SlotHandle.SlotIndex] : nullptr;
}

// Resolves a claim handle to its slot, or to null once the claim has ended. The user ID is what
// exposes an old handle: if claim 7 is freed and the slot is claimed again as 8, the handle with 7
// no longer matches.
USmartObjectSubsystem::FRuntimeSlot* USmartObjectSubsystem::FindClaimedSlot(const FSmartObjectClaimHandle& ClaimHandle)
{
    // The object handle is stored twice in a claim, directly and inside the slot handle, and the
    // two must agree.
    if (!ClaimHandle.IsValid() || !(ClaimHandle.SlotHandle.SmartObjectHandle == ClaimHandle.SmartObjectHandle)) return nullptr;
    FRuntimeSlot* Slot = const_cast<FRuntimeSlot*>(FindSlot(ClaimHandle.SlotHandle));
    return Slot && Slot->State != ESmartObjectSlotState::Free && Slot->ClaimUserID == ClaimHandle.UserID ? Slot : nullptr;
}

ESmartObjectSlotState USmartObjectSubsystem::GetSlotState(FSmartObjectSlotHandle SlotHandle) const
{
    const FRuntimeSlot* Slot = FindSlot(SlotHandle);
    return Slot ? Slot->State : ESmartObjectSlotState::Invalid;
}

// OutTransform is left untouched when this returns false.
bool USmartObjectSubsystem::GetSlotTransform(FSmartObjectSlotHandle SlotHandle, FTransform& OutTransform) const
{
    if (!FindSlot(SlotHandle)) return false;
    const USmartObjectComponent* Component = GetSmartObjectComponent(SlotHandle.SmartObjectHandle);
    if (!Component) return false;
    OutTransform = Component->GetSlotTransform(SlotHandle.SlotIndex);
    return true;
}

// Only a free slot can be claimed. Priority is stored but not compared, so a higher one doesn't
// displace a current claim.
FSmartObjectClaimHandle USmartObjectSubsystem::MarkSlotAsClaimed(FSmartObjectSlotHandle SlotHandle, ESmartObjectClaimPriority Priority,
                                                                 const FInstancedStruct& UserData)
{
    FRuntimeSlot* Slot = const_cast<FRuntimeSlot*>(FindSlot(SlotHandle));
    if (!Slot || Slot->State != ESmartObjectSlotState::Free) return FSmartObjectClaimHandle();
    Slot->State = ESmartObjectSlotState::Claimed;
    Slot->ClaimUserID = NextUserID++;
    Slot->Priority = Priority;
    Slot->UserData = UserData;
    return FSmartObjectClaimHandle{SlotHandle.SmartObjectHandle, SlotHandle, Slot->ClaimUserID};
}

// Also succeeds on a slot that is already occupied. The user ID stays the same, so the same handle
// later frees the slot.
bool USmartObjectSubsystem::MarkSlotAsOccupied(const FSmartObjectClaimHandle& ClaimHandle)
{
    FRuntimeSlot* Slot = FindClaimedSlot(ClaimHandle);
    if (!Slot) return false;
    Slot->State = ESmartObjectSlotState::Occupied;
    return true;
}

// Resets the whole slot, dropping user ID, user data and callback. The callback is not run, since
// the holder ends the claim itself. Data added with AddSlotData is kept apart from the slot and
// stays.
bool USmartObjectSubsystem::MarkSlotAsFree(const FSmartObjectClaimHandle& ClaimHandle)
{
    FRuntimeSlot* Slot = FindClaimedSlot(ClaimHandle);
    if (!Slot) return false;
    *Slot = FRuntimeSlot();
    return true;
}

USmartObjectBehaviorDefinition* USmartObjectSubsystem::GetBehaviorDefinition(const FSmartObjectClaimHandle& ClaimHandle,
                                                                             TSubclassOf<USmartObjectBehaviorDefinition> Class) const
{
    // The cast is needed because FindClaimedSlot is not const; the slot is only tested here, not
    // changed.
    if (!const_cast<USmartObjectSubsystem*>(this)->FindClaimedSlot(ClaimHandle) || !Class) return nullptr;
    const USmartObjectComponent* Component = GetSmartObjectComponent(ClaimHandle.SmartObjectHandle);
    const USmartObjectDefinition* Definition = Component ? Component->GetDefinition() : nullptr;
    if (!Definition || !Definition->Slots.IsValidIndex(ClaimHandle.SlotHandle.SlotIndex)) return nullptr;
    // The first match in the definition's order wins, and a subclass of Class counts as a match.
    for (USmartObjectBehaviorDefinition* Behavior : Definition->Slots[ClaimHandle.SlotHandle.SlotIndex].BehaviorDefinitions)
    {
        if (IsValid(Behavior) && Behavior->IsA(Class.Get())) return Behavior;
    }
    return nullptr;
}

void* USmartObjectSubsystem::FindSlotData(FSmartObjectSlotHandle SlotHandle, const UScriptStruct* Struct)
{
    FRuntimeObject* Object = Objects.Find(SlotHandle.SmartObjectHandle);
    // SlotData stays empty until the first AddSlotData, so a valid slot index can still be out of
    // range here.
    if (!Object || !Object->SlotData.IsValidIndex(SlotHandle.SlotIndex)) return nullptr;
    for (FInstancedStruct& Data : Object->SlotData[SlotHandle.SlotIndex])
    {
        // Entries are tried in the order they were added, so an earlier entry of a derived type
        // hides a later one of exactly Struct.
        if (Data.GetScriptStruct() && Data.GetScriptStruct()->IsChildOf(Struct)) return Data.GetMutableMemory();
    }
    return nullptr;
}

bool USmartObjectSubsystem::AddSlotData(FSmartObjectSlotHandle SlotHandle, const FInstancedStruct& Data)
{
    FRuntimeObject* Object = Objects.Find(SlotHandle.SmartObjectHandle);
    if (!Object || !Object->Slots.IsValidIndex(SlotHandle.SlotIndex)) return false;
    // Sized on first use, for all slots at once, so that slot indices apply to SlotData as well.
    if (Object->SlotData.Num() < Object->Slots.Num()) Object->SlotData.SetNum(Object->Slots.Num());
    Object->SlotData[SlotHandle.SlotIndex].Add(Data);
    return true;
}

// Mutation runs before this returns, and not at all for an unknown slot.
bool USmartObjectSubsystem::MutateSlotData(FSmartObjectSlotHandle SlotHandle, TFunctionRef<void(const FSmartObjectSlotView&)> Mutation)
{
    if (!FindSlot(SlotHandle)) return false;
    Mutation(FSmartObjectSlotView(*this, SlotHandle));
    return true;
}

void FSmartObjectSlotView::AddStateData(const FInstancedStruct& Data) const
{
    Subsystem.AddSlotData(SlotHandle, Data);
}

// A claim has one callback; registering again replaces the earlier one.
bool USmartObjectSubsystem::RegisterSlotInvalidationCallback(const FSmartObjectClaimHandle& ClaimHandle, const FOnSlotInvalidated& Callback)
{
    FRuntimeSlot* Slot = FindClaimedSlot(ClaimHandle);
    if (!Slot) return false;
    Slot->OnInvalidated = Callback;
    return true;
}

void USmartObjectSubsystem::UnregisterSlotInvalidationCallback(const FSmartObjectClaimHandle& ClaimHandle)
{
    if (FRuntimeSlot* Slot = FindClaimedSlot(ClaimHandle)) Slot->OnInvalidated.Unbind();
}

bool USmartObjectSubsystem::SetSlotEnabled(FSmartObjectSlotHandle SlotHandle, bool bEnabled)
{
    FRuntimeSlot* Slot = const_cast<FRuntimeSlot*>(FindSlot(SlotHandle));
    if (!Slot) return false;
    if (bEnabled)
    {
        // Only a disabled slot changes. Enabling a claimed or occupied one leaves its claim
        // intact.
        if (Slot->State == ESmartObjectSlotState::Disabled) Slot->State = ESmartObjectSlotState::Free;
        return true;
    }
    if (Slot->State == ESmartObjectSlotState::Disabled) return true;
    // Ended keeps the user ID and callback that the reset wipes. The slot is already Disabled when
    // the callback runs, and the old claim handle no longer resolves, even after the slot is
    // enabled again.
    FRuntimeSlot Ended = MoveTemp(*Slot);
    *Slot = FRuntimeSlot();
    Slot->State = ESmartObjectSlotState::Disabled;
    NotifyInvalidated(SlotHandle.SmartObjectHandle, SlotHandle.SlotIndex, Ended, ESmartObjectSlotState::Disabled);
    return true;
}

// Both callers pass a slot they have moved into a local, so the callback can change the subsystem
// without affecting Slot. A user ID of 0 means that there was no claim to report.
void USmartObjectSubsystem::NotifyInvalidated(FSmartObjectHandle Handle, int32 SlotIndex, FRuntimeSlot& Slot, ESmartObjectSlotState Reason)
{
    if (Slot.ClaimUserID == 0 || !Slot.OnInvalidated.IsBound()) return;
    const FSmartObjectClaimHandle Claim{Handle, FSmartObjectSlotHandle{Handle, SlotIndex}, Slot.ClaimUserID};
    // Copied and unbound before the call, so the callback runs at most once for a claim.
    const FOnSlotInvalidated Callback = Slot.OnInvalidated;
    Slot.OnInvalidated.Unbind();
    Callback.ExecuteIfBound(Claim, Reason);
}

// The pointer refers to the slot's own storage: freeing or disabling the slot overwrites what it
// shows, and unregistering the object invalidates it.
const FInstancedStruct* USmartObjectSubsystem::GetSlotUserData(FSmartObjectSlotHandle SlotHandle) const
{
    const FRuntimeSlot* Slot = FindSlot(SlotHandle);
    return Slot && Slot->State != ESmartObjectSlotState::Free ? &Slot->UserData : nullptr;
}

bool USmartObjectSubsystem::FindEntranceLocationForSlot(FSmartObjectSlotHandle /*SlotHandle*/, const FSmartObjectSlotEntranceLocationRequest& /*Request*/,
                                                        FSmartObjectSlotEntranceLocationResult& /*OutResult*/) const
{
    return false;
}
