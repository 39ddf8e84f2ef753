/*
 * Checks the performance timers of UTarnwickPerformanceDebugMenu: measuring by name or by
 * reference, reading results as text, reporting them and listing them on the debug page. Timers,
 * Clock and the screen message hook are static and shared by the whole process, so tests have to
 * clear them before and after use. The fixture replaces Clock with its own Now, which makes
 * durations exact; the thread tests use an atomic counter instead. A finished result is fresh
 * until it is read once, whether by GetTimerText, a report or the page, so the order of reads
 * within a test matters.
 */
#include "Logging/LogCapture.h"
#include "Performance/TarnwickPerformanceDebugMenu.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace
{
// The number of timers the "Performance" page lists, over all its groups.
int32 PageTimerCount(const FDebugData& Page)
{
    int32 Count = 0;
    for (const auto& [Group, Entries] : Page.ListedButtonData) Count += Entries.Num();
    return Count;
}

// Timers on a hand-driven clock (seconds).
class FPerformanceTimers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests that ran earlier in this process may have left timers behind. The clock reads Now
        // through this at every call, so changing Now is all it takes to let time pass.
        UTarnwickPerformanceDebugMenu::ClearAllTimers();
        UTarnwickPerformanceDebugMenu::Clock = [this] { return Now; };
    }
    void TearDown() override
    {
        // The clock holds a pointer to this fixture, and the message hook may refer to a test's
        // local variables. Both must be taken out before a later test could call them.
        UTarnwickPerformanceDebugMenu::Clock = nullptr;
        UTarnwickPerformanceDebugMenu::AddOnScreenDebugMessage = nullptr;
        UTarnwickPerformanceDebugMenu::ClearAllTimers();
    }
    // Starts and stops a timer that runs for Milliseconds.
    double Time(const TCHAR* Name, const TCHAR* Category, double Milliseconds)
    {
        UTarnwickPerformanceDebugMenu::TryStartTimer(Name, Category);
        // The clock counts seconds while results are in milliseconds: for 4.5, Now goes from 100.0
        // to 100.0045 and the stop returns about 4.5.
        Now += Milliseconds / 1000.0;
        return UTarnwickPerformanceDebugMenu::TryStopTimer(Name, Category);
    }

    // Only differences of this value count. Subtracting doubles near 100 leaves a tiny rounding
    // error, which is why durations are compared within 1e-6.
    double Now = 100.0;
};
}

TEST_F(FPerformanceTimers, StopReturnsTheDurationAndUnknownTimersGiveZero)
{
    EXPECT_EQ(UTarnwickPerformanceDebugMenu::TryStopTimer(TEXT("Never"), TEXT("Nav")), 0.0);
    EXPECT_NEAR(Time(TEXT("Build"), TEXT("Nav"), 4.5), 4.5, 1e-6);
    // Name and category identify a timer together, so Build under another category is unknown
    // although Build under Nav exists.
    EXPECT_EQ(UTarnwickPerformanceDebugMenu::TryStopTimer(TEXT("Build"), TEXT("Other")), 0.0);
    // The empty category is "No Category".
    UTarnwickPerformanceDebugMenu::TryStartTimer(TEXT("Plain"), NAME_None);
    Now += 0.002;
    EXPECT_NEAR(UTarnwickPerformanceDebugMenu::TryStopTimer(TEXT("Plain"), TEXT("No Category")), 2.0, 1e-6);
}

