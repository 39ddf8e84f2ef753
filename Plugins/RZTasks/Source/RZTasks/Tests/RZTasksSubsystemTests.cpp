/*
 * Drives the task runner inside an engine loop and checks the order of starts, completions and
 * announcements, the handling of bad input, the loading screen and the built-in tasks. The fixture
 * boots an engine per test, keeps test objects rooted and records completions; manual test tasks
 * write created: and start: entries to a shared journal and run until a test finishes them, or
 * finish inside their start. Handle values are compared relative to one another, because the
 * counter behind them belongs to the process and is not reset between tests.
 */
#include "DefaultTasks/RZ_RunGarbageCollection_Task.h"
#include "DefaultTasks/RZ_RunTaskCollection_Task.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "LoadingScreenManager.h"
#include "Logging/LogCapture.h"
#include "RZTasksLog.h"
#include "RZTasksTestTypes.h"
#include "RZ_TasksCollection.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Misc/OutputDeviceRedirector.h"
#include "RZ_TasksSubsystem.h"
#include "TimerManager.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using FJournal = std::vector<std::string>;

class FTasksFixture : public ::testing::Test
{
protected:
    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_TasksSubsystem* Tasks = nullptr;
    URZTestTasksListener* Listener = nullptr;
    TArray<UObject*> Rooted;
    // Handle values passed to the callbacks of Recorder, in the order the lists completed.
    std::vector<int32> Completions;

    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        Tasks = World->GetSubsystem<URZ_TasksSubsystem>();
        ASSERT_NE(Tasks, nullptr);
        Listener = Keep(NewObject<URZTestTasksListener>());
        Tasks->GetOnAllTasksFinished().AddDynamic(Listener, &URZTestTasksListener::OnAllFinished);
        // The journal is shared by all tests of the process, so entries of an earlier test must go
        // before this one starts.
        FRZTestTaskJournal::Get().clear();
    }

    void TearDown() override
    {
        for (UObject* Object : Rooted)
        {
            if (IsValid(Object)) Object->RemoveFromRoot();
        }
        Loop.Exit();
    }

    // Roots an object until TearDown. The fixture's raw pointers mean nothing to the garbage
    // collector, so without the root a collection during a test could destroy templates and
    // listeners.
    template <typename T>
    T* Keep(T* Object)
    {
        Object->AddToRoot();
        Rooted.Add(Object);
        return Object;
    }

    // Makes a rooted template outside any world. By default it is in use and runs until the test
    // finishes it; with bFinishOnStart it ends inside its own start.
    URZTestManualTask* Template(const TCHAR* Name, bool bFinishOnStart = false, bool bInUse = true)
    {
        URZTestManualTask* Task = Keep(NewObject<URZTestManualTask>());
        Task->OptionalTaskName = FName(Name);
        Task->FinishOnStart = bFinishOnStart;
        Task->IsInUse = bInUse;
        return Task;
    }

    FRZ_OnTasksFinished Recorder()
    {
        return FRZ_OnTasksFinished::CreateLambda([this](FRZ_TaskHandle Handle) { Completions.push_back(Handle.Value); });
    }

    // Returns the live copy, not the template, and null once the list has been removed or while
    // its current task is garbage.
    URZ_Task* CurrentTask(FRZ_TaskHandle Handle) const
    {
        const FRZ_TasksRecord* Record = Tasks->RegisteredTasks.Find(Handle);
        return Record ? Record->GetCurrentTask() : nullptr;
    }

    // Finishes the current task of the list.
    void FinishCurrent(FRZ_TaskHandle Handle)
    {
        URZ_Task* Task = CurrentTask(Handle);
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_NE(Task, nullptr);
        Task->FinishTask();
    }

    static const FJournal& Journal() { return FRZTestTaskJournal::Get(); }
};
}

