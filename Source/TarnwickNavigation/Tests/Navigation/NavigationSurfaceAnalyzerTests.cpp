/*
 * Tests the surface analysis of a grid tile, first pass by pass and then as a whole. The early
 * tests feed hand-made records to single steps: splitting space into free cubes, classifying and
 * merging ground hits, checking that a character can stand or walk there, linking tiles, pricing
 * them and grouping them into islands. The later ones run the worker over a captured collision
 * scene, where those steps follow one another on shared state and end in the published results.
 * Scenes are built first and captured second, because the analysis reads the capture and not the
 * live world. The last tests cover the optional debug records and characters standing in the
 * scene.
 */
#include "NavigationAnalysisTestFixture.h"

#include "Navigation/PurroNavGridSurface.h"
#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "Navigation/PurroSurfaceAnalyzerWorker.h"
#include "Navigation/PurroTrace.h"
#include "Navigation/TarnwickNavGrid.h"

#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "Components/CapsuleComponent.h"
#include "GameFramework/Character.h"

#include "Performance/TarnwickPerformanceDebugMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace
{
// Degrees to radians, as std::sin and std::cos expect radians.
constexpr float Deg = 3.14159265358979323846f / 180.0f;

TEST_F(NavigationAnalysis, SolidCornerTileLeaves28FreeCubesLinkedBothWays)
{
    // The block spans 10 to 90 on each axis, so it stays inside tile (0,0,0) and touches none of
    // that tile's neighbours.
    AddBlock(FVector(50, 50, 50), FVector(40));
    const FNavAnalysisContext Context = Capture();
    FOctreeLevels Levels;
    BuildOctreeLevels(Levels, FTarnwickTile(0, 0, 0), Context);
    ASSERT_EQ(Levels.Num(), 5);
    for (int32 Depth = 0; Depth <= 3; ++Depth)
    {
        int32 Overlapping = 0;
        for (const FTarnwickOctreeGrid& Node : Levels.FindChecked(Depth))
        {
            Overlapping += Node.bOverlaps ? 1 : 0;
            // The edge halves with each depth, counted in tiles: 8, 4, 2, 1.
            EXPECT_EQ(Node.OctreeTile.Size, 8 >> Depth);
        }
        // Only the child that holds the block is split further, so each depth has eight nodes, one
        // solid and seven free.
        EXPECT_EQ(Overlapping, 1) << Depth;
        EXPECT_EQ(Levels.FindChecked(Depth).Num(), 8) << Depth;
    }

    TArray<FTarnwickOctreeTile> Free;
    IdentifyFlyingNavigableOctreeNodes(Free, Levels);
    // Seven free cubes at each of four depths make 28; the solid single tile is not among them.
    ASSERT_EQ(Free.Num(), 28);
    TMap<int32, int32> BySize;
    for (const FTarnwickOctreeTile& T : Free)
    {
        ++BySize.FindOrAdd(T.Size);
    }
    for (const int32 Size : {8, 4, 2, 1})
    {
        // FindRef gives zero for a size that is missing, so a lost depth fails the check instead
        // of stopping the run.
        EXPECT_EQ(BySize.FindRef(Size), 7) << Size;
    }

    FAirTileMap Air;
    ConnectAirTiles(Air, Free);
    ASSERT_EQ(Air.Num(), 28);
    int32 Links = 0;
    for (const FTarnwickOctreeTile& A : Free)
    {
        for (const FTarnwickOctreeTile& B : Free)
        {
            // The expected links are worked out independently, by testing every ordered pair of
            // cubes for contact.
            const bool bTouch = !(A == B) && NavGrid::AreCubesOverlapping(A.GetCentre(), static_cast<float>(A.GetEdge()), B.GetCentre(),
                                                                          static_cast<float>(B.GetEdge()));
            EXPECT_EQ(Air.FindChecked(A).Connections.Contains(B), bTouch);
            EXPECT_EQ(Air.FindChecked(B).Connections.Contains(A), bTouch);
            Links += bTouch ? 1 : 0;
        }
    }
    // Guards the loop above against passing on empty data; a touching pair is counted twice, once
    // from either side.
    EXPECT_GT(Links, 28);
}

TEST_F(NavigationAnalysis, OctreeWithoutSolidOrProfilesIsOneFreeCube)
{
    for (const bool bWithProfiles : {true, false})
    {
        // Both cases lack collision, and the second lacks trace profiles too; neither may leave
        // the octree without its free cube.
        const FNavAnalysisContext Context{nullptr, bWithProfiles ? &Profiles : nullptr, &Data};
        FOctreeLevels Levels;
        BuildOctreeLevels(Levels, FTarnwickTile(2, 0, -1), Context);
        EXPECT_EQ(Levels.Num(), 2);
        TArray<FTarnwickOctreeTile> Free;
        IdentifyFlyingNavigableOctreeNodes(Free, Levels);
        ASSERT_EQ(Free.Num(), 1);
        // Nothing is split, so the whole grid tile comes back as one cube 16 tiles wide, which is
        // 1600 units.
        EXPECT_EQ(Free[0], (FTarnwickOctreeTile{FTarnwickTile(2, 0, -1), 100, 16}));
    }
}

TEST_F(NavigationAnalysis, GridSizesTheOctreeCannotTileAreRefused)
{
    struct FCase
    {
        int32 GridSize;
        int32 TileSize;
        bool bAccepted;
    };
    // 12 halves to 6 and 3 and never reaches single tiles; 128 would halve evenly but lies above
    // the accepted range. Zero and negative sizes are refused as well, for the tile as for the
    // grid.
    const FCase Cases[] = {{16, 100, true}, {1, 100, true}, {64, 50, true}, {12, 100, false}, {128, 100, false},
                           {0, 100, false}, {-16, 100, false}, {16, 0, false}};
    for (const FCase& C : Cases)
    {
        FNavGenerationData Bad = Data;
        Bad.GridSize = C.GridSize;
        Bad.TileSize = C.TileSize;
        EXPECT_EQ(Bad.IsValidForAnalysis(), C.bAccepted) << C.GridSize;
        PurroSurfaceAnalyzerWorker Worker;
        // The worker must give the same answer as the data's own check. The accepted cases pass a
        // null collision, so that alone does not make it refuse.
        EXPECT_EQ(Worker.AnalyzeLocation(FVector(0), Bad, nullptr), C.bAccepted) << C.GridSize;
    }
}

TEST(NavigationCubes, ContactCountsFacesEdgesAndCornersButNotGaps)
{
    struct FCase
    {
        FVector B;
        float EdgeB;
        bool bTouch;
    };
    // A is the cube of edge 200 around the origin.
    const FCase Cases[] = {
        {FVector(150, 150, 0), 100.0f, true},  // shares an edge
        {FVector(150, 150, 150), 100.0f, true}, // shares a corner
        {FVector(151, 0, 0), 100.0f, false},   // one unit apart
        {FVector(0, 0, 0), 50.0f, true},       // inside
    };
    // A reaches from -100 to 100. A cube of edge 100 at 150 begins at 100 and touches it; at 151
    // it begins at 101 and does not.
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(NavGrid::AreCubesOverlapping(FVector(0), 200.0f, C.B, C.EdgeB), C.bTouch) << C.B.X << " " << C.B.Z;
        // Swapped arguments must give the same answer, since the air links are expected in both
        // directions.
        EXPECT_EQ(NavGrid::AreCubesOverlapping(C.B, C.EdgeB, FVector(0), 200.0f), C.bTouch);
    }
}

