/*
 * Holds FRandomStream to exact numbers worked out from its recurrence, and the global FMath
 * generator to its limits. A stream's state is its seed: a draw steps it, a fraction takes the top
 * 23 bits, and the integer and range helpers scale a fraction, so the same seed and the same calls
 * give the same results. Reset and Initialize put a stream back at a known seed before the next
 * group of checks.
 */
#include "CoreMinimal.h"
#include "Math/UnrealMath.h"

#include <gtest/gtest.h>

// Seed 42 by hand: 42 * 196314165 + 907633515 = 562893853 (mod 2^32); 562893853 >> 9 = 1099402, so the
// first fraction is 1099402 / 2^23. The next seeds are 905216364, 2532826823 and 2557353630.
TEST(FRandomStream, FollowsTheEngineGenerator)
{
    FRandomStream Stream(42);
    EXPECT_EQ(Stream.GetUnsignedInt(), 562893853u);
    EXPECT_EQ(Stream.GetUnsignedInt(), 905216364u);
    EXPECT_EQ(Stream.GetUnsignedInt(), 2532826823u);
    EXPECT_EQ(Stream.GetCurrentSeed(), static_cast<int32>(2532826823u));

    Stream.Reset();
    EXPECT_EQ(Stream.GetFraction(), 1099402.f / 8388608.f);
    EXPECT_EQ(Stream.GetFraction(), 1768000.f / 8388608.f);
    EXPECT_EQ(Stream.FRand(), 4946927.f / 8388608.f);
    EXPECT_EQ(Stream.FRand(), 4994831.f / 8388608.f);

    FRandomStream Negative(-1);
    EXPECT_EQ(Negative.GetUnsignedInt(), 711319350u);
    FRandomStream Zero;
    EXPECT_EQ(Zero.GetUnsignedInt(), 907633515u);
}

TEST(FRandomStream, HelpersAndRanges)
{
    FRandomStream Stream(42);
    // RandHelper scales and cuts off: the fractions 0.131, 0.211, 0.590 and 0.595 times 10 give 1,
    // 2, 5 and 5. RandRange(5, 9) does the same with its five values and adds 5.
    const int32 Want[] = {1, 2, 5, 5};
    for (int32 W : Want) EXPECT_EQ(Stream.RandHelper(10), W);
    Stream.Reset();
    const int32 WantRange[] = {5, 6, 7, 7};
    for (int32 W : WantRange) EXPECT_EQ(Stream.RandRange(5, 9), W);

    // No draw for an empty range.
    Stream.Reset();
    EXPECT_EQ(Stream.RandHelper(0), 0);
    EXPECT_EQ(Stream.RandHelper(-3), 0);
    EXPECT_EQ(Stream.GetCurrentSeed(), 42);
    EXPECT_EQ(Stream.RandRange(7, 7), 7);
    EXPECT_EQ(Stream.RandRange(9, 3), 9); // Max < Min: the range is empty

    Stream.Initialize(42);
    EXPECT_FLOAT_EQ(Stream.FRandRange(10.f, 20.f), 10.f + 10.f * (1099402.f / 8388608.f));
    EXPECT_EQ(Stream.GetInitialSeed(), 42);
    EXPECT_STREQ(*Stream.ToString(), "FRandomStream(InitialSeed=42, Seed=562893853)");

    // Over many draws every value of a range comes up and none outside it.
    FRandomStream Wide(7);
    // Values -2 to 3 become indexes 0 to 5, and the ASSERTs end the test before a bad index is
    // used. 6000 draws over six values average 1000 each, so a bound of 800 leaves room for
    // chance.
    int32 Counts[6] = {};
    for (int32 I = 0; I < 6000; ++I)
    {
        const int32 V = Wide.RandRange(-2, 3);
        ASSERT_GE(V, -2);
        ASSERT_LE(V, 3);
        ++Counts[V + 2];
    }
    for (int32 C : Counts) EXPECT_GT(C, 800);
}

TEST(FRandomStream, UnitVectorsAndRepeatability)
{
    FRandomStream A(1234), B(1234);
    for (int32 I = 0; I < 100; ++I)
    {
        const FVector V = A.VRand();
        EXPECT_NEAR(V.Size(), 1.0, 1e-6);
        // VRand and GetUnitVector must use up the same number of draws, or the two streams would
        // drift apart after the first pass.
        EXPECT_EQ(V, B.GetUnitVector());
    }
    const FVector Dir(0.0, 0.0, 1.0);
    for (int32 I = 0; I < 100; ++I)
    {
        const FVector V = A.VRandCone(Dir, 0.3f);
        EXPECT_NEAR(V.Size(), 1.0, 1e-6);
        EXPECT_GE(V | Dir, std::cos(0.3) - 1e-6);
    }
    FRandomStream C;
    C.GenerateNewSeed();
    EXPECT_EQ(C.GetInitialSeed(), C.GetCurrentSeed());
}

TEST(FMath, GlobalGeneratorUsesFifteenBits)
{
    FMath::RandInit(5);
    const int32 First = FMath::Rand();
    FMath::RandInit(5);
    // The largest 15-bit value gives 32767 / 32767 = 1, so this fraction includes its upper end,
    // unlike the stream's.
    EXPECT_EQ(FMath::FRand(), static_cast<float>(First & 0x7FFF) / 32767.f);
    for (int32 I = 0; I < 1000; ++I)
    {
        const float F = FMath::FRand();
        ASSERT_GE(F, 0.f);
        ASSERT_LE(F, 1.f);
        const int32 H = FMath::RandHelper(7);
        ASSERT_GE(H, 0);
        ASSERT_LE(H, 6); // FRand may be exactly 1: the helper still stays below its bound
        const int32 R = FMath::RandRange(-3, 3);
        ASSERT_GE(R, -3);
        ASSERT_LE(R, 3);
        const float FR = FMath::FRandRange(2.f, 4.f);
        ASSERT_GE(FR, 2.f);
        ASSERT_LE(FR, 4.f);
    }
    EXPECT_EQ(FMath::RandHelper(0), 0);
    EXPECT_NEAR(FMath::VRand().Size(), 1.0, 1e-9);
    // The range holds 2^32 values, one more than 32 bits can count. Any int32 is a right answer,
    // so there is no result to compare.
    const int32 Full = FMath::RandRange(INT32_MIN, INT32_MAX);
    (void)Full;
}
