/*
 * Describes target data structs to reflection and gives their ability system wrappers network
 * serialization, finiteness checks and an actor list. The NetSerialize functions use one statement
 * sequence for both saving and loading, so field order is the wire format and both ends must agree
 * on it. Checking values is a separate step: serialization fills the struct, and IsWellFormed then
 * judges the numbers in it.
 */
#include "GAS/TarnwickTargetDataTypes.h"

#include "GameFramework/Actor.h"
#include "Inventory/RZ_InventoryItemInstance.h"

#include <cmath>

// The data scripts wrap into target data and read back.
IMPLEMENT_STRUCT(FRZ_ClimbData)
    .Property("ClimbPosition", &ThisStruct::ClimbPosition, CPF_Edit | CPF_BlueprintVisible)
    .Property("ClimbNormal", &ThisStruct::ClimbNormal, CPF_Edit | CPF_BlueprintVisible)
    .Property("ClimbDifficulty", &ThisStruct::ClimbDifficulty, CPF_Edit | CPF_BlueprintVisible)
    .Property("PhysicalMaterial", &ThisStruct::PhysicalMaterial, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_InteractableComponentTargetData)
    .Property("StaticMesh", &ThisStruct::StaticMesh, CPF_Edit | CPF_BlueprintVisible)
    .Property("Location", &ThisStruct::Location, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_InteractableTargetData)
    .Property("InteractableActor", &ThisStruct::InteractableActor, CPF_Edit | CPF_BlueprintVisible)
    .Property("InteractableComponentTargetData", &ThisStruct::InteractableComponentTargetData, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_RangedFireTargetData)
    .Property("TargetedAim", &ThisStruct::TargetedAim, CPF_Edit | CPF_BlueprintVisible)
    .Property("ProjectileLaunchSpeed", &ThisStruct::ProjectileLaunchSpeed, CPF_Edit | CPF_BlueprintVisible)
    .Property("ZeroDropTime", &ThisStruct::ZeroDropTime, CPF_Edit | CPF_BlueprintVisible)
    .Property("ChargeAmount", &ThisStruct::ChargeAmount, CPF_Edit | CPF_BlueprintVisible);

namespace
{
// These objects exist for their constructors, which run during static initialization, so the four
// wrapper types need no registration call from elsewhere.
const TGameplayAbilityTargetDataRegistrant<FGameplayAbilityTargetData_ClimbData> GRegisterClimbTargetData;
const TGameplayAbilityTargetDataRegistrant<FGameplayAbilityTargetData_InteractableData> GRegisterInteractableTargetData;
const TGameplayAbilityTargetDataRegistrant<FGameplayAbilityTargetData_InventoryItemTarget> GRegisterInventoryItemTargetData;
const TGameplayAbilityTargetDataRegistrant<FGameplayAbilityTargetData_RangedFireTarget> GRegisterRangedFireTargetData;
}

bool FGameplayAbilityTargetData_ClimbData::NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
    TargetDataSerialization::SerializeVector(Ar, Data.ClimbPosition);
    TargetDataSerialization::SerializeVector(Ar, Data.ClimbNormal);
    Ar << Data.ClimbDifficulty;
    // The package map turns the object reference into something the other machine can resolve,
    // since a raw pointer means nothing there.
    TargetDataSerialization::SerializeObjectPointer<UObject>(Ar, Map, Data.PhysicalMaterial);
    // Success here says that the fields were processed, not that their values make sense;
    // IsWellFormed answers that.
    bOutSuccess = true;
    return true;
}

bool FGameplayAbilityTargetData_ClimbData::IsWellFormed() const
{
    // A single NaN or infinity in the position, normal or difficulty rejects the data. The
    // material is not looked at, so a null one still passes.
    return TargetDataSerialization::IsFinite(Data.ClimbPosition) && TargetDataSerialization::IsFinite(Data.ClimbNormal) && std::isfinite(Data.ClimbDifficulty);
}

TArray<TWeakObjectPtr<AActor>> FGameplayAbilityTargetData_InteractableData::GetActors() const
{
    TArray<TWeakObjectPtr<AActor>> Actors;
    // Without an actor the result is an empty array, not an array holding a null entry.
    if (Data.InteractableActor) Actors.Add(Data.InteractableActor.Get());
    return Actors;
}

bool FGameplayAbilityTargetData_InteractableData::NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
    TargetDataSerialization::SerializeObjectPointer<AActor>(Ar, Map, Data.InteractableActor);
    // The nested component data is written member by member, so a member added to that struct does
    // not travel until it gets a line here.
    TargetDataSerialization::SerializeObjectPointer<UObject>(Ar, Map, Data.InteractableComponentTargetData.StaticMesh);
    TargetDataSerialization::SerializeVector(Ar, Data.InteractableComponentTargetData.Location);
    bOutSuccess = true;
    return true;
}

bool FGameplayAbilityTargetData_InteractableData::IsWellFormed() const
{
    // The location is the one numeric value in this data. Null actor or mesh pointers do not make
    // it malformed.
    return TargetDataSerialization::IsFinite(Data.InteractableComponentTargetData.Location);
}

bool FGameplayAbilityTargetData_InventoryItemTarget::NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
    // The inventory goes first, then the item instance, then the stack count, and loading consumes
    // them in that same order.
    TargetDataSerialization::SerializeObjectPointer<URZ_InventoryComponent>(Ar, Map, Data.TargetedInventory);
    TargetDataSerialization::SerializeObjectPointer<URZ_InventoryItemInstance>(Ar, Map, Data.TargetedInstance);
    Ar << Data.TargetedStackCount;
    bOutSuccess = true;
    return true;
}

bool FGameplayAbilityTargetData_RangedFireTarget::NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
    TargetDataSerialization::SerializeTransform(Ar, Data.TargetedAim);
    // The chained operators run left to right, which fixes the wire order as launch speed, zero
    // drop time, charge amount.
    Ar << Data.ProjectileLaunchSpeed << Data.ZeroDropTime << Data.ChargeAmount;
    bOutSuccess = true;
    return true;
}

bool FGameplayAbilityTargetData_RangedFireTarget::IsWellFormed() const
{
    // Finiteness is the whole test; the range of the aim, speed, time and charge is not part of
    // it.
    return TargetDataSerialization::IsFinite(Data.TargetedAim) && std::isfinite(Data.ProjectileLaunchSpeed) && std::isfinite(Data.ZeroDropTime) &&
           std::isfinite(Data.ChargeAmount);
}
