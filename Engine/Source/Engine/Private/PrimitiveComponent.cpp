#include "Components/PrimitiveComponent.h"

#include "Components/BoxComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ECollisionEnabled::Type)
    .Value("NoCollision", ECollisionEnabled::NoCollision)
    .Value("QueryOnly", ECollisionEnabled::QueryOnly)
    .Value("PhysicsOnly", ECollisionEnabled::PhysicsOnly)
    .Value("QueryAndPhysics", ECollisionEnabled::QueryAndPhysics);

IMPLEMENT_CLASS(UPrimitiveComponent)
    .CastFlags(CASTCLASS_UPrimitiveComponent)
    .Property("CollisionEnabled", &ThisClass::CollisionEnabled, CPF_Edit);

IMPLEMENT_CLASS(UBoxComponent)
    .Property("BoxExtent", &ThisClass::BoxExtent, CPF_Edit);

FBox UBoxComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    return FBox(-BoxExtent, BoxExtent).TransformBy(LocalToWorld);
}
