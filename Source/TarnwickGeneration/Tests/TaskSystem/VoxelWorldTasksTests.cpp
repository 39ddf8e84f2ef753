/*
 * Checks the tasks that rebuild voxel worlds, wait for the voxel landscape and switch world
 * rendering. Most tests judge progress by whether the list's record is still registered with the
 * runner. Tasks with nothing to wait for finish inside Run, while a wait is polled on later
 * frames, so tests look at the handle both before and after stepping. The rendering tasks find
 * their flag through a global function that a test binds and that has to be cleared again.
 */
#include "Engine/GameInstance.h"
#include "Logging/LogCapture.h"
#include "RZ_TasksCollection.h"
#include "TaskSystem/RZ_GenerateVoxelWorld_Task.h"
#include "TaskSystem/RZ_WaitVoxelLandscape_Task.h"
#include "TaskSystem/RZ_WorldRenderingTasks.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// The tests use three modes: with 0 a wait waits, with 1 only the last wait of a list does, and
// with 2 none does unless ForceWait is set.
const TCHAR* const ModeVariable = TEXT("tw.Tasks.WaitVoxelLandscape.Mode");

class FVoxelWorldTasks : public FWorldGenerationFixture
{
protected:
    void TearDown() override
    {
        // The bound function holds the address of this fixture, so it must be gone before the
        // fixture is.
        RZ_WorldRendering::FindDisableWorldRenderingFlag = nullptr;
        FWorldGenerationFixture::TearDown();
    }

    FRZ_TaskHandle Run(const TArray<URZ_Task*>& Templates)
    {
        return Tasks->RunTasks(FName(TEXT("VoxelTasks")), Templates, FRZ_OnTasksFinished());
    }

    // Only builds the template; nothing waits until it is handed to Run.
    URZ_WaitVoxelLandscape_Task* Wait(bool bForce = false)
    {
        URZ_WaitVoxelLandscape_Task* Task = MakeTemplate<URZ_WaitVoxelLandscape_Task>();
        Task->ForceWait = bForce;
        return Task;
    }

    // The task of the list that is running now (null when the list is done).
    URZ_Task* Current(FRZ_TaskHandle Handle) const
    {
        const FRZ_TasksRecord* Record = Tasks->RegisteredTasks.Find(Handle);
        return Record ? Record->GetCurrentTask() : nullptr;
    }

    void BindRenderingFlag()
    {
        // The tasks write through the returned pointer, so their effect shows directly in
        // bRenderingDisabled.
        RZ_WorldRendering::FindDisableWorldRenderingFlag = [this](UGameInstance&) { return &bRenderingDisabled; };
    }

    bool bRenderingDisabled = false;
};
}

TEST_F(FVoxelWorldTasks, TasksCarryTheirDefaultNames)
{
    EXPECT_EQ(MakeTemplate<URZ_GenerateVoxelWorld_Task>()->GetTaskName(), FName(TEXT("Generate Voxel World")));
    EXPECT_EQ(Wait()->GetTaskName(), FName(TEXT("Wait For Voxel Landscape")));
    EXPECT_EQ(MakeTemplate<URZ_DisableWorldRendering_Task>()->GetTaskName(), FName(TEXT("Disable World Rendering")));
    EXPECT_EQ(MakeTemplate<URZ_EnableWorldRendering_Task>()->GetTaskName(), FName(TEXT("Enable World Rendering")));
}

TEST_F(FVoxelWorldTasks, GenerateRebuildsEveryVoxelWorldWithTheSeedNowCurrent)
{
    AVoxelWorld* First = SpawnVoxelWorld(11);
    AVoxelWorld* Second = SpawnVoxelWorld(12);
    FramesUntilIdle();
    ASSERT_EQ(First->GetRuntimeSeed(), 11);
    // Setting Seed alone leaves the runtime seed at 11; the new value takes effect with the
    // rebuild. Each world gets its own number, so a task that rebuilt only one of them would be
    // noticed.
    First->Seed = 21;
    Second->Seed = 22;

    const FRZ_TaskHandle Handle = Run({MakeTemplate<URZ_GenerateVoxelWorld_Task>()});

    // No frame has run: the task starts the rebuild and finishes without waiting for it, which is
    // why the first world is still processing below.
    EXPECT_TRUE(Tasks->AreTasksCompleted(Handle));
    EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle));
    EXPECT_EQ(First->GetRuntimeSeed(), 21);
    EXPECT_EQ(Second->GetRuntimeSeed(), 22);
    EXPECT_TRUE(First->IsProcessingNewState());
}

TEST_F(FVoxelWorldTasks, GenerateWithoutVoxelWorldWarnsAndFinishes)
{
    FLogCapture Capture;
    const FRZ_TaskHandle Handle = Run({MakeTemplate<URZ_GenerateVoxelWorld_Task>()});
    EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle));
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Warning,
                                 TEXT("URZ_GenerateVoxelWorld_Task::OnStartTask: No VoxelWorld found in the current world.")));
}

