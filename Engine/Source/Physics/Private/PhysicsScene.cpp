#include "Physics/PhysicsScene.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
bool BoxesTouch(const FBox& A, const FBox& B)
{
    return A.Min.X <= B.Max.X && A.Max.X >= B.Min.X && A.Min.Y <= B.Max.Y && A.Max.Y >= B.Min.Y && A.Min.Z <= B.Max.Z &&
           A.Max.Z >= B.Min.Z;
}

bool Contains(TArrayView<const uint64> Ids, uint64 Id)
{
    if (Id == 0) return false;
    for (const uint64 Entry : Ids)
    {
        if (Entry == Id) return true;
    }
    return false;
}

FBox MovedBy(const FBox& Box, const FVector& Offset)
{
    return FBox(Box.Min + Offset, Box.Max + Offset);
}

FBox Union(const FBox& A, const FBox& B)
{
    return FBox(A.Min.ComponentMin(B.Min), A.Max.ComponentMax(B.Max));
}

// When a box moving by Delta first meets a still one (as a fraction of Delta), if it does within [0, 1].
bool SweepBoxes(const FBox& Moving, const FVector& Delta, const FBox& Still, double& OutEnter)
{
    double Enter = 0.0;
    double Exit = 1.0;
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        const double D = Delta[Axis];
        const double GapLow = Still.Min[Axis] - Moving.Max[Axis];
        const double GapHigh = Still.Max[Axis] - Moving.Min[Axis];
        if (D == 0.0)
        {
            if (GapLow > 0.0 || GapHigh < 0.0) return false;
            continue;
        }
        double T0 = GapLow / D;
        double T1 = GapHigh / D;
        if (T0 > T1) std::swap(T0, T1);
        Enter = FMath::Max(Enter, T0);
        Exit = FMath::Min(Exit, T1);
        if (Enter > Exit) return false;
    }
    OutEnter = Enter;
    return true;
}

// The terrain's heights on the lattice points of one patch of cells.
struct FTerrainPatch
{
    double CellSize = 50.0;
    int64 X0 = 0;
    int64 Y0 = 0;
    int32 CellsX = 0;
    int32 CellsY = 0;
    double MinHeight = 0.0;
    std::vector<double>* Heights = nullptr;

    double Height(int32 IX, int32 IY) const { return (*Heights)[static_cast<size_t>(IY) * (CellsX + 1) + IX]; }
    FVector Point(int32 IX, int32 IY) const
    {
        return FVector(static_cast<double>(X0 + IX) * CellSize, static_cast<double>(Y0 + IY) * CellSize, Height(IX, IY));
    }
};

// Samples the lattice points under Bounds (cells are capped so that one patch stays small; callers
// split long sweeps into pieces).
void SamplePatch(const IPhysicsHeightField& Field, const FBox& Bounds, FTerrainPatch& Patch)
{
    const double Cell = Field.GetCellSize() > 0.0 ? Field.GetCellSize() : 50.0;
    Patch.CellSize = Cell;
    Patch.X0 = static_cast<int64>(std::floor(Bounds.Min.X / Cell));
    Patch.Y0 = static_cast<int64>(std::floor(Bounds.Min.Y / Cell));
    const int64 X1 = static_cast<int64>(std::floor(Bounds.Max.X / Cell));
    const int64 Y1 = static_cast<int64>(std::floor(Bounds.Max.Y / Cell));
    Patch.CellsX = static_cast<int32>(FMath::Clamp<int64>(X1 - Patch.X0 + 1, 1, 4096));
    Patch.CellsY = static_cast<int32>(FMath::Clamp<int64>(Y1 - Patch.Y0 + 1, 1, 4096));
    static thread_local std::vector<double> Scratch;
    Scratch.resize(static_cast<size_t>(Patch.CellsX + 1) * (Patch.CellsY + 1));
    Patch.Heights = &Scratch;
    Patch.MinHeight = std::numeric_limits<double>::max();
    for (int32 IY = 0; IY <= Patch.CellsY; ++IY)
    {
        for (int32 IX = 0; IX <= Patch.CellsX; ++IX)
        {
            const double H = Field.GetHeight(static_cast<double>(Patch.X0 + IX) * Cell, static_cast<double>(Patch.Y0 + IY) * Cell);
            Scratch[static_cast<size_t>(IY) * (Patch.CellsX + 1) + IX] = H;
            Patch.MinHeight = FMath::Min(Patch.MinHeight, H);
        }
    }
}

// The patch's cells (a range of each axis) that may touch the box Around: one cell more on the low
// side, so that a cell whose edge the box touches is in.
struct FPatchCells
{
    int32 X0 = 0;
    int32 X1 = 0;
    int32 Y0 = 0;
    int32 Y1 = 0;

