#include "Performance/TarnwickPerformanceDebugMenu.h"

#include "DebugMenu/TarnwickDebugMenuFunctionLibrary.h"
#include "Engine/Engine.h"
#include "HAL/CriticalSection.h"
#include "HAL/PlatformTime.h"
#include "Misc/Optional.h"
#include "Performance/TarnwickPerformanceTimersLock.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

#include <array>
#include <atomic>
#include <deque>
#include <utility>
#include <vector>

IMPLEMENT_CLASS(UTarnwickPerformanceDebugMenu)
    .Implements<UTarnwickDebugMenu, ITarnwickDebugMenu>()
    .Function("TryStartTimer", &ThisClass::TryStartTimer, FUNC_BlueprintCallable | FUNC_Static, {"TimerName", "InCategory"})
    .Function("TryStopTimer", &ThisClass::TryStopTimer, FUNC_BlueprintCallable | FUNC_Static, {"TimerName", "InCategory"});

UTarnwickPerformanceDebugMenu::FScreenMessage UTarnwickPerformanceDebugMenu::AddOnScreenDebugMessage;
TFunction<double()> UTarnwickPerformanceDebugMenu::Clock;

namespace
{
constexpr int32 PerfMaxDurations = 30;
constexpr int32 PerfFirstScreenKey = 5001;

// A timer's fields are atomics: a timer reached through an FTimerRef is started and stopped without
// the lock, while the list of timers, the names and the report flags stay under it.
struct FPerformanceTimer
{
    FPerformanceTimer(FName InName, uint32 InGeneration) : Name(InName), Generation(InGeneration) {}

