#include "Navigation/NavChunkedMap.h"

#include "HAL/PlatformProcess.h"
#include "Misc/IQueuedWork.h"
#include "Misc/QueuedThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>

namespace
{
// The writer puts key Step % Keys with value Step, then publishes: a snapshot published after step S
// holds min(S + 1, Keys) entries, each key K's value the last step up to S with that remainder.
constexpr int32 Keys = 64;
using FStepMap = TNavChunkedMap<int32, TSharedPtr<int32>, 2>;

struct FLatest
{
    std::mutex Lock;
    TSharedPtr<const FStepMap::FSnapshot> Snapshot;
    int32 Step = -1;
};

// Pool threads take the latest snapshot, keep a few and let them go out of order (so the blocks and
// values they hold are handed back on these threads while the writer publishes), and check each one
// reads what it held when it was published.
class FSnapshotReader final : public IQueuedWork
{
public:
    FSnapshotReader(FLatest& InLatest, std::atomic<bool>& InStop, int32 InSeed) : Latest(InLatest), Stop(InStop), Seed(InSeed) {}

    void DoThreadedWork() override
    {
        std::deque<std::pair<int32, TSharedPtr<const FStepMap::FSnapshot>>> Kept;
        uint32 State = static_cast<uint32>(Seed);
        while (!Stop.load(std::memory_order_acquire))
        {
            std::pair<int32, TSharedPtr<const FStepMap::FSnapshot>> Taken;
            {
                const std::lock_guard<std::mutex> Guard(Latest.Lock);
                Taken = {Latest.Step, Latest.Snapshot};
            }
            if (!Taken.second)
            {
                FPlatformProcess::YieldThread();
                continue;
            }
            Kept.push_back(MoveTemp(Taken));
            for (const auto& [Step, Snapshot] : Kept)
            {
                Check(Step, *Snapshot);
            }
            State = State * 1664525u + 1013904223u;
            if (Kept.size() > 1 + (State >> 8) % 8)
            {
                Kept.erase(Kept.begin() + static_cast<std::ptrdiff_t>((State >> 16) % Kept.size()));
            }
        }
        Done.store(true, std::memory_order_release);
    }
    void Abandon() override { Done.store(true, std::memory_order_release); }

    std::atomic<bool> Done{false};
    int64 Checked = 0;
    int64 Wrong = 0;

private:
    void Check(int32 Step, const FStepMap::FSnapshot& Snapshot)
    {
        ++Checked;
        if (Snapshot.Num() != FMath::Min(Step + 1, Keys))
        {
            ++Wrong;
        }
        for (int32 Key = 0; Key < Keys; ++Key)
        {
            const TSharedPtr<int32>* Found = Snapshot.Find(Key);
            const int32 Expected = Key <= Step ? Step - (Step - Key) % Keys : -1;
            if (Expected < 0 ? Found != nullptr : !Found || !*Found || **Found != Expected)
            {
                ++Wrong;
            }
        }
    }

    FLatest& Latest;
    std::atomic<bool>& Stop;
    int32 Seed;
};

TEST(NavigationChunkedMapThreads, SnapshotsLetGoOnPoolThreadsWhileTheWriterPublishesReadTheirOwnValues)
{
    FLatest Latest;
    TWeakPtr<int32> FirstValue;
    {
        FStepMap Map;
        TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
        ASSERT_TRUE(Pool->Create(3, 256 * 1024, TPri_BelowNormal, TEXT("NavSnapshotReaders")));
        std::atomic<bool> Stop{false};
        TArray<TUniquePtr<FSnapshotReader>> Readers;
        for (int32 R = 0; R < 3; ++R)
        {
            Readers.Add(MakeUnique<FSnapshotReader>(Latest, Stop, R + 1));
            Pool->AddQueuedWork(Readers.Last().get());
        }
        for (int32 Step = 0; Step < 20000; ++Step)
        {
            TSharedPtr<int32> Value = std::make_shared<int32>(Step);
            if (Step == 0)
            {
                FirstValue = Value;
            }
            Map.Add(Step % Keys, MoveTemp(Value));
            TSharedPtr<const FStepMap::FSnapshot> Snapshot = Map.Publish();
            const std::lock_guard<std::mutex> Guard(Latest.Lock);
            Latest.Snapshot = MoveTemp(Snapshot);
            Latest.Step = Step;
        }
        Stop.store(true, std::memory_order_release);
        Pool->Destroy();
        int64 Checked = 0;
        for (const TUniquePtr<FSnapshotReader>& Reader : Readers)
        {
            EXPECT_TRUE(Reader->Done.load());
            EXPECT_EQ(Reader->Wrong, 0);
            Checked += Reader->Checked;
        }
        EXPECT_GT(Checked, 0);
        // The map and the readers are done: only the latest snapshot is still held, and it outlives the map.
    }
    ASSERT_TRUE(Latest.Snapshot);
    EXPECT_TRUE(FirstValue.expired());
    EXPECT_EQ(Latest.Snapshot->Num(), Keys);
    ASSERT_NE(Latest.Snapshot->Find(Latest.Step % Keys), nullptr);
    EXPECT_EQ(**Latest.Snapshot->Find(Latest.Step % Keys), Latest.Step);
}
}
