#pragma once

#include "CoreMinimal.h"
#include "GameplayAbilityTargetTypes.h"
#include "Inventory/RZ_DragDropInstigator.h"
#include "Math/Transform.h"
#include "UObject/ObjectPtr.h"
#include "UObject/ReflectionBuilder.h"

class AActor;

// Where and how hard a climb is. The physical material is any object until materials exist.
struct FRZ_ClimbData
{
    DECLARE_STRUCT(FRZ_ClimbData)

    FVector ClimbPosition = FVector::ZeroVector;
    FVector ClimbNormal = FVector::ZeroVector;
    float ClimbDifficulty = 0.0f;
    TObjectPtr<UObject> PhysicalMaterial;
};

// The part of an interactable that was targeted (its mesh is any object until meshes exist).
struct FRZ_InteractableComponentTargetData
{
    DECLARE_STRUCT(FRZ_InteractableComponentTargetData)

    TObjectPtr<UObject> StaticMesh;
    FVector Location = FVector::ZeroVector;
};

struct FRZ_InteractableTargetData
{
    DECLARE_STRUCT(FRZ_InteractableTargetData)

    TObjectPtr<AActor> InteractableActor;
    FRZ_InteractableComponentTargetData InteractableComponentTargetData;
};

// An aim and what the shot is launched with.
struct FRZ_RangedFireTargetData
{
    DECLARE_STRUCT(FRZ_RangedFireTargetData)

    FTransform TargetedAim = FTransform::Identity;
    float ProjectileLaunchSpeed = 0.0f;
    float ZeroDropTime = 0.0f;
    float ChargeAmount = 0.0f;
};

// The game's four kinds of ability target data. Each holds one Data value and travels field by
// field; the server refuses data whose numbers are not finite.
struct FGameplayAbilityTargetData_ClimbData : public FGameplayAbilityTargetData
{
    static FName StaticTypeName() { return FName(TEXT("GameplayAbilityTargetData_ClimbData")); }
    FName GetTypeName() const override { return StaticTypeName(); }
    bool NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess) override;
    bool IsWellFormed() const override;

    FRZ_ClimbData Data;
};

struct FGameplayAbilityTargetData_InteractableData : public FGameplayAbilityTargetData
{
    static FName StaticTypeName() { return FName(TEXT("GameplayAbilityTargetData_InteractableData")); }
    FName GetTypeName() const override { return StaticTypeName(); }
    TArray<TWeakObjectPtr<AActor>> GetActors() const override;
    bool NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess) override;
    bool IsWellFormed() const override;

    FRZ_InteractableTargetData Data;
};

struct FGameplayAbilityTargetData_InventoryItemTarget : public FGameplayAbilityTargetData
{
    static FName StaticTypeName() { return FName(TEXT("GameplayAbilityTargetData_InventoryItemTarget")); }
    FName GetTypeName() const override { return StaticTypeName(); }
    bool NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess) override;

    FRZ_InventoryItemTargetData Data;
};

struct FGameplayAbilityTargetData_RangedFireTarget : public FGameplayAbilityTargetData
{
    static FName StaticTypeName() { return FName(TEXT("GameplayAbilityTargetData_RangedFireTarget")); }
    FName GetTypeName() const override { return StaticTypeName(); }
    bool NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess) override;
    bool IsWellFormed() const override;

    FRZ_RangedFireTargetData Data;
};
