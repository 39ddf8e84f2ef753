/*
 * Turns scalars, pointers and enums into 32-bit hashes and folds two hashes into one. The less
 * direct types reduce to an unsigned integer and pass it on: double and pointers go through the
 * uint64 overload, an enum through that of its underlying type. Narrow integers hash to their own
 * value, so neighbouring keys give neighbouring hashes.
 */
#pragma once

#include "CoreTypes.h"

#include <cstring>
#include <type_traits>

// The engine's hash-combining step: Bob Jenkins' 96-bit mix with the golden ratio 0x9E3779B9.
inline constexpr uint32 HashCombine(uint32 A, uint32 C)
{
    uint32 B = 0x9e3779b9;
    A += B;
    A -= B; A -= C; A ^= (C >> 13);
    B -= C; B -= A; B ^= (A << 8);
    C -= A; C -= B; C ^= (B >> 13);
    A -= B; A -= C; A ^= (C >> 12);
    B -= C; B -= A; B ^= (A << 16);
    C -= A; C -= B; C ^= (B >> 5);
    A -= B; A -= C; A ^= (C >> 3);
    B -= C; B -= A; B ^= (A << 10);
    C -= A; C -= B; C ^= (B >> 15);
    return C;
}

// A cheaper combination for hashes that need not be stable across versions.
inline constexpr uint32 HashCombineFast(uint32 A, uint32 B) { return A ^ (B + 0x9e3779b9 + (A << 6) + (A >> 2)); }

inline constexpr uint32 GetTypeHash(uint8 V) { return V; }
inline constexpr uint32 GetTypeHash(int8 V) { return static_cast<uint32>(V); }
inline constexpr uint32 GetTypeHash(uint16 V) { return V; }
inline constexpr uint32 GetTypeHash(int16 V) { return static_cast<uint32>(V); }
inline constexpr uint32 GetTypeHash(uint32 V) { return V; }
inline constexpr uint32 GetTypeHash(int32 V) { return static_cast<uint32>(V); }
// The odd factor keeps values apart that share a low half: 0x0000000200000005 gives 5 + 2 * 23 =
// 51.
inline constexpr uint32 GetTypeHash(uint64 V) { return static_cast<uint32>(V) + (static_cast<uint32>(V >> 32) * 23); }
inline constexpr uint32 GetTypeHash(int64 V) { return GetTypeHash(static_cast<uint64>(V)); }
inline constexpr uint32 GetTypeHash(bool V) { return V ? 1u : 0u; }
// Going through unsigned char gives the byte 0xE9 the hash 233 whether or not the platform's char
// is signed.
inline constexpr uint32 GetTypeHash(char V) { return static_cast<uint32>(static_cast<unsigned char>(V)); }
inline uint32 GetTypeHash(float V)
{
    if (V == 0.0f) V = 0.0f; // -0 and +0 hash alike
    uint32 Bits;
    std::memcpy(&Bits, &V, sizeof(Bits));
    return Bits;
}
inline uint32 GetTypeHash(double V)
{
    if (V == 0.0) V = 0.0;
    uint64 Bits;
    std::memcpy(&Bits, &V, sizeof(Bits));
    return GetTypeHash(Bits);
}
// Hashes the address, not what it points to. The shift drops the low four bits, so 0x1000 and
// 0x1008 hash alike.
template <typename T>
inline uint32 GetTypeHash(T* Ptr)
{
    const UPTRINT P = reinterpret_cast<UPTRINT>(Ptr);
    return GetTypeHash(static_cast<uint64>(P >> 4));
}
template <typename EnumT>
    requires std::is_enum_v<EnumT>
inline constexpr uint32 GetTypeHash(EnumT V)
{
    return GetTypeHash(static_cast<std::underlying_type_t<EnumT>>(V));
}
