/*
 * Supplies the constants and static functions that the other math types build on. FMath has no
 * data members: small templates work on the number type they are given, while overload sets pick a
 * float or double version, and for some roundings the return width, from the argument type. Larger
 * operations rest on smaller ones, such as rounding on floor, float range picks on FRand and angle
 * differences on the unwind functions. Degrees and radians are both plain numbers, so the caller
 * has to keep them apart.
 */
#pragma once

#include "CoreTypes.h"

#include <bit>
#include <cmath>
#include <concepts>
#include <type_traits>

// Only declared, since Vector.h includes this header; the references and return types in the
// declarations below need no more than the names.
struct FVector;
struct FVector2D;
struct FRotator;

#define UE_PI (3.1415926535897932)
#define UE_INV_PI (0.31830988618)
#define UE_HALF_PI (1.57079632679)
#define UE_TWO_PI (6.28318530717)
#define UE_SMALL_NUMBER (1.e-8)
#define UE_KINDA_SMALL_NUMBER (1.e-4)
#define UE_BIG_NUMBER (3.4e+38f)
#define UE_EULERS_NUMBER (2.71828182845904523536)
#define UE_DOUBLE_SMALL_NUMBER (1.e-8)
#define UE_DOUBLE_KINDA_SMALL_NUMBER (1.e-4)
#define UE_DELTA (0.00001)
#define UE_THRESH_VECTOR_NORMALIZED (0.01)
#define UE_THRESH_QUAT_NORMALIZED (0.01)
#define UE_THRESH_POINTS_ARE_SAME (0.00002)
// Compared with the absolute dot product of two unit vectors. It is close to the cosine of 1
// degree, so directions up to about that far apart count as parallel.
#define UE_THRESH_NORMALS_ARE_PARALLEL (0.999845)
#define UE_THRESH_NORMALS_ARE_ORTHOGONAL (0.017455)

// The engine's older spellings.
#define PI UE_PI
#define INV_PI UE_INV_PI
#define HALF_PI UE_HALF_PI
#define TWO_PI UE_TWO_PI
#define SMALL_NUMBER UE_SMALL_NUMBER
#define KINDA_SMALL_NUMBER UE_KINDA_SMALL_NUMBER
#define BIG_NUMBER UE_BIG_NUMBER
// Macros ignore scope, so a variable or enum value called DELTA or PI in a file that includes this
// header is replaced as well.
#define DELTA UE_DELTA
#define THRESH_VECTOR_NORMALIZED UE_THRESH_VECTOR_NORMALIZED
#define THRESH_QUAT_NORMALIZED UE_THRESH_QUAT_NORMALIZED

// The engine's math functions.
struct FMath
{
    // Comparison and selection.
    template <typename T>
    static constexpr T Min(const T A, const T B) { return A < B ? A : B; }
    // Both arguments must have the same type, so Max(1, 2.0) does not compile. A NaN in A fails
    // the comparison and B is returned, as in Min.
    template <typename T>
    static constexpr T Max(const T A, const T B) { return B < A ? A : B; }
    template <typename T>
    static constexpr T Min3(const T A, const T B, const T C) { return Min(Min(A, B), C); }
    template <typename T>
    static constexpr T Max3(const T A, const T B, const T C) { return Max(Max(A, B), C); }
    // MinValue should not exceed MaxValue: with 10 and 0 as the limits, 5 gives 10 and 20 gives 0.
    // A NaN fails both comparisons and comes out as MaxValue.
    template <typename T>
    static constexpr T Clamp(const T X, const T MinValue, const T MaxValue)
    {
        return X < MinValue ? MinValue : (X < MaxValue ? X : MaxValue);
    }
    template <typename T>
    static constexpr T Abs(const T A) { return A < T(0) ? -A : A; }
    // -1, 0 or 1.
    template <typename T>
    static constexpr T Sign(const T A) { return A > T(0) ? T(1) : (A < T(0) ? T(-1) : T(0)); }
    template <typename T>
    static constexpr T Square(const T A) { return A * A; }
    template <typename T>
    static constexpr T Cube(const T A) { return A * A * A; }
    template <typename T>
    static constexpr bool IsWithin(const T& Test, const T& MinValue, const T& MaxValue) { return Test >= MinValue && Test < MaxValue; }
    template <typename T>
    static constexpr bool IsWithinInclusive(const T& Test, const T& MinValue, const T& MaxValue)
    {
        return Test >= MinValue && Test <= MaxValue;
    }

