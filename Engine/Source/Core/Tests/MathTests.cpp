/*
 * Checks the scalar math helpers, the floating-point vectors and the integer points against values
 * worked out by hand. The tests share no state: each builds its own inputs, so they can run in any
 * order. The kind of comparison is part of what is tested: EXPECT_EQ demands the exact result,
 * EXPECT_DOUBLE_EQ allows a few units in the last place, and EXPECT_NEAR or Equals allows a stated
 * or default tolerance. The text tests also feed printed values back into the parser.
 */
#include "CoreMinimal.h"
#include "Math/UnrealMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FMath, Rounding)
{
    struct FCase { double In; int64 Floor, Ceil, Round, Trunc; };
    // Halves round towards positive infinity, so 2.5 gives 3 but -2.5 gives -2, unlike std::round,
    // which gives -3. The -0.1 row tells floor (-1) from truncation (0).
    const FCase Cases[] = {
        {2.5, 2, 3, 3, 2}, {-2.5, -3, -2, -2, -2}, {1.49, 1, 2, 1, 1}, {-0.1, -1, 0, 0, 0}, {7.0, 7, 7, 7, 7},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(FMath::FloorToInt(C.In), C.Floor) << C.In;
        EXPECT_EQ(FMath::CeilToInt(C.In), C.Ceil) << C.In;
        EXPECT_EQ(FMath::RoundToInt(C.In), C.Round) << C.In;
        EXPECT_EQ(FMath::TruncToInt(C.In), C.Trunc) << C.In;
        // The cast changes 1.49 and -0.1 slightly, but not across an integer, so the float
        // overload must give the same floor.
        EXPECT_EQ(FMath::FloorToInt(static_cast<float>(C.In)), C.Floor) << C.In;
    }
    // The result width follows the argument: float gives int32 and double gives int64. Callers
    // that store the result depend on this, so a change breaks the build.
    static_assert(std::is_same_v<decltype(FMath::FloorToInt(1.0f)), int32>);
    static_assert(std::is_same_v<decltype(FMath::FloorToInt(1.0)), int64>);
    // Frac measures from the floor, -1.25 - (-2) = 0.75, while Fractional measures from the
    // truncated value, -1.25 - (-1) = -0.25.
    EXPECT_DOUBLE_EQ(FMath::Frac(-1.25), 0.75);
    EXPECT_DOUBLE_EQ(FMath::Fractional(-1.25), -0.25);
    EXPECT_DOUBLE_EQ(FMath::Fmod(7.5, 2.0), 1.5);
    // The remainder keeps the sign of the dividend: -7.5 = -3 * 2 - 1.5.
    EXPECT_DOUBLE_EQ(FMath::Fmod(-7.5, 2.0), -1.5);
    EXPECT_DOUBLE_EQ(FMath::Fmod(3.0, 0.0), 0.0); // no division by zero
}

TEST(FMath, SelectionAndComparison)
{
    EXPECT_EQ(FMath::Clamp(5, 0, 3), 3);
    EXPECT_EQ(FMath::Clamp(-1, 0, 3), 0);
    EXPECT_EQ(FMath::Max3(1, 9, 4), 9);
    EXPECT_EQ(FMath::Min3(1.5, -2.0, 4.0), -2.0);
    EXPECT_EQ(FMath::Sign(-3.5), -1.0);
    EXPECT_EQ(FMath::Sign(0), 0);
    EXPECT_EQ(FMath::Abs(-4), 4);
    EXPECT_DOUBLE_EQ(FMath::Lerp(10.0, 20.0, 0.25), 12.5);
    EXPECT_TRUE(FMath::IsNearlyEqual(1.0, 1.0 + 1e-9));
    EXPECT_FALSE(FMath::IsNearlyEqual(1.0, 1.001));
    EXPECT_TRUE(FMath::IsNearlyEqual(1.0, 1.001, 0.01));
    EXPECT_TRUE(FMath::IsNearlyZero(1e-9));
    EXPECT_FALSE(FMath::IsNearlyZero(1e-3f));
    // The range is half-open: the lower bound 3 is inside, the upper bound 4 is not. The Inclusive
    // form accepts both.
    EXPECT_TRUE(FMath::IsWithin(3, 3, 4));
    EXPECT_FALSE(FMath::IsWithin(4, 3, 4));
    EXPECT_TRUE(FMath::IsWithinInclusive(4, 3, 4));
    EXPECT_DOUBLE_EQ(FMath::SmoothStep(0.0, 1.0, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(FMath::GetRangePct(10.0, 20.0, 15.0), 0.5);
    // An empty range has no width to divide by; a value above it counts as past the end and gives
    // 1.
    EXPECT_DOUBLE_EQ(FMath::GetRangePct(5.0, 5.0, 6.0), 1.0);
    // 15 lies 1.5 ranges into 0..10. Clamping cuts that to 1 and gives 200; without it the result
    // is 100 + 1.5 * 100 = 250.
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(FVector2D(0, 10), FVector2D(100, 200), 15.0), 200.0);
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueUnclamped(FVector2D(0, 10), FVector2D(100, 200), 15.0), 250.0);
    EXPECT_EQ(FMath::Asin(2.0), FMath::Asin(1.0)); // out-of-range input is clamped, not NaN
}

