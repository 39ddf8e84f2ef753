/*
 * Runs delegates after a delay, once or in a loop, on a clock that advances only in Tick. Timers
 * maps a handle to its data, ActiveQueue orders running timers by due time, and PendingTimers
 * collects those set or resumed during a Tick. ExpireTime changes meaning with the status: a point
 * on the clock for active and executing timers, seconds remaining for pending and paused ones.
 * Tick takes due timers from the queue, calls them, requeues the loops and then activates the
 * pending ones. Callbacks may set, clear or pause any timer, including their own.
 */
#include "TimerManager.h"

#include "Logging/LogMacros.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogTimerManager, Log, All);

IMPLEMENT_STRUCT(FTimerHandle)
    .Property("Handle", &FTimerHandle::Handle);

// ---------------------------------------------------------------------------------------------

void FTimerUnifiedDelegate::Execute()
{
    // One kind of callback runs per call, in this order of preference; with none bound the call
    // does nothing.
    if (FuncDelegate.IsBound())
    {
        FuncDelegate.Execute();
    }
    else if (FuncDynDelegate.IsBound())
    {
        FuncDynDelegate.Execute();
    }
    else if (FuncCallback)
    {
        FuncCallback();
    }
}

bool FTimerUnifiedDelegate::IsBound() const
{
    return FuncDelegate.IsBound() || FuncDynDelegate.IsBound() || static_cast<bool>(FuncCallback);
}

const void* FTimerUnifiedDelegate::GetBoundObject() const
{
    if (const void* Object = FuncDelegate.GetBoundObject()) return Object;
    // Finds the object even while it is being collected, so its timers can still be cleared by
    // object. A plain FuncCallback has no object and gives null here.
    return FuncDynDelegate.GetUObjectEvenIfUnreachable();
}

void FTimerUnifiedDelegate::Unbind()
{
    FuncDelegate.Unbind();
    FuncDynDelegate.Unbind();
    FuncCallback = nullptr;
}

// ---------------------------------------------------------------------------------------------

FTimerManager::FTimerData* FTimerManager::FindTimer(FTimerHandle InHandle)
{
    if (!InHandle.IsValid()) return nullptr;
    auto It = Timers.find(InHandle.Handle);
    return It == Timers.end() ? nullptr : &It->second;
}

const FTimerManager::FTimerData* FTimerManager::FindTimer(FTimerHandle InHandle) const
{
    return const_cast<FTimerManager*>(this)->FindTimer(InHandle);
}

FTimerHandle FTimerManager::AddTimer(FTimerData&& Data, double Delay)
{
    FTimerHandle Handle;
    // Counted up before use, so handles start above the starting value and an old handle does not
    // find a newer timer.
    Handle.Handle = ++LastHandle;
    Data.Sequence = ++LastSequence;
    FTimerData& Stored = Timers.emplace(Handle.Handle, std::move(Data)).first->second;
    if (bTicking)
    {
        // Counted from the clock's value when the running Tick ends.
        Stored.Status = ETimerStatus::Pending;
        Stored.ExpireTime = Delay;
        PendingTimers.push_back(Handle.Handle);
    }
    else
    {
        // Outside Tick the delay becomes a point on the clock at once: clock 10 and delay 2 give
        // 12.
        Stored.ExpireTime = InternalTime + Delay;
        Activate(Handle.Handle, Stored);
    }
    return Handle;
}

void FTimerManager::Activate(uint64 Handle, FTimerData& Data)
{
    Data.Status = ETimerStatus::Active;
    // The key copies ExpireTime and Sequence. Neither may change while the timer is queued, or the
    // erase calls that rebuild the key would miss it. The unique Sequence keeps timers with equal
    // due times apart.
    ActiveQueue.insert(FQueueKey{Data.ExpireTime, Data.Sequence, Handle});
}

