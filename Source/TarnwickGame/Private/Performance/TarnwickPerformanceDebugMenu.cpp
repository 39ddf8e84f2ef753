/*
 * Times named stretches of code in milliseconds and shows the results on screen, in the log and as
 * toggles in the debug menu. Starting and stopping fill one process-wide table of categories and
 * timers, which ReportTimers and GetTimerText read. Each public function that touches the table
 * takes the shared timers lock, while the helpers in the unnamed namespace take none and rely on
 * their caller holding it. A stop marks a result as fresh and producing its text uses that mark
 * up, so a result is shown once. The table is emptied at BeginPlay and EndPlay.
 */
#include "Performance/TarnwickPerformanceDebugMenu.h"

#include "FunctionLibraries/TarnwickDebugMenuFunctionLibrary.h"
#include "Engine/Engine.h"
#include "HAL/CriticalSection.h"
#include "HAL/PlatformTime.h"
#include "Misc/Optional.h"
#include "Performance/TarnwickPerformanceTimersLock.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

#include <utility>
#include <vector>

IMPLEMENT_CLASS(UTarnwickPerformanceDebugMenu)
    .Implements<UTarnwickDebugMenu, ITarnwickDebugMenu>()
    .Function("TryStartTimer", &ThisClass::TryStartTimer, FUNC_BlueprintCallable | FUNC_Static, {"TimerName", "InCategory"})
    .Function("TryStopTimer", &ThisClass::TryStopTimer, FUNC_BlueprintCallable | FUNC_Static, {"TimerName", "InCategory"});

// This hook and the clock below are optional: when set, they replace the engine's screen messages
// and its time source.
UTarnwickPerformanceDebugMenu::FScreenMessage UTarnwickPerformanceDebugMenu::AddOnScreenDebugMessage;
TFunction<double()> UTarnwickPerformanceDebugMenu::Clock;

namespace
{
// Limits how far back the average looks, as older durations are dropped.
constexpr int32 PerfMaxDurations = 30;
constexpr int32 PerfFirstScreenKey = 5001;

struct FPerfTimer
{
    FName Name;
    // Off for a new timer, so it is measured but not reported until someone toggles it.
    bool bReport = false;
    double StartTime = 0.0;
    std::vector<double> Durations; // milliseconds, oldest first
    bool bRunning = false;
    // Set by a stop; cleared by a restart or once the text has been handed out.
    bool bFreshResult = false;
};

struct FPerfCategory
{
    FName Name;
    std::vector<FPerfTimer> Timers; // in the order they were first started
};

// Categories in the order they were first used; a timer name's first category.
struct FPerfTimers
{
    std::vector<FPerfCategory> Categories;
    // Menu buttons carry only a timer name, so this is how a toggle finds the category.
    std::vector<std::pair<FName, FName>> NameToCategory;
};

FPerfTimers& PerfTimers()
{
    static FPerfTimers Timers;
    return Timers;
}

FName PerfCategoryName(FName Category)
{
    return Category.IsNone() ? FName(TEXT("No Category")) : Category;
}

double PerfNow()
{
    return UTarnwickPerformanceDebugMenu::Clock ? UTarnwickPerformanceDebugMenu::Clock() : FPlatformTime::Seconds();
}

// The pointer leads into a vector, so it is valid only until a category is added or the table is
// cleared. Use it under the same lock.
FPerfCategory* PerfFindCategory(FName Category)
{
    for (FPerfCategory& Entry : PerfTimers().Categories)
    {
        if (Entry.Name == Category) return &Entry;
    }
    return nullptr;
}

FPerfTimer* PerfFindTimer(FPerfCategory& Category, FName TimerName)
{
    for (FPerfTimer& Timer : Category.Timers)
    {
        if (Timer.Name == TimerName) return &Timer;
    }
    return nullptr;
}

// The timer's text, once per result: the newest duration (or the mean of the non-zero ones).
TOptional<FString> PerfTimerText(FPerfTimer& Timer, bool bAverage)
{
    if (Timer.Durations.empty()) return NullOpt;
    double Value = Timer.Durations.back();
    if (bAverage)
    {
        double Sum = 0.0;
        int32 Count = 0;
        for (const double Duration : Timer.Durations)
        {
            // Zero durations are left out of the mean: 4, 0 and 8 give 12 / 2 = 6, not 4.
            if (FMath::Abs(Duration) > 1e-8)
            {
                Sum += Duration;
                ++Count;
            }
        }
        // With no non-zero durations this divides by 1 instead of 0, and the resulting zero is
        // turned into no text below.
        Value = Sum / (Count < 2 ? 1 : Count);
    }
    // The fresh mark is kept when nothing is returned and cleared only when text is produced.
    if (Value == 0.0 || Timer.bRunning || !Timer.bFreshResult) return NullOpt;
    Timer.bFreshResult = false;
    return FString::Printf(TEXT("%.2f"), Value);
}
}

void UTarnwickPerformanceDebugMenu::BeginPlay()
{
    Super::BeginPlay();
    // The table is static and outlives this component, so timers from before are removed here.
    ClearAllTimers();
    UTarnwickDebugMenuFunctionLibrary::AddDebugContext(this, this);
}

void UTarnwickPerformanceDebugMenu::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    UTarnwickDebugMenuFunctionLibrary::RemoveDebugContext(this, this);
    Super::EndPlay(EndPlayReason);
    ClearAllTimers();
}