TEST(FMath, IntegersAndPowersOfTwo)
{
    EXPECT_EQ(FMath::DivideAndRoundUp(10, 3), 4);
    EXPECT_EQ(FMath::DivideAndRoundUp(9, 3), 3);
    EXPECT_EQ(FMath::DivideAndRoundDown(10, 3), 3);
    EXPECT_EQ(FMath::DivideAndRoundNearest(10, 4), 3);
    EXPECT_TRUE(FMath::IsPowerOfTwo(64));
    // Zero needs its own check, because the common test X & (X - 1) == 0 would accept it.
    EXPECT_FALSE(FMath::IsPowerOfTwo(0));
    EXPECT_FALSE(FMath::IsPowerOfTwo(96));
    // Zero rounds up to 1, the smallest power, and exact powers stay as they are.
    EXPECT_EQ(FMath::RoundUpToPowerOfTwo(0), 1u);
    EXPECT_EQ(FMath::RoundUpToPowerOfTwo(1), 1u);
    EXPECT_EQ(FMath::RoundUpToPowerOfTwo(33), 64u);
    EXPECT_EQ(FMath::RoundUpToPowerOfTwo(64), 64u);
    // Shift binds tighter than |, so the input is 2^40 + 1: too large for 32 bits and just past a
    // power.
    EXPECT_EQ(FMath::RoundUpToPowerOfTwo64(uint64(1) << 40 | 1), uint64(1) << 41);
    // 1000 lies between 2^9 = 512 and 2^10 = 1024, which gives the floor 9 and the ceiling 10.
    EXPECT_EQ(FMath::FloorLog2(1000), 9u);
    EXPECT_EQ(FMath::CeilLogTwo(1000), 10u);
    EXPECT_EQ(FMath::CountBits(0xF0F0), 8u);
    EXPECT_DOUBLE_EQ(FMath::GridSnap(17.0, 10.0), 20.0);
    // -14 is 1.4 cells below zero and snaps to the nearest line, -10. A grid of zero returns the
    // input unchanged.
    EXPECT_DOUBLE_EQ(FMath::GridSnap(-14.0, 10.0), -10.0);
    EXPECT_DOUBLE_EQ(FMath::GridSnap(17.0, 0.0), 17.0);
}

TEST(FMath, AnglesTakeTheShortWay)
{
    EXPECT_NEAR(FMath::DegreesToRadians(180.0), UE_PI, 1e-12);
    EXPECT_NEAR(FMath::RadiansToDegrees(UE_HALF_PI), 90.0, 1e-9);
    struct FCase { double From, To, Want; };
    // The result is the signed short turn. From 350 to 10 the raw difference is -340, and adding
    // 360 gives 20. Exactly half a turn stays +180, and inputs several turns out, such as -720,
    // are unwound too.
    const FCase Cases[] = {{10, 20, 10}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {350, -350, 20}, {-720, 90, 90}, {45, 45, 0}};
    for (const FCase& C : Cases) EXPECT_NEAR(FMath::FindDeltaAngleDegrees(C.From, C.To), C.Want, 1e-9) << C.From << " " << C.To;
    EXPECT_NEAR(FMath::UnwindDegrees(540.0), 180.0, 1e-12);
    EXPECT_NEAR(FMath::UnwindDegrees(-190.0), 170.0, 1e-12);
    EXPECT_NEAR(FMath::UnwindRadians(3 * UE_PI), UE_PI, 1e-9);
    EXPECT_NEAR(FMath::ClampAngle(100.0, -45.0, 45.0), 45.0, 1e-9);
    EXPECT_NEAR(FMath::ClampAngle(-100.0, -45.0, 45.0), -45.0, 1e-9);
    // The angle is unwound before it is clamped: 350 becomes -10, which is inside the range.
    // Clamping the raw value would give 45.
    EXPECT_NEAR(FMath::ClampAngle(350.0, -45.0, 45.0), -10.0, 1e-9);
}

