#include "Physics/PhysicsScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace
{
// A flat terrain at height H, or a slope rising along X.
class FPlaneField : public IPhysicsHeightField
{
public:
    FPlaneField(double InHeight, double InSlopeX = 0.0) : Height(InHeight), SlopeX(InSlopeX) {}
    double GetHeight(double X, double Y) const override { return Height + SlopeX * X; }
    double Height;
    double SlopeX;
};

FPhysicsFilter Filter(int32 UserIndex, ECollisionChannel ObjectType = ECC_WorldStatic)
{
    FPhysicsFilter Result;
    Result.UserIndex = UserIndex;
    Result.ObjectType = ObjectType;
    Result.OwnerId = static_cast<uint64>(UserIndex + 1);
    return Result;
}
}

// A shape swept straight down onto a box whose top is at Z = 0, or onto flat ground at Z = 0: the
// shape stops with its lowest point on the surface.
TEST(FPhysicsSceneTest, ShapesSweptDownStopOnTheSurfaceWithTheEngineHitFields)
{
    struct FCase
    {
        const char* Label;
        FCollisionShape Shape;
        FQuat Rotation;
        double LowestBelowCentre;
    };
    const FQuat Tilted(FVector(1.0, 0.0, 0.0), UE_PI / 2.0);
    const FCase Cases[] = {
        {"line", FCollisionShape(), FQuat::Identity, 0.0},
        {"sphere", FCollisionShape::MakeSphere(20.0f), FQuat::Identity, 20.0},
        {"capsule", FCollisionShape::MakeCapsule(20.0f, 50.0f), FQuat::Identity, 50.0},
        {"capsule lying", FCollisionShape::MakeCapsule(20.0f, 50.0f), Tilted, 20.0},
        {"box", FCollisionShape::MakeBox(FVector(10.0, 20.0, 30.0)), FQuat::Identity, 30.0},
    };
    for (const bool bTerrain : {false, true})
    {
        FPhysicsScene Scene;
        if (bTerrain) Scene.AddTerrain(MakeShared<FPlaneField>(0.0), Filter(7));
        else Scene.AddBody(FConvexCore::MakeBox(FVector(0.0, 0.0, -100.0), FQuat::Identity, FVector(500.0, 500.0, 100.0)), Filter(7));
        for (const FCase& Case : Cases)
        {
            const FVector Start(3.0, 4.0, 500.0);
            const FVector End(3.0, 4.0, -100.0);
            TArray<FPhysicsHit> Hits;
            ASSERT_TRUE(Scene.Sweep(Case.Shape, Case.Rotation, Start, End, FPhysicsQueryFilter(), EPhysicsQueryMode::Single, Hits))
                << Case.Label << (bTerrain ? " on terrain" : " on box");
            ASSERT_EQ(Hits.Num(), 1);
            const FPhysicsHit& Hit = Hits[0];
            const double Expected = Case.LowestBelowCentre;
            EXPECT_TRUE(Hit.bBlockingHit);
            EXPECT_FALSE(Hit.bStartPenetrating);
            EXPECT_NEAR(Hit.Location.Z, Expected, 1e-3) << Case.Label;
            EXPECT_NEAR(Hit.Time, (500.0 - Expected) / 600.0, 1e-5) << Case.Label;
            EXPECT_NEAR(Hit.Distance, 500.0 - Expected, 1e-3) << Case.Label;
            EXPECT_NEAR(Hit.ImpactPoint.Z, 0.0, 1e-3) << Case.Label;
            EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(0.0, 0.0, 1.0), 1e-6)) << Case.Label;
            EXPECT_TRUE(Hit.Normal.Equals(FVector(0.0, 0.0, 1.0), 1e-6)) << Case.Label;
            EXPECT_EQ(Hit.UserIndex, 7);
            EXPECT_EQ(Hit.bTerrain, bTerrain);
        }
    }
}

