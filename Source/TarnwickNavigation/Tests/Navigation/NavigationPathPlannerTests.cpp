/*
 * Tests path planning in its two stages: a search over linked grid tile parts that yields a chain,
 * then a search over the path tiles inside that chain. Parts are built by hand, mostly as single
 * tiles or short corridors, so costs and tie-breaks can be worked out on paper. The part tests
 * cover start and goal lookup, failures that must leave a plan untouched, greediness and link
 * order. The tile tests cover complete and partial paths, thinning, the heuristic, the funnel pass
 * and the choice of steering points. Sweeps are passed in as functions, so no collision world is
 * needed.
 */
#include "Navigation/NavGridPathPlanner.h"
#include "Navigation/PathPlanTypes.h"
#include "Navigation/PurroGridTilePart.h"
#include "Navigation/PurroWorldGridTaskWorker.h"
#include "NavigationPlanTestTypes.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
using namespace NavPlanTest;

// Sets the goal alone. Everything else keeps the request's defaults, among them the acceptable
// radius of 5 that the start tests depend on.
FTarnwickMoveRequest GoalAt(const FVector& Goal)
{
    FTarnwickMoveRequest Request;
    Request.SetGoalLocation(Goal);
    return Request;
}

// Parts 0..Count-1 in a row along X, part I holding tile (I, 0, 0), each linked to the next.
TArray<FPartRef> PlaceRow(FPlanWorld& World, int32 Count, int32 Island)
{
    TArray<FPartRef> Row;
    for (int32 I = 0; I < Count; ++I)
    {
        const FTarnwickTile Tile(I, 0, 0);
        // With 16 tiles to a grid tile, tiles 0..15 share grid tile 0 and tile 16 opens grid tile
        // 1. Long rows thus cross many grid tiles with several parts in each.
        Row.Add(MakePlanPart(UTileFunctionLibrary::GetGridTileByTile(Tile, 16, PlanTileSize), {Tile}, Tile));
        World.Place(Row.Last(), Island);
        if (I > 0)
        {
            LinkParts(Row[I - 1], Row[I]);
        }
    }
    return Row;
}

TEST(NavigationPathPlanTypes, PlansTilePathsAndRequestsBehaveAsDocumented)
{
    FPathPlan Plan;
    // A new plan starts as pending, before any tile search has run, which is not the same as a
    // search that found nothing.
    EXPECT_TRUE(Plan.bTilePathPending);
    EXPECT_FALSE(Plan.IsValid());
    Plan.GridTilePartPath.GridTileParts.Add(MakePlanPart({0, 0, 0}, {{0, 0, 0}}, {0, 0, 0}));
    EXPECT_FALSE(Plan.IsValid()) << "parts without tiles";
    Plan.TilePath.Append({0, 0, 0}, FVector(1, 2, 3));
    EXPECT_TRUE(Plan.IsValid());
    // An index past the end gives an empty weak pointer and not an error, so callers have to lock
    // and test it.
    EXPECT_FALSE(Plan.GridTilePartPath.GetPartAtIndex(1).lock());
    EXPECT_FALSE(Plan.TilePath.GetTileAtIndex(-1).IsSet());
    EXPECT_FALSE(Plan.TilePath.GetTileAtIndex(1).IsSet());

    // A copy has no self reference until it is made shared.
    const TSharedPtr<FPathPlan> Shared = std::make_shared<FPathPlan>(Plan);
    // Copying takes over the contents but not the owner. Calling shared_from_this on such a copy
    // would throw until a shared pointer owns it.
    FPathPlan Copy(*Shared);
    EXPECT_TRUE(Copy.weak_from_this().expired());
    EXPECT_EQ(Shared->weak_from_this().lock(), Shared);
    EXPECT_TRUE(Copy.IsValid());

    Plan.Reset();
    EXPECT_FALSE(Plan.IsValid());
    EXPECT_TRUE(Plan.TilePath.IsEmpty());
    // An empty path answers with huge coordinates instead of failing. Check for emptiness before
    // steering to this point.
    EXPECT_EQ(Plan.TilePath.GetLastTileLocation(), FVector(3.4028234663852886e+38, 3.4028234663852886e+38, 3.4028234663852886e+38));
    EXPECT_FALSE(Plan.TilePath.GetLastPathPoint().IsSet());

    FTarnwickMoveRequest Request;
    EXPECT_TRUE(Request.UseFunnelSmoothing);
    EXPECT_FALSE(Request.UseHierarchicalSearch);
    EXPECT_EQ(Request.LOSCollisionChannel, 3);
    EXPECT_EQ(Request.LOSCheckRadius, 50.0f);
    EXPECT_EQ(Request.AcceptableRadius, 5.0f);
    EXPECT_FALSE(Request.GoalLocation.IsSet());
    EXPECT_FALSE(Request.GoalActor.IsValid());
    // The value is not a plain boolean: 2 clears the flag although it is not zero, and 1 sets it.
    Request.SetFlagFromEnumA(2);
    EXPECT_FALSE(Request.FlagA);
    Request.SetFlagFromEnumA(1);
    EXPECT_TRUE(Request.FlagA);
}

