// The generation preview's status, the run's status text, the step registry, teardown and the stop
// for a world change.

#include "DefaultTasks/RZ_RunGarbageCollection_Task.h"
#include "EngineUtils.h"
#include "GameFlow/RZ_GameFlowTasks.h"
#include "Generation/RZ_ManualPCGSource.h"
#include "Generation/RZ_WorldDebugPreviewTasks.h"
#include "HAL/IConsoleManager.h"
#include "RZ_Location.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "TaskSystem/RZ_GeneratePCG_Task.h"
#include "TaskSystem/RZ_GenerateVoxelWorld_Task.h"
#include "TaskSystem/RZ_WaitForAllPCGTasks_Task.h"
#include "TaskSystem/RZ_WaitVoxelLandscape_Task.h"
#include "VoxelWorld.h"
#include "WorldDebugGenerationTestSupport.h"

#include <functional>

namespace
{
// Writes what was asked of it into a shared log, e.g. "B.Stop", "A.Release".
class URZTestPreviewTask : public URZ_WorldDebugPreviewTask
{
    // Gives the class its own reflection data, so that NewObject can make it and its parent is
    // known to the object system.
    DECLARE_CLASS(URZTestPreviewTask, URZ_WorldDebugPreviewTask)

public:
    URZTestPreviewTask() = default;
    // Status and progress come straight from fields, so a test can put any text or count in front
    // of the run without doing real work.
    FText GetStatusText() const override { return StatusText; }
    FRZ_WorldDebugPreviewProgress GetProgress() const override { return Progress; }
    // The three calls below just leave a log entry and do none of the base class's work. What the
    // tests see is therefore the run's order of calls and nothing else.
    void Stop() override { Note(TEXT("Stop")); }
    void Release() override { Note(TEXT("Release")); }
    void ReleaseRetained() override { Note(TEXT("ReleaseRetained")); }

    // Entries have the form name, dot, call, so the first task's stop reads "A.Stop". Without a
    // log the call is silently dropped.
    void Note(const TCHAR* What)
    {
        if (Log) Log->Add(GetTaskName().ToString() + TEXT(".") + What);
    }

    // Not owned. It points to the list of the test fixture, which has to outlive the calls made to
    // the task.
    TArray<FString>* Log = nullptr;
    FText StatusText;
    FRZ_WorldDebugPreviewProgress Progress;
};

// Sets "pcg.RuntimeGeneration.Enable" for a scope and puts the old value back, at the console's
// priority (the one the other tests of the switch use), so an earlier test's setting never outranks it.
class FScopedRuntimeGeneration
{
public:
    // Reads the old value before writing the new one. If the variable does not exist, the object
    // does nothing, at the end of the scope as well.
    explicit FScopedRuntimeGeneration(int32 Value) : Variable(IConsoleManager::Get().FindConsoleVariable(TEXT("pcg.RuntimeGeneration.Enable")))
    {
        if (!Variable) return;
        Saved = Variable->GetInt();
        Variable->Set(*FString::FromInt(Value), ECVF_SetByConsole);
    }
    // Runs on an early return from a failed ASSERT too, so the switch does not leak into the next
    // test.
    ~FScopedRuntimeGeneration()
    {
        if (Variable) Variable->Set(*FString::FromInt(Saved), ECVF_SetByConsole);
    }
    // Minus one stands for a missing variable. It differs from both 0 and 1, so a comparison with
    // either of them fails.
    int32 Get() const { return Variable ? Variable->GetInt() : -1; }
    IConsoleVariable* Variable;
    int32 Saved = 0;
};
} // namespace
IMPLEMENT_CLASS(URZTestPreviewTask);

class FWorldDebugGenerationStatusTest : public FWorldDebugGenerationTest
{
protected:
    // A run of Count logging tasks named A, B, C ..., each in the record too.
    URZ_ManualTasksRun* MakeRun(URZ_WorldDebugGeneration& Controller, int32 Count)
    {
        URZ_ManualTasksRun* Run = NewObject<URZ_ManualTasksRun>(&Controller);
        // The controller answers its status from this field, so a run is visible to GetStatus as
        // soon as it is made.
        Controller.Run = Run;
        for (int32 Index = 0; Index < Count; ++Index)
        {
            URZTestPreviewTask* Task = NewObject<URZTestPreviewTask>(Run);
            // Index 0 gives "A" and index 2 gives "C". The status texts show these names, which
            // makes it easy to see which task was picked.
            Task->OptionalTaskName = FName(FString::Printf(TEXT("%c"), TCHAR('A' + Index)));
            Task->Log = &Calls;
            Run->Tasks.Add(Task);
            // The same objects in the same order as in the run's own list. One test later shortens
            // the record to check how the two are lined up.
            Run->Record.Tasks.Add(Task);
        }
        return Run;
    }
    // Shared by the tasks of every run a test makes, so a test with several cases has to reset it
    // between them.
    TArray<FString> Calls;
};

