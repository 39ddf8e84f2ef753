/*
 * Tracks which worlds a debugger is currently looking at, and starts and stops observers to match.
 * ObserveWorld is the renewal call: it extends each observer's own deadline and the world's
 * deadline in a process-wide table, which IsWorldObserved then reads. Nothing ends observation
 * explicitly; it lapses when renewals stop, and each observer's ticker notices that and calls
 * StopObserving. The file also decides which worlds get the debug subsystems and lists them by
 * type.
 */
#include "Capture/RZ_WorldDebugServices.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Containers/Map.h"
#include "Engine/World.h"
#include "HAL/CriticalSection.h"
#include "Subsystems/SubsystemCollection.h"

#include <atomic>

IMPLEMENT_CLASS(URZ_WorldDebugService).Abstract();
IMPLEMENT_CLASS(URZ_WorldDebugProvider).Abstract();
IMPLEMENT_CLASS(URZ_WorldDebugResourceProvider).Abstract();
IMPLEMENT_CLASS(URZ_WorldDebugActionProvider).Abstract();
IMPLEMENT_CLASS(URZ_WorldDebugObserver).Abstract();

namespace
{
constexpr double MinKeepAliveSeconds = 0.1;
constexpr double MaxKeepAliveSeconds = 6.0;
constexpr float KeepAliveTickSeconds = 0.25f;

// The worlds a debugger observed, with their keep-alive deadlines: shared by every world of the
// process, written on the game thread, read from any thread.
struct FObservedWorlds
{
    FRWLock Lock;
    TMap<TWeakObjectPtr<const UWorld>, double> Deadlines;
    // The largest deadline ever entered; never decreases.
    std::atomic<double> LatestDeadline{0.0};
};

// Holds the lock for its scope: exclusively, or shared.
class FObservedWorldsLock
{
public:
    FObservedWorldsLock(FRWLock& InLock, bool bInExclusive) : Lock(InLock), bExclusive(bInExclusive)
    {
        if (bExclusive) Lock.WriteLock();
        else Lock.ReadLock();
    }
    ~FObservedWorldsLock()
    {
        if (bExclusive) Lock.WriteUnlock();
        else Lock.ReadUnlock();
    }
    FObservedWorldsLock(const FObservedWorldsLock&) = delete;
    FObservedWorldsLock& operator=(const FObservedWorldsLock&) = delete;

private:
    FRWLock& Lock;
    bool bExclusive;
};

// A function-local static is built on first use, and C++ guarantees that this happens once even if
// several threads arrive together.
FObservedWorlds& ObservedWorlds()
{
    static FObservedWorlds Worlds;
    return Worlds;
}

template <typename T>
TArray<T*> SubsystemsOf(const UWorld* World)
{
    TArray<T*> Result;
    if (!World) return Result;
    // The collection is queried by T's class, which is what makes the unchecked static_cast below
    // valid.
    for (USubsystem* Subsystem : World->GetSubsystemCollection().GetSubsystemArrayInternal(T::StaticClass()))
    {
        Result.Add(static_cast<T*>(Subsystem));
    }
    return Result;
}
}

bool URZ_WorldDebugService::ShouldCreateSubsystem(UObject* Outer) const
{
    if (!IsWorldDebugEnabled() || !Outer) return false;
    const UWorld* World = Outer->GetWorld();
    return World && (World->IsGameWorld() || World->WorldType == EWorldType::Editor);
}

bool URZ_WorldDebugService::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::PIE || WorldType == EWorldType::GamePreview ||
           WorldType == EWorldType::GameRPC || WorldType == EWorldType::Editor;
}

TArray<URZ_WorldDebugProvider*> GetWorldDebugProviders(const UWorld* World)
{
    return SubsystemsOf<URZ_WorldDebugProvider>(World);
}

TArray<URZ_WorldDebugResourceProvider*> GetWorldDebugResourceProviders(const UWorld* World)
{
    return SubsystemsOf<URZ_WorldDebugResourceProvider>(World);
}

