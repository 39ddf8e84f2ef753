/*
 * Runs the PCG generation task and the wait task in a live test world and checks them through
 * component state, the task's lists and captured log text. A test spawns volumes that share one
 * small grid graph by default, starts a task, then steps frames until IsDone or a frame limit, so
 * a stalled task fails the test instead of hanging it. The wait reads its time from the fixture's
 * ClockSeconds, which moves only when a test adds to it, so limits and intervals are reached
 * without real delay. The world seed, the clock and memory hooks and the engine variables outlive
 * a single test, so TearDown has to put them back.
 */
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "PCG/RZ_PCGGenSourceComponent.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGSubsystem.h"
#include "PCGVolume.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "TaskSystem/RZ_GeneratePCG_Task.h"
#include "TaskSystem/RZ_WaitForAllPCGTasks_Task.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
const FName TagA(TEXT("TagA"));
const FName TagB(TEXT("TagB"));

// One node: a grid of points over the volume.
const TCHAR* const GridGraphJson = TEXT(R"({
    "Nodes": [{"Name": "Grid", "Class": "UPCGCreatePointsGridSettings", "Settings": {"CellSize": 200.0, "PointExtent": 25}}],
    "Edges": []
})");
}

// A running game with PCG volumes, the task runner and a clock the waits read.
class FPCGTasksTest : public FWorldGenerationFixture
{
protected:
    // Leaves each test with runtime generation on, a known seed and a clock that stands still. The
    // base SetUp runs first because the calls below use what it prepares.
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        SetEngineVar(TEXT("pcg.RuntimeGeneration.Enable"), TEXT("1"));
        // No free memory figure is below a minimum of 0 MB, so a test that wants a collection for
        // short memory raises this value itself.
        SetCVar(TEXT("tw.Tasks.WaitForAllPCGTasks.GCBelowFreeMB"), TEXT("0"));
        SetCVar(TEXT("tw.Tasks.WaitForAllPCGTasks.GCThresholdMB"), TEXT("0"));
        // The clock stands still unless a test moves it, so 600 seconds are not reached by
        // stepping frames alone.
        SetCVar(TEXT("tw.Tasks.WaitForAllPCGTasks.TimeoutSeconds"), TEXT("600"));
        // The lambda reads the member at each call, so a wait that is already running sees a later
        // change to ClockSeconds. It holds this fixture's address and must not outlive it.
        URZ_WaitForAllPCGTasks_Task::Clock = [this]() { return ClockSeconds; };
        FString Error;
        // The name GridGraph matters: several tests expect it in the log text.
        Graph = Keep(UPCGGraph::LoadFromJson(GridGraphJson, GetTransientPackage(), FName(TEXT("GridGraph")), Error));
        ASSERT_NE(Graph, nullptr) << *Error;
        PreviousSeed = ARZ_WorldSeedSubsystemActor::CurrentWorldSeed;
        // Any value but 0 would do here; RuntimeVolumeGeneratedBeforeTheSeed uses 0 for a seed
        // that is not set yet. Tests compare the components' Seed with 1234.
        ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = 1234;
    }

    void TearDown() override
    {
        // Both hooks are static and the clock points into this fixture, so they are cleared before
        // the fixture goes away.
        URZ_WaitForAllPCGTasks_Task::Clock = nullptr;
        URZ_WaitForAllPCGTasks_Task::MemoryReader = nullptr;
        ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = PreviousSeed;
        FWorldGenerationFixture::TearDown();
        // SavedEngineVars holds the values from before SetUp, so a variable that was changed twice
        // in a test still returns to its first value.
        for (const auto& [Name, Value] : SavedEngineVars) SetAtCodePriority(Name.c_str(), *Value);
    }

    // The engine's generation variables are written by the boost at the set-by-code priority; tests set
    // them at that priority too, so that no later write of the boost is refused.
    static void SetAtCodePriority(const TCHAR* Name, const TCHAR* Value)
    {
        IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
        ASSERT_NE(Variable, nullptr) << Name;
        // A console variable refuses a write of lower priority than its last one. Dropping the
        // recorded priority to the lowest first lets the Set below succeed even if the variable
        // was last set from, say, the command line.
        Variable->SetFlags((Variable->GetFlags() & ~ECVF_SetByMask) | ECVF_SetByConstructor);
        Variable->Set(Value, ECVF_SetByCode);
    }
    // Remembers the old value for TearDown, then writes the new one. An unknown name fails the
    // test and leaves nothing to restore.
    void SetEngineVar(const TCHAR* Name, const TCHAR* Value)
    {
        IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
        ASSERT_NE(Variable, nullptr) << Name;
        // try_emplace keeps an existing entry. When SetUp writes 1 and a test then writes 0, the
        // saved value is still the one from before SetUp.
        SavedEngineVars.try_emplace(Name, Variable->GetString());
        SetAtCodePriority(Name, Value);
    }

    // Spawns deferred so that the tag, graph and trigger are in place before FinishSpawning starts
    // the actor. Passing null for VolumeGraph means the shared Graph, so a volume without a graph
    // has to be made by clearing the component's Graph afterwards.
    APCGVolume* SpawnVolume(FName Tag, EPCGComponentGenerationTrigger Trigger = EPCGComponentGenerationTrigger::GenerateOnDemand,
                            UPCGGraph* VolumeGraph = nullptr)
    {
        APCGVolume* Volume = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform());
        Volume->BoxExtent = FVector(1000.0, 1000.0, 100.0);
        Volume->Tags.Add(Tag);
        Volume->GetPCGComponent()->Graph = VolumeGraph ? VolumeGraph : Graph;
        Volume->GetPCGComponent()->GenerationTrigger = Trigger;
        Volume->FinishSpawning(FTransform());
        return Volume;
    }

    // The first player's pawn, carrying a generation source.
    APawn* PossessPawnWithGenSource()
    {
        // An existing first player controller is reused; one is spawned only when the world has
        // none.
        APlayerController* Controller = World->GetFirstPlayerController();
        if (!Controller)
        {
            Controller = World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        }
        APawn* Pawn = World->SpawnActor<APawn>(APawn::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        URZ_PCGGenSourceComponent* Source = NewObject<URZ_PCGGenSourceComponent>(Pawn, FName(TEXT("GenSource")));
        Pawn->AddOwnedComponent(Source);
        // A component created at run time takes no part in the world until it is registered, so
        // this comes before the controller takes the pawn.
        Source->RegisterComponent();
        Controller->Possess(Pawn);
        return Pawn;
    }

    // A runtime volume whose scheduler has made cells around the player before the world seed was set.
    APCGVolume* RuntimeVolumeGeneratedBeforeTheSeed()
    {
        // The seed stays 0 when this returns. The caller must set it before it runs the generate
        // task, or no cell would count as made too early.
        ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = 0;
        // The pawn comes before the volume, so the scheduler has a source to make cells around
        // during the five frames.
        PossessPawnWithGenSource();
        APCGVolume* Runtime = SpawnVolume(TagA, EPCGComponentGenerationTrigger::GenerateAtRuntime);
        Frames(5);
        return Runtime;
    }

    // Starts the task and returns the instance held by the runner's record, which is the one whose
    // lists change. The result is null if the task already finished inside RunTask, because its
    // record is then gone. Handle is kept for IsDone.
    URZ_GeneratePCG_Task* RunGenerate(const TArray<FName>& VolumeTags)
    {
        URZ_GeneratePCG_Task* Template = MakeTemplate<URZ_GeneratePCG_Task>();
        Template->VolumeActorTags = VolumeTags;
        Handle = Tasks->RunTask(Template, FRZ_OnTasksFinished());
        const FRZ_TasksRecord* Record = Tasks->RegisteredTasks.Find(Handle);
        return Record ? Cast<URZ_GeneratePCG_Task>(Record->GetCurrentTask()) : nullptr;
    }

    // Asks for both signs of the end: the handle reports completion and its record has been
    // removed. It speaks only of the list started last, since each start overwrites Handle.
    bool IsDone() const { return Tasks->AreTasksCompleted(Handle) && !Tasks->RegisteredTasks.Contains(Handle); }

    UPCGGraph* Graph = nullptr;
    FRZ_TaskHandle Handle;
    // Starts above zero, so a wait that took the raw reading for elapsed time would pass a 30
    // second limit at once and fail its test.
    double ClockSeconds = 100.0;
    int32 PreviousSeed = 0;
    std::map<std::string, FString> SavedEngineVars;
};