TEST(FPhysicsSceneTest, ShapesAgainstShapesMeetWhereTheirSurfacesDo)
{
    // A shape moving along +X toward a body centred at X = 200; the centre stops Gap before it.
    struct FCase
    {
        const char* Label;
        FCollisionShape Moving;
        FConvexCore Body;
        double StopX;
        FVector ImpactPoint;
    };
    // Where a flat patch touches, any point of it will do: only X is fixed.
    const FCase Cases[] = {
        {"sphere on sphere", FCollisionShape::MakeSphere(10.0f), FConvexCore::MakePoint(FVector(200.0, 0.0, 0.0), 30.0), 160.0,
         FVector(170.0, 0.0, 0.0)},
        {"sphere on capsule side", FCollisionShape::MakeSphere(10.0f),
         FConvexCore::MakeSegment(FVector(200.0, 0.0, -50.0), FVector(200.0, 0.0, 50.0), 30.0), 160.0, FVector(170.0, 0.0, 0.0)},
        {"capsule on box face", FCollisionShape::MakeCapsule(25.0f, 60.0f), FConvexCore::MakeBox(FVector(200.0, 0.0, 0.0), FQuat::Identity, FVector(50.0)),
         125.0, FVector(150.0, 0.0, 0.0)},
        {"box on box face", FCollisionShape::MakeBox(FVector(20.0)), FConvexCore::MakeBox(FVector(200.0, 0.0, 0.0), FQuat::Identity, FVector(50.0)),
         130.0, FVector(150.0, 0.0, 0.0)},
        {"capsule on capsule", FCollisionShape::MakeCapsule(25.0f, 60.0f),
         FConvexCore::MakeSegment(FVector(200.0, 0.0, 0.0), FVector(200.0, 0.0, 80.0), 15.0), 160.0, FVector(185.0, 0.0, 0.0)},
    };
    for (const FCase& Case : Cases)
    {
        FPhysicsScene Scene;
        Scene.AddBody(Case.Body, Filter(0));
        TArray<FPhysicsHit> Hits;
        ASSERT_TRUE(Scene.Sweep(Case.Moving, FQuat::Identity, FVector(0.0), FVector(400.0, 0.0, 0.0), FPhysicsQueryFilter(),
                                EPhysicsQueryMode::Single, Hits))
            << Case.Label;
        EXPECT_NEAR(Hits[0].Location.X, Case.StopX, 1e-3) << Case.Label;
        // Flat contacts touch along a patch: the impact point is one point of it.
        EXPECT_NEAR(Hits[0].ImpactPoint.X, Case.ImpactPoint.X, 1e-2) << Case.Label << ": " << *Hits[0].ImpactPoint.ToString();
        EXPECT_LE(FMath::Abs(Hits[0].ImpactPoint.Y), 20.0 + 1e-6) << Case.Label;
        EXPECT_TRUE(Hits[0].ImpactNormal.Equals(FVector(-1.0, 0.0, 0.0), 1e-4)) << Case.Label;
    }
}