    explicit FPatchCells(const FTerrainPatch& Patch) : X1(Patch.CellsX - 1), Y1(Patch.CellsY - 1) {}
    FPatchCells(const FTerrainPatch& Patch, const FBox& Around)
    {
        auto Cell = [&](double At, int64 Origin, int32 Count)
        { return static_cast<int32>(FMath::Clamp<int64>(static_cast<int64>(std::floor(At / Patch.CellSize)) - Origin, 0, Count - 1)); };
        X0 = FMath::Max(0, Cell(Around.Min.X, Patch.X0, Patch.CellsX) - 1);
        X1 = Cell(Around.Max.X, Patch.X0, Patch.CellsX);
        Y0 = FMath::Max(0, Cell(Around.Min.Y, Patch.Y0, Patch.CellsY) - 1);
        Y1 = Cell(Around.Max.Y, Patch.Y0, Patch.CellsY);
    }
};

// Calls Visit(A, B, C, BottomZ, FaceIndex) for each terrain triangle (A, B, C) of the patch's Cells
// whose top reaches MinZ and whose column's box Wanted accepts; stops when Visit returns false.
template <typename FWanted, typename FVisit>
void ForEachColumnTriangle(const FTerrainPatch& Patch, const FPatchCells& Cells, double MinZ, FWanted&& Wanted, FVisit&& Visit)
{
    const double BottomZ = FMath::Min(MinZ, Patch.MinHeight) - 100.0;
    for (int32 IY = Cells.Y0; IY <= Cells.Y1; ++IY)
    {
        for (int32 IX = Cells.X0; IX <= Cells.X1; ++IX)
        {
            const FVector P00 = Patch.Point(IX, IY);
            const FVector P10 = Patch.Point(IX + 1, IY);
            const FVector P01 = Patch.Point(IX, IY + 1);
            const FVector P11 = Patch.Point(IX + 1, IY + 1);
            // The cell's index in the terrain's lattice, folded into 31 bits for the hit's face index.
            const int64 CellKey = ((Patch.Y0 + IY) * 73856093LL) ^ ((Patch.X0 + IX) * 19349663LL);
            const int32 Face = static_cast<int32>((static_cast<uint64>(CellKey) & 0x3FFFFFFFull) * 2);
            const FVector Low(P00.X, P00.Y, BottomZ);
            const double TopA = FMath::Max3(P00.Z, P10.Z, P11.Z);
            const double TopB = FMath::Max3(P00.Z, P11.Z, P01.Z);
            if (TopA >= MinZ && Wanted(FBox(Low, FVector(P11.X, P11.Y, TopA))) && !Visit(P00, P10, P11, BottomZ, Face)) return;
            if (TopB >= MinZ && Wanted(FBox(Low, FVector(P11.X, P11.Y, TopB))) && !Visit(P00, P11, P01, BottomZ, Face + 1)) return;
        }
    }
}

// The point of the triangle (A, B, C) nearest to P, in the plane (Z is ignored and left 0).
FVector ClosestInTriangleXY(const FVector& P, const FVector& A, const FVector& B, const FVector& C)
{
    const FVector AB(B.X - A.X, B.Y - A.Y, 0.0);
    const FVector AC(C.X - A.X, C.Y - A.Y, 0.0);
    const FVector AP(P.X - A.X, P.Y - A.Y, 0.0);
    const FVector A2(A.X, A.Y, 0.0);
    const double D1 = AB | AP;
    const double D2 = AC | AP;
    if (D1 <= 0.0 && D2 <= 0.0) return A2;
    const FVector BP(P.X - B.X, P.Y - B.Y, 0.0);
    const double D3 = AB | BP;
    const double D4 = AC | BP;
    if (D3 >= 0.0 && D4 <= D3) return FVector(B.X, B.Y, 0.0);
    const double VC = D1 * D4 - D3 * D2;
    if (VC <= 0.0 && D1 >= 0.0 && D3 <= 0.0) return A2 + AB * (D1 / (D1 - D3));
    const FVector CP(P.X - C.X, P.Y - C.Y, 0.0);
    const double D5 = AB | CP;
    const double D6 = AC | CP;
    if (D6 >= 0.0 && D5 <= D6) return FVector(C.X, C.Y, 0.0);
    const double VB = D5 * D2 - D1 * D6;
    if (VB <= 0.0 && D2 >= 0.0 && D6 <= 0.0) return A2 + AC * (D2 / (D2 - D6));
    const double VA = D3 * D6 - D5 * D4;
    if (VA <= 0.0 && (D4 - D3) >= 0.0 && (D5 - D6) >= 0.0)
    {
        const FVector BC(C.X - B.X, C.Y - B.Y, 0.0);
        return FVector(B.X, B.Y, 0.0) + BC * ((D4 - D3) / ((D4 - D3) + (D5 - D6)));
    }
    const double Denominator = 1.0 / (VA + VB + VC);
    return A2 + AB * (VB * Denominator) + AC * (VC * Denominator);
}