// Three tasks that wait to be finished by hand show the whole life of a list: remaining counts go
// 2, 1, 0 as the tasks start, and only the third finish triggers the completion.
TEST_F(FTasksFixture, ListRunsOneTaskAtATimeAndCompletesOnce)
{
    FLogCapture Capture;
    const TArray<URZ_Task*> List = {Template(TEXT("A")), Template(TEXT("B")), Template(TEXT("C"))};
    const FRZ_TaskHandle Handle = Tasks->RunTasks(FName(TEXT("Stages")), List, Recorder());
    ASSERT_TRUE(Handle.IsValid());

    // Every live task is made before the first one starts.
    EXPECT_EQ(Journal(), (FJournal{"created:A", "created:B", "created:C", "start:A"}));
    EXPECT_EQ(Tasks->GetRemainingTaskCount(Handle), 2);
    EXPECT_FALSE(Tasks->AreTasksCompleted(Handle));

    // Frames pass without anything moving on until the task finishes.
    for (int32 Frame = 0; Frame < 3; ++Frame) Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Journal().size(), 4u);

    FinishCurrent(Handle);
    EXPECT_EQ(Journal().back(), "start:B");
    EXPECT_EQ(Tasks->GetRemainingTaskCount(Handle), 1);
    FinishCurrent(Handle);
    EXPECT_EQ(Journal().back(), "start:C");
    // Completed as soon as the last task has been started, before it finishes.
    EXPECT_EQ(Tasks->GetRemainingTaskCount(Handle), 0);
    EXPECT_TRUE(Tasks->AreTasksCompleted(Handle));
    EXPECT_TRUE(Completions.empty());

    FinishCurrent(Handle);
    EXPECT_EQ(Completions, (std::vector<int32>{Handle.Value}));
    EXPECT_EQ(Listener->Calls, 1);
    EXPECT_FALSE(Tasks->HasRunningTasks());
    // The handle is no longer registered, and an unregistered handle counts as completed with
    // nothing remaining.
    EXPECT_TRUE(Tasks->AreTasksCompleted(Handle));
    EXPECT_EQ(Tasks->GetRemainingTaskCount(Handle), 0);

    EXPECT_TRUE(Capture.ContainsExact(TEXT("FRZ_TasksRecord::StartNextTask: Starting task 1/3 in collection 'Stages'.")));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("FRZ_TasksRecord::StartNextTask: Starting task 3/3 in collection 'Stages'.")));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("Starting Task: B")));
    EXPECT_TRUE(Capture.Contains(TEXT("Finishing Task: C (Duration: ")));
    EXPECT_TRUE(Capture.Contains(TEXT("FRZ_TasksRecord::StartNextTask: All tasks in collection 'Stages' completed in ")));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
}

// Running one template in two lists at once must give two separate live objects, so that progress
// and bindings of one run do not leak into the other or into the template.
TEST_F(FTasksFixture, LiveTasksAreCopiesOfTheirTemplatesOwnedByTheRunner)
{
    URZTestManualTask* A = Template(TEXT("A"));
    // The live copies must carry these values over, which shows that the template was used for
    // construction.
    A->Payload = 42;
    A->ShowLoadingScreen = false;
    const TArray<URZ_Task*> List = {A};
    const FRZ_TaskHandle First = Tasks->RunTasks(FName(TEXT("One")), List, FRZ_OnTasksFinished());
    const FRZ_TaskHandle Second = Tasks->RunTasks(FName(TEXT("Two")), List, FRZ_OnTasksFinished());

    URZTestManualTask* LiveFirst = Cast<URZTestManualTask>(CurrentTask(First));
    URZTestManualTask* LiveSecond = Cast<URZTestManualTask>(CurrentTask(Second));
    ASSERT_NE(LiveFirst, nullptr);
    ASSERT_NE(LiveSecond, nullptr);
    EXPECT_NE(LiveFirst, A);
    EXPECT_NE(LiveFirst, LiveSecond);
    EXPECT_EQ(LiveFirst->GetOuter(), Tasks);
    EXPECT_EQ(LiveFirst->Payload, 42);
    EXPECT_FALSE(LiveFirst->ShowLoadingScreen);
    EXPECT_EQ(LiveFirst->GetTaskName(), FName(TEXT("A")));
    // The outer is what leads GetWorld to the runner's world, although the template itself belongs
    // to none.
    EXPECT_EQ(LiveFirst->GetWorld(), World);

    // The template itself was never started and keeps no binding.
    EXPECT_EQ(A->StartTime, 0.0);
    EXPECT_FALSE(A->OnTaskFinishedDelegate.IsBound());

    // Unreferenced after completion, the live tasks are collected.
    const TWeakObjectPtr<URZ_Task> WeakFirst(LiveFirst);
    // Finishing completes both one-task lists, which removes their records and with them the
    // references that kept the live tasks alive.
    LiveFirst->FinishTask();
    LiveSecond->FinishTask();
    CollectGarbage();
    EXPECT_FALSE(WeakFirst.IsValid());
    EXPECT_TRUE(IsValid(A));
}

