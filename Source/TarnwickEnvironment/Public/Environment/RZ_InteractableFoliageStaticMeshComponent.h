#pragma once

#include "Components/InstancedStaticMeshComponent.h"
#include "CoreMinimal.h"
#include "PhysicsEngine/BodySetup.h"
#include "Templates/SharedPointer.h"

// Foliage instances that players interact with one by one: an instance gets a body of its own only
// when something asks for it, so that untouched foliage costs no physics.
class URZ_InteractableFoliageStaticMeshComponent : public UInstancedStaticMeshComponent
{
    DECLARE_CLASS(URZ_InteractableFoliageStaticMeshComponent, UInstancedStaticMeshComponent)

public:
    URZ_InteractableFoliageStaticMeshComponent() = default;

    // Creates the body of instance Index, with the component's collision setup, when its slot is
    // empty. The slot list follows the instance count; an index outside it does nothing.
    void InitInstanceBody(int32 Index);
    // The body of instance Index, or null when it has none.
    const FBodyInstance* GetInstanceBody(int32 Index) const;

private:
    TArray<TSharedPtr<FBodyInstance>> InstanceBodies;
};