TEST_F(FPerformanceTimers, TheAverageCountsTheLastThirtyResultsAndEachResultIsShownOnce)
{
    // The one large result would show at once if it were still counted: the mean of all 31 would
    // be (1000 + 60) / 31, about 34.19, not 2.00.
    Time(TEXT("Tile"), TEXT("Nav"), 1000.0); // dropped once 30 newer results exist
    for (int32 I = 0; I < 30; ++I) Time(TEXT("Tile"), TEXT("Nav"), 2.0);
    // With true the text is the mean, with false the newest result.
    TOptional<FString> Average = UTarnwickPerformanceDebugMenu::GetTimerText(TEXT("Tile"), TEXT("Nav"), true);
    ASSERT_TRUE(Average.IsSet());
    EXPECT_EQ(*Average, TEXT("2.00"));
    // Reading the mean has used up the fresh result, so asking for the newest one now gives an
    // unset value.
    EXPECT_FALSE(UTarnwickPerformanceDebugMenu::GetTimerText(TEXT("Tile"), TEXT("Nav"), false).IsSet());
    Time(TEXT("Tile"), TEXT("Nav"), 3.25);
    // The newest result is told apart from the mean here, which would be (29 * 2 + 3.25) / 30,
    // about 2.04.
    EXPECT_EQ(*UTarnwickPerformanceDebugMenu::GetTimerText(TEXT("Tile"), TEXT("Nav"), false), TEXT("3.25"));
    // Running timers show nothing.
    UTarnwickPerformanceDebugMenu::TryStartTimer(TEXT("Tile"), TEXT("Nav"));
    EXPECT_FALSE(UTarnwickPerformanceDebugMenu::GetTimerText(TEXT("Tile"), TEXT("Nav"), false).IsSet());
}

TEST_F(FPerformanceTimers, ReportsGiveEveryTimerItsOwnScreenLineAcrossCategories)
{
    std::map<int32, FString> Screen;
    // The hook writes into the local map, and a second message with the same key replaces the
    // first, just as a line on screen would.
    UTarnwickPerformanceDebugMenu::AddOnScreenDebugMessage = [&](int32 Key, float, FColor, const FString& Text) { Screen[Key] = Text; };
    // The first timers of two categories: their lines must not replace each other.
    Time(TEXT("Analyse"), TEXT("Nav"), 1.5);
    Time(TEXT("Spawn"), TEXT("Population"), 2.5);
    Time(TEXT("Quiet"), TEXT("Population"), 9.0); // not reported
    // The report flag is set by name alone, without a category.
    UTarnwickPerformanceDebugMenu::SetTimerReported(TEXT("Analyse"), true);
    UTarnwickPerformanceDebugMenu::SetTimerReported(TEXT("Spawn"), true);
    FLogCapture Capture;
    UTarnwickPerformanceDebugMenu::ReportTimers(true, true, false);
    // The size is checked before the entries, because operator[] on a map inserts a missing key
    // and would change the count.
    EXPECT_EQ(Screen.size(), 2u);
    EXPECT_EQ(Screen[5001], TEXT("Analyse 1.50 ms"));
    // The keys run on from one category to the next. If each category began again at 5001, Spawn
    // would replace Analyse and Screen would hold one entry.
    EXPECT_EQ(Screen[5002], TEXT("Spawn 2.50 ms"));
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogPerformance")), ELogVerbosity::Display, TEXT("Spawn 2.50 ms")));
    EXPECT_FALSE(Capture.Contains(TEXT("Quiet")));
    // Nothing new: nothing reported again.
    Screen.clear();
    // The first report used up both results, and no timer has been stopped since.
    UTarnwickPerformanceDebugMenu::ReportTimers(true, true, false);
    EXPECT_TRUE(Screen.empty());
}

TEST_F(FPerformanceTimers, TheFirstCategoryOfANameKeepsItsReportFlag)
{
    Time(TEXT("Shared"), TEXT("A"), 1.0);
    Time(TEXT("Shared"), TEXT("B"), 2.0);
    // The name exists in both A and B. The flag goes to the timer of A, whose category was used
    // first, so the report tells 1.00 and not 2.00.
    UTarnwickPerformanceDebugMenu::SetTimerReported(TEXT("Shared"), true);
    FLogCapture Capture;
    UTarnwickPerformanceDebugMenu::ReportTimers(false, true, false);
    EXPECT_TRUE(Capture.Contains(TEXT("Shared 1.00 ms")));
    EXPECT_FALSE(Capture.Contains(TEXT("Shared 2.00 ms")));
}