// Null, garbage and not-in-use entries are all dropped while the record is built, so the list has
// no tasks and its completion must fire before RunTasks returns.
TEST_F(FTasksFixture, ListWithNothingToRunCompletesInsideRunTasks)
{
    FLogCapture Capture;
    bool bCompletedBeforeReturn = false;
    // Starts at -1 so that a completion that never ran cannot look like a count of 0.
    int32 ListenerCallsAtCompletion = -1;
    URZTestManualTask* Dead = Template(TEXT("Dead"));
    Dead->MarkAsGarbage();
    const TArray<URZ_Task*> List = {nullptr, Dead, Template(TEXT("Off"), false, false)};
    const FRZ_TaskHandle Handle = Tasks->RunTasks(FName(TEXT("Nothing")), List,
                                                  FRZ_OnTasksFinished::CreateLambda(
                                                      [&](FRZ_TaskHandle Completed)
                                                      {
                                                          bCompletedBeforeReturn = true;
                                                          ListenerCallsAtCompletion = Listener->Calls;
                                                          Completions.push_back(Completed.Value);
                                                      }));
    EXPECT_TRUE(bCompletedBeforeReturn);
    EXPECT_EQ(Completions, (std::vector<int32>{Handle.Value}));
    // The caller's completion runs before the runner forgets the list and tells the scripts.
    EXPECT_EQ(ListenerCallsAtCompletion, 0);
    EXPECT_EQ(Listener->Calls, 1);
    EXPECT_FALSE(Tasks->HasRunningTasks());
    // Not-in-use templates are never instantiated.
    EXPECT_TRUE(Journal().empty());

    // One warning for the null entry and one for the garbage entry; the third entry is valid and
    // gets the not-in-use warning instead.
    EXPECT_EQ(Capture.Count(TEXT("URZ_TasksSubsystem::RunTasks: Task in TasksCollection is not valid.")), 2);
    EXPECT_TRUE(Capture.Contains(LogRZTasks.GetCategoryName(), ELogVerbosity::Warning,
                                 TEXT("URZ_TasksSubsystem::RunTasks: Task 'Off' is not marked as In Use.")));
    // The duration is exactly 0.00 because the start time is set only when a first task is taken,
    // and none was.
    EXPECT_TRUE(Capture.ContainsExact(TEXT("FRZ_TasksRecord::StartNextTask: All tasks in collection 'Nothing' completed in 0.00 seconds.")));

    // An empty list completes the same way.
    Completions.clear();
    const FRZ_TaskHandle Empty = Tasks->RunTasks(FName(TEXT("Empty")), TArray<URZ_Task*>(), Recorder());
    EXPECT_EQ(Completions, (std::vector<int32>{Empty.Value}));
    EXPECT_EQ(Listener->Calls, 2);
}

// The skipped template leaves no gap: B is number 2 of 2, not 3 of 3, and the middle entry never
// reaches the journal.
TEST_F(FTasksFixture, NotInUseTemplatesAreNotCounted)
{
    FLogCapture Capture;
    const TArray<URZ_Task*> List = {Template(TEXT("A"), true), Template(TEXT("Skip"), true, false), Template(TEXT("B"), true)};
    Tasks->RunTasks(FName(TEXT("Counted")), List, Recorder());
    EXPECT_EQ(Journal(), (FJournal{"created:A", "created:B", "start:A", "start:B"}));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("FRZ_TasksRecord::StartNextTask: Starting task 2/2 in collection 'Counted'.")));
    EXPECT_EQ(Completions.size(), 1u);
}

// Each start finishes its task, which starts the next from within, so the whole list runs through
// nested calls before RunTasks returns. The runner must not lose the record or complete twice on
// the way.
TEST_F(FTasksFixture, TasksFinishingInTheirStartCompleteTheListInOneCall)
{
    const TArray<URZ_Task*> List = {Template(TEXT("A"), true), Template(TEXT("B"), true), Template(TEXT("C"), true)};
    const FRZ_TaskHandle Handle = Tasks->RunTasks(FName(TEXT("Instant")), List, Recorder());
    EXPECT_EQ(Journal(), (FJournal{"created:A", "created:B", "created:C", "start:A", "start:B", "start:C"}));
    EXPECT_EQ(Completions, (std::vector<int32>{Handle.Value}));
    EXPECT_EQ(Listener->Calls, 1);
    EXPECT_FALSE(Tasks->HasRunningTasks());
}

// Pins the order at the end of a list: the caller's completion, then removal of the record, then
// the broadcast to scripts.
TEST_F(FTasksFixture, CompletionRunsWhileTheRecordIsStillRegistered)
{
    bool bRegisteredDuringCompletion = false;
    int32 RemainingDuringCompletion = -1;
    int32 ListenerCallsDuringCompletion = -1;
    const TArray<URZ_Task*> List = {Template(TEXT("A"))};
    FRZ_TaskHandle Handle;
    Handle = Tasks->RunTasks(FName(TEXT("Order")), List,
                             FRZ_OnTasksFinished::CreateLambda(
                                 [&](FRZ_TaskHandle Completed)
                                 {
                                     bRegisteredDuringCompletion = Tasks->RegisteredTasks.Contains(Completed);
                                     RemainingDuringCompletion = Tasks->GetRemainingTaskCount(Completed);
                                     ListenerCallsDuringCompletion = Listener->Calls;
                                 }));
    FinishCurrent(Handle);
    EXPECT_TRUE(bRegisteredDuringCompletion);
    // The record is still found, with its index on the last of 1 task: 1 - 0 - 1 = 0.
    EXPECT_EQ(RemainingDuringCompletion, 0);
    EXPECT_EQ(ListenerCallsDuringCompletion, 0);
    EXPECT_EQ(Listener->Calls, 1);
    EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle));
}

