#pragma once

#include "CoreMinimal.h"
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
// nothing is kept; its collision (a body setup, none when unset) and its material slots are.
class UStaticMesh : public UObject
{
    DECLARE_CLASS(UStaticMesh, UObject)

public:
    UBodySetup* GetBodySetup() const { return BodySetup; }
    const TArray<FStaticMaterial>& GetStaticMaterials() const { return StaticMaterials; }
    // The slot's material; null for a slot the mesh does not have.
    UMaterialInterface* GetMaterial(int32 MaterialIndex) const;

    TObjectPtr<UBodySetup> BodySetup;
    TArray<FStaticMaterial> StaticMaterials;
};
