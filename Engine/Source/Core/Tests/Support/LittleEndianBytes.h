#pragma once

// Bytes spelled out by hand, little-endian, for tests that check a wire layout without the writer
// under test.

#include "Containers/Array.h"
#include "HAL/Platform.h"
#include "Misc/Guid.h"

#include <cstring>
#include <string_view>

struct FLittleEndianBytes
{
    TArray<uint8> Bytes;

    // A value of T's width, least significant byte first.
    template <typename T>
    FLittleEndianBytes& Le(T Value)
    {
        static_assert(sizeof(T) <= sizeof(uint64));
        uint64 Bits = 0;
        std::memcpy(&Bits, &Value, sizeof(T));
        for (size_t Byte = 0; Byte < sizeof(T); ++Byte) Bytes.Add(static_cast<uint8>(Bits >> (8 * Byte)));
        return *this;
    }
    FLittleEndianBytes& Raw(std::string_view Raw)
    {
        for (const char Byte : Raw) Bytes.Add(static_cast<uint8>(Byte));
        return *this;
    }
    // A string as the bounded binary writer lays it out: a 32-bit byte count, then the bytes.
    FLittleEndianBytes& Text(std::string_view Value) { return Le(static_cast<uint32>(Value.size())).Raw(Value); }
    // A GUID as four 32-bit words, A first.
    FLittleEndianBytes& Guid(const FGuid& Value) { return Le(Value.A).Le(Value.B).Le(Value.C).Le(Value.D); }
};
