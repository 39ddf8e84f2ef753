/*
 * Wraps a std::atomic integer so that each counting call is one indivisible step; a pair of calls,
 * such as GetValue then Set, is not.
 */
#pragma once

#include "CoreTypes.h"

#include <atomic>

// An integer that threads change atomically. Increment/Decrement answer the new value;
// Add, Subtract, Set and Reset answer the value before.
template <typename IntType>
class TThreadSafeCounter
{
public:
    TThreadSafeCounter() = default;
    TThreadSafeCounter(IntType InValue) : Counter(InValue) {}
    TThreadSafeCounter(const TThreadSafeCounter& Other) : Counter(Other.GetValue()) {}
    // Two atomic steps, a load and an exchange, so a change to Other in between is missed.
    TThreadSafeCounter& operator=(const TThreadSafeCounter& Other) { Set(Other.GetValue()); return *this; }

    // Adding 1 to the fetched value, instead of loading again, keeps results distinct: from 4, two
    // threads get 5 and 6.
    IntType Increment() { return Counter.fetch_add(1) + 1; }
    IntType Decrement() { return Counter.fetch_sub(1) - 1; }
    IntType Add(IntType Amount) { return Counter.fetch_add(Amount); }
    IntType Subtract(IntType Amount) { return Counter.fetch_sub(Amount); }
    IntType Set(IntType Value) { return Counter.exchange(Value); }
    IntType Reset() { return Counter.exchange(0); }
    IntType GetValue() const { return Counter.load(); }

private:
    // Default construction relies on this initializer to start at 0.
    std::atomic<IntType> Counter{0};
};

using FThreadSafeCounter = TThreadSafeCounter<int32>;
using FThreadSafeCounter64 = TThreadSafeCounter<int64>;
