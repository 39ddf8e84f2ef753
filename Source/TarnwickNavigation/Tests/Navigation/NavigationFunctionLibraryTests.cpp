/*
 * Runs the static path, reachability and move request functions against a controller that lives
 * outside any world. The fixture publishes a five-tile corridor to the controller, and the tests
 * then query it, reading both the returned plan and the grid answer written through the
 * out-parameter. Each query takes its settings from an asset, so leaving out the asset or the
 * controller is tested as its own kind of failure. The last test needs no controller and checks
 * how asset fields end up in a request.
 */
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "NavigationPlanTestTypes.h"

#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
using namespace NavPlanTest;

// A controller outside any world whose published world is one corridor part, tiles (0..4, 0, 0).
class NavigationFunctionLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Controller = NewObject<URZ_WorldGridController>(GetTransientPackage());
        Controller->Initialize(FNavGenerationData{});
        Asset = NewObject<UNavGenerationDataAsset>(GetTransientPackage());
        Corridor = MakeCorridor(5);
        FPlanWorld World;
        World.Place(Corridor, 1);
        Controller->PublishSnapshots(World.Publish());
    }
    // The controller and asset are held by plain pointers that the garbage collector does not see,
    // so this collection can free them. For the same reason a test must not collect garbage while
    // it still uses them.
    void TearDown() override { CollectGarbage(); }

    URZ_WorldGridController* Controller = nullptr;
    UNavGenerationDataAsset* Asset = nullptr;
    FPartRef Corridor;
};

TEST_F(NavigationFunctionLibrary, FindsPathsThroughTheController)
{
    // Starts as a failure, so the success below can only have been written by the call.
    EPathPlanRequestResult Grid = EPathPlanRequestResult::Failed_Invalid;
    const FPathPlan Plan =
        UTarnwickNavigationFunctionLibrary::TryFindPath(Controller, PlanTileFloor({0, 0, 0}), PlanTileFloor({4, 0, 0}), Asset, Controller, &Grid);
    EXPECT_EQ(Grid, EPathPlanRequestResult::Success_PathFound);
    EXPECT_TRUE(Plan.IsValid());
    EXPECT_FALSE(Plan.bTilePathPending);
    EXPECT_TRUE(Plan.TilePath.bIsCompletePath);
    EXPECT_EQ(Plan.TilePath.GetLastPathPoint(), TOptional<FTarnwickTile>(FTarnwickTile(4, 0, 0)));
    EXPECT_EQ(Plan.TilePath.Points[0].Tile, FTarnwickTile(0, 0, 0));

    // Without an asset the settings carry no goal: the grid query answers 2 and the plan is empty.
    const FPathPlan NoAsset =
        UTarnwickNavigationFunctionLibrary::TryFindPath(Controller, PlanTileFloor({0, 0, 0}), PlanTileFloor({4, 0, 0}), nullptr, Controller, &Grid);
    // The previous call left a success in Grid, so this also shows that the answer is overwritten
    // on failure.
    EXPECT_EQ(Grid, EPathPlanRequestResult::Failed_InvalidGridTilePart);
    EXPECT_FALSE(NoAsset.IsValid());
    EXPECT_TRUE(NoAsset.GridTilePartPath.GridTileParts.IsEmpty());
    EXPECT_TRUE(NoAsset.TilePath.IsEmpty());

    // Without a controller nothing is found.
    const FPathPlan NoController =
        UTarnwickNavigationFunctionLibrary::TryFindPath(Controller, PlanTileFloor({0, 0, 0}), PlanTileFloor({4, 0, 0}), Asset, nullptr, &Grid);
    // The controller is still passed as the first argument, so this shows that the first argument
    // does not stand in for a missing controller.
    EXPECT_EQ(Grid, EPathPlanRequestResult::Failed_Invalid);
    EXPECT_FALSE(NoController.IsValid());
    EXPECT_FALSE(UTarnwickNavigationFunctionLibrary::IsLocationReachableFrom(Controller, PlanTileFloor({0, 0, 0}), PlanTileFloor({4, 0, 0}),
                                                                             Asset, nullptr));
}