TEST(FMath, InterpolationTowardsATarget)
{
    // The step is a share of the remaining distance, delta time * speed: 0.1 * 5 = 0.5 of 10.
    EXPECT_DOUBLE_EQ(FMath::FInterpTo(0.0, 10.0, 0.1, 5.0), 5.0);
    EXPECT_DOUBLE_EQ(FMath::FInterpTo(0.0, 10.0, 1.0, 5.0), 10.0); // the step never overshoots
    EXPECT_DOUBLE_EQ(FMath::FInterpTo(0.0, 10.0, 0.1, 0.0), 10.0); // no speed jumps to the target
    // Here the speed is in units per second, so the step is 0.5 * 4 = 2 whatever the distance.
    // From 9 only 1 is left, so the result stops at 10.
    EXPECT_DOUBLE_EQ(FMath::FInterpConstantTo(0.0, 10.0, 0.5, 4.0), 2.0);
    EXPECT_DOUBLE_EQ(FMath::FInterpConstantTo(9.0, 10.0, 0.5, 4.0), 10.0);
    EXPECT_TRUE(FMath::VInterpTo(FVector(0, 0, 0), FVector(10, 0, 0), 0.1f, 5.f).Equals(FVector(5, 0, 0)));
    EXPECT_TRUE(FMath::VInterpConstantTo(FVector(0, 0, 0), FVector(10, 0, 0), 0.5f, 4.f).Equals(FVector(2, 0, 0)));
    // Yaw goes from 170 to -170 through 180. Interpolating the raw numbers would pass through 0
    // instead.
    const FRotator R = FMath::RInterpTo(FRotator(0, 170, 0), FRotator(0, -170, 0), 0.1f, 5.f);
    EXPECT_TRUE(R.Equals(FRotator(0, 180, 0), 1e-4)) << *R.ToString(); // half of the short 20-degree turn
    // No elapsed time returns the current value exactly, whereas no speed returns the target.
    EXPECT_EQ(FMath::RInterpTo(FRotator(1, 2, 3), FRotator(4, 5, 6), 0.f, 5.f), FRotator(1, 2, 3));
}

TEST(FVector, ArithmeticAndProducts)
{
    const FVector A(1, 2, 3), B(4, -5, 6);
    EXPECT_EQ(A + B, FVector(5, -3, 9));
    EXPECT_EQ(A - B, FVector(-3, 7, -3));
    EXPECT_EQ(A * 2.0, FVector(2, 4, 6));
    EXPECT_EQ(2.0 * A, FVector(2, 4, 6));
    EXPECT_EQ(A * B, FVector(4, -10, 18));
    EXPECT_EQ(-A, FVector(-1, -2, -3));
    // Operator | is the dot product, 4 - 10 + 18 = 12, and ^ below is the cross product. Both bind
    // looser than + and ==, so mixed expressions need parentheses.
    EXPECT_DOUBLE_EQ(A | B, 12.0);
    EXPECT_DOUBLE_EQ(FVector::DotProduct(A, B), 12.0);
    EXPECT_EQ(A ^ B, FVector(27, 6, -13));
    // Pins the axis convention; swapping the operands would flip the sign and give the down
    // direction.
    EXPECT_EQ(FVector::CrossProduct(FVector::ForwardVector, FVector::RightVector), FVector::UpVector);
    EXPECT_DOUBLE_EQ(FVector(3, 4, 12).Size(), 13.0);
    EXPECT_DOUBLE_EQ(FVector(3, 4, 12).SizeSquared(), 169.0);
    EXPECT_DOUBLE_EQ(FVector(3, 4, 12).Size2D(), 5.0);
    EXPECT_DOUBLE_EQ(FVector::Dist(A, B), std::sqrt(9.0 + 49.0 + 9.0));
    EXPECT_DOUBLE_EQ(FVector::DistSquared(A, B), 67.0);
    EXPECT_DOUBLE_EQ(FVector::Dist2D(A, B), std::sqrt(58.0));
    EXPECT_TRUE(A.Equals(FVector(1.00001, 2, 3)));
    EXPECT_FALSE(A.Equals(FVector(1.001, 2, 3)));
    EXPECT_TRUE(A.Equals(FVector(1.001, 2, 3), 0.01));
    EXPECT_EQ(A.GetMax(), 3.0);
    EXPECT_EQ(B.GetAbsMax(), 6.0);
    EXPECT_EQ(A.ComponentMin(B), FVector(1, -5, 3));
    EXPECT_EQ(FVector::OneVector, FVector(1.0));
    EXPECT_EQ(FVector::ZeroVector, FVector());
}