TEST_F(FPCGTasksTest, VolumesGenerateOneAfterAnotherInRecordOrderWithTheWorldSeed)
{
    // TagB is spawned first but comes second in the task's tags. The expected order A1, A2, B1
    // therefore shows that the tag list decides first, and that spawn order counts only within one
    // tag.
    APCGVolume* B1 = SpawnVolume(TagB);
    APCGVolume* A1 = SpawnVolume(TagA);
    APCGVolume* A2 = SpawnVolume(TagA);
    FLogCapture Capture;

    URZ_GeneratePCG_Task* Task = RunGenerate({TagA, TagB});
    ASSERT_NE(Task, nullptr);
    // The lists are read again after the runner has dropped its record, so the task has to stay
    // alive until the end of the test.
    Keep(Task);
    ASSERT_EQ(Task->RegisteredPCGVolumes.Num(), 3);
    EXPECT_EQ(Task->RegisteredPCGVolumes[0].Volume.Get(), A1);
    EXPECT_EQ(Task->RegisteredPCGVolumes[1].Volume.Get(), A2);
    EXPECT_EQ(Task->RegisteredPCGVolumes[2].Volume.Get(), B1);
    EXPECT_TRUE(Capture.Contains(TEXT("PCG generation boost begin: 'URZ_GeneratePCG_Task' (1 active)")) ||
                Capture.Contains(TEXT("PCG generation boost begin: 'RZ_GeneratePCG_Task' (1 active)")));

    // Never more than one volume at a time, and each only after the one before it finished.
    for (int32 FrameIndex = 0; FrameIndex < 200 && !IsDone(); ++FrameIndex)
    {
        const int32 Generating = int32(A1->GetPCGComponent()->IsGenerating()) + int32(A2->GetPCGComponent()->IsGenerating()) +
                                 int32(B1->GetPCGComponent()->IsGenerating());
        // Zero is allowed as well, for frames in which no volume is generating.
        EXPECT_LE(Generating, 1);
        // Two checks cover the chain: B1 needs A2 finished, and A2 needs A1 finished.
        if (B1->GetPCGComponent()->IsGenerating())
        {
            EXPECT_TRUE(A2->GetPCGComponent()->IsGenerated());
        }
        if (A2->GetPCGComponent()->IsGenerating())
        {
            EXPECT_TRUE(A1->GetPCGComponent()->IsGenerated());
        }
        Frame();
    }
    ASSERT_TRUE(IsDone());
    ASSERT_EQ(Task->FinishedPCGComponents.Num(), 3);
    EXPECT_EQ(Task->FinishedPCGComponents[0].Get(), A1->GetPCGComponent());
    EXPECT_EQ(Task->FinishedPCGComponents[1].Get(), A2->GetPCGComponent());
    EXPECT_EQ(Task->FinishedPCGComponents[2].Get(), B1->GetPCGComponent());
    for (APCGVolume* Volume : {A1, A2, B1})
    {
        EXPECT_EQ(Volume->GetPCGComponent()->Seed, 1234);
        EXPECT_TRUE(Volume->GetPCGComponent()->bActivated);
        EXPECT_TRUE(Capture.ContainsExact(FString::Printf(TEXT("Finished generating PCG Volume '%s'."), *Volume->GetName())));
    }
    // One boost spans the whole task, so three volumes still give a single end line.
    EXPECT_EQ(Capture.Count(TEXT("PCG generation boost end:")), 1);
    EXPECT_FALSE(Capture.Contains(TEXT("Volume is not valid")));
    EXPECT_FALSE(Capture.Contains(TEXT("refused to generate")));
}

