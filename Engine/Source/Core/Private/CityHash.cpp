/*
 * Computes 64-bit hashes of byte ranges, choosing a routine by length: up to 16 bytes, 17 to 32,
 * 33 to 64, or a loop over 64-byte blocks for longer input. The short routines read from both ends
 * and let the reads overlap, so each byte counts without a padding step. HashLen16 is the common
 * final mixer, and the seeded variants run it once more over the plain hash. The functions hold no
 * state, and a changed constant, shift or order of steps changes the resulting hashes.
 */
#include "Hash/CityHash.h"

#include <cstring>
#include <utility>

// CityHash64 (version 1.1, by Geoff Pike and Jyrki Alakuijala), written for this engine from the
// published algorithm. Input bytes are read little-endian.
namespace
{
constexpr uint64 K0 = 0xc3a5c85c97cb3127ULL;
constexpr uint64 K1 = 0xb492b66fbe98f273ULL;
constexpr uint64 K2 = 0x9ae16a3b2f90404fULL;

uint64 Fetch64(const char* P)
{
    uint64 V;
    // memcpy allows P to be unaligned, which the reads from the end of the input usually are.
    std::memcpy(&V, P, sizeof(V));
    return V;
}

uint32 Fetch32(const char* P)
{
    uint32 V;
    std::memcpy(&V, P, sizeof(V));
    return V;
}

// Shift 0 is split off because shifting a 64-bit value by 64 is undefined.
uint64 Rotate(uint64 V, int Shift) { return Shift == 0 ? V : ((V >> Shift) | (V << (64 - Shift))); }
uint64 ShiftMix(uint64 V) { return V ^ (V >> 47); }
uint64 ByteSwap(uint64 V) { return __builtin_bswap64(V); }

uint64 HashLen16(uint64 U, uint64 V, uint64 Mul)
{
    // U and V are not interchangeable: V enters again in the second multiplication, so swapping
    // them changes the hash.
    uint64 A = (U ^ V) * Mul;
    A ^= (A >> 47);
    uint64 B = (V ^ A) * Mul;
    B ^= (B >> 47);
    B *= Mul;
    return B;
}

uint64 HashLen16(uint64 U, uint64 V) { return HashLen16(U, V, 0x9ddfea08eb382d69ULL); }

uint64 HashLen0to16(const char* S, uint32 Len)
{
    if (Len >= 8)
    {
        const uint64 Mul = K2 + Len * 2;
        const uint64 A = Fetch64(S) + K2;
        // The two 8-byte reads overlap below 16 bytes: for Len 10 they cover bytes 0 to 7 and 2 to
        // 9.
        const uint64 B = Fetch64(S + Len - 8);
        const uint64 C = Rotate(B, 37) * Mul + A;
        const uint64 D = (Rotate(A, 25) + B) * Mul;
        return HashLen16(C, D, Mul);
    }
    if (Len >= 4)
    {
        const uint64 Mul = K2 + Len * 2;
        const uint64 A = Fetch32(S);
        // The same scheme with 4-byte reads: Len 5 reads bytes 0 to 3 and 1 to 4.
        return HashLen16(Len + (A << 3), Fetch32(S + Len - 4), Mul);
    }
    if (Len > 0)
    {
        const uint8 A = static_cast<uint8>(S[0]);
        // For Len 1 the three picks are the same byte, for Len 2 they are bytes 0, 1, 1, and for
        // Len 3 each byte once.
        const uint8 B = static_cast<uint8>(S[Len >> 1]);
        const uint8 C = static_cast<uint8>(S[Len - 1]);
        const uint32 Y = static_cast<uint32>(A) + (static_cast<uint32>(B) << 8);
        const uint32 Z = Len + (static_cast<uint32>(C) << 2);
        return ShiftMix(Y * K2 ^ Z * K0) * K2;
    }
    // Empty input returns a constant without touching S.
    return K2;
}

uint64 HashLen17to32(const char* S, uint32 Len)
{
    const uint64 Mul = K2 + Len * 2;
    const uint64 A = Fetch64(S) * K1;
    const uint64 B = Fetch64(S + 8);
    const uint64 C = Fetch64(S + Len - 8) * Mul;
    // For Len 17 the tail reads cover bytes 1 to 16, overlapping the 16 bytes read from the front.
    const uint64 D = Fetch64(S + Len - 16) * K2;
    return HashLen16(Rotate(A + B, 43) + Rotate(C, 30) + D, A + Rotate(B + K2, 18) + C, Mul);
}

uint64 HashLen33to64(const char* S, uint32 Len)
{
    const uint64 Mul = K2 + Len * 2;
    uint64 A = Fetch64(S) * K2;
    uint64 B = Fetch64(S + 8);
    // The last 32 bytes are read beside the first 32, which meet exactly at Len 64 and overlap
    // below it.
    const uint64 C = Fetch64(S + Len - 24);
    const uint64 D = Fetch64(S + Len - 32);
    const uint64 E = Fetch64(S + 16) * K2;
    const uint64 F = Fetch64(S + 24) * 9;
    const uint64 G = Fetch64(S + Len - 8);
    const uint64 H = Fetch64(S + Len - 16) * Mul;
    const uint64 U = Rotate(A + G, 43) + (Rotate(B, 30) + C) * 9;
    const uint64 V = ((A + G) ^ D) + F + 1;
    const uint64 W = ByteSwap((U + V) * Mul) + H;
    const uint64 X = Rotate(E + F, 42) + C;
    const uint64 Y = (ByteSwap((V + W) * Mul) + G) * Mul;
    const uint64 Z = E + F + C;
    A = ByteSwap((X + Z) * Mul + Y) + B;
    B = ShiftMix((Z + A) * Mul + D + H) * Mul;
    return B + X;
}

std::pair<uint64, uint64> WeakHashLen32WithSeeds(uint64 W, uint64 X, uint64 Y, uint64 Z, uint64 A, uint64 B)
{
    A += W;
    B = Rotate(B + A + Z, 21);
    // C keeps A as it is after W alone; the additions below must not reach it.
    const uint64 C = A;
    A += X;
    A += Y;
    B += Rotate(A, 44);
    return {A + Z, B + C};
}

std::pair<uint64, uint64> WeakHashLen32WithSeeds(const char* S, uint64 A, uint64 B)
{
    return WeakHashLen32WithSeeds(Fetch64(S), Fetch64(S + 8), Fetch64(S + 16), Fetch64(S + 24), A, B);
}
}

