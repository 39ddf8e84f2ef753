#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "Templates/Function.h"
#include "UObject/Object.h"

#include <map>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

class UWorld;

// One of the three things a timer may call: a native delegate, a dynamic (script) delegate, or a
// plain function.
struct FTimerUnifiedDelegate
{
    FTimerUnifiedDelegate() = default;
    explicit FTimerUnifiedDelegate(const FTimerDelegate& D) : FuncDelegate(D) {}
    explicit FTimerUnifiedDelegate(const FTimerDynamicDelegate& D) : FuncDynDelegate(D) {}
    explicit FTimerUnifiedDelegate(TFunction<void()>&& Callback) : FuncCallback(std::move(Callback)) {}

    void Execute();
    bool IsBound() const;
    // The object the delegate is bound to, or null.
    const void* GetBoundObject() const;
    void Unbind();

    FTimerDelegate FuncDelegate;
    FTimerDynamicDelegate FuncDynDelegate;
    TFunction<void()> FuncCallback;
};

enum class ETimerStatus : uint8
{
    // Set while the manager was running callbacks; it joins the active timers when that tick ends.
    Pending,
    Active,
    Paused,
    Executing,
};

// The timers of one world. The world calls Tick once per frame, after its tick groups, with the
// frame's delta; every timer whose time has come is called then, earliest first (timers due at the
// same time in the order they were set).
//
// Timing: the manager keeps its own clock, advanced by each Tick. A timer set between ticks is due
// Delay seconds after the clock's current value (Delay is FirstDelay when it is >= 0, otherwise
// Rate) and fires on the first Tick whose clock reaches that time. A timer set from inside a
// callback waits until that Tick has ended, then counts from the clock's value, so it never fires
// in the Tick that set it. A next-tick timer fires on the following Tick, whatever its delta; next-
// tick timers fire in the order they were requested.
//
// Catch-up: when one frame's delta covers several periods of a looping timer, the timer is called
// once for every period that elapsed, as the engine does, but at most MaxCallsPerTimerPerTick times
// in one Tick; the periods beyond that are skipped and the timer keeps its phase.
//
// A timer whose delegate is bound to an object that is gone is not called and is dropped when it
// comes due. Clearing or setting timers (the running one included) inside a callback is safe: a
// cleared timer is never called again, and a looping timer cleared by its own callback stops.
class FTimerManager
{
public:
    static constexpr int32 MaxCallsPerTimerPerTick = 1000;

    FTimerManager() = default;
    explicit FTimerManager(UWorld* InWorld) : World(InWorld) {}
    FTimerManager(const FTimerManager&) = delete;
    FTimerManager& operator=(const FTimerManager&) = delete;

    void SetWorld(UWorld* InWorld) { World = InWorld; }
    UWorld* GetWorld() const { return World; }

    // Advances the clock and calls the timers that came due.
    void Tick(float DeltaTime);
    // The manager's clock, in seconds.
    double GetTime() const { return InternalTime; }

    // Sets a timer (clearing the one InOutHandle names first). A Rate <= 0 only clears it and
    // leaves InOutHandle invalid. FirstDelay < 0 means the first call comes after Rate seconds.
    template <typename UserClass>
    void SetTimer(FTimerHandle& InOutHandle, UserClass* InObj, void (UserClass::*InTimerMethod)(), float InRate,
                  bool InbLoop = false, float InFirstDelay = -1.f)
    {
        InternalSetTimer(InOutHandle, FTimerUnifiedDelegate(MakeMethodDelegate(InObj, InTimerMethod)), InRate, InbLoop, InFirstDelay);
    }
    template <typename UserClass>
    void SetTimer(FTimerHandle& InOutHandle, UserClass* InObj, void (UserClass::*InTimerMethod)() const, float InRate,
                  bool InbLoop = false, float InFirstDelay = -1.f)
    {
        InternalSetTimer(InOutHandle, FTimerUnifiedDelegate(MakeMethodDelegate(InObj, InTimerMethod)), InRate, InbLoop, InFirstDelay);
    }
    void SetTimer(FTimerHandle& InOutHandle, const FTimerDelegate& InDelegate, float InRate, bool InbLoop = false,
                  float InFirstDelay = -1.f)
    {
        InternalSetTimer(InOutHandle, FTimerUnifiedDelegate(InDelegate), InRate, InbLoop, InFirstDelay);
    }
    void SetTimer(FTimerHandle& InOutHandle, const FTimerDynamicDelegate& InDynDelegate, float InRate, bool InbLoop = false,
                  float InFirstDelay = -1.f)
    {
        InternalSetTimer(InOutHandle, FTimerUnifiedDelegate(InDynDelegate), InRate, InbLoop, InFirstDelay);
    }
    // A timer that calls nothing (used for its rate, remaining and elapsed time only).
    void SetTimer(FTimerHandle& InOutHandle, float InRate, bool InbLoop, float InFirstDelay = -1.f)
    {
        InternalSetTimer(InOutHandle, FTimerUnifiedDelegate(), InRate, InbLoop, InFirstDelay);
    }
    void SetTimer(FTimerHandle& InOutHandle, TFunction<void()>&& Callback, float InRate, bool InbLoop = false,
                  float InFirstDelay = -1.f)
    {
        InternalSetTimer(InOutHandle, FTimerUnifiedDelegate(std::move(Callback)), InRate, InbLoop, InFirstDelay);
    }
    template <typename FunctorType>
        requires(std::is_invocable_v<FunctorType&> && !std::is_same_v<std::decay_t<FunctorType>, FTimerDelegate> &&
                 !std::is_same_v<std::decay_t<FunctorType>, FTimerDynamicDelegate> &&
                 !std::is_same_v<std::decay_t<FunctorType>, TFunction<void()>>)
    void SetTimer(FTimerHandle& InOutHandle, FunctorType&& Callback, float InRate, bool InbLoop = false, float InFirstDelay = -1.f)
    {
        SetTimer(InOutHandle, TFunction<void()>(std::forward<FunctorType>(Callback)), InRate, InbLoop, InFirstDelay);
    }