TEST_F(FTasksFixture, CompletionMayStartAnotherList)
{
    // The completion of one list starting the next is how callers chain collections; the record
    // that is completing must survive the registry growing under it.
    const TArray<URZ_Task*> Second = {Template(TEXT("Next"))};
    FRZ_TaskHandle Chained;
    // Finishes inside its start, so the completion and the eight nested RunTasks calls all run
    // before the outer RunTasks returns.
    const TArray<URZ_Task*> First = {Template(TEXT("First"), true)};
    const FRZ_TaskHandle Handle = Tasks->RunTasks(FName(TEXT("Chain")), First,
                                                  FRZ_OnTasksFinished::CreateLambda(
                                                      [&](FRZ_TaskHandle)
                                                      {
                                                          for (int32 I = 0; I < 8; ++I)
                                                          {
                                                              Chained = Tasks->RunTasks(FName(TEXT("More")), Second, FRZ_OnTasksFinished());
                                                          }
                                                      }));
    EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle));
    EXPECT_EQ(Tasks->RegisteredTasks.Num(), 8);
    // If the first list took handle 10, the eight chained ones took 11 to 18.
    EXPECT_EQ(Chained.Value, Handle.Value + 8);
    // Only the first list has ended; the chained ones wait on their manual tasks.
    EXPECT_EQ(Listener->Calls, 1);
}

// Two lists are advanced in turn to show that finishing a task in one does not move the other.
TEST_F(FTasksFixture, ConsecutiveListsGetConsecutiveHandlesAndRunInterleaved)
{
    const TArray<URZ_Task*> ListA = {Template(TEXT("A1")), Template(TEXT("A2"))};
    const TArray<URZ_Task*> ListB = {Template(TEXT("B1")), Template(TEXT("B2"))};
    const FRZ_TaskHandle A = Tasks->RunTasks(FName(TEXT("ListA")), ListA, Recorder());
    const FRZ_TaskHandle B = Tasks->RunTasks(FName(TEXT("ListB")), ListB, Recorder());
    EXPECT_EQ(B.Value, A.Value + 1);

    // B1 ends and B2 starts, then A1 ends and A2 starts, then B2 ends and completes ListB while A2
    // still runs.
    FinishCurrent(B);
    FinishCurrent(A);
    FinishCurrent(B);
    EXPECT_EQ(Completions, (std::vector<int32>{B.Value}));
    EXPECT_EQ(Listener->Calls, 1);
    EXPECT_TRUE(Tasks->RegisteredTasks.Contains(A));
    FinishCurrent(A);
    EXPECT_EQ(Completions, (std::vector<int32>{B.Value, A.Value}));
    EXPECT_EQ(Listener->Calls, 2);
    EXPECT_EQ(Journal(), (FJournal{"created:A1", "created:A2", "start:A1", "created:B1", "created:B2", "start:B1", "start:B2",
                                   "start:A2"}));

    // A single task is a list of its own under the next handle, named after the task.
    FLogCapture Capture;
    const FRZ_TaskHandle Single = Tasks->RunTask(Template(TEXT("Solo"), true), Recorder());
    EXPECT_EQ(Single.Value, B.Value + 1);
    EXPECT_EQ(Completions.back(), Single.Value);
    EXPECT_TRUE(Capture.ContainsExact(TEXT("FRZ_TasksRecord::StartNextTask: Starting task 1/1 in collection 'Solo'.")));
}

// Four failing calls sit between two successful probes; the gap between the probe handles shows
// whether a failure used up a value.
TEST_F(FTasksFixture, InvalidCollectionOrTaskReturnsNoHandleAndRunsNothing)
{
    FLogCapture Capture;
    URZ_TasksCollection* Garbage = Keep(NewObject<URZ_TasksCollection>());
    Garbage->MarkAsGarbage();
    URZTestManualTask* DeadTask = Template(TEXT("Dead"));
    DeadTask->MarkAsGarbage();

    // An empty list is enough to draw one handle, and it completes at once, leaving nothing
    // running.
    const FRZ_TaskHandle Before = Tasks->RunTasks(FName(TEXT("Probe")), TArray<URZ_Task*>(), FRZ_OnTasksFinished());
    Completions.clear();
    // Null and garbage for a collection, then the same for a task, which gives the two warnings of
    // each kind counted below.
    const FRZ_TaskHandle Results[] = {
        Tasks->RunTasks(static_cast<URZ_TasksCollection*>(nullptr), Recorder()),
        Tasks->RunTasks(Garbage, Recorder()),
        Tasks->RunTask(nullptr, Recorder()),
        Tasks->RunTask(DeadTask, Recorder()),
    };
    for (const FRZ_TaskHandle& Result : Results)
    {
        EXPECT_EQ(Result.Value, -1);
        EXPECT_FALSE(Result.IsValid());
    }
    EXPECT_TRUE(Completions.empty());
    EXPECT_FALSE(Tasks->HasRunningTasks());
    EXPECT_EQ(Capture.Count(TEXT("URZ_TasksSubsystem::RunTasks: TasksCollection is not valid.")), 2);
    EXPECT_EQ(Capture.Count(TEXT("URZ_TasksSubsystem::RunTask: Task is not valid.")), 2);

    // Failed calls consume no handle value, and the first real handle is never mistaken for a failure.
    const FRZ_TaskHandle After = Tasks->RunTasks(FName(TEXT("Probe")), TArray<URZ_Task*>(), FRZ_OnTasksFinished());
    EXPECT_EQ(After.Value, Before.Value + 1);
    EXPECT_GE(Before.Value, 0);
}

