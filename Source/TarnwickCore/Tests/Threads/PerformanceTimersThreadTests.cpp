// The performance timers used from eight threads at once while the game thread reads the page and
// the reports, as the grid navigation's workers and the debug menu do.

#include "Logging/LogCapture.h"
#include "Performance/TarnwickPerformanceDebugMenu.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
constexpr int32 WorkerCount = 8;
constexpr int32 Rounds = 300;

FName WorkerTimer(int32 Worker)
{
    return FName(*FString::Printf(TEXT("Worker%d"), Worker));
}
}

TEST(PerformanceTimersEightThreads, StartsStopsAndReadsFromEightThreadsKeepEveryTimer)
{
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
    std::atomic<int64> Ticks{0};
    UTarnwickPerformanceDebugMenu::Clock = [&Ticks] { return double(Ticks.fetch_add(1, std::memory_order_relaxed)) * 0.001; };
    UTarnwickPerformanceDebugMenu* Menu = NewObject<UTarnwickPerformanceDebugMenu>();
    static UTarnwickPerformanceDebugMenu::FTimerRef Shared(TEXT("Shared"), TEXT("Workers"));

    std::atomic<int32> Running{WorkerCount};
    std::atomic<int32> Positive{0};
    // Pages the game thread has built: each worker, once its rounds are done, waits for a page built
    // after it began, so every worker's timers are read while it runs however the threads are scheduled.
    std::atomic<int32> Pages{0};
    std::vector<std::thread> Workers;
    for (int32 Worker = 0; Worker < WorkerCount; ++Worker)
    {
        Workers.emplace_back([Worker, &Running, &Positive, &Pages] {
            const int32 PagesAtStart = Pages.load();
            const FName Own = WorkerTimer(Worker);
            // Half the workers file their timers under a category of their own, half share one.
            const FName Category = Worker % 2 ? FName(TEXT("Workers")) : FName(*FString::Printf(TEXT("Worker%dCategory"), Worker));
            for (int32 Round = 0; Round < Rounds; ++Round)
            {
                UTarnwickPerformanceDebugMenu::TryStartTimer(Own, Category);
                UTarnwickPerformanceDebugMenu::StartTimer(Shared);
                UTarnwickPerformanceDebugMenu::StopTimer(Shared);
                if (UTarnwickPerformanceDebugMenu::TryStopTimer(Own, Category) > 0.0) Positive.fetch_add(1);
                // Stops of a stopped timer are ignored on every thread.
                UTarnwickPerformanceDebugMenu::TryStopTimer(Own, Category);
            }
            while (Pages.load() <= PagesAtStart) std::this_thread::yield();
            Running.fetch_sub(1);
        });
    }
    // The game thread meanwhile builds pages, reports and flips report flags.
    while (Running.load() > 0)
    {
        const FDebugData Page = Menu->GetDebugData();
        for (const auto& [Group, Entries] : Page.ListedButtonData)
        {
            for (const FListedDebugButton& Entry : Entries)
            {
                FDebugButtonData Pressed = Entry.Button;
                Pressed.bValue = !Pressed.bValue;
                Menu->OnDebugButtonPressed(Pressed);
            }
        }
        UTarnwickPerformanceDebugMenu::ReportTimers(false, false, true);
        Pages.fetch_add(1);
    }
    for (std::thread& Worker : Workers) Worker.join();

    // Every real stop measured something (the clock moves on every read).
    EXPECT_EQ(Positive.load(), WorkerCount * Rounds);
    EXPECT_GT(Pages.load(), 0);
    const FDebugData Page = Menu->GetDebugData();
    int32 Listed = 0;
    for (const auto& [Group, Entries] : Page.ListedButtonData) Listed += Entries.Num();
    // Eight worker timers and the shared one, each listed once.
    EXPECT_EQ(Listed, WorkerCount + 1);
    for (int32 Worker = 0; Worker < WorkerCount; ++Worker)
    {
        const FName Category = Worker % 2 ? FName(TEXT("Workers")) : FName(*FString::Printf(TEXT("Worker%dCategory"), Worker));
        const TArray<FListedDebugButton>* Entries = Page.ListedButtonData.Find(Category);
        ASSERT_NE(Entries, nullptr) << Worker;
        EXPECT_TRUE(Entries->ContainsByPredicate([Worker](const FListedDebugButton& Entry) {
            return Entry.Button.ButtonText.ToString() == WorkerTimer(Worker).ToString();
        })) << Worker;
    }
    UTarnwickPerformanceDebugMenu::Clock = nullptr;
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
}
