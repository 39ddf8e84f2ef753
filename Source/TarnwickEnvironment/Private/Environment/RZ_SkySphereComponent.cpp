/*
 * Turns off shadow casting and collision for the component when it is constructed.
 */
#include "Environment/RZ_SkySphereComponent.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_SkySphereComponent);

URZ_SkySphereComponent::URZ_SkySphereComponent()
{
    SetCastShadow(false);
    SetCollisionEnabled(ECollisionEnabled::NoCollision);
}