// A live task can die between its creation and its turn; the runner must step over it instead of
// starting it or stalling the list.
TEST_F(FTasksFixture, TaskThatBecameGarbageBeforeItsTurnIsSkipped)
{
    FLogCapture Capture;
    const TArray<URZ_Task*> List = {Template(TEXT("A")), Template(TEXT("B")), Template(TEXT("C"))};
    const FRZ_TaskHandle Handle = Tasks->RunTasks(FName(TEXT("Holes")), List, Recorder());
    // Index 1 is B, reported in the log as task 2, since the log counts from 1.
    Tasks->RegisteredTasks.Find(Handle)->Tasks[1]->MarkAsGarbage();
    FinishCurrent(Handle);
    EXPECT_EQ(Journal().back(), "start:C");
    EXPECT_TRUE(Capture.ContainsExact(TEXT("FRZ_TasksRecord::StartNextTask: Task 2 in collection 'Holes' is not valid. Skipping to next task.")));
    FinishCurrent(Handle);
    EXPECT_EQ(Completions.size(), 1u);
}

// An unknown handle must neither crash the runner nor reach any list.
TEST_F(FTasksFixture, FinishForAnUnknownHandleOnlyWarns)
{
    FLogCapture Capture;
    URZTestManualTask* Loose = Template(TEXT("Loose"));
    Tasks->OnTaskFinished(Loose, FRZ_TaskHandle(987654));
    EXPECT_TRUE(Capture.Contains(LogRZTasks.GetCategoryName(), ELogVerbosity::Warning,
                                 TEXT("URZ_TasksSubsystem::OnTaskFinished: OwningHandle not found in RegisteredTasks.")));

    // A template finished by hand has nobody to tell: it only logs.
    Capture.Clear();
    Loose->FinishTask();
    EXPECT_TRUE(Capture.Contains(TEXT("Finishing Task: Loose (Duration: ")));
    // Exactly one line: the unbound delegate is skipped, so the runner logs nothing.
    EXPECT_EQ(Capture.Num(), 1);
}

TEST_F(FTasksFixture, QueriesOfUnknownHandlesAreVerbose)
{
    // The category lets through Log and above by default, so without raising it the verbose lines
    // would not reach the capture.
    LogRZTasks.SetVerbosity(ELogVerbosity::Verbose);
    FLogCapture Capture;
    EXPECT_TRUE(Tasks->AreTasksCompleted(FRZ_TaskHandle(123456)));
    EXPECT_EQ(Tasks->GetRemainingTaskCount(FRZ_TaskHandle(123456)), 0);
    // Put back before the checks, since the category is shared with the other tests; the capture
    // already holds the lines.
    LogRZTasks.ResetToDefaultVerbosity();
    EXPECT_TRUE(Capture.Contains(LogRZTasks.GetCategoryName(), ELogVerbosity::Verbose,
                                 TEXT("URZ_TasksSubsystem::AreTasksCompleted: TaskHandle not found in RegisteredTasks.")));
    EXPECT_TRUE(Capture.Contains(LogRZTasks.GetCategoryName(), ELogVerbosity::Verbose,
                                 TEXT("URZ_TasksSubsystem::GetRemainingTaskCount: TaskHandle not found in RegisteredTasks.")));
}

// The caller's existing entry must stay in front; the names follow in the order the lists were
// registered.
TEST_F(FTasksFixture, RunningTaskNamesAreAppended)
{
    const TArray<URZ_Task*> ListA = {Template(TEXT("A"))};
    const TArray<URZ_Task*> ListB = {Template(TEXT("B"))};
    Tasks->RunTasks(FName(TEXT("ListA")), ListA, FRZ_OnTasksFinished());
    Tasks->RunTasks(FName(TEXT("ListB")), ListB, FRZ_OnTasksFinished());
    TArray<FName> Names = {FName(TEXT("Existing"))};
    Tasks->GetRunningTaskNames(Names);
    EXPECT_EQ(Names, (TArray<FName>{FName(TEXT("Existing")), FName(TEXT("A")), FName(TEXT("B"))}));
}