TEST(NavigationPartPathSearch, StartWithinTheAcceptableRadiusIsAlreadyAtTheGoal)
{
    // The goal tile's centre is (50, 50, 50); the start lies Offset units from it in the same part.
    for (const auto& [Offset, Expected] : {std::pair{4.9, EPathPlanRequestResult::Success_AlreadyAtGoal},
                                           std::pair{5.0, EPathPlanRequestResult::Success_PathFound}})
    {
        FPlanWorld World;
        const FPartRef Part = MakePlanPart({0, 0, 0}, {{0, 0, 0}, {1, 0, 0}}, {0, 0, 0});
        World.Place(Part, 1);
        const auto Snapshots = World.Publish();
        const TSharedPtr<FPathPlan> Plan = std::make_shared<FPathPlan>();
        EXPECT_EQ(NavGridPathPlanner::TryFindGridTilePartPath(Plan, GoalAt(FVector(50, 50, 50)), FVector(50.0 + Offset, 50, 50), Snapshots,
                                                              World.Nav),
                  Expected)
            << Offset;
        // Both outcomes store the chain and the target tile, so a plan for a character already at
        // the goal still says where the goal is.
        ASSERT_EQ(Plan->GridTilePartPath.GridTileParts.Num(), 1);
        EXPECT_EQ(Plan->GridTilePartPath.GridTileParts[0], Part);
        EXPECT_EQ(Plan->GridTilePartPath.TargetTile, FTarnwickTile(0, 0, 0));
    }
}

TEST(NavigationPartPathSearch, UnconnectedGoalsFailAndLeaveThePlanAsItWas)
{
    // Different islands; the same island without any link between the parts (the goal part is never
    // reached); and a query without a goal.
    for (const auto& [GoalIsland, bHasGoal] : {std::pair{2, true}, std::pair{1, true}, std::pair{1, false}})
    {
        FPlanWorld World;
        const FPartRef Start = MakePlanPart({0, 0, 0}, {{0, 0, 0}}, {0, 0, 0});
        const FPartRef Goal = MakePlanPart({1, 0, 0}, {{16, 0, 0}}, {16, 0, 0});
        World.Place(Start, 1);
        World.Place(Goal, GoalIsland);
        const auto Snapshots = World.Publish();
        const TSharedPtr<FPathPlan> Plan = std::make_shared<FPathPlan>();
        // The plan is filled with values the query would never produce, so a partial write on
        // failure would show up below.
        Plan->GridTilePartPath.GridTileParts.Add(Goal);
        Plan->GridTilePartPath.StartTile = FTarnwickTile(9, 9, 9);
        Plan->GridTilePartPath.TargetTile = FTarnwickTile(7, 7, 7);
        const FTarnwickMoveRequest Request = bHasGoal ? GoalAt(PlanTileFloor({16, 0, 0})) : FTarnwickMoveRequest{};
        EXPECT_EQ(NavGridPathPlanner::TryFindGridTilePartPath(Plan, Request, PlanTileFloor({0, 0, 0}), Snapshots, World.Nav),
                  EPathPlanRequestResult::Failed_InvalidGridTilePart)
            << GoalIsland << bHasGoal;
        ASSERT_EQ(Plan->GridTilePartPath.GridTileParts.Num(), 1);
        EXPECT_EQ(Plan->GridTilePartPath.GridTileParts[0], Goal);
        EXPECT_EQ(Plan->GridTilePartPath.StartTile, FTarnwickTile(9, 9, 9));
        EXPECT_EQ(Plan->GridTilePartPath.TargetTile, FTarnwickTile(7, 7, 7));
    }
    TSharedPtr<FPathPlan> Gone = std::make_shared<FPathPlan>();
    const TWeakPtr<FPathPlan> Expired = Gone;
    FPlanWorld World;
    const auto Snapshots = World.Publish();
    // Gone was the sole owner, so Expired now refers to nothing. The query must notice this before
    // it writes to the plan.
    Gone.reset();
    EXPECT_EQ(NavGridPathPlanner::TryFindGridTilePartPath(Expired, GoalAt(FVector(50, 50, 50)), FVector(50, 50, 50), Snapshots, World.Nav),
              EPathPlanRequestResult::Failed_Invalid);
}

TEST(NavigationPartPathSearch, ChainsLongerThanAThousandPartsRunWithoutAGap)
{
    FPlanWorld World;
    // Row keeps the parts alive and in order, ready to be compared with the chain one by one.
    const TArray<FPartRef> Row = PlaceRow(World, 1100, 1);
    const auto Snapshots = World.Publish();
    const TSharedPtr<FPathPlan> Plan = std::make_shared<FPathPlan>();
    EXPECT_EQ(NavGridPathPlanner::TryFindGridTilePartPath(Plan, GoalAt(PlanTileFloor({1099, 0, 0})), PlanTileFloor({0, 0, 0}), Snapshots,
                                                          World.Nav),
              EPathPlanRequestResult::Success_PathFound);
    ASSERT_EQ(Plan->GridTilePartPath.GridTileParts.Num(), 1100);
    for (int32 I = 0; I < 1100; ++I)
    {
        // The chain runs from start to goal and includes both ends. Comparing each index catches a
        // lost or doubled part that the count alone could miss.
        ASSERT_EQ(Plan->GridTilePartPath.GridTileParts[I], Row[I]) << I;
    }
    EXPECT_EQ(Plan->GridTilePartPath.StartTile, FTarnwickTile(0, 0, 0));
    EXPECT_EQ(Plan->GridTilePartPath.TargetTile, FTarnwickTile(1099, 0, 0));
}

