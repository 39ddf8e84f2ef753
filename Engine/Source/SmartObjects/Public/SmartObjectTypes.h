#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Templates/TypeHash.h"
#include "UObject/WeakObjectPtr.h"

class AActor;

// Names one registered smart object; 0 is none.
struct FSmartObjectHandle
{
    DECLARE_STRUCT(FSmartObjectHandle)

    bool IsValid() const { return ID != 0; }
    friend bool operator==(const FSmartObjectHandle& A, const FSmartObjectHandle& B) { return A.ID == B.ID; }
    friend uint32 GetTypeHash(const FSmartObjectHandle& Handle) { return ::GetTypeHash(Handle.ID); }

    uint64 ID = 0;
};

// Names one slot of a registered smart object: the object and the slot's index in its definition.
struct FSmartObjectSlotHandle
{
    DECLARE_STRUCT(FSmartObjectSlotHandle)

    bool IsValid() const { return SmartObjectHandle.IsValid() && SlotIndex >= 0; }
    friend bool operator==(const FSmartObjectSlotHandle& A, const FSmartObjectSlotHandle& B)
    {
        return A.SmartObjectHandle == B.SmartObjectHandle && A.SlotIndex == B.SlotIndex;
    }
    friend uint32 GetTypeHash(const FSmartObjectSlotHandle& Handle) { return HashCombine(GetTypeHash(Handle.SmartObjectHandle), ::GetTypeHash(Handle.SlotIndex)); }

    FSmartObjectHandle SmartObjectHandle;
    int32 SlotIndex = -1;
};

// One claim of a slot; the user ID tells claims of the same slot apart.
struct FSmartObjectClaimHandle
{
    DECLARE_STRUCT(FSmartObjectClaimHandle)

    bool IsValid() const { return SmartObjectHandle.IsValid() && SlotHandle.IsValid() && UserID != 0; }
    friend bool operator==(const FSmartObjectClaimHandle& A, const FSmartObjectClaimHandle& B)
    {
        return A.SmartObjectHandle == B.SmartObjectHandle && A.SlotHandle == B.SlotHandle && A.UserID == B.UserID;
    }

    FSmartObjectHandle SmartObjectHandle;
    FSmartObjectSlotHandle SlotHandle;
    uint64 UserID = 0;
};

enum class ESmartObjectClaimPriority : uint8
{
    None = 0,
    Low = 1,
    BelowNormal = 2,
    Normal = 3,
    AboveNormal = 4,
    High = 5,
};
DECLARE_ENUM(ESmartObjectClaimPriority)

enum class ESmartObjectSlotState : uint8
{
    Invalid = 0,
    Free = 1,
    Claimed = 2,
    Occupied = 3,
    Disabled = 4,
};
DECLARE_ENUM(ESmartObjectSlotState)

// The capsule of a smart object's user, in engine length units.
struct FSmartObjectUserCapsuleParams
{
    DECLARE_STRUCT(FSmartObjectUserCapsuleParams)

    float Radius = 0.0f;
    float Height = 0.0f;
    float StepHeight = 0.0f;
};

// Slot user data naming the actor that claimed the slot.
struct FSmartObjectActorUserData
{
    DECLARE_STRUCT(FSmartObjectActorUserData)

    TWeakObjectPtr<const AActor> UserActor;
};

// Where a user may enter or leave a slot, relative to the slot; the highest selection priority is
// tried first.
struct FSmartObjectSlotEntranceAnnotation
{
    DECLARE_STRUCT(FSmartObjectSlotEntranceAnnotation)

    // The annotation's world transform for a slot at SlotTransform.
    FTransform GetWorldTransform(const FTransform& SlotTransform) const;

    FVector Offset = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    FGameplayTagContainer Tags;
    bool bIsEntry = true;
    bool bIsExit = true;
    bool bTraceGroundLocation = true;
    bool bCheckTransitionTrajectory = true;
    uint8 SelectionPriority = 0;
};

// What an entrance handle names: one of the slot's entrance annotations, or the slot itself.
enum class ESmartObjectEntranceType : uint8
{
    Slot = 0,
    Entrance = 1,
};
DECLARE_ENUM(ESmartObjectEntranceType)

// Names one entrance of a slot: the slot and, for an annotation, its index among the slot's annotations.
struct FSmartObjectSlotEntranceHandle
{
    DECLARE_STRUCT(FSmartObjectSlotEntranceHandle)

    friend bool operator==(const FSmartObjectSlotEntranceHandle& A, const FSmartObjectSlotEntranceHandle& B)
    {
        return A.SlotHandle == B.SlotHandle && A.Type == B.Type && A.Index == B.Index;
    }

    FSmartObjectSlotHandle SlotHandle;
    ESmartObjectEntranceType Type = ESmartObjectEntranceType::Slot;
    uint8 Index = 0;
};

// Whether a user enters or leaves a slot.
enum class ESmartObjectSlotNavigationLocationType : uint8
{
    Entry = 0,
    Exit = 1,
};
DECLARE_ENUM(ESmartObjectSlotNavigationLocationType)

// Which candidate of a slot is tried first.
enum class FSmartObjectSlotEntrySelectionMethod : uint8
{
    First = 0,
    NearestToSearchLocation = 1,
};
DECLARE_ENUM(FSmartObjectSlotEntrySelectionMethod)

// Where an entrance of a slot is, and whether it was found valid.
struct FSmartObjectSlotEntranceLocationResult
{
    DECLARE_STRUCT(FSmartObjectSlotEntranceLocationResult)

    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    FGameplayTagContainer Tags;
    FSmartObjectSlotEntranceHandle EntranceHandle;
    bool bIsValid = false;
};