// The reason is built from a fixed prefix plus the name of each current task that wants the
// screen, and it is left alone while nothing runs.
TEST_F(FTasksFixture, LoadingScreenReasonListsTheCurrentTaskOfEveryList)
{
    FString Reason = TEXT("untouched");
    EXPECT_FALSE(Tasks->ShouldShowLoadingScreen(Reason));
    EXPECT_EQ(Reason, FString(TEXT("untouched")));

    URZTestManualTask* Video = Template(TEXT("Video"));
    Video->ShowLoadingScreen = false;
    const TArray<URZ_Task*> ListA = {Template(TEXT("A")), Video};
    const TArray<URZ_Task*> ListB = {Template(TEXT("B"))};
    const FRZ_TaskHandle A = Tasks->RunTasks(FName(TEXT("ListA")), ListA, FRZ_OnTasksFinished());
    const FRZ_TaskHandle B = Tasks->RunTasks(FName(TEXT("ListB")), ListB, FRZ_OnTasksFinished());
    EXPECT_TRUE(Tasks->ShouldShowLoadingScreen(Reason));
    EXPECT_TRUE(Reason.Equals(TEXT("Generating Voxel World, A, B"), ESearchCase::CaseSensitive)) << *Reason;

    // A running list whose current task does not want the screen: the reason is set, the answer false.
    FinishCurrent(B);
    FinishCurrent(A);
    Reason.Empty();
    EXPECT_FALSE(Tasks->ShouldShowLoadingScreen(Reason));
    EXPECT_TRUE(Reason.Equals(TEXT("Generating Voxel World"), ESearchCase::CaseSensitive)) << *Reason;
}

// The runner only answers questions; the manager's state follows it at the next tick. That is why
// the test ticks after each change before reading the status.
TEST_F(FTasksFixture, LoadingScreenManagerFollowsTheRunner)
{
    ULoadingScreenManager* Manager = Loop.GetGameInstance()->GetSubsystem<ULoadingScreenManager>();
    ASSERT_NE(Manager, nullptr);
    // The one processor is the runner of the loop's own world, registered in Initialize.
    EXPECT_EQ(Manager->GetNumLoadingProcessors(), 1);
    std::vector<bool> Changes;
    Manager->OnLoadingScreenVisibilityChangedDelegate().AddLambda([&](bool bShown) { Changes.push_back(bShown); });

    Loop.Tick(1.0f / 30.0f);
    EXPECT_FALSE(Manager->GetLoadingScreenDisplayStatus());

    const TArray<URZ_Task*> List = {Template(TEXT("Generate Voxel World"))};
    const FRZ_TaskHandle Handle = Tasks->RunTasks(FName(TEXT("World")), List, FRZ_OnTasksFinished());
    Loop.Tick(1.0f / 30.0f);
    EXPECT_TRUE(Manager->GetLoadingScreenDisplayStatus());
    EXPECT_EQ(Manager->GetDebugReasonForShowingOrHidingLoadingScreen(), FString(TEXT("Generating Voxel World, Generate Voxel World")));

    FinishCurrent(Handle);
    Loop.Tick(1.0f / 30.0f);
    EXPECT_FALSE(Manager->GetLoadingScreenDisplayStatus());
    // One change per transition: the first idle tick reports nothing, since the screen was not
    // shown before.
    EXPECT_EQ(Changes, (std::vector<bool>{true, false}));
}

// Initialize leaves early for a world without a game instance, so the subsystem exists but the
// manager's count stays at 1.
TEST_F(FTasksFixture, RunnerOfAWorldWithoutGameInstanceRegistersNowhere)
{
    UWorld* Lonely = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("Lonely")));
    Lonely->InitWorld();
    EXPECT_NE(Lonely->GetSubsystem<URZ_TasksSubsystem>(), nullptr);
    EXPECT_EQ(Loop.GetGameInstance()->GetSubsystem<ULoadingScreenManager>()->GetNumLoadingProcessors(), 1);
    Lonely->DestroyWorld(false);
}