    const FName Name;
    // The clearing it was made after; a reference made before the next clearing is stale.
    const uint32 Generation;
    bool bReport = false;
    std::atomic<double> StartTime{0.0};
    // Durations in milliseconds, a ring of the last PerfMaxDurations: duration N sits at N % size.
    std::array<std::atomic<double>, PerfMaxDurations> Durations{};
    std::atomic<uint64> DurationCount{0};
    std::atomic<bool> bRunning{false};
    std::atomic<bool> bFreshResult{false};
};

struct FPerformanceTimerCategory
{
    FName Name;
    std::vector<FPerformanceTimer*> Timers; // in the order they were first started
};

// Categories in the order they were first used; a timer name's first category. Timers live in a pool
// that is never shrunk, so a reference to a timer of an earlier clearing stays safe to touch.
struct FPerfTimers
{
    std::vector<FPerformanceTimerCategory> Categories;
    std::vector<std::pair<FName, FName>> NameToCategory;
    std::deque<FPerformanceTimer> Pool;
    std::atomic<uint32> Generation{1};
};

FPerfTimers& PerfTimers()
{
    static FPerfTimers Timers;
    return Timers;
}

FName PerfCategoryName(FName Category)
{
    static const FName NoCategory(TEXT("No Category"));
    return Category.IsNone() ? NoCategory : Category;
}

double PerfNow()
{
    return UTarnwickPerformanceDebugMenu::Clock ? UTarnwickPerformanceDebugMenu::Clock() : FPlatformTime::Seconds();
}

FPerformanceTimerCategory* PerfFindCategory(FName Category)
{
    for (FPerformanceTimerCategory& Entry : PerfTimers().Categories)
    {
        if (Entry.Name == Category) return &Entry;
    }
    return nullptr;
}

FPerformanceTimer* PerfFindTimer(FPerformanceTimerCategory& Category, FName TimerName)
{
    for (FPerformanceTimer* Timer : Category.Timers)
    {
        if (Timer->Name == TimerName) return Timer;
    }
    return nullptr;
}

// Under the lock: the category's timer, or none.
FPerformanceTimer* PerfFindTimerIn(FName TimerName, FName InCategory)
{
    FPerformanceTimerCategory* Category = PerfFindCategory(PerfCategoryName(InCategory));
    return Category ? PerfFindTimer(*Category, TimerName) : nullptr;
}

// Under the lock: the category's timer, made (with its category) on first use.
FPerformanceTimer& PerfFindOrAddTimer(FName TimerName, FName InCategory)
{
    FPerfTimers& Timers = PerfTimers();
    const FName CategoryName = PerfCategoryName(InCategory);
    FPerformanceTimerCategory* Category = PerfFindCategory(CategoryName);
    if (!Category)
    {
        Timers.Categories.push_back(FPerformanceTimerCategory{CategoryName, {}});
        Category = &Timers.Categories.back();
    }
    FPerformanceTimer* Timer = PerfFindTimer(*Category, TimerName);
    if (!Timer)
    {
        Timer = &Timers.Pool.emplace_back(TimerName, Timers.Generation.load(std::memory_order_relaxed));
        Category->Timers.push_back(Timer);
    }
    bool bKnown = false;
    for (const auto& [Name, Mapped] : Timers.NameToCategory) bKnown |= Name == TimerName;
    if (!bKnown) Timers.NameToCategory.emplace_back(TimerName, CategoryName);
    return *Timer;
}

bool PerfIsCurrent(const FPerformanceTimer* Timer)
{
    return Timer && Timer->Generation == PerfTimers().Generation.load(std::memory_order_acquire);
}

void PerfStart(FPerformanceTimer& Timer)
{
    Timer.StartTime.store(PerfNow(), std::memory_order_relaxed);
    Timer.bFreshResult.store(false, std::memory_order_relaxed);
    // Published last: a stop that sees the timer running reads this start.
    Timer.bRunning.store(true, std::memory_order_release);
}

// A stop of a timer that is not running is ignored: it measures nothing and records nothing.
double PerfStop(FPerformanceTimer& Timer)
{
    if (!Timer.bRunning.exchange(false, std::memory_order_acq_rel)) return 0.0;
    const double Duration = (PerfNow() - Timer.StartTime.load(std::memory_order_relaxed)) * 1000.0;
    const uint64 Slot = Timer.DurationCount.fetch_add(1, std::memory_order_acq_rel);
    Timer.Durations[Slot % PerfMaxDurations].store(Duration, std::memory_order_release);
    Timer.bFreshResult.store(true, std::memory_order_release);
    return Duration;
}

// The timer's text, once per result: the newest duration (or the mean of the non-zero ones).
TOptional<FString> PerfTimerText(FPerformanceTimer& Timer, bool bAverage)
{
    const uint64 Count = Timer.DurationCount.load(std::memory_order_acquire);
    if (Count == 0) return NullOpt;
    double Value = Timer.Durations[(Count - 1) % PerfMaxDurations].load(std::memory_order_relaxed);
    if (bAverage)
    {
        double Sum = 0.0;
        int32 NonZero = 0;
        // Oldest first, as the durations were taken.
        for (uint64 N = Count > PerfMaxDurations ? Count - PerfMaxDurations : 0; N < Count; ++N)
        {
            const double Duration = Timer.Durations[N % PerfMaxDurations].load(std::memory_order_relaxed);
            if (FMath::Abs(Duration) > 1e-8)
            {
                Sum += Duration;
                ++NonZero;
            }
        }
        Value = Sum / (NonZero < 2 ? 1 : NonZero);
    }
    if (Value == 0.0 || Timer.bRunning.load(std::memory_order_relaxed) || !Timer.bFreshResult.load(std::memory_order_acquire)) return NullOpt;
    Timer.bFreshResult.store(false, std::memory_order_relaxed);
    return FString::Printf(TEXT("%.2f"), Value);
}
}

void UTarnwickPerformanceDebugMenu::BeginPlay()
{
    Super::BeginPlay();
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
    // One group per category, one performance button per timer: its report flag and, under it, the
    // newest result when one is fresh (reading it uses it up, as a report does).
    for (const FPerformanceTimerCategory& Category : PerfTimers().Categories)
    {
        TArray<FListedDebugButton>& Entries = Data.ListedButtonData.FindOrAdd(Category.Name);
        for (FPerformanceTimer* Timer : Category.Timers)
        {
            FListedDebugButton& Entry = Entries.AddDefaulted_GetRef();
            Entry.Button.ButtonText = FText::FromName(Timer->Name);
            Entry.Button.bValue = Timer->bReport;
            Entry.Button.bIsPerformanceButton = true;
            Entry.Button.Id = Entries.Num() - 1;
            if (TOptional<FString> Text = PerfTimerText(*Timer, false)) Entry.ParagraphText = FText::FromString(*Text);
        }
    }
    return Data;
}

