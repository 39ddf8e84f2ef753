#include "Components/InstancedStaticMeshComponent.h"
#include "PhysicsEngine/BodySetup.h"
#include "Components/SplineComponent.h"
#include "Engine/StaticMesh.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UStaticMesh).Property("BodySetup", &ThisClass::BodySetup);
IMPLEMENT_CLASS(UInstancedStaticMeshComponent);
IMPLEMENT_CLASS(USplineComponent);

int32 UInstancedStaticMeshComponent::AddInstance(const FTransform& InstanceTransform, bool bWorldSpace)
{
    const FTransform Relative = bWorldSpace ? InstanceTransform.GetRelativeTransform(GetComponentTransform()) : InstanceTransform;
    return Instances.Add(Relative);
}

bool UInstancedStaticMeshComponent::RemoveInstance(int32 InstanceIndex)
{
    if (!Instances.IsValidIndex(InstanceIndex)) return false;
    Instances.RemoveAt(InstanceIndex);
    return true;
}

bool UInstancedStaticMeshComponent::GetInstanceTransform(int32 InstanceIndex, FTransform& OutTransform, bool bWorldSpace) const
{
    if (!Instances.IsValidIndex(InstanceIndex)) return false;
    OutTransform = bWorldSpace ? Instances[InstanceIndex] * GetComponentTransform() : Instances[InstanceIndex];
    return true;
}

void USplineComponent::AddSplinePoint(const FVector& Location, ESplineCoordinateSpace Space, const FRotator& Rotation, const FVector& Scale)
{
    FPoint Point;
    if (Space == ESplineCoordinateSpace::World)
    {
        const FTransform& ToWorld = GetComponentTransform();
        Point.Location = ToWorld.InverseTransformPosition(Location);
        Point.Rotation = (ToWorld.GetRotation().Inverse() * Rotation.Quaternion()).Rotator();
    }
    else
    {
        Point.Location = Location;
        Point.Rotation = Rotation;
    }
    Point.Scale = Scale;
    Points.Add(Point);
}

const USplineComponent::FPoint* USplineComponent::FindPoint(int32 PointIndex) const
{
    if (Points.IsEmpty()) return nullptr;
    return &Points[FMath::Clamp(PointIndex, 0, Points.Num() - 1)];
}

FVector USplineComponent::GetLocationAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace Space) const
{
    const FPoint* Point = FindPoint(PointIndex);
    if (!Point) return FVector::ZeroVector;
    return Space == ESplineCoordinateSpace::World ? GetComponentTransform().TransformPosition(Point->Location) : Point->Location;
}

FRotator USplineComponent::GetRotationAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace Space) const
{
    const FPoint* Point = FindPoint(PointIndex);
    if (!Point) return FRotator::ZeroRotator;
    return Space == ESplineCoordinateSpace::World ? (GetComponentTransform().GetRotation() * Point->Rotation.Quaternion()).Rotator() : Point->Rotation;
}

FVector USplineComponent::GetScaleAtSplinePoint(int32 PointIndex) const
{
    const FPoint* Point = FindPoint(PointIndex);
    return Point ? Point->Scale : FVector::OneVector;
}
