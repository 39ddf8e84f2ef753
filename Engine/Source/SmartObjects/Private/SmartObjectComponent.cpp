/*
 * Registers the smart-object types with the reflection system and places slots and entrances in
 * the world. Transforms are chained: the component's transform gives a slot's transform, and a
 * slot's transform gives that of an entrance annotation. The component also ties its registration
 * with the world's subsystem to its play lifetime, and the handle it stores in between links the
 * two.
 */
#include "SmartObjectComponent.h"

#include "Engine/World.h"
#include "AI/NavigationQueryFilter.h"
#include "SmartObjectSlotValidationFilter.h"
#include "SmartObjectSubsystem.h"
#include "UObject/ReflectionBuilder.h"

// The handle structs are registered without CPF_Edit, unlike the parameter structs below: their
// values are given out at run time, not set in the editor.
IMPLEMENT_STRUCT(FSmartObjectHandle).Property("ID", &ThisStruct::ID);
IMPLEMENT_STRUCT(FSmartObjectSlotHandle)
    .Property("SmartObjectHandle", &ThisStruct::SmartObjectHandle)
    .Property("SlotIndex", &ThisStruct::SlotIndex);
IMPLEMENT_STRUCT(FSmartObjectClaimHandle)
    .Property("SmartObjectHandle", &ThisStruct::SmartObjectHandle)
    .Property("SlotHandle", &ThisStruct::SlotHandle)
    .Property("UserID", &ThisStruct::UserID);
IMPLEMENT_STRUCT(FSmartObjectUserCapsuleParams)
    .Property("Radius", &ThisStruct::Radius, CPF_Edit)
    .Property("Height", &ThisStruct::Height, CPF_Edit)
    .Property("StepHeight", &ThisStruct::StepHeight, CPF_Edit);
// Registered without properties, so the type itself is known to reflection but no member of it is.
IMPLEMENT_STRUCT(FSmartObjectActorUserData);
IMPLEMENT_STRUCT(FSmartObjectSlotEntranceAnnotation)
    .Property("Offset", &ThisStruct::Offset, CPF_Edit)
    .Property("Rotation", &ThisStruct::Rotation, CPF_Edit)
    .Property("Tags", &ThisStruct::Tags, CPF_Edit)
    .Property("bIsEntry", &ThisStruct::bIsEntry, CPF_Edit)
    .Property("bIsExit", &ThisStruct::bIsExit, CPF_Edit)
    .Property("bTraceGroundLocation", &ThisStruct::bTraceGroundLocation, CPF_Edit)
    .Property("bCheckTransitionTrajectory", &ThisStruct::bCheckTransitionTrajectory, CPF_Edit)
    .Property("SelectionPriority", &ThisStruct::SelectionPriority, CPF_Edit);

IMPLEMENT_ENUM(ESmartObjectClaimPriority)
    .Value("None", ESmartObjectClaimPriority::None)
    .Value("Low", ESmartObjectClaimPriority::Low)
    .Value("BelowNormal", ESmartObjectClaimPriority::BelowNormal)
    .Value("Normal", ESmartObjectClaimPriority::Normal)
    .Value("AboveNormal", ESmartObjectClaimPriority::AboveNormal)
    .Value("High", ESmartObjectClaimPriority::High);
IMPLEMENT_ENUM(ESmartObjectSlotState)
    .Value("Invalid", ESmartObjectSlotState::Invalid)
    .Value("Free", ESmartObjectSlotState::Free)
    .Value("Claimed", ESmartObjectSlotState::Claimed)
    .Value("Occupied", ESmartObjectSlotState::Occupied)
    .Value("Disabled", ESmartObjectSlotState::Disabled);

IMPLEMENT_ENUM(ESmartObjectEntranceType).Value("Slot", ESmartObjectEntranceType::Slot).Value("Entrance", ESmartObjectEntranceType::Entrance);
IMPLEMENT_ENUM(ESmartObjectSlotNavigationLocationType)
    .Value("Entry", ESmartObjectSlotNavigationLocationType::Entry)
    .Value("Exit", ESmartObjectSlotNavigationLocationType::Exit);