TEST_F(FPerformanceTimers, ACallSitesReferenceIsTheNamedTimerAndFollowsAClearing)
{
    // Making a reference creates no timer yet; the page count of 0 below confirms that, even after
    // a stop.
    UTarnwickPerformanceDebugMenu::FTimerRef Ref(TEXT("Query"), TEXT("Nav"));
    // Stopping before any start finds no timer (and makes none).
    EXPECT_EQ(UTarnwickPerformanceDebugMenu::StopTimer(Ref), 0.0);
    UTarnwickPerformanceDebugMenu* Menu = NewObject<UTarnwickPerformanceDebugMenu>();
    EXPECT_EQ(PageTimerCount(Menu->GetDebugData()), 0);

    UTarnwickPerformanceDebugMenu::StartTimer(Ref);
    Now += 0.004;
    EXPECT_NEAR(UTarnwickPerformanceDebugMenu::StopTimer(Ref), 4.0, 1e-6);
    EXPECT_EQ(*UTarnwickPerformanceDebugMenu::GetTimerText(TEXT("Query"), TEXT("Nav")), TEXT("4.00"));
    // The reference and the name reach one timer: started by one, stopped by the other.
    UTarnwickPerformanceDebugMenu::StartTimer(Ref);
    Now += 0.0015;
    EXPECT_NEAR(UTarnwickPerformanceDebugMenu::TryStopTimer(TEXT("Query"), TEXT("Nav")), 1.5, 1e-6);
    // The mean of 4.0 and 1.5 is 2.75, so both ways of stopping recorded into the same timer.
    EXPECT_EQ(*UTarnwickPerformanceDebugMenu::GetTimerText(TEXT("Query"), TEXT("Nav"), true), TEXT("2.75"));

    // After a clearing the reference no longer reaches the old timer; its next start makes a new one.
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
    EXPECT_EQ(UTarnwickPerformanceDebugMenu::StopTimer(Ref), 0.0);
    UTarnwickPerformanceDebugMenu::StartTimer(Ref);
    Now += 0.002;
    EXPECT_NEAR(UTarnwickPerformanceDebugMenu::StopTimer(Ref), 2.0, 1e-6);
    // Had the results from before the clearing survived, the mean would be (4.0 + 1.5 + 2.0) / 3,
    // which is 2.50.
    EXPECT_EQ(*UTarnwickPerformanceDebugMenu::GetTimerText(TEXT("Query"), TEXT("Nav"), true), TEXT("2.00"));
    const FDebugData Page = Menu->GetDebugData();
    // The reference made exactly one new timer, and the old one is not listed beside it.
    ASSERT_EQ(PageTimerCount(Page), 1);
    EXPECT_EQ(Page.ListedButtonData.FindChecked(TEXT("Nav"))[0].Button.ButtonText.ToString(), TEXT("Query"));
}

// A stop of a timer that does not run records nothing: the newest result and the mean stay those of
// the last real stop, whichever way the timer is reached.
TEST_F(FPerformanceTimers, StoppingATimerThatIsNotRunningIsIgnored)
{
    // Being static, it can be used by the lambdas in the table without a capture.
    static UTarnwickPerformanceDebugMenu::FTimerRef Ref(TEXT("ByRef"), TEXT("Nav"));
    struct FCase
    {
        const TCHAR* Name;
        TFunction<void()> Start;
        TFunction<double()> Stop;
    };
    // Both ways of reaching a timer go through the same steps. Each has its own timer name, so
    // their results do not mix.
    const FCase Cases[] = {
        {TEXT("ByName"), [] { UTarnwickPerformanceDebugMenu::TryStartTimer(TEXT("ByName"), TEXT("Nav")); },
         [] { return UTarnwickPerformanceDebugMenu::TryStopTimer(TEXT("ByName"), TEXT("Nav")); }},
        {TEXT("ByRef"), [] { UTarnwickPerformanceDebugMenu::StartTimer(Ref); }, [] { return UTarnwickPerformanceDebugMenu::StopTimer(Ref); }},
    };
    for (const FCase& Case : Cases)
    {
        Case.Start();
        Now += 0.002;
        EXPECT_NEAR(Case.Stop(), 2.0, 1e-6) << Case.Name;
        // Half a second passes before the extra stops. A stop measured from the old start would
        // return about 502 instead of 0.
        Now += 0.5;
        EXPECT_EQ(Case.Stop(), 0.0) << Case.Name;
        EXPECT_EQ(Case.Stop(), 0.0) << Case.Name;
        // One result only: the mean of {2} and the newest both read 2.00, once.
        EXPECT_EQ(*UTarnwickPerformanceDebugMenu::GetTimerText(Case.Name, TEXT("Nav"), true), TEXT("2.00")) << Case.Name;
        // Had the two extra stops been recorded as zeros, the mean above would have read 0.67.
        // Reading it used up the one fresh result, so nothing is left here.
        EXPECT_FALSE(UTarnwickPerformanceDebugMenu::GetTimerText(Case.Name, TEXT("Nav"), false).IsSet()) << Case.Name;
        Case.Start();
        Now += 0.004;
        EXPECT_NEAR(Case.Stop(), 4.0, 1e-6) << Case.Name;
        // The mean of 2 and 4: the timer still works as usual after stops that were ignored.
        EXPECT_EQ(*UTarnwickPerformanceDebugMenu::GetTimerText(Case.Name, TEXT("Nav"), true), TEXT("3.00")) << Case.Name;
    }
}