TEST_F(FVoxelWorldTasks, WaitFinishesOnTheFirstPollAfterTheNewStateIsBuilt)
{
    SetCVar(ModeVariable, TEXT("0"));
    AVoxelWorld* VoxelWorld = SpawnVoxelWorld(5);
    // Makes sure there is something to wait for; otherwise the wait could end on its first poll.
    ASSERT_TRUE(VoxelWorld->IsProcessingNewState());

    const FRZ_TaskHandle Handle = Run({Wait()});
    int32 FramesWaited = 0;
    // The cap of 60 frames turns a wait that never ends into a failed check instead of a hang.
    while (Tasks->RegisteredTasks.Contains(Handle) && FramesWaited < 60)
    {
        // Demands processing only before the first frame; after that the state may be finished at
        // any time.
        EXPECT_TRUE(VoxelWorld->IsProcessingNewState() || FramesWaited > 0) << FramesWaited;
        Frame();
        ++FramesWaited;
    }
    EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle));
    EXPECT_FALSE(VoxelWorld->IsProcessingNewState());
    // More than one frame shows that the wait really held, since a wait with nothing to do needs
    // exactly one.
    EXPECT_GT(FramesWaited, 1);
}

TEST_F(FVoxelWorldTasks, WaitWithNothingProcessingFinishesOnItsFirstPoll)
{
    const FRZ_TaskHandle Handle = Run({Wait()});
    EXPECT_TRUE(Tasks->RegisteredTasks.Contains(Handle)) << "the wait polls on the next frame";
    Frame();
    EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle));
}

TEST_F(FVoxelWorldTasks, NeverWaitModeSkipsAndSaysWhetherAVoxelWorldIsStillProcessing)
{
    SetCVar(ModeVariable, TEXT("2"));
    SpawnVoxelWorld(5);
    FLogCapture Capture;
    const FRZ_TaskHandle Handle = Run({Wait()});
    // A skipped wait ends inside Run, without the one frame that a poll would need.
    EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle));
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Log,
                                 TEXT("Wait For Voxel Landscape skipped (tw.Tasks.WaitVoxelLandscape.Mode=2); a voxel world is still processing a new state.")));

    // Once the world is idle, the same skip must report the opposite state. Clearing the capture
    // keeps the first message out of the second check.
    FramesUntilIdle();
    Capture.Clear();
    Run({Wait()});
    EXPECT_TRUE(Capture.Contains(TEXT("a voxel world is not processing a new state.")));
}

TEST_F(FVoxelWorldTasks, ForceWaitWaitsWhateverTheMode)
{
    SetCVar(ModeVariable, TEXT("2"));
    SpawnVoxelWorld(5);
    // In mode 2 a plain wait would already be gone at this point; the force flag overrides the
    // mode.
    const FRZ_TaskHandle Handle = Run({Wait(true)});
    EXPECT_TRUE(Tasks->RegisteredTasks.Contains(Handle));
    FramesUntilIdle();
    // Idle means that the voxel world is done, not that the wait has noticed; this extra frame
    // gives it one more poll.
    Frame();
    EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle));
}

TEST_F(FVoxelWorldTasks, OnlyTheLastWaitOfItsListWaitsInModeOne)
{
    SetCVar(ModeVariable, TEXT("1"));
    SpawnVoxelWorld(5);
    FLogCapture Capture;
    const FRZ_TaskHandle Handle = Run({Wait(), MakeTemplate<URZ_GenerateVoxelWorld_Task>(), Wait()});

    // The first wait sees the later one and passes; the generate task runs; the last one waits.
    EXPECT_EQ(Capture.Count(TEXT("Wait For Voxel Landscape skipped (tw.Tasks.WaitVoxelLandscape.Mode=1)")), 1);
    ASSERT_TRUE(Tasks->RegisteredTasks.Contains(Handle));
    // Index 2 is the third task: the first wait and the generate task both finished inside Run.
    EXPECT_EQ(Tasks->RegisteredTasks.Find(Handle)->CurrentTaskIndex, 2);
    FramesUntilIdle();
    Frame();
    EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle));
}

TEST_F(FVoxelWorldTasks, ALoneWaitInModeOneWaitsAndSoDoesOneRunFromACollection)
{
    SetCVar(ModeVariable, TEXT("1"));
    SpawnVoxelWorld(5);
    // A wait that is alone in its list is also the last one, so mode 1 makes it wait.
    const FRZ_TaskHandle Lone = Run({Wait()});
    EXPECT_TRUE(Tasks->RegisteredTasks.Contains(Lone));

    URZ_TasksCollection* Collection = MakeTemplate<URZ_TasksCollection>();
    URZ_WaitVoxelLandscape_Task* Early = Keep(NewObject<URZ_WaitVoxelLandscape_Task>(Collection));
    URZ_WaitVoxelLandscape_Task* Last = Keep(NewObject<URZ_WaitVoxelLandscape_Task>(Collection));
    Collection->Tasks = {Early, Last};
    const FRZ_TaskHandle FromCollection = Tasks->RunTasks(Collection, FRZ_OnTasksFinished());
    ASSERT_TRUE(Tasks->RegisteredTasks.Contains(FromCollection));
    // Early at index 0 sees Last behind it and passes at once, so the record already stands at
    // index 1 before any frame runs.
    EXPECT_EQ(Tasks->RegisteredTasks.Find(FromCollection)->CurrentTaskIndex, 1) << "the early wait passed";
}

