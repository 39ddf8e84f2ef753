#pragma once

#include "CoreTypes.h"
#include "HAL/AssertionMacros.h"
#include "Async/MoveOnlyFunction.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

template <typename ResultType>
class TFuture;
template <typename ResultType>
class TSharedFuture;
template <typename ResultType>
class TPromise;

namespace TW::Private
{
template <typename ResultType>
using TFutureStorage = std::conditional_t<std::is_void_v<ResultType>, bool, ResultType>;

// The state a promise and its futures share: the result once set, and what runs when it is.
template <typename ResultType>
class TFutureState : public std::enable_shared_from_this<TFutureState<ResultType>>
{
public:
    using FStorage = TFutureStorage<ResultType>;
    using FContinuation = TMoveOnlyFunction<void(const std::shared_ptr<TFutureState>&)>;

    explicit TFutureState(TMoveOnlyFunction<void()> InCompletionCallback = nullptr)
        : CompletionCallback(std::move(InCompletionCallback))
    {
    }

    bool IsComplete() const
    {
        std::lock_guard Lock(Mutex);
        return Result.has_value();
    }

    void Wait() const
    {
        std::unique_lock Lock(Mutex);
        Condition.wait(Lock, [this] { return Result.has_value(); });
    }

    bool WaitFor(double Seconds) const
    {
        std::unique_lock Lock(Mutex);
        return Condition.wait_for(Lock, std::chrono::duration<double>(Seconds), [this] { return Result.has_value(); });
    }

    // Sets the result once; a second set is ignored (answers false).
    template <typename... ArgsT>
    bool EmplaceResult(ArgsT&&... Args)
    {
        FContinuation Next;
        TMoveOnlyFunction<void()> Callback;
        {
            std::lock_guard Lock(Mutex);
            if (Result.has_value()) return false;
            Result.emplace(std::forward<ArgsT>(Args)...);
            Next = std::move(Continuation);
            Callback = std::move(CompletionCallback);
        }
        Condition.notify_all();
        if (Callback) Callback();
        if (Next) Next(this->shared_from_this());
        return true;
    }

    // Runs the continuation when the result is set: at once (on this thread) if it already is,
    // otherwise on the thread that sets it.
    void SetContinuation(FContinuation InContinuation)
    {
        {
            std::lock_guard Lock(Mutex);
            if (!Result.has_value())
            {
                Continuation = std::move(InContinuation);
                return;
            }
        }
        InContinuation(this->shared_from_this());
    }

    // Only after Wait.
    FStorage& GetResult() { return *Result; }

private:
    mutable std::mutex Mutex;
    mutable std::condition_variable Condition;
    std::optional<FStorage> Result;
    FContinuation Continuation;
    TMoveOnlyFunction<void()> CompletionCallback;
};

template <typename R, typename F, typename... ArgsT>
void FulfilWith(TPromise<R>& Promise, F& Fn, ArgsT&&... Args);
}

// What a future and its shared form have in common.
template <typename ResultType>
class TFutureBase
{
public:
    bool IsValid() const { return State != nullptr; }
    bool IsReady() const { return State && State->IsComplete(); }
    // Blocks until the result is set (returns at once for an invalid future).
    void Wait() const { if (State) State->Wait(); }
    // Waits at most the time; answers whether the result is set.
    bool WaitFor(double Seconds) const { return State && State->WaitFor(Seconds); }

protected:
    using FState = TW::Private::TFutureState<ResultType>;
    TFutureBase() = default;
    explicit TFutureBase(std::shared_ptr<FState> InState) : State(std::move(InState)) {}

    std::shared_ptr<FState> State;
};

// The result of work that finishes later. Move-only; Share() makes a copyable one.
template <typename ResultType>
class TFuture : public TFutureBase<ResultType>
{
    using Super = TFutureBase<ResultType>;
    using typename Super::FState;

public:
    TFuture() = default;
    explicit TFuture(std::shared_ptr<FState> InState) : Super(std::move(InState)) {}
    TFuture(TFuture&&) noexcept = default;
    TFuture& operator=(TFuture&&) noexcept = default;
    TFuture(const TFuture&) = delete;
    TFuture& operator=(const TFuture&) = delete;

    // Blocks until the result is there, then gives it.
    decltype(auto) Get() const
    {
        check(this->State);
        this->State->Wait();
        if constexpr (std::is_void_v<ResultType>) return;
        else return static_cast<const ResultType&>(this->State->GetResult());
    }

    // Blocks until the result is there and moves it out; the future is invalid afterwards.
    ResultType Consume()
    {
        check(this->State);
        this->State->Wait();
        std::shared_ptr<FState> Taken = std::move(this->State);
        if constexpr (!std::is_void_v<ResultType>) return std::move(Taken->GetResult());
    }

    TSharedFuture<ResultType> Share() { return TSharedFuture<ResultType>(std::move(this->State)); }
    void Reset() { this->State.reset(); }