TEST_F(FPCGTasksTest, NoMatchingVolumeWarnsAndFinishesWithoutABoost)
{
    SpawnVolume(TagB);
    FLogCapture Capture;
    // The returned task is ignored because it can be null here: without a matching volume the task
    // ends inside the start, which is why IsDone holds with no frame stepped.
    RunGenerate({TagA});
    EXPECT_TRUE(IsDone());
    EXPECT_TRUE(Capture.Contains(TEXT("URZ_GeneratePCG_Task::Execute: No valid PCG Volumes found with the specified tags."), ELogVerbosity::Warning));
    EXPECT_FALSE(Capture.Contains(TEXT("PCG generation boost begin")));
}

TEST_F(FPCGTasksTest, DeactivatedAndGraphlessVolumesAreSkippedWhenTheTaskIsMade)
{
    APCGVolume* Off = SpawnVolume(TagA);
    Off->GetPCGComponent()->bActivated = false;
    APCGVolume* NoGraph = SpawnVolume(TagA);
    // Cleared after spawning, because SpawnVolume would replace a null graph with the shared one.
    NoGraph->GetPCGComponent()->Graph = nullptr;
    SpawnVolume(TagA);
    FLogCapture Capture;
    URZ_GeneratePCG_Task* Task = Keep(RunGenerate({TagA}));
    // Three volumes carry the tag, but the deactivated one and the one without a graph are
    // filtered out during the start, before any frame runs.
    EXPECT_EQ(Task->RegisteredPCGVolumes.Num(), 1);
    EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("Tried to activate PCG Volume '%s' with tag 'TagA', but it's deactivated. Remove it?"), *Off->GetName()),
                                 ELogVerbosity::Display));
    EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("URZ_GeneratePCG_Task::Execute: PCG Volume '%s' with tag 'TagA' has no valid PCG Graph assigned."),
                                                 *NoGraph->GetName()),
                                 ELogVerbosity::Warning));
    Frames(60);
    EXPECT_TRUE(IsDone());
}

