#pragma once

#include "CoreMinimal.h"
#include "Engine/CollisionQueryParams.h"
#include "SmartObjectSlotValidationFilter.h"
#include "SmartObjectSubsystem.h"
#include "SmartObjectTypes.h"

#include <functional>

class ANavigationData;
class USmartObjectDefinition;
struct FSmartObjectSlotDefinition;

DECLARE_LOG_CATEGORY_EXTERN(LogSmartObject, Log, All);

// The working data of one entrance validation: the navigation and filter it projects with, the user
// capsule it checks overlaps with and the traces it makes.
struct FSmartObjectValidationContextData
{
    DECLARE_STRUCT(FSmartObjectValidationContextData)

    // Settles every part from the request (and its user); false, with the reason logged, when the
    // request cannot be validated.
    bool Init(const UWorld* World, const FSmartObjectSlotEntranceLocationRequest& Request, const AActor* SkipActor);

    TObjectPtr<const ANavigationData> NavigationData;
    UClass* NavigationFilter = nullptr;
    FVector NavigationSearchExtents = FVector::ZeroVector;
    TObjectPtr<const USmartObjectSlotValidationFilter> ValidationFilter;
    const FSmartObjectSlotValidationParams* ValidationParameters = nullptr;
    FSmartObjectUserCapsuleParams UserCapsuleParams;
    FSmartObjectTraceParams GroundTraceParameters;
    FSmartObjectTraceParams TransitionTraceParameters;
    FCollisionQueryParams GroundTraceQueryParams;
    FCollisionQueryParams TransitionTraceQueryParams;
};

// The game's smart-object subsystem: it replaces the engine's in server and standalone worlds and
// validates slot entrances (navigation projection, capsule overlap, ground trace, transition
// trajectory), for one slot or every slot of an object at once.
class URZ_SmartObjectSubsystem : public USmartObjectSubsystem
{
    DECLARE_CLASS(URZ_SmartObjectSubsystem, USmartObjectSubsystem)

public:
    URZ_SmartObjectSubsystem() = default;

    bool ShouldCreateSubsystem(UObject* Outer) const override;

    // The validated entrance candidates of every slot of Definition placed at Transform, each slot's
    // up to its first valid one, tagged with their slot (SlotHandle's object, the slot's index).
    // True when any result was produced; false, with none, when the request cannot be validated.
    static bool QueryAllValidatedEntranceLocations(const UWorld* World, const USmartObjectDefinition& Definition, const FTransform& Transform,
                                                   const AActor* SkipActor, const FSmartObjectSlotEntranceLocationRequest& Request,
                                                   FSmartObjectSlotHandle SlotHandle, TArray<FSmartObjectSlotEntranceLocationResult>& OutResults);

    bool FindEntranceLocationForSlot(FSmartObjectSlotHandle SlotHandle, const FSmartObjectSlotEntranceLocationRequest& Request,
                                     FSmartObjectSlotEntranceLocationResult& OutResult) const override;

    // Hands each validated candidate of the slot, in the order they are tried, to OnResult until it
    // answers true (stop). Restriction, when set, limits the candidates to that entrance.
    using FOnResult = std::function<bool(const FSmartObjectSlotEntranceLocationResult&)>;
    static void ValidateSlotCandidates(const UWorld& World, const FSmartObjectValidationContextData& Context,
                                       const FSmartObjectSlotEntranceLocationRequest& Request, FSmartObjectSlotHandle SlotHandle,
                                       const FSmartObjectSlotDefinition& Slot, const FTransform& SlotTransform,
                                       const FSmartObjectSlotEntranceHandle* Restriction, const FOnResult& OnResult);
};