uint64 CityHash128to64(uint64 Low, uint64 High) { return HashLen16(Low, High); }

uint64 CityHash64(const char* S, uint32 Len)
{
    if (Len <= 32) return Len <= 16 ? HashLen0to16(S, Len) : HashLen17to32(S, Len);
    if (Len <= 64) return HashLen33to64(S, Len);

    // The last 64 bytes seed the state before S moves. The loop stops short of the end, so this is
    // where the remaining bytes enter the hash.
    uint64 X = Fetch64(S + Len - 40);
    uint64 Y = Fetch64(S + Len - 16) + Fetch64(S + Len - 56);
    uint64 Z = HashLen16(Fetch64(S + Len - 48) + Len, Fetch64(S + Len - 24));
    std::pair<uint64, uint64> V = WeakHashLen32WithSeeds(S + Len - 64, Len, Z);
    std::pair<uint64, uint64> W = WeakHashLen32WithSeeds(S + Len - 32, Y + K1, X);
    X = X * K1 + Fetch64(S);

    // Rounds Len - 1 down to a multiple of 64: 65 and 128 give one block, 129 gives two. Len is
    // above 64 here, so the loop has at least one block to read.
    uint32 Remaining = (Len - 1) & ~static_cast<uint32>(63);
    do
    {
        X = Rotate(X + Y + V.first + Fetch64(S + 8), 37) * K1;
        Y = Rotate(Y + V.second + Fetch64(S + 48), 42) * K1;
        X ^= W.second;
        Y += V.first + Fetch64(S + 40);
        Z = Rotate(Z + W.first, 33) * K1;
        // V must be renewed before W, since it takes the old W.first; the next line takes the old
        // W.second.
        V = WeakHashLen32WithSeeds(S, V.second * K1, X + W.first);
        W = WeakHashLen32WithSeeds(S + 32, Z + W.second, Y + Fetch64(S + 16));
        std::swap(Z, X);
        S += 64;
        Remaining -= 64;
    } while (Remaining != 0);
    return HashLen16(HashLen16(V.first, W.first) + ShiftMix(Y) * K1 + Z, HashLen16(V.second, W.second) + X);
}

uint64 CityHash64WithSeeds(const char* S, uint32 Len, uint64 Seed0, uint64 Seed1)
{
    // The subtraction wraps modulo 2^64, which is well defined for unsigned values.
    return HashLen16(CityHash64(S, Len) - Seed0, Seed1);
}

uint64 CityHash64WithSeed(const char* S, uint32 Len, uint64 Seed) { return CityHash64WithSeeds(S, Len, K2, Seed); }
