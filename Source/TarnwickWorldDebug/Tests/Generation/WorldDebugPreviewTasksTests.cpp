// The preview tasks of memory release, voxel terrain, level streaming and locations, and a preview
// run through those steps in an editor world as the front end drives it.

#include "DefaultTasks/RZ_RunGarbageCollection_Task.h"
#include "Engine/LevelStreamingDynamic.h"
#include "GameFlow/RZ_GameFlowTasks.h"
#include "Generation/RZ_WorldDebugPreviewTasks.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Logging/LogCapture.h"
#include "PCGPoint.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "TaskSystem/RZ_GenerateVoxelWorld_Task.h"
#include "TaskSystem/RZ_WaitVoxelLandscape_Task.h"
#include "VoxelWorld.h"
#include "WorldDebugGenerationTestSupport.h"

namespace
{
// A streaming level whose state the test sets.
class URZTestStreamingLevel : public ULevelStreamingDynamic
{
    // Pairs with the IMPLEMENT_CLASS line below the anonymous namespace; NewObject needs the class
    // that the two macros set up.
    DECLARE_CLASS(URZTestStreamingLevel, ULevelStreamingDynamic)

public:
    URZTestStreamingLevel() = default;
    // Writes the state directly, so a test can move a level from Loading to visible or failed
    // without any package on disk.
    void SetState(ELevelStreamingState State) { CurrentState = State; }
};

// An object with no content of its own, used only to see through a weak pointer whether a
// collection took it.
class URZTestCollectable : public UObject
{
    DECLARE_CLASS(URZTestCollectable, UObject)

public:
    URZTestCollectable() = default;
};

// Sets a console variable for a scope and puts back the value it had, at the console's priority
// (so that no earlier test's setting outranks it).
class FScopedVariable
{
public:
    // Variable stays null for an unknown name, and then both constructor and destructor do
    // nothing. Tests assert on Variable so that a misspelt name does not pass unnoticed.
    FScopedVariable(const TCHAR* Name, const TCHAR* Value) : Variable(IConsoleManager::Get().FindConsoleVariable(Name))
    {
        if (!Variable) return;
        // The old value has to be read before Set overwrites it; it is kept as text, so one class
        // serves variables of any type.
        Saved = Variable->GetString();
        Variable->Set(Value, ECVF_SetByConsole);
    }
    ~FScopedVariable()
    {
        if (Variable) Variable->Set(*Saved, ECVF_SetByConsole);
    }
    IConsoleVariable* Variable;
    FString Saved;
};
} // namespace
IMPLEMENT_CLASS(URZTestStreamingLevel);
IMPLEMENT_CLASS(URZTestCollectable);

class FWorldDebugPreviewTasksTest : public FWorldDebugGenerationTest
{
protected:
    // A preview task of class T in World (its outer is the world's action provider), created as the
    // front end creates it.
    template <typename T>
    T* MakeTask(UWorld* World, const URZ_Task* Source = nullptr)
    {
        T* Task = NewObject<T>(ActionsOf(World));
        // Configured before OnTaskCreated, the same order as in FPreviewFrontEnd::Prepare. Source
        // is null when a test has no settings to hand over.
        Task->ConfigureFromTask(Source);
        Task->OnTaskCreated();
        Owned.Add(Task);
        return Task;
    }

    // Without a runtime the actor stands for a world that was never generated; with one, for a
    // world whose state a preview has to give back.
    AVoxelWorld* AddVoxelWorld(UWorld* World, bool bWithRuntime)
    {
        AVoxelWorld* VoxelWorld = World->SpawnActor<AVoxelWorld>();
        if (bWithRuntime) VoxelWorld->CreateRuntime();
        return VoxelWorld;
    }

    // Runs a fixed 64 frames of 0.1 seconds, 6.4 simulated seconds, instead of polling for an end.
    // A world that needs longer shows up as a failure in the expectation that follows the call.
    static void SettleVoxelWorlds(const TArray<AVoxelWorld*>& Worlds)
    {
        for (int32 Frame = 0; Frame < 64; ++Frame)
        {
            for (AVoxelWorld* VoxelWorld : Worlds) VoxelWorld->Tick(0.1f);
        }
    }

