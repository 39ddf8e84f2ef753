#pragma once

#include "CoreMinimal.h"
#include "Engine/AssetUserData.h"
#include "Math/Box.h"
#include "Math/BoxSphereBounds.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class UBodySetup;
class UMaterialInterface;

// One material slot of a mesh.
struct FStaticMaterial
{
    DECLARE_STRUCT(FStaticMaterial)

    TObjectPtr<UMaterialInterface> MaterialInterface;
    FName MaterialSlotName;
};

// A static mesh asset, known by its path (which components that place it name). Of its geometry
// nothing is kept; its collision (a body setup, none when unset), its material slots, its
// distance-field flag and the asset user data a game attaches to it are.
class UStaticMesh : public UObject, public IInterface_AssetUserData
{
    DECLARE_CLASS(UStaticMesh, UObject)

public:
    // Adds the data, replacing one of the same class; null is ignored.
    void AddAssetUserData(UAssetUserData* InUserData) override;
    UAssetUserData* GetAssetUserDataOfClass(UClass* InUserDataClass) const override;
    void RemoveUserDataOfClass(UClass* InUserDataClass) override;
    template <typename T>
    T* GetAssetUserData() const
    {
        return Cast<T>(GetAssetUserDataOfClass(T::StaticClass()));
    }

    UBodySetup* GetBodySetup() const { return BodySetup; }
    // The box around the mesh in its own space, as content gives it (invalid when it gives none).
    FBox GetBoundingBox() const { return BoundingBox; }
    // The mesh's bounds in its own space: those of BoundingBox, all zero when it gives none.
    FBoxSphereBounds GetBounds() const { return FBoxSphereBounds(BoundingBox); }
    FBox BoundingBox;
    const TArray<FStaticMaterial>& GetStaticMaterials() const { return StaticMaterials; }
    // The slot's material; null for a slot the mesh does not have.
    UMaterialInterface* GetMaterial(int32 MaterialIndex) const;

    TObjectPtr<UBodySetup> BodySetup;
    TArray<FStaticMaterial> StaticMaterials;
    TArray<TObjectPtr<UAssetUserData>> AssetUserData;
    bool bGenerateMeshDistanceField = false;
};
