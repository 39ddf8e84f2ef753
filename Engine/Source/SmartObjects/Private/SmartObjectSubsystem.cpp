#include "SmartObjectSubsystem.h"

#include "Engine/World.h"
#include "SmartObjectComponent.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/Class.h"

IMPLEMENT_CLASS(USmartObjectSubsystem);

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
    if (const FSmartObjectHandle Existing = Component.GetRegisteredHandle(); Objects.Contains(Existing)) return Existing;
    const FSmartObjectHandle Handle{NextObjectID++};
    FRuntimeObject& Object = Objects.Add(Handle);
    Object.Component = &Component;
    Object.Slots.SetNum(Definition->Slots.Num());
    Component.SetRegisteredHandle(Handle);
    return Handle;
}

bool USmartObjectSubsystem::UnregisterSmartObject(FSmartObjectHandle Handle)
{
    const FRuntimeObject* Object = Objects.Find(Handle);
    if (!Object) return false;
    if (USmartObjectComponent* Component = Object->Component.Get()) Component->SetRegisteredHandle(FSmartObjectHandle());
    Objects.Remove(Handle);
    return true;
}

USmartObjectComponent* USmartObjectSubsystem::GetSmartObjectComponent(FSmartObjectHandle Handle) const
{
    const FRuntimeObject* Object = Objects.Find(Handle);
    return Object ? Object->Component.Get() : nullptr;
}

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

USmartObjectSubsystem::FRuntimeSlot* USmartObjectSubsystem::FindClaimedSlot(const FSmartObjectClaimHandle& ClaimHandle)
{
    if (!ClaimHandle.IsValid() || !(ClaimHandle.SlotHandle.SmartObjectHandle == ClaimHandle.SmartObjectHandle)) return nullptr;
    FRuntimeSlot* Slot = const_cast<FRuntimeSlot*>(FindSlot(ClaimHandle.SlotHandle));
    return Slot && Slot->State != ESmartObjectSlotState::Free && Slot->ClaimUserID == ClaimHandle.UserID ? Slot : nullptr;
}

ESmartObjectSlotState USmartObjectSubsystem::GetSlotState(FSmartObjectSlotHandle SlotHandle) const
{
    const FRuntimeSlot* Slot = FindSlot(SlotHandle);
    return Slot ? Slot->State : ESmartObjectSlotState::Invalid;
}

bool USmartObjectSubsystem::GetSlotTransform(FSmartObjectSlotHandle SlotHandle, FTransform& OutTransform) const
{
    if (!FindSlot(SlotHandle)) return false;
    const USmartObjectComponent* Component = GetSmartObjectComponent(SlotHandle.SmartObjectHandle);
    if (!Component) return false;
    OutTransform = Component->GetSlotTransform(SlotHandle.SlotIndex);
    return true;
}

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

bool USmartObjectSubsystem::MarkSlotAsOccupied(const FSmartObjectClaimHandle& ClaimHandle)
{
    FRuntimeSlot* Slot = FindClaimedSlot(ClaimHandle);
    if (!Slot) return false;
    Slot->State = ESmartObjectSlotState::Occupied;
    return true;
}

bool USmartObjectSubsystem::MarkSlotAsFree(const FSmartObjectClaimHandle& ClaimHandle)
{
    FRuntimeSlot* Slot = FindClaimedSlot(ClaimHandle);
    if (!Slot) return false;
    *Slot = FRuntimeSlot();
    return true;
}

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
