/*
 * Measures distance, overlap and time of impact between convex shapes, each held as a small set of
 * vertices (the core) with a radius around it. Distance walks a simplex over the difference of two
 * cores towards the origin, ignoring the radii; Penetration subtracts the gap from the radii or,
 * when the cores themselves meet, tests separating axes. Sweep moves one shape forward step by
 * step, using Distance for each step and Penetration for the start. Normals point from B towards A
 * throughout. The column functions answer point queries against a triangle extended down to a
 * bottom height, without building a core.
 */
#include "Physics/ConvexGeometry.h"

#include <cmath>
#include <limits>

// The core vertex farthest along Dir, radius left out. Dir need not have unit length, ties keep
// the earlier vertex, and at least one vertex must exist.
FVector FConvexCore::Support(const FVector& Dir) const
{
    int32 Best = 0;
    double BestDot = Verts[0] | Dir;
    for (int32 Index = 1; Index < NumVerts; ++Index)
    {
        const double Dot = Verts[Index] | Dir;
        if (Dot > BestDot)
        {
            BestDot = Dot;
            Best = Index;
        }
    }
    return Verts[Best];
}

// The mean of the vertices, not the centre of volume; it serves only as a first search direction.
// An empty core gives zero.
FVector FConvexCore::Centroid() const
{
    FVector Sum = FVector::ZeroVector;
    for (int32 Index = 0; Index < NumVerts; ++Index) Sum += Verts[Index];
    return NumVerts > 0 ? Sum / static_cast<double>(NumVerts) : Sum;
}

// The box around the vertices, grown by the radius on all sides. It starts from the first vertex,
// so the core must not be empty.
FBox FConvexCore::GetBounds() const
{
    FVector Min = Verts[0];
    FVector Max = Verts[0];
    for (int32 Index = 1; Index < NumVerts; ++Index)
    {
        Min = Min.ComponentMin(Verts[Index]);
        Max = Max.ComponentMax(Verts[Index]);
    }
    return FBox(Min - FVector(Radius), Max + FVector(Radius));
}

// A sphere is a point with a radius. It has no faces or edges, so it adds no axis of its own to a
// penetration test.
FConvexCore FConvexCore::MakePoint(const FVector& Point, double InRadius)
{
    FConvexCore Core;
    Core.Verts[0] = Point;
    Core.NumVerts = 1;
    Core.Radius = InRadius;
    return Core;
}

FConvexCore FConvexCore::MakeSegment(const FVector& A, const FVector& B, double InRadius)
{
    FConvexCore Core;
    Core.Verts[0] = A;
    Core.Verts[1] = B;
    Core.NumVerts = 2;
    const FVector Dir = (B - A).GetSafeNormal();
    // With both ends at the same place there is no direction, and the core keeps two equal
    // vertices but no edge.
    if (!Dir.IsZero()) Core.Edges[Core.NumEdges++] = Dir;
    Core.Radius = InRadius;
    return Core;
}

// Three axes are enough for faces and edges alike, because opposite faces share an axis and the
// penetration test tries both directions of it.
FConvexCore FConvexCore::MakeBox(const FVector& Center, const FQuat& Rotation, const FVector& HalfExtent)
{
    FConvexCore Core;
    const FVector AxisX = Rotation.RotateVector(FVector(1.0, 0.0, 0.0));
    const FVector AxisY = Rotation.RotateVector(FVector(0.0, 1.0, 0.0));
    const FVector AxisZ = Rotation.RotateVector(FVector(0.0, 0.0, 1.0));
    for (int32 Corner = 0; Corner < 8; ++Corner)
    {
        // The corner's bits choose the signs: corner 5 is binary 101, so +X, -Y, +Z.
        const double SX = (Corner & 1) ? 1.0 : -1.0;
        const double SY = (Corner & 2) ? 1.0 : -1.0;
        const double SZ = (Corner & 4) ? 1.0 : -1.0;
        Core.Verts[Corner] = Center + AxisX * (SX * HalfExtent.X) + AxisY * (SY * HalfExtent.Y) + AxisZ * (SZ * HalfExtent.Z);
    }
    Core.NumVerts = 8;
    Core.Faces[0] = Core.Edges[0] = AxisX;
    Core.Faces[1] = Core.Edges[1] = AxisY;
    Core.Faces[2] = Core.Edges[2] = AxisZ;
    Core.NumFaces = 3;
    Core.NumEdges = 3;
    return Core;
}