TEST_F(NavigationFunctionLibrary, ReachabilityAllowsTwiceTheHalfHeightBetweenGoalAndGrid)
{
    // The goal snaps to tile (4, 0, 0), centre (450, 50, 50); the default half height with its
    // tolerance gives 100.1.
    struct FCase
    {
        const char* Name;
        FVector Start;
        FVector Goal;
        bool bReachable;
    };
    // The limit itself counts as reachable: 150.1 - 50 = 100.1 passes, while 150.2 - 50 = 100.2
    // does not. The last case starts 2 units from the tile's centre, where no walking is needed,
    // and must still count as reachable.
    const FCase Cases[] = {
        {"on the grid", PlanTileFloor({0, 0, 0}), FVector(450, 50, 50), true},
        {"100.1 above", PlanTileFloor({0, 0, 0}), FVector(450, 50, 150.1), true},
        {"100.2 above", PlanTileFloor({0, 0, 0}), FVector(450, 50, 150.2), false},
        // Already standing at the goal (within the acceptable radius of its tile's centre).
        {"already at the goal", FVector(452, 50, 50), FVector(450, 50, 50), true},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(UTarnwickNavigationFunctionLibrary::IsLocationReachableFrom(Controller, C.Start, C.Goal, Asset, Controller), C.bReachable)
            << C.Name;
    }
    // The plan of a character already at the goal holds the chain but no tiles.
    EPathPlanRequestResult Grid = EPathPlanRequestResult::Failed_Invalid;
    const FPathPlan AtGoal =
        UTarnwickNavigationFunctionLibrary::TryFindPath(Controller, FVector(452, 50, 50), FVector(450, 50, 50), Asset, Controller, &Grid);
    EXPECT_EQ(Grid, EPathPlanRequestResult::Success_AlreadyAtGoal);
    // One part in the chain with an empty tile path is the mark of this outcome. Since IsValid
    // needs tiles as well as parts, callers must read the grid answer to tell it from a failure.
    EXPECT_EQ(AtGoal.GridTilePartPath.GridTileParts.Num(), 1);
    EXPECT_TRUE(AtGoal.TilePath.IsEmpty());
}

TEST(NavigationFunctionLibraryRequest, TheSettingsComeFromTheAsset)
{
    UNavGenerationDataAsset* Asset = NewObject<UNavGenerationDataAsset>(GetTransientPackage());
    // These values differ from one another so that a field copied into the wrong place shows up in
    // the checks below.
    Asset->DefaultAcceptableRadius = 12.0f;
    Asset->TilePathfindingGreediness = 0.25f;
    Asset->GridTilePartPathfindingGreediness = 0.5f;
    Asset->UseFunnelSmoothing = false;
    Asset->LOSCheckRadius = 20.0f;
    Asset->LOSCollisionChannel = 7;
    const FTarnwickMoveRequest R = UTarnwickNavigationFunctionLibrary::MakeMoveRequest(Asset, FVector(1, 2, 3));
    EXPECT_EQ(R.GoalLocation, TOptional<FVector>(FVector(1, 2, 3)));
    EXPECT_EQ(R.AcceptableRadius, 12.0f);
    EXPECT_EQ(R.TilePathfindingGreediness, 0.25f);
    EXPECT_EQ(R.GridTilePartPathfindingGreediness, 0.5f);
    EXPECT_FALSE(R.UseFunnelSmoothing);
    EXPECT_EQ(R.LOSCheckRadius, 20.0f);
    EXPECT_EQ(R.LOSCollisionChannel, 7);
    // The asset sets none of these three, so they come out the same for this request whatever the
    // values above.
    EXPECT_TRUE(R.FlagA);
    EXPECT_TRUE(R.FlagB);
    EXPECT_FALSE(R.OptionByte);
    // A missing asset gives a request without a goal even though a goal location was passed in,
    // which is what makes the path query without an asset fail.
    EXPECT_FALSE(UTarnwickNavigationFunctionLibrary::MakeMoveRequest(nullptr, FVector(1, 2, 3)).GoalLocation.IsSet());
}
}