    // Interpolation.
    template <typename T, typename U>
    static constexpr T Lerp(const T& A, const T& B, const U& Alpha) { return static_cast<T>(A + Alpha * (B - A)); }
    // Weighs the two ends separately, so for finite values Alpha 0 and 1 give A and B exactly,
    // where A + (B - A) can be off by rounding when the sizes differ a lot.
    template <typename T>
    static constexpr T LerpStable(const T& A, const T& B, double Alpha) { return static_cast<T>(A * (1.0 - Alpha) + B * Alpha); }
    // 0 at A, 1 at B, smooth in between (and clamped outside).
    template <typename T>
    static constexpr T SmoothStep(T A, T B, T X)
    {
        // These two tests also guard the division: once a number passes both, A <= X < B holds, so
        // B - A is not zero. With A 0 and B 1, X 0.25 gives 0.0625 * 2.5 = 0.15625.
        if (X < A) return T(0);
        if (X >= B) return T(1);
        const T Fraction = (X - A) / (B - A);
        return Fraction * Fraction * (T(3) - T(2) * Fraction);
    }
    template <typename T>
    static T InterpEaseIn(const T& A, const T& B, float Alpha, float Exp) { return Lerp(A, B, std::pow(Alpha, Exp)); }
    // The ease-in curve turned round, fast at first for an Exp above 1: Alpha 0.5 with Exp 2 goes
    // 0.75 of the way, where InterpEaseIn goes 0.25. Alpha is not clamped and is meant to run from
    // 0 to 1.
    template <typename T>
    static T InterpEaseOut(const T& A, const T& B, float Alpha, float Exp) { return Lerp(A, B, 1.f - std::pow(1.f - Alpha, Exp)); }
    template <typename T>
    static T InterpEaseInOut(const T& A, const T& B, float Alpha, float Exp)
    {
        // Each half is a scaled ease curve and both give 0.5 at the middle, so they join without a
        // jump. With Exp 2, Alpha 0.25 gives 0.125 and Alpha 0.75 gives 0.875.
        const float Eased = Alpha < 0.5f ? 0.5f * std::pow(2.f * Alpha, Exp) : 1.f - 0.5f * std::pow(2.f * (1.f - Alpha), Exp);
        return Lerp(A, B, Eased);
    }