    // Runs Continuation(TFuture<ResultType>) once the result is set (on the thread that sets it,
    // or at once if it is set) and answers the future of its result. This future becomes invalid.
    template <typename FuncType>
    auto Then(FuncType&& Continuation)
    {
        using FNextResult = std::invoke_result_t<FuncType&, TFuture<ResultType>>;
        check(this->State);
        TPromise<FNextResult> NextPromise;
        TFuture<FNextResult> NextFuture = NextPromise.GetFuture();
        std::shared_ptr<FState> Current = std::move(this->State);
        Current->SetContinuation(
            [Promise = std::move(NextPromise), Fn = std::forward<FuncType>(Continuation)](const std::shared_ptr<FState>& Done) mutable
            { TW::Private::FulfilWith(Promise, Fn, TFuture<ResultType>(Done)); });
        return NextFuture;
    }

    // Like Then, but the continuation takes the result value (nothing for a void future).
    template <typename FuncType>
    auto Next(FuncType&& Continuation)
    {
        return Then([Fn = std::forward<FuncType>(Continuation)](TFuture<ResultType> Self) mutable
                    {
                        if constexpr (std::is_void_v<ResultType>) { Self.Get(); return Fn(); }
                        else return Fn(Self.Consume());
                    });
    }
};

// A future that many holders may copy and read.
template <typename ResultType>
class TSharedFuture : public TFutureBase<ResultType>
{
    using Super = TFutureBase<ResultType>;
    using typename Super::FState;

public:
    TSharedFuture() = default;
    explicit TSharedFuture(std::shared_ptr<FState> InState) : Super(std::move(InState)) {}
    TSharedFuture(TFuture<ResultType>&& Future) : TSharedFuture(Future.Share()) {}

    decltype(auto) Get() const
    {
        check(this->State);
        this->State->Wait();
        if constexpr (std::is_void_v<ResultType>) return;
        else return static_cast<const ResultType&>(this->State->GetResult());
    }
};

// The producing side: sets the result once. A promise destroyed before it was fulfilled
// completes its future with a default value (when the type has one), so that no waiter hangs.
template <typename ResultType>
class TPromise
{
    using FState = TW::Private::TFutureState<ResultType>;

public:
    TPromise() : State(std::make_shared<FState>()) {}
    // The callback runs right after the result is set, before continuations.
    explicit TPromise(TW::TMoveOnlyFunction<void()> CompletionCallback)
        : State(std::make_shared<FState>(std::move(CompletionCallback)))
    {
    }
    TPromise(TPromise&&) noexcept = default;
    TPromise& operator=(TPromise&& Other) noexcept
    {
        if (this != &Other)
        {
            Abandon();
            State = std::move(Other.State);
            bFutureRetrieved = Other.bFutureRetrieved;
        }
        return *this;
    }
    TPromise(const TPromise&) = delete;
    TPromise& operator=(const TPromise&) = delete;
    ~TPromise() { Abandon(); }

    // The future of this promise; only once.
    TFuture<ResultType> GetFuture()
    {
        check(State && !bFutureRetrieved);
        bFutureRetrieved = true;
        return TFuture<ResultType>(State);
    }

    template <typename... ArgsT>
    void EmplaceValue(ArgsT&&... Args)
    {
        check(State);
        if constexpr (std::is_void_v<ResultType>) State->EmplaceResult(true);
        else State->EmplaceResult(std::forward<ArgsT>(Args)...);
    }
    // The parameter types are not deduced, so a named value is copied and only a temporary is moved from.
    template <typename ValueType = ResultType>
        requires(!std::is_void_v<ValueType>)
    void SetValue(const std::type_identity_t<ValueType>& Value) { EmplaceValue(Value); }
    template <typename ValueType = ResultType>
        requires(!std::is_void_v<ValueType>)
    void SetValue(std::type_identity_t<ValueType>&& Value) { EmplaceValue(std::move(Value)); }
    void SetValue()
        requires std::is_void_v<ResultType>
    {
        EmplaceValue();
    }

    bool IsFulfilled() const { return State && State->IsComplete(); }

private:
    void Abandon()
    {
        if (!State) return;
        if constexpr (std::is_void_v<ResultType>) State->EmplaceResult(true);
        else if constexpr (std::is_default_constructible_v<ResultType>) State->EmplaceResult();
        State.reset();
    }

    std::shared_ptr<FState> State;
    bool bFutureRetrieved = false;
};

namespace TW::Private
{
// Calls Fn with the arguments and sets its result (or completion, for void) into the promise.
template <typename R, typename F, typename... ArgsT>
void FulfilWith(TPromise<R>& Promise, F& Fn, ArgsT&&... Args)
{
    if constexpr (std::is_void_v<R>)
    {
        Fn(std::forward<ArgsT>(Args)...);
        Promise.SetValue();
    }
    else
    {
        Promise.EmplaceValue(Fn(std::forward<ArgsT>(Args)...));
    }
}
}

// A future that is already complete.
template <typename ResultType>
TFuture<std::decay_t<ResultType>> MakeFulfilledPromise(ResultType&& Value)
{
    TPromise<std::decay_t<ResultType>> Promise;
    TFuture<std::decay_t<ResultType>> Future = Promise.GetFuture();
    Promise.SetValue(std::forward<ResultType>(Value));
    return Future;
}
