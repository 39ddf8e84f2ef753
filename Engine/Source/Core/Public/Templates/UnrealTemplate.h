#pragma once

#include "CoreTypes.h"

#include <cstddef>
#include <type_traits>
#include <utility>

// Moves from an lvalue. Refuses rvalues and const objects, where a move would silently be a copy.
template <typename T>
constexpr std::remove_reference_t<T>&& MoveTemp(T&& Obj) noexcept
{
    static_assert(std::is_lvalue_reference_v<T>, "MoveTemp called on an rvalue");
    static_assert(!std::is_const_v<std::remove_reference_t<T>>, "MoveTemp called on a const object");
    return static_cast<std::remove_reference_t<T>&&>(Obj);
}

// Moves when it can: accepts rvalues and const objects (for generic code).
template <typename T>
constexpr std::remove_reference_t<T>&& MoveTempIfPossible(T&& Obj) noexcept
{
    return static_cast<std::remove_reference_t<T>&&>(Obj);
}

// A copy as a prvalue, for passing a copy where a move would be taken.
template <typename T>
constexpr std::decay_t<T> CopyTemp(T&& Val)
{
    return std::decay_t<T>(std::forward<T>(Val));
}

template <typename T>
constexpr T&& Forward(std::remove_reference_t<T>& Obj) noexcept
{
    return static_cast<T&&>(Obj);
}
template <typename T>
constexpr T&& Forward(std::remove_reference_t<T>&& Obj) noexcept
{
    return static_cast<T&&>(Obj);
}

template <typename T>
constexpr void Swap(T& A, T& B) noexcept(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>)
{
    T Temp = static_cast<T&&>(A);
    A = static_cast<T&&>(B);
    B = static_cast<T&&>(Temp);
}

// Sets Obj to NewValue and gives back what it held.
template <typename T, typename U = T>
constexpr T Exchange(T& Obj, U&& NewValue)
{
    T Old = static_cast<T&&>(Obj);
    Obj = std::forward<U>(NewValue);
    return Old;
}

template <typename T>
constexpr const T& AsConst(T& Ref) noexcept
{
    return Ref;
}
template <typename T>
void AsConst(const T&&) = delete;

template <typename T>
constexpr const T& IfAThenAElseB(const T& A, const T& B)
{
    return A ? A : B;
}

// Constructs a value in place (TOptional and friends).
enum EInPlace { InPlace };

// Sets a variable for the lifetime of the guard and restores the old value afterwards.
template <typename T>
class TGuardValue
{
public:
    template <typename U>
    TGuardValue(T& InRef, U&& NewValue) : Ref(InRef), OldValue(InRef)
    {
        Ref = std::forward<U>(NewValue);
    }
    ~TGuardValue() { Ref = OldValue; }
    TGuardValue(const TGuardValue&) = delete;
    TGuardValue& operator=(const TGuardValue&) = delete;

    const T& GetOriginalValue() const { return OldValue; }

private:
    T& Ref;
    T OldValue;
};

// Counts up for the lifetime of the counter.
template <typename T>
class TScopeCounter
{
public:
    explicit TScopeCounter(T& InRef) : Ref(InRef) { ++Ref; }
    ~TScopeCounter() { --Ref; }
    TScopeCounter(const TScopeCounter&) = delete;
    TScopeCounter& operator=(const TScopeCounter&) = delete;

private:
    T& Ref;
};

// A base that forbids copies.
class FNoncopyable
{
protected:
    FNoncopyable() = default;
    ~FNoncopyable() = default;

public:
    FNoncopyable(const FNoncopyable&) = delete;
    FNoncopyable& operator=(const FNoncopyable&) = delete;
};

#define UE_NONCOPYABLE(TypeName) \
    TypeName(TypeName&&) = delete; \
    TypeName(const TypeName&) = delete; \
    TypeName& operator=(const TypeName&) = delete; \
    TypeName& operator=(TypeName&&) = delete;

namespace TW::Private
{
template <typename T, std::size_t N>
char (&ArrayCountHelper(const T (&)[N]))[N];
}
// Number of elements of a C array, as a compile-time constant.
#define UE_ARRAY_COUNT(Array) (sizeof(::TW::Private::ArrayCountHelper(Array)) + 0)
#define ARRAY_COUNT(Array) UE_ARRAY_COUNT(Array)
