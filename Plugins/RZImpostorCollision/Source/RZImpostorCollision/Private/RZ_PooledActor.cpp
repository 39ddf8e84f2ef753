/*
 * Keeps a mesh's collision as two separate parts, an on/off switch and the mode its profile asks
 * for, and rewrites the component from both whenever either changes.
 */
#include "RZ_PooledActor.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_ImpostorCollisionActor)
    .Property("OwnerObject", &ThisClass::OwnerObject, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("InstanceIndex", &ThisClass::InstanceIndex, CPF_BlueprintVisible | CPF_BlueprintReadOnly);

ARZ_ImpostorCollisionActor::ARZ_ImpostorCollisionActor()
{
    SetActorHiddenInGame(true);
}

void ARZ_ImpostorCollisionActor::SetImpostorCollisionEnabled(bool bEnabled)
{
    bCollisionEnabled = bEnabled;
    ApplyCollision();
}

void ARZ_ImpostorCollisionActor::SetImpostorCollisionProfile(FName ProfileName)
{
    UStaticMeshComponent* Mesh = GetStaticMeshComponent();
    if (!Mesh) return;
    Mesh->SetCollisionProfileName(ProfileName);
    // Read back before ApplyCollision can overwrite the mode with NoCollision; a profile given
    // while the switch is off would otherwise leave nothing to return to.
    CollisionWhenEnabled = Mesh->GetCollisionEnabled();
    ApplyCollision();
}

void ARZ_ImpostorCollisionActor::ApplyCollision()
{
    if (UStaticMeshComponent* Mesh = GetStaticMeshComponent())
    {
        Mesh->SetCollisionEnabled(bCollisionEnabled ? CollisionWhenEnabled : ECollisionEnabled::NoCollision);
    }
}
