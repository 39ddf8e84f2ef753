/*
 * Exercises locks, atomic counters, events, the clock, threads and the thread pool from real
 * competing threads. Lock tests probe from a short helper thread that is joined at once, so its
 * result can be read without further locking. Thread and pool tests pass in small recording
 * objects and check afterwards which calls arrived and in what order. Where timing matters, events
 * pin it down: a job signals that it has started and then blocks on a gate, so the test can fill,
 * retract from or destroy the pool while the worker is known to be busy.
 */
#include "HAL/CriticalSection.h"
#include "HAL/Event.h"
#include "HAL/PlatformTime.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"
#include "HAL/ThreadSafeBool.h"
#include "HAL/ThreadSafeCounter.h"
#include "Logging/LogCapture.h"
#include "Misc/QueuedThreadPool.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

namespace
{
TEST(ThreadLockTest, CriticalSectionIsRecursiveAndExcludesOtherThreads)
{
    FCriticalSection Section(4000);
    EXPECT_EQ(Section.GetSpinCount(), 4000u);
    Section.Lock();
    EXPECT_TRUE(Section.TryLock()); // the holder may take it again
    bool bOtherGotIt = true;
    // The probe must run on another thread, since the holder itself would succeed. Joining at once
    // orders its write to bOtherGotIt before the check that follows.
    std::thread([&] { bOtherGotIt = Section.TryLock(); }).join();
    EXPECT_FALSE(bOtherGotIt);
    // Lock and the successful TryLock count as two holds, so the first Unlock leaves one and other
    // threads stay shut out until the second.
    Section.Unlock();
    std::thread([&] { bOtherGotIt = Section.TryLock(); }).join();
    EXPECT_FALSE(bOtherGotIt) << "still held once";
    Section.Unlock();
    // This probe is expected to succeed, so it must also release: the section belongs to the
    // thread that took it, and that thread ends here.
    std::thread([&] { bOtherGotIt = Section.TryLock(); if (bOtherGotIt) Section.Unlock(); }).join();
    EXPECT_TRUE(bOtherGotIt);
}

TEST(ThreadLockTest, ScopeLockSerializesIncrementsFromManyThreads)
{
    FCriticalSection Section;
    // A plain integer on purpose: the lock is its only protection, so increments that overlapped
    // would be lost and the sum would fall short of 160000.
    int64 Total = 0;
    std::vector<std::thread> Threads;
    for (int32 T = 0; T < 8; ++T)
    {
        Threads.emplace_back([&] {
            for (int32 I = 0; I < 20000; ++I)
            {
                FScopeLock Lock(&Section);
                ++Total;
            }
        });
    }
    for (std::thread& Thread : Threads) Thread.join();
    EXPECT_EQ(Total, 8 * 20000);
}

TEST(ThreadLockTest, ScopeLockUnlockEarlyAndScopeUnlock)
{
    FCriticalSection Section;
    {
        FScopeLock Lock(Section);
        // Releases before the end of the scope. The guard's destructor still runs at the closing
        // brace, with the section already free.
        Lock.Unlock();
        bool bFree = false;
        std::thread([&] { bFree = Section.TryLock(); if (bFree) Section.Unlock(); }).join();
        EXPECT_TRUE(bFree);
    }
    Section.Lock();
    {
        // The inverse guard: the section must be held on entry, is free inside the braces, and is
        // taken again at the closing brace, which the bHeldAgain probe confirms.
        FScopeUnlock Unlock(&Section);
        bool bFree = false;
        std::thread([&] { bFree = Section.TryLock(); if (bFree) Section.Unlock(); }).join();
        EXPECT_TRUE(bFree);
    }
    bool bHeldAgain = false;
    std::thread([&] { bHeldAgain = !Section.TryLock(); }).join();
    EXPECT_TRUE(bHeldAgain);
    Section.Unlock();
}

TEST(ThreadLockTest, ReadersShareWritersExclude)
{
    FRWLock Lock;
    {
        FReadScopeLock Read(Lock);
        // Both flags start at the opposite of the expected result, so a probe that never wrote
        // them would fail the test.
        bool bSecondReader = false, bWriter = true;
        std::thread([&] {
            bSecondReader = Lock.TryReadLock();
            // The probe's own read lock has to go before the write attempt; otherwise a refusal
            // could come from that lock instead of the one held by the test thread.
            if (bSecondReader) Lock.ReadUnlock();
            bWriter = Lock.TryWriteLock();
            if (bWriter) Lock.WriteUnlock();
        }).join();
        EXPECT_TRUE(bSecondReader);
        EXPECT_FALSE(bWriter);
    }
    {
        // The braces above have already ended the read guard. Asking for the write lock while this
        // thread still held a read lock would block.
        FWriteScopeLock Write(Lock);
        bool bReader = true;
        std::thread([&] { bReader = Lock.TryReadLock(); if (bReader) Lock.ReadUnlock(); }).join();
        EXPECT_FALSE(bReader);
    }
}

TEST(ThreadAtomicsTest, CounterAnswersNewValueForStepsAndOldValueForTheRest)
{
    // The value runs 5, 6, 5, 15, 12, 100, 0. Increment and Decrement return the value after the
    // step; Add, Subtract, Set and Reset return the one before it.
    FThreadSafeCounter Counter(5);
    EXPECT_EQ(Counter.Increment(), 6);
    EXPECT_EQ(Counter.Decrement(), 5);
    EXPECT_EQ(Counter.Add(10), 5);
    EXPECT_EQ(Counter.Subtract(3), 15);
    EXPECT_EQ(Counter.Set(100), 12);
    EXPECT_EQ(Counter.Reset(), 100);
    EXPECT_EQ(Counter.GetValue(), 0);

    FThreadSafeCounter64 Big;
    std::vector<std::thread> Threads;
    // No lock is used here: 4 threads times 10000 steps reach 40000 only if no increment is lost.
    for (int32 T = 0; T < 4; ++T) Threads.emplace_back([&] { for (int32 I = 0; I < 10000; ++I) Big.Increment(); });
    for (std::thread& Thread : Threads) Thread.join();
    EXPECT_EQ(Big.GetValue(), 40000);

    FThreadSafeBool Flag;
    EXPECT_FALSE(Flag);
    // AtomicSet answers the previous value, so the first call reports false and the second reports
    // the true left by the first.
    EXPECT_FALSE(Flag.AtomicSet(true));
    EXPECT_TRUE(Flag.AtomicSet(true));
    Flag = false;
    EXPECT_TRUE(Flag == false);
}

TEST(ThreadEventTest, AutoResetReleasesOneWaitManualResetStaysOpen)
{
    FEvent Auto(false);
    EXPECT_FALSE(Auto.Wait(0));
    // One trigger is remembered until a wait consumes it, so it satisfies exactly one of the two
    // waits below.
    Auto.Trigger();
    EXPECT_TRUE(Auto.Wait(0));
    EXPECT_FALSE(Auto.Wait(0)) << "an auto-reset event resets after releasing a wait";

    FEventRef Manual(EEventMode::ManualReset);
    Manual->Trigger();
    EXPECT_TRUE(Manual->Wait(0));
    EXPECT_TRUE(Manual->Wait(0));
    Manual->Reset();
    EXPECT_FALSE(Manual->Wait(0));

    // A waiter on another thread is released by the trigger.
    FEvent Signal;
    bool bReleased = false;
    std::thread Waiter([&] { bReleased = Signal.Wait(); });
    // The trigger may come before the waiter reaches Wait. The event then stays set and the wait
    // returns at once, so neither order hangs.
    Signal.Trigger();
    Waiter.join();
    EXPECT_TRUE(bReleased);
}

TEST(ThreadTimeTest, ClockIsMonotonicAndCyclesConvert)
{
    const double A = FPlatformTime::Seconds();
    const uint64 C1 = FPlatformTime::Cycles64();
    const double B = FPlatformTime::Seconds();
    const uint64 C2 = FPlatformTime::Cycles64();
    // The comparisons allow equality because two readings in quick succession may return the same
    // tick.
    EXPECT_LE(A, B);
    EXPECT_LE(C1, C2);
    // Two million cycles make 2 ms, so one cycle of this clock counts as one nanosecond.
    EXPECT_DOUBLE_EQ(FPlatformTime::ToMilliseconds64(2'000'000), 2.0);
    EXPECT_FLOAT_EQ(FPlatformTime::ToMilliseconds(500'000), 0.5f);
}

// Records the calls the thread makes on its runnable.
class FRecordingRunnable : public FRunnable
{
public:
    // The recorded result decides whether the thread goes on to Run, so a test has to set
    // bInitResult before it creates the thread.
    bool Init() override { Record("Init,"); return bInitResult; }
    // Notes the stack size and name the running thread really has, then blocks until Stop triggers
    // the event. That keeps the thread alive for Kill to end.
    uint32 Run() override
    {
        Record("Run,");
        pthread_attr_t Attributes;
        if (pthread_getattr_np(pthread_self(), &Attributes) == 0)
        {
            size_t Size = 0;
            pthread_attr_getstacksize(&Attributes, &Size);
            StackSize = Size;
            // pthread_getattr_np fills in an attribute object that the caller must destroy, so
            // this happens only on the success path.
            pthread_attr_destroy(&Attributes);
        }
        char Name[32] = {};
        pthread_getname_np(pthread_self(), Name, sizeof(Name));
        ThreadName = Name;
        StopRequested.Wait();
        return 0;
    }
    // Run cannot return before this trigger, so Stop has to arrive from a different thread than
    // the one blocked in Run.
    void Stop() override { Record("Stop,"); StopRequested.Trigger(); }
    void Exit() override { Record("Exit,"); }
    void Record(const char* Call)
    {
        // Calls is appended to by both the worker and the thread that stops it, hence the lock.
        std::lock_guard Lock(CallsMutex);
        Calls += Call;
    }

    bool bInitResult = true;
    std::mutex CallsMutex;
    std::string Calls;
    std::string ThreadName;
    size_t StackSize = 0;
    // Manual reset: if Stop comes before Run has reached its wait, the event stays open and Run
    // still finishes.
    FEvent StopRequested{true};
};

TEST(ThreadRunnableTest, RunsInitRunExitAndKillStopsIt)
{
    FRecordingRunnable Runnable;
    // The name has 28 characters and Linux keeps 15, which gives the "RecordingThread" expected
    // below. The requested 22528 bytes are raised to the 65536 minimum.
    TUniquePtr<FRunnableThread> Thread = FRunnableThread::Create(&Runnable, TEXT("RecordingThreadWithALongName"), 22528, TPri_BelowNormal);
    ASSERT_TRUE(Thread);
    EXPECT_EQ(Thread->GetStackSize(), 65536u);
    // Kill(true) waits for the thread to end. The reads of Calls, ThreadName and StackSize below
    // depend on that, as they take no lock.
    Thread->Kill(true);
    EXPECT_TRUE(Thread->IsFinished());
    // Stop may come before or after Run started; Exit is always last.
    EXPECT_NE(Runnable.Calls.find("Init,"), std::string::npos);
    EXPECT_NE(Runnable.Calls.find("Run,"), std::string::npos);
    EXPECT_EQ(Runnable.Calls.substr(Runnable.Calls.size() - 5), "Exit,");
    EXPECT_EQ(Runnable.ThreadName, "RecordingThread");
    EXPECT_GE(Runnable.StackSize, 65536u);
    EXPECT_NE(Thread->GetThreadID(), 0u);
}

TEST(ThreadRunnableTest, FailedInitSkipsRunAndExit)
{
    FRecordingRunnable Runnable;
    Runnable.bInitResult = false;
    TUniquePtr<FRunnableThread> Thread = FRunnableThread::Create(&Runnable, TEXT("NoInit"));
    ASSERT_TRUE(Thread);
    // Returns only because Run is skipped: Run would block on StopRequested, which nothing
    // triggers in this test.
    Thread->WaitForCompletion();
    EXPECT_EQ(Runnable.Calls, "Init,");
}

TEST(ThreadRunnableTest, StackSizesRoundUpToPagesAndAtLeast64KiB)
{
    const uint32 Page = static_cast<uint32>(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 65537 + 4095 = 69632, which is 17 pages, so
    // the result is 69632.
    const auto RoundUp = [Page](uint32 Size) { return (Size + Page - 1) / Page * Page; };
    struct FCase { uint32 Requested; uint32 Expected; };
    const FCase Cases[] = {
        {0, 0},                          // the system default
        {1, 65536},
        {22528, 65536},                  // a small worker stack
        {65536, 65536},
        {65537, RoundUp(65537)},
        {269312, RoundUp(269312)},       // 270336 with 4 KiB pages
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FRunnableThread::AdjustStackSize(Case.Requested), Case.Expected) << Case.Requested;
    }
}

// Much thread-local storage, which the thread library keeps inside every thread's stack.
thread_local volatile char GLargeThreadLocal[192 * 1024];

// Touches the end of the thread-local block and 32 KiB of its own stack.
class FLargeThreadLocalRunnable : public FRunnable
{
public:
    uint32 Run() override
    {
        GLargeThreadLocal[sizeof(GLargeThreadLocal) - 1] = 1;
        volatile char Frame[32 * 1024];
        // A step of 512 bytes touches every page of the frame, so a stack that is too small would
        // fault here. Index 1024 is a multiple of 512 and therefore holds 1.
        for (size_t Index = 0; Index < sizeof(Frame); Index += 512) Frame[Index] = 1;
        Sum = GLargeThreadLocal[sizeof(GLargeThreadLocal) - 1] + Frame[1024];
        return 0;
    }
    int32 Sum = 0;
};

TEST(ThreadRunnableTest, ASmallStackStartsBesideLargeThreadLocalStorage)
{
    // The reservation must cover the 65536 minimum plus 196608 bytes of thread-local data, 262144
    // in all. A request of 0 keeps the system default and stays 0.
    EXPECT_GE(FRunnableThread::GetStackReservation(22528), 65536u + sizeof(GLargeThreadLocal));
    EXPECT_EQ(FRunnableThread::GetStackReservation(0), 0u);
    FLargeThreadLocalRunnable Runnable;
    TUniquePtr<FRunnableThread> Thread = FRunnableThread::Create(&Runnable, TEXT("SmallStackLargeTls"), 22528);
    ASSERT_TRUE(Thread);
    Thread->WaitForCompletion();
    EXPECT_EQ(Runnable.Sum, 2);
}

// Pool work that records what happened to it.
class FTestWork : public IQueuedWork
{
public:
    // Order and OrderMutex go together: DoThreadedWork locks the mutex whenever Order is set.
    FTestWork(int32 InId, std::vector<int32>* InOrder = nullptr, std::mutex* InOrderMutex = nullptr)
        : Id(InId), Order(InOrder), OrderMutex(InOrderMutex) {}

    void DoThreadedWork() override
    {
        // Started is signalled before the gate is awaited, so a test that saw the signal knows the
        // worker is occupied by this job.
        if (Started) Started->Trigger();
        if (Gate) Gate->Wait();
        if (Order)
        {
            std::lock_guard Lock(*OrderMutex);
            Order->push_back(Id);
        }
        char Name[32] = {};
        pthread_getname_np(pthread_self(), Name, sizeof(Name));
        ThreadName = Name;
        // Counted last, after the name and the order have been recorded.
        Ran.Increment();
    }
    void Abandon() override { Abandoned.Increment(); if (OnAbandon) OnAbandon(); }

    int32 Id;
    std::vector<int32>* Order;
    std::mutex* OrderMutex;
    // Both events belong to the test and must outlive the job; null means no signal or no waiting.
    FEvent* Started = nullptr;
    FEvent* Gate = nullptr;
    std::function<void()> OnAbandon;
    std::string ThreadName;
    FThreadSafeCounter Ran;
    FThreadSafeCounter Abandoned;
};

TEST(ThreadPoolTest, RunsEveryQueuedJobOnItsNamedThreads)
{
    TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
    ASSERT_TRUE(Pool->Create(3, 22528, TPri_BelowNormal, TEXT("Grid")));
    EXPECT_EQ(Pool->GetNumThreads(), 3);
    EXPECT_EQ(Pool->GetStackSize(), 65536u);
    EXPECT_EQ(Pool->GetThreadPriority(), TPri_BelowNormal);

    std::vector<std::unique_ptr<FTestWork>> Jobs;
    for (int32 I = 0; I < 50; ++I)
    {
        // The pool is handed the raw address of each job. Separate allocations keep those
        // addresses fixed while the vector grows.
        Jobs.push_back(std::make_unique<FTestWork>(I));
        Pool->AddQueuedWork(Jobs.back().get());
    }
    // The results below are read without a lock, which is possible only once every job has
    // finished.
    Pool->WaitForIdle();
    for (const auto& Job : Jobs)
    {
        EXPECT_EQ(Job->Ran.GetValue(), 1);
        EXPECT_EQ(Job->Abandoned.GetValue(), 0);
        // rfind with position 0 matches only at the start, so this tests for a prefix.
        EXPECT_EQ(Job->ThreadName.rfind("Grid #", 0), 0u) << Job->ThreadName;
    }
    Pool->Destroy();
    EXPECT_EQ(Pool->GetNumThreads(), 0);
}

TEST(ThreadPoolTest, DestroyAbandonsQueuedWorkAndFinishesRunningWork)
{
    TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
    ASSERT_TRUE(Pool->Create(1, 0, TPri_Normal, TEXT("One")));

    FEvent Started, Gate(true), AllAbandoned;
    FTestWork Blocker(0);
    Blocker.Started = &Started;
    Blocker.Gate = &Gate;
    Pool->AddQueuedWork(&Blocker);
    // Without this wait the blocker might still be queued, and it would then count as a sixth
    // queued job and be abandoned with the others.
    ASSERT_TRUE(Started.Wait());

    FThreadSafeCounter AbandonCount;
    std::vector<std::unique_ptr<FTestWork>> Queued;
    for (int32 I = 1; I <= 5; ++I)
    {
        Queued.push_back(std::make_unique<FTestWork>(I));
        // Increment returns the new value, so exactly one of the five calls sees 5 and triggers
        // the event.
        Queued.back()->OnAbandon = [&] { if (AbandonCount.Increment() == 5) AllAbandoned.Trigger(); };
        Pool->AddQueuedWork(Queued.back().get());
    }
    EXPECT_EQ(Pool->GetNumQueuedJobs(), 5);

    // Destroy waits for the running job, and that job waits for Gate. Calling it on this thread
    // would block before Gate.Trigger could be reached.
    std::thread Destroyer([&] { Pool->Destroy(); });
    ASSERT_TRUE(AllAbandoned.Wait()); // abandoned while the running job still blocks
    Gate.Trigger();
    Destroyer.join();

    EXPECT_EQ(Blocker.Ran.GetValue(), 1);
    for (const auto& Job : Queued)
    {
        EXPECT_EQ(Job->Ran.GetValue(), 0);
        EXPECT_EQ(Job->Abandoned.GetValue(), 1);
    }

    // Work for a pool that is not running is abandoned at once.
    FLogCapture Capture;
    FTestWork Late(9);
    Pool->AddQueuedWork(&Late);
    EXPECT_EQ(Late.Abandoned.GetValue(), 1);
    EXPECT_EQ(Late.Ran.GetValue(), 0);
}

TEST(ThreadPoolTest, RetractTakesOnlyWorkNotStartedAndPrioritiesOrderTheQueue)
{
    TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
    ASSERT_TRUE(Pool->Create(1, 0, TPri_Normal, TEXT("Ordered")));
    std::vector<int32> Order;
    std::mutex OrderMutex;

    FEvent Started, Gate(true);
    FTestWork Blocker(0, &Order, &OrderMutex);
    Blocker.Started = &Started;
    Blocker.Gate = &Gate;
    Pool->AddQueuedWork(&Blocker);
    // With the only worker held at the gate, the five jobs below are all queued before the next
    // one is chosen.
    ASSERT_TRUE(Started.Wait());

    FTestWork Low(1, &Order, &OrderMutex), High(2, &Order, &OrderMutex), NormalA(3, &Order, &OrderMutex),
        NormalB(4, &Order, &OrderMutex), Retracted(5, &Order, &OrderMutex);
    Pool->AddQueuedWork(&Low, EQueuedWorkPriority::Low);
    Pool->AddQueuedWork(&NormalA);
    Pool->AddQueuedWork(&Retracted);
    Pool->AddQueuedWork(&High, EQueuedWorkPriority::High);
    Pool->AddQueuedWork(&NormalB);

    EXPECT_FALSE(Pool->RetractQueuedWork(&Blocker)) << "running work cannot be retracted";
    EXPECT_TRUE(Pool->RetractQueuedWork(&Retracted));
    // A second retraction fails because the first one already took the work out of the queue.
    EXPECT_FALSE(Pool->RetractQueuedWork(&Retracted));

    Gate.Trigger();
    Pool->WaitForIdle();
    // The blocker ran first, then High, then NormalA and NormalB in the order they were added, and
    // Low last although it was queued first.
    EXPECT_EQ(Order, (std::vector<int32>{0, 2, 3, 4, 1}));
    EXPECT_EQ(Retracted.Ran.GetValue(), 0);
    // Retracted work gets neither call: it is back in the caller's hands.
    EXPECT_EQ(Retracted.Abandoned.GetValue(), 0);
}

TEST(ThreadPoolTest, CreateRefusesZeroThreadsAndASecondCreate)
{
    FLogCapture Capture;
    TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
    EXPECT_FALSE(Pool->Create(0));
    EXPECT_TRUE(Pool->Create(2));
    // Refused while the pool runs, and the two threads from the first Create stay as they are.
    EXPECT_FALSE(Pool->Create(2));
    EXPECT_EQ(Pool->GetNumThreads(), 2);
    Pool->Destroy();
    EXPECT_TRUE(Pool->Create(1)) << "a destroyed pool can be created again";
    EXPECT_EQ(Pool->GetNumThreads(), 1);
}

TEST(ThreadPoolTest, GlobalPoolIsCreatedOnFirstUse)
{
    FQueuedThreadPool* Pool = GThreadPool;
    ASSERT_NE(Pool, nullptr);
    EXPECT_GE(GThreadPool->GetNumThreads(), 1);
    FTestWork Job(1);
    GThreadPool->AddQueuedWork(&Job);
    // Job lives on this stack frame, so the pool has to be done with it before the test returns.
    GThreadPool->WaitForIdle();
    EXPECT_EQ(Job.Ran.GetValue(), 1);
}
}
