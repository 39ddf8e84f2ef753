/*
 * Keeps a sphere's radius finite and non-negative when set, and derives its bounds and collision
 * shape from it. Both use the smallest axis scale, so the sphere stays round under uneven scaling.
 */
#include "Components/SphereComponent.h"

#include "Logging/LogMacros.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldLogs.h"

IMPLEMENT_CLASS(USphereComponent)
    .Property("SphereRadius", &ThisClass::SphereRadius, CPF_Edit);

void USphereComponent::SetSphereRadius(float InSphereRadius, bool bUpdateOverlaps)
{
    if (!FMath::IsFinite(InSphereRadius))
    {
        UE_LOG(LogActor, Warning, TEXT("SetSphereRadius: %s keeps its radius: %f is not finite"), *GetName(), InSphereRadius);
        return;
    }
    SphereRadius = FMath::Max(0.0f, InSphereRadius);
    if (bUpdateOverlaps && IsRegistered()) UpdateOverlaps();
}

float USphereComponent::GetShapeScale() const
{
    return static_cast<float>(GetComponentTransform().GetMinimumAxisScale());
}

FBox USphereComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    // The box has the scaled radius as its half size on each axis: radius 50 with scale (2, 3, 4)
    // gives 100.
    return FBox::BuildAABB(LocalToWorld.GetLocation(), FVector(FMath::Max(0.0f, SphereRadius) * LocalToWorld.GetMinimumAxisScale()));
}

bool USphereComponent::CalcCollisionShape(const FTransform& LocalToWorld, FCollisionShape& OutShape) const
{
    OutShape = FCollisionShape::MakeSphere(FMath::Max(0.0f, SphereRadius) * static_cast<float>(LocalToWorld.GetMinimumAxisScale()));
    return true;
}
