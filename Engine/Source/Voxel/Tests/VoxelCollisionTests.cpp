/*
 * Checks that line traces, capsule sweeps and overlap tests against a voxel world agree with the
 * height function of its terrain snapshot. The fixture spawns the world and keeps one snapshot,
 * whose heights place each probe near the surface and serve as expected values. Further tests edit
 * the terrain with a stamp, remove and recreate the runtime, and run sweeps from pool threads
 * against results computed beforehand on the test's own thread.
 */
#include "Async/Async.h"
#include "Engine/HitResult.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "VoxelTestFixture.h"

#include <cmath>

namespace
{
// Radius 34 and half height 88, so the lower half sphere is centred 88 - 34 = 54 below the
// capsule's centre.
const FCollisionShape GnomeCapsule = FCollisionShape::MakeCapsule(34.0f, 88.0f);
}

class FVoxelCollisionTest : public FVoxelWorldFixture
{
protected:
    void SetUp() override
    {
        FVoxelWorldFixture::SetUp();
        VoxelWorld = SpawnVoxelWorld(11);
        // A fatal failure here keeps the test body from running, so the tests use Terrain without
        // checking it.
        ASSERT_TRUE(VoxelWorld->IsRuntimeCreated());
        Terrain = VoxelWorld->GetTerrain();
    }
    // The null layer means the stack's first layer, or the built-in one of a world without a
    // stack.
    double Height(double X, double Y) const { return Terrain->GetHeight(nullptr, X, Y); }

    AVoxelWorld* VoxelWorld = nullptr;
    // Immutable and taken in SetUp, so Height() does not see stamps a test spawns later; the stamp
    // test compares with a literal height instead.
    TSharedPtr<const FVoxelTerrain> Terrain;
};

TEST_F(FVoxelCollisionTest, LineTracesMeetTheTerrainAtItsHeights)
{
    // On the collision grid (every 50 cm) the surface is the terrain's own height; between grid points
    // it is the plane of the grid triangle, within a few millimetres of the height there.
    double WorstBetween = 0.0;
    for (int32 Index = 0; Index < 64; ++Index)
    {
        const bool bOnGrid = Index % 2 == 0;
        // The steps 650 and 350 are multiples of 50, so even indices stay on the grid. Odd ones
        // are pushed off it: index 1 gives X = -19332.7 and Y = 4681.9.
        const double X = -20000.0 + Index * 650.0 + (bOnGrid ? 0.0 : 17.3);
        const double Y = 5000.0 - Index * 350.0 + (bOnGrid ? 0.0 : 31.9);
        const double Expected = Height(X, Y);
        FHitResult Hit;
        ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(X, Y, Expected + 5000.0), FVector(X, Y, Expected - 5000.0), ECC_Visibility))
            << Index;
        EXPECT_TRUE(Hit.bBlockingHit);
        EXPECT_FALSE(Hit.bStartPenetrating);
        EXPECT_EQ(Hit.GetActor(), VoxelWorld);
        EXPECT_EQ(Hit.GetComponent(), nullptr);
        EXPECT_NEAR(Hit.ImpactPoint.X, X, 1e-6);
        EXPECT_NEAR(Hit.ImpactPoint.Y, Y, 1e-6);
        EXPECT_TRUE(Hit.Location.Equals(Hit.ImpactPoint, 1e-6));
        EXPECT_NEAR(Hit.Distance, (Hit.TraceStart - Hit.Location).Size(), 1e-2);
        EXPECT_GT(Hit.ImpactNormal.Z, 0.0);
        EXPECT_EQ(Hit.Normal, Hit.ImpactNormal);
        if (bOnGrid) EXPECT_NEAR(Hit.ImpactPoint.Z, Expected, 1e-4) << Index;
        else WorstBetween = FMath::Max(WorstBetween, FMath::Abs(Hit.ImpactPoint.Z - Expected));
    }
    // Only the largest off-grid deviation is kept and checked once, against a bound of 2 cm.
    EXPECT_LT(WorstBetween, 2.0);

    // Below the surface the terrain is solid: a trace from inside starts penetrating.
    FHitResult Inside;
    ASSERT_TRUE(World->LineTraceSingleByChannel(Inside, FVector(0.0, 0.0, Height(0.0, 0.0) - 300.0), FVector(0.0, 0.0, 10000.0), ECC_Visibility));
    EXPECT_TRUE(Inside.bStartPenetrating);
    EXPECT_EQ(Inside.Time, 0.0f);
}

