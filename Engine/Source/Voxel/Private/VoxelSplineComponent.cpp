#include "VoxelSplineComponent.h"

#include "UObject/ReflectionBuilder.h"
#include "VoxelCharacter.h"

FVector UVoxelSplineComponent::GetWorldLocationAtSplinePoint(int32 Index) const
{
    if (!SplinePoints.IsValidIndex(Index)) return FVector::ZeroVector;
    return GetComponentTransform().TransformPosition(SplinePoints[Index]);
}

FBox UVoxelSplineComponent::GetWorldBounds() const
{
    FBox Bounds;
    for (int32 Index = 0; Index < SplinePoints.Num(); ++Index) Bounds += GetWorldLocationAtSplinePoint(Index);
    return Bounds;
}

IMPLEMENT_CLASS(UVoxelSplineComponent)
    .Property("SplinePoints", &ThisClass::SplinePoints, CPF_Edit);
IMPLEMENT_CLASS(AVoxelCharacter);