    // A location of a single-level type placed in the game world, with a generation level the test
    // controls.
    URZ_Location* AddLocation(bool bPending, ELevelStreamingState State = ELevelStreamingState::Loading)
    {
        URZ_LocationsWorldSubsystem* Locations = URZ_LocationsWorldSubsystem::Get(GameWorld);
        URZ_LocationPrimaryDataAsset* Type = NewObject<URZ_LocationPrimaryDataAsset>(GameWorld);
        Type->Level = TSoftObjectPtr<UWorld>(FSoftObjectPath(TEXT("/Game/Locations/PreviewCamp.PreviewCamp")));
        FPCGPoint Point;
        Point.Transform = FTransform(FVector(1200.0, -300.0, 0.0));
        // The location is registered first and its StreamingDynamic is replaced afterwards, so the
        // waits read the state of the test's level.
        URZ_Location* Location = Locations->RegisterLocation(Type, Point);
        URZTestStreamingLevel* Level = NewObject<URZTestStreamingLevel>(GameWorld);
        Level->SetShouldBeLoaded(true);
        Level->SetShouldBeVisible(true);
        Level->SetState(State);
        Location->StreamingDynamic = Level;
        // Only pending locations enter the subsystem's loading list. Passing false gives a
        // location that is registered but not listed there.
        if (bPending) Locations->LoadingGenerationLocations.Add(Location);
        return Location;
    }

    TArray<TObjectPtr<URZ_WorldDebugPreviewTask>> Owned;
};

// ---- Memory release

TEST_F(FWorldDebugPreviewTasksTest, TheMemoryReleaseCollectsGarbageAndFinishes)
{
    URZ_RunGarbageCollection_Task* Source = NewObject<URZ_RunGarbageCollection_Task>();
    Source->PerformFullPurge = true;
    Source->OptionalTaskName = TEXT("Release memory");
    URZ_WorldDebugPreviewGC* Task = MakeTask<URZ_WorldDebugPreviewGC>(EditorWorld, Source);
    EXPECT_TRUE(Task->bPerformFullPurge);
    EXPECT_EQ(Task->GetTaskName(), FName(TEXT("Release memory")));
    // The task starts the very collection that could destroy it, so it is rooted until the last
    // check on it.
    Task->AddToRoot();
    // The weak pointer does not keep the object alive, so it turns invalid once the collection
    // takes the object.
    const TWeakObjectPtr<URZTestCollectable> Loose = NewObject<URZTestCollectable>();
    int32 Finishes = 0;
    Task->OnTaskFinishedDelegate.BindLambda([&Finishes](URZ_Task*) { ++Finishes; });
    Task->OnStartTask();
    EXPECT_FALSE(Loose.IsValid()) << "an object nothing references is collected";
    // Both flags are set by the time OnStartTask returns, so this step needs no tick.
    EXPECT_TRUE(Task->bStarted && Task->bFinished);
    EXPECT_EQ(Finishes, 1);
    // Calls the finish path directly a second time; the count staying at 1 shows that the delegate
    // does not fire again. In a run, a second firing would start one task too many.
    Task->FinishOnce();
    EXPECT_EQ(Finishes, 1) << "a task ends once";
    Task->RemoveFromRoot();
}

// ---- Voxel worlds