TEST(NavigationClassification, SlopeClasses)
{
    const FNavGenerationData Data;
    struct FCase
    {
        FVector Normal;
        ETileSurfaceType Expected;
    };
    // The angle is taken from straight up: 30 degrees is still walkable, 60 and 90 are climbable,
    // and 180 is a ceiling to hang from.
    const FCase Cases[] = {
        {FVector(0, 0, 1), ETileSurfaceType::Walkable},
        {FVector(std::sin(30.0f * Deg), 0, std::cos(30.0f * Deg)), ETileSurfaceType::Walkable},
        {FVector(std::sin(60.0f * Deg), 0, std::cos(60.0f * Deg)), ETileSurfaceType::Climbable},
        {FVector(1, 0, 0), ETileSurfaceType::Climbable},
        {FVector(0, 0, -1), ETileSurfaceType::Hangable},
        // A ceiling normal a little longer than one: its cosine must not turn into a NaN walkable floor.
        {FVector(0, 0, -1.0000002), ETileSurfaceType::Hangable},
        {FVector(0, 0, 1.0000002), ETileSurfaceType::Walkable},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(PurroNavGrid::ClassifySurface(C.Normal, Data), C.Expected) << C.Normal.X << " " << C.Normal.Z;
    }

    // An angle exactly at the hanging limit stays unclassified; classified records are left alone.
    FNavGenerationData AtLimit;
    // Puts a normal that points straight down exactly on the limit, to show that the comparison
    // excludes the limit itself.
    AtLimit.MaxHangingAngle = 180.0f;
    FTileDataMap Map;
    // A reference into the map: it stays valid because no further tile is added before the last
    // check.
    FTarnwickTileData& D = Map.Add(FTarnwickTile(0, 0, 0));
    const FTarnwickTile T(0, 0, 0);
    AddImpactPoint(D, T, T, T, FVector(0), FVector(0, 0, -1), EImpactPointType::FoundImpactPoint, ETileSurfaceType::Unknown, FVector(0),
                   EImpactPointComplexityType::NoData);
    // This normal alone would make the point walkable; it keeps Climbable because the pass fills
    // in only records that are still Unknown.
    AddImpactPoint(D, T, T, T, FVector(0), FVector(0, 0, 1), EImpactPointType::FoundImpactPoint, ETileSurfaceType::Climbable, FVector(0),
                   EImpactPointComplexityType::NoData);
    PurroNavGrid::AnalyzeTileSurfaceTypes(Map, AtLimit);
    EXPECT_EQ(D.SurfaceTypes[0], ETileSurfaceType::Unknown);
    EXPECT_EQ(D.SurfaceTypes[1], ETileSurfaceType::Climbable);
}

TEST_F(NavigationAnalysis, SimilarImpactPointsMergeIntoTheirMean)
{
    // No collision is given, as merging works on the records alone.
    const FNavAnalysisContext Context{nullptr, &Profiles, &Data};
    const FTarnwickTile T(0, 0, 0);
    // Builds a one-tile map of found points that are already walkable and free of overlap, so the
    // checks can tell which of the two survives the merge.
    const auto Records = [&T](std::initializer_list<std::pair<FVector, FVector>> Points) {
        FTileDataMap In;
        FTarnwickTileData& D = In.Add(T);
        for (const auto& [Point, Normal] : Points)
        {
            AddImpactPoint(D, T, T, T, Point, Normal, EImpactPointType::FoundImpactPoint, ETileSurfaceType::Walkable, FVector(0),
                           EImpactPointComplexityType::NoOverlap);
        }
        return In;
    };
    const FVector Up(0, 0, 1);
    struct FCase
    {
        FTileDataMap In;
        int32 ExpectedRecords;
    };
    // Ten units apart still merge and 10.01 do not; two hits at the same spot stay apart when
    // their normals differ by 60 degrees.
    FCase Cases[] = {
        {Records({{FVector(0), Up}, {FVector(10, 0, 0), Up}}), 1},
        {Records({{FVector(0), Up}, {FVector(10.01, 0, 0), Up}}), 2},
        {Records({{FVector(0), Up}, {FVector(0), FVector(std::sin(60.0f * Deg), 0, std::cos(60.0f * Deg))}}), 2},
    };
    for (FCase& C : Cases)
    {
        FTileDataMap Out;
        PurroNavGrid::CombineSimilarImpactPointResults(Context, Out, C.In);
        ASSERT_TRUE(Out.Contains(T));
        const FTarnwickTileData& M = Out.FindChecked(T);
        EXPECT_EQ(M.ImpactPoints.Num(), C.ExpectedRecords);
        // The class is dropped even where nothing was merged, so surface types have to be worked
        // out after this pass, not before it. The overlap result below is carried over.
        EXPECT_EQ(M.SurfaceTypes[0], ETileSurfaceType::Unknown);
        EXPECT_EQ(M.ImpactPointComplexityType[0], EImpactPointComplexityType::NoOverlap);
    }
    FTileDataMap Out;
    PurroNavGrid::CombineSimilarImpactPointResults(Context, Out, Cases[0].In);
    // The merged point lies halfway between 0 and 10.
    EXPECT_NEAR(Out.FindChecked(T).ImpactPoints[0].X, 5.0, 1e-9);

    // Hundreds of records in one group: the mean stays the mean (an 8-bit count would wrap at 256).
    FTileDataMap Many;
    FTarnwickTileData& D = Many.Add(T);
    // 300 points at 0 and 300 at 4 lie within one merging distance of each other, so a single
    // record at 2 is due.
    for (int32 I = 0; I < 600; ++I)
    {
        AddImpactPoint(D, T, T, T, FVector(I % 2 == 0 ? 0.0 : 4.0, 0, 0), Up, EImpactPointType::FoundImpactPoint, ETileSurfaceType::Walkable,
                       FVector(0), EImpactPointComplexityType::NoData);
    }
    FTileDataMap Merged;
    PurroNavGrid::CombineSimilarImpactPointResults(Context, Merged, Many);
    ASSERT_EQ(Merged.FindChecked(T).ImpactPoints.Num(), 1);
    EXPECT_NEAR(Merged.FindChecked(T).ImpactPoints[0].X, 2.0, 1e-9);

    // Records without impact make no entry; without trace profiles nothing is written.
    FTileDataMap Empty;
    AddImpactPoint(Empty.Add(T), T, T, T, FVector(0), FVector(0), EImpactPointType::NoImpactPoint, ETileSurfaceType::Unknown, FVector(0),
                   EImpactPointComplexityType::NoData);
    FTileDataMap None;
    PurroNavGrid::CombineSimilarImpactPointResults(Context, None, Empty);
    PurroNavGrid::CombineSimilarImpactPointResults(FNavAnalysisContext{nullptr, nullptr, &Data}, None, Cases[0].In);
    // Both calls wrote to the same map, so this one check covers the record without impact and the
    // missing profiles.
    EXPECT_TRUE(None.IsEmpty());
}