TEST(NavigationPartPathSearch, EqualSumsExpandTheSmallerEstimateFirst)
{
    // From S (tile 0) toward the goal part at tile 4: A at tile 1 and B at tile 3 both sum to 400, B with
    // the smaller estimate; whichever was linked first, B is expanded right after S.
    for (const bool bAFirst : {true, false})
    {
        // All four parts lie in the same grid tile. Their one tile is also their average tile, so
        // costs are plain distances along X.
        const FPartRef S = MakePlanPart({0, 0, 0}, {{0, 0, 0}}, {0, 0, 0});
        const FPartRef A = MakePlanPart({0, 0, 0}, {{1, 0, 0}}, {1, 0, 0});
        const FPartRef B = MakePlanPart({0, 0, 0}, {{3, 0, 0}}, {3, 0, 0});
        const FPartRef G = MakePlanPart({0, 0, 0}, {{4, 0, 0}}, {4, 0, 0});
        LinkParts(S, bAFirst ? A : B);
        LinkParts(S, bAFirst ? B : A);
        LinkParts(A, G);
        LinkParts(B, G);
        FRZ_GridTilePathResult Result;
        // With greediness 0, A costs 100 and has 300 to go, while B costs 300 and has 100 to go.
        // Reaching G through B costs 400 with nothing left to go, so G also beats A, which still
        // waits at 400.
        NavGridPathPlanner::FindGridPath(Result, 4, PlanTileSize, 0.0f, S, {0, 0, 0}, G, {4, 0, 0});
        // A may or may not be expanded afterwards, so a lower bound is checked here and not an
        // exact count.
        ASSERT_GE(Result.ExploredGridTileParts.Num(), 3);
        EXPECT_EQ(Result.ExploredGridTileParts[0], S);
        EXPECT_EQ(Result.ExploredGridTileParts[1], B) << bAFirst;
        EXPECT_EQ(Result.ExploredGridTileParts[2], G) << bAFirst;
        EXPECT_EQ(Result.TilePath.GridTileParts, (TArray<FPartRef>{S, B, G}));
        EXPECT_TRUE(Result.IsCompletePath);
        EXPECT_EQ(Result.ReachedTile, TOptional<FTarnwickTile>(FTarnwickTile(4, 0, 0)));
    }
}

TEST(NavigationPartPathSearch, GreedinessOneMakesEveryCostZero)
{
    // Along a row of five parts one tile apart: greediness 0 adds 100 a step; greediness 1 keeps every
    // node at the start's cost.
    for (const auto& [Greediness, ExpectedLastG, ExpectedNonZero] : {std::tuple{0.0f, 400.0f, 4}, std::tuple{1.0f, 0.0f, 0}})
    {
        FPlanWorld World;
        const TArray<FPartRef> Row = PlaceRow(World, 5, 1);
        // The inner search is called directly, so the test must do the setup itself: a start node
        // with cost 0 in Nodes, the same part in Open, and an empty Closed set.
        NavGridPathPlanner::FGridPartNodeMap Nodes;
        NavGridPathPlanner::FGridPartNode Start;
        Start.Part = Row[0];
        Start.G = 0.0f;
        // Nodes are keyed by raw pointers that own nothing. Row holds the parts for as long as the
        // maps are in use.
        Nodes.Add(Row[0].get(), Start);
        TArray<const PurroGridTilePart*> Open{Row[0].get()};
        TSet<const PurroGridTilePart*> Closed;
        FPartRef GoalPart = Row[4];
        TOptional<FTarnwickTile> Reached;
        FRZ_GridTilePathResult Result;
        EXPECT_TRUE(NavGridPathPlanner::FindShortestGridTilePartPath(Result, PlanTileSize, {4, 0, 0}, Nodes, Open, Closed, GoalPart, Reached,
                                                                     Greediness));
        ASSERT_EQ(Nodes.Num(), 5);
        // Four steps of 100 give 400 at the last part. With greediness 1 each step is weighted
        // down to nothing, and the order then rests on the estimate alone.
        EXPECT_EQ(Nodes.FindChecked(Row[4].get()).G, ExpectedLastG);
        int32 NonZero = 0;
        for (const auto& Pair : Nodes)
        {
            // At greediness 0 each part but the start has a cost, which makes 4 of the 5 nodes.
            NonZero += Pair.Value.G != 0.0f ? 1 : 0;
        }
        EXPECT_EQ(NonZero, ExpectedNonZero) << Greediness;
    }
}

TEST(NavigationPartPathSearch, ATileWithoutAPartInItsGridTileUsesANeighbouringPartition)
{
    FPlanWorld World;
    // Tile (16, 0, 0) lies in grid tile (1, 0, 0), which has no parts; grid tile (0, 0, 0) holds tile 15.
    const FPartRef Part = MakePlanPart({0, 0, 0}, {{15, 0, 0}}, {15, 0, 0});
    World.Place(Part, 1);
    const auto Snapshots = World.Publish();
    const auto Found = NavGridPathPlanner::FindClosestGridTilePartAndTile({16, 0, 0}, Snapshots, World.Nav);
    ASSERT_TRUE(Found.IsSet());
    EXPECT_EQ(Found->Key, Part);
    EXPECT_EQ(Found->Value, FTarnwickTile(15, 0, 0));
    // Tile 40 is in grid tile 2, whose neighbour on this side is the empty grid tile 1. The part
    // in grid tile 0 is two away, so the lookup does not reach it.
    EXPECT_FALSE(NavGridPathPlanner::FindClosestGridTilePartAndTile({40, 0, 0}, Snapshots, World.Nav).IsSet());
}

// Stands in for the part search: a plan with a chain of one part and a target tile, which is what
// the tile search needs from it.
TSharedPtr<FPathPlan> PlanOver(const FPartRef& Part, const FTarnwickTile& Target)
{
    const TSharedPtr<FPathPlan> Plan = std::make_shared<FPathPlan>();
    Plan->GridTilePartPath.GridTileParts.Add(Part);
    Plan->GridTilePartPath.TargetTile = Target;
    return Plan;
}

// Smoothing is turned off so that the tile order can be checked as the search left it.
FTarnwickMoveRequest NoFunnel()
{
    FTarnwickMoveRequest Request;
    Request.SetUseFunnelSmoothing(false);
    return Request;
}

// A sweep answers whether something blocks the line between two points, so false means a clear
// view.
const NavGridPathPlanner::FFunnelSweep NothingInTheWay = [](const FVector&, const FVector&) { return false; };
const NavGridPathPlanner::FFunnelSweep EverythingInTheWay = [](const FVector&, const FVector&) { return true; };

