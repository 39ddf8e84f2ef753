#pragma once

#include "Components/PrimitiveComponent.h"
#include "Templates/SubclassOf.h"

class UAnimInstance;
class UMaterialInterface;

// A skeletal mesh asset, by name; nothing of its skeleton is kept.
class USkeletalMesh : public UObject
{
    DECLARE_CLASS(USkeletalMesh, UObject)

public:
    // The materials its sections use, in slot order.
    TArray<TObjectPtr<UMaterialInterface>> Materials;
};

// A mesh component with a skeleton. Nothing is drawn: the mesh, the materials set per slot, the
// animation instance and its class, and the flags set are kept for whoever checks them. The
// animation instance is made (of AnimClass) when the component registers or the class changes, and
// advanced by the component's tick.
class USkeletalMeshComponent : public UPrimitiveComponent
{
    DECLARE_CLASS(USkeletalMeshComponent, UPrimitiveComponent)

public:
    USkeletalMeshComponent();

    void SetSkeletalMesh(USkeletalMesh* NewMesh);
    USkeletalMesh* GetSkeletalMeshAsset() const { return SkeletalMesh; }

    // A material for one slot, overriding the mesh's own.
    void SetMaterial(int32 ElementIndex, UMaterialInterface* Material);
    // The override of the slot, else the mesh's material, else null.
    UMaterialInterface* GetMaterial(int32 ElementIndex) const;
    int32 GetNumMaterials() const;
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