TEST_F(NavigationAnalysis, WalkSimulationTakesSixteenStepsOverOneTile)
{
    AddFloor(0.0);
    const FNavAnalysisContext Context = Capture();
    const float R = Data.GetCapsuleRadius(true);
    const float H = Data.GetCapsuleHalfHeight(true);
    // The step length and the capsule positions checked further down follow from this radius.
    ASSERT_FLOAT_EQ(R, 25.05f);
    int32 Steps = 0;
    // The 2 is the arrival distance and the two 35s are step heights. The -1 does not cut the walk
    // short, whereas the 0 in the last call below allows no step.
    EXPECT_TRUE(PurroNavGrid::TraceMoveSimulation(Context, FVector(0, 0, 0), FVector(100, 0, 0), Profiles.GridConnectionProfile, 2.0f, 35.0f,
                                                  35.0f, R, H, -1, &Steps));
    EXPECT_EQ(Steps, 16);
    // Points within the threshold arrive before any trace; a step count below one never arrives.
    EXPECT_TRUE(PurroNavGrid::TraceMoveSimulation(FNavAnalysisContext{nullptr, &Profiles, &Data}, FVector(0), FVector(1, 0, 0),
                                                  Profiles.GridConnectionProfile, 2.0f, 35.0f, 35.0f, R, H, -1));
    EXPECT_FALSE(PurroNavGrid::TraceMoveSimulation(Context, FVector(0), FVector(100, 0, 0), Profiles.GridConnectionProfile, 2.0f, 35.0f,
                                                   35.0f, R, H, 0));

    bool bAim = false;
    const FVector Next = PurroNavGrid::GetNextSimulationStep(FVector(0, 0, 51.05), FVector(100, 0, 51.05), R, bAim);
    // A step is half the capsule's radius: 25.05 / 2 = 12.525. The height of 51.05 is the half
    // height of 50.05 plus one unit of clearance.
    EXPECT_NEAR(Next.X, 12.525, 1e-3);
    bAim = true;
    // The target is about 5.4 units away, less than one step, so the move ends exactly on it,
    // height included, and clears the flag.
    const FVector Last = PurroNavGrid::GetNextSimulationStep(FVector(95, 0, 0), FVector(100, 0, 2), R, bAim);
    EXPECT_EQ(Last, FVector(100, 0, 2));
    EXPECT_FALSE(bAim);
}

TEST_F(NavigationAnalysis, WalkingTestsOnFloorAndAgainstAWall)
{
    AddFloor(0.0);
    // The wall fills x from 140 to 160 and stands 200 high. A capsule centred at x = 100 reaches
    // 125.05 and stays clear, while the way on to x = 200 has to pass through it.
    AddBlock(FVector(150, 0, 100), FVector(10, 300, 100));
    const FNavAnalysisContext Context = Capture();
    const FTraceProfile& Profile = Profiles.GridConnectionProfile;
    EXPECT_TRUE(PurroNavGrid::CanWalkTo(Context, FVector(0, 0, 0), FVector(100, 0, 0), Profile));
    EXPECT_FALSE(PurroNavGrid::CanWalkTo(Context, FVector(100, 0, 0), FVector(200, 0, 0), Profile));
    // A rise of exactly the step height is traced; a hundredth more fails without tracing.
    EXPECT_FALSE(PurroNavGrid::TryStepTo(FNavAnalysisContext{nullptr, &Profiles, &Data}, FVector(0), FVector(50, 0, 35.01), Profile, 35.0f,
                                         35.0f, 25.05f, 50.05f));
}

TEST_F(NavigationAnalysis, StandingCorrectionFailsWhenNothingIsBelow)
{
    // Captured before anything is added, so the sweeps find no ground at all.
    const FNavAnalysisContext Empty = Capture();
    const PurroNavGrid::FStandingCorrection None = PurroNavGrid::TryCorrectStandingImpactPoint(
        Empty, FVector(50, 50, 20), Profiles.CharacterCapsuleOverlapProfile, 35.0f, 35.0f, 5, 25.05f, 50.05f);
    EXPECT_FALSE(None.bResult);
    EXPECT_FALSE(None.Location.IsSet());

    // The standing passes: a walkable point with room above fits; under a low ceiling it overlaps and,
    // with nothing to stand on within its tile, stays an overlapping record.
    AddFloor(0.0);
    // The slab hangs from 60 to 100 above the third tile, too low for a capsule that is about 100
    // tall.
    AddBlock(FVector(250, 50, 80), FVector(50, 50, 20));
    const FNavAnalysisContext Context = Capture();
    FTileDataMap In;
    const FTarnwickTile Open(0, 0, 0);
    const FTarnwickTile Low(2, 0, 0);
    AddImpactPoint(In.Add(Open), Open, Open, Open, FVector(50, 50, 0), FVector(0, 0, 1), EImpactPointType::FoundImpactPoint,
                   ETileSurfaceType::Walkable, FVector(50, 50, 50), EImpactPointComplexityType::NoData);
    AddImpactPoint(In.Add(Low), Low, Low, Low, FVector(250, 50, 0), FVector(0, 0, 1), EImpactPointType::FoundImpactPoint,
                   ETileSurfaceType::Walkable, FVector(250, 50, 50), EImpactPointComplexityType::NoData);
    FTileDataMap Standing;
    PurroNavGrid::EvaluateStandingImpactPointsByOverlap(Context, Standing, In);
    EXPECT_EQ(Standing.FindChecked(Open).ImpactPointComplexityType[0], EImpactPointComplexityType::NoOverlap);
    // The record was traced from height 50; the overlap pass writes the impact point itself as the
    // origin instead.
    EXPECT_EQ(Standing.FindChecked(Open).TracedFromPoints[0], FVector(50, 50, 0));
    EXPECT_EQ(Standing.FindChecked(Low).ImpactPointTypes[0], EImpactPointType::IsOverlapping);
    FTileDataMap Surface;
    // Takes the overlap pass's output as its input: it leaves the free record as found and tries
    // to correct the overlapping one.
    PurroNavGrid::EvaluateStandingImpactPointsByTraces(Context, Surface, Standing);
    EXPECT_EQ(Surface.FindChecked(Open).ImpactPointTypes[0], EImpactPointType::FoundImpactPoint);
    // A failed correction keeps the record and its overlapping mark, so later passes can still see
    // that the spot is blocked.
    EXPECT_EQ(Surface.FindChecked(Low).ImpactPointTypes[0], EImpactPointType::IsOverlapping);
    EXPECT_EQ(Surface.FindChecked(Low).ImpactPointComplexityType[0], EImpactPointComplexityType::Overlap);
}

// One flat, free, walkable point traced from its own position: the plainest record that the link
// tests can walk from or to.
FTarnwickTileData WalkableRecord(const FTarnwickTile& Tile, const FVector& Point)
{
    FTarnwickTileData D;
    AddImpactPoint(D, Tile, Tile, Tile, Point, FVector(0, 0, 1), EImpactPointType::FoundImpactPoint, ETileSurfaceType::Walkable, Point,
                   EImpactPointComplexityType::NoOverlap);
    return D;
}