    // A one-shot timer that fires on the next Tick.
    template <typename UserClass>
    FTimerHandle SetTimerForNextTick(UserClass* InObj, void (UserClass::*InTimerMethod)())
    {
        return InternalSetTimerForNextTick(FTimerUnifiedDelegate(MakeMethodDelegate(InObj, InTimerMethod)));
    }
    template <typename UserClass>
    FTimerHandle SetTimerForNextTick(UserClass* InObj, void (UserClass::*InTimerMethod)() const)
    {
        return InternalSetTimerForNextTick(FTimerUnifiedDelegate(MakeMethodDelegate(InObj, InTimerMethod)));
    }
    FTimerHandle SetTimerForNextTick(const FTimerDelegate& InDelegate)
    {
        return InternalSetTimerForNextTick(FTimerUnifiedDelegate(InDelegate));
    }
    FTimerHandle SetTimerForNextTick(const FTimerDynamicDelegate& InDynDelegate)
    {
        return InternalSetTimerForNextTick(FTimerUnifiedDelegate(InDynDelegate));
    }
    FTimerHandle SetTimerForNextTick(TFunction<void()>&& Callback)
    {
        return InternalSetTimerForNextTick(FTimerUnifiedDelegate(std::move(Callback)));
    }
    template <typename FunctorType>
        requires(std::is_invocable_v<FunctorType&> && !std::is_same_v<std::decay_t<FunctorType>, FTimerDelegate> &&
                 !std::is_same_v<std::decay_t<FunctorType>, FTimerDynamicDelegate> &&
                 !std::is_same_v<std::decay_t<FunctorType>, TFunction<void()>>)
    FTimerHandle SetTimerForNextTick(FunctorType&& Callback)
    {
        return SetTimerForNextTick(TFunction<void()>(std::forward<FunctorType>(Callback)));
    }

    // Removes the timer and invalidates the handle.
    void ClearTimer(FTimerHandle& InHandle);
    // Removes every timer whose delegate is bound to the object.
    void ClearAllTimersForObject(const void* Object);
    void PauseTimer(FTimerHandle InHandle);
    void UnPauseTimer(FTimerHandle InHandle);

    // Exists and is not paused.
    bool IsTimerActive(FTimerHandle InHandle) const;
    bool IsTimerPaused(FTimerHandle InHandle) const;
    // Set from inside a callback and waiting for the running Tick to end.
    bool IsTimerPending(FTimerHandle InHandle) const;
    bool TimerExists(FTimerHandle InHandle) const;
    // -1 when the timer does not exist.
    float GetTimerRate(FTimerHandle InHandle) const;
    // Seconds since the timer was set or last fired; -1 when it does not exist.
    float GetTimerElapsed(FTimerHandle InHandle) const;
    // Seconds until the timer fires; -1 when it does not exist (0 while its callback runs).
    float GetTimerRemaining(FTimerHandle InHandle) const;

    // Timers that exist (active, pending, paused or running).
    int32 GetNumTimers() const { return static_cast<int32>(Timers.size()); }
    // Writes one line per timer to the log.
    void ListTimers() const;

private:
    struct FTimerData
    {
        FTimerUnifiedDelegate TimerDelegate;
        // Due time on the clock while active or running; the seconds remaining while paused or
        // pending.
        double ExpireTime = 0.0;
        float Rate = 0.f;
        bool bLoop = false;
        // A timer made with a delegate is dropped once the delegate's object is gone.
        bool bRequiresDelegate = false;
        ETimerStatus Status = ETimerStatus::Active;
        // Breaks ties between timers due at the same time: the earlier one set fires first.
        uint64 Sequence = 0;
    };
    struct FQueueKey
    {
        double ExpireTime;
        uint64 Sequence;
        uint64 Handle;
        bool operator<(const FQueueKey& O) const
        {
            if (ExpireTime != O.ExpireTime) return ExpireTime < O.ExpireTime;
            return Sequence < O.Sequence;
        }
    };

    template <typename UserClass, typename MethodType>
    static FTimerDelegate MakeMethodDelegate(UserClass* InObj, MethodType Method)
    {
        FTimerDelegate Delegate;
        if constexpr (std::is_base_of_v<UObjectBase, std::remove_const_t<UserClass>>) Delegate.BindUObject(InObj, Method);
        else Delegate.BindRaw(InObj, Method);
        return Delegate;
    }

    void InternalSetTimer(FTimerHandle& InOutHandle, FTimerUnifiedDelegate&& InDelegate, float InRate, bool InbLoop, float InFirstDelay);
    FTimerHandle InternalSetTimerForNextTick(FTimerUnifiedDelegate&& InDelegate);
    FTimerHandle AddTimer(FTimerData&& Data, double DelayOrExpire);
    void Activate(uint64 Handle, FTimerData& Data);
    void RemoveTimer(uint64 Handle);
    const FTimerData* FindTimer(FTimerHandle InHandle) const;
    FTimerData* FindTimer(FTimerHandle InHandle);

    UWorld* World = nullptr;
    double InternalTime = 0.0;
    uint64 LastHandle = 0;
    uint64 LastSequence = 0;
    bool bTicking = false;
    uint64 CurrentlyExecuting = 0;
    std::unordered_map<uint64, FTimerData> Timers;
    std::set<FQueueKey> ActiveQueue;
    // Timers set during a Tick, in the order they were set.
    std::vector<uint64> PendingTimers;
};