    // Rounding. Float arguments give int32, double arguments int64, as the engine's.
    static int32 TruncToInt32(float F) { return static_cast<int32>(F); }
    // The truncated value has to fit the result type; the language leaves the cast undefined for
    // NaN, infinity and values out of range. The same holds for the floor, ceiling and rounding
    // casts below.
    static int32 TruncToInt32(double F) { return static_cast<int32>(F); }
    static int64 TruncToInt64(double F) { return static_cast<int64>(F); }
    static int32 TruncToInt(float F) { return TruncToInt32(F); }
    static int64 TruncToInt(double F) { return TruncToInt64(F); }
    static float TruncToFloat(float F) { return std::trunc(F); }
    static double TruncToDouble(double F) { return std::trunc(F); }
    static int32 FloorToInt32(float F) { return static_cast<int32>(std::floor(F)); }
    static int32 FloorToInt32(double F) { return static_cast<int32>(std::floor(F)); }
    static int64 FloorToInt64(double F) { return static_cast<int64>(std::floor(F)); }
    static int32 FloorToInt(float F) { return FloorToInt32(F); }
    static int64 FloorToInt(double F) { return FloorToInt64(F); }
    static float FloorToFloat(float F) { return std::floor(F); }
    static double FloorToDouble(double F) { return std::floor(F); }
    static int32 CeilToInt32(float F) { return static_cast<int32>(std::ceil(F)); }
    static int32 CeilToInt32(double F) { return static_cast<int32>(std::ceil(F)); }
    static int64 CeilToInt64(double F) { return static_cast<int64>(std::ceil(F)); }
    static int32 CeilToInt(float F) { return CeilToInt32(F); }
    static int64 CeilToInt(double F) { return CeilToInt64(F); }
    static float CeilToFloat(float F) { return std::ceil(F); }
    static double CeilToDouble(double F) { return std::ceil(F); }
    // Rounds half-way values up (towards positive infinity): 2.5 -> 3, -2.5 -> -2.
    static int32 RoundToInt32(float F) { return FloorToInt32(F + 0.5f); }
    static int32 RoundToInt32(double F) { return FloorToInt32(F + 0.5); }
    static int64 RoundToInt64(double F) { return FloorToInt64(F + 0.5); }
    static int32 RoundToInt(float F) { return RoundToInt32(F); }
    static int64 RoundToInt(double F) { return RoundToInt64(F); }
    static float RoundToFloat(float F) { return std::floor(F + 0.5f); }
    static double RoundToDouble(double F) { return std::floor(F + 0.5); }
    static float RoundHalfToEven(float F) { return std::nearbyint(F); }
    static double RoundHalfToEven(double F) { return std::nearbyint(F); }
    // Ties move away from zero: 2.5 gives 3 and -2.5 gives -3, where RoundToFloat gives -2.
    static float RoundHalfFromZero(float F) { return std::round(F); }
    static double RoundHalfFromZero(double F) { return std::round(F); }
    // The part after the decimal point, with the value's sign (Fractional) or always positive (Frac).
    static float Fractional(float F) { return F - TruncToFloat(F); }
    static double Fractional(double F) { return F - TruncToDouble(F); }
    // Floor goes down for negatives, so -1.25 gives -1.25 - (-2) = 0.75, while Fractional gives
    // -0.25.
    static float Frac(float F) { return F - FloorToFloat(F); }
    static double Frac(double F) { return F - FloorToDouble(F); }
    static float Modf(float F, float* OutIntPart) { return std::modf(F, OutIntPart); }
    static double Modf(double F, double* OutIntPart) { return std::modf(F, OutIntPart); }

    // Remainder of X / Y with the sign of X; 0 when Y is (nearly) zero.
    static float Fmod(float X, float Y) { return std::fabs(Y) <= 1.e-8f ? 0.f : std::fmod(X, Y); }
    static double Fmod(double X, double Y) { return std::fabs(Y) <= 1.e-8 ? 0.0 : std::fmod(X, Y); }

    // Functions.
    template <typename T>
    static T Sqrt(T V) { return std::sqrt(V); }
    template <typename T>
    static T InvSqrt(T V) { return T(1) / std::sqrt(V); }
    template <typename T>
    static T Pow(T A, T B) { return std::pow(A, B); }
    template <typename T>
    static T Exp(T V) { return std::exp(V); }
    template <typename T>
    static T Exp2(T V) { return std::exp2(V); }
    template <typename T>
    static T Loge(T V) { return std::log(V); }
    template <typename T>
    static T LogX(T Base, T V) { return std::log(V) / std::log(Base); }
    template <typename T>
    static T Log2(T V) { return std::log2(V); }
    template <typename T>
    static T Sin(T V) { return std::sin(V); }
    template <typename T>
    static T Cos(T V) { return std::cos(V); }
    template <typename T>
    static T Tan(T V) { return std::tan(V); }
    // The argument is clamped to [-1, 1].
    template <typename T>
    static T Asin(T V) { return std::asin(V < T(-1) ? T(-1) : (V < T(1) ? V : T(1))); }
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos alone
    // would give NaN; the clamp turns that into an angle of 0.
    template <typename T>
    static T Acos(T V) { return std::acos(V < T(-1) ? T(-1) : (V < T(1) ? V : T(1))); }
    template <typename T>
    static T Atan(T V) { return std::atan(V); }
    template <typename T>
    static T Atan2(T Y, T X) { return std::atan2(Y, X); }
    template <typename T>
    static void SinCos(T* ScalarSin, T* ScalarCos, T Value)
    {
        *ScalarSin = std::sin(Value);
        *ScalarCos = std::cos(Value);
    }
    template <typename T>
    static bool IsNaN(T V) { return std::isnan(V); }
    template <typename T>
    static bool IsFinite(T V) { return std::isfinite(V); }
    template <typename T>
    static bool IsNegativeOrNegativeZero(T V) { return std::signbit(V); }