// The top of one terrain column: its triangle, the triangle's upward normal (as the column's top
// face has it) and the column's bottom.
struct FColumnTop
{
    FVector A;
    FVector B;
    FVector C;
    FVector Up;
    double BottomZ = 0.0;

    FColumnTop(const FVector& InA, const FVector& InB, const FVector& InC, double InBottomZ) : A(InA), B(InB), C(InC), BottomZ(InBottomZ)
    {
        // Computed as FConvexCore::MakeColumn computes its top face.
        Up = ((B - A) ^ (C - A)).GetSafeNormal();
        if (Up.Z < 0.0) Up = -Up;
    }
    FConvexCore MakeColumn() const { return FConvexCore::MakeColumn(A, B, C, BottomZ); }
};

// Whether the column under Top lies wholly beyond one of the planes that bound it, as ClearOf(Normal,
// OnPlane) tells for the outward Normal of a plane through OnPlane: the column lies below the plane
// of its top triangle and inside the upright planes through the triangle's slanted edges. (Its sides
// along the lattice are its box, which callers test apart.) False for a top that is upright.
template <typename FClearOf>
bool ClearOfColumnPlanes(const FColumnTop& Top, FClearOf&& ClearOf)
{
    if (!(Top.Up.Z > 1e-6)) return false;
    if (ClearOf(Top.Up, Top.A)) return true;
    const FVector Corners[3] = {Top.A, Top.B, Top.C};
    for (int32 Index = 0; Index < 3; ++Index)
    {
        const FVector& From = Corners[Index];
        const FVector& To = Corners[(Index + 1) % 3];
        if (From.X == To.X || From.Y == To.Y) continue;
        FVector Side(To.Y - From.Y, From.X - To.X, 0.0);
        const double SideLength = Side.Size();
        if (!(SideLength > 1e-12)) continue;
        Side /= SideLength;
        // Outward: away from the triangle's third corner.
        if (((Corners[(Index + 2) % 3] - From) | Side) > 0.0) Side = -Side;
        if (ClearOf(Side, From)) return true;
    }
    return false;
}

// A point of the column near P (the column's point below or above P's nearest point of the top
// triangle, between the bottom and the top); false for a top that is upright or degenerate.
bool PointOfColumnNear(const FVector& P, const FColumnTop& Top, FVector& OutPoint)
{
    if (!(Top.Up.Z > 1e-6)) return false;
    const FVector Flat = ClosestInTriangleXY(P, Top.A, Top.B, Top.C);
    const double TopZ = Top.A.Z - (Top.Up.X * (Flat.X - Top.A.X) + Top.Up.Y * (Flat.Y - Top.A.Y)) / Top.Up.Z;
    if (!(TopZ >= Top.BottomZ)) return false;
    OutPoint = FVector(Flat.X, Flat.Y, FMath::Clamp(P.Z, Top.BottomZ, TopZ));
    return true;
}

// What the quick tests of a shape against columns need of it: a ball's centre and reach, or a box's
// centre, axes and half extents (its rounding left out).
struct FShapeProbe
{
    enum class EKind : uint8
    {
        Other,
        Ball,
        Box,
    };
    EKind Kind = EKind::Other;
    FVector Centre = FVector::ZeroVector;
    double Reach = 0.0;
    FVector Axes[3];
    double Halves[3] = {0.0, 0.0, 0.0};

    FShapeProbe(const FConvexCore& Shape, double Margin)
    {
        if (Shape.NumVerts == 1)
        {
            Kind = EKind::Ball;
            Centre = Shape.Verts[0];
            Reach = Shape.Radius - Margin;
        }
        else if (Shape.NumVerts == 8 && Shape.NumFaces == 3)
        {
            Kind = EKind::Box;
            Centre = Shape.Centroid();
            for (int32 Axis = 0; Axis < 3; ++Axis)
            {
                Axes[Axis] = Shape.Faces[Axis];
                double Half = 0.0;
                for (int32 Index = 0; Index < 8; ++Index) Half = FMath::Max(Half, std::abs((Shape.Verts[Index] - Centre) | Axes[Axis]));
                Halves[Axis] = Half - Margin;
            }
        }
    }

