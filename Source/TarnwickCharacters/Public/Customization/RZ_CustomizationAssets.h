#pragma once

#include "CoreMinimal.h"
#include "Customization/RZ_CustomizationTypes.h"
#include "Data/TarnwickPrimaryDataAsset.h"
#include "Math/Color.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"

class UAnimInstance;
class UMaterialInterface;
class USkeletalMesh;
class UTexture;

// Base of the small data assets a collection files by slot and name. Listed by the asset manager
// under the type "CustomizationAsset".
class URZ_BaseCustomizationAsset : public UTarnwickPrimaryDataAsset
{
    DECLARE_CLASS(URZ_BaseCustomizationAsset, UTarnwickPrimaryDataAsset)

public:
    URZ_BaseCustomizationAsset();

    TObjectPtr<UObject> Icon;
    ERZ_CustomizationAssetReleasableState ReleasableState = ERZ_CustomizationAssetReleasableState::Data;
    FGameplayTagContainer AllowedCharacterTypes;
    FGameplayTagContainer AllowedSlots;
    // Mesh assets only: slots that get no component while this mesh is worn.
    FGameplayTagContainer BlockedSlots;
    FGameplayTag AllowedGender;
    bool bShowInCustomizationScreen = true;
};

// A skeletal mesh to wear in a slot.
class URZ_SkeletalMeshCustomizationAsset : public URZ_BaseCustomizationAsset
{
    DECLARE_CLASS(URZ_SkeletalMeshCustomizationAsset, URZ_BaseCustomizationAsset)

public:
    TObjectPtr<USkeletalMesh> SkeletalMesh;
    // By material index; a null element keeps the mesh's own material.
    TArray<TObjectPtr<UMaterialInterface>> OverrideMaterials;
    bool UseCustomAnimationBlueprint = false;
    FName AttachSocketName;
    TSubclassOf<UAnimInstance> AnimationBlueprint;
};

class URZ_CharacterMeshCustomizationAsset : public URZ_SkeletalMeshCustomizationAsset
{
    DECLARE_CLASS(URZ_CharacterMeshCustomizationAsset, URZ_SkeletalMeshCustomizationAsset)

public:
    // Set whenever this mesh is worn.
    TMap<FName, float> MorphTargetsToApply;
};

class URZ_ClothingPieceCustomizationAsset : public URZ_SkeletalMeshCustomizationAsset
{
    DECLARE_CLASS(URZ_ClothingPieceCustomizationAsset, URZ_SkeletalMeshCustomizationAsset)
};

class URZ_HairStyleCustomizationAsset : public URZ_SkeletalMeshCustomizationAsset
{
    DECLARE_CLASS(URZ_HairStyleCustomizationAsset, URZ_SkeletalMeshCustomizationAsset)
};

// Material parameter values, applied under the same names to every material of the slot it serves.
class URZ_ParameterCustomizationAsset : public URZ_BaseCustomizationAsset
{
    DECLARE_CLASS(URZ_ParameterCustomizationAsset, URZ_BaseCustomizationAsset)

public:
    TMap<FName, float> ScalarParameters;
    TMap<FName, FLinearColor> VectorParameters;
    TMap<FName, TObjectPtr<UTexture>> TextureParameters;

    bool HasAnyParameter() const { return ScalarParameters.Num() + VectorParameters.Num() + TextureParameters.Num() > 0; }
};

struct FRZ_CustomizationMorphTarget
{
    DECLARE_STRUCT(FRZ_CustomizationMorphTarget)

    FName MorphTargetName;
    float MorphTargetMinValue = 0.0f;
    float MorphTargetMaxValue = 0.0f;
};

// Morph-target ranges from which a look draws its values once.
class URZ_DeformCustomizationAsset : public URZ_BaseCustomizationAsset
{
    DECLARE_CLASS(URZ_DeformCustomizationAsset, URZ_BaseCustomizationAsset)

public:
    TArray<FRZ_CustomizationMorphTarget> MorphTargets;

    // Draws one value in [min, max] per named range into DeformData, unless DeformData already
    // holds values (a look keeps what it drew first). Nothing for a missing asset.
    static void FillDeformData(const URZ_DeformCustomizationAsset* Asset, FRZ_CustomizationDeformData& DeformData);
};