TEST_F(FVoxelWorldTasks, WaitsPassAtOnceWhileNewStatesAreHeld)
{
    SpawnVoxelWorld(5);
    // Set after the spawn, so the voxel world exists when the list is made. Even a forced wait
    // lets go on its next poll while states are held.
    SetCVar(TEXT("voxel.HoldNewStates"), TEXT("1"));
    const FRZ_TaskHandle Handle = Run({Wait(true)});
    Frame();
    EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle));
}

TEST_F(FVoxelWorldTasks, VoxelWorldsSpawnedAfterTheListWasMadeAreNotWaitedFor)
{
    const FRZ_TaskHandle Handle = Run({MakeTemplate<URZ_DisableWorldRendering_Task>(), Wait()});
    // The wait was created with the list, before this voxel world existed.
    SpawnVoxelWorld(5);
    // One poll ends the wait even though a voxel world was spawned just before it.
    Frame();
    EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle));
}

TEST_F(FVoxelWorldTasks, DisableTwiceKeepsRenderingOffAndEnableWithNothingProcessingTurnsItOnAtOnce)
{
    BindRenderingFlag();
    // The flag is set, not counted: after two disables a single enable is enough to turn rendering
    // on again.
    Run({MakeTemplate<URZ_DisableWorldRendering_Task>(), MakeTemplate<URZ_DisableWorldRendering_Task>()});
    EXPECT_TRUE(bRenderingDisabled);

    FLogCapture Capture;
    const FRZ_TaskHandle Handle = Run({MakeTemplate<URZ_EnableWorldRendering_Task>()});
    EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle));
    EXPECT_FALSE(bRenderingDisabled);
    // The line about the time waited belongs to an enable that had to wait, so it must be absent
    // here.
    EXPECT_FALSE(Capture.Contains(TEXT("voxel landscape ready after")));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
}

TEST_F(FVoxelWorldTasks, EnableWaitsForTheVoxelLandscapeAndSaysHowLongItWaited)
{
    BindRenderingFlag();
    // Set by hand to stand in for an earlier disable task.
    bRenderingDisabled = true;
    SpawnVoxelWorld(5);
    FLogCapture Capture;
    const FRZ_TaskHandle Handle = Run({MakeTemplate<URZ_EnableWorldRendering_Task>()});
    // Two polls with only one message show that the notice is written once and not on each frame.
    Frame();
    Frame();
    EXPECT_TRUE(Tasks->RegisteredTasks.Contains(Handle));
    EXPECT_TRUE(bRenderingDisabled);
    EXPECT_EQ(Capture.Count(TEXT("URZ_EnableWorldRendering_Task::OnStartTask: voxel landscape still processing, waiting before enabling world rendering.")), 1);

    FramesUntilIdle();
    Frame();
    EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle));
    EXPECT_FALSE(bRenderingDisabled);
    // Only the start of the message is compared, because the time that follows it varies.
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Log, TEXT("URZ_EnableWorldRendering_Task::OnStartTask: voxel landscape ready after ")));
}

// Uses plain TEST because the world must have no game instance. Without the fixture, the world,
// the task's lifetime and the flag binding are all handled by hand.
TEST(VoxelWorldTasksWithoutGame, RenderingTasksWarnWithoutAGameInstanceAndFinish)
{
    bool bDisabled = false;
    RZ_WorldRendering::FindDisableWorldRenderingFlag = [&bDisabled](UGameInstance&) { return &bDisabled; };
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("NoGameInstance")));
    ASSERT_NE(World, nullptr);
    World->InitWorld();
    URZ_TasksSubsystem* Tasks = World->GetSubsystem<URZ_TasksSubsystem>();
    ASSERT_NE(Tasks, nullptr);
    URZ_DisableWorldRendering_Task* Task = NewObject<URZ_DisableWorldRendering_Task>();
    // No fixture holds this task, so it is rooted against garbage collection and has to be
    // unrooted again at the end.
    Task->AddToRoot();
    FLogCapture Capture;
    const FRZ_TaskHandle Handle = Tasks->RunTasks(FName(TEXT("Rendering")), {Task}, FRZ_OnTasksFinished());
    EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle));
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Warning, TEXT("World rendering task: game instance is not valid.")));
    // The finder is bound to a real flag, so an unchanged value shows that the task stopped at the
    // missing game instance.
    EXPECT_FALSE(bDisabled);
    Task->RemoveFromRoot();
    World->DestroyWorld(false);
    // The lambda refers to the local bDisabled, which ends with this function, so the binding must
    // not remain.
    RZ_WorldRendering::FindDisableWorldRenderingFlag = nullptr;
}
