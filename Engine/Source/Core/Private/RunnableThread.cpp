#include "HAL/RunnableThread.h"

#include "HAL/PlatformTLS.h"
#include "Logging/LogMacros.h"

#include <algorithm>
#include <cerrno>

#include <link.h>
#include <sys/resource.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogThreadingLinux, Log, All);

namespace
{
// Nice values for the priorities; the program never raises itself above normal.
int NiceOf(EThreadPriority Priority)
{
    switch (Priority)
    {
    case TPri_SlightlyBelowNormal: return 1;
    case TPri_BelowNormal: return 5;
    case TPri_Lowest: return 10;
    default: return 0;
    }
}

constexpr uint32 MinimumStackSize = 64 * 1024;

// Code built with the address or thread sanitizer keeps redzones around its locals and runs the
// sanitizer's own bookkeeping (a stack trace for every allocation) on the thread's stack: it needs
// several times the stack of the same code built plainly. Those builds reserve that much more, so a
// size chosen for the plain build still fits what runs in it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr uint64 SanitizerStackFactor = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr uint64 SanitizerStackFactor = 4;
#else
constexpr uint64 SanitizerStackFactor = 1;
#endif
#else
constexpr uint64 SanitizerStackFactor = 1;
#endif

// The static thread-local storage of the program and the libraries loaded with it, each block at
// its alignment: every thread's stack gives up that much before its first frame.
uint64 StaticTlsSize()
{
    static const uint64 Size = [] {
        uint64 Total = 0;
        dl_iterate_phdr(
            [](dl_phdr_info* Info, size_t, void* Data) {
                for (int Index = 0; Index < Info->dlpi_phnum; ++Index)
                {
                    const ElfW(Phdr)& Header = Info->dlpi_phdr[Index];
                    if (Header.p_type != PT_TLS) continue;
                    const uint64 Align = Header.p_align > 0 ? Header.p_align : 1;
                    *static_cast<uint64*>(Data) += (Header.p_memsz + Align - 1) / Align * Align;
                }
                return 0;
            },
            &Total);
        return Total;
    }();
    return Size;
}
}

uint64 FRunnableThread::GetStackReservation(uint32 StackSize)
{
    const uint32 Adjusted = AdjustStackSize(StackSize);
    if (Adjusted == 0) return 0;
    const long PageSizeValue = ::sysconf(_SC_PAGESIZE);
    const uint64 PageSize = PageSizeValue > 0 ? static_cast<uint64>(PageSizeValue) : 4096;
    const uint64 Tls = (StaticTlsSize() + PageSize - 1) / PageSize * PageSize;
    return static_cast<uint64>(Adjusted) * SanitizerStackFactor + Tls;
}

uint32 FRunnableThread::AdjustStackSize(uint32 RequestedStackSize)
{
    if (RequestedStackSize == 0) return 0;
    const long PageSizeValue = ::sysconf(_SC_PAGESIZE);
    const uint64 PageSize = PageSizeValue > 0 ? static_cast<uint64>(PageSizeValue) : 4096;
    uint64 Size = (static_cast<uint64>(RequestedStackSize) + PageSize - 1) / PageSize * PageSize;
    Size = std::max<uint64>(Size, MinimumStackSize);
    return static_cast<uint32>(std::min<uint64>(Size, UINT32_MAX / PageSize * PageSize));
}

TUniquePtr<FRunnableThread> FRunnableThread::Create(FRunnable* InRunnable, const TCHAR* ThreadName, uint32 InStackSize,
                                                    EThreadPriority InThreadPri, uint64 /*InThreadAffinityMask*/)
{
    if (!InRunnable)
    {
        UE_LOG(LogThreadingLinux, Error, TEXT("Cannot create thread '%s' without a runnable."), ThreadName ? ThreadName : "");
        return nullptr;
    }
    TUniquePtr<FRunnableThread> Thread(new FRunnableThread());
    Thread->Runnable = InRunnable;
    Thread->ThreadName = ThreadName ? FString(ThreadName) : FString("Unnamed");
    Thread->Priority = InThreadPri;
    Thread->StackSize = AdjustStackSize(InStackSize);

    pthread_attr_t Attributes;
    pthread_attr_init(&Attributes);
    if (Thread->StackSize != 0)
    {
        const size_t Reserved = static_cast<size_t>(GetStackReservation(Thread->StackSize));
        const int StackResult = pthread_attr_setstacksize(&Attributes, Reserved);
        if (StackResult != 0)
        {
            UE_LOG(LogThreadingLinux, Warning, TEXT("Thread '%s': stack size %u refused (error %d); using the default."),
                   *Thread->ThreadName, Thread->StackSize, StackResult);
        }
    }
    const int Result = pthread_create(&Thread->Handle, &Attributes, &FRunnableThread::ThreadEntry, Thread.get());
    pthread_attr_destroy(&Attributes);
    if (Result != 0)
    {
        UE_LOG(LogThreadingLinux, Error, TEXT("Failed to create thread '%s' (error %d)."), *Thread->ThreadName, Result);
        return nullptr;
    }
    Thread->bJoinable = true;
    return Thread;
}

void* FRunnableThread::ThreadEntry(void* Self)
{
    FRunnableThread* Thread = static_cast<FRunnableThread*>(Self);
    Thread->ThreadId.store(FPlatformTLS::GetCurrentThreadId());
    // The kernel keeps 15 characters of a thread's name.
    pthread_setname_np(pthread_self(), *Thread->ThreadName.Left(15));
    Thread->ApplyPriority();
    if (Thread->Runnable->Init())
    {
        Thread->Runnable->Run();
        Thread->Runnable->Exit();
    }
    Thread->bFinished.store(true);
    return nullptr;
}

void FRunnableThread::ApplyPriority()
{
    const uint32 Id = ThreadId.load();
    if (Id == 0) return;
    errno = 0;
    const int Current = ::getpriority(PRIO_PROCESS, Id);
    if (errno != 0) return;
    const int Wanted = NiceOf(Priority);
    // Lowering is always allowed; raising back may be refused, which leaves the thread lower.
    ::setpriority(PRIO_PROCESS, Id, std::max(Current, Wanted));
}

void FRunnableThread::SetThreadPriority(EThreadPriority NewPriority)
{
    Priority = NewPriority;
    ApplyPriority();
}

bool FRunnableThread::Kill(bool bShouldWait)
{
    if (Runnable) Runnable->Stop();
    if (bShouldWait) WaitForCompletion();
    return true;
}

void FRunnableThread::WaitForCompletion()
{
    if (bJoinable)
    {
        pthread_join(Handle, nullptr);
        bJoinable = false;
    }
}

FRunnableThread::~FRunnableThread()
{
    if (bJoinable) Kill(true);
}
