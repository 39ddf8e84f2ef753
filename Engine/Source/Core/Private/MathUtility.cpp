/*
 * Provides angle wrapping, range mapping, per-frame interpolation, random numbers and the number
 * parsing used for math types. The random functions all draw on Rand, so they share the global
 * std::rand state that RandInit seeds, and each call advances it. Both text readers rely on
 * ReadNumber, which moves a position through the string only when it finds a number.
 */
#include "Math/UnrealMathUtility.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Misc/CString.h"

#include <cstdlib>
#include <string>

// Wraps into (-180, 180]: 270 becomes -90, and -180 becomes 180. Infinity and NaN are returned as
// they are, since fmod of infinity would turn it into NaN.
double FMath::UnwindDegrees(double A)
{
    if (!std::isfinite(A)) return A;
    A = std::fmod(A, 360.0);
    if (A > 180.0) A -= 360.0;
    else if (A <= -180.0) A += 360.0;
    return A;
}

double FMath::UnwindRadians(double A)
{
    if (!std::isfinite(A)) return A;
    A = std::fmod(A, 2.0 * UE_PI);
    if (A > UE_PI) A -= 2.0 * UE_PI;
    else if (A <= -UE_PI) A += 2.0 * UE_PI;
    return A;
}

// The allowed range runs upward from Min to Max and may cross 0. It is handled as a centre and a
// half width: for 350 to 10 the half width is 10 and the centre 0, so an angle of 30 lies 30 from
// the centre and comes back as 10.
double FMath::ClampAngle(double AngleDegrees, double MinAngleDegrees, double MaxAngleDegrees)
{
    const double MaxDelta = FRotator::ClampAxis(MaxAngleDegrees - MinAngleDegrees) * 0.5;
    const double RangeCenter = FRotator::ClampAxis(MinAngleDegrees + MaxDelta);
    const double DeltaFromCenter = FRotator::NormalizeAxis(AngleDegrees - RangeCenter);
    if (DeltaFromCenter > MaxDelta) return FRotator::NormalizeAxis(RangeCenter + MaxDelta);
    if (DeltaFromCenter < -MaxDelta) return FRotator::NormalizeAxis(RangeCenter - MaxDelta);
    return FRotator::NormalizeAxis(AngleDegrees);
}

double FMath::GetMappedRangeValueClamped(const FVector2D& InputRange, const FVector2D& OutputRange, double Value)
{
    // Clamping the fraction keeps the result inside OutputRange. With input 0 to 10 and output 100
    // to 200, the value 15 gives 1.5, cut to 1, so 200; the unclamped version returns 250.
    const double Pct = Clamp(GetRangePct(InputRange.X, InputRange.Y, Value), 0.0, 1.0);
    return Lerp(OutputRange.X, OutputRange.Y, Pct);
}

double FMath::GetMappedRangeValueUnclamped(const FVector2D& InputRange, const FVector2D& OutputRange, double Value)
{
    return Lerp(OutputRange.X, OutputRange.Y, GetRangePct(InputRange.X, InputRange.Y, Value));
}

namespace
{
template <typename T>
T InterpTo(T Current, T Target, T DeltaTime, T InterpSpeed)
{
    // A speed of zero or less means jump straight to the target, not stand still.
    if (InterpSpeed <= T(0)) return Target;
    const T Dist = Target - Current;
    if (Dist * Dist < T(UE_SMALL_NUMBER)) return Target;
    // Covers a share of the remaining distance, so movement slows near the target: from 0 to 10
    // with DeltaTime 0.1 and speed 5, the steps reach 5, then 7.5. The upper clamp of 1 stops a
    // long frame from overshooting.
    return Current + Dist * FMath::Clamp(DeltaTime * InterpSpeed, T(0), T(1));
}

template <typename T>
T InterpConstantTo(T Current, T Target, T DeltaTime, T InterpSpeed)
{
    const T Dist = Target - Current;
    if (Dist * Dist < T(UE_SMALL_NUMBER)) return Target;
    // Moves by a fixed amount per unit of time: at speed 4 and DeltaTime 0.5 each call advances by
    // at most 2. Unlike InterpTo, a speed of 0 gives a zero step and holds Current, unless the
    // target is already within the tolerance.
    const T Step = InterpSpeed * DeltaTime;
    return Current + FMath::Clamp(Dist, -Step, Step);
}
}

