#pragma once

#include "Components/MeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Materials/MaterialInterface.h"
#include "Math/Vector4.h"
#include "UObject/ObjectPtr.h"

// A component showing one static mesh. Nothing is drawn: the mesh set and the rendering settings are
// kept for whoever checks them.
class UStaticMeshComponent : public UMeshComponent
{
    DECLARE_CLASS(UStaticMeshComponent, UMeshComponent)

public:
    UStaticMeshComponent() = default;

    // Sets the mesh; false (nothing changed) when it is already the component's mesh.
    virtual bool SetStaticMesh(UStaticMesh* NewMesh);
    UStaticMesh* GetStaticMesh() const { return StaticMesh; }

    void SetCastShadow(bool bNewCastShadow) { CastShadow = bNewCastShadow; }
    // The material of a slot (overriding the mesh's); a negative slot changes nothing.
    void SetMaterial(int32 ElementIndex, UMaterialInterface* Material);
    // The slot's material: its override, else the mesh's material of that slot (null for neither).
    UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
    // Material slots: the mesh's, or more when overrides were set past them.
    int32 GetNumMaterials() const override;
    // The mesh's box placed by LocalToWorld (invalid without a mesh or a box on it).
    FBox CalcMeshBounds(const FTransform& LocalToWorld) const override;
    TArray<TObjectPtr<UMaterialInterface>> OverrideMaterials;
    void SetEvaluateWorldPositionOffset(bool bNewValue) { bEvaluateWorldPositionOffset = bNewValue; }
    void SetCullDistance(float NewCullDistance) { LDMaxDrawDistance = NewCullDistance; }

    TObjectPtr<UStaticMesh> StaticMesh;
    bool CastShadow = true;
    // The largest distance at which it is drawn; 0 draws it at any distance.
    float LDMaxDrawDistance = 0.0f;
    bool bSortTriangles = false;
    // Beyond this distance the materials' world position offset stops; 0 never stops it.
    int32 WorldPositionOffsetDisableDistance = 0;
    bool bEvaluateWorldPositionOffset = true;
    bool bAffectDistanceFieldLighting = true;
    bool bAffectDynamicIndirectLighting = true;
    bool bVisibleInRayTracing = true;
};