TEST_F(NavigationAnalysis, LinksAreSlicedByTheirPointsAndSkipCoincidentPoints)
{
    AddFloor(0.0);
    const FNavAnalysisContext Context = Capture();
    const FTarnwickTile A(0, 0, 0);
    const FTarnwickTile B(1, 0, 0);
    const FTraceProfile& Profile = Profiles.GridConnectionProfile;

    FTarnwickPathTileData Path;
    // The record of the tile walked to comes first, the one walked from second; the link is stored
    // under the target tile.
    PurroNavGrid::TryWalkTo(Context, Path, B, WalkableRecord(B, FVector(150, 50, 0)), WalkableRecord(A, FVector(50, 50, 0)), Profile);
    ASSERT_EQ(Path.WalkLinks.FindChecked(B).Num(), 1);
    const FTarnwickWalkLink& Link = Path.WalkLinks.FindChecked(B)[0];
    EXPECT_FLOAT_EQ(Link.Distance, 100.0f);
    EXPECT_NEAR(Link.Direction.Size(), 1.0, 1e-6);
    // 999 is what a link costs until the cost pass sets the target's price, so costs must be
    // computed after linking.
    EXPECT_EQ(Link.Cost, 999.0f);
    EXPECT_EQ(Link.ConnectionType, EPathConnectionType::Walkable);

    // Two points at one spot make no link (and no division by a zero length).
    FTarnwickPathTileData Same;
    PurroNavGrid::TryWalkTo(Context, Same, B, WalkableRecord(B, FVector(100, 50, 0)), WalkableRecord(A, FVector(100, 50, 0)), Profile);
    EXPECT_FALSE(Same.WalkLinks.Contains(B));

    // Steps down onto a free, flat point are taken without tracing (no collision at all here), up to
    // the step height.
    const FNavAnalysisContext NoWorld{nullptr, &Profiles, &Data};
    struct FCase
    {
        double Drop;
        bool bLinked;
    };
    // 35 is the step height and still counts as a step. At 36 the shortcut no longer applies, and
    // without collision no walk can be shown, so there is no link.
    for (const FCase& C : {FCase{30.0, true}, FCase{35.0, true}, FCase{36.0, false}})
    {
        FTarnwickPathTileData Down;
        PurroNavGrid::TryWalkTo(NoWorld, Down, B, WalkableRecord(B, FVector(150, 50, -C.Drop)), WalkableRecord(A, FVector(50, 50, 0)),
                                Profile);
        EXPECT_EQ(Down.WalkLinks.Contains(B), C.bLinked) << C.Drop;
    }
}

TEST_F(NavigationAnalysis, ConnectionPassRunsInSlicesAndResumesAtItsCursor)
{
    const FNavAnalysisContext Context{nullptr, &Profiles, &Data};
    FTileDataMap Tiles;
    TArray<FTarnwickTile> Order;
    for (int32 I = 0; I < 25; ++I)
    {
        // Spaced three tiles apart, so no two are neighbours and only the slicing is under test.
        Order.Add(FTarnwickTile(I * 3, 0, 0));
        Tiles.Add(Order.Last(), FTarnwickTileData());
    }
    FPathTileMap PathTiles;
    TOptional<FTarnwickTile> Cursor = Order[0];
    EXPECT_FALSE(PurroNavGrid::FindAndConnectNeighbors(Context, PathTiles, Tiles, Cursor, 10, true));
    // The cursor names the last tile done, and the next slice starts by doing that tile again: 0
    // to 9, then 9 to 18, then 18 to 24. That is why the second slice ends at 18 and not at 19.
    EXPECT_EQ(Cursor, Order[9]);
    EXPECT_EQ(PathTiles.Num(), 10);
    EXPECT_FALSE(PurroNavGrid::FindAndConnectNeighbors(Context, PathTiles, Tiles, Cursor, 10, true));
    EXPECT_EQ(Cursor, Order[18]);
    EXPECT_TRUE(PurroNavGrid::FindAndConnectNeighbors(Context, PathTiles, Tiles, Cursor, 10, true));
    // An unset cursor marks the end of the pass; repeated tiles overwrite their entry, so the 25
    // tiles give 25 path tiles.
    EXPECT_FALSE(Cursor.IsSet());
    ASSERT_EQ(PathTiles.Num(), 25);
    for (const auto& Entry : PathTiles)
    {
        // The border mark comes from the call's last argument, not from where the tile lies.
        EXPECT_TRUE(Entry.Value.IsBorderTile);
        EXPECT_EQ(Entry.Value.Tile, Entry.Key);
        // -1 means no island yet; the flood fill assigns one later.
        EXPECT_EQ(Entry.Value.IslandId, -1);
    }
    // An unset cursor does nothing; without trace profiles the pass reports finished.
    EXPECT_FALSE(PurroNavGrid::FindAndConnectNeighbors(Context, PathTiles, Tiles, Cursor, 10, false));
    TOptional<FTarnwickTile> Start = Order[0];
    EXPECT_TRUE(PurroNavGrid::FindAndConnectNeighbors(FNavAnalysisContext{nullptr, nullptr, &Data}, PathTiles, Tiles, Start, 10, false));
}

// Makes a linked tile by hand, without points or traces. The links go one way, from this tile to
// the listed ones, so a two-way connection needs both tiles to list each other.
FTarnwickPathTileData PathTile(const FTarnwickTile& Tile, std::initializer_list<FTarnwickTile> LinkedTo, bool bBorder = false,
                               bool bClimbable = false)
{
    FTarnwickPathTileData P;
    P.Tile = Tile;
    P.TileSize = 100;
    P.IsBorderTile = bBorder;
    P.IsClimbable = bClimbable;
    for (const FTarnwickTile& N : LinkedTo)
    {
        // A default link still has the cost of 999, which lets the cost test see which links were
        // priced.
        P.WalkLinks.FindOrAdd(N).Add(FTarnwickWalkLink{});
    }
    return P;
}

TEST(NavigationCosts, EveryPathTileGetsItsCost)
{
    const FNavCostConfig Config;
    const FTarnwickTile A(0, 0, 0), B(1, 0, 0), DeadEnd(0, 1, 0), Outside(5, 5, 5), Border(-1, 0, 0);
    FPathTileMap Tiles;
    // Outside is linked but never added to the map, like a target that the analysis does not know.
    Tiles.Add(A, PathTile(A, {B, DeadEnd, Outside}));
    Tiles.Add(B, PathTile(B, {A}));
    Tiles.Add(DeadEnd, PathTile(DeadEnd, {}));
    Tiles.Add(Border, PathTile(Border, {A}, true, true));
    ComputePathTileCosts(Tiles, Config);
    EXPECT_FLOAT_EQ(Tiles.FindChecked(A).CostToEnter, 32.0f);
    // 15 more than a plain tile, for being both a border tile and climbable.
    EXPECT_FLOAT_EQ(Tiles.FindChecked(Border).CostToEnter, 47.0f);
    // A dead end costs what any tile costs, so the search is not drawn into it.
    EXPECT_FLOAT_EQ(Tiles.FindChecked(DeadEnd).CostToEnter, 32.0f);
    EXPECT_FLOAT_EQ(Tiles.FindChecked(DeadEnd).NeighborCost, 32.0f);
    // A link costs what its target costs to enter, so tile costs have to be known before links are
    // priced.
    EXPECT_FLOAT_EQ(Tiles.FindChecked(A).WalkLinks.FindChecked(DeadEnd)[0].Cost, 32.0f);
    // With no tile to take a cost from, the link keeps its starting 999.
    EXPECT_FLOAT_EQ(Tiles.FindChecked(A).WalkLinks.FindChecked(Outside)[0].Cost, 999.0f);

    FNavCostConfig Tuned;
    Tuned.SurfaceBaseCosts.Add(static_cast<int32>(ETileSurfaceType::Climbable), 7.0f);
    Tuned.DirectionCosts.Add(1, 1.0f);
    FTarnwickPathTileData Wall = PathTile(A, {B});
    Wall.SurfaceTypes = {ETileSurfaceType::Climbable, ETileSurfaceType::Walkable, ETileSurfaceType::Walkable, ETileSurfaceType::Climbable};
    // 7 for the climbable surface plus 1 for having links in one horizontal direction gives 8.
    EXPECT_FLOAT_EQ(GetPathTileCost(Wall, Tuned), 8.0f);
}

