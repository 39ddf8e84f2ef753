/*
 * Follows a result from the code that produces it to the code that waits for it: first through a
 * promise and its future, then through the Async helpers, then through the game-thread queue. The
 * future tests make their own promises and share nothing. The game-thread tests share one
 * process-wide task graph and the global game-thread id, so leftover tasks or a changed id would
 * carry over from one test to the next. They must themselves run on the game thread, because a
 * task posted to it waits until that thread drains the queue.
 */
#include "Async/Async.h"
#include "Async/Future.h"
#include "Async/TaskGraphInterfaces.h"
#include "HAL/Event.h"
#include "HAL/PlatformTLS.h"
#include "Logging/LogCapture.h"
#include "Misc/QueuedThreadPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
TEST(AsyncFutureTest, PromiseFulfilsItsFutureOnce)
{
    TPromise<int32> Promise;
    TFuture<int32> Future = Promise.GetFuture();
    EXPECT_TRUE(Future.IsValid());
    EXPECT_FALSE(Future.IsReady());
    // A zero timeout makes this a poll: with no value set it returns false instead of blocking.
    EXPECT_FALSE(Future.WaitFor(0.0));
    Promise.SetValue(7);
    Promise.SetValue(8); // ignored: a promise is fulfilled once
    EXPECT_TRUE(Future.IsReady());
    EXPECT_EQ(Future.Get(), 7);
    // Get leaves the future valid, so it can be read again. Consume takes the result and detaches
    // the future, which is why it is no longer valid below.
    EXPECT_EQ(Future.Consume(), 7);
    EXPECT_FALSE(Future.IsValid());

    // A default-made future has no promise behind it, so it is neither valid nor ready.
    TFuture<int32> Empty;
    EXPECT_FALSE(Empty.IsValid());
    EXPECT_FALSE(Empty.IsReady());
}

TEST(AsyncFutureTest, SetValueCopiesANamedValueAndMovesOnlyATemporary)
{
    TPromise<std::string> Copied;
    TFuture<std::string> CopiedFuture = Copied.GetFuture();
    std::string Named = "kept by the caller";
    Copied.SetValue(Named);
    // A SetValue that moved from its argument would normally leave Named empty, and this
    // comparison would catch it.
    EXPECT_EQ(Named, "kept by the caller");
    EXPECT_EQ(CopiedFuture.Get(), "kept by the caller");

    TPromise<std::string> Moved;
    TFuture<std::string> MovedFuture = Moved.GetFuture();
    Moved.SetValue(std::string("temporary"));
    EXPECT_EQ(MovedFuture.Get(), "temporary");
}

TEST(AsyncFutureTest, GetBlocksUntilAnotherThreadSetsTheValue)
{
    TPromise<std::string> Promise;
    TFuture<std::string> Future = Promise.GetFuture();
    // The promise moves into the thread's lambda, which must be mutable because SetValue is called
    // on the captured copy. Get may start before or after the value is set and must return "done"
    // either way.
    std::thread Producer([P = std::move(Promise)]() mutable { P.SetValue("done"); });
    EXPECT_EQ(Future.Get(), "done");
    Producer.join();
}

TEST(AsyncFutureTest, ThenAndNextChainOnTheFulfillingThread)
{
    TPromise<int32> Promise;
    uint32 ContinuationThread = 0;
    // Both continuations are attached before the producer starts, so neither can run early on this
    // thread. Then receives the finished future and Next the bare value: 21 becomes 42, then "42".
    TFuture<std::string> Chained = Promise.GetFuture()
                                       .Then([&](TFuture<int32> Done) { ContinuationThread = FPlatformTLS::GetCurrentThreadId(); return Done.Get() * 2; })
                                       .Next([](int32 Value) { return std::to_string(Value); });
    uint32 ProducerThread = 0;
    std::thread Producer([&] { ProducerThread = FPlatformTLS::GetCurrentThreadId(); Promise.SetValue(21); });
    // The join orders the producer's writes to both thread ids before they are compared below.
    Producer.join();
    EXPECT_EQ(Chained.Get(), "42");
    EXPECT_EQ(ContinuationThread, ProducerThread);

    // On a future that is already set, the continuation runs at once.
    bool bRan = false;
    TFuture<void> After = MakeFulfilledPromise(1).Next([&](int32) { bRan = true; });
    EXPECT_TRUE(bRan);
    EXPECT_TRUE(After.IsReady());
}

TEST(AsyncFutureTest, SharedFutureCopiesReadOneResult)
{
    TPromise<int32> Promise;
    TSharedFuture<int32> Shared = Promise.GetFuture().Share();
    // The copy is made before the value is set, so one SetValue reaches both only if they refer to
    // the same state.
    TSharedFuture<int32> Copy = Shared;
    Promise.SetValue(5);
    EXPECT_EQ(Shared.Get(), 5);
    EXPECT_EQ(Copy.Get(), 5);
}

