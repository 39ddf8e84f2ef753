#pragma once

#include "CoreTypes.h"

#include <atomic>

// A bool that threads read and write atomically.
class FThreadSafeBool
{
public:
    FThreadSafeBool(bool bValue = false) : Value(bValue) {}
    FThreadSafeBool(const FThreadSafeBool& Other) : Value(static_cast<bool>(Other)) {}
    FThreadSafeBool& operator=(const FThreadSafeBool& Other) { Value.store(static_cast<bool>(Other)); return *this; }
    FThreadSafeBool& operator=(bool bNewValue) { Value.store(bNewValue); return *this; }

    operator bool() const { return Value.load(); }
    bool operator==(bool bOther) const { return Value.load() == bOther; }

    // Sets the value; answers the value before.
    bool AtomicSet(bool bNewValue) { return Value.exchange(bNewValue); }

private:
    std::atomic<bool> Value;
};
