/*
 * Wraps callables behind a fixed call signature, in three kinds that differ in ownership:
 * TFunction copies its callable, TUniqueFunction can only be moved, and TFunctionRef merely points
 * at one. The converting constructors accept a callable only when its arguments and result fit the
 * signature. The owning wrappers turn a null pointer or an unset wrapper into their own unset
 * state, to be tested before a call, while TFunctionRef checks for null as it binds. Calls then go
 * through std::function, a virtual Call or a static function picked at construction.
 */
#pragma once

#include "CoreTypes.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

template <typename FuncType>
class TFunction;
template <typename FuncType>
class TUniqueFunction;
template <typename FuncType>
class TFunctionRef;

namespace TW::Private
{
template <typename T>
struct TIsFunctionWrapper : std::false_type {};
template <typename F>
struct TIsFunctionWrapper<TFunction<F>> : std::true_type {};
template <typename F>
struct TIsFunctionWrapper<TUniqueFunction<F>> : std::true_type {};
template <typename F>
struct TIsFunctionWrapper<TFunctionRef<F>> : std::true_type {};

// Tested as an lvalue (FuncT&) because the wrappers call their target as one, so a callable that
// can only be called as an rvalue is refused. A Ret of void accepts any result.
template <typename Ret, typename FuncT, typename... Params>
constexpr bool TIsCallableAs = std::is_invocable_r_v<Ret, FuncT&, Params...>;

// True when a callable value stands for "no function": a null function pointer or an unset wrapper.
template <typename FuncT>
bool IsNullCallable(const FuncT& Func)
{
    if constexpr (std::is_pointer_v<FuncT> || std::is_member_pointer_v<FuncT>)
    {
        return Func == nullptr;
    }
    else if constexpr (TIsFunctionWrapper<FuncT>::value)
    {
        // Without this, converting an unset TFunction<int()> to TFunction<long()> would give a
        // wrapper that reports itself set and fails only when called.
        return !Func.IsSet();
    }
    else
    {
        return false;
    }
}
}

// A copyable owning function wrapper. Calling an unset one is an error of the program.
template <typename Ret, typename... Params>
class TFunction<Ret(Params...)>
{
public:
    TFunction() = default;
    TFunction(std::nullptr_t) {}

    // The first two conditions leave copies, moves and nullptr to their own overloads; this
    // template would otherwise be the better match for a non-const TFunction lvalue. Wrapping a
    // TFunctionRef copies only the reference, so the callable behind it must still outlive this
    // object.
    template <typename FuncT>
        requires(!std::is_same_v<std::decay_t<FuncT>, TFunction> && !std::is_same_v<std::decay_t<FuncT>, std::nullptr_t> &&
                 TW::Private::TIsCallableAs<Ret, std::decay_t<FuncT>, Params...> &&
                 std::is_copy_constructible_v<std::decay_t<FuncT>>)
    TFunction(FuncT&& Func)
    {
        if (!TW::Private::IsNullCallable(Func))
        {
            Callable = std::forward<FuncT>(Func);
        }
    }

    TFunction(const TFunction&) = default;
    TFunction(TFunction&&) noexcept = default;
    TFunction& operator=(const TFunction&) = default;
    TFunction& operator=(TFunction&& Other) noexcept
    {
        Callable = std::move(Other.Callable);
        // std::function promises no particular state for a moved-from object, so Other is cleared
        // to make it unset.
        Other.Callable = nullptr;
        return *this;
    }
    TFunction& operator=(std::nullptr_t)
    {
        Callable = nullptr;
        return *this;
    }

    Ret operator()(Params... Args) const
    {
        checkf(Callable, "Attempting to call an unbound TFunction!");
        return Callable(std::forward<Params>(Args)...);
    }

    bool IsSet() const { return static_cast<bool>(Callable); }
    explicit operator bool() const { return IsSet(); }
    void Reset() { Callable = nullptr; }

    friend bool operator==(const TFunction& Func, std::nullptr_t) { return !Func.IsSet(); }

private:
    std::function<Ret(Params...)> Callable;
};

// A move-only owning function wrapper: holds callables that cannot be copied (lambdas owning unique pointers).
template <typename Ret, typename... Params>
class TUniqueFunction<Ret(Params...)>
{
    struct ICallable
    {
        virtual ~ICallable() = default;
        virtual Ret Call(Params&&... Args) = 0;
    };
    template <typename FuncT>
    struct TCallable final : ICallable
    {
        template <typename ArgT>
        explicit TCallable(ArgT&& InFunc) : Func(std::forward<ArgT>(InFunc)) {}
        Ret Call(Params&&... Args) override
        {
            // A callable that returns a value may be bound to a void signature; its result is
            // dropped here, since a void function cannot return it.
            if constexpr (std::is_void_v<Ret>)
            {
                std::invoke(Func, std::forward<Params>(Args)...);
            }
            else
            {
                return std::invoke(Func, std::forward<Params>(Args)...);
            }
        }
        FuncT Func;
    };

public:
    TUniqueFunction() = default;
    TUniqueFunction(std::nullptr_t) {}