TEST_F(FWorldDebugPreviewTasksTest, WithoutVoxelWorldsTheGenerationWarnsOnceAndHasNothingToUndo)
{
    // Has to exist before OnStartTask, or the warning would be logged with nobody listening.
    FLogCapture Log;
    URZ_WorldDebugPreviewGenerateVoxel* Task = MakeTask<URZ_WorldDebugPreviewGenerateVoxel>(EditorWorld);
    Task->OnStartTask();
    EXPECT_TRUE(Task->bFinished);
    EXPECT_TRUE(Task->ErrorText.IsEmpty());
    const TArray<FCapturedLogMessage> Messages = Log.GetMessages(TEXT("LogRZ_WorldDebugPreviewVoxel"));
    ASSERT_EQ(Messages.Num(), 1);
    EXPECT_EQ(Messages[0].Verbosity, ELogVerbosity::Warning);
    EXPECT_EQ(Messages[0].Message, TEXT("URZ_WorldDebugPreviewGenerateVoxel::OnStartTask: No VoxelWorld found in the current world."));
    const FRZ_WorldDebugPreviewProgress Progress = Task->GetProgress();
    // The counts are not negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(Progress.Completed + Progress.InProgress + Progress.Retained, 0);
    EXPECT_TRUE(Task->Settle());
    EXPECT_TRUE(Task->CleanupStep());
}

TEST_F(FWorldDebugPreviewTasksTest, TheVoxelGenerationRecreatesRuntimesAndItsCleanupGivesThePreviousStateBack)
{
    // The two worlds cover both earlier states: Fresh has no runtime to return to, Running has a
    // settled one.
    AVoxelWorld* Fresh = AddVoxelWorld(EditorWorld, false);
    AVoxelWorld* Running = AddVoxelWorld(EditorWorld, true);
    SettleVoxelWorlds({Running});
    // Holding the pointer keeps the old runtime alive, so a new one cannot be placed at the same
    // address and the later inequality is conclusive.
    const TSharedPtr<FVoxelRuntime> Before = Running->GetRuntime();
    URZ_WorldDebugPreviewGenerateVoxel* Task = MakeTask<URZ_WorldDebugPreviewGenerateVoxel>(EditorWorld);
    // The worlds are already collected when the task is created, before OnStartTask.
    ASSERT_EQ(Task->Worlds.Num(), 2);
    EXPECT_TRUE(Task->Settle()) << "nothing was recreated yet";

    Task->OnStartTask();
    EXPECT_TRUE(Task->bFinished);
    EXPECT_TRUE(Fresh->IsRuntimeCreated());
    EXPECT_TRUE(Running->IsRuntimeCreated());
    EXPECT_NE(Running->GetRuntime(), Before) << "every world regenerates from scratch";
    FRZ_WorldDebugPreviewProgress Progress = Task->GetProgress();
    // Both worlds were regenerated, so 2 are completed, and both new runtimes are still building,
    // so 2 are in progress as well. Only Running had a runtime before, hence 1 retained. The three
    // counts overlap and do not add up to the number of worlds.
    EXPECT_EQ(Progress.Completed, 2);
    EXPECT_EQ(Progress.Retained, 1);
    EXPECT_EQ(Progress.InProgress, 2);
    EXPECT_FALSE(Task->Settle());
    SettleVoxelWorlds({Fresh, Running});
    EXPECT_TRUE(Task->Settle());
    EXPECT_EQ(Task->GetProgress().InProgress, 0);

    const TSharedPtr<FVoxelRuntime> Generated = Running->GetRuntime();
    // The first call already does the swap: Fresh loses its runtime and Running gets another one.
    // The result stays false until that runtime has built its state, so callers must keep calling
    // while the world ticks.
    EXPECT_FALSE(Task->CleanupStep()) << "the restored runtime still builds its state";
    EXPECT_FALSE(Fresh->IsRuntimeCreated()) << "a world without a runtime before stays without one";
    EXPECT_TRUE(Running->IsRuntimeCreated());
    EXPECT_NE(Running->GetRuntime(), Generated);
    // No world ticked since the last call, so the answer cannot have changed; polling alone does
    // not move the cleanup forward.
    EXPECT_FALSE(Task->CleanupStep());
    SettleVoxelWorlds({Running});
    EXPECT_TRUE(Task->CleanupStep());
    // Kept to show that the extra cleanup below does not recreate the runtime once more.
    const TSharedPtr<FVoxelRuntime> Restored = Running->GetRuntime();
    EXPECT_TRUE(Task->CleanupStep()) << "a second cleanup is a no-op";
    EXPECT_EQ(Running->GetRuntime(), Restored);
    EXPECT_TRUE(Task->PreviousRuntimes.IsEmpty());
    Progress = Task->GetProgress();
    EXPECT_EQ(Progress.Completed + Progress.InProgress + Progress.Retained, 0);
}