// Asking for a status must work before anything was started. The provider then answers by itself,
// without making a controller, and the empty detail and steps show that nothing else is filled in.
TEST_F(FWorldDebugGenerationStatusTest, WithoutAControllerTheStatusIsUnavailable)
{
    for (UWorld* World : {GameWorld, EditorWorld})
    {
        URZ_GameWorldDebugActions* Actions = ActionsOf(World);
        ASSERT_NE(Actions, nullptr);
        // The precondition of the test: with a controller present the answer would come from
        // there.
        ASSERT_EQ(Actions->Generation, nullptr);
        const FRZ_WorldDebugGenerationStatus Status = Actions->GetGenerationStatus();
        EXPECT_EQ(Status.State, ERZ_WorldDebugGenerationState::Unavailable);
        EXPECT_EQ(Status.Label.ToString(), TEXT("Generation unavailable"));
        EXPECT_FALSE(Status.bHasResults || Status.bCanGenerate || Status.bRunning || Status.bCanCancel || Status.bCanCleanup);
        EXPECT_TRUE(Status.Detail.IsEmpty());
        EXPECT_TRUE(Status.Steps.IsEmpty());
    }
}

// The option can be set before the controller exists. The provider keeps it and hands it over when
// the first start makes the controller, and later changes go through to the existing one.
TEST_F(FWorldDebugGenerationStatusTest, TheProviderMakesOneControllerAndMirrorsItsOption)
{
    URZ_GameWorldDebugActions* Actions = ActionsOf(EditorWorld);
    Actions->SetGenerationOption(1);
    EXPECT_EQ(Actions->GetGenerationOption(), 1);
    Actions->StartGeneration();
    URZ_WorldDebugGeneration* Controller = Actions->Generation;
    ASSERT_NE(Controller, nullptr);
    // With the provider as its outer, the controller can find its way back to the world it works
    // for.
    EXPECT_EQ(Controller->GetOuter(), Actions);
    EXPECT_TRUE(Controller->bPreviewOption);
    Actions->StartGeneration();
    // A replacement would lose the run and the locks held by the first controller.
    EXPECT_EQ(Actions->Generation, Controller) << "a second start keeps the controller";
    Actions->SetGenerationOption(0);
    EXPECT_FALSE(Controller->bPreviewOption);
    EXPECT_FALSE(Actions->GetGenerationStatus().bPreviewOption);
    EXPECT_EQ(Actions->GetGenerationStatus().Label.ToString(), TEXT("Ready"));
}