    // Whether the shape surely meets the column, by the margin more than the distance's own error:
    // a ball whose centre is within its radius of a point of the column, or a box holding a point
    // of it. False says nothing.
    bool SurelyTouches(const FColumnTop& Top) const
    {
        FVector Point;
        if (Kind == EKind::Ball) return Reach > 0.0 && PointOfColumnNear(Centre, Top, Point) && (Centre - Point).SizeSquared() < Reach * Reach;
        if (Kind != EKind::Box || !PointOfColumnNear(Centre, Top, Point)) return false;
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            if (!(std::abs((Point - Centre) | Axes[Axis]) < Halves[Axis])) return false;
        }
        return true;
    }
};

// The shape made smaller by the contact tolerance: what still meets the terrain overlaps it.
FConvexCore Shrunk(const FConvexCore& Core, double By)
{
    FConvexCore Result = Core;
    if (Core.Radius > 0.0)
    {
        Result.Radius = FMath::Max(0.0, Core.Radius - By);
        return Result;
    }
    if (Core.NumVerts == 8 && Core.NumFaces == 3)
    {
        const FVector Centre = Core.Centroid();
        for (int32 Index = 0; Index < 8; ++Index)
        {
            const FVector Offset = Core.Verts[Index] - Centre;
            FVector Moved = Centre;
            for (int32 Axis = 0; Axis < 3; ++Axis)
            {
                const double Along = Offset | Core.Faces[Axis];
                Moved += Core.Faces[Axis] * (Along > 0.0 ? FMath::Max(0.0, Along - By) : FMath::Min(0.0, Along + By));
            }
            Result.Verts[Index] = Moved;
        }
    }
    return Result;
}

bool HasVolume(const FConvexCore& Core)
{
    return Core.Radius > 0.0 || Core.NumVerts == 8;
}

// How much of StartsInTerrain's answer a caller wants: the deepest triangle (a sweep's way out of the
// ground), or only whether the shape is in the ground at all (an overlap: the first column that
// reaches into the shape answers it).
enum class EGroundQuestion : uint8
{
    Deepest,
    Whether,
};

// Whether Core reaches into the ground of the patch deeper than the contact tolerance. The terrain is
// one solid, so depth is measured below the surface (along the deepest triangle's normal), not to the
// sides of the columns it is cut into.
bool StartsInTerrain(const FTerrainPatch& Patch, const FConvexCore& Core, double& OutDepth, FVector& OutNormal, int32& OutFace,
                     EGroundQuestion Question = EGroundQuestion::Deepest)
{
    // Only the columns the shape's box touches.
    const FBox Bounds = Core.GetBounds().ExpandBy(ConvexGeometry::ContactTolerance);
    const FConvexCore Inner = Shrunk(Core, ConvexGeometry::ContactTolerance);
    const bool bVolume = HasVolume(Core);
    // The quick tests keep a margin over the distance's own error.
    const FShapeProbe Probe(Inner, 0.01);
    const double Clear = Inner.Radius + 0.01;
    bool bInside = false;
    // A shape clear of one of the planes that bound a column by more than its radius is clear of it.
    auto ClearOf = [&](const FVector& Normal, const FVector& OnPlane) { return ((Inner.Support(-Normal) - OnPlane) | Normal) > Clear; };
    auto Consider = [&](const FColumnTop& Top, int32 Face)
    {
        if (Probe.Kind == FShapeProbe::EKind::Ball && Top.Up.Z > 1e-6)
        {
            // A ball's distance to the column is had directly (what the side planes would clear, it
            // clears too); the top's plane is the quicker test.
            if (ClearOf(Top.Up, Top.A)) return;
            if (!ConvexGeometry::IsPointNearColumn(Inner.Verts[0], Inner.Radius + 1e-9, Top.A, Top.B, Top.C, Top.BottomZ)) return;
        }
        else if (ClearOfColumnPlanes(Top, ClearOf))
        {
            return;
        }
        // A shape surely touching the column needs no distance computed (nor the column built).
        else if (!Probe.SurelyTouches(Top))
        {
            const FConvexDistance Gap = ConvexGeometry::Distance(Inner, FVector::ZeroVector, Top.MakeColumn());
            if (!Gap.bIntersecting && Gap.Distance > Inner.Radius + 1e-9) return;
        }
        // How far the shape reaches below the top plane (the way out of the ground is up its normal).
        const double Depth = (Top.A | Top.Up) - ((Core.Support(-Top.Up) | Top.Up) - Core.Radius);
        if (!bVolume && Depth <= ConvexGeometry::ContactTolerance) return;
        if (!bInside || Depth > OutDepth)
        {
            bInside = true;
            OutDepth = Depth;
            OutNormal = Top.Up;
            OutFace = Face;
        }
    };
    ForEachColumnTriangle(Patch, FPatchCells(Patch, Bounds), Bounds.Min.Z, [&](const FBox& Box) { return BoxesTouch(Box, Bounds); },
                          [&](const FVector& A, const FVector& B, const FVector& C, double BottomZ, int32 Face)
                          {
                              Consider(FColumnTop(A, B, C, BottomZ), Face);
                              return !bInside || Question == EGroundQuestion::Deepest;
                          });
    if (bInside) OutDepth = FMath::Max(OutDepth, ConvexGeometry::ContactTolerance);
    return bInside;
}
}