void FTimerManager::RemoveTimer(uint64 Handle)
{
    auto It = Timers.find(Handle);
    if (It == Timers.end()) return;
    FTimerData& Data = It->second;
    // Each status has its own place to clean up; an entry left in the queue or pending list would
    // refer to a timer that no longer exists.
    switch (Data.Status)
    {
    case ETimerStatus::Active:
        ActiveQueue.erase(FQueueKey{Data.ExpireTime, Data.Sequence, Handle});
        break;
    case ETimerStatus::Pending:
        std::erase(PendingTimers, Handle);
        break;
    case ETimerStatus::Executing:
        if (CurrentlyExecuting == Handle) CurrentlyExecuting = 0;
        break;
    case ETimerStatus::Paused:
        break;
    }
    Timers.erase(It);
}

void FTimerManager::InternalSetTimer(FTimerHandle& InOutHandle, FTimerUnifiedDelegate&& InDelegate, float InRate, bool InbLoop,
                                     float InFirstDelay)
{
    // Setting a timer on a handle in use replaces the old timer. The new one gets a fresh handle
    // value, so other copies of the old handle stop matching.
    if (FindTimer(InOutHandle))
    {
        RemoveTimer(InOutHandle.Handle);
    }
    // A rate of zero or below just clears the timer. Written as a negated comparison so that NaN
    // ends up here too.
    if (!(InRate > 0.f))
    {
        InOutHandle.Invalidate();
        return;
    }
    FTimerData Data;
    // A timer set without a delegate is allowed and acts as a plain countdown. One that had a
    // delegate is dropped later if its object goes away.
    Data.bRequiresDelegate = InDelegate.IsBound();
    Data.TimerDelegate = std::move(InDelegate);
    Data.Rate = InRate;
    Data.bLoop = InbLoop;
    // A negative first delay means the rate is used: rate 2 and delay -1 give 2 seconds, while
    // delay 0 is due at the next Tick.
    const float FirstDelay = InFirstDelay >= 0.f ? InFirstDelay : InRate;
    InOutHandle = AddTimer(std::move(Data), FirstDelay);
}

FTimerHandle FTimerManager::InternalSetTimerForNextTick(FTimerUnifiedDelegate&& InDelegate)
{
    FTimerData Data;
    Data.bRequiresDelegate = true;
    Data.TimerDelegate = std::move(InDelegate);
    Data.Rate = 0.f;
    Data.bLoop = false;
    // With no delay the timer is due at the current clock value, so the next Tick runs it even if
    // no time has passed. Set from inside a callback, it waits in the pending list and runs in the
    // following Tick, not the current one.
    return AddTimer(std::move(Data), 0.0);
}

void FTimerManager::ClearTimer(FTimerHandle& InHandle)
{
    if (FindTimer(InHandle)) RemoveTimer(InHandle.Handle);
    InHandle.Invalidate();
}

void FTimerManager::ClearAllTimersForObject(const void* Object)
{
    if (!Object) return;
    // Handles are gathered first, because RemoveTimer erases from the map this loop walks.
    std::vector<uint64> ToRemove;
    for (const auto& [Handle, Data] : Timers)
    {
        if (Data.TimerDelegate.GetBoundObject() == Object) ToRemove.push_back(Handle);
    }
    for (uint64 Handle : ToRemove) RemoveTimer(Handle);
}

void FTimerManager::PauseTimer(FTimerHandle InHandle)
{
    FTimerData* Data = FindTimer(InHandle);
    if (!Data || Data->Status == ETimerStatus::Paused) return;
    const ETimerStatus Previous = Data->Status;
    switch (Previous)
    {
    case ETimerStatus::Active:
        // Must come before ExpireTime is changed below, since the queue key is built from it.
        ActiveQueue.erase(FQueueKey{Data->ExpireTime, Data->Sequence, InHandle.Handle});
        break;
    case ETimerStatus::Pending:
        std::erase(PendingTimers, InHandle.Handle);
        break;
    case ETimerStatus::Executing:
        CurrentlyExecuting = 0;
        break;
    case ETimerStatus::Paused:
        break;
    }
    // A running loop gets past this point: Tick has already moved its ExpireTime to the next due
    // time, so that less the clock is the wait left after resuming. With the clock at 2.2 and the
    // next call at 2.5, 0.3 seconds are kept.
    if (Previous == ETimerStatus::Executing && !Data->bLoop)
    {
        // A one-shot timer that is already running has nothing left to pause.
        RemoveTimer(InHandle.Handle);
        return;
    }
    Data->Status = ETimerStatus::Paused;
    // Paused timers keep the seconds remaining (pending ones already do).
    if (Previous != ETimerStatus::Pending) Data->ExpireTime -= InternalTime;
}

