/*
 * Converts between rotators, which hold pitch, yaw and roll in degrees, and quaternions, and does
 * the rotation arithmetic. A rotator turns vectors and finds its inverse by way of a quaternion;
 * Quaternion and Rotator are the two conversions, and their signs must stay in step. Rotating
 * assumes unit quaternions and does not normalise for the caller. Q and -Q stand for the same
 * rotation, so comparing and blending code has to allow for both signs.
 */
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Misc/Crc.h"

#include <cmath>

namespace
{
// +0 for -0, so that text forms never show "-0.000000" for an exact zero.
double NoNegativeZero(double V) { return V + 0.0; }
}

// FRotator

FRotator::FRotator(const FQuat& Quat) { *this = Quat.Rotator(); }

// Wraps the angle to one positive turn: 370 gives 10 and -90 gives 270.
double FRotator::ClampAxis(double Angle)
{
    Angle = FMath::Fmod(Angle, 360.0);
    if (Angle < 0.0) Angle += 360.0;
    return Angle;
}

// Wraps to above -180 and up to 180: 270 gives -90, while -180 gives 180.
double FRotator::NormalizeAxis(double Angle)
{
    Angle = ClampAxis(Angle);
    if (Angle > 180.0) Angle -= 360.0;
    return Angle;
}

// Roll plays no part, as it turns about this very direction. Yaw 90 gives +Y and pitch 90 gives
// +Z, up to rounding.
FVector FRotator::Vector() const
{
    double SP, CP, SY, CY;
    FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(FMath::Fmod(Pitch, 360.0)));
    FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(FMath::Fmod(Yaw, 360.0)));
    return FVector(CP * CY, CP * SY, SP);
}

FQuat FRotator::Quaternion() const
{
    // Roll about X, then pitch about Y (nose up for positive pitch), then yaw about Z, composed as
    // Yaw * Pitch * Roll on half angles.
    const double HalfToRadians = UE_PI / 360.0;
    // Whole turns are removed before halving, so 370 and 10 degrees give the same quaternion and
    // not one the negative of the other. Yaw 90 alone gives about (0, 0, 0.7071, 0.7071).
    double SP, CP, SY, CY, SR, CR;
    FMath::SinCos(&SP, &CP, FMath::Fmod(Pitch, 360.0) * HalfToRadians);
    FMath::SinCos(&SY, &CY, FMath::Fmod(Yaw, 360.0) * HalfToRadians);
    FMath::SinCos(&SR, &CR, FMath::Fmod(Roll, 360.0) * HalfToRadians);
    return FQuat(CR * SP * SY - SR * CP * CY, -CR * SP * CY - SR * CP * SY, CR * CP * SY - SR * SP * CY, CR * CP * CY + SR * SP * SY);
}

// Each call builds the quaternion afresh; to turn many vectors, convert once and use the FQuat.
FVector FRotator::RotateVector(const FVector& V) const { return Quaternion().RotateVector(V); }
FVector FRotator::UnrotateVector(const FVector& V) const { return Quaternion().UnrotateVector(V); }
// Negating the three angles would not do, because the inverse also has to undo them in the
// opposite order.
FRotator FRotator::GetInverse() const { return Quaternion().Inverse().Rotator(); }

FString FRotator::ToString() const { return FString::Printf("P=%f Y=%f R=%f", Pitch, Yaw, Roll); }
FString FRotator::ToCompactString() const { return FString::Printf("P=%.2f Y=%.2f R=%.2f", Pitch, Yaw, Roll); }

bool FRotator::InitFromString(const FString& Source)
{
    double V[3];
    // The keys match what ToString writes. All three must be present, or the rotator stays
    // unchanged.
    if (!TW::MathText::ReadKeyedNumber(Source.View(), "P=", V[0]) || !TW::MathText::ReadKeyedNumber(Source.View(), "Y=", V[1]) ||
        !TW::MathText::ReadKeyedNumber(Source.View(), "R=", V[2]))
        return false;
    *this = FRotator(V[0], V[1], V[2]);
    return true;
}

