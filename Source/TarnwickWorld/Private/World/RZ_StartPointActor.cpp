/*
 * Defines an actor that consists of a plain scene component as its root, giving it a transform and
 * nothing else.
 */
#include "World/RZ_StartPointActor.h"

#include "Components/SceneComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_StartPointActor)
    .Property("SceneRootComponent", &ThisClass::SceneRootComponent, CPF_Edit);

ARZ_StartPointActor::ARZ_StartPointActor()
{
    SceneRootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("SceneRootComponent"));
    RootComponent = SceneRootComponent.Get();
}