TEST_F(FPCGTasksTest, AVolumeThatVanishedBeforeItsTurnIsSkipped)
{
    APCGVolume* First = SpawnVolume(TagA);
    APCGVolume* Gone = SpawnVolume(TagA);
    APCGVolume* Last = SpawnVolume(TagA);
    FLogCapture Capture;
    URZ_GeneratePCG_Task* Task = Keep(RunGenerate({TagA}));
    ASSERT_EQ(Task->RegisteredPCGVolumes.Num(), 3);
    // Destroyed after registration, so all three records exist and the gap is found only when the
    // turn of this volume comes.
    Gone->Destroy();
    for (int32 Index = 0; Index < 200 && !IsDone(); ++Index) Frame();
    ASSERT_TRUE(IsDone()) << "the task must not stall on the vanished volume";
    // The vanished volume leaves no entry: three records give two finished components, First and
    // Last.
    ASSERT_EQ(Task->FinishedPCGComponents.Num(), 2);
    EXPECT_EQ(Task->FinishedPCGComponents[0].Get(), First->GetPCGComponent());
    EXPECT_EQ(Task->FinishedPCGComponents[1].Get(), Last->GetPCGComponent());
    EXPECT_TRUE(Capture.Contains(TEXT("FRZ_PCGVolumeRecord::GetPCGComponent: Volume is not valid."), ELogVerbosity::Warning));
}

