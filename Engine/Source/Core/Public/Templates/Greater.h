#pragma once

#include <utility>

// Orders by "greater first", using operator< with the operands swapped.
template <typename T = void>
struct TGreater
{
    constexpr bool operator()(const T& A, const T& B) const { return B < A; }
};

template <>
struct TGreater<void>
{
    template <typename T, typename U>
    constexpr bool operator()(T&& A, U&& B) const
    {
        return std::forward<U>(B) < std::forward<T>(A);
    }
};