TEST_F(FWorldDebugPreviewTasksTest, TheTerrainWaitFinishesOnceNoWorldBuildsANewState)
{
    URZ_WorldDebugPreviewWaitVoxel* Empty = MakeTask<URZ_WorldDebugPreviewWaitVoxel>(EditorWorld);
    // Checked before a voxel world is added: with no world to wait for, the wait counts as
    // settled.
    EXPECT_TRUE(Empty->Settle());
    AVoxelWorld* VoxelWorld = AddVoxelWorld(EditorWorld, true);
    URZ_WorldDebugPreviewWaitVoxel* Task = MakeTask<URZ_WorldDebugPreviewWaitVoxel>(EditorWorld);
    Task->OnStartTask();
    // The new runtime has not been ticked yet, so this tick finds it still building and the task
    // must stay open.
    Task->TickTask();
    EXPECT_FALSE(Task->bFinished);
    SettleVoxelWorlds({VoxelWorld});
    Task->TickTask();
    EXPECT_TRUE(Task->bFinished);
}

// ---- Level streaming

TEST_F(FWorldDebugPreviewTasksTest, TheStreamingWaitFinishesWhenNothingStreamsAndFailsOnAFailedLevel)
{
    URZ_WorldDebugPreviewWaitStreaming* Idle = MakeTask<URZ_WorldDebugPreviewWaitStreaming>(EditorWorld);
    Idle->OnStartTask();
    Idle->TickTask();
    EXPECT_TRUE(Idle->bFinished);
    EXPECT_TRUE(Idle->ErrorText.IsEmpty());

    URZTestStreamingLevel* Level = NewObject<URZTestStreamingLevel>(EditorWorld);
    // The name comes back in the error text below, which tells a maintainer which level failed.
    Level->WorldAssetPackageName = TEXT("/Game/Maps/PreviewMissing");
    Level->SetShouldBeLoaded(true);
    Level->SetState(ELevelStreamingState::Loading);
    EditorWorld->AddStreamingLevel(Level);
    URZ_WorldDebugPreviewWaitStreaming* Task = MakeTask<URZ_WorldDebugPreviewWaitStreaming>(EditorWorld);
    Task->OnStartTask();
    // The level fails only after the wait has started, so it is TickTask that has to notice the
    // failure and finish with an error.
    Level->SetState(ELevelStreamingState::FailedToLoad);
    Task->TickTask();
    EXPECT_TRUE(Task->bFinished);
    EXPECT_EQ(Task->ErrorText.ToString(), TEXT("Level failed to load: /Game/Maps/PreviewMissing"));
    // Takes the failed level out again before TearDown destroys the world.
    EditorWorld->RemoveStreamingLevel(Level);
}

// ---- Locations

