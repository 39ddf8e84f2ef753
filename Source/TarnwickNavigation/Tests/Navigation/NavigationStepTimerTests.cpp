/*
 * Exercises step timing at two levels: the timers a nav grid keeps for its own build steps, and
 * the process-wide timers of the performance debug menu that a path query runs. A grid's durations
 * arrive either from start and stop calls on the grid or from a finished worker's list of timings,
 * and both ways also register the step's name with the grid's controller when it has one. The
 * fixture clears the process-wide timers after each test, because they outlive the objects under
 * test.
 */
#include "Navigation/PurroSurfaceAnalyzerWorker.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavGrid.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "NavigationPlanTestTypes.h"

#include "Performance/TarnwickPerformanceDebugMenu.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
using namespace NavPlanTest;

class NavigationStepTimers : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // These timers belong to the process, not to the fixture, so a name left set here could
        // satisfy a later test's check.
        UTarnwickPerformanceDebugMenu::ClearAllTimers();
        CollectGarbage();
    }

    // A null controller is allowed and gives a grid whose timers have nowhere to register their
    // names.
    UTarnwickNavGrid* MakeGrid(UObject* Controller)
    {
        UTarnwickNavGrid* Grid = NewObject<UTarnwickNavGrid>(GetTransientPackage());
        Grid->Initialize(Controller, FIntVector(800, 800, 800), FNavGenerationData{}, TEXT("Grid"));
        return Grid;
    }
};

TEST_F(NavigationStepTimers, AGridsStepTimersRecordTheirLastThirtyDurationsAndRegisterTheirNames)
{
    URZ_WorldGridController* Controller = NewObject<URZ_WorldGridController>(GetTransientPackage());
    Controller->Initialize(FNavGenerationData{});
    UTarnwickNavGrid* Grid = MakeGrid(Controller);
    const FName Step(TEXT("AnalyzeTileSurface"));

    EXPECT_FALSE(Grid->GetStepTimer(Step).IsSet());
    Grid->StopStepTimer(Step);
    EXPECT_FALSE(Grid->GetStepTimer(Step).IsSet()) << "a stop without a start records nothing";

    Grid->StartStepTimer(Step);
    EXPECT_TRUE(Controller->HasTimerName(Step));
    ASSERT_TRUE(Grid->GetStepTimer(Step).IsSet());
    EXPECT_TRUE(Grid->GetStepTimer(Step)->bRunning);
    EXPECT_FALSE(Grid->GetStepTimer(Step)->bFinished);
    Grid->StopStepTimer(Step);
    const FNavGridStepTimer Stopped = *Grid->GetStepTimer(Step);
    EXPECT_FALSE(Stopped.bRunning);
    EXPECT_TRUE(Stopped.bFinished);
    // One recorded run already gives the full count, so the list is a window of fixed length and
    // its size does not tell how many runs were timed; the newest duration is the last entry.
    EXPECT_EQ(Stopped.Durations.Num(), FNavGridStepTimer::MaxDurations);
    EXPECT_GE(Stopped.Durations.Last(), 0.0);

    // Without a controller the timers still record.
    UTarnwickNavGrid* Alone = MakeGrid(nullptr);
    Alone->StartStepTimer(Step);
    Alone->StopStepTimer(Step);
    EXPECT_TRUE(Alone->GetStepTimer(Step)->bFinished);
}

TEST_F(NavigationStepTimers, TheWorkersStepTimingsBecomeTheGridsTimersWhenItTakesTheResults)
{
    URZ_WorldGridController* Controller = NewObject<URZ_WorldGridController>(GetTransientPackage());
    Controller->Initialize(FNavGenerationData{});
    UTarnwickNavGrid* Grid = MakeGrid(Controller);
    TSharedPtr<PurroSurfaceAnalyzerWorker> Worker = std::make_shared<PurroSurfaceAnalyzerWorker>();
    const FName Repeated(TEXT("TraceToSurfaceFromNeighboringTiles"));
    const FName Once(TEXT("FloodFillPerformance"));
    // The worker never runs here: its results are filled by hand, with one name twice to show that
    // repeated timings append instead of overwriting.
    Worker->Results.StepTimings = {{Repeated, 2.5}, {Once, 1.0}, {Repeated, 4.0}};
    Grid->OnGenerateGridComplete(Worker);

    const TOptional<FNavGridStepTimer> Trace = Grid->GetStepTimer(Repeated);
    ASSERT_TRUE(Trace.IsSet());
    ASSERT_EQ(Trace->Durations.Num(), 30);
    // 2.5 enters at index 29 and moves to 28 when 4.0 follows; index 27 still holds the zero the
    // window began with.
    EXPECT_EQ(Trace->Durations[28], 2.5);
    EXPECT_EQ(Trace->Durations[29], 4.0);
    EXPECT_EQ(Trace->Durations[27], 0.0);
    EXPECT_TRUE(Trace->bFinished);
    EXPECT_EQ(Grid->GetStepTimer(Once)->Durations.Last(), 1.0);
    const FName Copy(UTarnwickNavGrid::CopyAllValuesTimerName);
    ASSERT_TRUE(Grid->GetStepTimer(Copy).IsSet());
    EXPECT_TRUE(Grid->GetStepTimer(Copy)->bFinished);
    for (const FName& Name : {Repeated, Once, Copy})
    {
        EXPECT_TRUE(Controller->HasTimerName(Name)) << *Name.ToString();
    }
    // The worker brought three timings and the copy step adds its own, but the repeated name
    // registers once.
    EXPECT_EQ(Controller->GetTimerNames().Num(), 3);
}

TEST_F(NavigationStepTimers, APathQueryRunsItsProcessWideTimers)
{
    URZ_WorldGridController* Controller = NewObject<URZ_WorldGridController>(GetTransientPackage());
    Controller->Initialize(FNavGenerationData{});
    UNavGenerationDataAsset* Asset = NewObject<UNavGenerationDataAsset>(GetTransientPackage());
    FPlanWorld World;
    World.Place(MakeCorridor(5), 1);
    Controller->PublishSnapshots(World.Publish());
    // Drops whatever the setup may have timed, so that the names found below come from the query
    // alone.
    UTarnwickPerformanceDebugMenu::ClearAllTimers();

    const FPathPlan Plan = UTarnwickNavigationFunctionLibrary::TryFindPath(nullptr, PlanTileFloor({0, 0, 0}), PlanTileFloor({4, 0, 0}), Asset, Controller);
    ASSERT_TRUE(Plan.IsValid());
    // (One part: no part-level search runs, so "FindShortestGridTilePartPath" is not started.)
    for (const TCHAR* Name : {TEXT("TryFindGridTilePath"), TEXT("TryFindTilePath"), TEXT("FindPath"), TEXT("FindPath::A* Search Loop"),
                              TEXT("FindPath::Path Reconstruction"), TEXT("FindPath:: Optional Post-Processing")})
    {
        EXPECT_TRUE(UTarnwickPerformanceDebugMenu::GetTimerText(FName(Name), NAME_None).IsSet()) << Name;
    }
}
}