// An enum in spite of its F prefix, hence IMPLEMENT_ENUM.
IMPLEMENT_ENUM(FSmartObjectSlotEntrySelectionMethod)
    .Value("First", FSmartObjectSlotEntrySelectionMethod::First)
    .Value("NearestToSearchLocation", FSmartObjectSlotEntrySelectionMethod::NearestToSearchLocation);

IMPLEMENT_STRUCT(FSmartObjectSlotEntranceHandle)
    .Property("SlotHandle", &ThisStruct::SlotHandle)
    .Property("Type", &ThisStruct::Type)
    .Property("Index", &ThisStruct::Index);
// These properties are visible to Blueprints but not editable, as they carry the outcome of a
// search.
IMPLEMENT_STRUCT(FSmartObjectSlotEntranceLocationResult)
    .Property("Location", &ThisStruct::Location, CPF_BlueprintVisible)
    .Property("Rotation", &ThisStruct::Rotation, CPF_BlueprintVisible)
    .Property("Tags", &ThisStruct::Tags, CPF_BlueprintVisible)
    .Property("EntranceHandle", &ThisStruct::EntranceHandle, CPF_BlueprintVisible)
    .Property("bIsValid", &ThisStruct::bIsValid, CPF_BlueprintVisible);
IMPLEMENT_STRUCT(FSmartObjectTraceParams)
    .Property("TraceChannel", &ThisStruct::TraceChannel, CPF_Edit)
    .Property("bTraceComplex", &ThisStruct::bTraceComplex, CPF_Edit);
// SearchExtents holds half sizes, so the default of (25, 25, 100) describes a box of 50 by 50 by
// 200.
IMPLEMENT_STRUCT(FSmartObjectSlotValidationParams)
    .Property("NavigationFilter", &ThisStruct::NavigationFilter, CPF_Edit)
    .Property("SearchExtents", &ThisStruct::SearchExtents, CPF_Edit)
    .Property("GroundTraceParameters", &ThisStruct::GroundTraceParameters, CPF_Edit)
    .Property("TransitionTraceParameters", &ThisStruct::TransitionTraceParameters, CPF_Edit)
    .Property("bUseNavigationCapsuleSize", &ThisStruct::bUseNavigationCapsuleSize, CPF_Edit)
    .Property("UserCapsule", &ThisStruct::UserCapsule, CPF_Edit);
IMPLEMENT_STRUCT(FSmartObjectSlotEntranceLocationRequest)
    .Property("ValidationFilter", &ThisStruct::ValidationFilter)
    .Property("UserCapsuleParams", &ThisStruct::UserCapsuleParams)
    .Property("SearchLocation", &ThisStruct::SearchLocation)
    .Property("bProjectNavigationLocation", &ThisStruct::bProjectNavigationLocation)
    .Property("bTraceGroundLocation", &ThisStruct::bTraceGroundLocation)
    .Property("bCheckTransitionTrajectory", &ThisStruct::bCheckTransitionTrajectory)
    .Property("bCheckEntranceLocationOverlap", &ThisStruct::bCheckEntranceLocationOverlap)
    .Property("bCheckSlotLocationOverlap", &ThisStruct::bCheckSlotLocationOverlap)
    .Property("bUseSlotLocationAsFallback", &ThisStruct::bUseSlotLocationAsFallback);

// bUseEntryParametersForExit defaults to true, so edits to ExitParameters have no effect through
// GetParams until that flag is cleared.
IMPLEMENT_CLASS(USmartObjectSlotValidationFilter)
    .Property("EntryParameters", &ThisClass::EntryParameters, CPF_Edit)
    .Property("ExitParameters", &ThisClass::ExitParameters, CPF_Edit)
    .Property("bUseEntryParametersForExit", &ThisClass::bUseEntryParametersForExit, CPF_Edit);
IMPLEMENT_CLASS(USmartObjectUserComponent).Property("ValidationFilter", &ThisClass::ValidationFilter, CPF_Edit);

