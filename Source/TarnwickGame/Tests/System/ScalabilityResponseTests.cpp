/*
 * Runs the game's own instance in a real engine loop and checks what a broadcast of quality levels
 * does to the world. The fixture spawns two voxel worlds, and the tests send a level through
 * Broadcast and read the effect off the actors. One effect is read right after the broadcast, the
 * other needs ticks of the loop.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "Logging/LogCapture.h"
#include "Misc/QueuedThreadPool.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGVolume.h"
#include "System/RZ_ScalabilityResponseSubsystem.h"
#include "RZ_TasksSubsystem.h"
#include "System/TarnwickGameInstance.h"
#include "VoxelWorld.h"

#include <gtest/gtest.h>

// The game's own game instance running a world with voxel terrain and distant scenery.
class FScalabilityResponseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.GameInstanceClass = UTarnwickGameInstance::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        ASSERT_NE(World->GetGameInstance()->GetSubsystem<URZ_ScalabilityResponseSubsystem>(), nullptr);
        for (int32 Index = 0; Index < 2; ++Index)
        {
            // Spawning is deferred because the flag below has to be set before FinishSpawning
            // completes the actor; set afterwards, it could come too late for begin play.
            AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
            VoxelWorld->bCreateRuntimeOnBeginPlay = false;
            VoxelWorld->FinishSpawning(FTransform());
            VoxelWorlds.Add(VoxelWorld);
        }
    }

    void TearDown() override
    {
        // Pool work may still queue tasks for the game thread, so the pool is drained first, then
        // those tasks, and the loop exits last.
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        if (Graph) Graph->RemoveFromRoot();
        Loop.Exit();
    }

    static void Broadcast(int32 GlobalIlluminationQuality)
    {
        FTarnwickQualityLevels Levels;
        Levels.GlobalIlluminationQuality = GlobalIlluminationQuality;
        TarnwickScalability::OnScalabilitySettingsChanged().Broadcast(Levels);
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    TArray<AVoxelWorld*> VoxelWorlds;
    UPCGGraph* Graph = nullptr;
};

TEST_F(FScalabilityResponseTest, LumenFollowsTheGlobalIlluminationQuality)
{
    // The cases switch between off and on, so a handler that reacts only once fails. The limit
    // lies between 1 and 2.
    const std::pair<int32, bool> Cases[] = {{1, false}, {2, true}, {0, false}, {3, true}};
    for (const auto& [Quality, bLumen] : Cases)
    {
        Broadcast(Quality);
        for (const AVoxelWorld* VoxelWorld : VoxelWorlds) EXPECT_EQ(VoxelWorld->bEnableLumen, bLumen) << "quality " << Quality;
    }
}

TEST_F(FScalabilityResponseTest, VistaVolumesGenerateAgainOnTheNextTickAsAOneTaskList)
{
    FString Error;
    Graph = UPCGGraph::LoadFromJson(TEXT(R"({"Nodes": [{"Name": "Grid", "Class": "UPCGCreatePointsGridSettings", "Settings": {"CellSize": 500.0}}], "Edges": []})"),
                                    GetTransientPackage(), FName(TEXT("VistaGraph")), Error);
    ASSERT_NE(Graph, nullptr) << *Error;
    Graph->AddToRoot();
    APCGVolume* Vista = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform());
    Vista->Tags.Add(FName(TEXT("Vista")));
    Vista->GetPCGComponent()->Graph = Graph;
    // Generating on demand keeps spawning from starting a run, so the one counted below comes from
    // the broadcast.
    Vista->GetPCGComponent()->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
    Vista->FinishSpawning(FTransform());

    FLogCapture Capture;
    Broadcast(2);
    EXPECT_FALSE(Capture.Contains(TEXT("Starting Task:"))) << "nothing runs inside the notification";
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Capture.Count(TEXT("Starting Task:")), 1);
    // Bounded at 100 ticks, about 3.3 simulated seconds, so a task that never ends fails the
    // checks below instead of hanging.
    for (int32 Index = 0; Index < 100 && World->GetSubsystem<URZ_TasksSubsystem>()->HasRunningTasks(); ++Index) Loop.Tick(1.0f / 30.0f);
    EXPECT_TRUE(Vista->GetPCGComponent()->IsGenerated());
    EXPECT_TRUE(Capture.ContainsExact(FString::Printf(TEXT("Finished generating PCG Volume '%s'."), *Vista->GetName())));
}
