// Manual PCG generation of the generation preview: the manual source and its hold on the engine's
// runtime scheduling switch, the task that generates the tagged volumes one at a time, and the wait
// for the runtime scheduler. The tests play the preview's front end: they make the source, register
// it and hand it to the tasks.

#include "Async/TaskGraphInterfaces.h"
#include "Engine/World.h"
#include "Generation/RZ_ManualPCGSource.h"
#include "HAL/IConsoleManager.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGSubsystem.h"
#include "PCGVolume.h"
#include "TaskSystem/RZ_GeneratePCG_Task.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
// The variable is looked up afresh on each call. FindConsoleVariable answers null for a name that
// is not registered, and the callers use the result unchecked, so these tests need the PCG switch
// to exist.
IConsoleVariable* RuntimeGeneration()
{
    return IConsoleManager::Get().FindConsoleVariable(TEXT("pcg.RuntimeGeneration.Enable"));
}

// Three nodes: a grid of points, an offset and an attribute.
const TCHAR* const GraphJson = TEXT(R"({
    "Nodes": [
        {"Name": "Grid", "Class": "UPCGCreatePointsGridSettings", "Settings": {"CellSize": 2500, "PointExtent": 25}},
        {"Name": "Offset", "Class": "UPCGTransformPointsSettings", "Settings": {"OffsetMin": {"X": 0, "Y": 0, "Z": 10}, "OffsetMax": {"X": 0, "Y": 0, "Z": 10}}},
        {"Name": "Tag", "Class": "UPCGAddAttributeSettings", "Settings": {"AttributeName": "Height", "Value": 2.5}}
    ],
    "Edges": [
        {"From": "Grid", "FromPin": "Out", "To": "Offset", "ToPin": "In"},
        {"From": "Offset", "To": "Tag"}
    ]
})");
}

// A playing game world with the PCG scheduler, the runtime switch at 1 (set by the console).
class FManualPCGTest : public ::testing::Test
{
protected:
    // Builds the surroundings in dependency order: the switch is at 1 before the world starts to
    // play, the scheduler is asked of the finished world, and the graph gets that world as its
    // outer. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        // Kept as text, so TearDown can put back exactly what was read after a test has changed
        // the frame budget.
        SavedFrameTime = IConsoleManager::Get().FindConsoleVariable(TEXT("pcg.FrameTime"))->GetString();
        // Console priority is used throughout, because a console variable ignores a Set of lower
        // priority than the one that last wrote it.
        RuntimeGeneration()->Set(TEXT("1"), ECVF_SetByConsole);
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ManualPCGMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("ManualPCGMap")));
        World->BeginPlay();
        Scheduler = UPCGSubsystem::GetInstance(World);
        ASSERT_NE(Scheduler, nullptr);
        FString Error;
        Graph = UPCGGraph::LoadFromJson(GraphJson, World, FName(TEXT("PreviewGraph")), Error);
        ASSERT_NE(Graph, nullptr) << *Error;
    }

    // Undoes SetUp, also after a SetUp that stopped halfway, hence the check of World. The
    // collection comes after the world is destroyed, so that the sources, tasks and volumes made
    // inside it can be reclaimed before the next test.
    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        CollectGarbage();
        // Several tests leave the switch at 0 if one of their ASSERTs returns early. Console
        // variables outlive the test, so the value is written here whatever happened before.
        RuntimeGeneration()->Set(TEXT("1"), ECVF_SetByConsole);
        IConsoleManager::Get().FindConsoleVariable(TEXT("pcg.FrameTime"))->Set(*SavedFrameTime, ECVF_SetByConsole);
    }

    // One engine frame of a thirtieth of a second: queued game thread tasks first, then the world.
    // The preview task is not ticked here. Each test ticks it separately and so decides whether
    // the task or the scheduler sees a change first.
    void Frame()
    {
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        World->Tick(LEVELTICK_All, 1.0f / 30.0f);
    }

    // Makes a volume ready for use as a target. It must be called before the preview task is
    // created, since the task looks for its volumes at that moment.
    APCGVolume* SpawnVolume(const TArray<FName>& Tags, EPCGComponentGenerationTrigger Trigger, UPCGGraph* VolumeGraph,
                            const FVector& Location = FVector::ZeroVector)
    {
        // The spawn is deferred so that tags, graph and trigger are in place before the actor
        // finishes construction and its component starts working with them.
        APCGVolume* Volume = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform(Location));
        Volume->BoxExtent = FVector(5000.0, 5000.0, 100.0);
        Volume->Tags = Tags;
        UPCGComponent* Component = Volume->GetPCGComponent();
        Component->Graph = VolumeGraph;
        Component->GenerationTrigger = Trigger;
        Component->GenerationGridSize = 10000;
        Component->RuntimeGenerationRadius = 5000.0f;
        // The same transform as at the deferred spawn, because finishing the spawn is what settles
        // the actor's final placement.
        Volume->FinishSpawning(FTransform(Location));
        return Volume;
    }

    // With bRegister false the scheduler does not learn of the source, so no frame ticks it and
    // its answers depend on its fields alone.
    URZ_ManualPCGSource* MakeSource(bool bRegister = true)
    {
        URZ_ManualPCGSource* Source = NewObject<URZ_ManualPCGSource>(World);
        if (bRegister) Scheduler->RegisterGenSource(Source);
        return Source;
    }

    // The preview task made as the front end makes it: configured from the world-creation task,
    // then created.
    URZ_WorldDebugPreviewPCG* MakePCGTask(const TArray<FName>& Tags, URZ_ManualPCGSource* Source)
    {
        URZ_GeneratePCG_Task* Generate = NewObject<URZ_GeneratePCG_Task>(World);
        Generate->VolumeActorTags = Tags;
        URZ_WorldDebugPreviewPCG* Task = NewObject<URZ_WorldDebugPreviewPCG>(World);
        // The tags have to be copied before OnTaskCreated, which fills Targets from them. In the
        // other order there would be nothing to search for.
        Task->ConfigureFromTask(Generate);
        Task->OnTaskCreated();
        // Set after creation but before the start and the first tick, which is when a missing
        // source matters. Null is a valid argument for tests with on-demand volumes.
        Task->GenerationSource = Source;
        Task->OnStartTask();
        return Task;
    }

    // Ticks task and world until the task finishes (at most Limit frames); answers the frames taken.
    int32 RunUntilFinished(URZ_WorldDebugPreviewTask* Task, int32 Limit = 200)
    {
        int32 Frames = 0;
        while (!Task->bFinished && Frames < Limit)
        {
            Task->TickTask();
            if (Task->bFinished) break;
            Frame();
            ++Frames;
        }
        return Frames;
    }

    FString SavedFrameTime;
    // These are plain pointers that the garbage collector does not see. They are meant to be used
    // between SetUp and TearDown and not beyond.
    UWorld* World = nullptr;
    UPCGSubsystem* Scheduler = nullptr;
    UPCGGraph* Graph = nullptr;
};