// A prism with a sloped triangle on top, straight sides and a flat bottom at BottomZ. Corners may
// come in either winding. Full size is 6 vertices, 5 face normals and 7 edge directions.
FConvexCore FConvexCore::MakeColumn(const FVector& A, const FVector& B, const FVector& C, double BottomZ)
{
    FConvexCore Core;
    const FVector Top[3] = {A, B, C};
    for (int32 Index = 0; Index < 3; ++Index)
    {
        Core.Verts[Index] = Top[Index];
        Core.Verts[Index + 3] = FVector(Top[Index].X, Top[Index].Y, BottomZ);
    }
    Core.NumVerts = 6;
    FVector Up = ((B - A) ^ (C - A)).GetSafeNormal();
    // The winding decides which way the cross product points, so it is turned upwards.
    if (Up.Z < 0.0) Up = -Up;
    Core.Faces[Core.NumFaces++] = Up;
    Core.Faces[Core.NumFaces++] = FVector(0.0, 0.0, -1.0);
    for (int32 Index = 0; Index < 3; ++Index)
    {
        const FVector Edge = Top[(Index + 1) % 3] - Top[Index];
        const FVector Flat = FVector(Edge.X, Edge.Y, 0.0).GetSafeNormal();
        // The top edge runs straight up in the plan, so it has no side face; the vertical edge
        // added at the end covers its direction.
        if (Flat.IsZero()) continue;
        // The edge's plan direction turned by a right angle. It may point into the column for one
        // winding, which does no harm as only the axis counts.
        Core.Faces[Core.NumFaces++] = FVector(Flat.Y, -Flat.X, 0.0);
        // The top edge follows the slope while the bottom edge is its flat shadow, so both
        // directions are needed as edges.
        Core.Edges[Core.NumEdges++] = Edge.GetSafeNormal();
        Core.Edges[Core.NumEdges++] = Flat;
    }
    Core.Edges[Core.NumEdges++] = FVector(0.0, 0.0, 1.0);
    return Core;
}

// Turns a collision shape into a core: the box by its corners, sphere and capsule by a point or
// segment with a radius. An unlisted type becomes a bare point without extent.
FConvexCore FConvexCore::MakeShape(const FCollisionShape& Shape, const FVector& Center, const FQuat& Rotation)
{
    switch (Shape.ShapeType)
    {
    case ECollisionShape::Box: return MakeBox(Center, Rotation, Shape.HalfExtent);
    case ECollisionShape::Sphere: return MakePoint(Center, Shape.Radius);
    case ECollisionShape::Capsule:
    {
        // HalfHeight includes the round cap: 90 with a radius of 30 gives a segment of 60 to
        // either side. A capsule no taller than its radius is a sphere.
        const double HalfSegment = FMath::Max(0.0, static_cast<double>(Shape.HalfHeight) - Shape.Radius);
        if (HalfSegment <= 0.0) return MakePoint(Center, Shape.Radius);
        const FVector Axis = Rotation.RotateVector(FVector(0.0, 0.0, HalfSegment));
        return MakeSegment(Center - Axis, Center + Axis, Shape.Radius);
    }
    default: return MakePoint(Center, 0.0);
    }
}

namespace
{
// One vertex of the Minkowski difference A - B with the two points it came from.
struct FSimplexVertex
{
    // W is A - B. Keeping both points lets the weights found for W give the closest point on
    // either shape.
    FVector W;
    FVector A;
    FVector B;
};

// One to four difference vertices with weights that blend them into the point nearest the origin.
// The weights belong to the vertices by index, so Reduce changes both together.
struct FSimplex
{
    FSimplexVertex V[4];
    double Weights[4] = {1.0, 0.0, 0.0, 0.0};
    int32 Num = 0;