TEST(AsyncFutureTest, DroppedPromiseCompletesItsFutureSoWaitersDoNotHang)
{
    // The futures are declared outside the block so that they outlive their promises, which are
    // destroyed at its end with no value set.
    TFuture<int32> Future;
    TFuture<void> VoidFuture;
    {
        TPromise<int32> Promise;
        Future = Promise.GetFuture();
        TPromise<void> VoidPromise;
        VoidFuture = VoidPromise.GetFuture();
    }
    EXPECT_TRUE(Future.IsReady());
    // An abandoned future yields a zero value here, so the value alone does not tell a dropped
    // promise from one set to 0.
    EXPECT_EQ(Future.Get(), 0);
    EXPECT_TRUE(VoidFuture.IsReady());
}

TEST(AsyncFutureTest, CompletionCallbackRunsWhenTheValueIsSet)
{
    int32 Calls = 0;
    // The callback runs inside SetValue, so the count is already 1 when that call returns.
    TPromise<void> Promise([&] { ++Calls; });
    TFuture<void> Future = Promise.GetFuture();
    EXPECT_EQ(Calls, 0);
    Promise.SetValue();
    EXPECT_EQ(Calls, 1);
    Future.Get();
}

TEST(AsyncRunTest, AsyncRunsOnPoolOrThreadAndReturnsTheResult)
{
    const uint32 Caller = FPlatformTLS::GetCurrentThreadId();
    // Each task returns the id of the thread it ran on; an id equal to the caller's would mean
    // that the task ran inline.
    TFuture<uint32> OnPool = Async(EAsyncExecution::ThreadPool, [] { return FPlatformTLS::GetCurrentThreadId(); });
    TFuture<uint32> OnThread = Async(EAsyncExecution::Thread, [] { return FPlatformTLS::GetCurrentThreadId(); });
    TFuture<uint32> OnTaskGraph = Async(EAsyncExecution::TaskGraph, [] { return FPlatformTLS::GetCurrentThreadId(); });
    EXPECT_NE(OnPool.Get(), Caller);
    EXPECT_NE(OnThread.Get(), Caller);
    EXPECT_NE(OnTaskGraph.Get(), Caller);

    auto Owned = std::make_unique<int32>(3); // move-only captures are fine
    // A lambda that owns a unique_ptr cannot be copied, so this compiles only if the callable is
    // moved all the way to the thread.
    TFuture<int32> MoveOnly = AsyncThread([P = std::move(Owned)] { return *P + 1; }, 22528, TPri_BelowNormal);
    EXPECT_EQ(MoveOnly.Get(), 4);
}

TEST(AsyncRunTest, AsyncPoolJobsAbandonedByDestroyStillCompleteTheirFutures)
{
    TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
    // With a single worker, the blocking job occupies the whole pool and the next job has to stay
    // queued.
    ASSERT_TRUE(Pool->Create(1, 0, TPri_Normal, TEXT("AsyncAbandon")));
    FEvent Started, Gate(true);
    TFuture<int32> Blocking = AsyncPool(*Pool, [&] { Started.Trigger(); Gate.Wait(); return 1; });
    // Waiting here makes sure the worker has already taken the first job, so that only the second
    // can be the queued one when Destroy runs.
    ASSERT_TRUE(Started.Wait());
    TFuture<int32> Queued = AsyncPool(*Pool, [] { return 2; });
    // Destroy gets its own thread so that this one stays free to open the gate. If it were called
    // here and waited for the running job, the gate would never open.
    std::thread Destroyer([&] { Pool->Destroy(); });
    // The gate is still closed and the only worker is busy, so it is Destroy that completes this
    // future. The result is 2 and not a default 0, so the job's function did run.
    Queued.Wait();
    EXPECT_EQ(Queued.Get(), 2);
    Gate.Trigger();
    Destroyer.join();
    EXPECT_EQ(Blocking.Get(), 1);
}

