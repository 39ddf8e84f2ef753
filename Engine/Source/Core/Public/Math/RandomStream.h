#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Math/Vector.h"

#include <bit>

// The engine's seeded random generator. Each draw first moves the seed on as
// Seed = Seed * 196314165 + 907633515 (32-bit wrap); a fraction is the float whose bits are
// 0x3F800000 | (Seed >> 9), minus 1, so 0 <= fraction < 1. Streams with the same seed give the same draws.
class FRandomStream
{
public:
    FRandomStream() = default;
    explicit FRandomStream(int32 InSeed) : InitialSeed(InSeed), Seed(static_cast<uint32>(InSeed)) {}

    void Initialize(int32 InSeed)
    {
        InitialSeed = InSeed;
        Seed = static_cast<uint32>(InSeed);
    }
    // Back to the initial seed.
    void Reset() const { Seed = static_cast<uint32>(InitialSeed); }
    int32 GetInitialSeed() const { return InitialSeed; }
    int32 GetCurrentSeed() const { return static_cast<int32>(Seed); }
    // Starts over from a seed drawn from the process-wide generator.
    void GenerateNewSeed();

    // 0 <= fraction < 1.
    float GetFraction() const
    {
        MutateSeed();
        return std::bit_cast<float>(0x3F800000u | (Seed >> 9)) - 1.0f;
    }
    float FRand() const { return GetFraction(); }
    uint32 GetUnsignedInt() const
    {
        MutateSeed();
        return Seed;
    }
    // A random unit vector.
    FVector VRand() const;
    FVector GetUnitVector() const { return VRand(); }
    // A random unit vector within ConeHalfAngleRad of Dir.
    FVector VRandCone(const FVector& Dir, float ConeHalfAngleRad) const;

    // 0 to A - 1; 0 (without drawing) when A <= 0.
    int32 RandHelper(int32 A) const
    {
        return A > 0 ? FMath::Min(FMath::TruncToInt(GetFraction() * static_cast<float>(A)), A - 1) : 0;
    }
    // Min to Max, both included.
    int32 RandRange(int32 Min, int32 Max) const { return Min + RandHelper(Max - Min + 1); }
    float FRandRange(float Min, float Max) const { return Min + (Max - Min) * FRand(); }
    float RandRange(float Min, float Max) const { return FRandRange(Min, Max); }
    bool RandBool() const { return RandRange(0, 1) == 1; }

    // "FRandomStream(InitialSeed=%i, Seed=%u)"
    FString ToString() const { return FString::Printf("FRandomStream(InitialSeed=%i, Seed=%u)", InitialSeed, Seed); }

private:
    void MutateSeed() const { Seed = Seed * 196314165u + 907633515u; }

    int32 InitialSeed = 0;
    mutable uint32 Seed = 0;
};