uint32 GetTypeHash(const FRotator& R) { return FCrc::MemCrc32(&R, sizeof(R)); }

// FQuat

FQuat::FQuat(const FRotator& R) { *this = R.Quaternion(); }

// Axis must have unit length, or the quaternion will not be a unit one. A quarter turn about Z
// gives about (0, 0, 0.7071, 0.7071).
FQuat::FQuat(const FVector& Axis, double AngleRad)
{
    double S, C;
    FMath::SinCos(&S, &C, 0.5 * AngleRad);
    X = S * Axis.X;
    Y = S * Axis.Y;
    Z = S * Axis.Z;
    W = C;
}

// Order matters: A * B turns a vector by B first and then by A.
FQuat FQuat::operator*(const FQuat& Q) const
{
    return FQuat(W * Q.X + X * Q.W + Y * Q.Z - Z * Q.Y, W * Q.Y - X * Q.Z + Y * Q.W + Z * Q.X,
                 W * Q.Z + X * Q.Y - Y * Q.X + Z * Q.W, W * Q.W - X * Q.X - Y * Q.Y - Z * Q.Z);
}

bool FQuat::Equals(const FQuat& Q, double Tolerance) const
{
    const bool bSame = FMath::Abs(X - Q.X) <= Tolerance && FMath::Abs(Y - Q.Y) <= Tolerance && FMath::Abs(Z - Q.Z) <= Tolerance &&
                       FMath::Abs(W - Q.W) <= Tolerance;
    const bool bNegated = FMath::Abs(X + Q.X) <= Tolerance && FMath::Abs(Y + Q.Y) <= Tolerance &&
                          FMath::Abs(Z + Q.Z) <= Tolerance && FMath::Abs(W + Q.W) <= Tolerance;
    return bSame || bNegated;
}

void FQuat::Normalize(double Tolerance)
{
    const double SquareSum = SizeSquared();
    // A quaternion too short to give a direction becomes Identity; so does one containing NaN,
    // because the comparison is then false.
    if (SquareSum >= Tolerance)
    {
        const double Scale = FMath::InvSqrt(SquareSum);
        X *= Scale;
        Y *= Scale;
        Z *= Scale;
        W *= Scale;
    }
    else *this = Identity;
}

FVector FQuat::RotateVector(const FVector& V) const
{
    // v' = v + 2w (q x v) + q x (2 (q x v)), q the vector part.
    const FVector Q(X, Y, Z);
    const FVector T = (Q ^ V) * 2.0;
    return V + T * W + (Q ^ T);
}

FVector FQuat::UnrotateVector(const FVector& V) const
{
    // Negating the vector part gives the conjugate, which is the inverse only for a unit
    // quaternion.
    const FVector Q(-X, -Y, -Z);
    const FVector T = (Q ^ V) * 2.0;
    return V + T * W + (Q ^ T);
}