    // Keeps only the vertices named by Keep (with their weights).
    void Reduce(const int32* Keep, const double* NewWeights, int32 Count)
    {
        // Copied aside first, because a kept vertex may move to a slot that is still to be read,
        // as when vertices 2 and 0 are kept in that order.
        FSimplexVertex Kept[4];
        for (int32 Index = 0; Index < Count; ++Index) Kept[Index] = V[Keep[Index]];
        for (int32 Index = 0; Index < Count; ++Index)
        {
            V[Index] = Kept[Index];
            Weights[Index] = NewWeights[Index];
        }
        Num = Count;
    }
    FVector Closest() const
    {
        FVector Point = FVector::ZeroVector;
        for (int32 Index = 0; Index < Num; ++Index) Point += V[Index].W * Weights[Index];
        return Point;
    }
};

// The closest point of a triangle (given by indices into the simplex) to the origin, as indices kept and
// their weights (Ericson's Voronoi-region test). Returns the count kept.
int32 ClosestOnTriangle(const FSimplex& S, int32 IA, int32 IB, int32 IC, int32* Keep, double* Weights)
{
    // Both helpers write the result and return its count, so a region test can hand it straight
    // back.
    auto Vertex = [&](int32 I)
    {
        Keep[0] = I;
        Weights[0] = 1.0;
        return 1;
    };
    auto Edge = [&](int32 I0, int32 I1, double T)
    {
        Keep[0] = I0;
        Keep[1] = I1;
        Weights[0] = 1.0 - T;
        Weights[1] = T;
        return 2;
    };
    const FVector& A = S.V[IA].W;
    const FVector& B = S.V[IB].W;
    const FVector& C = S.V[IC].W;
    const FVector AB = B - A;
    const FVector AC = C - A;
    // The D values are the edge vectors measured against the way from a corner to the origin;
    // their signs tell which corner's region the origin lies in.
    const double D1 = AB | -A;
    const double D2 = AC | -A;
    if (D1 <= 0.0 && D2 <= 0.0) return Vertex(IA);
    const double D3 = AB | -B;
    const double D4 = AC | -B;
    if (D3 >= 0.0 && D4 <= D3) return Vertex(IB);
    // VC, VB and VA grow with the areas opposite C, B and A. One that is not positive means that
    // the origin projects beyond the edge across from that corner.
    const double VC = D1 * D4 - D3 * D2;
    if (VC <= 0.0 && D1 >= 0.0 && D3 <= 0.0) return Edge(IA, IB, D1 / (D1 - D3));
    const double D5 = AB | -C;
    const double D6 = AC | -C;
    if (D6 >= 0.0 && D5 <= D6) return Vertex(IC);
    const double VB = D5 * D2 - D1 * D6;
    if (VB <= 0.0 && D2 >= 0.0 && D6 <= 0.0) return Edge(IA, IC, D2 / (D2 - D6));
    const double VA = D3 * D6 - D5 * D4;
    if (VA <= 0.0 && (D4 - D3) >= 0.0 && (D5 - D6) >= 0.0) return Edge(IB, IC, (D4 - D3) / ((D4 - D3) + (D5 - D6)));
    const double Denom = VA + VB + VC;
    // A degenerate triangle: its first vertex.
    if (!(Denom > 0.0)) return Vertex(IA);
    // Inside the face the areas divided by their sum are the weights; A gets what remains, so the
    // three add up to one.
    const double V = VB / Denom;
    const double W = VC / Denom;
    Keep[0] = IA;
    Keep[1] = IB;
    Keep[2] = IC;
    Weights[0] = 1.0 - V - W;
    Weights[1] = V;
    Weights[2] = W;
    return 3;
}

// Reduces the simplex to the feature closest to the origin; true when the origin is inside it.
bool SolveSimplex(FSimplex& S)
{
    int32 Keep[4];
    double Weights[4];
    switch (S.Num)
    {
    case 1:
        S.Weights[0] = 1.0;
        return false;
    case 2:
    {
        const FVector AB = S.V[1].W - S.V[0].W;
        const double LengthSquared = AB.SizeSquared();
        // The foot of the origin on the segment, held between the ends. From (-1, 2, 0) to (3, 2,
        // 0), T = 4 / 16 = 0.25, and the weights 0.75 and 0.25 give (0, 2, 0). A segment without
        // length uses its first vertex.
        const double T = LengthSquared > 0.0 ? FMath::Clamp(-(S.V[0].W | AB) / LengthSquared, 0.0, 1.0) : 0.0;
        // At an end the other vertex no longer helps and is dropped, which keeps room in the
        // simplex for the next support point.
        if (T <= 0.0)
        {
            Keep[0] = 0;
            Weights[0] = 1.0;
            S.Reduce(Keep, Weights, 1);
        }
        else if (T >= 1.0)
        {
            Keep[0] = 1;
            Weights[0] = 1.0;
            S.Reduce(Keep, Weights, 1);
        }
        else
        {
            S.Weights[0] = 1.0 - T;
            S.Weights[1] = T;
        }
        return false;
    }
    case 3:
    {
        const int32 Count = ClosestOnTriangle(S, 0, 1, 2, Keep, Weights);
        S.Reduce(Keep, Weights, Count);
        return false;
    }
    default:
    {
        // A tetrahedron: the origin is inside unless it lies beyond one of the faces.
        static constexpr int32 FaceIndices[4][4] = {{0, 1, 2, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {1, 3, 2, 0}};
        // Several faces can have the origin on their outer side, so the nearest point over all of
        // them is kept. A row of FaceIndices holds the face's three corners, then the vertex
        // opposite.
        double BestDistance = std::numeric_limits<double>::max();
        int32 BestKeep[4];
        double BestWeights[4];
        int32 BestCount = 0;
        bool bOutsideAny = false;
        for (const auto& Face : FaceIndices)
        {
            const FVector& A = S.V[Face[0]].W;
            const FVector Normal = (S.V[Face[1]].W - A) ^ (S.V[Face[2]].W - A);
            const double SignOrigin = (-A) | Normal;
            const double SignOther = (S.V[Face[3]].W - A) | Normal;
            // When the fourth vertex lies in the face's plane it names no inner side, so the face
            // is examined anyway.
            const bool bFlat = FMath::Abs(SignOther) <= 1e-18 * FMath::Max(1.0, Normal.SizeSquared());
            // Equal signs put the origin on the same side as the opposite vertex, so it is not
            // beyond this face.
            if (!bFlat && SignOrigin * SignOther >= 0.0) continue;
            bOutsideAny = true;
            const int32 Count = ClosestOnTriangle(S, Face[0], Face[1], Face[2], Keep, Weights);
            FVector Point = FVector::ZeroVector;
            for (int32 Index = 0; Index < Count; ++Index) Point += S.V[Keep[Index]].W * Weights[Index];
            const double DistanceSquared = Point.SizeSquared();
            if (DistanceSquared < BestDistance)
            {
                BestDistance = DistanceSquared;
                BestCount = Count;
                for (int32 Index = 0; Index < Count; ++Index)
                {
                    BestKeep[Index] = Keep[Index];
                    BestWeights[Index] = Weights[Index];
                }
            }
        }
        if (!bOutsideAny) return true;
        S.Reduce(BestKeep, BestWeights, BestCount);
        return false;
    }
    }
}

// A is shifted by OffsetA without rebuilding its core, which lets a sweep reuse one core at many
// places. The farthest point of A - B along Dir is A's farthest along Dir minus B's farthest
// against it.
FSimplexVertex SupportOf(const FConvexCore& A, const FVector& OffsetA, const FConvexCore& B, const FVector& Dir)
{
    FSimplexVertex Vertex;
    Vertex.A = A.Support(Dir) + OffsetA;
    Vertex.B = B.Support(-Dir);
    Vertex.W = Vertex.A - Vertex.B;
    return Vertex;
}

// The interval that the core covers along Axis. Axis must have unit length for the result to be a
// distance; the radius is left out.
void ProjectOnto(const FConvexCore& Core, const FVector& Offset, const FVector& Axis, double& OutMin, double& OutMax)
{
    OutMin = OutMax = (Core.Verts[0] + Offset) | Axis;
    for (int32 Index = 1; Index < Core.NumVerts; ++Index)
    {
        const double Dot = (Core.Verts[Index] + Offset) | Axis;
        OutMin = FMath::Min(OutMin, Dot);
        OutMax = FMath::Max(OutMax, Dot);
    }
}

// Any unit vector at right angles to Dir.
FVector Perpendicular(const FVector& Dir)
{
    // Crossing with Z would nearly vanish for a steep Dir, so X takes over from 0.9 on.
    const FVector Other = FMath::Abs(Dir.Z) < 0.9 ? FVector(0.0, 0.0, 1.0) : FVector(1.0, 0.0, 0.0);
    return (Dir ^ Other).GetSafeNormal(UE_SMALL_NUMBER, FVector(0.0, 0.0, 1.0));
}

// The separating-axis penetration of two intersecting cores (radii not included).
double CorePenetration(const FConvexCore& A, const FVector& OffsetA, const FConvexCore& B, FVector& OutNormal)
{
    double Best = std::numeric_limits<double>::max();
    // Remains the answer only if no axis at all could be tried.
    FVector BestNormal(0.0, 0.0, 1.0);
    bool bAny = false;
    auto TryAxis = [&](FVector Axis)
    {
        const double LengthSquared = Axis.SizeSquared();
        // Crossed parallel edges and normals of degenerate faces come out with almost no length
        // and say nothing about a direction.
        if (LengthSquared < 1e-12) return;
        Axis /= FMath::Sqrt(LengthSquared);
        double MinA, MaxA, MinB, MaxB;
        ProjectOnto(A, OffsetA, Axis, MinA, MaxA);
        ProjectOnto(B, FVector::ZeroVector, Axis, MinB, MaxB);
        // How far A must move along the axis to clear B, and along its reverse. With A over 0 to 2
        // and B over 1 to 5 these are 5 and 1, so the depth is 1 and the normal is the reversed
        // axis.
        const double PushPositive = MaxB - MinA;
        const double PushNegative = MaxA - MinB;
        const double Depth = FMath::Min(PushPositive, PushNegative);
        // Strictly smaller, so on a tie the earlier axis stays. Faces are tried first and thus win
        // over edge pairs of the same depth.
        if (!bAny || Depth < Best)
        {
            bAny = true;
            Best = Depth;
            BestNormal = PushPositive <= PushNegative ? Axis : -Axis;
        }
    };
    for (int32 Index = 0; Index < A.NumFaces; ++Index) TryAxis(A.Faces[Index]);
    for (int32 Index = 0; Index < B.NumFaces; ++Index) TryAxis(B.Faces[Index]);
    // Two shapes can be kept apart by a plane along an edge of each without any face showing it,
    // so each pair of edges adds an axis.
    for (int32 IA = 0; IA < A.NumEdges; ++IA)
    {
        for (int32 IB = 0; IB < B.NumEdges; ++IB) TryAxis(A.Edges[IA] ^ B.Edges[IB]);
    }
    if (!bAny)
    {
        // Points and parallel segments: any direction across them.
        const FVector Dir = A.NumEdges > 0 ? A.Edges[0] : (B.NumEdges > 0 ? B.Edges[0] : FVector(0.0, 0.0, 1.0));
        TryAxis(A.NumEdges > 0 || B.NumEdges > 0 ? Perpendicular(Dir) : FVector(0.0, 0.0, 1.0));
    }
    OutNormal = BestNormal;
    // Rounding can leave a tiny negative depth for cores that just touch; it is reported as zero.
    return FMath::Max(0.0, Best);
}
}

namespace
{
// The point of the triangle (A, B, C) nearest to P (the regions of the triangle's corners, edges and
// face, in turn).
FVector ClosestInTriangle(const FVector& P, const FVector& A, const FVector& B, const FVector& C)
{
    // The same region tests as in ClosestOnTriangle, but against any point P and returning the
    // place itself, as no simplex has to be reduced here.
    const FVector AB = B - A;
    const FVector AC = C - A;
    const FVector AP = P - A;
    const double D1 = AB | AP;
    const double D2 = AC | AP;
    if (D1 <= 0.0 && D2 <= 0.0) return A;
    const FVector BP = P - B;
    const double D3 = AB | BP;
    const double D4 = AC | BP;
    if (D3 >= 0.0 && D4 <= D3) return B;
    const double VC = D1 * D4 - D3 * D2;
    if (VC <= 0.0 && D1 >= 0.0 && D3 <= 0.0) return A + AB * (D1 / (D1 - D3));
    const FVector CP = P - C;
    const double D5 = AB | CP;
    const double D6 = AC | CP;
    if (D6 >= 0.0 && D5 <= D6) return C;
    const double VB = D5 * D2 - D1 * D6;
    if (VB <= 0.0 && D2 >= 0.0 && D6 <= 0.0) return A + AC * (D2 / (D2 - D6));
    const double VA = D3 * D6 - D5 * D4;
    if (VA <= 0.0 && (D4 - D3) >= 0.0 && (D5 - D6) >= 0.0) return B + (C - B) * ((D4 - D3) / ((D4 - D3) + (D5 - D6)));
    // Inside the face: for P = (1, 1, 5) over corners (0, 0, 0), (4, 0, 0), (0, 4, 0), VA, VB and
    // VC are 128, 64 and 64, so AB and AC count a quarter each and the result is (1, 1, 0).
    const double Denominator = 1.0 / (VA + VB + VC);
    return A + AB * (VB * Denominator) + AC * (VC * Denominator);
}

// The squared distance in the plan from (X, Y) to the segment from A to B (Z left out).
double PlanDistanceSquaredToSegment(double X, double Y, const FVector& A, const FVector& B)
{
    const double EX = B.X - A.X;
    const double EY = B.Y - A.Y;
    const double Length2 = EX * EX + EY * EY;
    // Clamped to the segment's ends; an edge that is vertical in space has no length in the plan
    // and is treated as the point A.
    const double T = Length2 > 0.0 ? FMath::Clamp(((X - A.X) * EX + (Y - A.Y) * EY) / Length2, 0.0, 1.0) : 0.0;
    const double DX = X - (A.X + EX * T);
    const double DY = Y - (A.Y + EY * T);
    return DX * DX + DY * DY;
}

// The squared distance in the plan from (X, Y) to the convex polygon of Count corners (0 inside).
double PlanDistanceSquaredToPolygon(double X, double Y, const FVector* Corners, int32 Count)
{
    // No corners means nothing to reach, and infinity loses any later minimum.
    if (Count == 0) return std::numeric_limits<double>::infinity();
    bool bPositive = false;
    bool bNegative = false;
    double Least = std::numeric_limits<double>::infinity();
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const FVector& From = Corners[Index];
        const FVector& To = Corners[(Index + 1) % Count];
        // The sign tells on which side of the edge the point lies. Both signs are tracked because
        // corners may run either way round.
        const double Cross = (To.X - From.X) * (Y - From.Y) - (To.Y - From.Y) * (X - From.X);
        bPositive |= Cross > 0.0;
        bNegative |= Cross < 0.0;
        Least = FMath::Min(Least, PlanDistanceSquaredToSegment(X, Y, From, To));
    }
    // A point that never changes sides is inside. One or two corners enclose no area, so for them
    // the edge distance counts.
    return Count >= 3 && !(bPositive && bNegative) ? 0.0 : Least;
}
}