TEST(NavigationTilePathSearch, AnswersAndStoredPathsByOutcome)
{
    // Start on the target; a reachable target; a target with no walk link to it (partial path to the
    // best estimate); a start without links whose estimate nothing beats (empty path).
    struct FCase
    {
        const char* Name;
        FTarnwickTile Start;
        FTarnwickTile Target;
        EPathPlanRequestResult Expected;
        int32 Points;
        bool bComplete;
        FTarnwickTile Last;
    };
    const FCase Cases[] = {
        {"start on target", {2, 0, 0}, {2, 0, 0}, EPathPlanRequestResult::Success_PathFound, 1, true, {2, 0, 0}},
        {"reachable", {0, 0, 0}, {4, 0, 0}, EPathPlanRequestResult::Success_PathFound, 5, true, {4, 0, 0}},
        {"partial", {0, 0, 0}, {9, 0, 0}, EPathPlanRequestResult::Success_PathFound, 5, false, {4, 0, 0}},
        {"empty", {9, 0, 0}, {0, 0, 0}, EPathPlanRequestResult::Failed_NoValidPath, 0, false, {0, 0, 0}},
    };
    for (const FCase& C : Cases)
    {
        // Tiles 0..4 are linked in a row, and tile 9 belongs to the part without any link to them.
        const FPartRef Part = MakeCorridor(5, {{9, 0, 0}});
        const TSharedPtr<FPathPlan> Plan = PlanOver(Part, C.Target);
        // A partial path still counts as a success. Callers that need to arrive must read
        // bIsCompletePath as well as the answer.
        EXPECT_EQ(NavGridPathPlanner::FindPathForPlan(Plan, NoFunnel(), C.Start, Part, PlanTileSize, true, {}, NothingInTheWay), C.Expected)
            << C.Name;
        // Pending is cleared even when no path was found, so nothing waits for a search that has
        // already finished.
        EXPECT_FALSE(Plan->bTilePathPending) << C.Name;
        ASSERT_EQ(Plan->TilePath.Num(), C.Points) << C.Name;
        EXPECT_EQ(Plan->TilePath.bIsCompletePath, C.bComplete) << C.Name;
        EXPECT_EQ(Plan->IsValid(), C.Points > 0) << C.Name;
        EXPECT_EQ(Plan->TilePath.GetLastPathPoint().Get(FTarnwickTile{}), C.Last) << C.Name;
        // A tile outside the cases marks a missing value. The default tile would not do, because
        // (0, 0, 0) is a real start in two of them.
        const FTarnwickTile None(-1, -1, -1);
        EXPECT_EQ(Plan->TilePath.GetTileAtIndex(0).Get(None), C.Points > 0 ? C.Start : None) << C.Name;
    }
}

TEST(NavigationTilePathSearch, QueriesRefuseMissingPlansPartsAndChains)
{
    const FPartRef Part = MakeCorridor(3);
    // Built just like Part, with the same tiles. The refusal below therefore shows that parts are
    // matched by identity and not by content.
    const FPartRef Other = MakeCorridor(3);
    const TSharedPtr<FPathPlan> Plan = PlanOver(Part, {2, 0, 0});
    Plan->TilePath.Append({7, 7, 7}, FVector(1, 1, 1));
    EXPECT_EQ(NavGridPathPlanner::FindPathForPlan(nullptr, NoFunnel(), {0, 0, 0}, Part, PlanTileSize, false, {}, NothingInTheWay),
              EPathPlanRequestResult::Failed_Invalid);
    EXPECT_EQ(NavGridPathPlanner::FindPathForPlan(Plan, NoFunnel(), {0, 0, 0}, nullptr, PlanTileSize, false, {}, NothingInTheWay),
              EPathPlanRequestResult::Failed_InvalidGridTilePart);
    // A start part off the chain leaves the stored path as it was.
    EXPECT_EQ(NavGridPathPlanner::FindPathForPlan(Plan, NoFunnel(), {0, 0, 0}, Other, PlanTileSize, false, {}, NothingInTheWay),
              EPathPlanRequestResult::Failed_InvalidGridTilePart);
    // Refused queries do not clear the old path, so a plan can go on using it after a bad request.
    ASSERT_EQ(Plan->TilePath.Num(), 1);
    EXPECT_EQ(Plan->TilePath.Points[0].Tile, FTarnwickTile(7, 7, 7));
    const TSharedPtr<FPathPlan> NoChain = std::make_shared<FPathPlan>();
    // The start part is valid here but the plan has no chain. This gets an answer of its own,
    // apart from a start part that is missing or off the chain.
    EXPECT_EQ(NavGridPathPlanner::FindPathForPlan(NoChain, NoFunnel(), {0, 0, 0}, Part, PlanTileSize, false, {}, NothingInTheWay),
              EPathPlanRequestResult::Failed_NoPathTiles);
}