FRotator FQuat::Rotator() const
{
    // For a unit quaternion this is half the sine of the pitch. The threshold thus means a sine of
    // 0.999999, about 89.92 degrees, and it also keeps the argument of Asin below within range.
    const double SingularityTest = Z * X - W * Y;
    const double YawY = 2.0 * (W * Z + X * Y);
    const double YawX = 1.0 - 2.0 * (Y * Y + Z * Z);
    // Beyond this the pitch is within a hair of +-90 degrees and yaw and roll are one freedom.
    constexpr double SingularityThreshold = 0.4999995;
    const double RadToDeg = 180.0 / UE_PI;
    FRotator Result;
    if (SingularityTest < -SingularityThreshold)
    {
        Result.Pitch = -90.0;
        Result.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
        // At this pole atan2(X, W) is minus half the sum of yaw and roll. Whatever yaw came out
        // above, roll takes up the remainder, so the two together still describe the right
        // rotation.
        Result.Roll = FRotator::NormalizeAxis(-Result.Yaw - 2.0 * FMath::Atan2(X, W) * RadToDeg);
    }
    else if (SingularityTest > SingularityThreshold)
    {
        Result.Pitch = 90.0;
        Result.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
        // At the upper pole atan2(X, W) is half of yaw minus roll, hence the opposite sign on Yaw.
        // NormalizeAxis is needed because the difference can pass 180.
        Result.Roll = FRotator::NormalizeAxis(Result.Yaw - 2.0 * FMath::Atan2(X, W) * RadToDeg);
    }
    else
    {
        Result.Pitch = FMath::Asin(2.0 * SingularityTest) * RadToDeg;
        Result.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
        Result.Roll = FMath::Atan2(-2.0 * (W * X + Y * Z), 1.0 - 2.0 * (X * X + Y * Y)) * RadToDeg;
    }
    Result.Pitch = NoNegativeZero(Result.Pitch);
    Result.Yaw = NoNegativeZero(Result.Yaw);
    Result.Roll = NoNegativeZero(Result.Roll);
    return Result;
}

FVector FQuat::GetRotationAxis() const
{
    // S is the sine of half the angle. Max guards against W slightly beyond 1 through rounding.
    // Near zero rotation the axis is undefined, so +X is returned.
    const double S = FMath::Sqrt(FMath::Max(1.0 - W * W, 0.0));
    if (S >= 0.0001) return FVector(X / S, Y / S, Z / S);
    return FVector(1.0, 0.0, 0.0);
}

double FQuat::AngularDistance(const FQuat& Q) const
{
    const double InnerProd = *this | Q;
    // The angle in radians. Squaring the product drops its sign, so Q and -Q are equally far away.
    // A product of 0.7071 gives an arccosine of 0, which is 90 degrees.
    return FMath::Acos(2.0 * InnerProd * InnerProd - 1.0);
}

void FQuat::EnforceShortestArcWith(const FQuat& Other)
{
    if ((*this | Other) < 0.0) *this = -*this;
}

// Expects perpendicular unit axes. Each branch computes one component from a square root and
// divides by it to get the others, so the branches pick a component well away from zero. For a
// half turn about X the trace is -1, W is 0, and the second branch gives S = 4 and X = 1.
FQuat FQuat::MakeFromAxes(const FVector& X, const FVector& Y, const FVector& Z)
{
    const double Trace = X.X + Y.Y + Z.Z;
    FQuat Q;
    if (Trace > 0.0)
    {
        const double S = 0.5 / std::sqrt(Trace + 1.0);
        Q = FQuat((Y.Z - Z.Y) * S, (Z.X - X.Z) * S, (X.Y - Y.X) * S, 0.25 / S);
    }
    else if (X.X > Y.Y && X.X > Z.Z)
    {
        const double S = 2.0 * std::sqrt(1.0 + X.X - Y.Y - Z.Z);
        Q = FQuat(0.25 * S, (Y.X + X.Y) / S, (Z.X + X.Z) / S, (Y.Z - Z.Y) / S);
    }
    else if (Y.Y > Z.Z)
    {
        const double S = 2.0 * std::sqrt(1.0 + Y.Y - X.X - Z.Z);
        Q = FQuat((Y.X + X.Y) / S, 0.25 * S, (Z.Y + Y.Z) / S, (Z.X - X.Z) / S);
    }
    else
    {
        const double S = 2.0 * std::sqrt(1.0 + Z.Z - X.X - Y.Y);
        Q = FQuat((Z.X + X.Z) / S, (Z.Y + Y.Z) / S, 0.25 * S, (X.Y - Y.X) / S);
    }
    const double Length = std::sqrt(Q.X * Q.X + Q.Y * Q.Y + Q.Z * Q.Z + Q.W * Q.W);
    // Broken axes can lead to a zero, infinite or NaN length, which all fall back to Identity.
    return Length > 0.0 && std::isfinite(Length) ? Q / Length : FQuat::Identity;
}

