#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "UObject/ObjectMacros.h"

// Shape of a navigation query.
enum class ETraceShape : uint8
{
    Line = 0,
    Sphere = 1,
    Capsule = 2,
    Box = 3,
};

// Kind of a navigation query.
enum class ETraceType : uint8
{
    Single = 0,
    Multi = 1,
    Any = 2,
    Blocking = 3,
};

// What a navigation query runs by: a collision profile, the kind of query, the shape and the options.
struct FTraceProfile
{
    FName CollisionProfile = FName(TEXT("Gnome"));
    ETraceShape ShapeType = ETraceShape::Line;
    ETraceType TraceType = ETraceType::Multi;
    // Runs every query again with the opposite complex-collision setting.
    bool TraceComplexAndSimple = false;
    bool TraceComplex = true;
    bool SkipNarrowPhase = false;
    bool FindInitialOverlaps = true;
    bool ReturnPhysicalMaterial = false;
    // 0 any, 1 static, 2 dynamic.
    int32 QueryMobility = 0;
    bool IgnoreBlocks = false;
    bool IgnoreTouches = true;
};

// The shape a query sweeps or places: a sphere of Radius, a capsule of Radius and half height Extent,
// a box of half extent Extent, or a line for any other kind.
struct FTraceShapeArgs
{
    ETraceShape CollisionShapeType = ETraceShape::Line;
    float Radius = 0.0f;
    float Extent = 0.0f;
};

// How debug tools draw a profile's query: the shape, the line and the box of a sweep, an overlap
// that found something or nothing, and each hit's impact point (in the other colour when its normal
// faces along the query) with arrows to it and along its normal.
struct FTraceProfileDebugData
{
    DECLARE_STRUCT(FTraceProfileDebugData)

    FLinearColor ShapeColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float LineThickness = 5.0f;
    FColor LineColor = FColor::White;
    float BoxThickness = 5.0f;
    FColor BoxColor = FColor::White;
    FColor OverlapSuccessColor = FColor(0, 255, 0);
    FColor OverlapFailureColor = FColor(243, 156, 18);
    float ImpactPointThickness = 20.0f;
    FColor ImpactPointColor = FColor(0, 255, 0);
    FColor ImpactPointWrongNormalColor = FColor(243, 156, 18);
    FColor ArrowColorImpactPoint = FColor(46, 204, 113);
    FColor ArrowColorImpactNormal = FColor(0, 255, 255);
};