TEST_F(FPCGTasksTest, ARuntimeVolumeGoesStraightToTheWaitWhichEndsOnceTheCellsAroundThePlayerAreGenerated)
{
    PossessPawnWithGenSource();
    APCGVolume* Runtime = SpawnVolume(TagA, EPCGComponentGenerationTrigger::GenerateAtRuntime);
    FLogCapture Capture;
    URZ_GeneratePCG_Task* Task = Keep(RunGenerate({TagA}));
    ASSERT_NE(Task, nullptr);
    EXPECT_EQ(Task->FinishedPCGComponents.Num(), 1) << "a runtime volume does not wait for its own event";
    ASSERT_NE(Task->WaitForAllPCGTasks.Get(), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("Starting Task: Wait For All PCG Tasks")));
    EXPECT_FALSE(IsDone());

    for (int32 Index = 0; Index < 300 && !IsDone(); ++Index) Frame();
    ASSERT_TRUE(IsDone());
    UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(World);
    const TArray<UPCGComponent*> Cells = Subsystem->GetRuntimeCells(Runtime->GetPCGComponent());
    ASSERT_FALSE(Cells.IsEmpty());
    // The check above that the list is not empty keeps this loop from passing without looking at a
    // single cell.
    for (const UPCGComponent* Cell : Cells) EXPECT_TRUE(Cell->IsGenerated());
}

TEST_F(FPCGTasksTest, TheWaitEndsAfterItsLimitWithoutAPawnAndWhileGenerationStaysPending)
{
    SetCVar(TEXT("tw.Tasks.WaitForAllPCGTasks.TimeoutSeconds"), TEXT("30"));
    struct FCase
    {
        bool bPawn;
        const TCHAR* Reason;
    };
    // The case without a pawn must come first, because a pawn spawned for the other case stays in
    // the world.
    for (const FCase& Case : {FCase{false, TEXT("no player pawn appeared")}, FCase{true, TEXT("runtime generation is still pending around the player")}})
    {
        if (Case.bPawn)
        {
            PossessPawnWithGenSource();
            // Held generation never completes a cell.
            SetEngineVar(TEXT("pcg.RuntimeGeneration.Enable"), TEXT("0"));
            SpawnVolume(TagB, EPCGComponentGenerationTrigger::GenerateAtRuntime)->GetPCGComponent()->bActivated = true;
        }
        FLogCapture Capture;
        Handle = Tasks->RunTask(MakeTemplate<URZ_WaitForAllPCGTasks_Task>(), FRZ_OnTasksFinished());
        // These frames let the wait start at the current clock reading. In the first case that is
        // 100: at 129 it has waited 29 seconds and goes on, at 130 it reaches 30 and gives up, so
        // the limit itself already counts as reached. The second case runs from 130 to 160.
        Frames(5);
        ClockSeconds += 29.0;
        Frames(2);
        EXPECT_FALSE(IsDone()) << Case.Reason;
        ClockSeconds += 1.0;
        Frame();
        EXPECT_TRUE(IsDone()) << Case.Reason;
        EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("Wait For All PCG Tasks: gave up after 30.0 s (tw.Tasks.WaitForAllPCGTasks.TimeoutSeconds 30.0): %s; world creation goes on."), Case.Reason),
                                     ELogVerbosity::Warning));
    }
}

TEST_F(FPCGTasksTest, ADedicatedServerDoesNotWaitForAPlayer)
{
    const ENetMode Previous = World->GetNetMode();
    World->SetNetMode(NM_DedicatedServer);
    Handle = Tasks->RunTask(MakeTemplate<URZ_WaitForAllPCGTasks_Task>(), FRZ_OnTasksFinished());
    Frame();
    // Read before the net mode is put back, so that TearDown runs in the original mode whatever
    // the result. There is no pawn and the clock stands still, so the timeout cannot be what ended
    // the wait.
    const bool bDone = IsDone();
    World->SetNetMode(Previous);
    EXPECT_TRUE(bDone);
}

