#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "SmartObjectTypes.h"
#include "StateTree.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"

class AActor;
class UStateTree;
class USmartObjectSlotValidationFilter;
struct FStateTreeExecutionContext;

// What one run of the find-slot-entrance node reads and writes.
struct FRZ_StateTree_FindSlotEntranceLocation_InstanceData
{
    DECLARE_STRUCT(FRZ_StateTree_FindSlotEntranceLocation_InstanceData)

    TObjectPtr<AActor> UserActor;
    FSmartObjectSlotHandle ReferenceSlot;
    ESmartObjectSlotNavigationLocationType LocationType = ESmartObjectSlotNavigationLocationType::Entry;
    TSubclassOf<USmartObjectSlotValidationFilter> ValidationFilter;
    bool ProjectNavigationLocation = true;
    bool TraceGroundLocation = true;
    FTransform EntranceTransform;
    FGameplayTagContainer EntranceTags;
};

// Finds where the user stands to enter (or leave) a slot, through the world's smart-object subsystem,
// and writes that entrance's transform and tags. Running once found; Failed, with the reason logged,
// for a request it cannot make.
struct FRZ_StateTree_FindSlotEntranceLocation
{
    DECLARE_STRUCT(FRZ_StateTree_FindSlotEntranceLocation)
    using FInstanceDataType = FRZ_StateTree_FindSlotEntranceLocation_InstanceData;

    // Declares the world's smart-object subsystem as required external data of the tree.
    static void Link(UStateTree& Tree);
    EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, FInstanceDataType& Data) const;

    FSmartObjectSlotEntrySelectionMethod SelectMethod = FSmartObjectSlotEntrySelectionMethod::First;
    bool bCheckTransitionTrajectory = true;
    bool bCheckEntranceLocationOverlap = true;
    bool bCheckSlotLocationOverlap = true;
    bool bUseSlotLocationAsFallbackCandidate = false;
};
