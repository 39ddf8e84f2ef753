/*
 * Asks the smart object subsystem for an entrance location of a slot and publishes it as instance
 * data for the rest of the tree. Link declares the subsystem as external data, which EnterState
 * later fetches from the context. EnterState then validates its inputs, copies them into a request
 * together with the task's own settings, and writes the answer back. The task itself is const, so
 * whatever changes at run time lives in the instance data.
 */
#include "AISystem/StateTree/RZ_StateTree_FindSlotEntranceLocation.h"

#include "GameFramework/Actor.h"
#include "SmartObjectSlotValidationFilter.h"
#include "SmartObjectSubsystem.h"
#include "StateTreeExecutionContext.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_StateTree_FindSlotEntranceLocation_InstanceData)
    .Property("UserActor", &ThisStruct::UserActor)
    .Property("ReferenceSlot", &ThisStruct::ReferenceSlot)
    .Property("LocationType", &ThisStruct::LocationType)
    .Property("ValidationFilter", &ThisStruct::ValidationFilter)
    .Property("ProjectNavigationLocation", &ThisStruct::ProjectNavigationLocation)
    .Property("TraceGroundLocation", &ThisStruct::TraceGroundLocation)
    .Property("EntranceTransform", &ThisStruct::EntranceTransform)
    .Property("EntranceTags", &ThisStruct::EntranceTags);

IMPLEMENT_STRUCT(FRZ_StateTree_FindSlotEntranceLocation)
    .Property("SelectMethod", &ThisStruct::SelectMethod)
    .Property("bCheckTransitionTrajectory", &ThisStruct::bCheckTransitionTrajectory)
    .Property("bCheckEntranceLocationOverlap", &ThisStruct::bCheckEntranceLocationOverlap)
    .Property("bCheckSlotLocationOverlap", &ThisStruct::bCheckSlotLocationOverlap)
    .Property("bUseSlotLocationAsFallbackCandidate", &ThisStruct::bUseSlotLocationAsFallbackCandidate);

// Makes sure the tree lists the smart object subsystem exactly once among the data it needs.
void FRZ_StateTree_FindSlotEntranceLocation::Link(UStateTree& Tree)
{
    for (const FStateTreeExternalDataDesc& Desc : Tree.ExternalDataDescs)
    {
        // Compares by class, not by name, so two of these tasks in one tree share a single entry
        // instead of adding a second one.
        if (Desc.Struct == USmartObjectSubsystem::StaticClass()) return;
    }
    Tree.ExternalDataDescs.Add(FStateTreeExternalDataDesc{FName(TEXT("SmartObjectSubsystem")), USmartObjectSubsystem::StaticClass(),
                                                          EStateTreeDataRequirement::Required});
}

// Fails on an unset slot, user, filter or subsystem, or when no entrance is found. On each of
// those paths EntranceTransform and EntranceTags keep the values they had, so they are meaningful
// only after a successful entry.
EStateTreeRunStatus FRZ_StateTree_FindSlotEntranceLocation::EnterState(FStateTreeExecutionContext& Context, FInstanceDataType& Data) const
{
    if (!Data.ReferenceSlot.IsValid())
    {
        UE_LOG(LogStateTree, Error, TEXT("[StateTreeTask_FindSlotNavigationLocation] Expected valid ReferenceSlot handle."));
        return EStateTreeRunStatus::Failed;
    }
    if (!Data.UserActor)
    {
        UE_LOG(LogStateTree, Error, TEXT("[StateTreeTask_FindSlotNavigationLocation] Expected valid UserActor handle."));
        return EStateTreeRunStatus::Failed;
    }
    UClass* Filter = Data.ValidationFilter.Get();
    if (!Filter || !Filter->IsChildOf(USmartObjectSlotValidationFilter::StaticClass()) || !IsValid(Filter))
    {
        UE_LOG(LogStateTree, Error, TEXT("[StateTreeTask_FindSlotNavigationLocation] No Validation Filter was set."));
        return EStateTreeRunStatus::Failed;
    }
    const auto* Subsystem = Cast<USmartObjectSubsystem>(Context.GetExternalData(USmartObjectSubsystem::StaticClass()));
    if (!Subsystem) return EStateTreeRunStatus::Failed;

    FSmartObjectSlotEntranceLocationRequest Request;
    Request.UserActor = Data.UserActor.Get();
    Request.ValidationFilter = Data.ValidationFilter;
    // The search is centred on where the user stands at the moment of entry; the request is not
    // refreshed when the actor moves later. The null check above has to come first, since the
    // actor is dereferenced here.
    Request.SearchLocation = Data.UserActor->GetActorLocation();
    // The selection method and the overlap and trajectory checks come from the task and are the
    // same for each run, while the slot, user, filter and location type come from the instance
    // data.
    Request.SelectMethod = SelectMethod;
    Request.LocationType = Data.LocationType;
    Request.bProjectNavigationLocation = Data.ProjectNavigationLocation;
    Request.bTraceGroundLocation = Data.TraceGroundLocation;
    Request.bCheckTransitionTrajectory = bCheckTransitionTrajectory;
    Request.bCheckEntranceLocationOverlap = bCheckEntranceLocationOverlap;
    Request.bCheckSlotLocationOverlap = bCheckSlotLocationOverlap;
    Request.bUseSlotLocationAsFallback = bUseSlotLocationAsFallbackCandidate;

    FSmartObjectSlotEntranceLocationResult Result;
    if (!Subsystem->FindEntranceLocationForSlot(Data.ReferenceSlot, Request, Result)) return EStateTreeRunStatus::Failed;
    // The subsystem returns a rotator and a point; scale is fixed at one because an entrance has
    // no size of its own.
    Data.EntranceTransform = FTransform(Result.Rotation.Quaternion(), Result.Location, FVector::OneVector);
    Data.EntranceTags = Result.Tags;
    // Success reports Running rather than Succeeded, so finding the entrance does not complete the
    // task; the state stays active and the outputs can be used by others meanwhile.
    return EStateTreeRunStatus::Running;
}