void FTimerManager::UnPauseTimer(FTimerHandle InHandle)
{
    FTimerData* Data = FindTimer(InHandle);
    if (!Data || Data->Status != ETimerStatus::Paused) return;
    // During a Tick the timer keeps its remaining seconds and goes to the pending list, so it
    // cannot fire again in the same pass. Tick adds the clock value when it ends.
    if (bTicking)
    {
        Data->Status = ETimerStatus::Pending;
        PendingTimers.push_back(InHandle.Handle);
        return;
    }
    Data->ExpireTime += InternalTime;
    Activate(InHandle.Handle, *Data);
}

bool FTimerManager::IsTimerActive(FTimerHandle InHandle) const
{
    const FTimerData* Data = FindTimer(InHandle);
    // Pending and executing timers count as active; only a paused or unknown one does not.
    return Data && Data->Status != ETimerStatus::Paused;
}

bool FTimerManager::IsTimerPaused(FTimerHandle InHandle) const
{
    const FTimerData* Data = FindTimer(InHandle);
    return Data && Data->Status == ETimerStatus::Paused;
}

bool FTimerManager::IsTimerPending(FTimerHandle InHandle) const
{
    const FTimerData* Data = FindTimer(InHandle);
    return Data && Data->Status == ETimerStatus::Pending;
}

bool FTimerManager::TimerExists(FTimerHandle InHandle) const
{
    return FindTimer(InHandle) != nullptr;
}

float FTimerManager::GetTimerRate(FTimerHandle InHandle) const
{
    const FTimerData* Data = FindTimer(InHandle);
    // A handle without a timer gives -1, as in the two methods below.
    return Data ? Data->Rate : -1.f;
}

float FTimerManager::GetTimerRemaining(FTimerHandle InHandle) const
{
    const FTimerData* Data = FindTimer(InHandle);
    if (!Data) return -1.f;
    switch (Data->Status)
    {
    case ETimerStatus::Active:
        return static_cast<float>(Data->ExpireTime - InternalTime);
    case ETimerStatus::Executing:
        return 0.f;
    default:
        // Pending and paused timers already store the seconds remaining, so the clock is not
        // subtracted.
        return static_cast<float>(Data->ExpireTime);
    }
}

float FTimerManager::GetTimerElapsed(FTimerHandle InHandle) const
{
    const FTimerData* Data = FindTimer(InHandle);
    if (!Data) return -1.f;
    switch (Data->Status)
    {
    case ETimerStatus::Active:
        // Rate less the remaining time: with rate 2, due at 11.5 and the clock at 10, 0.5 seconds
        // have elapsed.
        return static_cast<float>(Data->Rate - (Data->ExpireTime - InternalTime));
    case ETimerStatus::Executing:
        return Data->Rate;
    default:
        return static_cast<float>(Data->Rate - Data->ExpireTime);
    }
}

