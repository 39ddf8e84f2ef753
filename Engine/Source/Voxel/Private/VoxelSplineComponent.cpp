/*
 * Treats the stored points as a chain of straight segments and answers in world space for
 * locations, bounds and lengths. These methods store nothing between calls, so edited points need
 * no update step. Length and distance walk the same segments, so a distance equal to the length
 * lands on the end.
 */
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

double UVoxelSplineComponent::GetSplineLength() const
{
    const int32 Count = SplinePoints.Num();
    if (Count < 2) return 0.0;
    const FTransform Transform = GetComponentTransform();
    double Length = 0.0;
    FVector Previous = Transform.TransformPosition(SplinePoints[0]);
    // A closed loop has one more segment, back to the first point: with 4 points, segment 4 ends
    // at 4 % 4 = 0.
    const int32 Segments = bClosedLoop ? Count : Count - 1;
    for (int32 Segment = 1; Segment <= Segments; ++Segment)
    {
        const FVector Next = Transform.TransformPosition(SplinePoints[Segment % Count]);
        Length += FVector::Dist(Previous, Next);
        Previous = Next;
    }
    return Length;
}

FVector UVoxelSplineComponent::GetWorldLocationAtDistanceAlongSpline(double Distance) const
{
    const int32 Count = SplinePoints.Num();
    if (Count == 0) return FVector::ZeroVector;
    const FTransform Transform = GetComponentTransform();
    FVector Previous = Transform.TransformPosition(SplinePoints[0]);
    // Written as a negation so that NaN gives the start as well.
    if (Count == 1 || !(Distance > 0.0)) return Previous;
    const int32 Segments = bClosedLoop ? Count : Count - 1;
    double Walked = 0.0;
    for (int32 Segment = 1; Segment <= Segments; ++Segment)
    {
        const FVector Next = Transform.TransformPosition(SplinePoints[Segment % Count]);
        const double Step = FVector::Dist(Previous, Next);
        // Segments of length 0, from duplicate points, must not reach the division. With segments
        // of 100 and 50, distance 120 lies (120 - 100) / 50 = 0.4 along the second.
        if (Walked + Step >= Distance && Step > 0.0) return Previous + (Next - Previous) * ((Distance - Walked) / Step);
        Walked += Step;
        Previous = Next;
    }
    return Previous;
}

IMPLEMENT_CLASS(UVoxelSplineComponent)
    .Property("SplinePoints", &ThisClass::SplinePoints, CPF_Edit)
    .Property("bClosedLoop", &ThisClass::bClosedLoop, CPF_Edit);
IMPLEMENT_CLASS(AVoxelCharacter);
