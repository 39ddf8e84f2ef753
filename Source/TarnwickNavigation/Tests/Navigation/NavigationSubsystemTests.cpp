/*
 * Drives the navigation subsystem's worker life cycle with workers that block until a test lets
 * them go, which makes thread timing repeatable. A worker is queued with an owner, runs on the
 * pool of its kind, is handed back to the owner by a Tick after it has stopped, and is then
 * released by a background job whose completion comes back as a game thread task. The tests
 * therefore step Tick and the game thread's tasks separately to look at the states in between. The
 * fixture destroys the worlds it made, restores the global hand-back switch and measures the
 * process-wide worker counters against their values at the start of the test.
 */
#include "Navigation/TarnwickPurroNavigationSubsystem.h"

#include "Async/TaskGraphInterfaces.h"
#include "Engine/World.h"
#include "HAL/PlatformProcess.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace
{
// A worker whose thread work waits until the test opens its gate (or until it is asked to stop).
class FGatedWorker final : public FPurroNavWorker
{
public:
    // The optional callback runs inside the hand-back, which lets a test act on the subsystem in
    // the middle of its Tick.
    explicit FGatedWorker(EPurroWorkerKind Kind, std::function<void()> InOnHandOver = {})
        : FPurroNavWorker(Kind), OnHandOver(std::move(InOnHandOver))
    {
    }

    void HandOver(UObject& Owner) override
    {
        HandedTo = &Owner;
        // Counted instead of flagged, so that a second hand-back of the same worker would show.
        ++NumHandOvers;
        if (OnHandOver)
        {
            OnHandOver();
        }
    }

    // These three cross threads: the test opens the gate while the worker polls it, and the worker
    // sets the other two while the test polls them.
    std::atomic<bool> bGateOpen{false};
    std::atomic<bool> bStarted{false};
    std::atomic<bool> bSawStop{false};
    // Plain members, unlike the atomics above: they are written by the hand-back and read by the
    // test on the thread that ticks.
    UObject* HandedTo = nullptr;
    int32 NumHandOvers = 0;

protected:
    // With the gate already open the loop body is skipped, so such a worker finishes without
    // looking at a stop request and bSawStop stays false. A worker that started behind a closed
    // gate can end only through the gate or a stop.
    void DoWork() override
    {
        bStarted = true;
        while (!bGateOpen)
        {
            if (!ShouldRun())
            {
                bSawStop = true;
                return;
            }
            FPlatformProcess::YieldThread();
        }
    }

private:
    std::function<void()> OnHandOver;
};

class NavigationSubsystem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counters span the process, so workers that live outside this test may already be
        // counted; the checks use the difference from here.
        BaseAlive[0] = FPurroNavWorker::GetAliveCount(EPurroWorkerKind::SurfaceAnalyzer);
        BaseAlive[1] = FPurroNavWorker::GetAliveCount(EPurroWorkerKind::WorldGridTask);
    }

    void TearDown() override
    {
        // One test switches this global off, and a failed ASSERT would leave that test before it
        // switches it back on.
        PurroNavigationDebug::bGenerate = true;
        for (UWorld* World : Worlds)
        {
            World->DestroyWorld(false);
        }
        CollectGarbage();
        // Runs completions that are still waiting for the game thread, so that they do not surface
        // in the next test.
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
    }

    UTarnwickPurroNavigationSubsystem* MakeSubsystem(EWorldType::Type Type = EWorldType::Game, ENetMode Mode = NM_Standalone)
    {
        // The number of worlds made so far keeps the names apart: NavMap0, then NavMap1.
        UWorld* World = UWorld::CreateWorld(Type, false, FName(*FString::Printf(TEXT("NavMap%d"), Worlds.Num())));
        // Set before InitWorld, so that the world's subsystems come up under this net mode; a
        // client is expected to get no pools.
        World->SetNetMode(Mode);
        World->InitWorld();
        Worlds.Add(World);
        return World->GetSubsystem<UTarnwickPurroNavigationSubsystem>();
    }

    // Ticks the subsystem (and runs what reached the game thread) until the condition holds.
    static bool TickUntil(UTarnwickPurroNavigationSubsystem& Subsystem, const std::function<bool()>& Done)
    {
        // The bound turns a condition that never comes true into a failed assertion instead of a
        // hang.
        for (int32 Frame = 0; Frame < 200000; ++Frame)
        {
            if (Done())
            {
                return true;
            }
            Subsystem.Tick();
            // Ticking alone is not enough: the end of a release job becomes visible only when its
            // game thread task runs.
            FTaskGraphInterface::Get().ProcessGameThreadTasks();
            FPlatformProcess::YieldThread();
        }
        // The last frame's work may have fulfilled the condition after it was last checked.
        return Done();
    }

    static void WaitUntilStopped(const FGatedWorker& Worker)
    {
        // Waits without ticking, so the next Tick in the test is the first that can see the worker
        // finished. There is no frame limit: the gate must be open or a stop requested, or this
        // never returns. It also relies on IsRunning being true from queueing on, not just from
        // the moment a thread picks the worker up.
        while (Worker.IsRunning())
        {
            FPlatformProcess::YieldThread();
        }
    }

    int32 AliveAboveBase(EPurroWorkerKind Kind) const
    {
        // Relies on the enum values matching the slots filled in SetUp: SurfaceAnalyzer at 0 and
        // WorldGridTask at 1.
        return FPurroNavWorker::GetAliveCount(Kind) - BaseAlive[static_cast<int32>(Kind)];
    }

    // TearDown destroys what is still listed, so a test that destroys a world itself must take it
    // out first.
    TArray<UWorld*> Worlds;
    int32 BaseAlive[2] = {};
};