namespace
{
// Whether a shape starts in the ground is asked again and again with the same shape (every sweep to
// a neighbour from one place starts there), so each thread remembers its latest answers for balls
// and capsules, by the scene's contents, the terrain and the shape. A scene's contents and its
// terrains' heights never change under one serial, so a remembered answer is the answer.
class FGroundStartMemo
{
public:
    struct FAnswer
    {
        bool bInside = false;
        double Depth = 0.0;
        FVector Normal = FVector::ZeroVector;
        int32 Face = INDEX_NONE;
    };

    // The answer remembered for the shape, or null; shapes of more than two points are never kept.
    static const FAnswer* Find(uint64 Scene, const void* Terrain, const FConvexCore& Core)
    {
        if (Core.NumVerts > 2) return nullptr;
        const FEntry& Entry = Slot(Scene, Terrain, Core);
        return Entry.Scene == Scene && Entry.Terrain == Terrain && SameShape(Entry, Core) ? &Entry.Answer : nullptr;
    }

    static void Remember(uint64 Scene, const void* Terrain, const FConvexCore& Core, const FAnswer& Answer)
    {
        if (Core.NumVerts > 2) return;
        FEntry& Entry = Slot(Scene, Terrain, Core);
        Entry.Scene = Scene;
        Entry.Terrain = Terrain;
        Entry.NumVerts = Core.NumVerts;
        Entry.Radius = Core.Radius;
        Entry.Verts[0] = Core.Verts[0];
        Entry.Verts[1] = Core.NumVerts > 1 ? Core.Verts[1] : FVector::ZeroVector;
        Entry.Answer = Answer;
    }

private:
    struct FEntry
    {
        uint64 Scene = 0;
        const void* Terrain = nullptr;
        int32 NumVerts = 0;
        double Radius = 0.0;
        FVector Verts[2];
        FAnswer Answer;
    };
    static constexpr size_t NumSlots = size_t(1) << 14;

    static bool SameShape(const FEntry& Entry, const FConvexCore& Core)
    {
        return Entry.NumVerts == Core.NumVerts && Entry.Radius == Core.Radius && Entry.Verts[0] == Core.Verts[0] &&
               (Core.NumVerts < 2 || Entry.Verts[1] == Core.Verts[1]);
    }

    static FEntry& Slot(uint64 Scene, const void* Terrain, const FConvexCore& Core)
    {
        static thread_local std::vector<FEntry> Slots(NumSlots);
        uint64 Hash = Scene * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(Terrain);
        auto Mix = [&Hash](double Value)
        {
            uint64 Bits = 0;
            std::memcpy(&Bits, &Value, sizeof(Value));
            Hash = (Hash ^ Bits) * 0xBF58476D1CE4E5B9ull;
            Hash ^= Hash >> 29;
        };
        for (int32 Index = 0; Index < Core.NumVerts; ++Index)
        {
            Mix(Core.Verts[Index].X);
            Mix(Core.Verts[Index].Y);
            Mix(Core.Verts[Index].Z);
        }
        Mix(Core.Radius);
        return Slots[static_cast<size_t>(Hash) & (NumSlots - 1)];
    }
};

// StartsInTerrain of the patch, or the answer remembered for it.
bool StartsInTerrainRemembered(uint64 Scene, const void* Terrain, const FTerrainPatch& Patch, const FConvexCore& Core, double& OutDepth,
                               FVector& OutNormal, int32& OutFace)
{
    if (const FGroundStartMemo::FAnswer* Known = FGroundStartMemo::Find(Scene, Terrain, Core))
    {
        if (!Known->bInside) return false;
        OutDepth = Known->Depth;
        OutNormal = Known->Normal;
        OutFace = Known->Face;
        return true;
    }
    FGroundStartMemo::FAnswer Answer;
    Answer.Face = OutFace;
    Answer.bInside = StartsInTerrain(Patch, Core, Answer.Depth, Answer.Normal, Answer.Face);
    FGroundStartMemo::Remember(Scene, Terrain, Core, Answer);
    if (!Answer.bInside) return false;
    OutDepth = Answer.Depth;
    OutNormal = Answer.Normal;
    OutFace = Answer.Face;
    return true;
}
}