TEST(FPhysicsSceneTest, StartingInsideReportsTheWayOutAndTouchingIsNoOverlap)
{
    FPhysicsScene Scene;
    Scene.AddBody(FConvexCore::MakeBox(FVector(0.0), FQuat::Identity, FVector(100.0)), Filter(0));
    TArray<FPhysicsHit> Hits;
    // A sphere whose centre is 10 inside the top face: out by 10 + its radius, upward.
    ASSERT_TRUE(Scene.Sweep(FCollisionShape::MakeSphere(5.0f), FQuat::Identity, FVector(0.0, 0.0, 90.0), FVector(0.0, 0.0, 300.0),
                            FPhysicsQueryFilter(), EPhysicsQueryMode::Single, Hits));
    EXPECT_TRUE(Hits[0].bStartPenetrating);
    EXPECT_EQ(Hits[0].Time, 0.0);
    EXPECT_NEAR(Hits[0].PenetrationDepth, 15.0, 1e-6);
    EXPECT_TRUE(Hits[0].Normal.Equals(FVector(0.0, 0.0, 1.0), 1e-9));

    // Touching the top face: no overlap; sliding along it or leaving it is no hit; pressing in is one at 0.
    TArray<FPhysicsOverlap> Overlaps;
    const FCollisionShape Box = FCollisionShape::MakeBox(FVector(10.0));
    EXPECT_FALSE(Scene.Overlap(Box, FQuat::Identity, FVector(0.0, 0.0, 110.0), FPhysicsQueryFilter(), EPhysicsQueryMode::Multi, Overlaps));
    EXPECT_TRUE(Overlaps.IsEmpty());
    EXPECT_TRUE(Scene.Overlap(Box, FQuat::Identity, FVector(0.0, 0.0, 109.9), FPhysicsQueryFilter(), EPhysicsQueryMode::Multi, Overlaps));
    Hits.Reset();
    EXPECT_FALSE(Scene.Sweep(Box, FQuat::Identity, FVector(0.0, 0.0, 110.0), FVector(50.0, 0.0, 110.0), FPhysicsQueryFilter(),
                             EPhysicsQueryMode::Single, Hits));
    EXPECT_FALSE(Scene.Sweep(Box, FQuat::Identity, FVector(0.0, 0.0, 110.0), FVector(0.0, 0.0, 200.0), FPhysicsQueryFilter(),
                             EPhysicsQueryMode::Single, Hits));
    EXPECT_TRUE(Scene.Sweep(Box, FQuat::Identity, FVector(0.0, 0.0, 110.0), FVector(0.0, 0.0, 0.0), FPhysicsQueryFilter(),
                            EPhysicsQueryMode::Single, Hits));
    ASSERT_EQ(Hits.Num(), 1);
    EXPECT_FALSE(Hits[0].bStartPenetrating);
    EXPECT_EQ(Hits[0].Time, 0.0);
}

TEST(FPhysicsSceneTest, TerrainIsSolidBelowItsSurfaceAndFollowsItsSlope)
{
    FPhysicsScene Scene;
    // Rises 1 in 2 along X.
    Scene.AddTerrain(MakeShared<FPlaneField>(100.0, 0.5), Filter(0));
    TArray<FPhysicsHit> Hits;
    ASSERT_TRUE(Scene.Sweep(FCollisionShape(), FQuat::Identity, FVector(200.0, 10.0, 1000.0), FVector(200.0, 10.0, -1000.0),
                            FPhysicsQueryFilter(), EPhysicsQueryMode::Single, Hits));
    EXPECT_NEAR(Hits[0].ImpactPoint.Z, 200.0, 1e-6);
    EXPECT_TRUE(Hits[0].ImpactNormal.Equals(FVector(-0.5, 0.0, 1.0).GetSafeNormal(), 1e-6));

    // A sphere dropped on the slope touches it where the slope's normal points at its centre.
    Hits.Reset();
    ASSERT_TRUE(Scene.Sweep(FCollisionShape::MakeSphere(30.0f), FQuat::Identity, FVector(200.0, 10.0, 1000.0), FVector(200.0, 10.0, -1000.0),
                            FPhysicsQueryFilter(), EPhysicsQueryMode::Single, Hits));
    EXPECT_NEAR(Hits[0].Location.Z, 200.0 + 30.0 * FMath::Sqrt(1.25), 1e-3);

    // Buried: a start-penetrating hit pushing up the slope's normal.
    Hits.Reset();
    ASSERT_TRUE(Scene.Sweep(FCollisionShape::MakeCapsule(20.0f, 40.0f), FQuat::Identity, FVector(0.0, 0.0, 90.0), FVector(0.0, 0.0, 500.0),
                            FPhysicsQueryFilter(), EPhysicsQueryMode::Single, Hits));
    EXPECT_TRUE(Hits[0].bStartPenetrating);
    EXPECT_GT(Hits[0].PenetrationDepth, 40.0);
    EXPECT_GT(Hits[0].Normal.Z, 0.8);
    TArray<FPhysicsOverlap> Overlaps;
    EXPECT_TRUE(Scene.Overlap(FCollisionShape::MakeSphere(10.0f), FQuat::Identity, FVector(0.0, 0.0, -500.0), FPhysicsQueryFilter(),
                              EPhysicsQueryMode::Test, Overlaps));
    EXPECT_FALSE(Scene.Overlap(FCollisionShape::MakeSphere(10.0f), FQuat::Identity, FVector(0.0, 0.0, 150.0), FPhysicsQueryFilter(),
                               EPhysicsQueryMode::Test, Overlaps));
}

