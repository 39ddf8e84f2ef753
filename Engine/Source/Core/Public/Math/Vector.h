/*
 * Implements a three-component double vector for points, directions and per-axis scales, with
 * exact and tolerant comparisons, lengths, projections and text forms. The arithmetic operators
 * and Get methods return new values, while compound assignments, Set, Normalize and the InitFrom
 * readers change the object itself. Several tests and projections build on the dot product and
 * expect unit-length inputs, which they do not check. Rotators and quaternions are only declared
 * here, so a caller converting to them needs their headers as well.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Math/UnrealMathUtility.h"

struct FRotator;
struct FQuat;
struct FVector2D;
struct FIntVector;

// A point or direction in 3D space (double precision). Z is up, X forward, Y right.
struct FVector
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;

    static const FVector ZeroVector;
    static const FVector OneVector;
    static const FVector UpVector;
    static const FVector DownVector;
    static const FVector ForwardVector;
    static const FVector BackwardVector;
    static const FVector RightVector;
    static const FVector LeftVector;
    static const FVector XAxisVector;
    static const FVector YAxisVector;
    static const FVector ZAxisVector;

    constexpr FVector() = default;
    constexpr FVector(double InX, double InY, double InZ) : X(InX), Y(InY), Z(InZ) {}
    constexpr explicit FVector(double InF) : X(InF), Y(InF), Z(InF) {}
    constexpr explicit FVector(EForceInit) {}
    FVector(const FVector2D& V, double InZ);
    explicit FVector(const FIntVector& V);

    // Arithmetic (component-wise for two vectors).
    constexpr FVector operator+(const FVector& V) const { return FVector(X + V.X, Y + V.Y, Z + V.Z); }
    constexpr FVector operator-(const FVector& V) const { return FVector(X - V.X, Y - V.Y, Z - V.Z); }
    constexpr FVector operator*(const FVector& V) const { return FVector(X * V.X, Y * V.Y, Z * V.Z); }
    // Components are divided separately and zeros are not caught: a zero in V gives infinity, or
    // NaN for 0 / 0.
    constexpr FVector operator/(const FVector& V) const { return FVector(X / V.X, Y / V.Y, Z / V.Z); }
    constexpr FVector operator+(double Bias) const { return FVector(X + Bias, Y + Bias, Z + Bias); }
    constexpr FVector operator-(double Bias) const { return FVector(X - Bias, Y - Bias, Z - Bias); }
    constexpr FVector operator*(double Scale) const { return FVector(X * Scale, Y * Scale, Z * Scale); }
    // One division and three multiplications, so the last bit can differ from dividing each
    // component. A Scale of 0 makes R infinite, which turns zero components into NaN.
    FVector operator/(double Scale) const { const double R = 1.0 / Scale; return FVector(X * R, Y * R, Z * R); }
    constexpr FVector operator-() const { return FVector(-X, -Y, -Z); }
    FVector& operator+=(const FVector& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
    FVector& operator-=(const FVector& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
    FVector& operator*=(const FVector& V) { X *= V.X; Y *= V.Y; Z *= V.Z; return *this; }
    FVector& operator/=(const FVector& V) { X /= V.X; Y /= V.Y; Z /= V.Z; return *this; }
    FVector& operator*=(double Scale) { X *= Scale; Y *= Scale; Z *= Scale; return *this; }
    FVector& operator/=(double Scale) { const double R = 1.0 / Scale; X *= R; Y *= R; Z *= R; return *this; }
    // Cross product.
    constexpr FVector operator^(const FVector& V) const { return FVector(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X); }
    // Dot product.
    constexpr double operator|(const FVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
    // Exact comparison of the three components: 0.0 equals -0.0, and a vector holding NaN is
    // unequal even to itself. Equals is the form for computed values.
    friend constexpr bool operator==(const FVector& A, const FVector& B) = default;
    double& operator[](int32 Index) { check(Index >= 0 && Index < 3); return Index == 0 ? X : (Index == 1 ? Y : Z); }
    double operator[](int32 Index) const { check(Index >= 0 && Index < 3); return Index == 0 ? X : (Index == 1 ? Y : Z); }
    double& Component(int32 Index) { return (*this)[Index]; }
    double Component(int32 Index) const { return (*this)[Index]; }

    // Order matters: forward (1, 0, 0) crossed with right (0, 1, 0) gives up (0, 0, 1), and
    // swapping them gives down. In expressions ^ and | bind looser than + and ==, so A | B + C
    // means A | (B + C).
    static constexpr FVector CrossProduct(const FVector& A, const FVector& B) { return A ^ B; }
    static constexpr double DotProduct(const FVector& A, const FVector& B) { return A | B; }
    constexpr FVector Cross(const FVector& V) const { return *this ^ V; }
    constexpr double Dot(const FVector& V) const { return *this | V; }

    void Set(double InX, double InY, double InZ) { X = InX; Y = InY; Z = InZ; }
    // The tolerance applies per axis, so two points can be up to about 1.73 times Tolerance apart
    // and still count as equal.
    bool Equals(const FVector& V, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance;
    }
    bool AllComponentsEqual(double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        // All three pairs are needed: X 0, Y 1 and Z -1 with Tolerance 1 pass the two tests
        // against X, but Y and Z are 2 apart.
        return FMath::Abs(X - Y) <= Tolerance && FMath::Abs(X - Z) <= Tolerance && FMath::Abs(Y - Z) <= Tolerance;
    }

    // Sizes.
    double Size() const { return FMath::Sqrt(X * X + Y * Y + Z * Z); }
    double Length() const { return Size(); }
    constexpr double SizeSquared() const { return X * X + Y * Y + Z * Z; }
    constexpr double SquaredLength() const { return SizeSquared(); }
    double Size2D() const { return FMath::Sqrt(X * X + Y * Y); }
    constexpr double SizeSquared2D() const { return X * X + Y * Y; }
    double GetMax() const { return FMath::Max3(X, Y, Z); }
    double GetMin() const { return FMath::Min3(X, Y, Z); }
    double GetAbsMax() const { return FMath::Max3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
    double GetAbsMin() const { return FMath::Min3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
    FVector GetAbs() const { return FVector(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
    FVector ComponentMin(const FVector& V) const { return FVector(FMath::Min(X, V.X), FMath::Min(Y, V.Y), FMath::Min(Z, V.Z)); }
    FVector ComponentMax(const FVector& V) const { return FVector(FMath::Max(X, V.X), FMath::Max(Y, V.Y), FMath::Max(Z, V.Z)); }
    // Zero counts as positive here, giving 1, unlike FMath::Sign, which gives 0.
    FVector GetSignVector() const { return FVector(X >= 0 ? 1.0 : -1.0, Y >= 0 ? 1.0 : -1.0, Z >= 0 ? 1.0 : -1.0); }
    // 1 / each component; a (nearly) zero component gives BIG_NUMBER.
    FVector Reciprocal() const;
    bool IsZero() const { return X == 0.0 && Y == 0.0 && Z == 0.0; }
    bool IsNearlyZero(double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
    }
    // Tests the squared length, so the allowed 0.01 lets lengths from about 0.995 to 1.005
    // through; IsUnit is tighter by default, at about 0.00005 either side of 1.
    bool IsNormalized() const { return FMath::Abs(1.0 - SizeSquared()) < UE_THRESH_VECTOR_NORMALIZED; }
    bool IsUnit(double LengthSquaredTolerance = UE_KINDA_SMALL_NUMBER) const { return FMath::Abs(1.0 - SizeSquared()) < LengthSquaredTolerance; }
    bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z); }

    // Normals.
    // Scales to unit length unless the squared size is at most Tolerance; true when it did.
    bool Normalize(double Tolerance = UE_SMALL_NUMBER);
    FVector GetSafeNormal(double Tolerance = UE_SMALL_NUMBER, const FVector& ResultIfZero = FVector(0.0, 0.0, 0.0)) const;
    FVector GetSafeNormal2D(double Tolerance = UE_SMALL_NUMBER, const FVector& ResultIfZero = FVector(0.0, 0.0, 0.0)) const;
    // The vector must not be zero: 1 / sqrt(0) is infinite and 0 times infinity is NaN. (3, 4, 0)
    // has squared size 25, so it is scaled by 0.2 to (0.6, 0.8, 0).
    FVector GetUnsafeNormal() const { return *this * FMath::InvSqrt(SizeSquared()); }
    FVector GetClampedToSize(double Min, double Max) const;
    FVector GetClampedToMaxSize(double MaxSize) const;
    // Each axis is limited alone, so the direction can change: (10, 2, 0) with Radius 5 becomes
    // (5, 2, 0). Radius should not be negative.
    FVector BoundToCube(double Radius) const
    {
        return FVector(FMath::Clamp(X, -Radius, Radius), FMath::Clamp(Y, -Radius, Radius), FMath::Clamp(Z, -Radius, Radius));
    }

    // Geometry.
    FVector ProjectOnTo(const FVector& A) const { return A * ((*this | A) / (A | A)); }
    // Leaves out ProjectOnTo's division by A | A, so Normal must have unit length; with length 2
    // the result would be four times too long.
    FVector ProjectOnToNormal(const FVector& Normal) const { return Normal * (*this | Normal); }
    // Takes the part along the normal away twice, once to flatten it and once to turn it round:
    // (1, 0, -1) mirrored by (0, 0, 1) has dot product -1 and becomes (1, 0, 1).
    FVector MirrorByVector(const FVector& MirrorNormal) const { return *this - MirrorNormal * (2.0 * (*this | MirrorNormal)); }
    // Rotated by AngleDeg degrees about the (unit) axis.
    FVector RotateAngleAxis(double AngleDeg, const FVector& Axis) const;
    // The angle of the vector's XY direction from +X, in radians.
    double HeadingAngle() const;
    double CosineAngle2D(FVector B) const;
    // The direction as a rotator (yaw and pitch; roll 0).
    FRotator Rotation() const;
    FRotator ToOrientationRotator() const;
    FQuat ToOrientationQuat() const;

    static double Dist(const FVector& A, const FVector& B) { return (A - B).Size(); }
    static double Distance(const FVector& A, const FVector& B) { return Dist(A, B); }
    static double DistSquared(const FVector& A, const FVector& B) { return (A - B).SizeSquared(); }
    static double Dist2D(const FVector& A, const FVector& B) { return (A - B).Size2D(); }
    static double DistXY(const FVector& A, const FVector& B) { return Dist2D(A, B); }
    static double DistSquared2D(const FVector& A, const FVector& B) { return (A - B).SizeSquared2D(); }
    static double DistSquaredXY(const FVector& A, const FVector& B) { return DistSquared2D(A, B); }
    static FVector VectorPlaneProject(const FVector& V, const FVector& PlaneNormal) { return V - V.ProjectOnToNormal(PlaneNormal); }
    // Signed: positive on the side PlaneNormal points to. With the base at Z 10 and an upward unit
    // normal, a point at Z 4 gives -6. A normal of another length scales the result.
    static double PointPlaneDist(const FVector& Point, const FVector& PlaneBase, const FVector& PlaneNormal)
    {
        return (Point - PlaneBase) | PlaneNormal;
    }
    // Compares the largest axis difference, so the region is a cube: an offset of (3, 3, 3) passes
    // with Dist 4 although it is about 5.2 long. A difference of exactly Dist does not pass.
    static bool PointsAreNear(const FVector& A, const FVector& B, double Dist) { return (A - B).GetAbs().GetMax() < Dist; }
    static bool PointsAreSame(const FVector& A, const FVector& B) { return PointsAreNear(A, B, UE_THRESH_POINTS_ARE_SAME); }
    // Expects unit vectors. The absolute value makes opposite directions count as parallel too.
    static bool Parallel(const FVector& A, const FVector& B, double Threshold = UE_THRESH_NORMALS_ARE_PARALLEL)
    {
        return FMath::Abs(A | B) >= Threshold;
    }
    // Expects unit vectors; with longer ones the dot product grows and the range of angles
    // accepted shrinks.
    static bool Orthogonal(const FVector& A, const FVector& B, double Threshold = UE_THRESH_NORMALS_ARE_ORTHOGONAL)
    {
        return FMath::Abs(A | B) <= Threshold;
    }

    // "X=%3.3f Y=%3.3f Z=%3.3f"
    FString ToString() const;
    FString ToCompactString() const;
    // Reads "X=.. Y=.. Z=.." (any order, other text between); false, and the vector unchanged, unless all three are found.
    bool InitFromString(const FString& Source);
    // Reads "X,Y,Z" (spaces allowed around the numbers).
    bool InitFromCompactString(const FString& Source);

    friend uint32 GetTypeHash(const FVector& V);
};

// Lets the number stand on the left, which FMath::Lerp needs for Alpha * (B - A) on vectors.
inline constexpr FVector operator*(double Scale, const FVector& V) { return V * Scale; }

// Built outside the struct, where the type is complete; inline lets many source files include
// these definitions.
inline const FVector FVector::ZeroVector(0.0, 0.0, 0.0);
inline const FVector FVector::OneVector(1.0, 1.0, 1.0);
inline const FVector FVector::UpVector(0.0, 0.0, 1.0);
inline const FVector FVector::DownVector(0.0, 0.0, -1.0);
inline const FVector FVector::ForwardVector(1.0, 0.0, 0.0);
inline const FVector FVector::BackwardVector(-1.0, 0.0, 0.0);
inline const FVector FVector::RightVector(0.0, 1.0, 0.0);
inline const FVector FVector::LeftVector(0.0, -1.0, 0.0);
inline const FVector FVector::XAxisVector(1.0, 0.0, 0.0);
inline const FVector FVector::YAxisVector(0.0, 1.0, 0.0);
inline const FVector FVector::ZAxisVector(0.0, 0.0, 1.0);

using FVector3d = FVector;

inline FString LexToString(const FVector& V) { return V.ToString(); }

namespace TW::MathText
{
// Finds "Key" (such as "X=") at a word start in Source, case ignored, and reads the number after it.
bool ReadKeyedNumber(std::string_view Source, std::string_view Key, double& Out);
// Reads Count numbers separated by Separator (spaces allowed around each); nothing else may follow.
bool ReadNumberList(std::string_view Source, char Separator, double* Out, int32 Count);
}