    // The tolerance is absolute. From 1 upwards neighbouring floats are more than 1e-7 apart, so
    // the default then accepts only equal values; pass a larger one for results of arithmetic.
    static bool IsNearlyEqual(float A, float B, float ErrorTolerance = 1.e-8f) { return std::fabs(A - B) <= ErrorTolerance; }
    static bool IsNearlyEqual(double A, double B, double ErrorTolerance = UE_SMALL_NUMBER) { return std::fabs(A - B) <= ErrorTolerance; }
    static bool IsNearlyZero(float V, float ErrorTolerance = 1.e-8f) { return std::fabs(V) <= ErrorTolerance; }
    static bool IsNearlyZero(double V, double ErrorTolerance = UE_SMALL_NUMBER) { return std::fabs(V) <= ErrorTolerance; }

    // Angles.
    template <typename T>
    static constexpr auto DegreesToRadians(T const& Deg) { return Deg * (static_cast<std::conditional_t<std::is_same_v<T, float>, float, double>>(UE_PI) / 180); }
    // The constant is a float for float arguments and a double for other types, so floats stay in
    // float and an integer is converted without integer division.
    template <typename T>
    static constexpr auto RadiansToDegrees(T const& Rad) { return Rad * (180 / static_cast<std::conditional_t<std::is_same_v<T, float>, float, double>>(UE_PI)); }
    // Into (-180, 180].
    static double UnwindDegrees(double A);
    // Into (-PI, PI].
    static double UnwindRadians(double A);
    // The signed shortest turn from A1 to A2, in (-180, 180].
    static double FindDeltaAngleDegrees(double A1, double A2) { return UnwindDegrees(A2 - A1); }
    // Order matters: the result is the turn that leads from A1 to A2. In the degree version, 350
    // to 10 gives -340, which unwinds to 20.
    static double FindDeltaAngleRadians(double A1, double A2) { return UnwindRadians(A2 - A1); }
    // The angle, normalized to (-180, 180], clamped into the arc from MinAngle to MaxAngle (degrees).
    static double ClampAngle(double AngleDegrees, double MinAngleDegrees, double MaxAngleDegrees);

