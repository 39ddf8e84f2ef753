// The engine loop's exit waits for the background work that the worlds' end starts, and lets it
// report back, before it returns.

#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/PlatformProcess.h"
#include "Misc/QueuedThreadPool.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{
// What the work an ending actor starts has done: written on a worker, reported on the game thread.
struct FExitWorkRecord
{
    std::atomic<int32> Written{0};
    int32 Reported = 0;
};
std::shared_ptr<FExitWorkRecord> GExitWork;

// A worker's write that takes a while, reported on the game thread; the report starts one more
// write (as a save object's waiting write starts when the one before reports) while Chained lasts.
void StartExitWrite(std::shared_ptr<FExitWorkRecord> Record, int32 Chained)
{
    Async(EAsyncExecution::ThreadPool, [Record, Chained] {
        FPlatformProcess::Sleep(0.05f);
        ++Record->Written;
        AsyncTask(ENamedThreads::GameThread, [Record, Chained] {
            ++Record->Reported;
            if (Chained > 0) StartExitWrite(Record, Chained - 1);
        });
    });
}
}

// Starts a write when it leaves play, as a player's save component does.
class AEngineLoopExitSaver : public AActor
{
    DECLARE_CLASS(AEngineLoopExitSaver, AActor)

public:
    AEngineLoopExitSaver() = default;
    void EndPlay(EEndPlayReason::Type Reason) override
    {
        if (GExitWork) StartExitWrite(GExitWork, 1);
        Super::EndPlay(Reason);
    }
};
IMPLEMENT_CLASS(AEngineLoopExitSaver);

TEST(EngineLoopExit, WorkTheWorldsEndStartsIsWrittenAndReportedBeforeExitReturns)
{
    auto Record = std::make_shared<FExitWorkRecord>();
    GExitWork = Record;
    {
        FEngineLoop Loop;
        ASSERT_TRUE(Loop.Init({}));
        UWorld* World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        for (int32 Index = 0; Index < 3; ++Index) ASSERT_NE(World->SpawnActor(AEngineLoopExitSaver::StaticClass()), nullptr);
        Loop.Tick(1.0f / 30.0f);
        EXPECT_EQ(Record->Written.load(), 0);
        Loop.Exit();
        // Each ending actor's write and the one its report started: all written and reported.
        EXPECT_EQ(Record->Written.load(), 6);
        EXPECT_EQ(Record->Reported, 6);
        EXPECT_EQ(FTaskGraphInterface::Get().GetNumQueuedGameThreadTasks(), 0);
        EXPECT_EQ(GThreadPool->GetNumQueuedJobs(), 0);
    }
    GExitWork.reset();
}