// Reflected class names drop the leading U, so URZTestManualTask reads RZTestManualTask.
TEST_F(FTasksFixture, TaskNameFallsBackToTheClassName)
{
    URZTestManualTask* Unnamed = Keep(NewObject<URZTestManualTask>());
    EXPECT_EQ(Unnamed->GetTaskName(), FName(TEXT("RZTestManualTask")));
    // The garbage collection task sets its name in its constructor, so even the class default
    // object has it; clearing it brings back the class name.
    EXPECT_EQ(GetDefault<URZ_RunGarbageCollection_Task>()->GetTaskName(), FName(TEXT("Run Garbage Collection")));
    URZ_RunGarbageCollection_Task* Collector = Keep(NewObject<URZ_RunGarbageCollection_Task>());
    Collector->OptionalTaskName = NAME_None;
    EXPECT_EQ(Collector->GetTaskName(), FName(TEXT("RZ_RunGarbageCollection_Task")));
    EXPECT_TRUE(URZ_Task::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
}

TEST_F(FTasksFixture, HasServerWorldByNetMode)
{
    URZ_Task* Live = nullptr;
    // A live task is needed, because only its outer leads to the world whose mode is changed
    // below.
    const TArray<URZ_Task*> List = {Template(TEXT("Probe"))};
    const FRZ_TaskHandle Handle = Tasks->RunTasks(FName(TEXT("Net")), List, FRZ_OnTasksFinished());
    Live = CurrentTask(Handle);
    ASSERT_NE(Live, nullptr);
    struct FCase
    {
        ENetMode Mode;
        bool bServer;
    };
    for (const FCase& Case : {FCase{NM_Standalone, true}, FCase{NM_ListenServer, true}, FCase{NM_DedicatedServer, true},
                              FCase{NM_Client, false}})
    {
        World->SetNetMode(Case.Mode);
        EXPECT_EQ(Live->HasServerWorld(), Case.bServer) << static_cast<int>(Case.Mode);
    }
    World->SetNetMode(NM_Standalone);
    // A task outside any world has no server world.
    EXPECT_FALSE(Template(TEXT("Outside"))->HasServerWorld());
}

// The printed id is the fixed type, a colon and the object's name; the package path plays no part.
TEST_F(FTasksFixture, CollectionIsAPrimaryAssetOfItsOwnType)
{
    UPackage* Package = CreatePackage(TEXT("/Game/Tasks/TC_WorldCreation"));
    URZ_TasksCollection* Collection = Keep(NewObject<URZ_TasksCollection>(Package, FName(TEXT("TC_WorldCreation"))));
    EXPECT_EQ(Collection->GetPrimaryAssetId().ToString(), FString(TEXT("TasksCollection:TC_WorldCreation")));
}

// An outer list of a nested task and a manual task must stay on its first entry until the inner
// list has completed.
TEST_F(FTasksFixture, CollectionRunsUnderItsNameAndNestedCollectionsHoldTheOuterList)
{
    FLogCapture Capture;
    URZ_TasksCollection* Inner = Keep(NewObject<URZ_TasksCollection>(nullptr, FName(TEXT("TC_Inner"))));
    Inner->Tasks.Add(NewObject<URZTestManualTask>(Inner));
    Inner->Tasks[0]->OptionalTaskName = FName(TEXT("InnerStep"));

    URZ_TasksCollection* Outer = Keep(NewObject<URZ_TasksCollection>(nullptr, FName(TEXT("TC_Outer"))));
    URZ_RunTaskCollection_Task* Nested = NewObject<URZ_RunTaskCollection_Task>(Outer);
    Nested->TaskCollection = Inner;
    Outer->Tasks.Add(Nested);
    URZTestManualTask* After = NewObject<URZTestManualTask>(Outer);
    After->OptionalTaskName = FName(TEXT("After"));
    Outer->Tasks.Add(After);

    const FRZ_TaskHandle OuterHandle = Tasks->RunTasks(Outer, Recorder());
    EXPECT_TRUE(Capture.ContainsExact(TEXT("FRZ_TasksRecord::StartNextTask: Starting task 1/2 in collection 'TC_Outer'.")));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("URZ_RunTaskCollection_Task::OnStartTask: Running Task Collection 'TC_Inner'.")));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("FRZ_TasksRecord::StartNextTask: Starting task 1/1 in collection 'TC_Inner'.")));
    EXPECT_EQ(Tasks->RegisteredTasks.Num(), 2);
    EXPECT_EQ(Journal().back(), "start:InnerStep");

    // The inner list's completion finishes the nested task, which starts the outer list's next task.
    FinishCurrent(FRZ_TaskHandle(OuterHandle.Value + 1));
    EXPECT_EQ(Journal().back(), "start:After");
    // The inner completion starts After while both records are registered; the inner record is
    // removed only once that returns.
    EXPECT_EQ(Tasks->RegisteredTasks.Num(), 1);
    EXPECT_EQ(Listener->Calls, 1);
    FinishCurrent(OuterHandle);
    EXPECT_EQ(Completions, (std::vector<int32>{OuterHandle.Value}));
    EXPECT_EQ(Listener->Calls, 2);
}

// A nested task with no collection or an empty one must still finish, or every task after it would
// wait forever.
TEST_F(FTasksFixture, NestedCollectionThatCannotRunNeverBlocksTheOuterList)
{
    struct FCase
    {
        const TCHAR* What;
        bool bEmptyCollection;
        const TCHAR* Error;
    };
    // A missing collection is an error in the log; an empty one is legal and logs none.
    const FCase Cases[] = {
        {TEXT("no collection"), false, TEXT("URZ_RunTaskCollection_Task::OnStartTask: TaskCollection is not valid. Skipping task.")},
        {TEXT("empty collection"), true, nullptr},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FLogCapture Capture;
        Completions.clear();
        URZ_RunTaskCollection_Task* Nested = Keep(NewObject<URZ_RunTaskCollection_Task>());
        if (Case.bEmptyCollection) Nested->TaskCollection = Keep(NewObject<URZ_TasksCollection>());
        const TArray<URZ_Task*> List = {Nested};
        const FRZ_TaskHandle Handle = Tasks->RunTasks(FName(TEXT("Outer")), List, Recorder());
        EXPECT_EQ(Completions, (std::vector<int32>{Handle.Value}));
        if (Case.Error)
        {
            EXPECT_TRUE(Capture.Contains(LogRZTasks.GetCategoryName(), ELogVerbosity::Error, Case.Error));
        }
        EXPECT_EQ(Capture.Count(ELogVerbosity::Error), Case.Error ? 1 : 0);
        EXPECT_FALSE(Tasks->HasRunningTasks());
    }

    // Started outside any world there is no runner to ask.
    FLogCapture Capture;
    // Its outer is no runner, so GetWorld gives null and the subsystem lookup fails before the
    // collection is looked at.
    URZ_RunTaskCollection_Task* Orphan = Keep(NewObject<URZ_RunTaskCollection_Task>());
    Orphan->OnStartTask();
    EXPECT_TRUE(Capture.Contains(LogRZTasks.GetCategoryName(), ELogVerbosity::Error,
                                 TEXT("URZ_RunTaskCollection_Task::OnStartTask: TasksSubsystem is not valid. Skipping task.")));
}