// Runs through the four combinations of the two flags. A position needs bActive set and
// bControlsScheduling clear, while a direction needs just bControlsScheduling clear: a released
// source loses its position but still answers a direction.
TEST_F(FManualPCGTest, TheSourceOffersPositionAndDirectionOnlyOutsideTheEditorModeAndWhileActive)
{
    struct FCase
    {
        const char* Name;
        bool bActive;
        bool bControlsScheduling;
        bool bPosition;
        bool bDirection;
    };
    const FCase Cases[] = {
        {"active, scheduled by the engine", true, false, true, true},
        {"released", false, false, false, true},
        {"controls scheduling", true, true, false, false},
        {"released, controls scheduling", false, true, false, false},
    };
    for (const FCase& Case : Cases)
    {
        URZ_ManualPCGSource* Source = MakeSource(false);
        // Three different non-zero numbers, so that neither a default position nor swapped axes
        // could pass for the right answer.
        Source->Position = FVector(10.0, 20.0, 30.0);
        Source->bActive = Case.bActive;
        Source->bControlsScheduling = Case.bControlsScheduling;
        EXPECT_EQ(Source->GetPosition().IsSet(), Case.bPosition) << Case.Name;
        // The value is read just where one is expected, because GetValue on an unset optional is
        // an error in itself.
        if (Case.bPosition)
        {
            EXPECT_EQ(Source->GetPosition().GetValue(), FVector(10.0, 20.0, 30.0)) << Case.Name;
        }
        EXPECT_EQ(Source->GetDirection().IsSet(), Case.bDirection) << Case.Name;
        if (Case.bDirection)
        {
            // The direction was not set anywhere above, so this pins the source's own answer, the
            // positive X axis.
            EXPECT_EQ(Source->GetDirection().GetValue(), FVector(1.0, 0.0, 0.0)) << Case.Name;
        }
        EXPECT_FALSE(Source->GetViewFrustum(true).IsSet()) << Case.Name;
        EXPECT_TRUE(Source->IsLocal()) << Case.Name;
        EXPECT_EQ(Source->GetSourceId(), Source->GetUniqueID()) << Case.Name;
    }

    // The scheduler ticks a registered source every frame while runtime generation is on.
    URZ_ManualPCGSource* Ticked = MakeSource();
    Frame();
    Frame();
    // A new source starts at 0 and gets one tick per frame, so two frames give 2. The waiting
    // tasks below measure their progress with this counter.
    EXPECT_EQ(Ticked->TickCount, 2u);
}