    // Unlike TFunction, this asks no copy constructor of the callable. The decayed type is stored:
    // an lvalue is copied in, an rvalue is moved in.
    template <typename FuncT>
        requires(!std::is_same_v<std::decay_t<FuncT>, TUniqueFunction> && !std::is_same_v<std::decay_t<FuncT>, std::nullptr_t> &&
                 TW::Private::TIsCallableAs<Ret, std::decay_t<FuncT>, Params...>)
    TUniqueFunction(FuncT&& Func)
    {
        if (!TW::Private::IsNullCallable(Func))
        {
            Callable = std::make_unique<TCallable<std::decay_t<FuncT>>>(std::forward<FuncT>(Func));
        }
    }

    TUniqueFunction(TUniqueFunction&&) noexcept = default;
    TUniqueFunction& operator=(TUniqueFunction&&) noexcept = default;
    TUniqueFunction(const TUniqueFunction&) = delete;
    TUniqueFunction& operator=(const TUniqueFunction&) = delete;
    TUniqueFunction& operator=(std::nullptr_t)
    {
        Callable.reset();
        return *this;
    }

    Ret operator()(Params... Args) const
    {
        checkf(Callable, "Attempting to call an unbound TUniqueFunction!");
        return Callable->Call(std::forward<Params>(Args)...);
    }

    bool IsSet() const { return Callable != nullptr; }
    explicit operator bool() const { return IsSet(); }
    void Reset() { Callable.reset(); }

    friend bool operator==(const TUniqueFunction& Func, std::nullptr_t) { return !Func.IsSet(); }

private:
    std::unique_ptr<ICallable> Callable;
};

// A non-owning reference to a callable, for parameters: the callable must outlive the reference.
// It is always bound.
template <typename Ret, typename... Params>
class TFunctionRef<Ret(Params...)>
{
public:
    // A temporary may be bound, but it lives only to the end of the full expression: enough for a
    // call argument, not for a reference that is kept.
    template <typename FuncT>
        requires(!std::is_same_v<std::decay_t<FuncT>, TFunctionRef> &&
                 TW::Private::TIsCallableAs<Ret, std::remove_reference_t<FuncT>, Params...>)
    TFunctionRef(FuncT&& Func)
    {
        using FCallable = std::remove_reference_t<FuncT>;
        if constexpr (std::is_function_v<FCallable>)
        {
            // A function's address does not portably fit in a void*, so it is kept as a generic
            // function pointer and cast back to its exact type before the call.
            Target.Function = reinterpret_cast<void (*)()>(&Func);
            Invoker = &InvokeFunction<FCallable>;
        }
        else
        {
            checkf(!TW::Private::IsNullCallable(Func), "Cannot bind a TFunctionRef to a null callable");
            // A function pointer variable lands here too: the address of the variable is kept, not
            // the function's, so the variable must outlive the reference. The cast drops const
            // only for storage; InvokeCallable restores it through FuncT.
            Target.Object = const_cast<void*>(static_cast<const void*>(std::addressof(Func)));
            Invoker = &InvokeCallable<FCallable>;
        }
    }

    // A copy takes Target and Invoker, so it refers to the original callable and not to the
    // TFunctionRef it was copied from.
    TFunctionRef(const TFunctionRef&) = default;
    TFunctionRef& operator=(const TFunctionRef&) = delete;

    Ret operator()(Params... Args) const { return Invoker(Target, std::forward<Params>(Args)...); }

    // A reference is always bound; this exists so generic code can ask.
    bool IsSet() const { return true; }

private:
    union FTarget
    {
        void* Object;
        void (*Function)();
    };

    template <typename FuncT>
    static Ret InvokeCallable(FTarget Target, Params&&... Args)
    {
        FuncT& Func = *static_cast<FuncT*>(Target.Object);
        if constexpr (std::is_void_v<Ret>)
        {
            std::invoke(Func, std::forward<Params>(Args)...);
        }
        else
        {
            return std::invoke(Func, std::forward<Params>(Args)...);
        }
    }
    template <typename FunctionT>
    static Ret InvokeFunction(FTarget Target, Params&&... Args)
    {
        FunctionT* Func = reinterpret_cast<FunctionT*>(Target.Function);
        if constexpr (std::is_void_v<Ret>)
        {
            std::invoke(Func, std::forward<Params>(Args)...);
        }
        else
        {
            return std::invoke(Func, std::forward<Params>(Args)...);
        }
    }

    FTarget Target{};
    Ret (*Invoker)(FTarget, Params&&...) = nullptr;
};
