#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

// The network identity of a replicated object, shared by every peer of a session. 0 is "no object";
// the net driver hands out the rest. The lowest bit tells a default (stably named) object from a
// dynamic one, as the driver assigns them.
struct FNetworkGUID
{
    uint32 Value = 0;

    constexpr FNetworkGUID() = default;
    constexpr explicit FNetworkGUID(uint32 InValue) : Value(InValue) {}

    static constexpr FNetworkGUID Make(uint32 InValue) { return FNetworkGUID(InValue); }

    constexpr bool IsValid() const { return Value != 0; }
    // Stably named objects (found by path on every peer) carry an odd value.
    constexpr bool IsDefault() const { return IsValid() && (Value & 1u) != 0; }
    constexpr bool IsDynamic() const { return IsValid() && (Value & 1u) == 0; }
    void Reset() { Value = 0; }

    FString ToString() const { return FString::Printf(TEXT("%u"), Value); }

    friend constexpr bool operator==(FNetworkGUID A, FNetworkGUID B) { return A.Value == B.Value; }
    friend constexpr bool operator<(FNetworkGUID A, FNetworkGUID B) { return A.Value < B.Value; }
    friend uint32 GetTypeHash(FNetworkGUID Guid) { return Guid.Value; }
};
