/*
 * Implements the platform layer for Linux with the C++ standard library and a few direct system
 * calls: time, thread ids, processor counts, paths, events and the settings folder. The clock
 * functions all measure from one start point on a steady clock, so their values agree with each
 * other. Events are handed out and taken back as raw pointers, and Trigger, Reset and Wait meet on
 * the event's mutex. The settings folder, battery state and refresh rate are process-wide values
 * that setters replace.
 */
#include "HAL/Event.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTLS.h"
#include "HAL/PlatformTime.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// The start point is a function-local static, so a static initializer elsewhere that asks for the
// time first still finds it set.
std::chrono::steady_clock::time_point ClockStart()
{
    static const std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
    return Start;
}
// Starts the clock during static initialization, so that Seconds() counts from program start.
const auto GClockStarted = ClockStart();

uint64 NanosecondsSinceStart()
{
    return static_cast<uint64>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - ClockStart()).count());
}
}

double FPlatformTime::Seconds()
{
    return static_cast<double>(NanosecondsSinceStart()) * 1e-9;
}

uint32 FPlatformTime::Cycles()
{
    // Keeping the low 32 bits makes this wrap about every 4.29 seconds (2^32 ns). Unsigned
    // subtraction of two readings stays right across one wrap; longer spans need Cycles64.
    return static_cast<uint32>(NanosecondsSinceStart());
}

uint64 FPlatformTime::Cycles64()
{
    return NanosecondsSinceStart();
}

uint32 FPlatformTLS::GetCurrentThreadId()
{
    // Cached per thread, so the system call is made once for each thread that asks.
    thread_local const uint32 Id = static_cast<uint32>(::syscall(SYS_gettid));
    return Id;
}

int32 FPlatformMisc::NumberOfCoresIncludingHyperthreads()
{
    // The processors this process may run on (taskset, cgroup cpusets), not the machine's count.
    cpu_set_t Set;
    CPU_ZERO(&Set);
    // Process id 0 means the calling thread. The call can fail, for instance when the kernel's
    // mask is larger than cpu_set_t, and the count below then takes over.
    if (::sched_getaffinity(0, sizeof(Set), &Set) == 0)
    {
        const int Count = CPU_COUNT(&Set);
        if (Count > 0) return Count;
    }
    // The standard lets hardware_concurrency return 0 when the count is unknown; callers are still
    // given at least 1.
    const unsigned Count = std::thread::hardware_concurrency();
    return Count == 0 ? 1 : static_cast<int32>(Count);
}

int32 FPlatformMisc::NumberOfWorkerThreadsToSpawn()
{
    const int32 Cores = NumberOfCoresIncludingHyperthreads();
    // Leaves one processor for the thread that hands out the work: 8 gives 7. One processor still
    // gives 1, since FQueuedThreadPool::Create refuses a count of 0.
    return Cores > 1 ? Cores - 1 : 1;
}

FString FPlatformMisc::GetEnvironmentVariable(const TCHAR* VariableName)
{
    // std::getenv must not be given null, so a null name is treated like an unset variable. An
    // unset variable and an empty one both come back as an empty string.
    const char* Value = VariableName ? std::getenv(VariableName) : nullptr;
    return Value ? FString(Value) : FString();
}

void FPlatformProcess::Sleep(float Seconds)
{
    // Zero or less gives up the rest of the time slice instead of sleeping.
    if (Seconds <= 0.0f)
    {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(Seconds));
}

void FPlatformProcess::YieldThread()
{
    std::this_thread::yield();
}

FString FPlatformProcess::ExecutablePath()
{
    char Buffer[4096];
    // readlink writes no terminator, so the string below is built from the returned length.
    const ssize_t Length = ::readlink("/proc/self/exe", Buffer, sizeof(Buffer) - 1);
    if (Length <= 0) return FString();
    return FString(Buffer, static_cast<int32>(Length));
}

FString FPlatformProcess::BaseDir()
{
    FString Path = ExecutablePath();
    int32 Slash = INDEX_NONE;
    if (!Path.FindLastChar('/', Slash)) return FString("./");
    // The slash is kept, so file names can be appended directly: "/opt/app/bin" gives "/opt/app/".
    return Path.Left(Slash + 1);
}

