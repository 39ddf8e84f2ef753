#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineTypes.h"
#include "Engine/StaticMeshActor.h"
#include "UObject/ObjectPtr.h"

// A hidden collision stand-in for one instance of an instanced mesh. While free it has no
// collision, no owner object and instance index -1; a trace that hits a placed impostor reads
// OwnerObject and InstanceIndex to learn which instance it hit.
class ARZ_ImpostorCollisionActor : public AStaticMeshActor
{
    DECLARE_CLASS(ARZ_ImpostorCollisionActor, AStaticMeshActor)

public:
    ARZ_ImpostorCollisionActor();

    // The actor-wide collision switch: while off the mesh collides with nothing; while on it
    // collides as its collision profile says.
    void SetImpostorCollisionEnabled(bool bEnabled);
    bool IsImpostorCollisionEnabled() const { return bCollisionEnabled; }
    // Gives the mesh a collision profile; the switch above still decides whether it applies.
    void SetImpostorCollisionProfile(FName ProfileName);

    TObjectPtr<UObject> OwnerObject;
    int32 InstanceIndex = INDEX_NONE;

private:
    void ApplyCollision();

    bool bCollisionEnabled = true;
    ECollisionEnabled::Type CollisionWhenEnabled = ECollisionEnabled::QueryAndPhysics;
};
