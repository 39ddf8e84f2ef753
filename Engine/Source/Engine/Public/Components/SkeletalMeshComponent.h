#pragma once

#include "Components/MeshComponent.h"
#include "Engine/AssetUserData.h"
#include "Math/BoxSphereBounds.h"
#include "Templates/SubclassOf.h"

class UAnimInstance;
class UMaterialInterface;

// A skeletal mesh asset, by name; nothing of its skeleton is kept. Its materials, its box and the
// asset user data a game attaches to it are.
class USkeletalMesh : public UObject, public IInterface_AssetUserData
{
    DECLARE_CLASS(USkeletalMesh, UObject)

public:
    // Adds the data, replacing one of the same class; null is ignored.
    void AddAssetUserData(UAssetUserData* InUserData) override;
    UAssetUserData* GetAssetUserDataOfClass(UClass* InUserDataClass) const override;
    void RemoveUserDataOfClass(UClass* InUserDataClass) override;

    // The mesh's bounds in its own space: those of BoundingBox, all zero when it gives none.
    FBoxSphereBounds GetBounds() const { return FBoxSphereBounds(BoundingBox); }

    // The materials its sections use, in slot order.
    TArray<TObjectPtr<UMaterialInterface>> Materials;
    // The box around the mesh in its own space, as content gives it (invalid when it gives none).
    FBox BoundingBox;
    TArray<TObjectPtr<UAssetUserData>> AssetUserData;
};

// A mesh component with a skeleton. Nothing is drawn: the mesh, the materials set per slot, the
// animation instance and its class, and the flags set are kept for whoever checks them. The
// animation instance is made (of AnimClass) when the component registers or the class changes, and
// advanced by the component's tick.
class USkeletalMeshComponent : public UMeshComponent
{
    DECLARE_CLASS(USkeletalMeshComponent, UMeshComponent)

public:
    USkeletalMeshComponent();

    void SetSkeletalMesh(USkeletalMesh* NewMesh);
    USkeletalMesh* GetSkeletalMeshAsset() const { return SkeletalMesh; }

    // A material for one slot, overriding the mesh's own.
    void SetMaterial(int32 ElementIndex, UMaterialInterface* Material);
    // The override of the slot, else the mesh's material, else null.
    UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
    int32 GetNumMaterials() const override;
    const TArray<TObjectPtr<UMaterialInterface>>& GetOverrideMaterials() const { return OverrideMaterials; }

    void SetAnimInstanceClass(UClass* NewClass);
    UAnimInstance* GetAnimInstance() const { return AnimScriptInstance; }

    void OnRegister() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    TObjectPtr<USkeletalMesh> SkeletalMesh;
    TSubclassOf<UAnimInstance> AnimClass;
    TObjectPtr<UAnimInstance> AnimScriptInstance;
    TArray<TObjectPtr<UMaterialInterface>> OverrideMaterials;
    // Overlaps are updated again once animation has moved the bones.
    bool bUpdateOverlapsOnAnimationFinalize = true;

private:
    void InitAnim();
};
