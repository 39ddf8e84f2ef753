#pragma once

#include "Components/PrimitiveComponent.h"

// A static mesh asset, by name; nothing of its geometry is kept.
class UStaticMesh : public UObject
{
    DECLARE_CLASS(UStaticMesh, UObject)
};

// A component showing one static mesh. Nothing is drawn: the mesh set is kept for whoever checks it.
class UStaticMeshComponent : public UPrimitiveComponent
{
    DECLARE_CLASS(UStaticMeshComponent, UPrimitiveComponent)

public:
    UStaticMeshComponent() = default;

    // Sets the mesh; false (nothing changed) when it is already the component's mesh.
    virtual bool SetStaticMesh(UStaticMesh* NewMesh);
    UStaticMesh* GetStaticMesh() const { return StaticMesh; }

    TObjectPtr<UStaticMesh> StaticMesh;
};