// Follows the switch through pause, resume, second pause and release. The source has to remember
// the value it found: for an initial 1 the sequence is 0, 1, 0, 1, and for an initial 0 it stays 0
// throughout, since resuming writes the saved value and not simply 1.
TEST_F(FManualPCGTest, TheRuntimeSwitchIsPausedResumedAndGivenBackOnRelease)
{
    IConsoleVariable* Variable = RuntimeGeneration();
    struct FCase
    {
        const char* Name;
        const TCHAR* Initial;
        bool bTakeScheduling;
        int32 Paused;
        int32 Resumed;
        int32 AfterRelease;
    };
    const FCase Cases[] = {
        {"on, taken by the editor front end", TEXT("1"), true, 0, 1, 1},
        {"off, taken by the editor front end", TEXT("0"), true, 0, 0, 0},
        {"on, not controlled: never touched", TEXT("1"), false, 1, 1, 1},
    };
    for (const FCase& Case : Cases)
    {
        Variable->Set(Case.Initial, ECVF_SetByConsole);
        URZ_ManualPCGSource* Source = MakeSource();
        // Taken before the first pause, while the switch still holds the initial value that
        // release must bring back.
        if (Case.bTakeScheduling) Source->TakeScheduling();
        Source->SetRuntimeGenerationEnabled(false);
        EXPECT_EQ(Variable->GetInt(), Case.Paused) << Case.Name;
        Source->SetRuntimeGenerationEnabled(true);
        EXPECT_EQ(Variable->GetInt(), Case.Resumed) << Case.Name;
        // The flag records that resuming was asked for, not that the switch is on: in the second
        // case it is true although the switch stays at 0.
        EXPECT_EQ(Source->bSchedulingResumed, Case.bTakeScheduling) << Case.Name;
        // Paused once more so that the value after Release comes from the release itself and not
        // from the resume just before.
        Source->SetRuntimeGenerationEnabled(false);
        EXPECT_EQ(Variable->GetInt(), Case.Paused) << Case.Name;
        EXPECT_EQ(Variable->GetSetBy(), ECVF_SetByConsole) << Case.Name << ": the set-by priority stays";

        Source->Release(World);
        EXPECT_EQ(Variable->GetInt(), Case.AfterRelease) << Case.Name << ": release gives the first value back";
        EXPECT_FALSE(Source->bActive) << Case.Name;
        // The list must be empty, which also shows that no source of an earlier case was left
        // registered.
        EXPECT_TRUE(Scheduler->GetAllGenSourceInterfaces().IsEmpty()) << Case.Name << ": unregistered";
        // Teardown releases twice, and a late task may still ask: nothing is paused again.
        Source->Release(World);
        // After release a pause request must have no effect. Otherwise a late call would leave the
        // switch at 0 with nobody left to restore it.
        Source->SetRuntimeGenerationEnabled(false);
        EXPECT_EQ(Variable->GetInt(), Case.AfterRelease) << Case.Name << ": a second release changes nothing";
    }

    // A source that only touched the switch through the tasks (the field set directly) restores too.
    Variable->Set(TEXT("1"), ECVF_SetByConsole);
    URZ_ManualPCGSource* Direct = MakeSource();
    // Setting the field skips TakeScheduling, so the value to restore has to be saved by the first
    // pause instead: 1 before, 0 while paused, 1 after release.
    Direct->bControlsScheduling = true;
    Direct->SetRuntimeGenerationEnabled(false);
    EXPECT_EQ(Variable->GetInt(), 0);
    Direct->Release(World);
    EXPECT_EQ(Variable->GetInt(), 1);
}

