/*
 * Type erasure through one heap-allocated FConcept: the constructor wraps a callable in TModel,
 * and each call goes through the virtual Invoke to it.
 */
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace TW
{
// A callable that may own move-only state (promises, unique pointers); it is moved, never copied.
template <typename Signature>
class TMoveOnlyFunction;

template <typename R, typename... ArgsT>
class TMoveOnlyFunction<R(ArgsT...)>
{
public:
    TMoveOnlyFunction() = default;
    TMoveOnlyFunction(std::nullptr_t) {}
    // The first condition keeps this template from taking over moves of TMoveOnlyFunction itself;
    // the second tests F& because the stored callable is invoked as an lvalue.
    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, TMoveOnlyFunction> && std::is_invocable_r_v<R, F&, ArgsT...>)
    TMoveOnlyFunction(F&& Fn) : Callable(std::make_unique<TModel<std::decay_t<F>>>(std::forward<F>(Fn)))
    {
    }
    TMoveOnlyFunction(TMoveOnlyFunction&&) noexcept = default;
    TMoveOnlyFunction& operator=(TMoveOnlyFunction&&) noexcept = default;

    explicit operator bool() const { return Callable != nullptr; }
    // Needs a callable: a default-constructed, null or moved-from object holds a null pointer, so
    // test operator bool first.
    R operator()(ArgsT... Args) const { return Callable->Invoke(std::forward<ArgsT>(Args)...); }

private:
    struct FConcept
    {
        virtual ~FConcept() = default;
        virtual R Invoke(ArgsT... Args) = 0;
    };
    template <typename F>
    struct TModel final : FConcept
    {
        template <typename G>
        explicit TModel(G&& InFn) : Fn(std::forward<G>(InFn)) {}
        R Invoke(ArgsT... Args) override { return Fn(std::forward<ArgsT>(Args)...); }
        F Fn;
    };

    std::unique_ptr<FConcept> Callable;
};
}