TEST_F(FPCGTasksTest, ShortFreeMemoryCollectsOnTheFirstPollThenAtMostEveryMinimumInterval)
{
    // The reader below reports 3000 MB free, which is under this minimum on each check.
    SetCVar(TEXT("tw.Tasks.WaitForAllPCGTasks.GCBelowFreeMB"), TEXT("4096"));
    SetCVar(TEXT("tw.Tasks.WaitForAllPCGTasks.GCMinIntervalSeconds"), TEXT("5"));
    SetCVar(TEXT("tw.Tasks.WaitForAllPCGTasks.MemoryCheckIntervalSeconds"), TEXT("1"));
    // Held generation keeps the wait open for the whole ten seconds, so the collections can be
    // counted.
    SetEngineVar(TEXT("pcg.RuntimeGeneration.Enable"), TEXT("0"));
    PossessPawnWithGenSource();
    SpawnVolume(TagB, EPCGComponentGenerationTrigger::GenerateAtRuntime);
    URZ_WaitForAllPCGTasks_Task::MemoryReader = []() {
        FRZ_MemorySnapshot Snapshot;
        // Megabytes become bytes by a shift of 20. The uint64 is needed because 3000 MB is
        // 3145728000 bytes, more than a signed 32-bit integer holds.
        Snapshot.UsedPhysical = uint64(2000) << 20;
        Snapshot.AvailablePhysical = uint64(3000) << 20;
        return Snapshot;
    };
    FLogCapture Capture;
    Handle = Tasks->RunTask(MakeTemplate<URZ_WaitForAllPCGTasks_Task>(), FRZ_OnTasksFinished());
    Frame();
    // The clock has not moved yet, so the first collection does not wait for an interval to pass.
    EXPECT_EQ(Capture.Count(TEXT("collecting garbage")), 1);
    EXPECT_TRUE(Capture.Contains(TEXT("Wait For All PCG Tasks: used 2000 MB (limit 0), 3000 MB free (minimum 4096), collecting garbage (1 in this wait).")));
    // Memory is short at each step of one second, but the five second minimum lets through only
    // the steps at 5 and 10. With the one at 0 that makes three.
    for (int32 Second = 1; Second <= 10; ++Second)
    {
        ClockSeconds += 1.0;
        Frame();
    }
    EXPECT_EQ(Capture.Count(TEXT("collecting garbage")), 3) << "at 0, 5 and 10 seconds";
    EXPECT_FALSE(IsDone());
}

TEST_F(FPCGTasksTest, ThePendingLineListsEightComponentsAndCountsTheRest)
{
    TArray<APCGVolume*> Volumes;
    // Eleven is eight listed plus three counted, which gives the "+3 more" at the end of the line.
    for (int32 Index = 0; Index < 11; ++Index) Volumes.Add(SpawnVolume(TagA));
    // No frame runs between these starts and the log call, so all eleven are still generating when
    // the line is written.
    for (APCGVolume* Volume : Volumes) ASSERT_TRUE(Volume->GetPCGComponent()->Generate(true));
    // Made directly and not started on the runner, so the only pending line in the capture is the
    // one the test asks for.
    URZ_WaitForAllPCGTasks_Task* Wait = Keep(NewObject<URZ_WaitForAllPCGTasks_Task>(World));
    FLogCapture Capture;
    Wait->LogPendingGeneration(2.0);
    const TArray<FCapturedLogMessage> Messages = Capture.GetMessages();
    ASSERT_EQ(Messages.Num(), 1);
    EXPECT_TRUE(Messages[0].Message.StartsWith(TEXT("Wait For All PCG Tasks: 2.0 s waited, used "))) << *Messages[0].Message;
    const FString& Line = Messages[0].Message;
    EXPECT_TRUE(Line.Contains(TEXT(" MB, 11 PCG component(s) generating: "))) << *Line;
    int32 Listed = 0;
    // Counts names without assuming which eight are listed. The graph suffix closes the name, so
    // one ending in _1 does not match one ending in _10.
    for (APCGVolume* Volume : Volumes) Listed += Line.Contains(Volume->GetName() + TEXT(" (GridGraph)")) ? 1 : 0;
    EXPECT_EQ(Listed, 8);
    EXPECT_TRUE(Messages[0].Message.EndsWith(TEXT(", +3 more"))) << *Messages[0].Message;

    // With nothing generating, the line takes its other form, which names no component.
    for (APCGVolume* Volume : Volumes) Volume->GetPCGComponent()->CancelGeneration();
    Capture.Clear();
    Wait->LogPendingGeneration(3.0);
    EXPECT_TRUE(Capture.Contains(TEXT("no PCG component generating; the runtime generation scheduler still has tiles queued around the player's gen source.")));
}

