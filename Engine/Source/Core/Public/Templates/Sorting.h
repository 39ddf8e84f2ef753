#pragma once

#include <type_traits>
#include <utility>

namespace TW::Private
{
template <typename T, typename PredicateT>
struct TPredicateTakesPointees : std::false_type {};

template <typename U, typename PredicateT>
    requires(!std::is_void_v<U>)
struct TPredicateTakesPointees<U*, PredicateT> : std::bool_constant<std::is_invocable_r_v<bool, const PredicateT&, U&, U&>> {};
}

// Sorting predicates of the containers see the pointees of pointer elements, as the engine's do:
// TArray<UObject*>::Sort([](const UObject& A, const UObject& B) {...}). A predicate written for the
// pointers themselves is called with the pointers.
template <typename T, typename PredicateT>
class TDereferenceWrapper
{
public:
    explicit TDereferenceWrapper(const PredicateT& InPredicate) : Predicate(InPredicate) {}

    bool operator()(const T& A, const T& B) const
    {
        if constexpr (TW::Private::TPredicateTakesPointees<T, PredicateT>::value)
        {
            return Predicate(*A, *B);
        }
        else
        {
            return Predicate(A, B);
        }
    }

private:
    const PredicateT& Predicate;
};