namespace
{
// The squared plan distance from P to the part of the triangle's plan whose top is at or above P's
// height (the top is flat between corners, so that part is the triangle cut along a line).
double PlanDistanceSquaredToReachingPart(const FVector& P, const FVector& A, const FVector& B, const FVector& C)
{
    const FVector Corners[3] = {A, B, C};
    // Four is the most the cut can give: with two corners high enough, they remain and two
    // crossings join them.
    FVector Reaching[4];
    int32 Count = 0;
    for (int32 Index = 0; Index < 3; ++Index)
    {
        const FVector& From = Corners[Index];
        const FVector& To = Corners[(Index + 1) % 3];
        const double FromAbove = From.Z - P.Z;
        const double ToAbove = To.Z - P.Z;
        if (FromAbove >= 0.0) Reaching[Count++] = From;
        // Where the edge crosses P's height: from 4 below to 6 above, the factor is -4 / (-4 - 6)
        // = 0.4 of the way. The sides differ here, so the divisor is not zero.
        if ((FromAbove >= 0.0) != (ToAbove >= 0.0)) Reaching[Count++] = From + (To - From) * (FromAbove / (FromAbove - ToAbove));
    }
    return PlanDistanceSquaredToPolygon(P.X, P.Y, Reaching, Count);
}

// Only for P under the bottom. The plan and height parts add as squares: 3 beside and 4 under
// gives 25, a distance of 5.
double SquaredDistanceBelowBottom(const FVector& P, const FVector& A, const FVector& B, const FVector& C, double BottomZ)
{
    const FVector Plan[3] = {A, B, C};
    const double Under = BottomZ - P.Z;
    return PlanDistanceSquaredToPolygon(P.X, P.Y, Plan, 3) + Under * Under;
}
}