TEST_F(FWorldDebugPreviewTasksTest, TheLocationsWaitFollowsItsModeAndTimeout)
{
    ASSERT_NE(URZ_LocationsWorldSubsystem::Get(GameWorld), nullptr);
    // This location stays pending with its level at Loading through the mode check and both
    // timeout cases; only the last part of the test lets it load.
    URZ_Location* Location = AddLocation(true);
    {
        // In mode 1 the wait ends in OnStartTask and tracks nothing, although one location is
        // pending. The scope puts the mode back for the cases below.
        FScopedVariable Mode(TEXT("tw.Tasks.WaitForLocations.Mode"), TEXT("1"));
        ASSERT_NE(Mode.Variable, nullptr);
        URZ_WorldDebugPreviewWaitLocations* Task = MakeTask<URZ_WorldDebugPreviewWaitLocations>(GameWorld);
        Task->OnStartTask();
        EXPECT_TRUE(Task->bFinished);
        EXPECT_TRUE(Task->TrackedLocations.IsEmpty());
        EXPECT_EQ(Task->GetStatusText().ToString(), TEXT("Waiting for 0 location generation levels"));
    }
    struct FCase
    {
        const TCHAR* Timeout;
        bool bFails;
    };
    // A timeout of 0 means no limit, so even a wait of 100000 seconds goes on. With 300 the same
    // wait is over the limit and fails.
    for (const FCase& Case : {FCase{TEXT("0"), false}, FCase{TEXT("300"), true}})
    {
        SCOPED_TRACE(Case.Timeout);
        FScopedVariable Timeout(TEXT("tw.Tasks.WaitForLocations.TimeoutSeconds"), Case.Timeout);
        ASSERT_NE(Timeout.Variable, nullptr);
        URZ_WorldDebugPreviewWaitLocations* Task = MakeTask<URZ_WorldDebugPreviewWaitLocations>(GameWorld);
        Task->OnStartTask();
        EXPECT_FALSE(Task->bFinished);
        EXPECT_EQ(Task->PendingCount, 1);
        EXPECT_EQ(Task->TrackedLocations.Num(), 1);
        EXPECT_EQ(Task->GetStatusText().ToString(), TEXT("Waiting for 1 location generation levels"));
        // The wait began long ago.
        Task->StartTime = FPlatformTime::Seconds() - 100000.0;
        Task->TickTask();
        // The level is still loading, so the timeout is the only thing that can finish the task
        // here.
        EXPECT_EQ(Task->bFinished, Case.bFails);
        EXPECT_EQ(Task->ErrorText.ToString(), Case.bFails ? FString(TEXT("Timed out waiting for 1 location generation levels")) : FString());
    }
    URZ_WorldDebugPreviewWaitLocations* Task = MakeTask<URZ_WorldDebugPreviewWaitLocations>(GameWorld);
    Task->OnStartTask();
    // The cast holds because AddLocation always stores a URZTestStreamingLevel in
    // StreamingDynamic.
    static_cast<URZTestStreamingLevel*>(Location->StreamingDynamic.Get())->SetState(ELevelStreamingState::LoadedVisible);
    Task->TickTask();
    EXPECT_TRUE(Task->bFinished);
    EXPECT_TRUE(Task->ErrorText.IsEmpty());
    EXPECT_EQ(Task->PendingCount, 0);
}

TEST_F(FWorldDebugPreviewTasksTest, TheLocationsWaitHoldsItsPinsUntilReleasedOnce)
{
    // Not in the loading list and already visible, so the wait has nothing to hold it up and only
    // the pinning is under test.
    URZ_Location* Legacy = AddLocation(false, ELevelStreamingState::LoadedVisible);
    URZ_WaitForLocations_Task* Source = NewObject<URZ_WaitForLocations_Task>();
    Source->PinLegacyLocations = true;
    URZ_WorldDebugPreviewWaitLocations* Task = MakeTask<URZ_WorldDebugPreviewWaitLocations>(GameWorld, Source);
    EXPECT_TRUE(Task->bPinLegacyLocations);

    // Released before it started: nothing pinned, and the task stays inert.
    Task->Release();
    Task->TickTask();
    EXPECT_FALSE(Task->bFinished);
    EXPECT_FALSE(Legacy->IsPinned());

    Task->OnStartTask();
    // Pinning happens at the start of the wait, not when it finishes.
    EXPECT_TRUE(Legacy->IsPinned());
    ASSERT_EQ(Task->PinnedLocations.Num(), 1);
    EXPECT_EQ(Task->GetProgress().Retained, 1);
    Task->TickTask();
    EXPECT_TRUE(Task->bFinished);
    EXPECT_TRUE(Legacy->IsPinned()) << "the pins outlive the wait";

    // Cleanup unpins the location and also clears StartTime, which returns the task to its state
    // before the start.
    EXPECT_TRUE(Task->CleanupStep());
    EXPECT_FALSE(Legacy->IsPinned());
    EXPECT_EQ(Task->GetProgress().Retained, 0);
    EXPECT_FALSE(Task->StartTime.IsSet());
    // Pinned again by someone else: a second release gives back nothing.
    Legacy->bPinned = true;
    // Release goes by what the task itself still holds, not by the flag on the location, so a pin
    // set by another owner survives.
    Task->Release();
    EXPECT_TRUE(Legacy->IsPinned());
}