// The page lists one group per category in the order the categories were first used, one entry per
// timer in first-start order, numbered within its group; the text under an entry is its fresh
// result, read once.
TEST_F(FPerformanceTimers, ThePageGroupsTheTimersByCategoryAndShowsEachFreshResultOnce)
{
    Time(TEXT("Tile"), TEXT("Nav"), 1.25);
    Time(TEXT("Spawn"), TEXT(""), 3.0);
    Time(TEXT("Part"), TEXT("Nav"), 2.0);
    UTarnwickPerformanceDebugMenu::TryStartTimer(TEXT("Running"), TEXT("Nav"));
    UTarnwickPerformanceDebugMenu::SetTimerReported(TEXT("Part"), true);
    UTarnwickPerformanceDebugMenu* Menu = NewObject<UTarnwickPerformanceDebugMenu>();

    // Building the page reads the fresh results, so this copy is kept for the checks below; a
    // second call would give empty texts.
    const FDebugData Page = Menu->GetDebugData();
    EXPECT_EQ(Page.Headline.ToString(), TEXT("Performance"));
    EXPECT_TRUE(Page.DebugButtons.IsEmpty());
    EXPECT_TRUE(Page.TitlesWithParagraphs.IsEmpty());
    TArray<FName> Groups;
    for (const auto& [Group, Entries] : Page.ListedButtonData) Groups.Add(Group);
    EXPECT_EQ(Groups, (TArray<FName>{TEXT("Nav"), TEXT("No Category")}));
    struct FEntry
    {
        const TCHAR* Name;
        bool bReported;
        const TCHAR* Text;
    };
    // Part is second in its group although Spawn was started before it, since Spawn belongs to
    // another group. Running has no finished result, so it is listed with an empty text.
    const FEntry Nav[] = {{TEXT("Tile"), false, TEXT("1.25")}, {TEXT("Part"), true, TEXT("2.00")}, {TEXT("Running"), false, TEXT("")}};
    // This refers into Page, so it stays usable for the button press further down.
    const TArray<FListedDebugButton>& NavEntries = Page.ListedButtonData.FindChecked(TEXT("Nav"));
    ASSERT_EQ(NavEntries.Num(), 3);
    for (int32 Index = 0; Index < 3; ++Index)
    {
        const FDebugButtonData& Button = NavEntries[Index].Button;
        EXPECT_EQ(Button.ButtonText.ToString(), Nav[Index].Name);
        EXPECT_EQ(Button.Id, Index) << Nav[Index].Name;
        EXPECT_TRUE(Button.bIsPerformanceButton) << Nav[Index].Name;
        EXPECT_FALSE(Button.bIsToggleButton || Button.bIsVoidButton) << Nav[Index].Name;
        EXPECT_EQ(Button.bValue, Nav[Index].bReported) << Nav[Index].Name;
        EXPECT_EQ(NavEntries[Index].ParagraphText.ToString(), Nav[Index].Text) << Nav[Index].Name;
    }
    // The numbering starts again at 0 in each group, so an Id identifies an entry only together
    // with its group.
    EXPECT_EQ(Page.ListedButtonData.FindChecked(TEXT("No Category"))[0].Button.Id, 0);

    // The page read the results: a second page and the report find nothing fresh.
    for (const auto& [Group, Entries] : Menu->GetDebugData().ListedButtonData)
    {
        for (const FListedDebugButton& Entry : Entries) EXPECT_TRUE(Entry.ParagraphText.IsEmpty()) << *Entry.Button.ButtonText.ToString();
    }
    FLogCapture Capture;
    UTarnwickPerformanceDebugMenu::ReportTimers(false, true, false);
    // Part has its report flag set, so only its used-up result keeps it out of the log.
    EXPECT_FALSE(Capture.Contains(TEXT("Part ")));

    // A pressed entry sets its timer's report flag to the state it sends.
    FDebugButtonData Pressed = NavEntries[0].Button;
    // The press is made from a copy of the listed button with the wanted state set. Page itself
    // does not change, so the result is read from a newly built page.
    Pressed.bValue = true;
    Menu->OnDebugButtonPressed(Pressed);
    EXPECT_TRUE(Menu->GetDebugData().ListedButtonData.FindChecked(TEXT("Nav"))[0].Button.bValue);
}

