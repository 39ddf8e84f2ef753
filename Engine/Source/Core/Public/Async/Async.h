#pragma once

#include "CoreTypes.h"
#include "Async/Future.h"
#include "Async/MoveOnlyFunction.h"
#include "Async/TaskGraphInterfaces.h"
#include "HAL/RunnableThread.h"
#include "Misc/IQueuedWork.h"

#include <type_traits>
#include <utility>

class FQueuedThreadPool;

// Where Async runs a function.
enum class EAsyncExecution
{
    // A worker of the global thread pool (the program has no separate task graph workers).
    TaskGraph,
    // The game thread, at its next ProcessGameThreadTasks.
    TaskGraphMainThread,
    // A new thread of its own.
    Thread,
    ThreadIfForkSafe,
    // The global thread pool.
    ThreadPool,
    LargeThreadPool,
};

namespace TW::Private
{
using FAsyncJob = TMoveOnlyFunction<void()>;
// Queues a job on a pool. A job the pool abandons (destroyed before it ran) runs at once on the
// abandoning thread, so that its future is always completed.
void QueueAsyncJob(FQueuedThreadPool& Pool, FAsyncJob Job, EQueuedWorkPriority Priority);
void QueueAsyncJobOnGlobalPool(FAsyncJob Job, EQueuedWorkPriority Priority);
// Runs a job on a thread of its own that ends with it.
void StartAsyncThread(FAsyncJob Job, uint32 StackSize, EThreadPriority Priority);

template <typename CallableType>
using TAsyncResult = std::invoke_result_t<std::decay_t<CallableType>&>;

template <typename CallableType>
FAsyncJob MakeAsyncJob(CallableType&& Callable, TPromise<TAsyncResult<CallableType>>&& Promise)
{
    return [Fn = std::forward<CallableType>(Callable), P = std::move(Promise)]() mutable { FulfilWith(P, Fn); };
}
}

// Runs the function where the execution says and answers the future of its result. The
// completion callback runs right after the result is set, on the same thread.
template <typename CallableType>
auto Async(EAsyncExecution Execution, CallableType&& Callable, TW::TMoveOnlyFunction<void()> CompletionCallback = nullptr)
    -> TFuture<TW::Private::TAsyncResult<CallableType>>
{
    using FResult = TW::Private::TAsyncResult<CallableType>;
    TPromise<FResult> Promise(std::move(CompletionCallback));
    TFuture<FResult> Future = Promise.GetFuture();
    TW::Private::FAsyncJob Job = TW::Private::MakeAsyncJob(std::forward<CallableType>(Callable), std::move(Promise));
    switch (Execution)
    {
    case EAsyncExecution::TaskGraphMainThread:
        FTaskGraphInterface::Get().QueueTask(ENamedThreads::GameThread, std::move(Job));
        break;
    case EAsyncExecution::Thread:
    case EAsyncExecution::ThreadIfForkSafe:
        TW::Private::StartAsyncThread(std::move(Job), 0, TPri_Normal);
        break;
    case EAsyncExecution::TaskGraph:
    case EAsyncExecution::ThreadPool:
    case EAsyncExecution::LargeThreadPool:
    default:
        TW::Private::QueueAsyncJobOnGlobalPool(std::move(Job), EQueuedWorkPriority::Normal);
        break;
    }
    return Future;
}

// Runs the function on the given pool.
template <typename CallableType>
auto AsyncPool(FQueuedThreadPool& ThreadPool, CallableType&& Callable, TW::TMoveOnlyFunction<void()> CompletionCallback = nullptr,
               EQueuedWorkPriority Priority = EQueuedWorkPriority::Normal) -> TFuture<TW::Private::TAsyncResult<CallableType>>
{
    using FResult = TW::Private::TAsyncResult<CallableType>;
    TPromise<FResult> Promise(std::move(CompletionCallback));
    TFuture<FResult> Future = Promise.GetFuture();
    TW::Private::QueueAsyncJob(ThreadPool, TW::Private::MakeAsyncJob(std::forward<CallableType>(Callable), std::move(Promise)), Priority);
    return Future;
}

// Runs the function on a new thread with the stack size and priority.
template <typename CallableType>
auto AsyncThread(CallableType&& Callable, uint32 StackSize = 0, EThreadPriority ThreadPri = TPri_Normal,
                 TW::TMoveOnlyFunction<void()> CompletionCallback = nullptr) -> TFuture<TW::Private::TAsyncResult<CallableType>>
{
    using FResult = TW::Private::TAsyncResult<CallableType>;
    TPromise<FResult> Promise(std::move(CompletionCallback));
    TFuture<FResult> Future = Promise.GetFuture();
    TW::Private::StartAsyncThread(TW::Private::MakeAsyncJob(std::forward<CallableType>(Callable), std::move(Promise)), StackSize, ThreadPri);
    return Future;
}

// Posts a function to a named thread: game-thread names to the game thread's queue (run in
// posting order at the next ProcessGameThreadTasks), the others to the global thread pool.
template <typename CallableType>
void AsyncTask(ENamedThreads::Type Thread, CallableType&& Function)
{
    FTaskGraphInterface::Get().QueueTask(Thread, TW::TMoveOnlyFunction<void()>(std::forward<CallableType>(Function)));
}