uint64 FPhysicsScene::NextSerial()
{
    static std::atomic<uint64> Last{0};
    return ++Last;
}

void FPhysicsScene::AddBody(const FConvexCore& Core, const FPhysicsFilter& Filter)
{
    Serial = NextSerial();
    FPhysicsBody& Body = Bodies.AddDefaulted_GetRef();
    Body.Core = Core;
    Body.Bounds = Core.GetBounds();
    Body.Filter = Filter;
}

void FPhysicsScene::AddTerrain(TSharedPtr<const IPhysicsHeightField> Field, const FPhysicsFilter& Filter)
{
    if (!Field) return;
    Serial = NextSerial();
    FPhysicsTerrain& Terrain = Terrains.AddDefaulted_GetRef();
    Terrain.Field = MoveTemp(Field);
    Terrain.Filter = Filter;
}

ECollisionResponse FPhysicsScene::ResponseOf(const FPhysicsFilter& Body, const FPhysicsQueryFilter& Query) const
{
    if (Contains(Query.IgnoredOwners, Body.OwnerId) || Contains(Query.IgnoredComponents, Body.ComponentId)) return ECR_Ignore;
    if (Query.bObjectTypeQuery)
    {
        const bool bInMask = Body.ObjectType >= 0 && Body.ObjectType < 32 && (Query.ObjectTypeMask & (1u << Body.ObjectType)) != 0;
        return bInMask ? ECR_Block : ECR_Ignore;
    }
    const ECollisionResponse BodySide = Body.Responses.GetResponse(Query.Channel);
    const ECollisionResponse QuerySide = Query.ResponseToObjects.GetResponse(Body.ObjectType);
    return BodySide < QuerySide ? BodySide : QuerySide;
}

bool FPhysicsScene::SweepTerrain(const FPhysicsTerrain& Terrain, const FConvexCore& Core, const FVector& Delta, FConvexContact& OutContact,
                                 int32& OutFace, FVector& OutFaceNormal) const
{
    constexpr double SweptClearance = ConvexGeometry::ContactTolerance + 0.01;
    const double Cell = Terrain.Field->GetCellSize() > 0.0 ? Terrain.Field->GetCellSize() : 50.0;
    // Long sweeps go piece by piece (eight cells at most each), so that the cells looked at stay near
    // the path; the first piece with a contact holds the earliest one.
    const int32 Pieces = static_cast<int32>(FMath::Clamp(std::ceil(Delta.Size() / (8.0 * Cell)), 1.0, 1e6));
    const FBox StartBounds = Core.GetBounds();
    for (int32 Piece = 0; Piece < Pieces; ++Piece)
    {
        const double T0 = static_cast<double>(Piece) / Pieces;
        const double T1 = static_cast<double>(Piece + 1) / Pieces;
        const FBox Bounds = Union(MovedBy(StartBounds, Delta * T0), MovedBy(StartBounds, Delta * T1)).ExpandBy(ConvexGeometry::ContactTolerance);
        FTerrainPatch Patch;
        SamplePatch(*Terrain.Field, Bounds, Patch);
        if (Piece == 0)
        {
            double Depth = 0.0;
            FVector Up;
            if (StartsInTerrainRemembered(Serial, Terrain.Field.get(), Patch, Core, Depth, Up, OutFace))
            {
                // Inside the ground: out along the surface normal of the deepest triangle.
                OutContact = FConvexContact();
                OutContact.bStartPenetrating = true;
                OutContact.PenetrationDepth = Depth;
                OutContact.Normal = Up;
                OutContact.ImpactPoint = Core.Support(-Up) - Up * Core.Radius + Up * Depth;
                OutFaceNormal = Up;
                return true;
            }
        }
        double BestTime = T1;
        bool bFound = false;
        // Columns the shape's box cannot reach before the best contact so far are skipped.
        auto Reachable = [&](const FBox& ColumnBounds)
        {
            double Enter = 0.0;
            return SweepBoxes(StartBounds, Delta, ColumnBounds.ExpandBy(ConvexGeometry::ContactTolerance), Enter) && Enter <= BestTime;
        };
        // A shape that stays clear of one of a column's planes (by the tolerance and a margin over
        // rounding) up to the best contact so far cannot meet the column: no distance is computed
        // for it, nor the column built. Clear(0) and Clear(BestTime) bound the clearance between.
        auto SweptClearOf = [&](const FVector& Normal, const FVector& OnPlane)
        {
            const double Start = ((Core.Support(-Normal) - OnPlane) | Normal) - Core.Radius;
            return FMath::Min(Start, Start + BestTime * (Delta | Normal)) > SweptClearance;
        };
        ForEachColumnTriangle(Patch, FPatchCells(Patch), Bounds.Min.Z, Reachable,
                      [&](const FVector& A, const FVector& B, const FVector& C, double BottomZ, int32 Face)
                      {
                          const FColumnTop Top(A, B, C, BottomZ);
                          if (ClearOfColumnPlanes(Top, SweptClearOf)) return true;
                          const FConvexCore Column = Top.MakeColumn();
                          FConvexContact Contact;
                          if (!ConvexGeometry::Sweep(Core, Delta, Column, BestTime, Contact)) return true;
                          if (Contact.bStartPenetrating)
                          {
                              // Within the tolerance of the surface (the ground as a whole was not entered):
                              // a contact at once when moving into the ground.
                              if ((Delta | Column.Faces[0]) >= 0.0) return true;
                              Contact = FConvexContact();
                              Contact.Normal = Column.Faces[0];
                              Contact.ImpactPoint = Core.Support(-Column.Faces[0]) - Column.Faces[0] * Core.Radius;
                          }
                          if (Contact.Time > BestTime || (bFound && Contact.Time == BestTime)) return true;
                          BestTime = Contact.Time;
                          OutContact = Contact;
                          OutFace = Face;
                          OutFaceNormal = Column.Faces[0];
                          bFound = true;
                          return true;
                      });
        if (bFound) return true;
    }
    return false;
}