FDebugData UTarnwickPerformanceDebugMenu::GetDebugData()
{
    FDebugData Data;
    Data.Headline = FText::FromString(TEXT("Performance"));
    FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
    for (const FPerfCategory& Category : PerfTimers().Categories)
    {
        // The button text is the timer's name, which OnDebugMenuButtonPressed turns back into the
        // key for the toggle.
        for (const FPerfTimer& Timer : Category.Timers) Data.AddToggleButton(FText::FromName(Timer.Name), Timer.bReport);
    }
    return Data;
}

void UTarnwickPerformanceDebugMenu::OnDebugMenuButtonPressed(const FDebugButtonData& Button)
{
    SetTimerReported(FName(*Button.ButtonText.ToString()), Button.bValue);
}

void UTarnwickPerformanceDebugMenu::TryStartTimer(FName TimerName, FName InCategory)
{
    FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
    const FName CategoryName = PerfCategoryName(InCategory);
    FPerfCategory* Category = PerfFindCategory(CategoryName);
    if (!Category)
    {
        PerfTimers().Categories.push_back(FPerfCategory{CategoryName, {}});
        Category = &PerfTimers().Categories.back();
    }
    FPerfTimer* Timer = PerfFindTimer(*Category, TimerName);
    if (!Timer)
    {
        Category->Timers.push_back(FPerfTimer{TimerName});
        Timer = &Category->Timers.back();
    }
    // Starting a timer that is already running simply moves its start time. Earlier durations and
    // the report flag are kept.
    Timer->bRunning = true;
    Timer->bFreshResult = false;
    // Read after the lookups, so that the time spent creating an entry is not measured.
    Timer->StartTime = PerfNow();
    bool bKnown = false;
    for (const auto& [Name, Mapped] : PerfTimers().NameToCategory) bKnown |= Name == TimerName;
    // Only the first category used for a name is remembered; later ones do not replace it.
    if (!bKnown) PerfTimers().NameToCategory.emplace_back(TimerName, CategoryName);
}

double UTarnwickPerformanceDebugMenu::TryStopTimer(FName TimerName, FName InCategory)
{
    FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
    FPerfCategory* Category = PerfFindCategory(PerfCategoryName(InCategory));
    FPerfTimer* Timer = Category ? PerfFindTimer(*Category, TimerName) : nullptr;
    // An unknown timer returns zero and is not created.
    if (!Timer) return 0.0;
    Timer->bRunning = false;
    // The clock is in seconds: a start at 2.000 and a stop at 2.016 store 16 ms.
    Timer->Durations.push_back((PerfNow() - Timer->StartTime) * 1000.0);
    while (int32(Timer->Durations.size()) > PerfMaxDurations) Timer->Durations.erase(Timer->Durations.begin());
    Timer->bFreshResult = true;
    return Timer->Durations.back();
}

TOptional<FString> UTarnwickPerformanceDebugMenu::GetTimerText(FName TimerName, FName InCategory, bool bAverage)
{
    FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
    FPerfCategory* Category = PerfFindCategory(PerfCategoryName(InCategory));
    FPerfTimer* Timer = Category ? PerfFindTimer(*Category, TimerName) : nullptr;
    return Timer ? PerfTimerText(*Timer, bAverage) : TOptional<FString>();
}

void UTarnwickPerformanceDebugMenu::ReportTimers(bool bPrintOnScreen, bool bPrintToLog, bool bShowAverage)
{
    // Lines are gathered under the lock and printed after it is released, so slow output does not
    // hold up threads that are timing.
    std::vector<std::pair<int32, FString>> Lines;
    {
        FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
        // Every timer of every category takes the next key, so that no two timers share a line on
        // screen, whichever categories they are in.
        int32 Key = PerfFirstScreenKey;
        for (FPerfCategory& Category : PerfTimers().Categories)
        {
            for (FPerfTimer& Timer : Category.Timers)
            {
                // The key is taken before unreported timers are skipped, so toggling one does not
                // shift the others: the third timer is on key 5003 either way.
                const int32 TimerKey = Key++;
                if (!Timer.bReport) continue;
                if (TOptional<FString> Text = PerfTimerText(Timer, bShowAverage))
                {
                    Lines.emplace_back(TimerKey, FString::Printf(TEXT("%s %s ms"), *Timer.Name.ToString(), **Text));
                }
            }
        }
    }
    for (const auto& [Key, Line] : Lines)
    {
        if (bPrintToLog) UE_LOG(LogPerformance, Display, TEXT("%s"), *Line);
        if (!bPrintOnScreen) continue;
        if (AddOnScreenDebugMessage) AddOnScreenDebugMessage(Key, 10.0f, FColor::Yellow, Line);
        else if (GEngine) GEngine->AddOnScreenDebugMessage(uint64(Key), 10.0f, FColor::Yellow, Line, true, FVector2D(1.0, 1.0));
    }
}

void UTarnwickPerformanceDebugMenu::ClearAllTimers()
{
    FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
    PerfTimers().Categories.clear();
    PerfTimers().NameToCategory.clear();
}

void UTarnwickPerformanceDebugMenu::SetTimerReported(FName TimerName, bool bReported)
{
    FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
    for (const auto& [Name, CategoryName] : PerfTimers().NameToCategory)
    {
        if (Name != TimerName) continue;
        if (FPerfCategory* Category = PerfFindCategory(CategoryName))
        {
            if (FPerfTimer* Timer = PerfFindTimer(*Category, TimerName)) Timer->bReport = bReported;
        }
        return;
    }
}
