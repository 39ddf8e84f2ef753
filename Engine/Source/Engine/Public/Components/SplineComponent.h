#pragma once

#include "Components/SceneComponent.h"

enum class ESplineCoordinateSpace : uint8
{
    Local,
    World,
};

// A curve through points given relative to the component. Points carry a location, a rotation and a
// scale; between points nothing is evaluated here (what is read is the points themselves).
class USplineComponent : public USceneComponent
{
    DECLARE_CLASS(USplineComponent, USceneComponent)

public:
    USplineComponent() = default;

    struct FPoint
    {
        FVector Location = FVector::ZeroVector;
        FRotator Rotation = FRotator::ZeroRotator;
        FVector Scale = FVector::OneVector;
    };

    void AddSplinePoint(const FVector& Location, ESplineCoordinateSpace Space, const FRotator& Rotation = FRotator::ZeroRotator,
                        const FVector& Scale = FVector::OneVector);
    void ClearSplinePoints() { Points.Reset(); }
    int32 GetNumberOfSplinePoints() const { return Points.Num(); }

    // For an index outside the points the nearest point is read (the engine clamps); zero, zero and
    // one without points.
    FVector GetLocationAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace Space) const;
    FRotator GetRotationAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace Space) const;
    // Scales are those of the points themselves, in either space.
    FVector GetScaleAtSplinePoint(int32 PointIndex) const;

private:
    const FPoint* FindPoint(int32 PointIndex) const;

    TArray<FPoint> Points;
};