// Below its top the column holds every height, so a point of the column nearest to P either lies on
// the top triangle (where the top is below P) or, where the top is at or above P, straight across
// from P at P's height: the nearer of the top triangle and the part of the triangle's plan whose top
// reaches P's height (in the plan). A point below the bottom adds its height under the bottom.
double ConvexGeometry::PointToColumnDistance(const FVector& P, const FVector& A, const FVector& B, const FVector& C, double BottomZ)
{
    if (P.Z < BottomZ) return std::sqrt(SquaredDistanceBelowBottom(P, A, B, C, BottomZ));
    const double ToTop = (ClosestInTriangle(P, A, B, C) - P).SizeSquared();
    // If the top lies wholly below P, the second value is infinite and the top triangle decides.
    // If P is inside the column, the second value is zero.
    return std::sqrt(FMath::Min(ToTop, PlanDistanceSquaredToReachingPart(P, A, B, C)));
}

bool ConvexGeometry::IsPointNearColumn(const FVector& P, double Reach, const FVector& A, const FVector& B, const FVector& C, double BottomZ)
{
    // Written as a negation so that a NaN reach is turned down together with a negative one.
    if (!(Reach >= 0.0)) return false;
    // Comparing squares gives the same answer as the distance function without its root, and lets
    // the test below stop at the first part that is near enough.
    const double Reach2 = Reach * Reach;
    if (P.Z < BottomZ) return SquaredDistanceBelowBottom(P, A, B, C, BottomZ) <= Reach2;
    // Across first: a point in the ground is near the columns around it that way.
    return PlanDistanceSquaredToReachingPart(P, A, B, C) <= Reach2 || (ClosestInTriangle(P, A, B, C) - P).SizeSquared() <= Reach2;
}