// Five volumes are spawned and two become targets. The others drop out for having no graph, for
// being deactivated and for carrying a tag that was not asked for. The targets keep the order of
// the tags, which is also the order in which they are generated.
TEST_F(FManualPCGTest, TargetsAreTheActiveTaggedVolumesWithAGraphEachTakenOnce)
{
    APCGVolume* Both = SpawnVolume({FName(TEXT("StepA")), FName(TEXT("StepB"))}, EPCGComponentGenerationTrigger::GenerateOnDemand, Graph);
    SpawnVolume({FName(TEXT("StepA"))}, EPCGComponentGenerationTrigger::GenerateOnDemand, nullptr);
    APCGVolume* Off = SpawnVolume({FName(TEXT("StepB"))}, EPCGComponentGenerationTrigger::GenerateOnDemand, Graph);
    // Switched off before the task is created, so the volume is filtered out quietly. Switching it
    // off after that point is a failure instead, as the test of the refused request shows.
    Off->GetPCGComponent()->bActivated = false;
    APCGVolume* OnlyB = SpawnVolume({FName(TEXT("StepB"))}, EPCGComponentGenerationTrigger::GenerateOnDemand, Graph);
    SpawnVolume({FName(TEXT("Other"))}, EPCGComponentGenerationTrigger::GenerateOnDemand, Graph);

    URZ_GeneratePCG_Task* Generate = NewObject<URZ_GeneratePCG_Task>(World);
    Generate->OptionalTaskName = FName(TEXT("Generate Steps"));
    Generate->VolumeActorTags = {FName(TEXT("StepA")), FName(TEXT("StepB"))};
    Generate->ForceGarbageCollectionWhenDone = true;
    URZ_WorldDebugPreviewPCG* Task = NewObject<URZ_WorldDebugPreviewPCG>(World);
    Task->ConfigureFromTask(Generate);
    EXPECT_EQ(Task->GetTaskName(), FName(TEXT("Generate Steps")));
    // The collection flag and the name come from the world-creation task, so the preview behaves
    // and reports like the step it stands in for.
    EXPECT_TRUE(Task->bForceGarbageCollectionWhenDone);
    Task->OnTaskCreated();
    ASSERT_EQ(Task->Targets.Num(), 2);
    EXPECT_EQ(Task->Targets[0].Component.Get(), Both->GetPCGComponent()) << "found under StepA first, not again under StepB";
    EXPECT_EQ(Task->Targets[1].Component.Get(), OnlyB->GetPCGComponent());

    // No volume carries the tags: the first tick finishes.
    URZ_WorldDebugPreviewPCG* Empty = MakePCGTask({FName(TEXT("Nowhere"))}, nullptr);
    EXPECT_TRUE(Empty->Targets.IsEmpty());
    Empty->TickTask();
    // Having nothing to generate counts as success: the task finishes without an error text and
    // without needing a source.
    EXPECT_TRUE(Empty->bFinished);
    EXPECT_TRUE(Empty->ErrorText.IsEmpty());
}