    // Grids, ranges and powers of two.
    static double GridSnap(double Location, double Grid) { return Grid == 0.0 ? Location : std::floor((Location + 0.5 * Grid) / Grid) * Grid; }
    // Adding half a cell before the floor picks the nearest grid line, with ties going up: with
    // Grid 10, 14 gives 10, 15 gives 20 and -15 gives -10. A Grid of 0 means no snapping, which
    // avoids the division.
    static float GridSnap(float Location, float Grid) { return Grid == 0.f ? Location : std::floor((Location + 0.5f * Grid) / Grid) * Grid; }
    // Meant for a Dividend of 0 or more and a positive Divisor, with a sum that fits T: 10 by 4 is
    // 13 / 4 = 3, and 8 by 4 is 11 / 4 = 2.
    template <std::integral T>
    static constexpr T DivideAndRoundUp(T Dividend, T Divisor) { return (Dividend + Divisor - 1) / Divisor; }
    template <std::integral T>
    static constexpr T DivideAndRoundDown(T Dividend, T Divisor) { return Dividend / Divisor; }
    template <std::integral T>
    static constexpr T DivideAndRoundNearest(T Dividend, T Divisor)
    {
        return (Dividend >= 0) ? (Dividend + Divisor / 2) / Divisor : (Dividend - Divisor / 2 + 1) / Divisor;
    }
    // Value & (Value - 1) clears the lowest set bit, so a power of two leaves nothing: 8 & 7 is 0
    // but 12 & 11 is 8. The first test rules out 0 and negatives.
    template <std::integral T>
    static constexpr bool IsPowerOfTwo(T Value) { return Value > 0 && (Value & (Value - 1)) == 0; }
    static constexpr uint32 FloorLog2(uint32 Value) { return Value == 0 ? 0 : 31 - static_cast<uint32>(std::countl_zero(Value)); }
    static constexpr uint64 FloorLog2_64(uint64 Value) { return Value == 0 ? 0 : 63 - static_cast<uint64>(std::countl_zero(Value)); }
    // Taking 1 off first keeps exact powers from going one too high: 8 gives FloorLog2(7) + 1 = 3,
    // and 9 gives FloorLog2(8) + 1 = 4.
    static constexpr uint32 CeilLogTwo(uint32 Arg) { return Arg <= 1 ? 0 : FloorLog2(Arg - 1) + 1; }
    static constexpr uint64 CeilLogTwo64(uint64 Arg) { return Arg <= 1 ? 0 : FloorLog2_64(Arg - 1) + 1; }
    // The smallest power of two at least Arg (1 for 0 and 1).
    static constexpr uint32 RoundUpToPowerOfTwo(uint32 Arg) { return 1u << CeilLogTwo(Arg); }
    // Arg may be at most 2 to the 63rd, which shifts by 63; the 32-bit form likewise stops at 2 to
    // the 31st, as a shift by the full width is undefined.
    static constexpr uint64 RoundUpToPowerOfTwo64(uint64 Arg) { return uint64(1) << CeilLogTwo64(Arg); }
    static constexpr uint32 CountBits(uint64 Bits) { return static_cast<uint32>(std::popcount(Bits)); }
    static constexpr uint32 CountLeadingZeros(uint32 Value) { return static_cast<uint32>(std::countl_zero(Value)); }
    static constexpr uint32 CountTrailingZeros(uint32 Value) { return Value == 0 ? 32 : static_cast<uint32>(std::countr_zero(Value)); }
    // Where Value lies between MinValue and MaxValue (0 at Min, 1 at Max).
    template <typename T>
    static T GetRangePct(T MinValue, T MaxValue, T Value)
    {
        const T Divisor = MaxValue - MinValue;
        // An empty range has no width to divide by, so it acts as a step: 0 below MaxValue, 1 from
        // it on. Other ranges are not clamped: 25 in 10 to 20 gives 1.5.
        if (IsNearlyZero(static_cast<double>(Divisor))) return Value >= MaxValue ? T(1) : T(0);
        return (Value - MinValue) / Divisor;
    }
    // Maps Value from the input range (X to Y) to the output range.
    static double GetMappedRangeValueClamped(const FVector2D& InputRange, const FVector2D& OutputRange, double Value);
    static double GetMappedRangeValueUnclamped(const FVector2D& InputRange, const FVector2D& OutputRange, double Value);

    // Moving towards a target.
    static float FInterpTo(float Current, float Target, float DeltaTime, float InterpSpeed);
    static double FInterpTo(double Current, double Target, double DeltaTime, double InterpSpeed);
    static float FInterpConstantTo(float Current, float Target, float DeltaTime, float InterpSpeed);
    static double FInterpConstantTo(double Current, double Target, double DeltaTime, double InterpSpeed);
    static FVector VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed);
    static FVector VInterpConstantTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed);
    static FVector2D Vector2DInterpTo(const FVector2D& Current, const FVector2D& Target, float DeltaTime, float InterpSpeed);
    static FRotator RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed);
    static FRotator RInterpConstantTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed);

    // The process-wide generator of the C library: Rand() is rand(); FRand() is (rand() & 0x7FFF) / 32767.
    static int32 Rand();
    static void RandInit(int32 Seed);
    static float FRand();
    // 0 to A - 1 (0 when A <= 0).
    static int32 RandHelper(int32 A);
    static int64 RandHelper64(int64 A);
    // Min to Max, both included.
    static int32 RandRange(int32 MinValue, int32 MaxValue);
    static int64 RandRange(int64 MinValue, int64 MaxValue);
    static float RandRange(float MinValue, float MaxValue) { return FRandRange(MinValue, MaxValue); }
    static double RandRange(double MinValue, double MaxValue) { return FRandRange(MinValue, MaxValue); }
    static float FRandRange(float MinValue, float MaxValue) { return MinValue + (MaxValue - MinValue) * FRand(); }
    // FRand() takes 32768 different values, 1 included, so MaxValue can come up and a wide range
    // is coarse: 0 to 65534 moves in steps of about 2.
    static double FRandRange(double MinValue, double MaxValue) { return MinValue + (MaxValue - MinValue) * FRand(); }
    static bool RandBool() { return RandRange(0, 1) == 1; }
    // A random unit vector.
    static FVector VRand();
};
