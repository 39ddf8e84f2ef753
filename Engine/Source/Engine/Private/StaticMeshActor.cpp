/*
 * Gives the actor a static mesh component as its root, so the actor's transform is that of the
 * mesh.
 */
#include "Engine/StaticMeshActor.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(AStaticMeshActor).Property("StaticMeshComponent", &ThisClass::StaticMeshComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly);

AStaticMeshActor::AStaticMeshActor()
{
    StaticMeshComponent = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("StaticMeshComponent0"));
    RootComponent = StaticMeshComponent.Get();
}