TEST(NavigationCosts, DominantSurfaceAndHorizontalDirections)
{
    FTarnwickPathTileData P;
    // Without surface records a tile counts as walkable.
    EXPECT_EQ(GetDominantSurfaceType(P), ETileSurfaceType::Walkable);
    P.SurfaceTypes = {ETileSurfaceType::Climbable, ETileSurfaceType::Walkable, ETileSurfaceType::Walkable, ETileSurfaceType::Climbable};
    // A tie of two against two goes to Climbable, which is also the first type in the list.
    EXPECT_EQ(GetDominantSurfaceType(P), ETileSurfaceType::Climbable);

    // Placed away from the origin, so that a direction taken from absolute positions instead of
    // offsets would give wrong counts.
    const FTarnwickTile T(4, 4, 4);
    struct FCase
    {
        std::initializer_list<FTarnwickTile> Links;
        int32 Expected;
    };
    const FCase Cases[] = {
        {{T + FTarnwickTile(1, 0, 0), T + FTarnwickTile(1, 0, 1)}, 1},
        {{T + FTarnwickTile(0, 0, 1), T + FTarnwickTile(0, 0, -1)}, 0},
        {{T + FTarnwickTile(1, 1, 0), T + FTarnwickTile(1, 1, -1), T + FTarnwickTile(-1, 0, 0), T + FTarnwickTile(0, -1, 1)}, 3},
    };
    for (const FCase& C : Cases)
    {
        // Height is ignored. Links to (1,0,0) and (1,0,1) are one direction, straight up and down
        // are none, and in the last case (1,1,0) and (1,1,-1) share one, which leaves three.
        EXPECT_EQ(CountLinkedHorizontalDirections(PathTile(T, C.Links)), C.Expected);
    }
}

// A links to B but B does not link back. A fill that begins at B and only follows its links would
// miss A, so both insertion orders are tried.
TEST(NavigationIslands, FloodFillJoinsOneWayLinksWhateverTheOrder)
{
    const FTarnwickTile A(0, 0, 0), B(1, 0, 0), C(8, 8, 0), D(9, 8, 0);
    for (const bool bTargetFirst : {false, true})
    {
        FPathTileMap Tiles;
        if (bTargetFirst)
        {
            Tiles.Add(B, PathTile(B, {}));
        }
        Tiles.Add(A, PathTile(A, {B}));
        if (!bTargetFirst)
        {
            Tiles.Add(B, PathTile(B, {}));
        }
        Tiles.Add(C, PathTile(C, {D}));
        Tiles.Add(D, PathTile(D, {C}));
        FBorderTileMap Border;
        // Added as an empty border record; the fill has to write the island into it.
        Border.Add(D);
        TMap<int32, TArray<FTarnwickTile>> IslandBorder;
        TMap<int32, FPathTileMap> IslandTiles;
        FloodFillNavigableIslands(Tiles, Border, IslandBorder, IslandTiles);
        EXPECT_EQ(Tiles.FindChecked(A).IslandId, Tiles.FindChecked(B).IslandId) << bTargetFirst;
        EXPECT_EQ(Tiles.FindChecked(C).IslandId, Tiles.FindChecked(D).IslandId);
        EXPECT_NE(Tiles.FindChecked(A).IslandId, Tiles.FindChecked(C).IslandId);
        EXPECT_EQ(IslandTiles.Num(), 2);
        EXPECT_EQ(IslandTiles.FindChecked(Tiles.FindChecked(A).IslandId).Num(), 2);
        // The border map is a separate copy of the tile's data, so the island id must be written
        // there as well as into the path tiles.
        EXPECT_EQ(Border.FindChecked(D).IslandId, Tiles.FindChecked(D).IslandId);
        // A and B form an island of their own but hold no border tile; D is the one border tile
        // given.
        EXPECT_EQ(IslandBorder.FindChecked(Tiles.FindChecked(D).IslandId), TArray<FTarnwickTile>{D});
    }
}

TEST(NavigationIslands, OutsideConnectionsListEachIslandAndTileOnce)
{
    const FNavGenerationData Data;
    // Tiles of the grid tile (0,0,0) at x = 15; its +X neighbour's tiles at x = 16 link into it.
    const FTarnwickTile In1(15, 2, 0), In2(15, 3, 0), Out1(16, 2, 0), Out2(16, 3, 0), Lonely(16, 9, 0);
    FPathTileMap Tiles;
    // The links are uneven on purpose: In1 and Out1 link both ways, while Out2 links to In2
    // without a link back.
    Tiles.Add(In1, PathTile(In1, {In2, Out1}));
    Tiles.Add(In2, PathTile(In2, {In1}));
    Tiles.Add(Out1, PathTile(Out1, {In1, Out2}, true));
    Tiles.Add(Out2, PathTile(Out2, {In2, Out1}, true));
    // Lies in the same neighbouring grid tile but has no links, so it must not count as a way out.
    Tiles.Add(Lonely, PathTile(Lonely, {}, true));
    FBorderTileMap Border;
    TMap<int32, TArray<FTarnwickTile>> IslandBorder;
    TMap<int32, FPathTileMap> IslandTiles;
    // Runs first because the outside connections are listed by island id, which is -1 before the
    // fill.
    FloodFillNavigableIslands(Tiles, Border, IslandBorder, IslandTiles);
    FTileDataMap Neighbors;
    Neighbors.Add(Out1);
    Neighbors.Add(Out2);
    Neighbors.Add(Lonely);
    TMap<FTarnwickTile, TArray<int32>> Outside;
    TMap<int32, TArray<FTarnwickTile>> IslandOutside;
    DetermineOutsideGridConnections(Outside, IslandOutside, Tiles, Neighbors, Data);
    const int32 Island = Tiles.FindChecked(In1).IslandId;
    ASSERT_EQ(Outside.Num(), 1);
    // Keyed by the neighbouring grid tile: x = 16 with 16 tiles to a grid is grid tile 1. Two
    // border tiles lead there, yet the island is listed once.
    EXPECT_EQ(Outside.FindChecked(FTarnwickTile(1, 0, 0)), TArray<int32>{Island});
    ASSERT_EQ(IslandOutside.Num(), 1);
    // Out2 is listed although In2 has no link to it, so a link coming in from the neighbour is
    // enough.
    EXPECT_EQ(IslandOutside.FindChecked(Island), (TArray<FTarnwickTile>{Out1, Out2}));
    EXPECT_NE(Tiles.FindChecked(Lonely).IslandId, Island);
}
}