TEST_F(NavigationSubsystem, FinishedWorkersAreHandedBackOnceThenReleasedOffTheGameThread)
{
    UTarnwickPurroNavigationSubsystem* Subsystem = MakeSubsystem();
    ASSERT_NE(Subsystem, nullptr);
    ASSERT_TRUE(Subsystem->HasPool(EPurroWorkerKind::SurfaceAnalyzer));
    UObject* Grid = NewObject<UObject>();
    UObject* Gone = NewObject<UObject>();

    TSharedPtr<FGatedWorker> Kept = std::make_shared<FGatedWorker>(EPurroWorkerKind::SurfaceAnalyzer);
    TSharedPtr<FGatedWorker> Orphan = std::make_shared<FGatedWorker>(EPurroWorkerKind::SurfaceAnalyzer);
    TSharedPtr<FGatedWorker> Task = std::make_shared<FGatedWorker>(EPurroWorkerKind::WorldGridTask);
    ASSERT_TRUE(Subsystem->QueueWorker(Kept, Grid, EQueuedWorkPriority::Lowest));
    ASSERT_TRUE(Subsystem->QueueWorker(Orphan, Gone, EQueuedWorkPriority::Lowest));
    ASSERT_TRUE(Subsystem->QueueWorker(Task, Grid, EQueuedWorkPriority::Normal));
    EXPECT_EQ(AliveAboveBase(EPurroWorkerKind::SurfaceAnalyzer), 2);
    EXPECT_EQ(AliveAboveBase(EPurroWorkerKind::WorldGridTask), 1);

    // Running workers stay recorded.
    Subsystem->Tick();
    EXPECT_EQ(Subsystem->GetNumRecordedWorkers(EPurroWorkerKind::SurfaceAnalyzer), 2);
    EXPECT_EQ(Kept->NumHandOvers, 0);

    // The owner goes while its worker still waits at the gate, so the Tick below meets a finished
    // worker with nobody to receive it.
    Gone->MarkAsGarbage();
    Kept->bGateOpen = Orphan->bGateOpen = Task->bGateOpen = true;
    WaitUntilStopped(*Kept);
    WaitUntilStopped(*Orphan);
    WaitUntilStopped(*Task);
    Subsystem->Tick();
    EXPECT_EQ(Kept->NumHandOvers, 1);
    EXPECT_EQ(Kept->HandedTo, Grid);
    EXPECT_EQ(Task->NumHandOvers, 1);
    EXPECT_EQ(Orphan->NumHandOvers, 0);
    // The orphan counts as handled too; otherwise it would stay recorded and be looked at again on
    // later ticks.
    EXPECT_TRUE(Kept->bFinishHandled && Orphan->bFinishHandled && Task->bFinishHandled);
    EXPECT_EQ(Subsystem->GetNumRecordedWorkers(EPurroWorkerKind::SurfaceAnalyzer), 0);
    EXPECT_EQ(Subsystem->GetNumRecordedWorkers(EPurroWorkerKind::WorldGridTask), 0);
    // Handling a worker only moves it to this list; nothing has been released yet, and the orphan
    // waits with the other two.
    EXPECT_EQ(Subsystem->GetNumWorkersToDestroy(), 3);

    // A second tick hands nothing back twice and releases the batch on the global pool.
    const TWeakPtr<FGatedWorker> WeakKept = Kept;
    // Once the test lets go, the subsystem holds the remaining references, so the expired weak
    // pointer below proves that it released the worker.
    Kept.reset();
    Orphan.reset();
    Task.reset();
    // Both parts are needed: no job is running before the first one starts, and the list is
    // already empty while a job still works on the batch.
    ASSERT_TRUE(TickUntil(*Subsystem, [&] { return !Subsystem->IsDestroyingWorkers() && Subsystem->GetNumWorkersToDestroy() == 0; }));
    EXPECT_TRUE(WeakKept.expired());
    EXPECT_EQ(AliveAboveBase(EPurroWorkerKind::SurfaceAnalyzer), 0);
    EXPECT_EQ(AliveAboveBase(EPurroWorkerKind::WorldGridTask), 0);
}