IMPLEMENT_STRUCT(FSmartObjectSlotDefinition)
    .Property("Offset", &ThisStruct::Offset, CPF_Edit)
    .Property("Rotation", &ThisStruct::Rotation, CPF_Edit)
    .Property("BehaviorDefinitions", &ThisStruct::BehaviorDefinitions, CPF_Edit)
    .Property("EntranceAnnotations", &ThisStruct::EntranceAnnotations, CPF_Edit);

IMPLEMENT_CLASS(USmartObjectBehaviorDefinition);

// The order of Slots matters: a slot handle stores an index into this array, so reordering the
// slots changes which one an index means.
IMPLEMENT_CLASS(USmartObjectDefinition)
    .Property("Slots", &ThisClass::Slots, CPF_Edit);

IMPLEMENT_CLASS(USmartObjectComponent)
    .Property("DefinitionAsset", &ThisClass::DefinitionAsset, CPF_Edit);

// Offset and Rotation are relative to the slot. With a slot at (100, 0, 0) turned by a yaw of 90,
// an Offset of (50, 0, 0) lands at (100, 50, 0), and an entrance yaw of 90 becomes 180 in the
// world.
FTransform FSmartObjectSlotEntranceAnnotation::GetWorldTransform(const FTransform& SlotTransform) const
{
    const FVector Location = SlotTransform.TransformPosition(Offset);
    // The order of the product matters: the entrance's own rotation applies first, then the
    // slot's. Swapped, the result would differ as soon as the two turn about different axes.
    const FQuat WorldRotation = SlotTransform.GetRotation() * Rotation.Quaternion();
    return FTransform(WorldRotation, Location, FVector::OneVector);
}

// The component's scale stretches the slot's offset but is dropped from the result. A component at
// (200, 0, 0) with scale 2 and no rotation puts a slot with Offset (10, 0, 0) at (220, 0, 0), with
// scale 1. Entrance offsets applied to that transform are therefore not scaled.
FTransform USmartObjectComponent::GetSlotTransform(int32 SlotIndex) const
{
    const USmartObjectDefinition* Definition = GetDefinition();
    // Identity is also a possible real transform, so a caller that must tell the two apart has to
    // check the index first, as the subsystem's GetSlotTransform does.
    if (!IsValid(Definition) || !Definition->Slots.IsValidIndex(SlotIndex)) return FTransform::Identity;
    const FSmartObjectSlotDefinition& Slot = Definition->Slots[SlotIndex];
    const FTransform Owner = GetComponentTransform();
    return FTransform(Owner.GetRotation() * Slot.Rotation.Quaternion(), Owner.TransformPosition(Slot.Offset), FVector::OneVector);
}

TArray<FTransform> USmartObjectComponent::GetSlotEntranceTransforms() const
{
    TArray<FTransform> Entrances;
    const USmartObjectDefinition* Definition = GetDefinition();
    if (!IsValid(Definition)) return Entrances;
    // Adds one transform per slot, so an index into the result is also the slot's index.
    for (int32 Index = 0; Index < Definition->Slots.Num(); ++Index) Entrances.Add(GetSlotTransform(Index));
    return Entrances;
}

void USmartObjectComponent::BeginPlay()
{
    Super::BeginPlay();
    // The call is virtual, so a derived component can change how it registers without overriding
    // BeginPlay.
    RegisterToSubsystem();
}

void USmartObjectComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // The handle is invalid if the component never registered or the subsystem has already dropped
    // it; there is nothing to undo then.
    if (USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld()); Subsystem && RegisteredHandle.IsValid())
    {
        // Unregistering clears RegisteredHandle through SetRegisteredHandle and tells the holders
        // of claims, all before the base class ends play.
        Subsystem->UnregisterSmartObject(RegisteredHandle);
    }
    Super::EndPlay(EndPlayReason);
}

// Without a definition or a subsystem this does nothing and does not try again. SetDefinition only
// stores the asset, so a definition set after begin play needs another call to this method.
// Repeated calls do no harm, because the subsystem returns the existing handle.
void USmartObjectComponent::RegisterToSubsystem()
{
    if (!IsValid(GetDefinition())) return;
    // The returned handle can be ignored because RegisterSmartObject has already stored it in the
    // component.
    if (USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld())) Subsystem->RegisterSmartObject(*this);
}