// The gap between the cores with A moved by OffsetA, and the closest points on both; a caller that
// wants surfaces subtracts the radii. V is the point of A - B nearest the origin so far, and each
// round adds the vertex farthest towards the origin, then trims the simplex. Radii are left out so
// that round shapes need no more vertices than their core.
FConvexDistance ConvexGeometry::Distance(const FConvexCore& A, const FVector& OffsetA, const FConvexCore& B)
{
    FConvexDistance Result;
    FSimplex S;
    FVector Dir = (A.Centroid() + OffsetA) - B.Centroid();
    // Centroids in the same place give no direction, and any start will do.
    if (Dir.SizeSquared() < 1e-18) Dir = FVector(1.0, 0.0, 0.0);
    S.V[0] = SupportOf(A, OffsetA, B, -Dir);
    S.Num = 1;
    FVector V = S.V[0].W;
    double Previous = std::numeric_limits<double>::max();
    for (int32 Iteration = 0; Iteration < 64; ++Iteration)
    {
        const double VV = V.SizeSquared();
        // The difference holds the origin, so the cores share a point.
        if (VV <= 1e-18)
        {
            Result.bIntersecting = true;
            break;
        }
        const FSimplexVertex W = SupportOf(A, OffsetA, B, -V);
        // No vertex of the difference lies meaningfully closer than V: V is the closest point.
        if (VV - (V | W.W) <= 1e-12 * VV + 1e-14) break;
        bool bDuplicate = false;
        // A vertex seen again can't improve the simplex, and adding it would make a degenerate
        // one.
        for (int32 Index = 0; Index < S.Num; ++Index) bDuplicate |= S.V[Index].W.Equals(W.W, 0.0);
        if (bDuplicate || S.Num == 4) break;
        S.V[S.Num++] = W;
        if (SolveSimplex(S))
        {
            Result.bIntersecting = true;
            break;
        }
        V = S.Closest();
        const double NewVV = V.SizeSquared();
        // The distance should shrink with each round; once rounding stops it, going on would only
        // circle.
        if (NewVV >= Previous && NewVV >= VV) break;
        Previous = NewVV;
    }
    if (S.Num == 1) S.Weights[0] = 1.0;
    for (int32 Index = 0; Index < S.Num; ++Index)
    {
        // The weights that form V out of the differences also form the closest point on each shape
        // from its own vertices.
        Result.PointA += S.V[Index].A * S.Weights[Index];
        Result.PointB += S.V[Index].B * S.Weights[Index];
    }
    Result.Distance = Result.bIntersecting ? 0.0 : V.Size();
    return Result;
}

