/*
 * Implements normalization, clamping, rotation, hashing and text conversion for the float and
 * integer vector types. The InitFromString methods look up each component by key through
 * TW::MathText and gather the values in a local array. Components are assigned only after every
 * required one has parsed, so a failed call leaves the object as it was. The integer types add a
 * check through ReadInt.
 */
#include "Math/IntPoint.h"
#include "Math/IntVector.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Math/Vector4.h"
#include "Misc/Crc.h"

FVector::FVector(const FVector2D& V, double InZ) : X(V.X), Y(V.Y), Z(InZ) {}

FVector::FVector(const FIntVector& V) : X(V.X), Y(V.Y), Z(V.Z) {}

FVector FVector::Reciprocal() const
{
    // A zero component becomes a very large finite number rather than infinity. FTransform's scale
    // reciprocal differs here and uses 0.
    auto Inv = [](double C) { return C != 0.0 ? 1.0 / C : static_cast<double>(UE_BIG_NUMBER); };
    return FVector(Inv(X), Inv(Y), Inv(Z));
}

bool FVector::Normalize(double Tolerance)
{
    const double SquareSum = SizeSquared();
    // Tolerance is compared with the squared length, so 0.0001 means a length of 0.01. A shorter
    // vector is left unchanged and false is returned.
    if (SquareSum > Tolerance)
    {
        *this *= FMath::InvSqrt(SquareSum);
        return true;
    }
    return false;
}

FVector FVector::GetSafeNormal(double Tolerance, const FVector& ResultIfZero) const
{
    const double SquareSum = SizeSquared();
    // A vector already of unit length is returned exactly, without the rounding of another
    // multiplication.
    if (SquareSum == 1.0) return *this;
    if (SquareSum < Tolerance) return ResultIfZero;
    return *this * FMath::InvSqrt(SquareSum);
}

FVector FVector::GetSafeNormal2D(double Tolerance, const FVector& ResultIfZero) const
{
    const double SquareSum = SizeSquared2D();
    if (SquareSum == 1.0) return Z == 0.0 ? *this : FVector(X, Y, 0.0);
    if (SquareSum < Tolerance) return ResultIfZero;
    const double Scale = FMath::InvSqrt(SquareSum);
    // Z affects neither the length nor the result: (3, 4, 12) becomes (0.6, 0.8, 0).
    return FVector(X * Scale, Y * Scale, 0.0);
}

FVector FVector::GetClampedToSize(double Min, double Max) const
{
    double VecSize = Size();
    // A vector of almost no length has no usable direction, so the result is zero even when Min is
    // positive.
    const FVector Dir = VecSize > UE_SMALL_NUMBER ? *this / VecSize : FVector::ZeroVector;
    VecSize = FMath::Clamp(VecSize, Min, Max);
    return Dir * VecSize;
}

FVector FVector::GetClampedToMaxSize(double MaxSize) const
{
    if (MaxSize < UE_KINDA_SMALL_NUMBER) return FVector::ZeroVector;
    const double SquaredSize = SizeSquared();
    // Comparing squares avoids a square root for vectors already within the limit. For (6, 8, 0)
    // and MaxSize 5 the factor is 5 / 10, giving (3, 4, 0).
    if (SquaredSize > MaxSize * MaxSize) return *this * (MaxSize * FMath::InvSqrt(SquaredSize));
    return *this;
}

// Applies the axis-angle rotation matrix written out by component. Axis must have unit length, as
// it is not normalized here and another length would distort the result. Turning (1,0,0) by 90
// degrees about (0,0,1) gives (0,1,0).
FVector FVector::RotateAngleAxis(double AngleDeg, const FVector& Axis) const
{
    double S, C;
    FMath::SinCos(&S, &C, FMath::DegreesToRadians(AngleDeg));
    const double XX = Axis.X * Axis.X, YY = Axis.Y * Axis.Y, ZZ = Axis.Z * Axis.Z;
    const double XY = Axis.X * Axis.Y, YZ = Axis.Y * Axis.Z, ZX = Axis.Z * Axis.X;
    const double XS = Axis.X * S, YS = Axis.Y * S, ZS = Axis.Z * S;
    const double OMC = 1.0 - C;
    return FVector((OMC * XX + C) * X + (OMC * XY - ZS) * Y + (OMC * ZX + YS) * Z,
                   (OMC * XY + ZS) * X + (OMC * YY + C) * Y + (OMC * YZ - XS) * Z,
                   (OMC * ZX - YS) * X + (OMC * YZ + XS) * Y + (OMC * ZZ + C) * Z);
}

double FVector::HeadingAngle() const
{
    const FVector PlaneDir = FVector(X, Y, 0.0).GetSafeNormal();
    double Angle = FMath::Acos(PlaneDir.X);
    // Acos covers only 0 to pi, so the sign of Y selects the half plane: (0, -1, 5) gives -pi/2.
    if (PlaneDir.Y < 0.0) Angle = -Angle;
    return Angle;
}

double FVector::CosineAngle2D(FVector B) const
{
    FVector A(X, Y, 0.0);
    // B is passed by value, so it can be flattened and normalized without touching the caller's
    // vector.
    B.Z = 0.0;
    A.Normalize();
    B.Normalize();
    return A | B;
}

