#pragma once

#include "Components/PrimitiveComponent.h"

class UMaterialInterface;

// A primitive that shows a mesh through material slots. The slots and their materials come from
// the subclasses (a static or a skeletal mesh with the component's overrides on top).
class UMeshComponent : public UPrimitiveComponent
{
    DECLARE_CLASS(UMeshComponent, UPrimitiveComponent)

public:
    UMeshComponent() = default;

    // Material slots of the mesh shown (none here).
    virtual int32 GetNumMaterials() const { return 0; }
    // The slot's material; null for a slot without one.
    virtual UMaterialInterface* GetMaterial(int32 ElementIndex) const { return nullptr; }

    // The custom primitive data index that the first of the slots' materials (in slot order) binds
    // its global scalar parameter ParameterName to; INDEX_NONE when none of them does.
    int32 GetCustomPrimitiveDataIndexForScalarParameter(FName ParameterName) const;
};