TEST_F(FWorldDebugPreviewTasksTest, ATrackedLocationWithoutAGenerationLevelFailsTheWait)
{
    URZ_Location* Location = AddLocation(false, ELevelStreamingState::LoadedVisible);
    URZ_WorldDebugPreviewWaitLocations* Task = MakeTask<URZ_WorldDebugPreviewWaitLocations>(GameWorld);
    Task->OnStartTask();
    // The location is tracked although it was not in the loading list, so a failure of its level
    // still reaches the wait.
    ASSERT_EQ(Task->TrackedLocations.Num(), 1);
    static_cast<URZTestStreamingLevel*>(Location->StreamingDynamic.Get())->SetState(ELevelStreamingState::FailedToLoad);
    Task->TickTask();
    EXPECT_TRUE(Task->bFinished);
    EXPECT_EQ(Task->ErrorText.ToString(), TEXT("Location generation level failed to load: ") + Location->GetLocationName());
}

// ---- A preview run in an editor world

TEST_F(FWorldDebugPreviewTasksTest, APreviewRunGoesThroughItsStepsAndCleansUp)
{
    AVoxelWorld* VoxelWorld = AddVoxelWorld(EditorWorld, true);
    // Settled before the run, so that the terrain step finds a finished runtime to put aside; this
    // is the 1 retained that is checked later.
    SettleVoxelWorlds({VoxelWorld});
    URZ_WorldDebugGeneration* Controller = ControllerOf(EditorWorld);
    ASSERT_NE(Controller, nullptr);
    EXPECT_EQ(Controller->GetStatus().State, ERZ_WorldDebugGenerationState::Ready);

    // Returns the task as its base type, so templates of different classes fit into one array
    // initializer.
    const auto Named = [](URZ_Task* Task, const TCHAR* Name) {
        Task->OptionalTaskName = Name;
        return Task;
    };
    const TArray<URZ_Task*> Templates = {
        Named(NewObject<URZ_RunGarbageCollection_Task>(), TEXT("Release memory")),
        Named(NewObject<URZ_GenerateVoxelWorld_Task>(), TEXT("Generate terrain")),
        Named(NewObject<URZ_WaitVoxelLandscape_Task>(), TEXT("Wait terrain")),
        Named(NewObject<URZ_WaitForLevelStreaming_Task>(), TEXT("Wait streaming")),
        Named(NewObject<URZ_WaitForLocations_Task>(), TEXT("Wait locations")),
    };
    // The first step collects garbage while the templates are held only by a local array the
    // collector does not know, so they stay rooted until the end of the test.
    for (URZ_Task* Template : Templates) Template->AddToRoot();
    FPreviewFrontEnd FrontEnd(*Controller);
    URZ_ManualTasksRun& Run = FrontEnd.Prepare(Templates);
    ASSERT_EQ(Run.Tasks.Num(), 5);
    FRZ_WorldDebugGenerationStatus Status = Controller->GetStatus();
    EXPECT_EQ(Status.State, ERZ_WorldDebugGenerationState::Preparing);
    EXPECT_EQ(Status.Label.ToString(), TEXT("Preparing generation stages"));
    ASSERT_EQ(Status.Steps.Num(), 5);
    // The row takes its label from the step registry, while the status line further down shows the
    // template's own name, "Wait terrain".
    EXPECT_EQ(Status.Steps[2].Label.ToString(), TEXT("Wait for terrain"));
    EXPECT_TRUE(Status.Steps[0].bPending);

    // Memory release and terrain generation finish as they start; the terrain wait holds.
    FrontEnd.Start();
    // Read after Start, when the terrain step has already replaced the runtime. This is therefore
    // the generated one, and the last comparison shows that cleanup took it away again.
    const TSharedPtr<FVoxelRuntime> Before = VoxelWorld->GetRuntime();
    TArray<FString> Labels = {FrontEnd.Label()};
    // The frame limit keeps a stuck step from hanging the test; the label comparison then shows
    // how far the run came.
    for (int32 Frame = 0; Frame < 64 && Run.bRunning; ++Frame)
    {
        // The world ticks before the front end, so the terrain wait sees the progress of the same
        // frame.
        VoxelWorld->Tick(0.1f);
        FrontEnd.Tick();
        // Only changes are recorded, so the list shows the order of the steps without depending on
        // how many frames each one took.
        if (Labels.Last() != FrontEnd.Label()) Labels.Add(FrontEnd.Label());
    }
    // Starts at 3/5 because steps 1 and 2 had finished before the first label was read.
    EXPECT_EQ(FString::Join(Labels, TEXT(" | ")), TEXT("3/5 - Wait terrain | 4/5 - Wait streaming | 5/5 - Wait locations - Waiting for 0 location generation levels | Generated"));
    Status = Controller->GetStatus();
    EXPECT_EQ(Status.State, ERZ_WorldDebugGenerationState::Completed);
    EXPECT_TRUE(Status.bCanCleanup);
    // A completed run blocks the next one until its results are cleaned up, as the detail text
    // tells the user.
    EXPECT_FALSE(Status.bCanGenerate);
    EXPECT_TRUE(Status.Detail.ToString().Contains(TEXT("\nCleanup World before generating again.")));
    for (const FRZ_WorldDebugGenerationStepRow& Row : Status.Steps) EXPECT_TRUE(Row.bStarted && Row.bFinished && !Row.bPending);
    EXPECT_EQ(Status.Steps[1].Completed, 1) << "the regenerated world";
    EXPECT_EQ(Status.Steps[1].Retained, 1);

    // Cleanup, last task first, while the front end counts down.
    Run.bRunning = Run.bCleaningUp = true;
    // Counts the tasks still to clean, so the current one sits at CleanupIndex - 1. With 5 tasks,
    // index 5 is shown as 1/5 and index 1 as 5/5.
    Run.CleanupIndex = Run.Tasks.Num();
    Labels = {FrontEnd.Label()};
    EXPECT_EQ(Controller->GetStatus().State, ERZ_WorldDebugGenerationState::CleaningUp);
    for (int32 Frame = 0; Frame < 64 && Run.CleanupIndex > 0; ++Frame)
    {
        // The index moves only when a step reports that it is done. Otherwise the world gets a
        // frame, which the terrain step needs because the restored runtime has to build before its
        // cleanup returns true.
        if (Run.Tasks[Run.CleanupIndex - 1]->CleanupStep()) --Run.CleanupIndex;
        else VoxelWorld->Tick(0.1f);
        if (Labels.Last() != FrontEnd.Label()) Labels.Add(FrontEnd.Label());
    }
    // The closing 6/5 belongs to index 0, when no task is left but the cleaning flag is still set.
    EXPECT_EQ(FString::Join(Labels, TEXT(" | ")), TEXT("Cleanup 1/5 - Wait locations | Cleanup 2/5 - Wait streaming | Cleanup 3/5 - Wait terrain | "
                                                       "Cleanup 4/5 - Generate terrain | Cleanup 5/5 - Release memory | Cleanup 6/5 - Finishing"));
    EXPECT_TRUE(VoxelWorld->IsRuntimeCreated());
    EXPECT_NE(VoxelWorld->GetRuntime(), Before) << "the world has its own runtime back";
    // The controller reads these flags from the run, so clearing them, bHasResults included, is
    // what brings it to Idle and allows a new run.
    Run.bRunning = Run.bCleaningUp = Run.bHasResults = false;
    Run.StatusText = FText::FromString(TEXT("Cleaned up"));
    Status = Controller->GetStatus();
    EXPECT_EQ(Status.State, ERZ_WorldDebugGenerationState::Idle);
    EXPECT_EQ(Status.Label.ToString(), TEXT("Cleaned up"));
    EXPECT_TRUE(Status.bCanGenerate);
    for (URZ_Task* Template : Templates) Template->RemoveFromRoot();
}