TEST(PerformanceTimersThreads, OneReferenceSharedByManyThreadsMakesOneTimer)
{
    // Plain tests without the fixture, so this one clears the timers itself at both ends.
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
    std::atomic<int64> Ticks{0};
    // Several threads call the clock at once, so the count is atomic. Each call gets a tick of its
    // own, one millisecond apart.
    UTarnwickPerformanceDebugMenu::Clock = [&Ticks] { return double(Ticks.fetch_add(1)) * 0.001; };
    static UTarnwickPerformanceDebugMenu::FTimerRef Shared(TEXT("SharedWork"), TEXT("Workers"));
    std::vector<std::thread> Threads;
    for (int32 T = 0; T < 4; ++T)
    {
        Threads.emplace_back([] {
            for (int32 I = 0; I < 500; ++I)
            {
                // Starts and stops of the four threads interleave on one timer, so single
                // durations are not predictable. The checks below ask only for a result and for
                // the number of timers.
                UTarnwickPerformanceDebugMenu::StartTimer(Shared);
                UTarnwickPerformanceDebugMenu::StopTimer(Shared);
            }
        });
    }
    // The threads must have ended before the page is read and before Ticks, which the clock refers
    // to, goes out of scope.
    for (std::thread& Thread : Threads) Thread.join();
    EXPECT_TRUE(UTarnwickPerformanceDebugMenu::GetTimerText(TEXT("SharedWork"), TEXT("Workers"), true).IsSet());
    const FDebugData Page = NewObject<UTarnwickPerformanceDebugMenu>()->GetDebugData();
    // The threads may race for the first start, yet only one of them may create the timer.
    EXPECT_EQ(PageTimerCount(Page), 1);
    UTarnwickPerformanceDebugMenu::Clock = nullptr;
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
}

TEST(PerformanceTimersThreads, TimersOfManyThreadsAllCount)
{
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
    std::atomic<int64> Ticks{0};
    // Installed before the threads start, because they would otherwise read Clock while it is
    // being assigned.
    UTarnwickPerformanceDebugMenu::Clock = [&Ticks] { return double(Ticks.fetch_add(1)) * 0.001; };
    std::vector<std::thread> Threads;
    for (int32 T = 0; T < 4; ++T)
    {
        // T is captured by value, because the loop goes on changing it while the thread runs. The
        // threads use the names Worker0 to Worker3.
        Threads.emplace_back([T] {
            const FName Name(*FString::Printf(TEXT("Worker%d"), T));
            for (int32 I = 0; I < 200; ++I)
            {
                UTarnwickPerformanceDebugMenu::TryStartTimer(Name, TEXT("Workers"));
                UTarnwickPerformanceDebugMenu::TryStopTimer(Name, TEXT("Workers"));
            }
        });
    }
    for (std::thread& Thread : Threads) Thread.join();
    for (int32 T = 0; T < 4; ++T)
    {
        // Each worker's timer exists with a fresh result of its own.
        EXPECT_TRUE(UTarnwickPerformanceDebugMenu::GetTimerText(FName(*FString::Printf(TEXT("Worker%d"), T)), TEXT("Workers")).IsSet()) << T;
    }
    // The clock refers to the local Ticks, so it is taken out before this function returns.
    UTarnwickPerformanceDebugMenu::Clock = nullptr;
    UTarnwickPerformanceDebugMenu::ClearAllTimers();
    // After the clearing the name is unknown again, so the stop gives 0.
    EXPECT_EQ(UTarnwickPerformanceDebugMenu::TryStopTimer(TEXT("Worker0"), TEXT("Workers")), 0.0);
}
