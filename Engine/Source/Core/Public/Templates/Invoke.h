#pragma once

#include <functional>
#include <type_traits>
#include <utility>

// Calls a callable, a member function pointer or a data member pointer alike.
template <typename FuncT, typename... ArgsT>
constexpr decltype(auto) Invoke(FuncT&& Func, ArgsT&&... Args) noexcept(std::is_nothrow_invocable_v<FuncT, ArgsT...>)
{
    return std::invoke(std::forward<FuncT>(Func), std::forward<ArgsT>(Args)...);
}

template <typename FuncT, typename... ArgsT>
using TInvokeResult_T = std::invoke_result_t<FuncT, ArgsT...>;