FQuat FQuat::FindBetweenNormals(const FVector& A, const FVector& B)
{
    const double NormAB = 1.0;
    // For unit inputs, the cross product with 1 + cosine is the wanted quaternion up to scale, so
    // no angle is computed. From +X to +Y gives (0, 0, 1, 1), normalised to (0, 0, 0.7071,
    // 0.7071). For opposite inputs the cross product vanishes and gives no axis.
    double W = NormAB + (A | B);
    FQuat Result;
    if (W >= 1e-6 * NormAB)
    {
        Result = FQuat(A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X, W);
    }
    else
    {
        // Opposite directions: turn half way round any axis at right angles to A.
        W = 0.0;
        Result = FMath::Abs(A.X) > FMath::Abs(A.Y) ? FQuat(-A.Z, 0.0, A.X, W) : FQuat(0.0, -A.Z, A.Y, W);
    }
    Result.Normalize();
    return Result;
}

FQuat FQuat::FindBetween(const FVector& A, const FVector& B)
{
    return FindBetweenNormals(A.GetSafeNormal(), B.GetSafeNormal());
}

FQuat FQuat::Slerp_NotNormalized(const FQuat& Quat1, const FQuat& Quat2, double Alpha)
{
    const double RawCosom = Quat1 | Quat2;
    const double Cosom = FMath::Abs(RawCosom);
    double Scale0, Scale1;
    // For nearly equal rotations the sine of Omega approaches zero and the division would lose
    // precision, so plain linear weights are used instead.
    if (Cosom < 0.9999)
    {
        const double Omega = FMath::Acos(Cosom);
        const double InvSin = 1.0 / FMath::Sin(Omega);
        Scale0 = FMath::Sin((1.0 - Alpha) * Omega) * InvSin;
        Scale1 = FMath::Sin(Alpha * Omega) * InvSin;
    }
    else
    {
        Scale0 = 1.0 - Alpha;
        Scale1 = Alpha;
    }
    // A negative product means Quat2 lies on the far side; flipping its weight takes the shorter
    // arc. At Alpha 1 the result may then be -Quat2.
    if (RawCosom < 0.0) Scale1 = -Scale1;
    return Quat1 * Scale0 + Quat2 * Scale1;
}

FQuat FQuat::Slerp(const FQuat& Quat1, const FQuat& Quat2, double Alpha)
{
    return Slerp_NotNormalized(Quat1, Quat2, Alpha).GetNormalized();
}

FQuat FQuat::FastLerp(const FQuat& A, const FQuat& B, double Alpha)
{
    // Bias flips B to take the shorter way. The result is not normalised: halfway between
    // rotations 90 degrees apart its length is about 0.924, so normalise it before rotating with
    // it.
    const double Bias = (A | B) >= 0.0 ? 1.0 : -1.0;
    return B * (Alpha * Bias) + A * (1.0 - Alpha);
}

FString FQuat::ToString() const { return FString::Printf("X=%.9f Y=%.9f Z=%.9f W=%.9f", X, Y, Z, W); }

bool FQuat::InitFromString(const FString& Source)
{
    double V[4];
    const char* Keys[] = {"X=", "Y=", "Z=", "W="};
    // All four keys are required and a failure leaves the quaternion unchanged. The values are
    // stored as read, without normalising.
    for (int32 I = 0; I < 4; ++I)
        if (!TW::MathText::ReadKeyedNumber(Source.View(), Keys[I], V[I])) return false;
    *this = FQuat(V[0], V[1], V[2], V[3]);
    return true;
}

uint32 GetTypeHash(const FQuat& Q) { return FCrc::MemCrc32(&Q, sizeof(Q)); }