TEST_F(NavigationSubsystem, NothingIsQueuedOnClientsOutsideGameWorldsOrWhileTheHandBackSwitchIsOff)
{
    struct FCase
    {
        EWorldType::Type Type;
        ENetMode Mode;
        bool bPools;
    };
    // The client has no pools at all; the editor world has them and still refuses, so having a
    // pool does not mean that work is accepted.
    for (const FCase& C : {FCase{EWorldType::Game, NM_Client, false}, FCase{EWorldType::Editor, NM_Standalone, true}})
    {
        UTarnwickPurroNavigationSubsystem* Subsystem = MakeSubsystem(C.Type, C.Mode);
        ASSERT_NE(Subsystem, nullptr);
        EXPECT_EQ(Subsystem->HasPool(EPurroWorkerKind::SurfaceAnalyzer), C.bPools);
        EXPECT_EQ(Subsystem->HasPool(EPurroWorkerKind::WorldGridTask), C.bPools);
        EXPECT_FALSE(Subsystem->IsNavigationEnabled());
        TSharedPtr<FGatedWorker> Worker = std::make_shared<FGatedWorker>(EPurroWorkerKind::SurfaceAnalyzer);
        EXPECT_FALSE(Subsystem->QueueWorker(Worker, NewObject<UObject>(), EQueuedWorkPriority::Lowest));
        EXPECT_FALSE(Worker->IsRunning());
        // A refused worker must leave no record, or the subsystem would later try to hand it back.
        EXPECT_EQ(Subsystem->GetNumRecordedWorkers(EPurroWorkerKind::SurfaceAnalyzer), 0);
    }

    UTarnwickPurroNavigationSubsystem* Subsystem = MakeSubsystem();
    UObject* Grid = NewObject<UObject>();
    TSharedPtr<FGatedWorker> Worker = std::make_shared<FGatedWorker>(EPurroWorkerKind::SurfaceAnalyzer);
    ASSERT_TRUE(Subsystem->QueueWorker(Worker, Grid, EQueuedWorkPriority::Lowest));
    Worker->bGateOpen = true;
    WaitUntilStopped(*Worker);
    // The worker has finished by now, so the switch alone holds back its delivery.
    PurroNavigationDebug::bGenerate = false;
    Subsystem->Tick();
    EXPECT_EQ(Worker->NumHandOvers, 0);
    EXPECT_EQ(Subsystem->GetNumRecordedWorkers(EPurroWorkerKind::SurfaceAnalyzer), 1);
    // Switching back on delivers the result that was kept: the switch delays a hand-back and does
    // not lose it.
    PurroNavigationDebug::bGenerate = true;
    Subsystem->Tick();
    EXPECT_EQ(Worker->NumHandOvers, 1);
}

TEST_F(NavigationSubsystem, WorkQueuedDuringAHandBackWaitsForALaterTick)
{
    UTarnwickPurroNavigationSubsystem* Subsystem = MakeSubsystem();
    UObject* Controller = NewObject<UObject>();
    TSharedPtr<FGatedWorker> Next = std::make_shared<FGatedWorker>(EPurroWorkerKind::WorldGridTask);
    // Open before it is queued, so Next may finish while the Tick that queued it is still running;
    // even then it must wait for a later one.
    Next->bGateOpen = true;
    // The callback queues from within the hand-back, so the record of workers grows while the Tick
    // is going through the finished ones.
    TSharedPtr<FGatedWorker> First = std::make_shared<FGatedWorker>(
        EPurroWorkerKind::WorldGridTask, [&] { EXPECT_TRUE(Subsystem->QueueWorker(Next, Controller, EQueuedWorkPriority::Normal)); });
    ASSERT_TRUE(Subsystem->QueueWorker(First, Controller, EQueuedWorkPriority::Normal));
    First->bGateOpen = true;
    WaitUntilStopped(*First);
    Subsystem->Tick();
    EXPECT_EQ(First->NumHandOvers, 1);
    EXPECT_EQ(Next->NumHandOvers, 0);
    // First has left the record and Next has entered it.
    EXPECT_EQ(Subsystem->GetNumRecordedWorkers(EPurroWorkerKind::WorldGridTask), 1);
    WaitUntilStopped(*Next);
    Subsystem->Tick();
    EXPECT_EQ(Next->NumHandOvers, 1);
}