namespace
{
// A seeded stream of numbers: Next(Low, High) is the next one in [Low, High).
struct FTestRandom
{
    uint32 Seed;
    double operator()(double Low, double High)
    {
        Seed = Seed * 1664525u + 1013904223u;
        return Low + (High - Low) * static_cast<double>(Seed >> 8) / static_cast<double>(1u << 24);
    }
};

// Whether the shape at Centre overlaps the ground, and a sweep from there up by Rise starts
// penetrating, exactly when bExpected says.
::testing::AssertionResult MeetsGroundAsExpected(FPhysicsScene& Scene, const FCollisionShape& Shape, const FVector& Centre, double Rise,
                                                 bool bExpected)
{
    TArray<FPhysicsOverlap> Overlaps;
    if (Scene.Overlap(Shape, FQuat::Identity, Centre, FPhysicsQueryFilter(), EPhysicsQueryMode::Single, Overlaps) != bExpected)
        return ::testing::AssertionFailure() << (bExpected ? "no overlap" : "an overlap");
    TArray<FPhysicsHit> Hits;
    const bool bHit =
        Scene.Sweep(Shape, FQuat::Identity, Centre, Centre + FVector(0.0, 0.0, Rise), FPhysicsQueryFilter(), EPhysicsQueryMode::Single, Hits);
    if ((bHit && Hits[0].bStartPenetrating) != bExpected)
        return ::testing::AssertionFailure() << (bExpected ? "the sweep did not start penetrating" : "the sweep started penetrating");
    return ::testing::AssertionSuccess();
}

// A plane tilted along both axes: its cells' triangles all lie in it, so the ground is the half-space
// below it and how deep a shape is in it is known exactly.
class FTiltedField : public IPhysicsHeightField
{
public:
    FTiltedField(double InSlopeX, double InSlopeY) : SlopeX(InSlopeX), SlopeY(InSlopeY) {}
    double GetHeight(double X, double Y) const override { return 7.0 + SlopeX * X + SlopeY * Y; }
    // Signed distance of a point above the plane.
    double Above(const FVector& P) const { return (P.Z - GetHeight(P.X, P.Y)) / std::sqrt(1.0 + SlopeX * SlopeX + SlopeY * SlopeY); }
    double SlopeX;
    double SlopeY;
};
}

