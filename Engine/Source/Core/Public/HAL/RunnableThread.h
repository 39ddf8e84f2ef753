#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "HAL/Runnable.h"
#include "Templates/SharedPointer.h"

#include <atomic>
#include <memory>
#include <pthread.h>

enum EThreadPriority
{
    TPri_Normal,
    TPri_AboveNormal,
    TPri_BelowNormal,
    TPri_Highest,
    TPri_Lowest,
    TPri_SlightlyBelowNormal,
    TPri_TimeCritical,
    TPri_Num,
};

// A named operating-system thread that runs one FRunnable. Destroying it stops the runnable
// (Stop) and waits for the thread to end.
class FRunnableThread
{
public:
    // Starts the thread; null when it could not be started. A stack size of 0 takes the
    // system's default; others are adjusted by AdjustStackSize.
    static TUniquePtr<FRunnableThread> Create(FRunnable* InRunnable, const TCHAR* ThreadName, uint32 InStackSize = 0,
                                              EThreadPriority InThreadPri = TPri_Normal, uint64 InThreadAffinityMask = 0);

    // The stack size a thread really gets on this platform: rounded up to whole pages and to at
    // least 64 KiB (0 stays 0, the system default).
    static uint32 AdjustStackSize(uint32 RequestedStackSize);
    // What to reserve for a thread whose usable stack is StackSize (0: the system default): the
    // thread library places the program's static thread-local storage inside the reserved stack, so
    // that room comes on top, as the sanitizers' extra room does.
    static uint64 GetStackReservation(uint32 StackSize);

    ~FRunnableThread();
    FRunnableThread(const FRunnableThread&) = delete;
    FRunnableThread& operator=(const FRunnableThread&) = delete;

    // Asks the runnable to stop and, if bShouldWait, waits for the thread to end.
    bool Kill(bool bShouldWait = true);
    void WaitForCompletion();
    bool IsFinished() const { return bFinished.load(); }

    const FString& GetThreadName() const { return ThreadName; }
    // The operating system's id of the thread (0 until it has started).
    uint32 GetThreadID() const { return ThreadId.load(); }
    EThreadPriority GetThreadPriority() const { return Priority; }
    uint32 GetStackSize() const { return StackSize; }
    void SetThreadPriority(EThreadPriority NewPriority);

private:
    FRunnableThread() = default;
    static void* ThreadEntry(void* Self);
    void ApplyPriority();

    FRunnable* Runnable = nullptr;
    FString ThreadName;
    EThreadPriority Priority = TPri_Normal;
    uint32 StackSize = 0;
    pthread_t Handle{};
    bool bJoinable = false;
    std::atomic<uint32> ThreadId{0};
    std::atomic<bool> bFinished{false};
};
