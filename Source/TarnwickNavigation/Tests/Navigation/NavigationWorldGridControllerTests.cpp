#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavGrid.h"
#include "Navigation/TarnwickPurroNavigationSubsystem.h"

#include "Async/TaskGraphInterfaces.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "HAL/PlatformProcess.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
class NavigationWorldGridController : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (Controller)
        {
            Controller->ClearGrids();
        }
        if (World)
        {
            World->DestroyWorld(false);
        }
        CollectGarbage();
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
    }

    // A world with one character whose feet stand in grid tile (0, 0, 0).
    void MakeWorld(EWorldType::Type Type)
    {
        World = UWorld::CreateWorld(Type, false, FName(TEXT("NavControllerMap")));
        World->InitWorld();
        Character = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FVector(800, 800, 800)));
        Controller = NewObject<URZ_WorldGridController>(World);
        Controller->Initialize(FNavGenerationData{});
        Controller->RegisterCharacter(Character);
    }

    UWorld* World = nullptr;
    ACharacter* Character = nullptr;
    URZ_WorldGridController* Controller = nullptr;
};

TEST_F(NavigationWorldGridController, ACharacterGetsItsTwentySevenPartitionsAnalysedInPriorityOrderThreeAtATime)
{
    MakeWorld(EWorldType::Game);
    ASSERT_NE(Character, nullptr);
    UTarnwickPurroNavigationSubsystem* Subsystem = World->GetSubsystem<UTarnwickPurroNavigationSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    EXPECT_EQ(Controller->GetAnalysisLimit(), 3);

    Controller->Tick();
    ASSERT_EQ(Controller->GetGrids().Num(), 27);
    // Queued: all but the three that started; X offset -1 and 0 at priority 2, +1 at priority 3.
    for (const auto& Pair : Controller->GetQueuedTilesPriority())
    {
        EXPECT_EQ(Pair.Value, Pair.Key.X == 1 ? 3 : 2) << Pair.Key.X << "," << Pair.Key.Y << "," << Pair.Key.Z;
    }
    EXPECT_EQ(Controller->GetQueuedTilesPriority().Num(), 24);
    const TArray<UTarnwickNavGrid*> Started = Controller->GetActiveGrids();
    ASSERT_EQ(Started.Num(), 3);
    EXPECT_EQ(Started[0]->GetGridTile(), FTarnwickTile(0, 0, 0));
    EXPECT_EQ(Started[1]->GetGridTile(), FTarnwickTile(-1, -1, -1));
    EXPECT_EQ(Started[2]->GetGridTile(), FTarnwickTile(-1, -1, 0));

    // Hand the analyses back until all are done; never more than three run at once, and the
    // priority 3 tiles come last.
    TArray<FTarnwickTile> Order;
    for (UTarnwickNavGrid* Grid : Started)
    {
        Order.Add(Grid->GetGridTile());
    }
    const auto AllConnected = [this] {
        const auto Snapshots = Controller->GetSnapshots();
        return Snapshots.TilePartsByGridTile && Snapshots.TilePartsByGridTile->Num() == 27 && !Controller->IsWorldGridTaskRunning() &&
               Controller->GetNumGridTasksQueued() == 0;
    };
    for (int32 Frame = 0; Frame < 400000 && !AllConnected(); ++Frame)
    {
        Subsystem->Tick();
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        const TArray<UTarnwickNavGrid*> Active = Controller->GetActiveGrids();
        ASSERT_LE(Active.Num(), 3);
        for (UTarnwickNavGrid* Grid : Active)
        {
            if (!Order.Contains(Grid->GetGridTile()))
            {
                Order.Add(Grid->GetGridTile());
            }
        }
        FPlatformProcess::YieldThread();
    }
    ASSERT_EQ(Order.Num(), 27);
    // Each analysed partition went through its world grid task, one at a time: every grid tile's parts
    // are published, each air-only part a world island of its own.
    ASSERT_TRUE(AllConnected());
    const URZ_WorldGridController::FWorldGridSnapshots Snapshots = Controller->GetSnapshots();
    EXPECT_EQ(Snapshots.IslandIdByTilePart->Num(), 27);
    EXPECT_EQ(Snapshots.TilePartsByIsland->Num(), 27);
    for (int32 Index = 0; Index < 27; ++Index)
    {
        EXPECT_EQ(Order[Index].X == 1, Index >= 18) << Index;
    }
    for (const auto& Pair : Controller->GetGrids())
    {
        EXPECT_TRUE(Pair.Value->IsGenerated());
    }

    // Standing still creates nothing more.
    Controller->Tick();
    EXPECT_EQ(Controller->GetGrids().Num(), 27);
    EXPECT_TRUE(Controller->GetQueuedTilesPriority().IsEmpty());
}

// With navigation off every analysis completes at once: the chain of completions runs as a loop, and
// no partition waits for a world task that could never run.
TEST_F(NavigationWorldGridController, WithNavigationOffEverythingCompletesAtOnceAndNothingWaitsForATask)
{
    MakeWorld(EWorldType::Editor);
    Controller->Tick();
    EXPECT_EQ(Controller->GetGrids().Num(), 27);
    EXPECT_TRUE(Controller->GetActiveGrids().IsEmpty());
    // The last partition was queued before it was stored: it waits for the next trigger.
    ASSERT_EQ(Controller->GetQueuedTilesPriority().Num(), 1);
    EXPECT_EQ(*Controller->GetQueuedTilesPriority().Find(FTarnwickTile(1, 1, 1)), 3);
    EXPECT_EQ(Controller->GetNumGridTasksQueued(), 0);
    for (const auto& Pair : Controller->GetGrids())
    {
        EXPECT_FALSE(Pair.Value->IsGenerating());
    }
}

TEST_F(NavigationWorldGridController, QueuedPrioritiesAndRegistration)
{
    MakeWorld(EWorldType::Game);
    // Fill the three analysis slots, then queue more.
    for (int32 X = 10; X < 13; ++X)
    {
        Controller->GetOrCreateNavGridByTile(FTarnwickTile(X, 0, 0), 5);
    }
    Controller->GetOrCreateNavGridByTile(FTarnwickTile(20, 0, 0), 0);
    Controller->GetOrCreateNavGridByTile(FTarnwickTile(21, 0, 0), 3);
    const TMap<FTarnwickTile, int32>& Queued = Controller->GetQueuedTilesPriority();
    ASSERT_TRUE(Queued.Contains(FTarnwickTile(20, 0, 0)));
    Controller->GetOrCreateNavGridByTile(FTarnwickTile(20, 0, 0), 2);
    EXPECT_EQ(*Queued.Find(FTarnwickTile(20, 0, 0)), 0);
    Controller->GetOrCreateNavGridByTile(FTarnwickTile(21, 0, 0), 0);
    EXPECT_EQ(*Queued.Find(FTarnwickTile(21, 0, 0)), 0);

    // A request for a tile being analysed changes nothing.
    const int32 NumQueued = Queued.Num();
    Controller->TryAnalyzeGrid_Internal(Controller->GetActiveGrids()[0]->GetGridTile(), 0);
    EXPECT_EQ(Queued.Num(), NumQueued);

    EXPECT_TRUE(Controller->UnregisterCharacter(Character));
    EXPECT_FALSE(Controller->UnregisterCharacter(Character));
    EXPECT_EQ(Controller->GetGrids().Num(), 5);
}
}