bool FPhysicsScene::OverlapTerrain(const FPhysicsTerrain& Terrain, const FConvexCore& Core) const
{
    const FBox Bounds = Core.GetBounds();
    FTerrainPatch Patch;
    SamplePatch(*Terrain.Field, Bounds, Patch);
    double Depth = 0.0;
    FVector Up;
    int32 Face = INDEX_NONE;
    return StartsInTerrain(Patch, Core, Depth, Up, Face, EGroundQuestion::Whether);
}

bool FPhysicsScene::Sweep(const FCollisionShape& Shape, const FQuat& Rotation, const FVector& Start, const FVector& End,
                          const FPhysicsQueryFilter& Filter, EPhysicsQueryMode Mode, TArray<FPhysicsHit>& OutHits) const
{
    if (Start.ContainsNaN() || End.ContainsNaN()) return false;
    const FCollisionShape Swept = Shape.IsNearlyZero() ? FCollisionShape() : Shape;
    const FConvexCore Core = FConvexCore::MakeShape(Swept, Start, Rotation);
    const FVector Delta = End - Start;
    const double Length = Delta.Size();
    const FBox StartBounds = Core.GetBounds();
    const FBox SweptBounds = Union(StartBounds, MovedBy(StartBounds, Delta)).ExpandBy(ConvexGeometry::ContactTolerance);

    TArray<FPhysicsHit> Found;
    auto Consider = [&](const FPhysicsFilter& Body, bool bTerrain, const FConvexContact& Contact, int32 Face, const FVector& FaceNormal,
                        ECollisionResponse Response)
    {
        const bool bBlocking = Response == ECR_Block;
        if ((bBlocking && Filter.bIgnoreBlocks) || (!bBlocking && Filter.bIgnoreTouches)) return false;
        if (Contact.bStartPenetrating && !Filter.bFindInitialOverlaps) return false;
        FPhysicsHit& Hit = Found.AddDefaulted_GetRef();
        Hit.Time = Contact.Time;
        Hit.Distance = Contact.Time * Length;
        Hit.Location = Start + Delta * Contact.Time;
        // A line meets the surface where it is.
        Hit.ImpactPoint = Swept.IsLine() && !Contact.bStartPenetrating ? Hit.Location : Contact.ImpactPoint;
        // The surface's own normal where it has one (a terrain triangle); a line's normal is the surface's.
        Hit.ImpactNormal = FaceNormal.IsZero() || Contact.bStartPenetrating ? Contact.Normal : FaceNormal;
        Hit.Normal = Swept.IsLine() ? Hit.ImpactNormal : Contact.Normal;
        Hit.PenetrationDepth = Contact.PenetrationDepth;
        Hit.bStartPenetrating = Contact.bStartPenetrating;
        Hit.bBlockingHit = bBlocking;
        Hit.UserIndex = Body.UserIndex;
        Hit.bTerrain = bTerrain;
        Hit.FaceIndex = Face;
        return bBlocking;
    };
    for (const FPhysicsBody& Body : Bodies)
    {
        const ECollisionResponse Response = ResponseOf(Body.Filter, Filter);
        if (Response == ECR_Ignore || !BoxesTouch(Body.Bounds, SweptBounds)) continue;
        FConvexContact Contact;
        if (!ConvexGeometry::Sweep(Core, Delta, Body.Core, 1.0, Contact)) continue;
        if (Consider(Body.Filter, false, Contact, INDEX_NONE, FVector::ZeroVector, Response) && Mode == EPhysicsQueryMode::Test) return true;
    }
    for (const FPhysicsTerrain& Terrain : Terrains)
    {
        const ECollisionResponse Response = ResponseOf(Terrain.Filter, Filter);
        if (Response == ECR_Ignore) continue;
        FConvexContact Contact;
        int32 Face = INDEX_NONE;
        FVector FaceNormal = FVector::ZeroVector;
        if (!SweepTerrain(Terrain, Core, Delta, Contact, Face, FaceNormal)) continue;
        if (Consider(Terrain.Filter, true, Contact, Face, FaceNormal, Response) && Mode == EPhysicsQueryMode::Test) return true;
    }
    if (Mode == EPhysicsQueryMode::Test) return false;

    // In time order; at equal times a start-penetrating hit comes first.
    std::stable_sort(Found.begin(), Found.end(), [](const FPhysicsHit& A, const FPhysicsHit& B) { return A.Time < B.Time; });
    if (Filter.bObjectTypeQuery)
    {
        // Object-type queries know no blocking: the single form gives the nearest hit, the multi form all.
        if (Found.IsEmpty()) return false;
        if (Mode == EPhysicsQueryMode::Single)
        {
            Found[0].bBlockingHit = true;
            OutHits.Add(Found[0]);
        }
        else
        {
            for (FPhysicsHit& Hit : Found) Hit.bBlockingHit = false;
            OutHits.Append(Found);
        }
        return true;
    }
    const FPhysicsHit* Block = nullptr;
    for (const FPhysicsHit& Hit : Found)
    {
        if (Hit.bBlockingHit)
        {
            Block = &Hit;
            break;
        }
    }
    if (Mode == EPhysicsQueryMode::Single)
    {
        if (Block) OutHits.Add(*Block);
        return Block != nullptr;
    }
    for (const FPhysicsHit& Hit : Found)
    {
        if (!Hit.bBlockingHit && (!Block || Hit.Time <= Block->Time)) OutHits.Add(Hit);
    }
    if (Block) OutHits.Add(*Block);
    return Block != nullptr;
}