// Balls and boxes of several sizes around the ground, over every part of its cells (both triangles,
// across the diagonals and the lattice lines): each overlaps the ground exactly when it reaches below
// the plane by more than the contact tolerance, and a sweep from there starts penetrating just then.
TEST(FPhysicsSceneTest, ShapesOverlapTiltedGroundExactlyWhenTheyReachBelowIt)
{
    const FTiltedField* Field = nullptr;
    FPhysicsScene Scene;
    {
        TSharedPtr<const FTiltedField> Shared = MakeShared<FTiltedField>(0.3, -0.45);
        Field = Shared.get();
        Scene.AddTerrain(Shared, Filter(3));
    }
    FTestRandom Next{12345};
    int32 Inside = 0;
    int32 Outside = 0;
    for (int32 Case = 0; Case < 3000; ++Case)
    {
        const bool bBall = Case % 2 == 0;
        const double Size = Next(5.0, 60.0);
        const FCollisionShape Shape = bBall ? FCollisionShape::MakeSphere(static_cast<float>(Size))
                                            : FCollisionShape::MakeBox(FVector(Size, Size * 0.7, Size * 1.3));
        const double X = Next(-400.0, 400.0);
        const double Y = Next(-400.0, 400.0);
        const FVector Centre(X, Y, Field->GetHeight(X, Y) + Next(-1.0, 2.5) * Size);
        // How far the shape reaches below the plane.
        double Reach = 0.0;
        if (bBall)
        {
            Reach = Size - Field->Above(Centre);
        }
        else
        {
            const FVector Extent(Size, Size * 0.7, Size * 1.3);
            double Lowest = std::numeric_limits<double>::max();
            for (int32 Corner = 0; Corner < 8; ++Corner)
            {
                const FVector Offset(Corner & 1 ? Extent.X : -Extent.X, Corner & 2 ? Extent.Y : -Extent.Y, Corner & 4 ? Extent.Z : -Extent.Z);
                Lowest = std::min(Lowest, Field->Above(Centre + Offset));
            }
            Reach = -Lowest;
        }
        // Too near the tolerance to say.
        if (std::abs(Reach - ConvexGeometry::ContactTolerance) < 0.05) continue;
        const bool bExpected = Reach > ConvexGeometry::ContactTolerance;
        (bExpected ? Inside : Outside) += 1;
        ASSERT_TRUE(MeetsGroundAsExpected(Scene, Shape, Centre, 200.0, bExpected))
            << (bBall ? "ball " : "box ") << Size << " at " << *Centre.ToString() << ", reach " << Reach;
    }
    EXPECT_GT(Inside, 500);
    EXPECT_GT(Outside, 500);
}

namespace
{
// Bumps and dips of about a cell, so that neighbouring cells' triangles lean every way.
class FBumpyField : public IPhysicsHeightField
{
public:
    double GetHeight(double X, double Y) const override { return 40.0 * std::sin(X * 0.021) * std::cos(Y * 0.017) + 0.1 * X; }
};

// Calls Visit(Column) for each of the ground's columns (two a cell) over the cells under Bounds and
// one cell more on the low sides, each built on its own (the plain way), reaching 10 m below Bounds.
template <typename FVisit>
void ForEachColumnUnder(const IPhysicsHeightField& Field, const FBox& Bounds, FVisit&& Visit)
{
    const double Cell = Field.GetCellSize();
    for (int64 IY = static_cast<int64>(std::floor(Bounds.Min.Y / Cell)) - 1; IY <= static_cast<int64>(std::floor(Bounds.Max.Y / Cell)); ++IY)
    {
        for (int64 IX = static_cast<int64>(std::floor(Bounds.Min.X / Cell)) - 1; IX <= static_cast<int64>(std::floor(Bounds.Max.X / Cell)); ++IX)
        {
            auto Point = [&](int64 X, int64 Y)
            { return FVector(static_cast<double>(X) * Cell, static_cast<double>(Y) * Cell, Field.GetHeight(static_cast<double>(X) * Cell, static_cast<double>(Y) * Cell)); };
            const FVector P00 = Point(IX, IY);
            const FVector P10 = Point(IX + 1, IY);
            const FVector P01 = Point(IX, IY + 1);
            const FVector P11 = Point(IX + 1, IY + 1);
            const double Bottom = Bounds.Min.Z - 1000.0;
            Visit(FConvexCore::MakeColumn(P00, P10, P11, Bottom));
            Visit(FConvexCore::MakeColumn(P00, P11, P01, Bottom));
        }
    }
}

// A scene whose only ground is the bumpy field.
struct FBumpyGround
{
    FPhysicsScene Scene;
    TSharedPtr<const FBumpyField> Field = MakeShared<FBumpyField>();
    FBumpyGround() { Scene.AddTerrain(Field, Filter(3)); }
};

// How far the ground's columns are from the core, each column tested on its own with the distance
// of the two cores (the plain way): the least distance over the cells under the core's bounds.
double LeastDistanceToColumns(const IPhysicsHeightField& Field, const FConvexCore& Core)
{
    double Least = std::numeric_limits<double>::max();
    ForEachColumnUnder(Field, Core.GetBounds(),
                       [&](const FConvexCore& Column)
                       {
                           const FConvexDistance Gap = ConvexGeometry::Distance(Core, FVector::ZeroVector, Column);
                           Least = std::min(Least, Gap.bIntersecting ? 0.0 : Gap.Distance);
                       });
    return Least;
}
}