namespace
{
TEST_F(NavigationAnalysis, FlatFloorGridGetsConnectedPathTilesAndOnePart)
{
    // A top at 520 falls into the layer of tiles from 500 to 600, hence the z of 5 below.
    AddFloor(520.0);
    Capture();
    // The location is the centre of grid tile (0,0,0), which covers 0 to 1600 on each axis.
    const TSharedPtr<PurroSurfaceAnalyzerWorker> Worker = RunAnalysis(FVector(800, 800, 800), Data, Collision);
    const FSurfaceAnalysisState& State = Worker->GetState();
    EXPECT_EQ(Worker->GetCurrentTask(), ESurfaceAnalyzeTask::Done);
    // Every tile of the floor layer stands at the floor's top, linked in all eight horizontal
    // directions (inside the grid or to the neighbours' border tiles), with the cost of a plain tile.
    for (int32 X = 0; X < 16; ++X)
    {
        for (int32 Y = 0; Y < 16; ++Y)
        {
            // Looked up with Find, so that a missing tile is reported with its coordinates.
            const FTarnwickPathTileData* Tile = State.PathTiles.Find(FTarnwickTile(X, Y, 5));
            ASSERT_NE(Tile, nullptr) << X << " " << Y;
            EXPECT_FALSE(Tile->IsBorderTile);
            ASSERT_EQ(Tile->ImpactPointLocations.Num(), 1);
            EXPECT_NEAR(Tile->ImpactPointLocations[0].Z, 520.0, 0.5);
            EXPECT_EQ(Tile->WalkLinks.Num(), 8) << X << " " << Y;
            EXPECT_FLOAT_EQ(Tile->CostToEnter, 32.0f);
            for (const auto& Link : Tile->WalkLinks)
            {
                for (const FTarnwickWalkLink& W : Link.Value)
                {
                    // Shows that pricing ran over the finished links: a link still at 999 would
                    // fail here.
                    EXPECT_EQ(W.Cost, State.PathTiles.FindChecked(Link.Key).CostToEnter);
                }
            }
        }
    }
    // Every path tile has its cost; the border tiles of the neighbours add the border cost.
    for (const auto& Entry : State.PathTiles)
    {
        EXPECT_FLOAT_EQ(Entry.Value.CostToEnter, Entry.Value.IsBorderTile ? 37.0f : 32.0f);
    }
    // One island leaves through the eight horizontal neighbours: one part, published with the maps.
    ASSERT_EQ(Worker->Results.TileParts.Num(), 1);
    const int32 Island = Worker->Results.TileParts[0]->IslandId;
    EXPECT_EQ(Island, State.PathTiles.FindChecked(FTarnwickTile(3, 3, 5)).IslandId);
    // Four sides and four diagonals; the grid tiles above and below cannot be reached from a flat
    // floor.
    ASSERT_EQ(Worker->Results.OutsideGridConnections.Num(), 8);
    for (const auto& Entry : Worker->Results.OutsideGridConnections)
    {
        EXPECT_EQ(Entry.Key.Z, 0);
        EXPECT_EQ(Entry.Value, TArray<int32>{Island});
    }
    // The published maps must be complete and not just the part that the last slice worked on.
    EXPECT_EQ(Worker->Results.SharedPathTiles->Num(), State.PathTiles.Num());
    EXPECT_FALSE(Worker->Results.SharedBorderTiles->IsEmpty());
    EXPECT_EQ(Worker->Results.SharedAirTiles->Num(), State.AirTiles.Num());
    EXPECT_FALSE(Worker->Results.FreeOctreeTiles.IsEmpty());
    // The connection pass took slices of ten tiles.
    EXPECT_GT(Worker->GetTaskCallCount(), 4 + 256 / 10);
    // The named steps were timed on the worker, in the order they ran (connecting neighbours goes to
    // the process-wide timers of its passes).
    const TArray<TPair<FName, double>>& Timings = Worker->Results.StepTimings;
    ASSERT_GE(Timings.Num(), 4);
    EXPECT_EQ(Timings[0].Key, FName(TEXT("AnalyzeOverlappingOctreeGrid")));
    EXPECT_EQ(Timings.Last().Key, FName(TEXT("FloodFillPerformance")));
    TSet<FName> Names;
    for (const TPair<FName, double>& Step : Timings)
    {
        Names.Add(Step.Key);
        EXPECT_GE(Step.Value, 0.0);
    }
    // Some steps may be timed more than once, so the list can be longer; the set shows that four
    // different steps ran.
    EXPECT_EQ(Names.Num(), 4);
    for (const TCHAR* Name : {TEXT("Everything"), TEXT("FindAndConnectNeighbors"), TEXT("FindAndConnectBorderTiles")})
    {
        EXPECT_TRUE(UTarnwickPerformanceDebugMenu::GetTimerText(FName(Name), NAME_None).IsSet()) << Name;
    }
}

TEST_F(NavigationAnalysis, GridWithoutSolidEndsInTaskZeroWithOneAirPart)
{
    // Nothing was added to the scene, yet the capture is still needed to give the worker its
    // collision.
    Capture();
    const TSharedPtr<PurroSurfaceAnalyzerWorker> Worker = RunAnalysis(FVector(800, 800, 800), Data, Collision);
    ASSERT_EQ(Worker->Results.StepTimings.Num(), 1);
    EXPECT_EQ(Worker->Results.StepTimings[0].Key, FName(TEXT("AnalyzeOverlappingOctreeGrid")));
    // The first task finds no solid and ends the analysis itself; the timing list and the empty
    // queue show that no surface pass followed.
    EXPECT_EQ(Worker->GetTaskCallCount(), 1);
    EXPECT_EQ(Worker->GetCurrentTask(), ESurfaceAnalyzeTask::Done);
    EXPECT_EQ(Worker->GetNumQueuedTasks(), 0);
    ASSERT_EQ(Worker->Results.FreeOctreeTiles.Num(), 1);
    EXPECT_EQ(Worker->Results.FreeOctreeTiles[0].Size, 16);
    // The shared map exists even though it is empty, so a reader of the results needs no null
    // check for this outcome.
    EXPECT_TRUE(Worker->Results.SharedPathTiles->IsEmpty());
}

TEST_F(NavigationAnalysis, TasksOutsideTheAnalysisAbortIt)
{
    AddFloor(520.0);
    Capture();
    // 9 names no step of the analysis. The valid task behind it shows that the abort also drops
    // what is still queued.
    const TArray<ESurfaceAnalyzeTask> Tasks = {static_cast<ESurfaceAnalyzeTask>(9), ESurfaceAnalyzeTask::AnalyzeOverlappingOctreeGrid};
    const TSharedPtr<PurroSurfaceAnalyzerWorker> Worker = RunAnalysis(FVector(800, 800, 800), Data, Collision, &Tasks);
    EXPECT_EQ(Worker->GetTaskCallCount(), 1);
    EXPECT_EQ(Worker->GetCurrentTask(), ESurfaceAnalyzeTask::Done);
    EXPECT_EQ(Worker->GetNumQueuedTasks(), 0);
    EXPECT_TRUE(Worker->Results.TileParts.IsEmpty());
    // The octree task never ran, so there are no air tiles either.
    EXPECT_TRUE(Worker->Results.SharedAirTiles->IsEmpty());

    // A worker asked to stop before it starts does no step at all.
    TSharedPtr<PurroSurfaceAnalyzerWorker> Stopped = std::make_shared<PurroSurfaceAnalyzerWorker>();
    ASSERT_TRUE(Stopped->AnalyzeLocation(FVector(800, 800, 800), Data, Collision));
    Stopped->MarkQueued();
    // The stop comes after queueing and before the work, like a shutdown that overtakes a queued
    // worker.
    Stopped->RequestStop();
    // Called directly, so the work runs on the test's own thread and has ended when the call
    // returns.
    Stopped->DoThreadedWork();
    EXPECT_FALSE(Stopped->IsRunning());
    EXPECT_EQ(Stopped->GetTaskCallCount(), 0);
}
}

