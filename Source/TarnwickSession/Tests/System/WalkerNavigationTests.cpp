// The session's walkers (the path to the nearest location, the walking creature) plan with one
// navigation asset per world, so that grid tiles analysed for one of them serve the others.

#include "Game/TarnwickGameMode.h"
#include "Navigation/NavGenerationData.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavGridSystemController.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "System/PathToLocation.h"

#include "Engine/EngineLoop.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

namespace
{
class WalkerNavigation : public ::testing::Test
{
protected:
    static void Start(FEngineLoop& Loop)
    {
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = ATarnwickGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        ASSERT_NE(UTarnwickNavigationFunctionLibrary::GetNavGridSystemController(Loop.GetWorld()), nullptr);
    }
};
}

TEST_F(WalkerNavigation, EveryWalkerOfAWorldPlansOnTheSameGrid)
{
    FEngineLoop Loop;
    Start(Loop);
    UWorld* World = Loop.GetWorld();
    UNavGenerationDataAsset* First = TarnwickSession::WalkerNavigation(World);
    ASSERT_NE(First, nullptr);
    // It traces against everything that blocks, with the walker's shapes.
    const FNavGenerationData& Data = First->GetNavGenerationData();
    EXPECT_EQ(Data.CollisionProfile, FName(TEXT("BlockAll")));
    ASSERT_NE(Data.TraceProfiles, nullptr);
    EXPECT_EQ(Data.TraceProfiles->Profiles.OctreeOverlapProfile.ShapeType, ETraceShape::Box);
    EXPECT_EQ(Data.TraceProfiles->Profiles.NeighborTraceProfile.ShapeType, ETraceShape::Sphere);
    EXPECT_EQ(Data.TraceProfiles->Profiles.GridConnectionProfile.ShapeType, ETraceShape::Capsule);

    // Asked again before and after a grid controller took it: the same asset, one controller.
    EXPECT_EQ(TarnwickSession::WalkerNavigation(World), First);
    UTarnwickNavGridSystemController* System = UTarnwickNavigationFunctionLibrary::GetNavGridSystemController(World);
    URZ_WorldGridController* Grid = System->GetOrCreateWorldGridController(First);
    ASSERT_NE(Grid, nullptr);
    UNavGenerationDataAsset* Again = TarnwickSession::WalkerNavigation(World);
    EXPECT_EQ(Again, First);
    EXPECT_EQ(System->GetOrCreateWorldGridController(Again), Grid);
    EXPECT_EQ(System->GetWorldGridControllers().Num(), 1);
    Loop.Exit();
}

// Worlds made one after another in one process: each world's walkers get an asset of that world's
// navigation, never one an earlier world made (whose grid tiles were of another terrain).
TEST_F(WalkerNavigation, EachWorldMakesItsOwn)
{
    for (int32 Run = 0; Run < 2; ++Run)
    {
        FEngineLoop Loop;
        Start(Loop);
        UTarnwickNavGridSystemController* System = UTarnwickNavigationFunctionLibrary::GetNavGridSystemController(Loop.GetWorld());
        const UNavGenerationDataAsset* Asset = TarnwickSession::WalkerNavigation(Loop.GetWorld());
        ASSERT_NE(Asset, nullptr);
        EXPECT_EQ(Asset->GetOuter(), System) << "run " << Run;
        Loop.Exit();
    }
}