TEST_F(FWorldDebugGenerationStatusTest, TheStatusFollowsTheControllerAndItsRun)
{
    using EState = ERZ_WorldDebugGenerationState;
    // Single bits, so a case can list its flags in one number: Running with CanCancel is 3, and
    // CanCleanup with HasResults is 24.
    enum EFlag : uint8
    {
        Running = 1,
        CanCancel = 2,
        CanGenerate = 4,
        CanCleanup = 8,
        HasResults = 16,
    };
    struct FCase
    {
        const char* Name;
        bool bEditor;
        bool bConfigured;
        // Receives the controller and a fresh run of three tasks, and changes just the fields that
        // matter to the case.
        std::function<void(URZ_WorldDebugGeneration&, URZ_ManualTasksRun*)> Setup;
        EState State;
        const TCHAR* Label;
        uint8 Flags;
        // Null stands for an empty detail text.
        const TCHAR* DetailLine;
    };
    // The setups below capture this by reference, which works because they are called before the
    // function ends.
    const FText Failure = FText::FromString(TEXT("Voxel settings missing"));
        // Takes away the run that the loop makes for each case, leaving a controller that has not
        // generated anything.
        const auto NoRun = [](URZ_WorldDebugGeneration& C, URZ_ManualTasksRun*) { C.Run = nullptr; };
    const auto SetRunning = [](URZ_WorldDebugGeneration&, URZ_ManualTasksRun* R) { R->bRunning = true; };
    // The table pins which condition wins. Queued beats a message, a message beats a running run,
    // and cancelling beats preparing. In a game world an idle controller stays "Editor only" even
    // with a message. Retained needs results, the retain flag, no cancelling and no error; with
    // cancelling set the same run reads Completed. While cancelling or cleaning up the run still
    // counts as running but can no longer be cancelled.
    const FCase Cases[] = {
        {"game world idle", false, true, NoRun, EState::Unavailable, TEXT("Editor only"), 0, nullptr},
        {"game world unconfigured", false, false, NoRun, EState::Unavailable, TEXT("Editor only"), 0,
         TEXT("\nGeneration unavailable: VoxelTaskCollectionId is not configured.")},
        {"game world with a message", false, true, [&](URZ_WorldDebugGeneration& C, URZ_ManualTasksRun*) { C.Message = Failure; },
         EState::Unavailable, TEXT("Editor only"), 0, nullptr},
        {"game world with results", false, true, [](URZ_WorldDebugGeneration&, URZ_ManualTasksRun* R) { R->bHasResults = true; },
         EState::Unavailable, TEXT("Editor only"), HasResults, TEXT("\nCleanup World before generating again.")},
        {"game world running", false, true, SetRunning, EState::Generating, TEXT("0/3 - Prepared"), Running | CanCancel, nullptr},
        {"editor ready", true, true, NoRun, EState::Ready, TEXT("Ready"), CanGenerate, nullptr},
        {"editor unconfigured", true, false, NoRun, EState::Unavailable, TEXT("Ready"), 0,
         TEXT("\nGeneration unavailable: VoxelTaskCollectionId is not configured.")},
        {"idle run", true, true, [](URZ_WorldDebugGeneration&, URZ_ManualTasksRun* R) { R->StatusText = FText::FromString(TEXT("Cleaned")); },
         EState::Idle, TEXT("Cleaned"), CanGenerate, nullptr},
        {"queued", true, true, [](URZ_WorldDebugGeneration& C, URZ_ManualTasksRun* R) { C.bQueued = true; R->bHasResults = true; },
         EState::Queued, TEXT("Queued"), Running | CanCancel | HasResults, TEXT("\nCleanup World before generating again.")},
        {"queued in a game world", false, false, [&](URZ_WorldDebugGeneration& C, URZ_ManualTasksRun*) { C.bQueued = true; C.Message = Failure; },
         EState::Queued, TEXT("Queued"), Running | CanCancel, TEXT("\nGeneration unavailable: VoxelTaskCollectionId is not configured.")},
        {"message while running", true, true, [&](URZ_WorldDebugGeneration& C, URZ_ManualTasksRun* R) { C.Message = Failure; R->bRunning = true; },
         EState::Failed, TEXT("Voxel settings missing"), Running | CanCancel, nullptr},
        {"preparing", true, true, [](URZ_WorldDebugGeneration&, URZ_ManualTasksRun* R) { R->bRunning = R->bPreparing = true; },
         EState::Preparing, TEXT("Preparing generation stages"), Running | CanCancel, nullptr},
        {"generating", true, true, [](URZ_WorldDebugGeneration&, URZ_ManualTasksRun* R) { R->bRunning = true; R->Record.CurrentTaskIndex = 1; },
         EState::Generating, TEXT("2/3 - B"), Running | CanCancel, nullptr},
        {"cancelling", true, true, [](URZ_WorldDebugGeneration&, URZ_ManualTasksRun* R) { R->bRunning = R->bCancelling = R->bPreparing = true; },
         EState::Cancelling, TEXT("Cancelling: 0/3 - Prepared"), Running, nullptr},
        {"cleaning up", true, true,
         [](URZ_WorldDebugGeneration&, URZ_ManualTasksRun* R) { R->bRunning = R->bCleaningUp = true; R->CleanupIndex = 3; },
         EState::CleaningUp, TEXT("Cleanup 1/3 - C"), Running, nullptr},
        {"retained", true, true,
         [](URZ_WorldDebugGeneration&, URZ_ManualTasksRun* R) { R->bHasResults = R->bRetainResults = true; R->StatusText = FText::FromString(TEXT("Done")); },
         EState::Retained, TEXT("Done"), CanCleanup | HasResults, TEXT("\nCleanup World before generating again.")},
        {"completed", true, true, [](URZ_WorldDebugGeneration&, URZ_ManualTasksRun* R) { R->bHasResults = true; },
         EState::Completed, TEXT(""), CanCleanup | HasResults, TEXT("\nCleanup World before generating again.")},
        {"retention asked while cancelling", true, true,
         [](URZ_WorldDebugGeneration&, URZ_ManualTasksRun* R) { R->bHasResults = R->bRetainResults = R->bCancelling = true; },
         EState::Completed, TEXT(""), CanCleanup | HasResults, TEXT("\nCleanup World before generating again.")},
        {"failed run", true, true,
         [](URZ_WorldDebugGeneration&, URZ_ManualTasksRun* R) { R->bHasResults = R->bRetainResults = true; R->ErrorText = FText::FromString(TEXT("x")); },
         EState::Failed, TEXT(""), CanCleanup | HasResults, TEXT("\nCleanup World before generating again.")},
        {"navigation lock", true, true, [](URZ_WorldDebugGeneration& C, URZ_ManualTasksRun*) { C.NavigationLock = C.GetOuter(); },
         EState::Idle, TEXT(""), CanGenerate,
         TEXT("\nEditor navmesh builds are paused for the retained preview. Cleanup World or start PIE to release the preview lock.")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Written for each case, since the setting is shared and would otherwise carry over from
        // the case before.
        SetCollectionConfigured(Case.bConfigured);
        // A new controller per case, so a queue flag, message or lock from one setup cannot reach
        // the next.
        URZ_WorldDebugGeneration* Controller = NewObject<URZ_WorldDebugGeneration>(ActionsOf(Case.bEditor ? EditorWorld : GameWorld));
        URZ_ManualTasksRun* Run = MakeRun(*Controller, 3);
        // After MakeRun, because the setups either write to the run or remove it again.
        Case.Setup(*Controller, Run);
        const FRZ_WorldDebugGenerationStatus Status = Controller->GetStatus();
        EXPECT_EQ(Status.State, Case.State);
        EXPECT_EQ(Status.Label.ToString(), FString(Case.Label));
        // Each bit is compared separately, so a failure names the flag that is wrong.
        EXPECT_EQ(Status.bRunning, (Case.Flags & Running) != 0);
        EXPECT_EQ(Status.bCanCancel, (Case.Flags & CanCancel) != 0);
        EXPECT_EQ(Status.bCanGenerate, (Case.Flags & CanGenerate) != 0);
        EXPECT_EQ(Status.bCanCleanup, (Case.Flags & CanCleanup) != 0);
        EXPECT_EQ(Status.bHasResults, (Case.Flags & HasResults) != 0);
        // A line added to the detail brings its own leading line break, even when there is no text
        // before it. That is why the expected lines begin with one.
        EXPECT_EQ(Status.Detail.ToString(), FString(Case.DetailLine ? Case.DetailLine : TEXT("")));
    }
}

// Two outside conditions change what a running run shows. A paused world replaces the whole label,
// while a paused scheduler adds an ending to it and a line to the detail, and the latter happens
// just for a source that controls scheduling.
TEST_F(FWorldDebugGenerationStatusTest, APausedWorldOrAPausedEditorSchedulerChangesTheLabel)
{
    URZ_WorldDebugGeneration* Controller = ControllerOf(EditorWorld);
    URZ_ManualTasksRun* Run = MakeRun(*Controller, 2);
    Run->bRunning = true;
    // The controller's own detail, set so that the later check shows added lines being appended
    // and not replacing it.
    Controller->Detail = FText::FromString(TEXT("Front end"));
    EditorWorld->SetPaused(true);
    FRZ_WorldDebugGenerationStatus Status = Controller->GetStatus();
    EXPECT_EQ(Status.State, ERZ_WorldDebugGenerationState::Paused);
    EXPECT_EQ(Status.Label.ToString(), TEXT("Paused - resume PIE"));
    EditorWorld->SetPaused(false);

    // Off for the rest of the test. The source itself has paused nothing here, so the label
    // follows the actual value of the switch.
    FScopedRuntimeGeneration Switch(0);
    ASSERT_NE(Switch.Variable, nullptr);
    URZ_ManualPCGSource* Source = NewObject<URZ_ManualPCGSource>(Controller);
    Controller->Source = Source;
    EXPECT_EQ(Controller->GetStatus().Label.ToString(), TEXT("0/2 - Prepared")) << "a source that does not schedule says nothing";
    Source->bControlsScheduling = true;
    Status = Controller->GetStatus();
    EXPECT_EQ(Status.Label.ToString(), TEXT("0/2 - Prepared - editor PCG scheduling paused"));
    EXPECT_EQ(Status.Detail.ToString(), TEXT("Front end\nNative runtime PCG scheduling is paused globally in this editor session. Cleanup World or starting "
                                             "PIE restores the prior switches."));
    // The source is unchanged, so the ending must disappear with the switch alone.
    Switch.Variable->Set(TEXT("1"), ECVF_SetByConsole);
    EXPECT_EQ(Controller->GetStatus().Label.ToString(), TEXT("0/2 - Prepared"));
}

// The stage is counted over the run's tasks, but the index refers to the record. The difference in
// length is added: with 7 tasks, 5 in the record and index 4, the number is 2 + 4 + 1 = 7 and the
// name is G.
TEST_F(FWorldDebugGenerationStatusTest, TheRunTextNamesTheStage)
{
    struct FCase
    {
        const char* Name;
        int32 Tasks;
        int32 RecordTasks;
        int32 Index;
        bool bRunning;
        bool bPreparing;
        bool bCancelling;
        bool bCleaningUp;
        int32 CleanupIndex;
        const TCHAR* TaskText;
        const TCHAR* Expected;
    };
    // Cleanup counts backwards through the tasks: of 5, CleanupIndex 5 reads "1/5 - E", 1 reads
    // "5/5 - A" and 0 gives "6/5 - Finishing". An index outside the record, such as -1 or 7 of 7,
    // reads "Prepared", and a task's text is then left out. The cancelling prefix replaces the
    // preparing text.
    const FCase Cases[] = {
        {"not running", 7, 7, 2, false, false, false, false, 0, TEXT(""), TEXT("Last outcome")},
        {"preparing", 7, 7, -1, true, true, false, false, 0, TEXT(""), TEXT("Preparing generation stages")},
        {"cancelling while preparing", 7, 7, -1, true, true, true, false, 0, TEXT(""), TEXT("Cancelling: 0/7 - Prepared")},
        {"cleanup starts at the last task", 5, 5, 4, true, false, false, true, 5, TEXT(""), TEXT("Cleanup 1/5 - E")},
        {"cleanup at the first task", 5, 5, 4, true, false, false, true, 1, TEXT(""), TEXT("Cleanup 5/5 - A")},
        {"cleanup finishing", 5, 5, 4, true, false, false, true, 0, TEXT(""), TEXT("Cleanup 6/5 - Finishing")},
        {"third of seven", 7, 7, 2, true, false, false, false, 0, TEXT(""), TEXT("3/7 - C")},
        {"third of seven with the task's text", 7, 7, 2, true, false, false, false, 0, TEXT("Waiting for 2 location generation levels"),
         TEXT("3/7 - C - Waiting for 2 location generation levels")},
        {"cancelling", 7, 7, 2, true, false, true, false, 0, TEXT("busy"), TEXT("Cancelling: 3/7 - C - busy")},
        {"nothing started", 7, 7, -1, true, false, false, false, 0, TEXT("busy"), TEXT("0/7 - Prepared")},
        {"a shorter record counts to the last task", 7, 5, -1, true, false, false, false, 0, TEXT(""), TEXT("2/7 - Prepared")},
        {"the record's last task is the run's last", 7, 5, 4, true, false, false, false, 0, TEXT(""), TEXT("7/7 - G")},
        {"an index past the record", 7, 7, 7, true, false, false, false, 0, TEXT(""), TEXT("8/7 - Prepared")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        URZ_WorldDebugGeneration* Controller = NewObject<URZ_WorldDebugGeneration>(ActionsOf(EditorWorld));
        URZ_ManualTasksRun* Run = MakeRun(*Controller, Case.Tasks);
        // The record holds the run's last tasks.
        Run->Record.Tasks.RemoveAt(0, Case.Tasks - Case.RecordTasks);
        // An index into the shortened record, not into the run's tasks.
        Run->Record.CurrentTaskIndex = Case.Index;
        // The cast is valid because MakeRun creates tasks of this one class. Every task gets the
        // text, so it appears whichever of them is current.
        for (URZ_WorldDebugPreviewTask* Task : Run->Tasks) static_cast<URZTestPreviewTask*>(Task)->StatusText = FText::FromString(Case.TaskText);
        // The stored outcome shows once the run has stopped. In the running cases it must not
        // appear.
        Run->StatusText = FText::FromString(TEXT("Last outcome"));
        Run->bRunning = Case.bRunning;
        Run->bPreparing = Case.bPreparing;
        Run->bCancelling = Case.bCancelling;
        Run->bCleaningUp = Case.bCleaningUp;
        Run->CleanupIndex = Case.CleanupIndex;
        EXPECT_EQ(Run->GetStatusText().ToString(), FString(Case.Expected));
    }
}

// The controller's rows are a template. GetStatus copies them and fills in the progress of the
// task each row points to, so the test checks both the copies and that the originals stay as they
// were.
TEST_F(FWorldDebugGenerationStatusTest, StepRowsTakeTheirTasksProgress)
{
    URZ_WorldDebugGeneration* Controller = ControllerOf(EditorWorld);
    URZ_ManualTasksRun* Run = MakeRun(*Controller, 2);
    Run->bRunning = true;
    URZTestPreviewTask* First = static_cast<URZTestPreviewTask*>(Run->Tasks[0].Get());
    // In the order completed, in progress, retained. Three different numbers reveal a mix-up.
    First->Progress = {3, 1, 2};
    First->bStarted = true;
    FRZ_WorldDebugGenerationStepRow Row;
    Row.Label = FText::FromString(TEXT("Wait for terrain"));
    Row.TaskIndex = 0;
    // Add stores a copy, so the same local row can be changed and added again for the next index.
    Controller->Steps.Add(Row);
    Row.TaskIndex = 1;
    Controller->Steps.Add(Row);
    // The run has two tasks, so index 9 points at none and the row must be passed through without
    // a lookup.
    Row.TaskIndex = 9;
    Row.Completed = 42;
    Controller->Steps.Add(Row);
    FRZ_WorldDebugGenerationStatus Status = Controller->GetStatus();
    ASSERT_EQ(Status.Steps.Num(), 3);
    EXPECT_EQ(Status.Steps[0].Completed, 3);
    EXPECT_EQ(Status.Steps[0].InProgress, 1);
    EXPECT_EQ(Status.Steps[0].Retained, 2);
    EXPECT_TRUE(Status.Steps[0].bStarted);
    EXPECT_FALSE(Status.Steps[0].bPending);
    // Pending means that the run is going and this task has not started. The first row has started
    // and is therefore not pending.
    EXPECT_TRUE(Status.Steps[1].bPending);
    EXPECT_EQ(Status.Steps[1].Label.ToString(), TEXT("Wait for terrain"));
    EXPECT_EQ(Status.Steps[2].Completed, 42) << "a row outside the run stays as copied";
    Run->bCleaningUp = true;
    // During cleanup the second task still has not started, but it is not going to either, so it
    // no longer counts as pending.
    EXPECT_FALSE(Controller->GetStatus().Steps[1].bPending);
    EXPECT_EQ(Controller->Steps[0].Completed, 0) << "the controller's rows are not written";
}

// Fixes the pairs that turn a configured world-creation task into its preview. A wrong pair would
// make the preview run a different step from the one configured.
TEST_F(FWorldDebugGenerationStatusTest, TheStepRegistryPairsTheWorldCreationTasksWithTheirPreviews)
{
    // One expected registry entry. Kind is compared as a plain number, and the two waits for
    // streaming and for locations share the value 3.
    struct FCase
    {
        const TCHAR* Label;
        uint8 Kind;
        UClass* Source;
        UClass* Preview;
    };
    // Sorted by Id: GeneratePCG, GenerateVoxelWorld, RunGarbageCollection, WaitForAllPCGTasks,
    // WaitForLevelStreaming, WaitForLocations, WaitVoxelLandscape.
    const FCase Cases[] = {
        {TEXT(""), 0, URZ_GeneratePCG_Task::StaticClass(), URZ_WorldDebugPreviewPCG::StaticClass()},
        {TEXT(""), 1, URZ_GenerateVoxelWorld_Task::StaticClass(), URZ_WorldDebugPreviewGenerateVoxel::StaticClass()},
        {TEXT("Release unused memory"), 5, URZ_RunGarbageCollection_Task::StaticClass(), URZ_WorldDebugPreviewGC::StaticClass()},
        {TEXT("Wait for PCG"), 4, URZ_WaitForAllPCGTasks_Task::StaticClass(), URZ_WorldDebugPreviewWaitPCG::StaticClass()},
        {TEXT("Wait for streaming"), 3, URZ_WaitForLevelStreaming_Task::StaticClass(), URZ_WorldDebugPreviewWaitStreaming::StaticClass()},
        {TEXT("Wait for locations"), 3, URZ_WaitForLocations_Task::StaticClass(), URZ_WorldDebugPreviewWaitLocations::StaticClass()},
        {TEXT("Wait for terrain"), 2, URZ_WaitVoxelLandscape_Task::StaticClass(), URZ_WorldDebugPreviewWaitVoxel::StaticClass()},
    };
    const TArray<FRZ_WorldDebugGenerationStep>& Steps = GetWorldDebugGenerationStepRegistry().GetSorted();
    // An exact count, so that a newly registered step fails here until it has a row. The row must
    // go in at its place in the Id order, because the loop compares by position.
    ASSERT_EQ(Steps.Num(), 7);
    for (int32 Index = 0; Index < 7; ++Index)
    {
        SCOPED_TRACE(Index);
        const FRZ_WorldDebugGenerationStep& Step = Steps[Index];
        EXPECT_EQ(Step.Label.ToString(), FString(Cases[Index].Label));
        EXPECT_EQ(Step.Kind, Cases[Index].Kind);
        // The entry holds a function that answers the class, so it is checked before it is called.
        // A null would otherwise crash the whole test program.
        ASSERT_NE(Step.SourceTaskClass, nullptr);
        EXPECT_EQ(Step.SourceTaskClass(), Cases[Index].Source);
        ASSERT_NE(Step.PreviewTaskClass, nullptr);
        EXPECT_EQ(Step.PreviewTaskClass(), Cases[Index].Preview);
        // The run handles its tasks through this base class, so each preview class must derive
        // from it.
        EXPECT_TRUE(Cases[Index].Preview->IsChildOf(URZ_WorldDebugPreviewTask::StaticClass()));
    }
}

// ---- Teardown and the world-change stop

TEST_F(FWorldDebugGenerationStatusTest, AWorldChangeStopsARunningRunAndReleasesItsTasks)
{
    struct FCase
    {
        const char* Name;
        bool bRetained;
        bool bCleaningUp;
        // The exact log expected from the tasks, including the order of the entries.
        TArray<FString> Calls;
    };
    // Tasks stop from last to first and are released from first to last. Retained results take
    // ReleaseRetained in place of Release, and a run that is already cleaning up is stopped
    // without any release from here.
    const FCase Cases[] = {
        {"running", false, false, {TEXT("C.Stop"), TEXT("B.Stop"), TEXT("A.Stop"), TEXT("A.Release"), TEXT("B.Release"), TEXT("C.Release")}},
        {"retained", true, false,
         {TEXT("C.Stop"), TEXT("B.Stop"), TEXT("A.Stop"), TEXT("A.ReleaseRetained"), TEXT("B.ReleaseRetained"), TEXT("C.ReleaseRetained")}},
        {"cleaning up", false, true, {TEXT("C.Stop"), TEXT("B.Stop"), TEXT("A.Stop")}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Calls.Reset();
        URZ_WorldDebugGeneration* Controller = NewObject<URZ_WorldDebugGeneration>(ActionsOf(EditorWorld));
        URZ_ManualTasksRun* Run = MakeRun(*Controller, 3);
        int32 Finishes = 0;
        // Every task gets a counting callback, so the test can show that the stop removed them.
        for (URZ_WorldDebugPreviewTask* Task : Run->Tasks) Task->OnTaskFinishedDelegate.BindLambda([&Finishes](URZ_Task*) { ++Finishes; });
        // Both flags are set, to see that the stop clears preparing along with running.
        Run->bRunning = Run->bPreparing = true;
        Run->bRetainResults = Run->bHasResults = Case.bRetained;
        Run->bCleaningUp = Case.bCleaningUp;
        Run->StopForWorldChange();
        EXPECT_EQ(Calls, Case.Calls);
        EXPECT_EQ(Run->StatusText.ToString(), TEXT("Stopped: world changing"));
        EXPECT_FALSE(Run->bRunning || Run->bPreparing || Run->bCleaningUp);
        // Finishes a task after the stop. Were the callback still bound, the run could be moved on
        // while its world is going away.
        static_cast<URZ_WorldDebugPreviewTask*>(Run->Tasks[0].Get())->FinishOnce();
        EXPECT_EQ(Finishes, 0) << "the finished notifications were unbound";
        Calls.Reset();
        Run->StopForWorldChange();
        // The first stop cleared bRunning, so the second finds nothing to do. This matters because
        // a world change and a teardown can both ask.
        EXPECT_TRUE(Calls.IsEmpty()) << "a stopped run is not stopped again";
    }
}

// Gives the controller one of everything it can hold, namely tickers, a seed, the preview lock,
// the navigation lock and a scheduling source, and checks that Shutdown lets go of each. The run
// is not running, so its tasks are released without a stop.
TEST_F(FWorldDebugGenerationStatusTest, TeardownOfAStoppedRunReleasesEverythingAndPutsTheSwitchesBack)
{
    FScopedRuntimeGeneration Switch(1);
    ASSERT_NE(Switch.Variable, nullptr);
    URZ_GameWorldDebugActions* Actions = ActionsOf(EditorWorld);
    URZ_WorldDebugGeneration* Controller = ControllerOf(EditorWorld);
    URZ_ManualTasksRun* Run = MakeRun(*Controller, 2);
    Run->StatusText = FText::FromString(TEXT("Generated"));
    URZ_ManualPCGSource* Source = NewObject<URZ_ManualPCGSource>(Controller);
    Source->TakeScheduling();
    Controller->Source = Source;
    // The switch goes from 1 to 0 here, which gives the release something to restore.
    Source->SetRuntimeGenerationEnabled(false);
    EXPECT_EQ(Switch.Get(), 0) << "the source paused the editor's runtime generation";
    EXPECT_TRUE(Controller->GetStatus().Label.ToString().EndsWith(TEXT(" - editor PCG scheduling paused")));

    int32 QueueCalls = 0;
    int32 RunCalls = 0;
    // The callbacks answer true and would therefore fire on each tick until they are removed.
    // Counts of 0 after a tick prove the removal.
    Controller->QueueTicker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([&QueueCalls](float) { ++QueueCalls; return true; }));
    Controller->RunTicker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([&RunCalls](float) { ++RunCalls; return true; }));
    Controller->bQueued = true;
    // The seed to go back to. The current one is set to 7 just below, so finding 4242 afterwards
    // shows that it was restored and not merely left alone.
    Controller->PreviousSeed = 4242;
    ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = 7;
    URZ_WorldDebugGeneration::ActivePreview = Controller;
    // Any object will do as the holder, since the test only looks at whether the reference is
    // cleared.
    Controller->NavigationLock = Run;

    Controller->Shutdown();
    // One tick by hand, as the core ticker does not run by itself inside a test.
    FTSTicker::GetCoreTicker().Tick(0.1f);
    EXPECT_EQ(QueueCalls, 0);
    EXPECT_EQ(RunCalls, 0);
    EXPECT_FALSE(Controller->bQueued);
    EXPECT_FALSE(Controller->QueueTicker.IsValid() || Controller->RunTicker.IsValid());
    EXPECT_EQ(Run->StatusText.ToString(), TEXT("Generated")) << "a run that was not running keeps its outcome";
    EXPECT_EQ(Calls, TArray<FString>({TEXT("A.Release"), TEXT("B.Release")}));
    EXPECT_EQ(Controller->Source, nullptr);
    EXPECT_FALSE(Source->bActive);
    EXPECT_TRUE(Source->IsReleased());
    EXPECT_EQ(Switch.Get(), 1) << "the release gives the switch back";
    EXPECT_EQ(ARZ_WorldSeedSubsystemActor::CurrentWorldSeed, 4242);
    // Cleared after use, so a second shutdown would not overwrite a seed set in the meantime.
    EXPECT_FALSE(Controller->PreviousSeed.IsSet());
    EXPECT_FALSE(URZ_WorldDebugGeneration::ActivePreview.IsValid());
    EXPECT_FALSE(Controller->NavigationLock.IsValid());

    // A second release finds nothing to give back: a later pause by someone else stays.
    Switch.Variable->Set(TEXT("0"), ECVF_SetByConsole);
    // Shutdown cleared this field, so the already released source is put back to reach
    // ReleaseManualSource a second time.
    Controller->Source = Source;
    Controller->ReleaseManualSource();
    EXPECT_EQ(Switch.Get(), 0);
    Controller->Source = nullptr;
    // The seed is static and would otherwise still be 4242 in the tests that follow.
    ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = 0;
    EXPECT_NE(Actions, nullptr);
}

// Here nobody calls Shutdown. Destroying the world has to reach the controller by itself, stop the
// running run and give back the switch and the preview lock.
TEST_F(FWorldDebugGenerationStatusTest, TheEndOfTheEditorWorldStopsItsRunningPreview)
{
    FScopedRuntimeGeneration Switch(1);
    URZ_WorldDebugGeneration* Controller = ControllerOf(EditorWorld);
    URZ_ManualTasksRun* Run = MakeRun(*Controller, 2);
    Run->bRunning = true;
    Run->Record.CurrentTaskIndex = 0;
    URZ_ManualPCGSource* Source = NewObject<URZ_ManualPCGSource>(Controller);
    Source->TakeScheduling();
    Controller->Source = Source;
    Source->SetRuntimeGenerationEnabled(false);
    URZ_WorldDebugGeneration::ActivePreview = Controller;
    // A second controller in another world, used at the end to show that its shutdown leaves a
    // foreign preview lock alone.
    URZ_WorldDebugGeneration* Other = NewObject<URZ_WorldDebugGeneration>(ActionsOf(GameWorld));
    // The run is read after its world is gone. The weak pointer tells whether the object still
    // exists before those checks touch it.
    const TWeakObjectPtr<URZ_ManualTasksRun> WeakRun = Run;

    EditorWorld->DestroyWorld(false);
    // The pointer would otherwise still lead to the destroyed world when the fixture is torn down.
    EditorWorld = nullptr;
    ASSERT_TRUE(WeakRun.IsValid());
    EXPECT_EQ(Run->StatusText.ToString(), TEXT("Stopped: world changing"));
    EXPECT_FALSE(Run->bRunning);
    // Stopped last to first, released by the stop, then every task once more by the teardown.
    EXPECT_EQ(Calls, TArray<FString>({TEXT("B.Stop"), TEXT("A.Stop"), TEXT("A.Release"), TEXT("B.Release"), TEXT("A.Release"), TEXT("B.Release")}));
    EXPECT_FALSE(Source->bActive);
    EXPECT_EQ(Switch.Get(), 1);
    EXPECT_FALSE(URZ_WorldDebugGeneration::ActivePreview.IsValid());

    // Another world's controller does not let go of a lock it does not hold.
    URZ_WorldDebugGeneration::ActivePreview = Controller;
    Other->Shutdown();
    // The lock is shared by all controllers, so a shutdown may clear it just when it points to the
    // controller shutting down.
    EXPECT_EQ(URZ_WorldDebugGeneration::ActivePreview.Get(), Controller);
    // Static as well, so it is emptied by hand to keep this controller out of later tests.
    URZ_WorldDebugGeneration::ActivePreview.Reset();
}