// While one release job is in flight, newly handed-back workers wait for the next job; the job's
// completion arrives only through the game thread.
TEST_F(NavigationSubsystem, OneReleaseJobAtATime)
{
    UTarnwickPurroNavigationSubsystem* Subsystem = MakeSubsystem();
    UObject* Grid = NewObject<UObject>();
    // The local pointer ends with the call, which leaves the subsystem as the worker's holder.
    auto RunOne = [&] {
        TSharedPtr<FGatedWorker> Worker = std::make_shared<FGatedWorker>(EPurroWorkerKind::SurfaceAnalyzer);
        Worker->bGateOpen = true;
        EXPECT_TRUE(Subsystem->QueueWorker(Worker, Grid, EQueuedWorkPriority::Lowest));
        WaitUntilStopped(*Worker);
    };
    RunOne();
    Subsystem->Tick(); // handed back
    Subsystem->Tick(); // release job starts
    ASSERT_TRUE(Subsystem->IsDestroyingWorkers());
    RunOne();
    // Hands the second worker back but starts no job for it, because the first job's completion
    // has not been processed.
    Subsystem->Tick();
    EXPECT_EQ(Subsystem->GetNumWorkersToDestroy(), 1);
    // This count drops when the job's work ends, while IsDestroyingWorkers stays true until the
    // game thread has run the completion; the checks below rest on that gap.
    while (Subsystem->GetNumDestroyJobsInFlight() > 0)
    {
        FPlatformProcess::YieldThread();
    }
    Subsystem->Tick(); // the completion has not reached the game thread yet
    EXPECT_TRUE(Subsystem->IsDestroyingWorkers());
    EXPECT_EQ(Subsystem->GetNumWorkersToDestroy(), 1);
    FTaskGraphInterface::Get().ProcessGameThreadTasks();
    EXPECT_FALSE(Subsystem->IsDestroyingWorkers());
    // With the flag cleared, this Tick can start the next job, which takes the waiting worker off
    // the list.
    Subsystem->Tick();
    EXPECT_EQ(Subsystem->GetNumWorkersToDestroy(), 0);
    ASSERT_TRUE(TickUntil(*Subsystem, [&] { return !Subsystem->IsDestroyingWorkers(); }));
    EXPECT_EQ(AliveAboveBase(EPurroWorkerKind::SurfaceAnalyzer), 0);
}

