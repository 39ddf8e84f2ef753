#pragma once

#include "Math/Rotator.h"

// A rotation as a unit quaternion. A * B rotates by B first, then by A.
struct FQuat
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    double W = 1.0;

    static const FQuat Identity;

    constexpr FQuat() = default;
    constexpr FQuat(double InX, double InY, double InZ, double InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
    constexpr explicit FQuat(EForceInit) : W(0.0) {}
    explicit FQuat(const FRotator& R);
    // A rotation of AngleRad radians about the (unit) axis.
    FQuat(const FVector& Axis, double AngleRad);

    FQuat operator*(const FQuat& Q) const;
    FQuat& operator*=(const FQuat& Q) { return *this = *this * Q; }
    FVector operator*(const FVector& V) const { return RotateVector(V); }
    constexpr FQuat operator*(double Scale) const { return FQuat(X * Scale, Y * Scale, Z * Scale, W * Scale); }
    constexpr FQuat operator/(double Scale) const { return FQuat(X / Scale, Y / Scale, Z / Scale, W / Scale); }
    constexpr FQuat operator+(const FQuat& Q) const { return FQuat(X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W); }
    constexpr FQuat operator-(const FQuat& Q) const { return FQuat(X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W); }
    constexpr FQuat operator-() const { return FQuat(-X, -Y, -Z, -W); }
    // Dot product.
    constexpr double operator|(const FQuat& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }
    friend constexpr bool operator==(const FQuat& A, const FQuat& B) = default;

    // Equal as rotations: Q and -Q count as the same.
    bool Equals(const FQuat& Q, double Tolerance = UE_KINDA_SMALL_NUMBER) const;
    bool IsIdentity(double Tolerance = UE_SMALL_NUMBER) const { return Equals(Identity, Tolerance); }
    constexpr double SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
    double Size() const { return FMath::Sqrt(SizeSquared()); }
    bool IsNormalized() const { return FMath::Abs(1.0 - SizeSquared()) < UE_THRESH_QUAT_NORMALIZED; }
    // Scales to unit length; a (nearly) zero quaternion becomes the identity.
    void Normalize(double Tolerance = UE_SMALL_NUMBER);
    FQuat GetNormalized(double Tolerance = UE_SMALL_NUMBER) const { FQuat Q = *this; Q.Normalize(Tolerance); return Q; }
    bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z) || !FMath::IsFinite(W); }
    // The opposite rotation (of a unit quaternion).
    constexpr FQuat Inverse() const { return FQuat(-X, -Y, -Z, W); }

    FVector RotateVector(const FVector& V) const;
    FVector UnrotateVector(const FVector& V) const;
    FRotator Rotator() const;
    FVector Euler() const { return Rotator().Euler(); }
    static FQuat MakeFromEuler(const FVector& Euler) { return FQuat(FRotator::MakeFromEuler(Euler)); }
    static FQuat MakeFromRotator(const FRotator& R) { return FQuat(R); }

    FVector GetAxisX() const { return RotateVector(FVector(1.0, 0.0, 0.0)); }
    FVector GetAxisY() const { return RotateVector(FVector(0.0, 1.0, 0.0)); }
    FVector GetAxisZ() const { return RotateVector(FVector(0.0, 0.0, 1.0)); }
    FVector GetForwardVector() const { return GetAxisX(); }
    FVector GetRightVector() const { return GetAxisY(); }
    FVector GetUpVector() const { return GetAxisZ(); }
    FVector Vector() const { return GetAxisX(); }
    // The rotation angle in radians, 0 to 2 PI.
    double GetAngle() const { return 2.0 * FMath::Acos(W); }
    FVector GetRotationAxis() const;
    void ToAxisAndAngle(FVector& OutAxis, double& OutAngle) const { OutAxis = GetRotationAxis(); OutAngle = GetAngle(); }
    // The angle in radians between two rotations.
    double AngularDistance(const FQuat& Q) const;
    // Flips this quaternion's sign when that makes it closer to Other, so interpolation takes the short way.
    void EnforceShortestArcWith(const FQuat& Other);

    // The rotation that turns direction A into direction B.
    static FQuat FindBetween(const FVector& A, const FVector& B);
    static FQuat FindBetweenNormals(const FVector& NormalA, const FVector& NormalB);
    static FQuat FindBetweenVectors(const FVector& A, const FVector& B) { return FindBetween(A, B); }
    // The rotation whose X, Y and Z axes are the given orthonormal vectors, normalized.
    static FQuat MakeFromAxes(const FVector& X, const FVector& Y, const FVector& Z);
    // Spherical interpolation along the shorter arc; the result is normalized.
    static FQuat Slerp(const FQuat& Quat1, const FQuat& Quat2, double Alpha);
    static FQuat Slerp_NotNormalized(const FQuat& Quat1, const FQuat& Quat2, double Alpha);
    static FQuat FastLerp(const FQuat& A, const FQuat& B, double Alpha);

    // "X=%.9f Y=%.9f Z=%.9f W=%.9f"
    FString ToString() const;
    bool InitFromString(const FString& Source);

    friend uint32 GetTypeHash(const FQuat& Q);
};

inline const FQuat FQuat::Identity(0.0, 0.0, 0.0, 1.0);

inline FString LexToString(const FQuat& Q) { return Q.ToString(); }