float FMath::FInterpTo(float Current, float Target, float DeltaTime, float InterpSpeed) { return InterpTo(Current, Target, DeltaTime, InterpSpeed); }
double FMath::FInterpTo(double Current, double Target, double DeltaTime, double InterpSpeed) { return InterpTo(Current, Target, DeltaTime, InterpSpeed); }
float FMath::FInterpConstantTo(float Current, float Target, float DeltaTime, float InterpSpeed)
{
    return InterpConstantTo(Current, Target, DeltaTime, InterpSpeed);
}
double FMath::FInterpConstantTo(double Current, double Target, double DeltaTime, double InterpSpeed)
{
    return InterpConstantTo(Current, Target, DeltaTime, InterpSpeed);
}

FVector FMath::VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed)
{
    if (InterpSpeed <= 0.f) return Target;
    const FVector Dist = Target - Current;
    if (Dist.SizeSquared() < UE_KINDA_SMALL_NUMBER) return Target;
    return Current + Dist * Clamp(static_cast<double>(DeltaTime) * InterpSpeed, 0.0, 1.0);
}

FVector FMath::VInterpConstantTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed)
{
    const FVector Delta = Target - Current;
    const double DeltaM = Delta.Size();
    const double MaxStep = static_cast<double>(InterpSpeed) * DeltaTime;
    if (DeltaM > MaxStep)
    {
        // The direction is scaled as a whole, so the path stays straight. DeltaM exceeds a
        // positive MaxStep here, so the division cannot be by zero.
        if (MaxStep > 0.0) return Current + Delta / DeltaM * MaxStep;
        return Current;
    }
    return Target;
}

FVector2D FMath::Vector2DInterpTo(const FVector2D& Current, const FVector2D& Target, float DeltaTime, float InterpSpeed)
{
    if (InterpSpeed <= 0.f) return Target;
    const FVector2D Dist = Target - Current;
    if (Dist.SizeSquared() < UE_KINDA_SMALL_NUMBER) return Target;
    return Current + Dist * Clamp(static_cast<double>(DeltaTime) * InterpSpeed, 0.0, 1.0);
}

FRotator FMath::RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed)
{
    // Tested before the speed, so a frame with no elapsed time holds Current even when the speed
    // would otherwise snap to Target.
    if (DeltaTime == 0.f || Current == Target) return Current;
    if (InterpSpeed <= 0.f) return Target;
    // Normalizing the difference picks the short way round: from yaw 170 to -170 the raw -340
    // becomes 20.
    const FRotator Delta = (Target - Current).GetNormalized();
    if (Delta.IsNearlyZero()) return Target;
    const FRotator Move = Delta * Clamp(static_cast<double>(DeltaTime) * InterpSpeed, 0.0, 1.0);
    return (Current + Move).GetNormalized();
}

FRotator FMath::RInterpConstantTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed)
{
    if (DeltaTime == 0.f || Current == Target) return Current;
    if (InterpSpeed <= 0.f) return Target;
    const double Step = static_cast<double>(InterpSpeed) * DeltaTime;
    const FRotator Delta = (Target - Current).GetNormalized();
    FRotator Result = Current;
    // Each axis is limited on its own, so axes with smaller differences arrive earlier. With a
    // step of 10, a pitch change of 10 ends after one call while a yaw change of 90 needs nine.
    Result.Pitch += Clamp(Delta.Pitch, -Step, Step);
    Result.Yaw += Clamp(Delta.Yaw, -Step, Step);
    Result.Roll += Clamp(Delta.Roll, -Step, Step);
    return Result.GetNormalized();
}

int32 FMath::Rand() { return std::rand(); }
void FMath::RandInit(int32 Seed) { std::srand(static_cast<unsigned>(Seed)); }
// Keeps the low 15 bits, so the result lies between 0 and 1 with both ends possible.
float FMath::FRand() { return static_cast<float>(Rand() & 0x7FFF) / 32767.0f; }

// FRand can return exactly 1, which would give A itself; Min brings that back to A - 1. Zero or
// negative A gives 0.
int32 FMath::RandHelper(int32 A) { return A > 0 ? Min(TruncToInt(FRand() * static_cast<float>(A)), A - 1) : 0; }

int64 FMath::RandHelper64(int64 A)
{
    return A > 0 ? Min<int64>(TruncToInt(static_cast<double>(FRand()) * static_cast<double>(A)), A - 1) : 0;
}