// Balls and boxes all over bumpy ground: each overlaps it, and a sweep from there starts
// penetrating, exactly when one of the ground's columns reaches into the shape made smaller by the
// contact tolerance, as the distance of each column to it says.
TEST(FPhysicsSceneTest, ShapesOverlapBumpyGroundExactlyWhereAColumnReachesThem)
{
    FBumpyGround Ground;
    FTestRandom Next{777};
    int32 Inside = 0;
    int32 Outside = 0;
    for (int32 Case = 0; Case < 2000; ++Case)
    {
        const bool bBall = Case % 2 == 0;
        const double Size = Next(5.0, 60.0);
        const double X = Next(-600.0, 600.0);
        const double Y = Next(-600.0, 600.0);
        const FVector Centre(X, Y, Ground.Field->GetHeight(X, Y) + Next(-0.5, 2.5) * Size);
        const FVector Extent(Size, Size * 0.7, Size * 1.3);
        const double Tolerance = ConvexGeometry::ContactTolerance;
        // The shape made smaller by the tolerance, as the ground test takes it.
        const FConvexCore Inner = bBall ? FConvexCore::MakePoint(Centre, Size - Tolerance)
                                        : FConvexCore::MakeBox(Centre, FQuat::Identity, Extent - FVector(Tolerance));
        const double Gap = LeastDistanceToColumns(*Ground.Field, Inner) - Inner.Radius;
        // Too near to say.
        if (std::abs(Gap) < 0.05) continue;
        const bool bExpected = Gap < 0.0;
        (bExpected ? Inside : Outside) += 1;
        const FCollisionShape Shape = bBall ? FCollisionShape::MakeSphere(static_cast<float>(Size)) : FCollisionShape::MakeBox(Extent);
        ASSERT_TRUE(MeetsGroundAsExpected(Ground.Scene, Shape, Centre, 300.0, bExpected))
            << (bBall ? "ball " : "box ") << Size << " at " << *Centre.ToString() << ", gap " << Gap;
    }
    EXPECT_GT(Inside, 300);
    EXPECT_GT(Outside, 300);
}

namespace
{
// The first contact of Core moved by Delta with the ground's columns, each column swept on its own
// (the plain way) over the cells under the sweep's bounds; false when none is met.
bool FirstContactWithColumns(const IPhysicsHeightField& Field, const FConvexCore& Core, const FVector& Delta, double& OutTime)
{
    const FBox Start = Core.GetBounds();
    bool bFound = false;
    OutTime = 1.0;
    ForEachColumnUnder(Field, FBox(Start.Min.ComponentMin(Start.Min + Delta), Start.Max.ComponentMax(Start.Max + Delta)),
                       [&](const FConvexCore& Column)
                       {
                           FConvexContact Contact;
                           if (ConvexGeometry::Sweep(Core, Delta, Column, 1.0, Contact) && Contact.Time <= OutTime)
                           {
                               OutTime = Contact.Time;
                               bFound = true;
                           }
                       });
    return bFound;
}
}