TEST_F(FPCGTasksTest, RuntimeCellsMadeBeforeTheSeedAreRegeneratedAndALateReportStartsNothing)
{
    APCGVolume* Runtime = RuntimeVolumeGeneratedBeforeTheSeed();
    UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(World);
    const int32 EarlyCells = Subsystem->GetRuntimeCells(Runtime->GetPCGComponent()).Num();
    // Without early cells there would be nothing to regenerate and the test would prove nothing.
    ASSERT_GT(EarlyCells, 0);

    ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = 1234;
    FLogCapture Capture;
    URZ_GeneratePCG_Task* Task = Keep(RunGenerate({TagA}));
    // The message names the volume by its graph, not by its actor, and it is written during the
    // start.
    EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("PCG Volume 'GridGraph': %d runtime cell(s) were generated before the world seed was set; regenerating them."), EarlyCells),
                                 ELogVerbosity::Display));

    URZ_WaitForAllPCGTasks_Task* Wait = Task->WaitForAllPCGTasks.Get();
    ASSERT_NE(Wait, nullptr);
    // Repeats the report for a component that is already in the finished list. The same wait
    // object and a count still at 1 show that the repeat neither starts a second wait nor adds an
    // entry.
    Task->OnPCGGenerationFinished(Runtime->GetPCGComponent());
    EXPECT_EQ(Task->WaitForAllPCGTasks.Get(), Wait);
    EXPECT_EQ(Task->FinishedPCGComponents.Num(), 1);

    for (int32 Index = 0; Index < 300 && !IsDone(); ++Index) Frame();
    ASSERT_TRUE(IsDone());
    EXPECT_EQ(Capture.Count(TEXT("Finishing Task: Wait For All PCG Tasks")), 1);
    EXPECT_EQ(Capture.Count(TEXT("PCG generation boost end:")), 1);
    EXPECT_EQ(Runtime->GetPCGComponent()->Seed, 1234);
}

TEST_F(FPCGTasksTest, OnlyRuntimeCellsThatAreGeneratedOrGeneratingCountAsEarly)
{
    APCGVolume* Runtime = RuntimeVolumeGeneratedBeforeTheSeed();
    UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(World);
    const TArray<UPCGComponent*> Cells = Subsystem->GetRuntimeCells(Runtime->GetPCGComponent());
    // At least two cells are needed, so that one remains to be counted after the first is cleaned.
    // With 9 cells the message must say 8.
    ASSERT_GT(Cells.Num(), 1);
    // A cell with neither output nor a generation in flight holds nothing made before the seed.
    Cells[0]->Cleanup(true);
    ASSERT_FALSE(Cells[0]->IsGenerated() || Cells[0]->IsGenerating());

    ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = 1234;
    FLogCapture Capture;
    Keep(RunGenerate({TagA}));
    EXPECT_TRUE(Capture.Contains(
        FString::Printf(TEXT("PCG Volume 'GridGraph': %d runtime cell(s) were generated before the world seed was set; regenerating them."),
                        Cells.Num() - 1)));
}
