#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Physics/CollisionChannel.h"
#include "SmartObjectTypes.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

class ANavigationData;
class UNavigationQueryFilter;

// How one kind of trace of an entrance validation is made.
struct FSmartObjectTraceParams
{
    DECLARE_STRUCT(FSmartObjectTraceParams)

    TEnumAsByte<ECollisionChannel> TraceChannel = ECC_Visibility;
    bool bTraceComplex = false;
};

// The checks of one direction (entering or leaving) of slot entrances.
struct FSmartObjectSlotValidationParams
{
    DECLARE_STRUCT(FSmartObjectSlotValidationParams)

    // The filter navigation projections use; none for the navigation's own.
    TSubclassOf<UNavigationQueryFilter> NavigationFilter;
    // Half sizes of the box within which a location is projected and the ground is looked for.
    FVector SearchExtents = FVector(25.0, 25.0, 100.0);
    FSmartObjectTraceParams GroundTraceParameters;
    FSmartObjectTraceParams TransitionTraceParameters;
    // Take the requested (navigation) capsule rather than UserCapsule.
    bool bUseNavigationCapsuleSize = false;
    FSmartObjectUserCapsuleParams UserCapsule{25.0f, 90.0f, 40.0f};
};

// Says how the entrances of smart-object slots are validated for a kind of user. Read through its
// class default object.
class USmartObjectSlotValidationFilter : public UObject
{
    DECLARE_CLASS(USmartObjectSlotValidationFilter, UObject)

public:
    USmartObjectSlotValidationFilter() = default;

    // The parameters of a direction: leaving uses EntryParameters when bUseEntryParametersForExit.
    const FSmartObjectSlotValidationParams& GetParams(ESmartObjectSlotNavigationLocationType Type) const
    {
        return Type == ESmartObjectSlotNavigationLocationType::Exit && !bUseEntryParametersForExit ? ExitParameters : EntryParameters;
    }

    FSmartObjectSlotValidationParams EntryParameters;
    FSmartObjectSlotValidationParams ExitParameters;
    bool bUseEntryParametersForExit = true;
};

// Marks an actor as a user of smart objects and names the validation filter its entrances use.
class USmartObjectUserComponent : public UActorComponent
{
    DECLARE_CLASS(USmartObjectUserComponent, UActorComponent)

public:
    USmartObjectUserComponent() = default;

    TSubclassOf<USmartObjectSlotValidationFilter> ValidationFilter;
};

// What a search for a slot entrance asks for.
struct FSmartObjectSlotEntranceLocationRequest
{
    DECLARE_STRUCT(FSmartObjectSlotEntranceLocationRequest)

    TObjectPtr<const AActor> UserActor;
    TSubclassOf<USmartObjectSlotValidationFilter> ValidationFilter;
    TObjectPtr<const ANavigationData> NavigationData;
    // Unset (every size 0): found from the filter or the user.
    FSmartObjectUserCapsuleParams UserCapsuleParams;
    FVector SearchLocation = FVector::ZeroVector;
    FSmartObjectSlotEntrySelectionMethod SelectMethod = FSmartObjectSlotEntrySelectionMethod::First;
    ESmartObjectSlotNavigationLocationType LocationType = ESmartObjectSlotNavigationLocationType::Entry;
    bool bProjectNavigationLocation = true;
    bool bTraceGroundLocation = true;
    bool bCheckTransitionTrajectory = true;
    bool bCheckEntranceLocationOverlap = true;
    bool bCheckSlotLocationOverlap = true;
    bool bUseSlotLocationAsFallback = false;
};