// Lines, balls, capsules and boxes swept every way over bumpy ground from clear of it: the scene's
// first hit is the first contact of any of the ground's columns, each swept on its own, and a sweep
// that meets no column hits nothing (columns passed by unswept must be ones the shape never meets).
TEST(FPhysicsSceneTest, SweepsOverBumpyGroundStopAtTheFirstColumnTheyMeet)
{
    FBumpyGround Ground;
    FTestRandom Next{2468};
    int32 Hits = 0;
    int32 Misses = 0;
    for (int32 Case = 0; Case < 1500; ++Case)
    {
        const double Size = Next(5.0, 50.0);
        FCollisionShape Shape;
        switch (Case % 4)
        {
        case 0: break;
        case 1: Shape = FCollisionShape::MakeSphere(static_cast<float>(Size)); break;
        case 2: Shape = FCollisionShape::MakeCapsule(static_cast<float>(Size), static_cast<float>(Size * 2.0)); break;
        default: Shape = FCollisionShape::MakeBox(FVector(Size, Size * 0.7, Size * 1.3)); break;
        }
        const double X = Next(-500.0, 500.0);
        const double Y = Next(-500.0, 500.0);
        const FVector Centre(X, Y, Ground.Field->GetHeight(X, Y) + Size * 1.5 + Next(0.0, 60.0));
        const FConvexCore Core = FConvexCore::MakeShape(Shape, Centre, FQuat::Identity);
        // From clear of the ground only: starting on or in it is another test's.
        if (LeastDistanceToColumns(*Ground.Field, Core) - Core.Radius < 1.0) continue;
        // Mostly across and down the bumps, some of it up.
        const FVector Delta = FVector(Next(-1.0, 1.0), Next(-1.0, 1.0), Next(-0.8, 0.3)).GetSafeNormal() * Next(20.0, 600.0);
        double Expected = 0.0;
        const bool bExpected = FirstContactWithColumns(*Ground.Field, Core, Delta, Expected);
        TArray<FPhysicsHit> Found;
        const bool bHit = Ground.Scene.Sweep(Shape, FQuat::Identity, Centre, Centre + Delta, FPhysicsQueryFilter(), EPhysicsQueryMode::Single, Found);
        ASSERT_EQ(bHit, bExpected) << "shape " << Case % 4 << " size " << Size << " from " << *Centre.ToString() << " by " << *Delta.ToString();
        if (!bHit)
        {
            ++Misses;
            continue;
        }
        ++Hits;
        EXPECT_FALSE(Found[0].bStartPenetrating);
        ASSERT_NEAR(Found[0].Time, Expected, 1e-9) << "shape " << Case % 4 << " size " << Size << " from " << *Centre.ToString() << " by "
                                                   << *Delta.ToString();
    }
    EXPECT_GT(Hits, 300);
    EXPECT_GT(Misses, 200);
}

