/*
 * Gives a volume actor a box-shaped brush as its root and answers whether a point, or a sphere
 * around it, touches that box. The box is stored as local half-extents, so location, rotation and
 * scale come from the component transform.
 */
#include "GameFramework/Volume.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UBrushComponent)
    .Property("BoxExtent", &ThisClass::BoxExtent, CPF_Edit)
    .Property("bAlwaysCreatePhysicsState", &ThisClass::bAlwaysCreatePhysicsState, CPF_None);
IMPLEMENT_CLASS(AVolume)
    .Property("BrushComponent", &ThisClass::BrushComponent, CPF_None);

FBox UBrushComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    return FBox(-BoxExtent, BoxExtent).TransformBy(LocalToWorld);
}

AVolume::AVolume()
{
    BrushComponent = CreateDefaultSubobject<UBrushComponent>(TEXT("BrushComponent0"));
    // Set directly: the subobject has no owner yet while the actor is being constructed.
    RootComponent = BrushComponent.Get();
}

// Measures in local space, then scales the overshoot back. With X extent 100, scale 2 and no
// rotation, a point 250 units along X is at local 125, so 25 outside, or 50 in world units: radius
// 50 passes, 49 does not. Inside the box the distance is 0.
bool AVolume::EncompassesPoint(FVector Point, float SphereRadius, float* OutDistanceToPoint) const
{
    if (!BrushComponent)
    {
        if (OutDistanceToPoint) *OutDistanceToPoint = -1.0f;
        return false;
    }
    const FTransform& Transform = BrushComponent->GetComponentTransform();
    const FVector Local = Transform.InverseTransformPosition(Point);
    const FVector Scale = Transform.GetScale3D();
    const FVector& Extent = BrushComponent->BoxExtent;
    // How far outside the box the point is along each axis, back in world units.
    const FVector Outside(FMath::Max(FMath::Abs(Local.X) - Extent.X, 0.0) * FMath::Abs(Scale.X),
                          FMath::Max(FMath::Abs(Local.Y) - Extent.Y, 0.0) * FMath::Abs(Scale.Y),
                          FMath::Max(FMath::Abs(Local.Z) - Extent.Z, 0.0) * FMath::Abs(Scale.Z));
    const float Distance = static_cast<float>(Outside.Size());
    if (OutDistanceToPoint) *OutDistanceToPoint = Distance;
    return Distance <= SphereRadius;
}