TEST(FVector, NormalsAndClamping)
{
    EXPECT_TRUE(FVector(0, 3, 4).GetSafeNormal().Equals(FVector(0, 0.6, 0.8)));
    // A vector too short to divide by its length gives the zero vector, or the fallback passed as
    // second argument.
    EXPECT_EQ(FVector(0, 0, 1e-5).GetSafeNormal(), FVector::ZeroVector);
    EXPECT_EQ(FVector::ZeroVector.GetSafeNormal(UE_SMALL_NUMBER, FVector::UpVector), FVector::UpVector);
    EXPECT_TRUE(FVector(3, 4, 9).GetSafeNormal2D().Equals(FVector(0.6, 0.8, 0)));
    FVector V(10, 0, 0);
    EXPECT_TRUE(V.Normalize());
    EXPECT_EQ(V, FVector(1, 0, 0));
    FVector Tiny(1e-6, 0, 0);
    // In contrast to GetSafeNormal, a failed Normalize leaves the vector as it was, so callers
    // must look at the returned bool.
    EXPECT_FALSE(Tiny.Normalize());
    EXPECT_EQ(Tiny, FVector(1e-6, 0, 0));
    EXPECT_TRUE(FVector(0.6, 0.8, 0).IsNormalized());
    EXPECT_TRUE(FVector(1e-5, 0, 0).IsNearlyZero());
    EXPECT_FALSE(FVector(1e-5, 0, 0).IsZero());
    // The length 50 is scaled by 0.1 to reach 5. A vector already within the limit comes back
    // exactly, and GetClampedToSize also lengthens: 5 becomes the minimum 10.
    EXPECT_TRUE(FVector(30, 40, 0).GetClampedToMaxSize(5).Equals(FVector(3, 4, 0)));
    EXPECT_EQ(FVector(3, 4, 0).GetClampedToMaxSize(10), FVector(3, 4, 0));
    EXPECT_TRUE(FVector(3, 4, 0).GetClampedToSize(10, 20).Equals(FVector(6, 8, 0)));
    EXPECT_TRUE(FVector(1, 0, 0).RotateAngleAxis(90, FVector::UpVector).Equals(FVector(0, 1, 0)));
    // The target need not have unit length: 20 / 100 * (10, 0, 0) = (2, 0, 0).
    EXPECT_TRUE(FVector(2, 3, 0).ProjectOnTo(FVector(10, 0, 0)).Equals(FVector(2, 0, 0)));
    EXPECT_TRUE(FVector(1, -1, 0).MirrorByVector(FVector(0, 1, 0)).Equals(FVector(1, 1, 0)));
    EXPECT_NEAR(FVector(0, -1, 0).HeadingAngle(), -UE_HALF_PI, 1e-9);
    EXPECT_TRUE(FVector(1, 0, 0).ContainsNaN() == false);
    EXPECT_TRUE(FVector(std::nan(""), 0, 0).ContainsNaN());
}

TEST(FVector, TextForms)
{
    EXPECT_STREQ(*FVector(1, -2.5, 1000.125).ToString(), "X=1.000 Y=-2.500 Z=1000.125");
    FVector V;
    EXPECT_TRUE(V.InitFromString("X=1.5 Y=-2 Z=3e2"));
    EXPECT_EQ(V, FVector(1.5, -2, 300));
    // Fields are found by their key, so order, commas and brackets do not matter.
    EXPECT_TRUE(V.InitFromString("(Z=3,X=1,Y=2)"));
    EXPECT_EQ(V, FVector(1, 2, 3));
    // ToString prints three decimals, so this round trip is exact only for values that fit in
    // them.
    EXPECT_TRUE(V.InitFromString(FVector(0.25, 8, -1).ToString()));
    EXPECT_EQ(V, FVector(0.25, 8, -1));
    // In turn: a missing field, no text, a value that is no number, and a key that is only the
    // tail of a longer word.
    const char* Bad[] = {"X=1 Y=2", "", "X=a Y=2 Z=3", "AX=1 Y=2 Z=3"};
    for (const char* Text : Bad)
    {
        // A failed parse must write nothing, even when X and Y were read before Z turned out to be
        // missing.
        FVector Keep(7, 7, 7);
        EXPECT_FALSE(Keep.InitFromString(Text)) << Text;
        EXPECT_EQ(Keep, FVector(7, 7, 7)) << Text;
    }
    EXPECT_TRUE(V.InitFromCompactString(" 1, 2 ,3"));
    EXPECT_EQ(V, FVector(1, 2, 3));
    EXPECT_FALSE(V.InitFromCompactString("1,2"));
    EXPECT_EQ(GetTypeHash(FVector(1, 2, 3)), GetTypeHash(FVector(1, 2, 3)));
    // Equal vectors must hash alike for hashed containers to work. Different hashes are not
    // guaranteed in general, only expected for this pair.
    EXPECT_NE(GetTypeHash(FVector(1, 2, 3)), GetTypeHash(FVector(1, 2, 4)));
}

