#pragma once

#include "CoreMinimal.h"
#include "Physics/CollisionShape.h"

// Every collision shape here is a convex core (a point, a segment, a box, or a terrain column) grown
// by a radius: a sphere is a point, a capsule a segment, a box a box with no radius. Distances come
// from GJK on the cores; sweeps advance conservatively on that distance; penetration of cores is
// measured by separating axes. Plain data: any thread may use it.
struct FConvexCore
{
    static constexpr int32 MaxVerts = 8;
    static constexpr int32 MaxFaces = 5;
    static constexpr int32 MaxEdges = 9;

    FVector Verts[MaxVerts];
    // Face normals and edge directions: the candidate axes of the separating-axis test.
    FVector Faces[MaxFaces];
    FVector Edges[MaxEdges];
    int32 NumVerts = 0;
    int32 NumFaces = 0;
    int32 NumEdges = 0;
    double Radius = 0.0;

    // The core's vertex furthest along Dir.
    FVector Support(const FVector& Dir) const;
    FVector Centroid() const;
    // The box around the shape (core and radius).
    FBox GetBounds() const;

    static FConvexCore MakePoint(const FVector& Point, double Radius);
    static FConvexCore MakeSegment(const FVector& A, const FVector& B, double Radius);
    static FConvexCore MakeBox(const FVector& Center, const FQuat& Rotation, const FVector& HalfExtent);
    // A solid column: the triangle on top and its vertical projection down to BottomZ.
    static FConvexCore MakeColumn(const FVector& A, const FVector& B, const FVector& C, double BottomZ);
    // A query shape placed at Center with Rotation.
    static FConvexCore MakeShape(const FCollisionShape& Shape, const FVector& Center, const FQuat& Rotation);
};

struct FConvexDistance
{
    // Distance between the cores (radii not taken off); 0 when they intersect.
    double Distance = 0.0;
    bool bIntersecting = false;
    // The closest points of the two cores.
    FVector PointA = FVector::ZeroVector;
    FVector PointB = FVector::ZeroVector;
};

struct FConvexContact
{
    // Fraction of the sweep at first contact.
    double Time = 0.0;
    bool bStartPenetrating = false;
    // Penetration at the start, along Normal (0 otherwise).
    double PenetrationDepth = 0.0;
    // Points from the static shape toward the moving one (the way out of it).
    FVector Normal = FVector(0.0, 0.0, 1.0);
    // The contact point on the static shape's surface.
    FVector ImpactPoint = FVector::ZeroVector;
};

namespace ConvexGeometry
{
// Surfaces closer than this count as touching: touching shapes neither overlap nor block a sweep that
// slides along them or leaves them.
inline constexpr double ContactTolerance = 1e-3;

// GJK distance between A moved by OffsetA and B.
FConvexDistance Distance(const FConvexCore& A, const FVector& OffsetA, const FConvexCore& B);
// The distance from P to the solid column of FConvexCore::MakeColumn(A, B, C, BottomZ), computed
// directly (0 inside); what Distance answers for a point and that column, without building it. The
// triangle's plan must have an area (a column standing on a line has no top to speak of).
double PointToColumnDistance(const FVector& P, const FVector& A, const FVector& B, const FVector& C, double BottomZ);
// Whether P lies within Reach of that column: PointToColumnDistance(...) <= Reach, answered with
// less work where the answer is yes.
bool IsPointNearColumn(const FVector& P, double Reach, const FVector& A, const FVector& B, const FVector& C, double BottomZ);
// How deep A moved by OffsetA sits in B (shapes with radii), and the direction that takes A out;
// a depth of 0 or less means they do not overlap.
double Penetration(const FConvexCore& A, const FVector& OffsetA, const FConvexCore& B, FVector& OutNormal);
// Whether the shapes overlap by more than the contact tolerance.
bool Overlaps(const FConvexCore& A, const FVector& OffsetA, const FConvexCore& B);
// Sweeps A by Delta (fractions 0 to MaxTime) against B. True at the first contact, or when A starts
// inside B; a shape that starts touching and moves away or along the surface does not hit.
bool Sweep(const FConvexCore& A, const FVector& Delta, const FConvexCore& B, double MaxTime, FConvexContact& OutContact);
}