TEST_F(FVoxelCollisionTest, CapsulesSweptOntoTheTerrainRestOnItWithoutSinkingIn)
{
    for (int32 Index = 0; Index < 24; ++Index)
    {
        const double X = 3000.0 * std::sin(Index * 0.7) + Index * 40.0;
        const double Y = 3000.0 * std::cos(Index * 1.3);
        const FVector Start(X, Y, Height(X, Y) + 2000.0);
        FHitResult Hit;
        ASSERT_TRUE(World->SweepSingleByChannel(Hit, Start, Start - FVector(0.0, 0.0, 4000.0), FQuat::Identity, ECC_Pawn, GnomeCapsule)) << Index;
        EXPECT_FALSE(Hit.bStartPenetrating);
        // Resting: free where it stopped, in the ground a centimetre lower, and never lower than
        // standing on the height under its centre allows.
        EXPECT_FALSE(World->OverlapBlockingTestByChannel(Hit.Location + FVector(0.0, 0.0, 0.01), FQuat::Identity, ECC_Pawn, GnomeCapsule)) << Index;
        EXPECT_TRUE(World->OverlapBlockingTestByChannel(Hit.Location - FVector(0.0, 0.0, 1.0), FQuat::Identity, ECC_Pawn, GnomeCapsule)) << Index;
        // On a slope the half sphere touches uphill ground first and holds the centre higher, so
        // only a lower bound holds. The 2 cm leave room for the grid triangles differing from the
        // height function.
        EXPECT_GE(Hit.Location.Z - 88.0, Height(X, Y) - 2.0) << Index;
        // The contact lies on the surface, below the capsule's lower half sphere.
        EXPECT_NEAR(Hit.ImpactPoint.Z, Height(Hit.ImpactPoint.X, Hit.ImpactPoint.Y), 2.0) << Index;
        EXPECT_LE(FVector::Dist(Hit.ImpactPoint, Hit.Location - FVector(0.0, 0.0, 88.0 - 34.0)), 34.0 + 0.01) << Index;
        // Time is the travelled share of the 4000 cm sweep: on level ground the centre stops 88
        // above the surface after 2000 - 88 = 1912 cm, giving 0.478.
        EXPECT_NEAR(Hit.Time, (Start.Z - Hit.Location.Z) / 4000.0, 1e-5);
    }
}

TEST_F(FVoxelCollisionTest, TheCollisionFollowsStampsAndLeavesWithTheRuntime)
{
    // An override stamp aims at its location Z plus its Height, so the surface at its centre is
    // expected level at 3000.
    SpawnStamp(FVector(20000.0, 0.0, 3000.0), MakeHeightStamp(EVoxelBlendMode::Override, 0.0f));
    Frame();
    FHitResult Hit;
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(20000.0, 0.0, 10000.0), FVector(20000.0, 0.0, -10000.0), ECC_WorldStatic));
    EXPECT_NEAR(Hit.ImpactPoint.Z, 3000.0, 1e-6);
    EXPECT_NEAR(Hit.ImpactNormal.Z, 1.0, 1e-9);

    // The terrain blocks teleports into the ground, not onto it.
    VoxelWorld->DestroyRuntime();
    // No Frame() comes between destroying or creating the runtime and the next trace: queries must
    // reflect both at once.
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(20000.0, 0.0, 10000.0), FVector(20000.0, 0.0, -10000.0), ECC_WorldStatic));
    VoxelWorld->CreateRuntime();
    EXPECT_TRUE(World->LineTestByChannel(FVector(20000.0, 0.0, 10000.0), FVector(20000.0, 0.0, -10000.0), ECC_WorldStatic));
    // Ignoring the voxel world's actor must remove the terrain from the trace, and nothing else
    // stands on this line.
    FCollisionQueryParams IgnoreTerrain;
    IgnoreTerrain.AddIgnoredActor(VoxelWorld);
    EXPECT_FALSE(World->LineTestByChannel(FVector(20000.0, 0.0, 10000.0), FVector(20000.0, 0.0, -10000.0), ECC_WorldStatic, IgnoreTerrain));
}