TEST(NavigationTilePathSearch, ThinningKeepsTheEndsAndTheTurns)
{
    // A straight corridor of five tiles and an L of three tiles along X then two along Y.
    const FPartRef Straight = MakeCorridor(5);
    const FPartRef Turning = MakePlanPart({0, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}}, {0, 0, 0},
                                          {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}, {{2, 0, 0}, {2, 1, 0}}, {{2, 1, 0}, {2, 2, 0}}});
    struct FCase
    {
        FPartRef Part;
        FTarnwickTile Target;
        float Sensitivity;
        TArray<FTarnwickTile> Kept;
    };
    // The sensitivity is an angle in degrees, and zero or less turns thinning off. At 10 the
    // straight corridor keeps just its ends, while the 90 degree turn at (2, 0, 0) is kept.
    const FCase Cases[] = {
        {Straight, {4, 0, 0}, 0.0f, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}},
        {Straight, {4, 0, 0}, -1.0f, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}},
        {Straight, {4, 0, 0}, 10.0f, {{0, 0, 0}, {4, 0, 0}}},
        {Turning, {2, 2, 0}, 10.0f, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}},
    };
    for (const FCase& C : Cases)
    {
        NavGridPathPlanner::FTileSearchConfig Config;
        Config.PathDirectionDegreeSensitivity = C.Sensitivity;
        FRZ_TilePathResult Result;
        NavGridPathPlanner::FindPath(PlanOver(C.Part, C.Target)->GridTilePartPath, Result, {0, 0, 0}, C.Target, C.Part, PlanTileSize, NoFunnel(),
                                     Config, NothingInTheWay);
        EXPECT_EQ(Result.TilePath.GetTileOrder(), C.Kept) << C.Sensitivity;
        // Thinning drops points but not the fact that the target was reached.
        EXPECT_TRUE(Result.IsCompletePath);
        // Every kept point is the impact point the character steers to on that tile.
        for (const FTilePathPoint& P : Result.TilePath.Points)
        {
            EXPECT_EQ(P.Location, PlanTileFloor(P.Tile));
        }
    }
}

TEST(NavigationTilePathSearch, TheHeuristicWeighsHeightOnlyAcrossATallSearchAndRoundsHalvesUp)
{
    NavGridPathPlanner::FTileSearchConfig Config;
    Config.MinVerticalFactor = 0.3f;
    Config.MinZDistanceToAcknowledge = 50.0f;
    NavGridPathPlanner::FTileSearchConfig Flat = Config;
    // Differs from Config in this switch alone, so the low search cases compare 2D and 3D
    // directly.
    Flat.bUse2DHeuristics = true;
    struct FCase
    {
        const char* Name;
        FVector Point;
        FVector Target;
        double HeightSpan;
        const NavGridPathPlanner::FTileSearchConfig* Settings;
        int32 Expected;
    };
    // The height span belongs to the whole search and not to the two points: a pair 120 apart in
    // height still counts as low when the span is 20. In 3D that pair measures the root of 500 x
    // 500 + 120 x 120, about 514.2; in 2D it stays at 500.
    const FCase Cases[] = {
        // 500 across, 100 up in a search 100 tall: 500 + 100 x (1 - 0.7 x 100 / 101) = 530.69.
        {"tall search", FVector(0, 0, 0), FVector(300, 400, 100), 100.0, &Config, 531},
        // A search under 50 tall measures straight: in three dimensions, or across only.
        {"low search, 3D", FVector(0, 0, 0), FVector(300, 400, 20), 20.0, &Config, 500},
        {"low search, 3D, farther up", FVector(0, 0, 0), FVector(300, 400, 120), 20.0, &Config, 514},
        {"low search, 2D", FVector(0, 0, 0), FVector(300, 400, 120), 20.0, &Flat, 500},
        {"a half goes up", FVector(0, 0, 0), FVector(2.5, 0, 0), 0.0, &Config, 3},
        {"below a half goes down", FVector(0, 0, 0), FVector(2.4, 0, 0), 0.0, &Config, 2},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(NavGridPathPlanner::CalculateHeuristic(Case.Point, Case.Target, Case.HeightSpan, *Case.Settings), Case.Expected) << Case.Name;
    }
}

TEST(NavigationTilePathSearch, TheFunnelDropsMiddlePointsWithAClearView)
{
    const FVector A(50, 50, 10);
    const FVector B(150, 250, 10);
    const FVector C(250, 50, 10);
    const FVector D(350, 250, 10);
    // Blocks each sweep that starts at the given point. From is captured by value, so the returned
    // function stays usable after this call ends.
    const auto BlockedFrom = [](const FVector& From) { return [From](const FVector& X, const FVector&) { return X == From; }; };
    struct FCase
    {
        const char* Name;
        TArray<FVector> Points;
        NavGridPathPlanner::FFunnelSweep Sweep;
        TArray<FVector> Left;
    };
    // When A cannot see C, B stays and becomes the next point to look from. B sees D, so C is
    // dropped; A still cannot see D, which leaves A, B, D.
    const FCase Cases[] = {
        {"clear middle", {A, B, C}, NothingInTheWay, {A, C}},
        {"blocked middle", {A, B, C}, EverythingInTheWay, {A, B, C}},
        {"two points", {A, C}, NothingInTheWay, {A, C}},
        {"blocked from the first point", {A, B, C, D}, BlockedFrom(A), {A, B, D}},
        // After C goes, the pass steps back to A, whose view of D is clear: B goes too.
        {"only A to C blocked", {A, B, C, D}, [A, C](const FVector& X, const FVector& Y) { return X == A && Y == C; }, {A, D}},
    };
    for (const FCase& Case : Cases)
    {
        FRZ_TilePathResult Result;
        // These results are not made by a search, so the tile size is set by hand.
        Result.TilePath.TileSize = PlanTileSize;
        for (const FVector& P : Case.Points)
        {
            Result.TilePath.Append(UTileFunctionLibrary::GetTileByWorld(P, PlanTileSize), P);
        }
        NavGridPathPlanner::FunnelTrace(Result, Case.Sweep);
        TArray<FVector> Left;
        for (const FTilePathPoint& P : Result.TilePath.Points)
        {
            Left.Add(P.Location);
            // Tile and location must be dropped together. A mismatch here would mean the two had
            // slipped against each other.
            EXPECT_EQ(P.Tile, UTileFunctionLibrary::GetTileByWorld(P.Location, PlanTileSize)) << Case.Name;
        }
        EXPECT_EQ(Left, Case.Left) << Case.Name;
    }
}