// Walks one on-demand target through request, wait, completion and cleanup. The task trusts the
// component's generated event and not its state, so the test separates the two by clearing the
// signal by hand.
TEST_F(FManualPCGTest, AnOnDemandVolumeFinishesOnItsGeneratedEventWithTheSchedulingPaused)
{
    RuntimeGeneration()->Set(TEXT("1"), ECVF_SetByConsole);
    APCGVolume* Volume = SpawnVolume({FName(TEXT("Step"))}, EPCGComponentGenerationTrigger::GenerateOnDemand, Graph);
    UPCGComponent* Component = Volume->GetPCGComponent();
    URZ_ManualPCGSource* Source = MakeSource();
    // Without this the source would leave the switch alone and the check for 0 below could not
    // hold.
    Source->TakeScheduling();
    URZ_WorldDebugPreviewPCG* Task = MakePCGTask({FName(TEXT("Step"))}, Source);
    ASSERT_EQ(Task->Targets.Num(), 1);
    EXPECT_EQ(Task->GetStatusText().ToString(), TEXT("Waiting to generate: ") + Volume->GetName());

    Task->TickTask();
    EXPECT_EQ(RuntimeGeneration()->GetInt(), 0) << "an on-demand volume pauses the runtime scheduling";
    EXPECT_TRUE(Task->bAwaitingResult);
    // The first tick both issues the request and starts waiting, so the component is already
    // generating when TickTask returns.
    EXPECT_TRUE(Task->Targets[0].bRequested);
    EXPECT_TRUE(Component->IsGenerating());
    EXPECT_EQ(Task->GetStatusText().ToString(), TEXT("Awaiting PCG result: ") + Volume->GetName());
    EXPECT_EQ(Task->GetProgress().InProgress, 1);
    EXPECT_FALSE(Task->IsIdle());

    // The generated event, not the idle component, moves the task on.
    for (int32 Index = 0; Index < 100 && Component->IsGenerating(); ++Index) Frame();
    ASSERT_TRUE(Component->IsGenerated());
    // The event arrived during the loop above. Taking it back leaves a component that is generated
    // and idle but has not reported, and the task must go on waiting in that state.
    Task->bGeneratedSignal = false;
    Task->TickTask();
    EXPECT_FALSE(Task->bFinished);
    EXPECT_EQ(Task->CurrentIndex, 0) << "no event: still waiting";
    // Forced, because the component already holds a result. The new run is there to raise the
    // event a second time.
    Component->Generate(true);
    for (int32 Index = 0; Index < 100 && Component->IsGenerating(); ++Index) Frame();
    EXPECT_TRUE(Task->bGeneratedSignal);
    Task->TickTask();
    // One tick closes the target and moves the index past it. The task itself finishes on the
    // following tick, when index 1 finds no target in a list of one.
    EXPECT_EQ(Task->CurrentIndex, 1);
    EXPECT_FALSE(Task->bAwaitingResult);
    EXPECT_FALSE(Component->OnPCGGraphGeneratedExternal.IsBoundToObject(Task)) << "its bindings go once the target is done";
    EXPECT_FALSE(Component->OnPCGGraphCancelledExternal.IsBoundToObject(Task));
    Task->TickTask();
    EXPECT_TRUE(Task->bFinished);
    EXPECT_TRUE(Task->ErrorText.IsEmpty());
    const FRZ_WorldDebugPreviewProgress Progress = Task->GetProgress();
    EXPECT_EQ(Progress.Completed, 1);
    EXPECT_EQ(Progress.InProgress, 0);
    EXPECT_EQ(Progress.Retained, 0);

    // Cleanup is issued once and takes the output away.
    EXPECT_TRUE(Task->CleanupStep());
    EXPECT_TRUE(Task->bCleanupIssued);
    // The output is gone once the step has answered true, so no further frame is needed for an
    // on-demand component.
    EXPECT_FALSE(Component->IsGenerated());
    // Generates again after the cleanup, so that a repeated cleanup would show by removing this
    // new output.
    Component->Generate(true);
    for (int32 Index = 0; Index < 100 && Component->IsGenerating(); ++Index) Frame();
    EXPECT_TRUE(Task->CleanupStep());
    EXPECT_TRUE(Component->IsGenerated()) << "a second cleanup step cleans nothing again";

    // Teardown gives the switch back, however often it releases.
    Task->Release();
    Task->Release();
    Source->Release(World);
    Source->Release(World);
    EXPECT_EQ(RuntimeGeneration()->GetInt(), 1);
}

// A runtime volume is generated by the scheduler around a source, so the task cannot rely on a
// request of its own. It notes the source's tick count and waits until that has grown by two and
// the scheduler has nothing pending for the source.
TEST_F(FManualPCGTest, ARuntimeVolumeFinishesOnlyOnceTheSourceWasTickedTwiceAndTheSchedulerCaughtUp)
{
    APCGVolume* Volume = SpawnVolume({FName(TEXT("Step"))}, EPCGComponentGenerationTrigger::GenerateAtRuntime, Graph);
    UPCGComponent* Component = Volume->GetPCGComponent();

    // Without a manual source a runtime volume cannot be generated.
    URZ_WorldDebugPreviewPCG* Orphan = MakePCGTask({FName(TEXT("Step"))}, nullptr);
    Orphan->TickTask();
    // A missing source ends the task on its first tick with an error, where waiting would have no
    // end.
    EXPECT_TRUE(Orphan->bFinished);
    EXPECT_EQ(Orphan->ErrorText.ToString(), TEXT("Runtime PCG source or scheduler unavailable"));

    URZ_ManualPCGSource* Source = MakeSource();
    // About 141 units from the volume's centre and so well within its generation radius of 5000,
    // which makes the scheduler want its cells.
    Source->Position = FVector(100.0, 100.0, 0.0);
    // Turned off by hand, since this source does not control scheduling. The request is then made
    // while no source gets ticked.
    RuntimeGeneration()->Set(TEXT("0"), ECVF_SetByConsole);
    URZ_WorldDebugPreviewPCG* Task = MakePCGTask({FName(TEXT("Step"))}, Source);
    Task->TickTask();
    EXPECT_TRUE(Task->bAwaitingResult);
    EXPECT_EQ(Task->RequestTick, Source->TickCount);
    EXPECT_EQ(RuntimeGeneration()->GetInt(), 0) << "a source that does not control scheduling leaves the switch alone";
    // Five frames would be plenty for two ticks, so a task that counted frames instead of source
    // ticks would finish here.
    for (int32 Index = 0; Index < 5; ++Index)
    {
        Frame();
        Task->TickTask();
    }
    EXPECT_FALSE(Task->bFinished) << "paused scheduling: the source is never ticked";
    EXPECT_EQ(Source->TickCount, Task->RequestTick);

    RuntimeGeneration()->Set(TEXT("1"), ECVF_SetByConsole);
    const uint64 Requested = Task->RequestTick;
    // Holds the tick count at the moment the index first leaves 0. Zero doubles as "not seen yet",
    // which works because at least two ticks must have passed by then.
    uint64 TicksAtFinish = 0;
    for (int32 Index = 0; Index < 200 && !Task->bFinished; ++Index)
    {
        // The world goes first so that the task sees the tick of the same frame.
        Frame();
        Task->TickTask();
        if (Task->CurrentIndex > 0 && TicksAtFinish == 0) TicksAtFinish = Source->TickCount;
    }
    EXPECT_TRUE(Task->bFinished);
    EXPECT_TRUE(Task->ErrorText.IsEmpty()) << *Task->ErrorText.ToString();
    // No frame ran before the request, so Requested is 0 here and the target may close at tick 2
    // at the earliest.
    EXPECT_GE(TicksAtFinish, Requested + 2);
    EXPECT_FALSE(Scheduler->IsRuntimeGenerationPending(Source));
    // The scheduler generates a runtime volume through separate cell components, so the result is
    // looked for there and not on the volume's own component.
    const TArray<UPCGComponent*> Cells = Scheduler->GetRuntimeCells(Component);
    ASSERT_FALSE(Cells.IsEmpty());
    EXPECT_EQ(Task->GetProgress().Completed, 1) << "its cells generated";
}