// Nothing references Loose, so a collection that really ran inside RunTask leaves the weak pointer
// invalid by the time it returns.
TEST_F(FTasksFixture, GarbageCollectionRunsAtOnceOutsideATick)
{
    const TWeakObjectPtr<UObject> Loose(NewObject<URZTestTasksListener>());
    URZ_RunGarbageCollection_Task* Collect = Keep(NewObject<URZ_RunGarbageCollection_Task>());
    Collect->PerformFullPurge = true;
    Tasks->RunTask(Collect, Recorder());
    EXPECT_FALSE(Loose.IsValid());
    EXPECT_EQ(Completions.size(), 1u);
    // The return value tells the two paths apart: true means collected on the spot.
    EXPECT_TRUE(URZ_RunGarbageCollection_Task::CollectGarbageSafely(false));
}

TEST_F(FTasksFixture, GarbageCollectionDuringATickIsDeferredToTheEngine)
{
    TWeakObjectPtr<UObject> Loose;
    URZ_RunGarbageCollection_Task* Collect = Keep(NewObject<URZ_RunGarbageCollection_Task>());
    bool bAliveRightAfter = false;
    // The timer callback runs inside the world's tick, which is the state in which
    // CollectGarbageSafely defers.
    World->GetTimerManager().SetTimerForNextTick(FTimerDelegate::CreateLambda(
        [&]
        {
            Loose = NewObject<URZTestTasksListener>();
            Tasks->RunTask(Collect, Recorder());
            // Read inside the tick, since the engine may collect before Loop.Tick returns.
            bAliveRightAfter = Loose.IsValid();
        }));
    Loop.Tick(1.0f / 30.0f);
    EXPECT_TRUE(bAliveRightAfter);
    // The task did not wait for the collection.
    EXPECT_EQ(Completions.size(), 1u);
    // The engine collects at the end of its next frame at the latest.
    Loop.Tick(1.0f / 30.0f);
    EXPECT_FALSE(Loose.IsValid());
}

// The task's finish message is logged inside the trace scope, so a log device that copies the
// scope stack at that moment can see the scope's name.
TEST_F(FTasksFixture, GarbageCollectionRunsInsideItsNamedTraceScope)
{
    struct FScopeWatcher : public FOutputDevice
    {
        TArray<FString> Seen;
        void Serialize(const TCHAR* Text, ELogVerbosity::Type, const FName&) override
        {
            if (FString(Text).Contains(TEXT("Finishing Task: Run Garbage Collection")))
            {
                for (const ANSICHAR* Name : FCpuProfilerTrace::GetScopeStack()) Seen.Add(FString(Name));
            }
        }
    } Watcher;
    URZ_RunGarbageCollection_Task* Collect = Keep(NewObject<URZ_RunGarbageCollection_Task>());
    UE::Trace::CpuChannel.Toggle(true);
    GLog->AddOutputDevice(&Watcher);
    Tasks->RunTask(Collect, Recorder());
    // Watcher lives on the stack, so it must leave the log before the test returns.
    GLog->RemoveOutputDevice(&Watcher);
    UE::Trace::CpuChannel.Toggle(false);
    EXPECT_TRUE(Watcher.Seen.Contains(FString(TEXT("URZ_RunGarbageCollection_Task::Execute"))));
    EXPECT_TRUE(FCpuProfilerTrace::GetScopeStack().empty());
}

// Looks the accessor up through reflection and checks that it is callable and that its return
// property is a multicast delegate.
TEST_F(FTasksFixture, TheAllTasksFinishedEventIsReachableFromScripts)
{
    const UFunction* Function = URZ_TasksSubsystem::StaticClass()->FindFunctionByName(FName(TEXT("GetOnAllTasksFinished")));
    ASSERT_NE(Function, nullptr);
    EXPECT_TRUE(Function->HasAnyFunctionFlags(FUNC_BlueprintCallable));
    const FProperty* Return = Function->GetReturnProperty();
    ASSERT_NE(Return, nullptr);
    EXPECT_NE(CastField<FMulticastDelegateProperty>(Return), nullptr);
}