// Positive is the depth of the overlap, negative the gap. OutNormal is the direction in which A
// has to move to get out of B.
double ConvexGeometry::Penetration(const FConvexCore& A, const FVector& OffsetA, const FConvexCore& B, FVector& OutNormal)
{
    const FConvexDistance Gap = Distance(A, OffsetA, B);
    const double Radii = A.Radius + B.Radius;
    // Below this gap the difference of the closest points is too short to give a reliable normal,
    // so the separating axes take over.
    if (!Gap.bIntersecting && Gap.Distance > 1e-9)
    {
        OutNormal = (Gap.PointA - Gap.PointB) / Gap.Distance;
        // Cores 1.5 apart with radii of 1 each overlap by 0.5; cores 5 apart give -3.
        return Radii - Gap.Distance;
    }
    return CorePenetration(A, OffsetA, B, OutNormal) + Radii;
}

// Shapes that touch within ContactTolerance do not count as overlapping, so resting contact is not
// reported.
bool ConvexGeometry::Overlaps(const FConvexCore& A, const FVector& OffsetA, const FConvexCore& B)
{
    FVector Normal;
    return Penetration(A, OffsetA, B, Normal) > ContactTolerance;
}

// Advances A along Delta by steps that can't pass through B, until the gap is within tolerance or
// Time exceeds MaxTime. Time is a fraction of Delta, not a length. OutContact is written only when
// the result is true.
bool ConvexGeometry::Sweep(const FConvexCore& A, const FVector& Delta, const FConvexCore& B, double MaxTime, FConvexContact& OutContact)
{
    const double Radii = A.Radius + B.Radius;
    double Time = 0.0;
    FVector LastNormal(0.0, 0.0, 1.0);
    for (int32 Iteration = 0; Iteration < 64; ++Iteration)
    {
        const FVector Offset = Delta * Time;
        const FConvexDistance Gap = Distance(A, Offset, B);
        const bool bCoresApart = !Gap.bIntersecting && Gap.Distance > 1e-9;
        // Once the cores meet, no gap remains to measure, and the radii alone give an upper value.
        const double Separation = bCoresApart ? Gap.Distance - Radii : -Radii;
        // Only the start can be a true overlap, since the steps stop short of the surface; hence
        // the test in the first round alone.
        if (Iteration == 0 && (!bCoresApart || Separation < -ContactTolerance))
        {
            FVector Normal;
            const double Depth = Penetration(A, FVector::ZeroVector, B, Normal);
            if (Depth > ContactTolerance)
            {
                OutContact.Time = 0.0;
                OutContact.bStartPenetrating = true;
                OutContact.PenetrationDepth = Depth;
                OutContact.Normal = Normal;
                // The deepest point of A inside B, moved out to B's surface.
                OutContact.ImpactPoint = A.Support(-Normal) - Normal * A.Radius + Normal * Depth;
                return true;
            }
            // Only touching: treated as a contact at the start when moving in.
            if (!bCoresApart)
            {
                // Moving away or sliding along the surface must stay free, or shapes at rest would
                // block every move.
                if ((Delta | Normal) >= 0.0) return false;
                OutContact = FConvexContact();
                OutContact.Normal = Normal;
                OutContact.ImpactPoint = A.Support(-Normal) - Normal * A.Radius;
                return true;
            }
        }
        if (!bCoresApart)
        {
            // Advanced onto the surface within rounding: the contact is where the last step arrived.
            OutContact = FConvexContact();
            OutContact.Time = Time;
            // Cores that meet have no direction between their closest points, so the normal of the
            // step before is used.
            OutContact.Normal = LastNormal;
            OutContact.ImpactPoint = Gap.PointB;
            return true;
        }
        const FVector Normal = (Gap.PointA - Gap.PointB) / Gap.Distance;
        LastNormal = Normal;
        // How much of the gap closes per unit of Time. The separating plane is fixed by the
        // normal, so only this part of Delta counts.
        const double Approach = -(Delta | Normal);
        if (Separation <= ContactTolerance)
        {
            if (Approach <= 1e-12) return false;
            OutContact = FConvexContact();
            // The last step's own estimate of the remaining gap brings a flat contact exactly onto the surface.
            OutContact.Time = FMath::Clamp(Time + Separation / Approach, 0.0, MaxTime);
            OutContact.Normal = Normal;
            OutContact.ImpactPoint = Gap.PointB + Normal * B.Radius;
            return true;
        }
        // Separated and not closing: as both shapes are convex, they can't meet later on this
        // line.
        if (Approach <= 1e-12) return false;
        // No part of A can reach B before the separating plane is crossed.
        Time += (Separation - ContactTolerance * 0.5) / Approach;
        if (Time > MaxTime) return false;
    }
    return false;
}
