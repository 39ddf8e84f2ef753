/*
 * Wraps std::optional so that a value can be absent without a reserved "empty" value.
 * Construction, assignment, Emplace and Reset act directly on the one std::optional member, while
 * reads through GetValue, * and -> share a single check that a value is present. Get and
 * GetPtrOrNull are the reads that also work on an unset optional.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/ContainersFwd.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <optional>
#include <type_traits>
#include <utility>

// The "no value" marker: TOptional<int32> Value = NullOpt;
struct FNullOpt
{
    // With only an explicit int constructor, neither {} nor a plain 0 converts to this type by
    // accident.
    explicit constexpr FNullOpt(int) {}
};
inline constexpr FNullOpt NullOpt{0};

// A value that may be absent.
template <typename OptionalType>
class TOptional
{
public:
    using ElementType = OptionalType;

    TOptional() = default;
    TOptional(FNullOpt) {}
    TOptional(const OptionalType& InValue) : Value(InValue) {}
    TOptional(OptionalType&& InValue) : Value(std::move(InValue)) {}
    template <typename... ArgTypes>
    explicit TOptional(EInPlace, ArgTypes&&... Args) : Value(std::in_place, std::forward<ArgTypes>(Args)...)
    {
    }

    TOptional(const TOptional&) = default;
    // Moving from a set optional leaves it set, holding a moved-from value; call Reset if it must
    // become unset.
    TOptional(TOptional&&) = default;
    TOptional& operator=(const TOptional&) = default;
    TOptional& operator=(TOptional&&) = default;

    TOptional& operator=(const OptionalType& InValue)
    {
        Value = InValue;
        return *this;
    }
    TOptional& operator=(OptionalType&& InValue)
    {
        Value = std::move(InValue);
        return *this;
    }
    TOptional& operator=(FNullOpt)
    {
        Value.reset();
        return *this;
    }

    // Replaces any value by one constructed from Args.
    template <typename... ArgTypes>
    OptionalType& Emplace(ArgTypes&&... Args)
    {
        // The old value is destroyed before the new one is built, so Args must not refer to it.
        return Value.emplace(std::forward<ArgTypes>(Args)...);
    }

    void Reset() { Value.reset(); }

    bool IsSet() const { return Value.has_value(); }
    // Tells presence, not the value: a TOptional<bool> holding false still converts to true.
    explicit operator bool() const { return Value.has_value(); }

    OptionalType& GetValue()
    {
        checkf(IsSet(), "It is an error to call GetValue() on an unset TOptional. Please either check IsSet() or use Get(DefaultValue) instead.");
        return *Value;
    }
    const OptionalType& GetValue() const
    {
        checkf(IsSet(), "It is an error to call GetValue() on an unset TOptional. Please either check IsSet() or use Get(DefaultValue) instead.");
        return *Value;
    }

    // The value, or DefaultValue when unset. The result refers to DefaultValue in that case.
    const OptionalType& Get(const OptionalType& DefaultValue) const { return IsSet() ? *Value : DefaultValue; }

    // The pointer dangles once the value is reset, emplaced anew or destroyed with the optional.
    OptionalType* GetPtrOrNull() { return IsSet() ? &*Value : nullptr; }
    const OptionalType* GetPtrOrNull() const { return IsSet() ? &*Value : nullptr; }

    OptionalType* operator->() { return &GetValue(); }
    const OptionalType* operator->() const { return &GetValue(); }
    OptionalType& operator*() { return GetValue(); }
    const OptionalType& operator*() const { return GetValue(); }

    // Unset optionals are equal to each other; set ones compare their values.
    friend bool operator==(const TOptional& A, const TOptional& B)
    {
        // Unset against a held 0 differs here, so below this line testing A alone covers both.
        if (A.IsSet() != B.IsSet()) return false;
        return !A.IsSet() || *A.Value == *B.Value;
    }

private:
    std::optional<OptionalType> Value;
};

// Matches the exact type only: const TOptional<int32> or a reference to one gives false.
template <typename T>
struct TIsTOptional : std::false_type {};
template <typename T>
struct TIsTOptional<TOptional<T>> : std::true_type {};

template <typename T>
uint32 GetTypeHash(const TOptional<T>& Optional)
{
    // A set value hashing to 0 collides with unset, yet equality still separates them.
    return Optional.IsSet() ? GetTypeHash(*Optional) : 0;
}