FString FPlatformProcess::GetCurrentWorkingDirectory()
{
    char Buffer[4096];
    if (::getcwd(Buffer, sizeof(Buffer)) == nullptr) return FString();
    return FString(Buffer);
}

uint32 FPlatformProcess::GetCurrentProcessId()
{
    return static_cast<uint32>(::getpid());
}

FEvent* FPlatformProcess::GetSynchEventFromPool(bool bIsManualReset)
{
    // A new event is made for each call. The caller owns it until it passes it to
    // ReturnSynchEventToPool.
    return std::make_unique<FEvent>(bIsManualReset).release();
}

void FPlatformProcess::ReturnSynchEventToPool(FEvent* Event)
{
    // Deletes the event when the function ends; null is accepted. No thread may still be waiting
    // on it.
    std::unique_ptr<FEvent> Owned(Event);
}

void FEvent::Trigger()
{
    // Notified under the lock: a released waiter may destroy the event as soon as it returns.
    std::lock_guard Lock(Mutex);
    // The flag outlives the notification, so a Wait that begins later still returns at once.
    // Triggers do not add up: two before any wait on an auto-reset event let one waiter through.
    bTriggered = true;
    if (bManualReset) Condition.notify_all();
    else Condition.notify_one();
}

void FEvent::Reset()
{
    std::lock_guard Lock(Mutex);
    bTriggered = false;
}

bool FEvent::Wait(uint32 WaitTimeMs, bool /*bIgnoreThreadIdleStats*/)
{
    std::unique_lock Lock(Mutex);
    const auto IsTriggered = [this] { return bTriggered; };
    bool bResult = true;
    // The predicate absorbs spurious wake-ups and returns at once if the event is already set. A
    // time of 0 therefore polls the event.
    if (WaitTimeMs == WaitForever) Condition.wait(Lock, IsTriggered);
    else bResult = Condition.wait_for(Lock, std::chrono::milliseconds(WaitTimeMs), IsTriggered);
    // An auto-reset event is consumed while the lock is still held, so one trigger cannot satisfy
    // two waiters. A manual-reset event stays set until Reset.
    if (bResult && !bManualReset) bTriggered = false;
    return bResult;
}

namespace
{
FString& UserSettingsDirOverride()
{
    static FString Dir;
    return Dir;
}
}

FString FPlatformProcess::UserSettingsDir()
{
    // Works on a copy, so the fallbacks and the added slash never reach the stored override.
    FString Dir = UserSettingsDirOverride();
    if (Dir.IsEmpty())
    {
        const char* Xdg = std::getenv("XDG_CONFIG_HOME");
        const char* Home = std::getenv("HOME");
        if (Xdg && *Xdg) Dir = FString(Xdg);
        else if (Home && *Home) Dir = FString(Home) + TEXT("/.config");
        else Dir = TEXT("/tmp");
    }
    // Callers can append a file name directly: with HOME=/home/me and nothing else set, the result
    // is "/home/me/.config/".
    if (!Dir.EndsWith(TEXT("/"))) Dir += TEXT("/");
    return Dir;
}

void FPlatformProcess::SetUserSettingsDir(const FString& Dir)
{
    // Setting an empty string brings back the lookup in the environment.
    UserSettingsDirOverride() = Dir;
}

namespace
{
std::atomic<bool> GFakeOnBattery{false};
std::atomic<int32> GFakeMaxRefreshRate{60};
}

bool FPlatformMisc::IsRunningOnBattery()
{
    // Relaxed order is enough, as the flag publishes no other data.
    return GFakeOnBattery.load(std::memory_order_relaxed);
}

void FPlatformMisc::SetFakeRunningOnBattery(bool bOnBattery)
{
    GFakeOnBattery.store(bOnBattery, std::memory_order_relaxed);
}

int32 FPlatformMisc::GetMaxRefreshRate()
{
    return GFakeMaxRefreshRate.load(std::memory_order_relaxed);
}

void FPlatformMisc::SetFakeMaxRefreshRate(int32 RefreshRate)
{
    GFakeMaxRefreshRate.store(RefreshRate < 0 ? 0 : RefreshRate, std::memory_order_relaxed);
}