TEST(NavigationTilePathSearch, TwoKeptPointsInOneTileKeepTheirOwnPointsInOrder)
{
    FRZ_TilePathResult Result;
    Result.TilePath.TileSize = PlanTileSize;
    // First and Second both lie in tile (0, 0, 0). A path stored by tile would merge them and lose
    // one steering point.
    const FVector First(10, 10, 10);
    const FVector Second(90, 90, 10);
    const FVector Third(250, 50, 10);
    for (const FVector& P : {First, Second, Third})
    {
        Result.TilePath.Append(UTileFunctionLibrary::GetTileByWorld(P, PlanTileSize), P);
    }
    // With all views blocked the funnel keeps the three points, so what follows tests how they are
    // stored and not how they are smoothed.
    NavGridPathPlanner::FunnelTrace(Result, EverythingInTheWay);
    FPathPlan Plan;
    Plan.TilePath.SetFromResult(Result);
    EXPECT_EQ(Plan.TilePath.GetTileOrder(), (TArray<FTarnwickTile>{{0, 0, 0}, {0, 0, 0}, {2, 0, 0}}));
    ASSERT_EQ(Plan.TilePath.Num(), 3);
    EXPECT_EQ(Plan.TilePath.Points[0].Location, First);
    EXPECT_EQ(Plan.TilePath.Points[1].Location, Second);
    // Looking up by tile gives the first point in it and cannot reach the second. Followers that
    // need each point must go by index.
    EXPECT_EQ(Plan.TilePath.GetTileLocation({0, 0, 0}), First);
    EXPECT_EQ(Plan.TilePath.GetLastTileLocation(), Third);
}

namespace
{
// A part of tiles 0 and 1 with two links from tile 0 to tile 1: the dear one first, then the cheap one.
struct FDearAndCheapLinks
{
    FTarnwickWalkLink Dear;
    FTarnwickWalkLink Cheap;
    FPartRef Part;
};

FDearAndCheapLinks MakeDearAndCheapLinks()
{
    FDearAndCheapLinks Links;
    PurroGridTilePart Built({0, 0, 0}, PlanTileSize, 0);
    FPathTileMap Map;
    for (const FTarnwickTile& T : {FTarnwickTile(0, 0, 0), FTarnwickTile(1, 0, 0)})
    {
        FTarnwickPathTileData D;
        D.Tile = T;
        // The tile's own floor point differs from the end points of both links, so a search that
        // steered to the tile instead of along a link would be noticed.
        D.ImpactPointLocations.Add(PlanTileFloor(T));
        Map.Add(T, D);
    }
    // Both end points, (140, 40) and (160, 60), lie in tile 1, so the tile order is the same for
    // either link and just the location gives the choice away.
    Links.Dear.To = FVector(140, 40, 10);
    Links.Dear.Distance = 100.0f;
    Links.Dear.Cost = 5.0f;
    // Copying first keeps the distances equal, which leaves the cost factor, 5 against 1, to
    // decide between the links.
    Links.Cheap = Links.Dear;
    Links.Cheap.To = FVector(160, 60, 10);
    Links.Cheap.Cost = 1.0f;
    // The order matters: the search meets the dear link first, so the cheap one can win only by
    // improving on a tile already reached.
    Map.FindChecked({0, 0, 0}).WalkLinks.Add({1, 0, 0}, {Links.Dear, Links.Cheap});
    Built.SetPathTiles(MoveTemp(Map));
    Links.Part = PurroGridTilePart::Publish(Built);
    return Links;
}
}

TEST(NavigationTilePathSearch, TheCheaperOfTwoLinksDecidesTheSteeringPoint)
{
    // Two links from tile 0 to tile 1: the first dear, the second cheap; the cheap one's point is kept.
    const auto [Dear, Cheap, Part] = MakeDearAndCheapLinks();
    FRZ_TilePathResult Result;
    NavGridPathPlanner::FindPath(PlanOver(Part, {1, 0, 0})->GridTilePartPath, Result, {0, 0, 0}, {1, 0, 0}, Part, PlanTileSize, NoFunnel(), {},
                                 NothingInTheWay);
    ASSERT_EQ(Result.TilePath.Num(), 2);
    // When a cheaper link is found, the stored point has to change along with the cost. Otherwise
    // the character would steer to the dear link's end.
    EXPECT_EQ(Result.TilePath.Points[1].Location, Cheap.To);
}

TEST(NavigationTilePathSearch, TheSearchsGreedinessWeighsTheStepsCost)
{
    // Two links from tile 0 to tile 1, the dear one first. Without greediness the cheap one decides
    // the steering point; with greediness 1 no step costs anything, so the first link keeps it.
    const auto [Dear, Cheap, Part] = MakeDearAndCheapLinks();
    struct FCase
    {
        float Greediness;
        FVector Kept;
    };
    // At 0.5 both costs shrink but keep their order, so the cheap link still wins. At 1 they tie,
    // and a tie does not replace the link already stored.
    for (const FCase& Case : {FCase{0.0f, Cheap.To}, FCase{0.5f, Cheap.To}, FCase{1.0f, Dear.To}})
    {
        FTarnwickMoveRequest Request = NoFunnel();
        Request.SetTilePathfindingGreediness(Case.Greediness);
        FRZ_TilePathResult Result;
        NavGridPathPlanner::FindPath(PlanOver(Part, {1, 0, 0})->GridTilePartPath, Result, {0, 0, 0}, {1, 0, 0}, Part, PlanTileSize, Request, {},
                                     NothingInTheWay);
        ASSERT_EQ(Result.TilePath.Num(), 2) << Case.Greediness;
        EXPECT_EQ(Result.TilePath.Points[1].Location, Case.Kept) << Case.Greediness;
    }
}