void UTarnwickPerformanceDebugMenu::OnDebugButtonPressed(const FDebugButtonData& Button)
{
    SetTimerReported(FName(*Button.ButtonText.ToString()), Button.bValue);
}

void UTarnwickPerformanceDebugMenu::TryStartTimer(FName TimerName, FName InCategory)
{
    FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
    PerfStart(PerfFindOrAddTimer(TimerName, InCategory));
}

double UTarnwickPerformanceDebugMenu::TryStopTimer(FName TimerName, FName InCategory)
{
    FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
    FPerformanceTimer* Timer = PerfFindTimerIn(TimerName, InCategory);
    return Timer ? PerfStop(*Timer) : 0.0;
}

void UTarnwickPerformanceDebugMenu::StartTimer(FTimerRef& Ref)
{
    auto* Timer = static_cast<FPerformanceTimer*>(Ref.Timer.load(std::memory_order_acquire));
    if (!PerfIsCurrent(Timer))
    {
        FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
        Timer = &PerfFindOrAddTimer(Ref.TimerName, Ref.Category);
        Ref.Timer.store(Timer, std::memory_order_release);
    }
    PerfStart(*Timer);
}

double UTarnwickPerformanceDebugMenu::StopTimer(FTimerRef& Ref)
{
    auto* Timer = static_cast<FPerformanceTimer*>(Ref.Timer.load(std::memory_order_acquire));
    if (!PerfIsCurrent(Timer))
    {
        FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
        Timer = PerfFindTimerIn(Ref.TimerName, Ref.Category);
        if (!Timer) return 0.0;
        Ref.Timer.store(Timer, std::memory_order_release);
    }
    return PerfStop(*Timer);
}

TOptional<FString> UTarnwickPerformanceDebugMenu::GetTimerText(FName TimerName, FName InCategory, bool bAverage)
{
    FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
    FPerformanceTimer* Timer = PerfFindTimerIn(TimerName, InCategory);
    return Timer ? PerfTimerText(*Timer, bAverage) : TOptional<FString>();
}

void UTarnwickPerformanceDebugMenu::ReportTimers(bool bPrintOnScreen, bool bPrintToLog, bool bShowAverage)
{
    std::vector<std::pair<int32, FString>> Lines;
    {
        FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
        // Every timer of every category takes the next key, so that no two timers share a line on
        // screen, whichever categories they are in.
        int32 Key = PerfFirstScreenKey;
        for (FPerformanceTimerCategory& Category : PerfTimers().Categories)
        {
            for (FPerformanceTimer* Timer : Category.Timers)
            {
                const int32 TimerKey = Key++;
                if (!Timer->bReport) continue;
                if (TOptional<FString> Text = PerfTimerText(*Timer, bShowAverage))
                {
                    Lines.emplace_back(TimerKey, FString::Printf(TEXT("%s %s ms"), *Timer->Name.ToString(), **Text));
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
    // Timers already made stay in the pool: references of call sites find them stale and look again.
    PerfTimers().Generation.fetch_add(1, std::memory_order_acq_rel);
}

void UTarnwickPerformanceDebugMenu::SetTimerReported(FName TimerName, bool bReported)
{
    FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
    for (const auto& [Name, CategoryName] : PerfTimers().NameToCategory)
    {
        if (Name != TimerName) continue;
        if (FPerformanceTimerCategory* Category = PerfFindCategory(CategoryName))
        {
            if (FPerformanceTimer* Timer = PerfFindTimer(*Category, TimerName)) Timer->bReport = bReported;
        }
        return;
    }
}

TArray<FName> UTarnwickPerformanceDebugMenu::GetTimerNames(FName InCategory)
{
    FScopeLock Lock(&TarnwickPerformance::GetTimersLock());
    TArray<FName> Names;
    if (const FPerformanceTimerCategory* Category = PerfFindCategory(PerfCategoryName(InCategory)))
    {
        for (const FPerformanceTimer* Timer : Category->Timers) Names.Add(Timer->Name);
    }
    return Names;
}
