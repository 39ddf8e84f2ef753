/*
 * Stores fixed lists of values in two layouts: the general template wraps a std::tuple in Storage,
 * while the two-element specialization holds plain Key and Value members and has no Storage. Both
 * answer the same Get, ApplyAfter, ApplyBefore and comparison calls, so the free get overloads
 * serve either one. Code that goes to the members directly, as GetTypeHash does, must branch on
 * the element count. MakeTuple builds tuples of values and Tie tuples of references, and assigning
 * the first to the second unpacks it.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/ContainersFwd.h"
#include "Templates/TypeHash.h"

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// A fixed list of values of any types. Two-element tuples (TPair) name their members Key and Value;
// the maps store their entries as such pairs. Get<I>() reaches any element; structured bindings work:
//     for (auto& [Key, Value] : Map) ...
template <typename... Types>
struct TTuple
{
    TTuple() = default;

    // Arguments go straight to the elements' constructors, so even an explicit element constructor
    // is used without a cast at the call.
    template <typename... ArgTypes>
        requires(sizeof...(ArgTypes) == sizeof...(Types) && sizeof...(Types) > 0 &&
                 (std::is_constructible_v<Types, ArgTypes &&> && ...))
    TTuple(ArgTypes&&... Args) : Storage(std::forward<ArgTypes>(Args)...)
    {
    }

    // Equal counts mean that Other is never a pair, so it has a Storage to read.
    template <typename... OtherTypes>
        requires(sizeof...(OtherTypes) == sizeof...(Types) && (std::is_constructible_v<Types, const OtherTypes&> && ...))
    TTuple(const TTuple<OtherTypes...>& Other) : Storage(Other.Storage)
    {
    }

    template <typename... OtherTypes>
        requires(sizeof...(OtherTypes) == sizeof...(Types))
    TTuple& operator=(const TTuple<OtherTypes...>& Other)
    {
        Storage = Other.Storage;
        return *this;
    }

    template <std::size_t Index>
    decltype(auto) Get() & { return std::get<Index>(Storage); }
    template <std::size_t Index>
    decltype(auto) Get() const& { return std::get<Index>(Storage); }
    template <std::size_t Index>
    decltype(auto) Get() && { return std::get<Index>(std::move(Storage)); }

    // Calls Func with the given leading arguments followed by the elements.
    template <typename FuncT, typename... ArgTypes>
    decltype(auto) ApplyAfter(FuncT&& Func, ArgTypes&&... Args) const
    {
        // The decltype(auto) result keeps a reference returned by Func a reference; without it the
        // lambda would return a copy. Value elements reach Func as const.
        return std::apply([&](const Types&... Elements) -> decltype(auto) {
            return std::invoke(Func, std::forward<ArgTypes>(Args)..., Elements...);
        }, Storage);
    }
    // Calls Func with the elements followed by the given trailing arguments.
    template <typename FuncT, typename... ArgTypes>
    decltype(auto) ApplyBefore(FuncT&& Func, ArgTypes&&... Args) const
    {
        return std::apply([&](const Types&... Elements) -> decltype(auto) {
            return std::invoke(Func, Elements..., std::forward<ArgTypes>(Args)...);
        }, Storage);
    }

    friend bool operator==(const TTuple& A, const TTuple& B) { return A.Storage == B.Storage; }
    friend bool operator<(const TTuple& A, const TTuple& B) { return A.Storage < B.Storage; }

    std::tuple<Types...> Storage;
};

template <typename KeyType, typename ValueType>
struct TTuple<KeyType, ValueType>
{
    using KeyInitType = const KeyType&;

    TTuple() : Key(), Value() {}
    // Lets braced arguments work, as in TTuple<int, int>(1, {}): the forwarding constructor below
    // cannot deduce a type from braces.
    TTuple(const KeyType& InKey, const ValueType& InValue) : Key(InKey), Value(InValue) {}

    template <typename KeyArg, typename ValueArg>
        requires(std::is_constructible_v<KeyType, KeyArg &&> && std::is_constructible_v<ValueType, ValueArg &&>)
    TTuple(KeyArg&& InKey, ValueArg&& InValue) : Key(std::forward<KeyArg>(InKey)), Value(std::forward<ValueArg>(InValue))
    {
    }

    TTuple(const TTuple&) = default;
    TTuple(TTuple&&) = default;
    TTuple& operator=(const TTuple&) = default;
    TTuple& operator=(TTuple&&) = default;

    template <typename OtherKey, typename OtherValue>
        requires(!std::is_same_v<TTuple<OtherKey, OtherValue>, TTuple> &&
                 std::is_constructible_v<KeyType, const OtherKey&> && std::is_constructible_v<ValueType, const OtherValue&>)
    TTuple(const TTuple<OtherKey, OtherValue>& Other) : Key(Other.Key), Value(Other.Value)
    {
    }

    // Forwarding by OtherKey and OtherValue moves out of value members but not through lvalue
    // references: a pair made by Tie has its referents copied, not emptied.
    template <typename OtherKey, typename OtherValue>
        requires(!std::is_same_v<TTuple<OtherKey, OtherValue>, TTuple> &&
                 std::is_constructible_v<KeyType, OtherKey &&> && std::is_constructible_v<ValueType, OtherValue &&>)
    TTuple(TTuple<OtherKey, OtherValue>&& Other) : Key(std::forward<OtherKey>(Other.Key)), Value(std::forward<OtherValue>(Other.Value))
    {
    }

    // Assignment from another pair; with reference members (Tie) it writes through them.
    template <typename OtherKey, typename OtherValue>
        requires(!std::is_same_v<TTuple<OtherKey, OtherValue>, TTuple>)
    TTuple& operator=(const TTuple<OtherKey, OtherValue>& Other)
    {
        Key = Other.Key;
        Value = Other.Value;
        return *this;
    }
    // Tie(A, B) = MakeTuple(1, 2) comes here: Key is a reference to A, so A becomes 1, and then B
    // becomes 2 through Value.
    template <typename OtherKey, typename OtherValue>
        requires(!std::is_same_v<TTuple<OtherKey, OtherValue>, TTuple>)
    TTuple& operator=(TTuple<OtherKey, OtherValue>&& Other)
    {
        Key = std::forward<OtherKey>(Other.Key);
        Value = std::forward<OtherValue>(Other.Value);
        return *this;
    }

    template <std::size_t Index>
    decltype(auto) Get() &
    {
        static_assert(Index < 2, "Pair index out of range");
        // The parentheses matter: decltype(auto) gives a reference for (Key), but for a bare Key
        // of a value type it would return a copy.
        if constexpr (Index == 0) return (Key);
        else return (Value);
    }
    template <std::size_t Index>
    decltype(auto) Get() const&
    {
        static_assert(Index < 2, "Pair index out of range");
        if constexpr (Index == 0) return (Key);
        else return (Value);
    }
    template <std::size_t Index>
    decltype(auto) Get() &&
    {
        static_assert(Index < 2, "Pair index out of range");
        // Gives an rvalue for a value member, while an lvalue reference member stays an lvalue, so
        // what it refers to is not moved from by accident.
        if constexpr (Index == 0) return std::forward<KeyType>(Key);
        else return std::forward<ValueType>(Value);
    }

    template <typename FuncT, typename... ArgTypes>
    decltype(auto) ApplyAfter(FuncT&& Func, ArgTypes&&... Args) const
    {
        return std::invoke(Func, std::forward<ArgTypes>(Args)..., Key, Value);
    }
    template <typename FuncT, typename... ArgTypes>
    decltype(auto) ApplyBefore(FuncT&& Func, ArgTypes&&... Args) const
    {
        return std::invoke(Func, Key, Value, std::forward<ArgTypes>(Args)...);
    }

    friend bool operator==(const TTuple& A, const TTuple& B) { return A.Key == B.Key && A.Value == B.Value; }
    // Lexicographic, using only operator<: (1, 9) < (2, 0) is settled by the keys, (2, 0) < (1, 9)
    // returns false at the second test, and (1, 3) < (1, 9) falls through to the values.
    friend bool operator<(const TTuple& A, const TTuple& B)
    {
        if (A.Key < B.Key) return true;
        if (B.Key < A.Key) return false;
        return A.Value < B.Value;
    }

    KeyType Key;
    ValueType Value;
};

// Element access for structured bindings.
template <std::size_t Index, typename... Types>
decltype(auto) get(TTuple<Types...>& Tuple) { return Tuple.template Get<Index>(); }
template <std::size_t Index, typename... Types>
decltype(auto) get(const TTuple<Types...>& Tuple) { return Tuple.template Get<Index>(); }
template <std::size_t Index, typename... Types>
decltype(auto) get(TTuple<Types...>&& Tuple) { return std::move(Tuple).template Get<Index>(); }

namespace std
{
// Structured bindings read std::tuple_size and std::tuple_element, then find get by
// argument-dependent lookup, so the count and types given here must agree with what Get returns.
template <typename... Types>
struct tuple_size<TTuple<Types...>> : std::integral_constant<std::size_t, sizeof...(Types)> {};
template <std::size_t Index, typename... Types>
struct tuple_element<Index, TTuple<Types...>>
{
    using type = std::tuple_element_t<Index, std::tuple<Types...>>;
};
}

// Decay drops references and turns arrays into pointers, so MakeTuple("a", X) stores a const char*
// and a copy of X.
template <typename... Types>
TTuple<std::decay_t<Types>...> MakeTuple(Types&&... Args)
{
    return TTuple<std::decay_t<Types>...>(std::forward<Types>(Args)...);
}

// A tuple of references: Tie(A, B) = MakeTuple(1, 2) assigns A and B.
template <typename... Types>
TTuple<Types&...> Tie(Types&... Args)
{
    return TTuple<Types&...>(Args...);
}

// Left undefined for other types, so asking the arity of something that is not a TTuple is a
// compile error.
template <typename Tuple>
struct TTupleArity;
template <typename... Types>
struct TTupleArity<TTuple<Types...>> : std::integral_constant<std::size_t, sizeof...(Types)> {};

template <typename T>
struct TIsTuple : std::false_type {};
template <typename... Types>
struct TIsTuple<TTuple<Types...>> : std::true_type {};

template <typename... Types>
uint32 GetTypeHash(const TTuple<Types...>& Tuple)
{
    if constexpr (sizeof...(Types) == 0)
    {
        return 0;
    }
    else if constexpr (sizeof...(Types) == 2)
    {
        return HashCombine(GetTypeHash(Tuple.Key), GetTypeHash(Tuple.Value));
    }
    else
    {
        uint32 Hash = 0;
        // The first element's hash seeds the result instead of being combined with 0: hashes a, b,
        // c give HashCombine(HashCombine(a, b), c), and a single element gives just its own hash.
        // The comma fold below runs left to right, which is what makes the flag work.
        bool bFirst = true;
        std::apply([&](const Types&... Elements) {
            ((Hash = bFirst ? (bFirst = false, GetTypeHash(Elements)) : HashCombine(Hash, GetTypeHash(Elements))), ...);
        }, Tuple.Storage);
        return Hash;
    }
}