bool FPhysicsScene::Overlap(const FCollisionShape& Shape, const FQuat& Rotation, const FVector& Location, const FPhysicsQueryFilter& Filter,
                            EPhysicsQueryMode Mode, TArray<FPhysicsOverlap>& OutOverlaps) const
{
    if (Shape.IsLine() || Location.ContainsNaN()) return false;
    const FConvexCore Core = FConvexCore::MakeShape(Shape, Location, Rotation);
    const FBox Bounds = Core.GetBounds();
    bool bBlocked = false;
    auto Record = [&](const FPhysicsFilter& Body, bool bTerrain, ECollisionResponse Response)
    {
        const bool bBlocking = Filter.bObjectTypeQuery || Response == ECR_Block;
        if ((bBlocking && Filter.bIgnoreBlocks) || (!bBlocking && Filter.bIgnoreTouches)) return false;
        bBlocked |= bBlocking;
        if (Mode != EPhysicsQueryMode::Test) OutOverlaps.Add(FPhysicsOverlap{Body.UserIndex, bTerrain, bBlocking});
        return bBlocking && Mode == EPhysicsQueryMode::Test;
    };
    for (const FPhysicsBody& Body : Bodies)
    {
        const ECollisionResponse Response = ResponseOf(Body.Filter, Filter);
        if (Response == ECR_Ignore || !BoxesTouch(Body.Bounds, Bounds)) continue;
        if (!ConvexGeometry::Overlaps(Core, FVector::ZeroVector, Body.Core)) continue;
        if (Record(Body.Filter, false, Response)) return true;
    }
    for (const FPhysicsTerrain& Terrain : Terrains)
    {
        const ECollisionResponse Response = ResponseOf(Terrain.Filter, Filter);
        if (Response == ECR_Ignore || !OverlapTerrain(Terrain, Core)) continue;
        if (Record(Terrain.Filter, true, Response)) return true;
    }
    return bBlocked;
}