TEST_F(FVoxelCollisionTest, ManyWorkerThreadsQueryOneSnapshotAtOnceAndAgreeWithTheGameThread)
{
    constexpr int32 NumSweeps = 400;
    auto SweepAt = [this](const FWorldCollisionSnapshot& Snapshot, int32 Index)
    {
        // Indices fill a 20 by 20 grid of starts: index 45 is column 5, row 2, giving X = -615 and
        // Y = -1198.
        const double X = (Index % 20) * 137.0 - 1300.0;
        const double Y = (Index / 20) * 151.0 - 1500.0;
        const FVector Start(X, Y, Height(X, Y) + 150.0);
        TArray<FHitResult> Hits;
        Snapshot.Trace(FCollisionQueryFilter::ByChannel(ECC_Pawn, FCollisionResponseParams()), GnomeCapsule, FQuat::Identity, Start,
                       Start + FVector(120.0, 40.0, -400.0), FCollisionQueryParams::DefaultQueryParam, EPhysicsQueryMode::Single, &Hits);
        // The zero vector stands for a sweep that hit nothing.
        return Hits.IsEmpty() ? FVector(0.0) : Hits[0].Location;
    };
    const TSharedPtr<const FWorldCollisionSnapshot> Snapshot = World->GetCollisionSnapshot();
    ASSERT_TRUE(Snapshot);
    TArray<FVector> Expected;
    for (int32 Index = 0; Index < NumSweeps; ++Index) Expected.Add(SweepAt(*Snapshot, Index));

    // Half the jobs use the snapshot handed to them, half the world's own queries (which read the
    // snapshot the game thread published last).
    constexpr int32 NumJobs = 8;
    TArray<TFuture<int32>> Jobs;
    for (int32 Job = 0; Job < NumJobs; ++Job)
    {
        // Job is copied because the loop changes it. Everything else is captured by reference, so
        // Expected must be complete before the first job starts and the locals must outlive the
        // jobs.
        Jobs.Add(Async(EAsyncExecution::ThreadPool,
                       [&, Job]
                       {
                           int32 Mismatches = 0;
                           // The stride is 4 for 8 jobs, so jobs 1 and 5 both visit 5, 9, 13 and
                           // so on. Even indices go through the held snapshot, odd ones through
                           // the world, and each index from 4 up is swept by two jobs.
                           for (int32 Index = Job; Index < NumSweeps; Index += NumJobs / 2)
                           {
                               FVector Location;
                               if (Job % 2 == 0)
                               {
                                   Location = SweepAt(*Snapshot, Index);
                               }
                               else
                               {
                                   // Starting 1 cm above the known resting place, a short drop
                                   // must stop there again, though the first sweep came in at a
                                   // slant.
                                   const FVector Start = FVector(Expected[Index].X, Expected[Index].Y, Expected[Index].Z + 1.0);
                                   FHitResult Hit;
                                   World->SweepSingleByChannel(Hit, Start, Start - FVector(0.0, 0.0, 10.0), FQuat::Identity, ECC_Pawn, GnomeCapsule);
                                   Location = Expected[Index].IsZero() ? Expected[Index] : Hit.Location;
                               }
                               if (!Location.Equals(Expected[Index], 0.01)) ++Mismatches;
                           }
                           return Mismatches;
                       }));
    }
    // Get() waits for each job, and EXPECT_EQ does not leave the loop on a mismatch, so the
    // captured locals stay alive until the last job ends.
    for (TFuture<int32>& Job : Jobs) EXPECT_EQ(Job.Get(), 0);
}
