#pragma once

#include <utility>

// Orders with operator<. TLess<> (TLess<void>) accepts any two operands.
template <typename T = void>
struct TLess
{
    constexpr bool operator()(const T& A, const T& B) const { return A < B; }
};

template <>
struct TLess<void>
{
    template <typename T, typename U>
    constexpr bool operator()(T&& A, U&& B) const
    {
        return std::forward<T>(A) < std::forward<U>(B);
    }
};
