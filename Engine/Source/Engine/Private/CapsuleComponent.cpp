/*
 * Keeps a capsule's radius and half height consistent and derives its bounds and collision shape
 * from them. The half height includes the round caps, so it is never used as less than the radius.
 * Scaling takes the smallest axis scale, since a capsule stretched unevenly would no longer be a
 * capsule.
 */
#include "Components/CapsuleComponent.h"

#include "Logging/LogMacros.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldLogs.h"

IMPLEMENT_CLASS(UCapsuleComponent)
    .Property("CapsuleHalfHeight", &ThisClass::CapsuleHalfHeight, CPF_Edit)
    .Property("CapsuleRadius", &ThisClass::CapsuleRadius, CPF_Edit);

void UCapsuleComponent::SetCapsuleSize(float InRadius, float InHalfHeight)
{
    // A NaN or infinity would spread into bounds and collision, so the old size is kept in full.
    if (!FMath::IsFinite(InRadius) || !FMath::IsFinite(InHalfHeight))
    {
        UE_LOG(LogActor, Warning, TEXT("SetCapsuleSize: %s keeps its size: radius %f and half height %f are not both finite"), *GetName(),
               InRadius, InHalfHeight);
        return;
    }
    CapsuleRadius = FMath::Max(0.0f, InRadius);
    // Compared with the radius already clamped: radius 50 with half height 30 is stored as 50 and
    // 50, which is a sphere.
    CapsuleHalfHeight = FMath::Max3(0.0f, InHalfHeight, CapsuleRadius);
}

float UCapsuleComponent::GetShapeScale() const
{
    return static_cast<float>(GetComponentTransform().GetMinimumAxisScale());
}

FBox UCapsuleComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    // The fields may have been written directly (from a document): read them as SetCapsuleSize keeps them.
    const double Scale = LocalToWorld.GetMinimumAxisScale();
    const double UnscaledRadius = FMath::Max(0.0f, CapsuleRadius);
    const double Radius = UnscaledRadius * Scale;
    // Half the length of the cylinder between the two half spheres' centres.
    const double HalfSegment = FMath::Max(0.0, CapsuleHalfHeight - UnscaledRadius) * Scale;
    const FVector Axis = LocalToWorld.GetRotation().GetAxisZ();
    // The segment's reach along each world axis, plus the radius on all sides. Radius 34 and half
    // height 88 at scale 1 leave a half segment of 54: upright the extent is (34, 34, 88), lying
    // along X it is (88, 34, 34).
    const FVector Extent = Axis.GetAbs() * HalfSegment + FVector(Radius);
    return FBox::BuildAABB(LocalToWorld.GetLocation(), Extent);
}

bool UCapsuleComponent::CalcCollisionShape(const FTransform& LocalToWorld, FCollisionShape& OutShape) const
{
    const float Scale = static_cast<float>(LocalToWorld.GetMinimumAxisScale());
    const float Radius = FMath::Max(0.0f, CapsuleRadius);
    // Applies the same limits as CalcBounds, so the collision shape matches the box even for
    // fields set directly.
    OutShape = FCollisionShape::MakeCapsule(Radius * Scale, FMath::Max(Radius, CapsuleHalfHeight) * Scale);
    return true;
}