TEST(FVector2D, Basics)
{
    const FVector2D A(3, 4);
    EXPECT_DOUBLE_EQ(A.Size(), 5.0);
    EXPECT_DOUBLE_EQ(A | FVector2D(1, 1), 7.0);
    // The 2D cross product is a single number, 3 * 0 - 4 * 1 = -4.
    EXPECT_DOUBLE_EQ(A ^ FVector2D(1, 0), -4.0);
    EXPECT_TRUE(A.GetSafeNormal().Equals(FVector2D(0.6, 0.8)));
    EXPECT_TRUE(FVector2D(1, 0).GetRotated(90).Equals(FVector2D(0, 1)));
    EXPECT_DOUBLE_EQ(FVector2D::Distance(FVector2D(0, 0), A), 5.0);
    EXPECT_STREQ(*A.ToString(), "X=3.000 Y=4.000");
    FVector2D B;
    EXPECT_TRUE(B.InitFromString("X=1 Y=2"));
    EXPECT_EQ(B, FVector2D(1, 2));
    EXPECT_EQ(FVector2D(FIntPoint(2, 3)), FVector2D(2, 3));
    EXPECT_EQ(FVector(FVector2D(1, 2), 3), FVector(1, 2, 3));
}

TEST(FVector4, Basics)
{
    const FVector4 A(1, 2, 3, 4);
    EXPECT_DOUBLE_EQ(Dot4(A, A), 30.0);
    EXPECT_DOUBLE_EQ(Dot3(A, A), 14.0);
    // A vector widened to four components gets W = 1.
    EXPECT_EQ(FVector4(FVector(1, 2, 3)).W, 1.0);
    EXPECT_STREQ(*A.ToString(), "X=1.000 Y=2.000 Z=3.000 W=4.000");
    FVector4 B;
    EXPECT_TRUE(B.InitFromString(A.ToString()));
    EXPECT_EQ(B, A);
}

TEST(FIntPoint, AndFIntVector)
{
    EXPECT_EQ(FIntPoint(1, 2) + FIntPoint(3, 4), FIntPoint(4, 6));
    EXPECT_EQ(FIntPoint(1, 2) * 3, FIntPoint(3, 6));
    EXPECT_EQ(FIntPoint(7, 9) / 2, FIntPoint(3, 4));
    EXPECT_EQ(FIntPoint::DivideAndRoundUp(FIntPoint(7, 9), 2), FIntPoint(4, 5));
    EXPECT_EQ(FIntPoint(3, 4).Size(), 5);
    EXPECT_EQ(FIntPoint::NoneValue, FIntPoint(-1, -1));
    EXPECT_STREQ(*FIntPoint(-3, 5).ToString(), "X=-3 Y=5");
    // The hash must depend on the order of the coordinates, or mirrored points would collide.
    EXPECT_NE(GetTypeHash(FIntPoint(1, 2)), GetTypeHash(FIntPoint(2, 1)));
    FIntPoint P;
    EXPECT_TRUE(P.InitFromString("X=-3 Y=5"));
    EXPECT_EQ(P, FIntPoint(-3, 5));
    // A fraction is refused by the integer parser, not cut down to 1.
    EXPECT_FALSE(P.InitFromString("X=1.5 Y=2"));

    EXPECT_EQ(FIntVector(1, 2, 3) - FIntVector(1, 1, 1), FIntVector(0, 1, 2));
    EXPECT_EQ(FIntVector(1, 2, 3) * 2, FIntVector(2, 4, 6));
    // Conversion truncates towards zero, so -1.9 becomes -1, not the floor -2.
    EXPECT_EQ(FIntVector(FVector(1.9, -1.9, 0.5)), FIntVector(1, -1, 0));
    EXPECT_STREQ(*FIntVector(1, -2, 3).ToString(), "X=1 Y=-2 Z=3");
    EXPECT_NE(GetTypeHash(FIntVector(1, 2, 3)), GetTypeHash(FIntVector(3, 2, 1)));
    FIntVector V;
    EXPECT_TRUE(V.InitFromString("X=1 Y=-2 Z=3"));
    EXPECT_EQ(V, FIntVector(1, -2, 3));
    EXPECT_EQ(FVector(FIntVector(1, 2, 3)), FVector(1, 2, 3));
}