void FTimerManager::Tick(float DeltaTime)
{
    // A nested pass would advance the clock and empty the queue under the outer loop.
    if (bTicking)
    {
        UE_LOG(LogTimerManager, Warning, TEXT("FTimerManager::Tick called from inside a timer callback; ignored"));
        return;
    }
    // Zero or negative time leaves the clock alone, but timers already due still run.
    if (DeltaTime > 0.f) InternalTime += DeltaTime;
    bTicking = true;

    while (!ActiveQueue.empty())
    {
        const FQueueKey Top = *ActiveQueue.begin();
        // The queue is ordered by due time, so the first timer that is not due ends the pass.
        if (Top.ExpireTime > InternalTime) break;
        ActiveQueue.erase(ActiveQueue.begin());

        FTimerHandle Handle;
        Handle.Handle = Top.Handle;
        FTimerData* Data = FindTimer(Handle);
        if (!Data) continue;

        Data->Status = ETimerStatus::Executing;
        CurrentlyExecuting = Top.Handle;

        // A looping timer owes one call for every period that elapsed.
        int64 Periods = 1;
        if (Data->bLoop)
        {
            // Rate 0.5, due at 1.0 and the clock at 2.2: floor(1.2 / 0.5) + 1 = 3 calls, for 1.0,
            // 1.5 and 2.0. ExpireTime then moves to 2.5. The division is fine because loops are
            // only created with a rate above zero.
            Periods = static_cast<int64>(std::floor((InternalTime - Data->ExpireTime) / Data->Rate)) + 1;
            Periods = std::max<int64>(Periods, 1);
            // The next due time is known before the callbacks run, so a timer paused from its own
            // callback keeps the right remaining time.
            Data->ExpireTime += static_cast<double>(Periods) * Data->Rate;
        }
        // Limits the work after a long frame. Periods above the limit are skipped, not made up
        // later, since ExpireTime moves past all of them.
        const int64 Calls = std::min<int64>(Periods, MaxCallsPerTimerPerTick);

        bool bDropped = false;
        for (int64 CallIndex = 0; CallIndex < Calls; ++CallIndex)
        {
            // Checked before each call, as an earlier call of the same batch may have destroyed
            // the bound object.
            if (Data->bRequiresDelegate && !Data->TimerDelegate.IsBound())
            {
                bDropped = true;
                break;
            }
            // Called through a copy: the callback may clear its own timer, which destroys the
            // stored delegate while it runs.
            FTimerUnifiedDelegate Callback = Data->TimerDelegate;
            Callback.Execute();
            // The callback may have cleared, paused or replaced this timer.
            Data = FindTimer(Handle);
            // A status other than executing means the callback paused the timer, or paused and
            // resumed it. It then stands outside this pass, and the remaining calls are given up.
            if (!Data || Data->Status != ETimerStatus::Executing) break;
        }

        if (Data && Data->Status == ETimerStatus::Executing)
        {
            CurrentlyExecuting = 0;
            if (bDropped) Data->TimerDelegate.Unbind();
            const bool bStillBound = !Data->bRequiresDelegate || Data->TimerDelegate.IsBound();
            // Loops go back into the queue with the due time computed above, which lies after the
            // clock, so they do not run again in this pass. One-shot timers and those that lost
            // their delegate are removed.
            if (Data->bLoop && bStillBound)
            {
                Activate(Handle.Handle, *Data);
            }
            else
            {
                RemoveTimer(Handle.Handle);
            }
        }
    }

    // Reset before the pending timers are handled, so timers set from here on are queued directly.
    bTicking = false;
    CurrentlyExecuting = 0;

    // Timers set or resumed by callbacks start counting now.
    std::vector<uint64> ToActivate;
    ToActivate.swap(PendingTimers);
    for (uint64 PendingHandle : ToActivate)
    {
        auto It = Timers.find(PendingHandle);
        // A handle may no longer stand for a pending timer; such entries are passed over.
        if (It == Timers.end() || It->second.Status != ETimerStatus::Pending) continue;
        // Turns the stored delay into a due time: a delay of 1 set while the clock stood at 2.2
        // gives 3.2.
        It->second.ExpireTime += InternalTime;
        Activate(PendingHandle, It->second);
    }
}

void FTimerManager::ListTimers() const
{
    UE_LOG(LogTimerManager, Log, TEXT("------- %d Timers -------"), static_cast<int32>(Timers.size()));
    for (const auto& [Handle, Data] : Timers)
    {
        UE_LOG(LogTimerManager, Log, TEXT("Timer %llu: Rate %.3f Loop %d Status %d Remaining %.3f"), static_cast<unsigned long long>(Handle),
               Data.Rate, Data.bLoop ? 1 : 0, static_cast<int32>(Data.Status),
               Data.Status == ETimerStatus::Active ? Data.ExpireTime - InternalTime : Data.ExpireTime);
    }
}