// The passes' records leave the worker only when it was asked to keep them; keeping them changes
// nothing of the results, and the grid takes them over with the rest.
TEST_F(NavigationAnalysis, PassRecordsAreKeptOnlyWhenAskedAndTheGridTakesThem)
{
    AddFloor(520.0);
    Capture();
    const TSharedPtr<PurroSurfaceAnalyzerWorker> Plain = RunAnalysis(FVector(800, 800, 800), Data, Collision);
    EXPECT_EQ(Plain->Results.PassRecords, nullptr);

    const TSharedPtr<PurroSurfaceAnalyzerWorker> Keeping = std::make_shared<PurroSurfaceAnalyzerWorker>();
    ASSERT_TRUE(Keeping->AnalyzeLocation(FVector(800, 800, 800), Data, Collision));
    // Must be set before the work runs, which is why this worker is prepared step by step instead
    // of through RunAnalysis.
    Keeping->SetKeepPassRecords(true);
    Keeping->MarkQueued();
    Keeping->DoThreadedWork();
    const TSharedPtr<const FSurfacePassRecords> Records = Keeping->Results.PassRecords;
    ASSERT_NE(Records, nullptr);
    const FSurfaceAnalysisState& State = Keeping->GetState();
    // The state stays readable after the run, so handing out the records does not empty it.
    EXPECT_EQ(Records->OctreeLevels.Num(), State.OctreeLevels.Num());
    EXPECT_GT(Records->OctreeLevels.Num(), 2) << "the floor is split down to single tiles";
    EXPECT_EQ(Records->FirstPassTiles.Num(), State.FirstPassTiles.Num());
    EXPECT_FALSE(Records->FirstPassTiles.IsEmpty());
    EXPECT_EQ(Records->GridSurfaceTiles.Num(), State.GridSurfaceTiles.Num());
    EXPECT_GE(Records->GridSurfaceTiles.Num(), 256) << "at least one record tile per floor tile";
    // Compared with the plain run as well, to show that keeping records does not change what the
    // passes find.
    EXPECT_EQ(Records->GridSurfaceTiles.Num(), Plain->GetState().GridSurfaceTiles.Num());
    EXPECT_EQ(Records->NeighborSurfaceTiles.Num(), State.NeighborSurfaceTiles.Num());
    EXPECT_EQ(Keeping->Results.SharedPathTiles->Num(), Plain->Results.SharedPathTiles->Num());
    EXPECT_EQ(Keeping->Results.TileParts.Num(), Plain->Results.TileParts.Num());

    EXPECT_TRUE(Records->TestTraces.SimulationPositions.IsEmpty()) << "the connections' walk simulations are not kept";

    UTarnwickNavGrid* Grid = NewObject<UTarnwickNavGrid>(World);
    EXPECT_FALSE(Grid->ShouldKeepPassRecords()) << "no controller asks for them";
    Grid->OnGenerateGridComplete(Keeping);
    // The same object, not an equal one: the grid shares the records instead of copying them.
    EXPECT_EQ(Grid->GetPassRecords(), Records);
    // The records follow the latest analysis, so old ones are not shown next to newer tiles.
    Grid->OnGenerateGridComplete(Plain);
    EXPECT_EQ(Grid->GetPassRecords(), nullptr) << "a later analysis without them drops the old ones";
}

// While a recorder lives, a walk simulation keeps the capsule's position at its start and after each
// step, and the standing corrections keep their tries' sweeps for the record they correct; records
// that leave out simulations keep none, and nothing is kept once the recorder is gone.
TEST_F(NavigationAnalysis, TestTracesAreRecordedOnlyWhileARecorderLives)
{
    AddFloor(0.0);
    AddBlock(FVector(250, 50, 80), FVector(50, 50, 20));
    const FNavAnalysisContext Context = Capture();
    const float R = Data.GetCapsuleRadius(true);
    const float H = Data.GetCapsuleHalfHeight(true);
    FNavTestTraceRecords Records;
    int32 Steps = 0;
    {
        // The recorder is active for the length of its scope. Its destructor ends the recording,
        // so it must be a named local; an unnamed temporary would be gone before the walk starts.
        const FNavTestTraceRecorder Recorder(Records);
        EXPECT_EQ(FNavTestTraceRecorder::Current(), &Records);
        EXPECT_TRUE(PurroNavGrid::TraceMoveSimulation(Context, FVector(0, 0, 0), FVector(100, 0, 0), Profiles.GridConnectionProfile, 2.0f, 35.0f,
                                                      35.0f, R, H, -1, &Steps));
    }
    EXPECT_EQ(FNavTestTraceRecorder::Current(), nullptr);
    ASSERT_GE(Records.SimulationPositions.Num(), 2);
    // At most one position for the start and one after each step, so 16 steps give no more than
    // 17.
    EXPECT_LE(Records.SimulationPositions.Num(), Steps + 1);
    // The capsule's centre starts its half height plus one unit above the ground: 50.05 + 1 =
    // 51.05.
    EXPECT_TRUE(Records.SimulationPositions[0].Equals(FVector(0, 0, H + 1.0), 0.01));
    // 2 is the arrival distance passed to the walk.
    EXPECT_LE(FVector::Dist(Records.SimulationPositions.Last(), FVector(100, 0, H + 1.0)), 2.0) << "the last step arrives";
    for (int32 Step = 1; Step < Records.SimulationPositions.Num(); ++Step)
    {
        // No move may be longer than half the radius, 12.525, apart from a small tolerance.
        EXPECT_LE(FVector::Dist(Records.SimulationPositions[Step - 1], Records.SimulationPositions[Step]), R * 0.5 + 0.01) << Step;
    }
    const int32 Kept = Records.SimulationPositions.Num();
    PurroNavGrid::TraceMoveSimulation(Context, FVector(0, 0, 0), FVector(100, 0, 0), Profiles.GridConnectionProfile, 2.0f, 35.0f, 35.0f, R, H, -1);
    EXPECT_EQ(Records.SimulationPositions.Num(), Kept) << "no recorder, nothing kept";

    FNavTestTraceRecords NoSimulations;
    // Keeps the standing corrections but leaves out the walks, which is what an analysis does with
    // its own records.
    NoSimulations.bRecordSimulations = false;
    FTileDataMap In;
    const FTarnwickTile Open(0, 0, 0);
    const FTarnwickTile Low(2, 0, 0);
    AddImpactPoint(In.Add(Open), Open, Open, Open, FVector(50, 50, 0), FVector(0, 0, 1), EImpactPointType::FoundImpactPoint,
                   ETileSurfaceType::Walkable, FVector(50, 50, 50), EImpactPointComplexityType::NoData);
    // Entered as already overlapping, so the correction can be tested without running the overlap
    // pass first.
    AddImpactPoint(In.Add(Low), Low, Low, Low, FVector(250, 50, 0), FVector(0, 0, 1), EImpactPointType::IsOverlapping, ETileSurfaceType::Walkable,
                   FVector(250, 50, 0), EImpactPointComplexityType::Overlap);
    FTileDataMap Surface;
    {
        const FNavTestTraceRecorder Recorder(NoSimulations);
        // A walk made under the active recorder: it must leave no positions because of the switch
        // above.
        PurroNavGrid::TraceMoveSimulation(Context, FVector(0, 0, 0), FVector(100, 0, 0), Profiles.GridConnectionProfile, 2.0f, 35.0f, 35.0f, R, H, -1);
        PurroNavGrid::EvaluateStandingImpactPointsByTraces(Context, Surface, In);
    }
    EXPECT_TRUE(NoSimulations.SimulationPositions.IsEmpty());
    // The free record needs no correction and therefore leaves no test.
    ASSERT_EQ(NoSimulations.StandingTests.Num(), 1) << "only the overlapping record is corrected";
    const FStandingTestRecord& Test = NoSimulations.StandingTests[0];
    EXPECT_EQ(Test.Tile, Low);
    EXPECT_EQ(Test.ImpactPointIndex, 0);
    ASSERT_FALSE(Test.Tries.IsEmpty());
    EXPECT_LE(Test.Tries.Num(), Profiles.CapsuleTries);
    // The first sweep starts three of these above the floor plus one unit: 3 * 25.025 + 1 =
    // 76.075. That lies inside the slab, which fills 60 to 100, so the first try is blocked at
    // once.
    const float G = H * 0.5f;
    EXPECT_TRUE(Test.Tries[0].Sweep.Start.Equals(FVector(250, 50, 3.0 * G + 1.0), 0.01)) << *Test.Tries[0].Sweep.Start.ToString();
    EXPECT_TRUE(Test.Tries[0].Sweep.End.Equals(FVector(250, 50, 0), 0.01)) << "down to the tile's floor";
    EXPECT_TRUE(Test.Tries[0].Sweep.bHit) << "the low ceiling stops the column";
    EXPECT_LE(Test.Tries[0].Sweep.StopLocation.Z, Test.Tries[0].Sweep.Start.Z) << "it stops on its column";
    EXPECT_GE(Test.Tries[0].Sweep.StopLocation.Z, Test.Tries[0].Sweep.End.Z);
}