// Mixes both kinds of volume in one task under a source that controls scheduling. The switch has
// to change with the target: off for the on-demand volume, back to the saved value for the runtime
// one.
TEST_F(FManualPCGTest, TheEditorModeResumesSchedulingForRuntimeVolumesAndWaitsForTheCameraSource)
{
    SpawnVolume({FName(TEXT("First"))}, EPCGComponentGenerationTrigger::GenerateOnDemand, Graph);
    APCGVolume* Runtime = SpawnVolume({FName(TEXT("Second"))}, EPCGComponentGenerationTrigger::GenerateAtRuntime, Graph);
    URZ_ManualPCGSource* Source = MakeSource();
    Source->TakeScheduling();
    Source->RuntimeComponents.Add(Runtime->GetPCGComponent());
    URZ_WorldDebugPreviewPCG* Task = MakePCGTask({FName(TEXT("First")), FName(TEXT("Second"))}, Source);
    ASSERT_EQ(Task->Targets.Num(), 2);
    // Membership in RuntimeComponents is not enough. The source counts the component as its own
    // once it has resumed scheduling, which the later check shows.
    EXPECT_FALSE(Source->IsRuntimeComponent(Runtime->GetPCGComponent())) << "not before scheduling was resumed";

    Task->TickTask();
    EXPECT_EQ(RuntimeGeneration()->GetInt(), 0) << "handling the on-demand volume writes 0";
    for (int32 Index = 0; Index < 100 && Task->CurrentIndex == 0; ++Index)
    {
        Frame();
        Task->TickTask();
    }
    ASSERT_EQ(Task->CurrentIndex, 1);
    // The tick that closed the first target did not yet start the second. This one does, and it
    // writes the switch.
    Task->TickTask();
    EXPECT_EQ(RuntimeGeneration()->GetInt(), 1) << "handling the runtime volume writes the saved 1 back";
    EXPECT_TRUE(Source->IsRuntimeComponent(Runtime->GetPCGComponent()));
    // A source that controls scheduling offers no position, so the cells must be generated around
    // another source, and this test registers none.
    EXPECT_EQ(Task->GetStatusText().ToString(), TEXT("Waiting for the native editor camera source; keep a level viewport visible"));

    // Released with the run: the runtime volume stays counted as the source's, and the switch goes back.
    Task->Release();
    EXPECT_TRUE(Task->Targets[1].bRuntimeOwned);
    Source->Release(World);
    EXPECT_EQ(RuntimeGeneration()->GetInt(), 1);
    // No frame has run since the switch went back to 1, so the scheduler had no chance to start
    // cells for the volume.
    EXPECT_FALSE(Source->IsRuntimeBusy());
}