TEST(NavigationTilePathSearch, ABorderTileIsExpandedInThePartWhereItIsInside)
{
    // Tile 1 is a border tile of the first part, without links there, and an inner tile of the second,
    // which leads on to tile 2.
    const FPartRef First = MakePlanPart({0, 0, 0}, {{0, 0, 0}, {1, 0, 0}}, {0, 0, 0}, {{{0, 0, 0}, {1, 0, 0}}});
    const FPartRef Second = MakePlanPart({0, 0, 0}, {{1, 0, 0}, {2, 0, 0}}, {2, 0, 0}, {{{1, 0, 0}, {2, 0, 0}}});
    {
        // The part gives out its path tiles as a constant map, so the border flag is set on a copy
        // that then replaces the old map.
        FPathTileMap Tiles = *First->GetPathTiles();
        Tiles.FindChecked({1, 0, 0}).IsBorderTile = true;
        First->SetPathTiles(MoveTemp(Tiles));
    }
    const TSharedPtr<FPathPlan> Plan = std::make_shared<FPathPlan>();
    // The parts are not linked to each other. The tile search goes by the chain and the tile the
    // two have in common, tile 1.
    Plan->GridTilePartPath.GridTileParts = {First, Second};
    Plan->GridTilePartPath.TargetTile = FTarnwickTile(2, 0, 0);
    EXPECT_EQ(NavGridPathPlanner::FindPathForPlan(Plan, NoFunnel(), {0, 0, 0}, First, PlanTileSize, true, {}, NothingInTheWay),
              EPathPlanRequestResult::Success_PathFound);
    EXPECT_TRUE(Plan->TilePath.bIsCompletePath);
    // Tile 1 appears once although both parts hold it. Expanded in the first part alone, it would
    // have no links and the path would end there.
    EXPECT_EQ(Plan->TilePath.GetTileOrder(), (TArray<FTarnwickTile>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
}
}

namespace
{
using namespace NavPlanTest;

// Runs one tile search over a single part. Thinning and smoothing are both off, so the result
// lists each tile on the way and its length can be checked directly.
FRZ_TilePathResult SearchOver(const FPartRef& Part, const FTarnwickTile& Start, const FTarnwickTile& Target)
{
    FRZ_GridTilePartPath Chain;
    Chain.GridTileParts.Add(Part);
    Chain.TargetTile = Target;
    NavGridPathPlanner::FTileSearchConfig Config;
    Config.PathDirectionDegreeSensitivity = 0.0f;
    FRZ_TilePathResult Result;
    FTarnwickMoveRequest Request;
    Request.SetUseFunnelSmoothing(false);
    NavGridPathPlanner::FindPath(Chain, Result, Start, Target, Part, PlanTileSize, Request, Config,
                                 [](const FVector&, const FVector&) { return true; });
    return Result;
}

TEST(NavigationTilePathSearch, SearchesSeeThePathTilesAPartHasNow)
{
    // A tile taken out of a searched part cuts the corridor for the next search, even while the
    // snapshot the first search read is still held.
    const FPartRef Part = MakeCorridor(5);
    const FRZ_TilePathResult Before = SearchOver(Part, {0, 0, 0}, {4, 0, 0});
    EXPECT_TRUE(Before.IsCompletePath);
    EXPECT_EQ(Before.TilePath.Num(), 5);
    // Keeps the old map alive with all five tiles in it. A search that still read that map would
    // find the full path again and fail the check below.
    const TSharedPtr<const FPathTileMap> Held = Part->GetPathTiles();
    Part->RemoveTileFromSet({2, 0, 0});
    const FRZ_TilePathResult After = SearchOver(Part, {0, 0, 0}, {4, 0, 0});
    // With tile 2 gone, the best the search can do is tile 1, the tile nearest the target on the
    // start's side, so the path is partial.
    EXPECT_FALSE(After.IsCompletePath);
    EXPECT_EQ(After.TilePath.GetTileOrder(), (TArray<FTarnwickTile>{{0, 0, 0}, {1, 0, 0}}));

    // Parts made one after another (a freed snapshot's memory may hold the next one) are each
    // searched as they are.
    for (const int32 Length : {6, 3, 8, 2})
    {
        const FRZ_TilePathResult Result = SearchOver(MakeCorridor(Length), {0, 0, 0}, {Length - 1, 0, 0});
        EXPECT_TRUE(Result.IsCompletePath) << Length;
        EXPECT_EQ(Result.TilePath.Num(), Length);
    }
}

TEST(NavigationTilePathSearch, LinksReachNeighboursAtAnyOffset)
{
    // Near and far neighbours, ahead and behind, on every axis.
    for (const FTarnwickTile& To : {FTarnwickTile(1, -1, 0), FTarnwickTile(200, 0, 0), FTarnwickTile(-130, 3, 5), FTarnwickTile(0, 0, -128),
                                    FTarnwickTile(127, -129, 1)})
    {
        const FPartRef Part = MakePlanPart({0, 0, 0}, {{0, 0, 0}, To}, {0, 0, 0}, {{{0, 0, 0}, To}});
        const FRZ_TilePathResult Result = SearchOver(Part, {0, 0, 0}, To);
        EXPECT_TRUE(Result.IsCompletePath) << To.X << "," << To.Y << "," << To.Z;
        EXPECT_EQ(Result.TilePath.GetTileOrder(), (TArray<FTarnwickTile>{{0, 0, 0}, To}));
        ASSERT_EQ(Result.TilePath.Num(), 2);
        // The location is checked as well, so the far tile must be found with its own floor point
        // and not just its coordinates.
        EXPECT_EQ(Result.TilePath.Points[1].Location, PlanTileFloor(To));
    }
}
}

namespace
{
// Links are made as the grid tiles around a part finish, in whatever order a build's workers get
// through them. Two ways through equally good parts (the same sums and estimates) must give one chain
// for every order of linking: the part's list is in the order of the linked parts.
TEST(NavigationPartPathSearch, TiedPartsGiveOneChainWhateverOrderTheyWereLinkedIn)
{
    for (const bool bAFirst : {true, false})
    {
        for (const bool bGoalSeesAFirst : {true, false})
        {
            const FPartRef S = MakePlanPart({0, 0, 0}, {{0, 0, 0}}, {0, 0, 0});
            // A and B mirror each other across the line from S to G, so their costs and estimates
            // are equal. The tie has to be settled by the order of the parts, and B comes first
            // with Y = -1.
            const FPartRef A = MakePlanPart({0, 0, 0}, {{1, 1, 0}}, {1, 1, 0});
            const FPartRef B = MakePlanPart({0, 0, 0}, {{1, -1, 0}}, {1, -1, 0});
            const FPartRef G = MakePlanPart({0, 0, 0}, {{2, 0, 0}}, {2, 0, 0});
            LinkParts(S, bAFirst ? A : B);
            LinkParts(S, bAFirst ? B : A);
            // Linked from G's side this time. The search still gets from B to G, so a link has to
            // hold in both directions.
            LinkParts(G, bGoalSeesAFirst ? A : B);
            LinkParts(G, bGoalSeesAFirst ? B : A);
            EXPECT_EQ(S->GetNeighborGridTilePartList(), (TArray<TSharedPtr<PurroGridTilePart>>{B, A})) << bAFirst;
            EXPECT_EQ(G->GetNeighborGridTilePartList(), (TArray<TSharedPtr<PurroGridTilePart>>{B, A})) << bGoalSeesAFirst;
            FRZ_GridTilePathResult Result;
            NavGridPathPlanner::FindGridPath(Result, 4, PlanTileSize, 0.0f, S, {0, 0, 0}, G, {2, 0, 0});
            // All four linking orders must give the chain through B. Otherwise two builds of the
            // same world could send characters different ways.
            EXPECT_EQ(Result.TilePath.GridTileParts, (TArray<FPartRef>{S, B, G})) << bAFirst << bGoalSeesAFirst;
            EXPECT_TRUE(Result.IsCompletePath);
        }
    }
}

// Links to parts of other grid tiles and islands are listed by grid tile, then island, and a link whose
// part is gone drops out of the list, whatever the order they were made in.
TEST(NavigationPartPathSearch, LinksAreListedByGridTileAndIslandInAnyOrderOfLinking)
{
    // Makes a part without tiles, since the order of links depends on the grid tile and island and
    // not on what a part holds.
    const auto MakeIn = [](const FTarnwickTile& GridTile, int32 Island) {
        PurroGridTilePart Built(GridTile, PlanTileSize, Island);
        return PurroGridTilePart::Publish(Built);
    };
    // Already in the expected order: X decides first, so -1 leads and 1 comes last, and the two
    // parts in grid tile (0, 0, 1) are told apart by islands 0 and 3.
    TArray<FPartRef> Sorted{MakeIn({-1, 0, 0}, 0), MakeIn({0, -1, 0}, 0), MakeIn({0, 0, 1}, 0), MakeIn({0, 0, 1}, 3), MakeIn({1, 0, 0}, 0)};
    // Each order starts with a different index, so Order[0] is enough to name the failing one in
    // the messages.
    const TArray<TArray<int32>> Orders{{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 4, 0, 3, 1}, {3, 0, 4, 1, 2}};
    for (const TArray<int32>& Order : Orders)
    {
        const FPartRef Part = MakeIn({0, 0, 0}, 0);
        for (const int32 I : Order)
        {
            Part->AddWorkerNeighborTiles(Sorted[I], {});
            Part->AddWorkerNeighborAirTiles(Sorted[I], {});
        }
        // New links are gathered on the worker side and reach the main thread's maps with this
        // call. The lists read below would not have them without it.
        Part->MergeWorkerThreadIntoMainThread();
        EXPECT_EQ(Part->GetNeighborGridTilePartList(), Sorted) << Order[0];
        // The air map is walked directly, so its own iteration order must be sorted, not just a
        // list made from it.
        TArray<const PurroGridTilePart*> AirOrder;
        for (const auto& Pair : Part->GetNeighborAirGridTileParts()) AirOrder.Add(Pair.Key);
        TArray<const PurroGridTilePart*> Expected;
        for (const FPartRef& P : Sorted) Expected.Add(P.get());
        EXPECT_EQ(AirOrder, Expected) << Order[0];
    }
    // A part that is gone goes to the end of the map and out of the list.
    const FPartRef Part = MakeIn({0, 0, 0}, 0);
    // At X = -5 this part would come first if it were alive, so its absence from the front of the
    // list is easy to see.
    FPartRef Gone = MakeIn({-5, 0, 0}, 0);
    Part->AddWorkerNeighborTiles(Sorted[1], {});
    Part->AddWorkerNeighborTiles(Gone, {});
    Part->AddWorkerNeighborTiles(Sorted[0], {});
    // The last owner lets go after the link was made but before the merge. A link does not keep
    // its part alive, so the merge has to cope with one that leads nowhere.
    Gone.reset();
    Part->MergeWorkerThreadIntoMainThread();
    EXPECT_EQ(Part->GetNeighborGridTilePartList(), (TArray<FPartRef>{Sorted[0], Sorted[1]}));
    // The map still counts the dead link. Code that walks the map must therefore not follow a key
    // without first checking that its part still exists, while the list holds living parts alone.
    EXPECT_EQ(Part->GetNeighborGridTileParts().Num(), 3);
}
}
