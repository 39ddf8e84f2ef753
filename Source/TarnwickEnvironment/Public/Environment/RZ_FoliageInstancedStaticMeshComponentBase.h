#pragma once

#include "Components/FoliageInstancedStaticMeshComponent.h"
#include "CoreMinimal.h"

// The game's foliage components: whenever one is registered, initialized or begins play it takes the
// presentation and collision settings its mesh carries.
class URZ_FoliageInstancedStaticMeshComponentBase : public UFoliageInstancedStaticMeshComponent
{
    DECLARE_CLASS(URZ_FoliageInstancedStaticMeshComponentBase, UFoliageInstancedStaticMeshComponent)

public:
    URZ_FoliageInstancedStaticMeshComponentBase() = default;

    void OnRegister() override;
    void InitializeComponent() override;
    void BeginPlay() override;

protected:
    // Applies the mesh's settings (with the collision profile of its body setup, when it has one); a
    // component without a mesh keeps its own.
    void ApplyMeshSettings();
};