void URZ_WorldDebugObserver::ObserveWorld(UWorld* World, double Seconds)
{
    if (!World) return;
    // Observers are renewed before the lock is taken. StartObserving may run in here, and a call
    // from it to IsWorldObserved would deadlock if this thread already held the lock exclusively.
    for (URZ_WorldDebugObserver* Observer : SubsystemsOf<URZ_WorldDebugObserver>(World)) Observer->KeepAlive(Seconds);
    const double Now = WorldDebugNow();
    // The clamp bounds how long one call lasts: a request for 20 seconds gives 6, and a request
    // for 0 gives 0.1.
    const double Deadline = Now + FMath::Clamp(Seconds, MinKeepAliveSeconds, MaxKeepAliveSeconds);
    FObservedWorlds& Worlds = ObservedWorlds();
    FObservedWorldsLock Guard(Worlds.Lock, true);
    const int32 Before = Worlds.Deadlines.Num();
    for (auto It = Worlds.Deadlines.CreateIterator(); It; ++It)
    {
        // Expired worlds are removed on each renewal, which also clears out worlds that have since
        // been destroyed.
        if (It.Value() < Now) It.RemoveCurrent();
    }
    if (Worlds.Deadlines.Num() != Before) Worlds.Deadlines.Compact();
    double& Entry = Worlds.Deadlines.FindOrAdd(World);
    // A shorter request cannot cut a longer one: at time 100, with 106 stored, a request for 1
    // second leaves 106.
    Entry = FMath::Max(Entry, Deadline);
    double Latest = Worlds.LatestDeadline.load();
    // A failed exchange reloads Latest, so the loop ends once the stored value is at least Entry,
    // whoever wrote it.
    while (Latest < Entry && !Worlds.LatestDeadline.compare_exchange_weak(Latest, Entry))
    {
    }
}

bool URZ_WorldDebugObserver::IsWorldObserved(const UWorld* World)
{
    const double Now = WorldDebugNow();
    FObservedWorlds& Worlds = ObservedWorlds();
    // LatestDeadline is at least as large as any deadline in the table, so once it has passed no
    // world can be observed and the lock is skipped. This keeps the check cheap when no debugger
    // is running.
    if (!World || !(Now < Worlds.LatestDeadline.load())) return false;
    FObservedWorldsLock Guard(Worlds.Lock, false);
    const double* Deadline = Worlds.Deadlines.Find(World);
    return Deadline && Now < *Deadline;
}

bool IsWorldDebugObserved(const UWorld* World)
{
    return URZ_WorldDebugObserver::IsWorldObserved(World);
}

void ResetWorldDebugObservationForTesting()
{
    FObservedWorlds& Worlds = ObservedWorlds();
    FObservedWorldsLock Guard(Worlds.Lock, true);
    Worlds.Deadlines.Empty();
    Worlds.LatestDeadline.store(0.0);
}

void URZ_WorldDebugObserver::KeepAlive(double Seconds)
{
    Deadline = FMath::Max(Deadline, WorldDebugNow() + FMath::Clamp(Seconds, MinKeepAliveSeconds, MaxKeepAliveSeconds));
    // A valid ticker handle doubles as the "already observing" flag, so StartObserving runs once
    // per observation span, however often the deadline is renewed.
    if (TickerHandle.IsValid()) return;
    StartObserving();
    TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateUObject(this, &URZ_WorldDebugObserver::TickKeepAlive),
                                                        KeepAliveTickSeconds);
}

bool URZ_WorldDebugObserver::TickKeepAlive(float)
{
    // The deadline is polled every quarter second, so StopObserving can run slightly after it has
    // passed.
    if (WorldDebugNow() < Deadline) return true;
    TickerHandle.Reset();
    StopObserving();
    return false;
}

void URZ_WorldDebugObserver::Deinitialize()
{
    // A valid handle means StartObserving ran without its matching StopObserving, so the pair is
    // completed here. If the ticker already stopped, nothing is repeated.
    if (TickerHandle.IsValid())
    {
        FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
        TickerHandle.Reset();
        StopObserving();
    }
    Super::Deinitialize();
}