// An analysis that keeps its passes' records keeps its tests' traces with them (the climb tests along
// a wall, but not the connections' walk simulations); a plain one keeps none.
TEST_F(NavigationAnalysis, KeptRecordsHoldTheClimbTestsTraces)
{
    AddFloor(520.0);
    // The wall stands on the floor, from 520 to 1280, with both its faces inside the analysed grid
    // tile, so it offers climbable points.
    AddBlock(FVector(1200, 800, 900), FVector(20, 300, 380));
    Capture();
    const TSharedPtr<PurroSurfaceAnalyzerWorker> Plain = RunAnalysis(FVector(800, 800, 800), Data, Collision);
    // Read from the state and not from the results, to show that a plain run does not even collect
    // the traces internally.
    EXPECT_TRUE(Plain->GetState().TestTraces.StandingTests.IsEmpty());
    EXPECT_TRUE(Plain->GetState().TestTraces.ClimbingTraces.IsEmpty());

    const TSharedPtr<PurroSurfaceAnalyzerWorker> Keeping = std::make_shared<PurroSurfaceAnalyzerWorker>();
    ASSERT_TRUE(Keeping->AnalyzeLocation(FVector(800, 800, 800), Data, Collision));
    Keeping->SetKeepPassRecords(true);
    Keeping->MarkQueued();
    Keeping->DoThreadedWork();
    const TSharedPtr<const FSurfacePassRecords> Records = Keeping->Results.PassRecords;
    ASSERT_NE(Records, nullptr);
    // The scene has to produce climb tests at all, or the checks on the plain run would prove
    // nothing.
    EXPECT_FALSE(Records->TestTraces.ClimbingTraces.IsEmpty()) << "the wall's climbable points are tested";
    // The connection pass walks between many tiles, and those walks are left out even when records
    // are kept.
    EXPECT_TRUE(Records->TestTraces.SimulationPositions.IsEmpty());
    EXPECT_EQ(Keeping->Results.SharedPathTiles->Num(), Plain->Results.SharedPathTiles->Num()) << "the same analysis";
}

namespace
{
// What the tile search reads of each path tile, keyed by the tile.
using FPathTileSummary = std::map<std::tuple<int32, int32, int32>, std::tuple<std::vector<double>, int32, float, bool>>;

// The ordered map makes two summaries comparable whatever order the tiles were added in. Links are
// compared by their number of target tiles, not by their content.
FPathTileSummary SummarisePathTiles(const FPathTileMap& Tiles)
{
    FPathTileSummary Summary;
    for (const auto& [Tile, Data] : Tiles)
    {
        std::vector<double> Heights;
        for (const FVector& Point : Data.ImpactPointLocations) Heights.push_back(Point.Z);
        Summary[{Tile.X, Tile.Y, Tile.Z}] = {Heights, Data.WalkLinks.Num(), Data.CostToEnter, Data.IsBorderTile};
    }
    return Summary;
}

// A grid tile is analysed whenever its build gets to it, with the characters wherever they are at that
// moment (the player's gnome still falling onto its start, creatures being spawned): the grid is of the
// ground they walk on, so every such moment gives the bare floor's grid.
TEST_F(NavigationAnalysis, CharactersOnOrAboveTheFloorLeaveTheAnalysisAsTheBareFloorHasIt)
{
    AddFloor(520.0);
    Capture();
    const FPathTileSummary Bare = SummarisePathTiles(RunAnalysis(FVector(800, 800, 800), Data, Collision)->GetState().PathTiles);
    // More than the 256 floor tiles, because border tiles count too; this keeps the comparisons
    // below from matching on empty grids.
    ASSERT_GT(Bare.size(), 256u);

    struct FCase
    {
        const char* Name;
        TArray<FVector> Characters;
    };
    // 88 is the character capsule's half height and 2 a small gap, so a standing character's
    // centre is at 610.
    const FCase Cases[] = {
        {"one standing on the floor", {FVector(850, 850, 520 + 88 + 2)}},
        {"one falling above the floor", {FVector(450, 1250, 900)}},
        {"one standing and one falling", {FVector(850, 850, 520 + 88 + 2), FVector(1250, 350, 700)}},
    };
    for (const FCase& Case : Cases)
    {
        TArray<ACharacter*> Spawned;
        for (const FVector& At : Case.Characters)
        {
            Spawned.Add(World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(At)));
            ASSERT_NE(Spawned.Last(), nullptr) << Case.Name;
        }
        // Captured again after spawning; the earlier capture does not contain the characters, and
        // the comparison would pass without testing them.
        Capture();
        // The world's collision holds the characters: a plain trace stops on the first one's head.
        const FVector Head = Case.Characters[0];
        TArray<FHitResult> Hits;
        // The line runs from 500 above the character's centre to 500 below. Even from a centre at
        // 900 it ends at 400, so it would reach the floor at 520 if nothing stopped it.
        ASSERT_TRUE(Collision->Trace(FCollisionQueryFilter::ByProfile(Data.CollisionProfile), FCollisionShape(), FQuat::Identity,
                                     Head + FVector(0, 0, 500), Head - FVector(0, 0, 500), FCollisionQueryParams(), EPhysicsQueryMode::Single, &Hits))
            << Case.Name;
        ASSERT_FALSE(Hits.IsEmpty()) << Case.Name;
        // The hit lies on the top of the capsule, which proves that the character really is in the
        // captured collision.
        EXPECT_NEAR(Hits[0].ImpactPoint.Z, Head.Z + 88.0, 1.0) << Case.Name;
        // The navigation's traces go through them to the floor.
        Hits.Reset();
        EXPECT_TRUE(PurroTrace::DoLineTrace(Collision.get(), Hits, Head + FVector(0, 0, 500), Head - FVector(0, 0, 500), Profiles.SurfaceTraceProfile))
            << Case.Name;
        ASSERT_FALSE(Hits.IsEmpty()) << Case.Name;
        // The last hit is checked, since this trace may return more than one.
        EXPECT_NEAR(Hits.Last().ImpactPoint.Z, 520.0, 0.5) << Case.Name;

        // Compared exactly, without a tolerance: the same ground must lead to the same heights,
        // links and costs.
        EXPECT_EQ(SummarisePathTiles(RunAnalysis(FVector(800, 800, 800), Data, Collision)->GetState().PathTiles), Bare) << Case.Name;
        // Removed so that the next case holds only its own characters; its Capture then replaces
        // the collision.
        for (ACharacter* Character : Spawned) Character->Destroy();
    }
}
}