FRotator FVector::Rotation() const
{
    const double Yaw = FMath::RadiansToDegrees(FMath::Atan2(Y, X));
    const double Pitch = FMath::RadiansToDegrees(FMath::Atan2(Z, FMath::Sqrt(X * X + Y * Y)));
    // Adding 0.0 turns a negative zero into a plain zero. Roll is 0 because a direction says
    // nothing about it; (1, 0, 1) gives pitch 45 and yaw 0.
    return FRotator(Pitch + 0.0, Yaw + 0.0, 0.0);
}

FRotator FVector::ToOrientationRotator() const { return Rotation(); }
FQuat FVector::ToOrientationQuat() const { return Rotation().Quaternion(); }

FString FVector::ToString() const { return FString::Printf("X=%3.3f Y=%3.3f Z=%3.3f", X, Y, Z); }
FString FVector::ToCompactString() const { return FString::Printf("X=%.2f Y=%.2f Z=%.2f", X, Y, Z); }

bool FVector::InitFromString(const FString& Source)
{
    double V[3];
    if (!TW::MathText::ReadKeyedNumber(Source.View(), "X=", V[0]) || !TW::MathText::ReadKeyedNumber(Source.View(), "Y=", V[1]) ||
        !TW::MathText::ReadKeyedNumber(Source.View(), "Z=", V[2]))
        return false;
    Set(V[0], V[1], V[2]);
    return true;
}

bool FVector::InitFromCompactString(const FString& Source)
{
    double V[3];
    if (!TW::MathText::ReadNumberList(Source.View(), ',', V, 3)) return false;
    Set(V[0], V[1], V[2]);
    return true;
}

uint32 GetTypeHash(const FVector& V) { return FCrc::MemCrc32(&V, sizeof(V)); }

// FVector2D

FVector2D::FVector2D(const FIntPoint& P) : X(P.X), Y(P.Y) {}
FVector2D::FVector2D(const FVector& V) : X(V.X), Y(V.Y) {}

FVector2D FVector2D::GetRotated(double AngleDeg) const
{
    double S, C;
    FMath::SinCos(&S, &C, FMath::DegreesToRadians(AngleDeg));
    // Positive angles turn X toward Y: (1, 0) by 90 degrees becomes (0, 1).
    return FVector2D(C * X - S * Y, S * X + C * Y);
}

FString FVector2D::ToString() const { return FString::Printf("X=%3.3f Y=%3.3f", X, Y); }

bool FVector2D::InitFromString(const FString& Source)
{
    double V[2];
    if (!TW::MathText::ReadKeyedNumber(Source.View(), "X=", V[0]) || !TW::MathText::ReadKeyedNumber(Source.View(), "Y=", V[1]))
        return false;
    Set(V[0], V[1]);
    return true;
}

uint32 GetTypeHash(const FVector2D& V) { return FCrc::MemCrc32(&V, sizeof(V)); }

// FVector4

bool FVector4::InitFromString(const FString& Source)
{
    double V[4] = {0.0, 0.0, 0.0, 1.0};
    const char* Keys[] = {"X=", "Y=", "Z=", "W="};
    for (int32 I = 0; I < 3; ++I)
        if (!TW::MathText::ReadKeyedNumber(Source.View(), Keys[I], V[I])) return false;
    // W is optional: the result is ignored on purpose, and V[3] keeps its 1.0 if the key is
    // absent.
    TW::MathText::ReadKeyedNumber(Source.View(), Keys[3], V[3]);
    *this = FVector4(V[0], V[1], V[2], V[3]);
    return true;
}

// FIntPoint, FIntVector

namespace
{
bool ReadInt(std::string_view Source, std::string_view Key, int32& Out)
{
    double V = 0.0;
    // Fractions and values outside int32 are rejected before the cast, which would be undefined
    // for an out-of-range double. "X=1e3" is accepted as 1000, "X=2.5" is not.
    if (!TW::MathText::ReadKeyedNumber(Source, Key, V) || V != std::trunc(V) || V < INT32_MIN || V > INT32_MAX) return false;
    Out = static_cast<int32>(V);
    return true;
}
}

bool FIntPoint::InitFromString(const FString& Source)
{
    int32 V[2];
    if (!ReadInt(Source.View(), "X=", V[0]) || !ReadInt(Source.View(), "Y=", V[1])) return false;
    X = V[0];
    Y = V[1];
    return true;
}

FIntVector::FIntVector(const FVector& V)
    : X(static_cast<int32>(FMath::TruncToInt(V.X))), Y(static_cast<int32>(FMath::TruncToInt(V.Y))),
      Z(static_cast<int32>(FMath::TruncToInt(V.Z)))
{
}

bool FIntVector::InitFromString(const FString& Source)
{
    int32 V[3];
    if (!ReadInt(Source.View(), "X=", V[0]) || !ReadInt(Source.View(), "Y=", V[1]) || !ReadInt(Source.View(), "Z=", V[2])) return false;
    X = V[0];
    Y = V[1];
    Z = V[2];
    return true;
}