// The tests run on the thread that started the program: the game thread.
TEST(AsyncGameThreadTest, PostedTasksRunInPostingOrderAtTheNextDrain)
{
    ASSERT_TRUE(IsInGameThread());
    FTaskGraphInterface& TaskGraph = FTaskGraphInterface::Get();
    // Runs whatever is still queued from before, because the counts below are exact.
    TaskGraph.ProcessThreadUntilIdle(ENamedThreads::GameThread);

    std::vector<int32> Order;
    uint32 RanOn = 0;
    AsyncTask(ENamedThreads::GameThread, [&] { Order.push_back(1); RanOn = FPlatformTLS::GetCurrentThreadId(); });
    // Each posting thread is joined at once, which fixes the posting order as 1, then 2 to 4, then
    // 5, then 6.
    std::thread([&] {
        for (int32 I = 2; I <= 4; ++I) AsyncTask(ENamedThreads::GameThread, [&Order, I] { Order.push_back(I); });
    }).join();
    std::thread([&] { AsyncTask(ENamedThreads::GameThread_Local, [&] { Order.push_back(5); }); }).join();
    AsyncTask(ENamedThreads::GameThread, [&] {
        Order.push_back(6);
        AsyncTask(ENamedThreads::GameThread, [&] { Order.push_back(7); }); // waits for the next drain
    });

    EXPECT_TRUE(Order.empty()) << "posting never runs a task at once";
    // Six tasks are queued: one, three, one and one. The seventh is not posted until the sixth
    // runs, so the first drain reports 6 and the second 1.
    EXPECT_EQ(TaskGraph.GetNumQueuedGameThreadTasks(), 6);
    EXPECT_EQ(TaskGraph.ProcessGameThreadTasks(), 6);
    EXPECT_EQ(Order, (std::vector<int32>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(RanOn, FPlatformTLS::GetCurrentThreadId());
    EXPECT_EQ(TaskGraph.ProcessGameThreadTasks(), 1);
    EXPECT_EQ(Order.back(), 7);
}

TEST(AsyncGameThreadTest, OtherThreadsCannotDrainTheQueueAndAreNotTheGameThread)
{
    FTaskGraphInterface& TaskGraph = FTaskGraphInterface::Get();
    TaskGraph.ProcessThreadUntilIdle(ENamedThreads::GameThread);
    bool bRan = false;
    AsyncTask(ENamedThreads::GameThread, [&] { bRan = true; });

    FLogCapture Capture;
    // Both results start at values the test rejects, so a worker that failed to write them would
    // be noticed.
    bool bWorkerIsGameThread = true;
    int32 RanOnWorker = -1;
    std::thread([&] {
        bWorkerIsGameThread = IsInGameThread();
        RanOnWorker = TaskGraph.ProcessGameThreadTasks();
    }).join();
    EXPECT_FALSE(bWorkerIsGameThread);
    EXPECT_EQ(RanOnWorker, 0);
    EXPECT_FALSE(bRan);
    EXPECT_TRUE(Capture.Contains(TEXT("Game-thread tasks can only be run on the game thread."), ELogVerbosity::Warning));

    // The refused drain left the task in the queue. It refers to bRan on this stack frame, so it
    // has to run before the test returns.
    TaskGraph.ProcessThreadUntilIdle(ENamedThreads::GameThread);
    EXPECT_TRUE(bRan);
}

TEST(AsyncGameThreadTest, TaskGraphMainThreadAsyncAndWorkerTasksCompleteBackOnTheGameThread)
{
    FTaskGraphInterface& TaskGraph = FTaskGraphInterface::Get();
    const uint32 GameThread = FPlatformTLS::GetCurrentThreadId();
    TFuture<uint32> OnMain = Async(EAsyncExecution::TaskGraphMainThread, [] { return FPlatformTLS::GetCurrentThreadId(); });
    // The task is only queued so far. Calling Get before the drain would block the very thread
    // that has to run it.
    EXPECT_FALSE(OnMain.IsReady());
    TaskGraph.ProcessGameThreadTasks();
    EXPECT_EQ(OnMain.Get(), GameThread);

    // A worker posts its result back to the game thread.
    FEvent Posted;
    uint32 ResultThread = 0;
    AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [&] {
        AsyncTask(ENamedThreads::GameThread, [&] { ResultThread = FPlatformTLS::GetCurrentThreadId(); });
        Posted.Trigger();
    });
    // The worker triggers the event after posting, so the result task is already in the queue when
    // the drain starts.
    ASSERT_TRUE(Posted.Wait());
    TaskGraph.ProcessGameThreadTasks();
    EXPECT_EQ(ResultThread, GameThread);
}

TEST(AsyncGameThreadTest, AttachToThreadMovesTheGameThread)
{
    FTaskGraphInterface& TaskGraph = FTaskGraphInterface::Get();
    const uint32 Original = GGameThreadId;
    bool bWorkerWasGameThread = false;
    std::thread([&] {
        // Attaching makes the calling thread the game thread for the whole process, so the test's
        // own thread loses that role.
        TaskGraph.AttachToThread(ENamedThreads::GameThread);
        bWorkerWasGameThread = IsInGameThread();
    }).join();
    EXPECT_TRUE(bWorkerWasGameThread);
    EXPECT_FALSE(IsInGameThread());
    // The worker that took the role has ended, so the saved id is put back for this thread and for
    // later tests.
    SetGameThreadId(Original);
    EXPECT_TRUE(IsInGameThread());
}
}