// A point's distance to a terrain column, computed directly, agrees with the distance of the two
// cores (a point and the built column) for columns leaning every way and points above, beside,
// inside and below them; so does whether it is within a reach of the column.
TEST(FConvexGeometryTest, PointToColumnDistanceAgreesWithTheCoresDistance)
{
    FTestRandom Next{4242};
    int32 Inside = 0;
    int32 Outside = 0;
    for (int32 Case = 0; Case < 5000; ++Case)
    {
        const FVector A(Next(-50.0, 50.0), Next(-50.0, 50.0), Next(-40.0, 40.0));
        const FVector B(Next(-50.0, 50.0), Next(-50.0, 50.0), Next(-40.0, 40.0));
        const FVector C(Next(-50.0, 50.0), Next(-50.0, 50.0), Next(-40.0, 40.0));
        // Plans with an area only.
        if (std::abs((B.X - A.X) * (C.Y - A.Y) - (B.Y - A.Y) * (C.X - A.X)) < 50.0) continue;
        const double Bottom = -60.0 - Next(0.0, 40.0);
        // Half the points over the triangle's plan, half anywhere around it.
        const double U = Next(0.0, 1.0);
        const double V = Next(0.0, 1.0 - U);
        const FVector Over = A + (B - A) * U + (C - A) * V;
        const FVector P = Case % 2 == 0 ? FVector(Over.X, Over.Y, Next(-130.0, 90.0)) : FVector(Next(-90.0, 90.0), Next(-90.0, 90.0), Next(-130.0, 90.0));
        const FConvexDistance Gap = ConvexGeometry::Distance(FConvexCore::MakePoint(P, 0.0), FVector::ZeroVector, FConvexCore::MakeColumn(A, B, C, Bottom));
        const double Expected = Gap.bIntersecting ? 0.0 : Gap.Distance;
        const double Direct = ConvexGeometry::PointToColumnDistance(P, A, B, C, Bottom);
        (Expected == 0.0 ? Inside : Outside) += 1;
        // Reaches clear of the distance by more than its error, either way.
        const double Reach = Next(0.0, 60.0);
        if (std::abs(Reach - Expected) > 1e-6)
        {
            EXPECT_EQ(ConvexGeometry::IsPointNearColumn(P, Reach, A, B, C, Bottom), Expected < Reach) << "reach " << Reach << " distance " << Expected;
        }
        ASSERT_NEAR(Direct, Expected, 1e-6) << "point " << *P.ToString() << " column " << *A.ToString() << " " << *B.ToString() << " "
                                             << *C.ToString() << " down to " << Bottom;
    }
    EXPECT_GT(Inside, 300);
    EXPECT_GT(Outside, 2000);
}

// Sweeps from one place ask the same ground question again and again, and its answer is
// remembered: a sweep gives the same answer the first time and every time after, and the answer of
// one scene's ground never reaches another scene (new scenes made where old ones were, with the
// ground above or below the same start) nor the same scene once a terrain is added.
TEST(FPhysicsSceneTest, ASweepStartsInTheGroundOfItsOwnSceneOnly)
{
    const FCollisionShape Ball = FCollisionShape::MakeSphere(20.0f);
    const FVector Start(10.0, 10.0, 0.0);
    auto StartsInside = [&](const FPhysicsScene& Scene, double& OutDepth)
    {
        TArray<FPhysicsHit> Hits;
        Scene.Sweep(Ball, FQuat::Identity, Start, Start + FVector(0.0, 0.0, 300.0), FPhysicsQueryFilter(), EPhysicsQueryMode::Single, Hits);
        OutDepth = Hits.IsEmpty() ? 0.0 : Hits[0].PenetrationDepth;
        return !Hits.IsEmpty() && Hits[0].bStartPenetrating;
    };
    for (int32 Round = 0; Round < 20; ++Round)
    {
        // The ground 50 above the start, then 50 below it, turn about.
        const double Height = Round % 2 == 0 ? 50.0 : -50.0;
        FPhysicsScene Scene;
        Scene.AddTerrain(MakeShared<FPlaneField>(Height), Filter(1));
        for (int32 Ask = 0; Ask < 3; ++Ask)
        {
            double Depth = 0.0;
            EXPECT_EQ(StartsInside(Scene, Depth), Height > 0.0) << "round " << Round << ", ask " << Ask;
            if (Height > 0.0) { EXPECT_NEAR(Depth, 70.0, 1e-6); }
        }
    }
    FPhysicsScene Scene;
    Scene.AddTerrain(MakeShared<FPlaneField>(-50.0), Filter(1));
    double Depth = 0.0;
    EXPECT_FALSE(StartsInside(Scene, Depth));
    Scene.AddTerrain(MakeShared<FPlaneField>(30.0), Filter(2));
    EXPECT_TRUE(StartsInside(Scene, Depth));
    EXPECT_NEAR(Depth, 50.0, 1e-6);
}