int32 FMath::RandRange(int32 MinValue, int32 MaxValue)
{
    // Both ends are included, hence the + 1. The count is taken in 64 bits because the full int32
    // span holds 2^32 values, which an int32 cannot represent.
    const int64 Range = static_cast<int64>(MaxValue) - MinValue + 1;
    if (Range <= INT32_MAX) return MinValue + RandHelper(static_cast<int32>(Range));
    return static_cast<int32>(MinValue + RandHelper64(Range));
}

int64 FMath::RandRange(int64 MinValue, int64 MaxValue) { return MinValue + RandHelper64(MaxValue - MinValue + 1); }

FVector FMath::VRand()
{
    FVector Result;
    double LengthSquared = 0.0;
    // Picks points in a cube and rejects those outside the unit sphere; scaling the corners inward
    // instead would favour diagonal directions. Points very near the centre are rejected too,
    // because their length is too small to divide by reliably.
    do
    {
        Result.X = FRand() * 2.0 - 1.0;
        Result.Y = FRand() * 2.0 - 1.0;
        Result.Z = FRand() * 2.0 - 1.0;
        LengthSquared = Result.SizeSquared();
    } while (LengthSquared > 1.0 || LengthSquared < UE_KINDA_SMALL_NUMBER);
    return Result * (1.0 / FMath::Sqrt(LengthSquared));
}

namespace TW::MathText
{
namespace
{
// A decimal number (sign, digits, point, exponent) at P; advances P past it.
bool ReadNumber(std::string_view S, size_t& P, double& Out)
{
    const size_t Start = P;
    if (P < S.size() && (S[P] == '+' || S[P] == '-')) ++P;
    bool bDigits = false;
    while (P < S.size() && FChar::IsDigit(S[P])) { ++P; bDigits = true; }
    if (P < S.size() && S[P] == '.')
    {
        ++P;
        while (P < S.size() && FChar::IsDigit(S[P])) { ++P; bDigits = true; }
    }
    // A sign or point alone is no number, so "-." fails and P goes back to where it began.
    if (!bDigits)
    {
        P = Start;
        return false;
    }
    if (P < S.size() && (S[P] == 'e' || S[P] == 'E'))
    {
        // The exponent is taken only if digits follow it. In "2e" the value is 2 and P stops at
        // the 'e'.
        size_t E = P + 1;
        if (E < S.size() && (S[E] == '+' || S[E] == '-')) ++E;
        if (E < S.size() && FChar::IsDigit(S[E]))
        {
            while (E < S.size() && FChar::IsDigit(S[E])) ++E;
            P = E;
        }
    }
    // strtod needs a terminated string, which a string_view does not guarantee, hence the copy.
    Out = std::strtod(std::string(S.substr(Start, P - Start)).c_str(), nullptr);
    return true;
}
}

bool ReadKeyedNumber(std::string_view Source, std::string_view Key, double& Out)
{
    for (size_t I = 0; I + Key.size() <= Source.size(); ++I)
    {
        // The key must start a word: "X=" is not matched inside "MaxX=3".
        if (I > 0 && (FChar::IsAlnum(Source[I - 1]) || Source[I - 1] == '_')) continue;
        if (FCString::Strnicmp(Source.data() + I, Key.data(), Key.size()) != 0) continue;
        size_t P = I + Key.size();
        while (P < Source.size() && Source[P] == ' ') ++P;
        double Value = 0.0;
        // If no number follows the key, the search goes on to later matches. Out is written only
        // on success.
        if (ReadNumber(Source, P, Value))
        {
            Out = Value;
            return true;
        }
    }
    return false;
}

bool ReadNumberList(std::string_view Source, char Separator, double* Out, int32 Count)
{
    size_t P = 0;
    for (int32 I = 0; I < Count; ++I)
    {
        while (P < Source.size() && FChar::IsWhitespace(Source[P])) ++P;
        // Values read before a failure stay in Out, so callers should parse into a temporary
        // array.
        if (!ReadNumber(Source, P, Out[I])) return false;
        while (P < Source.size() && FChar::IsWhitespace(Source[P])) ++P;
        if (I + 1 < Count)
        {
            if (P >= Source.size() || Source[P] != Separator) return false;
            ++P;
        }
    }
    // Trailing text is an error: "1,2,3,4" fails with Count 3 because P stops at the last comma.
    return P == Source.size();
}
}