// The same cancelled component means two things. Coming from outside it is a failure with a text,
// but after Settle it is the expected result of the task's own stop and leaves the task unfinished
// without error.
TEST_F(FManualPCGTest, AnAbortFailsTheTaskWithTheComponentAndGraphUnlessTheTaskWasSettled)
{
    struct FCase
    {
        const char* Name;
        bool bSettleFirst;
        bool bFails;
    };
    const FCase Cases[] = {{"aborted while generating", false, true}, {"cancelled by Settle", true, false}};
    for (const FCase& Case : Cases)
    {
        // The case name serves as the tag, so the second task does not also find the volume left
        // over from the first case.
        const FName Tag(Case.Name);
        APCGVolume* Volume = SpawnVolume({Tag}, EPCGComponentGenerationTrigger::GenerateOnDemand, Graph);
        UPCGComponent* Component = Volume->GetPCGComponent();
        URZ_WorldDebugPreviewPCG* Task = MakePCGTask({Tag}, nullptr);
        Task->TickTask();
        ASSERT_TRUE(Component->IsGenerating()) << Case.Name;
        if (Case.bSettleFirst)
        {
            // True means that nothing is generating any more, so the caller need not ask again.
            EXPECT_TRUE(Task->Settle()) << Case.Name << ": nothing busy once cancelled";
            EXPECT_TRUE(Task->bStopIssued);
        }
        else
        {
            Component->CancelGeneration();
        }
        EXPECT_FALSE(Component->IsGenerating()) << Case.Name;
        Task->TickTask();
        EXPECT_EQ(Task->bFinished, Case.bFails) << Case.Name;
        const FString Expected = Case.bFails ? FString::Printf(TEXT("PCG generation aborted: %s (graph: %s)"), *Component->GetPathName(), *Graph->GetPathName())
                                             : FString();
        EXPECT_EQ(Task->ErrorText.ToString(), Expected) << Case.Name;
    }

    // The texts of a component without graph, and of none.
    URZ_WorldDebugPreviewPCG* Texts = MakePCGTask({}, nullptr);
    APCGVolume* Bare = SpawnVolume({}, EPCGComponentGenerationTrigger::GenerateOnDemand, nullptr);
    Texts->ManualPCGAborted(Bare->GetPCGComponent());
    EXPECT_EQ(Texts->AbortReason->ToString(), FString::Printf(TEXT("PCG generation aborted: %s (graph: None)"), *Bare->GetPCGComponent()->GetPathName()));
    // Cleared between the two calls, so the next check cannot read the first text. A component
    // without graph reads "graph: None", whereas no component at all reads "graph: unavailable".
    Texts->AbortReason.Reset();
    Texts->ManualPCGAborted(nullptr);
    EXPECT_EQ(Texts->AbortReason->ToString(), TEXT("PCG generation aborted: None (graph: unavailable)"));
}

TEST_F(FManualPCGTest, AVolumeGoneDuringGenerationAndARefusedRequestFail)
{
    APCGVolume* Gone = SpawnVolume({FName(TEXT("Gone"))}, EPCGComponentGenerationTrigger::GenerateOnDemand, Graph);
    URZ_WorldDebugPreviewPCG* Removed = MakePCGTask({FName(TEXT("Gone"))}, nullptr);
    // Unregistered after the task took it as a target and before the first tick, so the loss has
    // to be noticed when the target is handled.
    Gone->GetPCGComponent()->UnregisterComponent();
    Removed->TickTask();
    EXPECT_EQ(Removed->ErrorText.ToString(), TEXT("PCG volume removed during generation"));

    APCGVolume* Refused = SpawnVolume({FName(TEXT("Refused"))}, EPCGComponentGenerationTrigger::GenerateOnDemand, Graph);
    URZ_WorldDebugPreviewPCG* Task = MakePCGTask({FName(TEXT("Refused"))}, nullptr);
    // Deactivated after it became a target: PCG refuses to generate it.
    Refused->GetPCGComponent()->bActivated = false;
    Task->TickTask();
    // A refused request raises no event, so the task has to end in the same tick instead of
    // waiting for one.
    EXPECT_TRUE(Task->bFinished);
    EXPECT_EQ(Task->ErrorText.ToString(), TEXT("PCG rejected the generation request"));
}