// Shutting down with a running worker, queued workers behind it and a release job in flight: the
// running one is stopped, the queued ones never run, nothing is handed back, and the counters return
// to where they were instead of being reset under live workers.
TEST_F(NavigationSubsystem, DeinitializeStopsRunningAndQueuedWorkersAndKeepsCountersTrue)
{
    UTarnwickPurroNavigationSubsystem* Subsystem = MakeSubsystem();
    UObject* Grid = NewObject<UObject>();
    TArray<TSharedPtr<FGatedWorker>> Workers;
    // More workers than the pool has threads, so that some are still queued.
    for (int32 Index = 0; Index < 6; ++Index)
    {
        Workers.Add(std::make_shared<FGatedWorker>(EPurroWorkerKind::SurfaceAnalyzer));
        ASSERT_TRUE(Subsystem->QueueWorker(Workers.Last(), Grid, EQueuedWorkPriority::Lowest));
    }
    // A worker of the other kind gets through although six closed gates occupy the surface
    // analyzer pool, so the two kinds do not share threads.
    TSharedPtr<FGatedWorker> Spent = std::make_shared<FGatedWorker>(EPurroWorkerKind::WorldGridTask);
    Spent->bGateOpen = true;
    ASSERT_TRUE(Subsystem->QueueWorker(Spent, Grid, EQueuedWorkPriority::Normal));
    WaitUntilStopped(*Spent);
    Subsystem->Tick();
    Spent.reset();
    Subsystem->Tick(); // a release job is now in flight (or done), its completion not yet processed
    // Shutdown has to meet at least one worker in the middle of its work; without this wait all
    // six might still be queued.
    while (!Workers[0]->bStarted)
    {
        FPlatformProcess::YieldThread();
    }

    const TWeakPtr<FGatedWorker> WeakFirst = Workers[0];
    // Popped so that TearDown does not destroy the same world again.
    Worlds.Pop()->DestroyWorld(false); // deinitializes the subsystem; its memory stays until collected
    // Shutdown waits for the release job, so no pool thread is still busy with the batch
    // afterwards.
    EXPECT_EQ(Subsystem->GetNumDestroyJobsInFlight(), 0);
    EXPECT_FALSE(Subsystem->HasPool(EPurroWorkerKind::SurfaceAnalyzer));
    int32 NumStarted = 0;
    for (const TSharedPtr<FGatedWorker>& Worker : Workers)
    {
        EXPECT_FALSE(Worker->IsRunning());
        EXPECT_EQ(Worker->NumHandOvers, 0);
        // A worker that began ended through the stop request, because its gate never opened; one
        // that never began has neither flag set.
        EXPECT_EQ(Worker->bStarted.load(), Worker->bSawStop.load());
        NumStarted += Worker->bStarted ? 1 : 0;
    }
    EXPECT_TRUE(Workers[0]->bSawStop);
    EXPECT_LE(NumStarted, 3); // the pool's threads; the others were taken back unstarted
    EXPECT_EQ(FPurroNavWorker::GetWorkingCount(EPurroWorkerKind::SurfaceAnalyzer), 0);
    // The array still holds the six workers, so the counter must still report them; it falls to
    // the base only when they are destroyed below.
    EXPECT_EQ(AliveAboveBase(EPurroWorkerKind::SurfaceAnalyzer), 6);
    Workers.Empty();
    EXPECT_TRUE(WeakFirst.expired());
    EXPECT_EQ(AliveAboveBase(EPurroWorkerKind::SurfaceAnalyzer), 0);
    EXPECT_EQ(AliveAboveBase(EPurroWorkerKind::WorldGridTask), 0);
    // Queueing after shutdown is refused, not accepted into a pool that no longer exists.
    EXPECT_FALSE(Subsystem->QueueWorker(std::make_shared<FGatedWorker>(EPurroWorkerKind::SurfaceAnalyzer), Grid, EQueuedWorkPriority::Lowest));
    FTaskGraphInterface::Get().ProcessGameThreadTasks(); // the late completion finds the subsystem gone
    CollectGarbage();
}
}

namespace
{
// A worker never reads its owner: the subsystem tells a running worker that its owner is gone by
// asking it to stop, and it is released without a hand-back.
TEST_F(NavigationSubsystem, ARunningWorkerWhoseOwnerIsGoneIsAskedToStop)
{
    UTarnwickPurroNavigationSubsystem* Subsystem = MakeSubsystem();
    ASSERT_NE(Subsystem, nullptr);
    UObject* Owner = NewObject<UObject>();
    UObject* Other = NewObject<UObject>();
    // Rooted so that garbage collection cannot take an owner early; the test alone decides when
    // one goes.
    Owner->AddToRoot();
    Other->AddToRoot();
    TSharedPtr<FGatedWorker> Orphaned = std::make_shared<FGatedWorker>(EPurroWorkerKind::SurfaceAnalyzer);
    TSharedPtr<FGatedWorker> Kept = std::make_shared<FGatedWorker>(EPurroWorkerKind::SurfaceAnalyzer);
    ASSERT_TRUE(Subsystem->QueueWorker(Orphaned, Owner, EQueuedWorkPriority::Lowest));
    ASSERT_TRUE(Subsystem->QueueWorker(Kept, Other, EQueuedWorkPriority::Lowest));
    // Both must have started, so that the stop seen below reaches a running worker and not one
    // still in the queue.
    ASSERT_TRUE(TickUntil(*Subsystem, [&] { return Orphaned->bStarted.load() && Kept->bStarted.load(); }));

    // The engine does not allow a rooted object to be marked as garbage, so the root comes off
    // first.
    Owner->RemoveFromRoot();
    Owner->MarkAsGarbage();
    // Its gate stays closed, which leaves the stop request as its only way out.
    ASSERT_TRUE(TickUntil(*Subsystem, [&] { return !Orphaned->IsRunning(); }));
    EXPECT_TRUE(Orphaned->bSawStop.load());
    EXPECT_EQ(Orphaned->NumHandOvers, 0);
    // The stop is meant for one worker: the other, with a living owner, keeps running and is
    // handed back normally later.
    EXPECT_TRUE(Kept->IsRunning());
    EXPECT_FALSE(Kept->bSawStop.load());

    Kept->bGateOpen = true;
    ASSERT_TRUE(TickUntil(*Subsystem, [&] { return Kept->NumHandOvers == 1; }));
    Other->RemoveFromRoot();
}
}
