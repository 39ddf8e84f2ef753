#pragma once

#include "Components/PrimitiveComponent.h"
#include "Engine/StaticMesh.h"
#include "UObject/ObjectPtr.h"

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