// Cleanup must not remove cells while the scheduler is still producing them. CleanupStep answers
// false until the source's runtime components are idle and then issues the cleanup, so the caller
// repeats it.
TEST_F(FManualPCGTest, CleanupWaitsForTheRuntimeSchedulerOnTheSourcesComponents)
{
    APCGVolume* Runtime = SpawnVolume({FName(TEXT("Step"))}, EPCGComponentGenerationTrigger::GenerateAtRuntime, Graph);
    UPCGComponent* Component = Runtime->GetPCGComponent();
    URZ_ManualPCGSource* Source = MakeSource();
    Source->TakeScheduling();
    Source->RuntimeComponents.Add(Component);
    // Resuming is what makes the listed component count as the source's, and IsRuntimeBusy looks
    // at such components.
    Source->SetRuntimeGenerationEnabled(true);
    URZ_WorldDebugPreviewPCG* Task = MakePCGTask({FName(TEXT("Step"))}, Source);
    // Generation around another source makes the runtime volume's cells generate, one node step a
    // frame so that they stay busy over several frames.
    IConsoleManager::Get().FindConsoleVariable(TEXT("pcg.FrameTime"))->Set(TEXT("0"), ECVF_SetByConsole);
    double Clock = 0.0;
    // Each reading of this clock is a millisecond later than the last, so a frame budget of 0 is
    // used up at the first check and the work spreads over many frames regardless of the machine's
    // speed.
    Scheduler->SetClock([&Clock]() { return Clock += 0.001; });
    // The first source controls scheduling and offers no position, so a second one stands in for
    // the camera and draws the cells.
    URZ_ManualPCGSource* Camera = MakeSource();
    Camera->Position = FVector(0.0, 0.0, 0.0);
    Frame();
    ASSERT_TRUE(RZ_ManualPCG::IsBusy(Component));
    // Released while its cells still generate (not cancelled: the cancel reaches only what is
    // generating at the time, and the scheduler starts more).
    Source->bActive = false;
    EXPECT_TRUE(Source->IsRuntimeBusy());
    EXPECT_FALSE(Task->CleanupStep()) << "the scheduler still works on the source's runtime volume";
    EXPECT_FALSE(Task->bCleanupIssued);
    for (int32 Index = 0; Index < 200 && Source->IsRuntimeBusy(); ++Index) Frame();
    EXPECT_TRUE(Task->CleanupStep());
    EXPECT_TRUE(Task->bCleanupIssued);
    EXPECT_TRUE(Scheduler->GetRuntimeCells(Component).IsEmpty()) << "the cleanup took the cells";
    // The clock function refers to a local variable of this test, so the scheduler must not keep
    // it any longer than that.
    Scheduler->SetClock(nullptr);
}

// The wait compares the source's tick count with the one noted at its start. One tick is not
// enough, and on the second, with nothing pending around the source, it finishes: start 0, finish
// at 2.
TEST_F(FManualPCGTest, TheWaitFinishesAfterTwoTicksOfTheSourceWithNothingLeftAroundIt)
{
    URZ_WorldDebugPreviewWaitPCG* Unsourced = NewObject<URZ_WorldDebugPreviewWaitPCG>(World);
    Unsourced->OnStartTask();
    Unsourced->TickTask();
    EXPECT_TRUE(Unsourced->bFinished);
    EXPECT_EQ(Unsourced->ErrorText.ToString(), TEXT("PCG source or scheduler unavailable"));

    URZ_ManualPCGSource* Source = MakeSource();
    URZ_WorldDebugPreviewWaitPCG* Wait = NewObject<URZ_WorldDebugPreviewWaitPCG>(World);
    Wait->GenerationSource = Source;
    Wait->OnStartTask();
    EXPECT_TRUE(Wait->bStarted);
    EXPECT_EQ(Wait->StartTick, Source->TickCount);
    Wait->TickTask();
    // No frame has passed since the start. An idle scheduler alone must not end the wait, as it
    // may not have looked at the source yet.
    EXPECT_FALSE(Wait->bFinished);
    Frame();
    Wait->TickTask();
    EXPECT_FALSE(Wait->bFinished) << "one tick is not enough";
    Frame();
    Wait->TickTask();
    EXPECT_TRUE(Wait->bFinished);
    EXPECT_EQ(Source->TickCount, Wait->StartTick + 2);
    EXPECT_TRUE(Wait->ErrorText.IsEmpty());

    // In the editor mode the wait resumes the scheduling it paused.
    RuntimeGeneration()->Set(TEXT("1"), ECVF_SetByConsole);
    URZ_ManualPCGSource* Editor = MakeSource();
    Editor->TakeScheduling();
    Editor->SetRuntimeGenerationEnabled(false);
    ASSERT_EQ(RuntimeGeneration()->GetInt(), 0);
    URZ_WorldDebugPreviewWaitPCG* Resuming = NewObject<URZ_WorldDebugPreviewWaitPCG>(World);
    Resuming->GenerationSource = Editor;
    Resuming->OnStartTask();
    // Resumed by OnStartTask itself, before any tick. With the switch at 0 the source would not be
    // ticked and the wait could not end.
    EXPECT_EQ(RuntimeGeneration()->GetInt(), 1);
}
