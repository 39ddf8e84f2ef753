#pragma once

#include "Math/Vector.h"

// An orientation as three angles in degrees: Pitch turns about the right (Y) axis with positive
// values raising the nose, Yaw about the up (Z) axis with positive values turning from +X towards
// +Y, Roll about the forward (X) axis. Applied as roll, then pitch, then yaw.
struct FRotator
{
    double Pitch = 0.0;
    double Yaw = 0.0;
    double Roll = 0.0;

    static const FRotator ZeroRotator;

    constexpr FRotator() = default;
    constexpr FRotator(double InPitch, double InYaw, double InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
    constexpr explicit FRotator(double InF) : Pitch(InF), Yaw(InF), Roll(InF) {}
    constexpr explicit FRotator(EForceInit) {}
    explicit FRotator(const FQuat& Quat);

    constexpr FRotator operator+(const FRotator& R) const { return FRotator(Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll); }
    constexpr FRotator operator-(const FRotator& R) const { return FRotator(Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll); }
    constexpr FRotator operator*(double Scale) const { return FRotator(Pitch * Scale, Yaw * Scale, Roll * Scale); }
    FRotator& operator+=(const FRotator& R) { Pitch += R.Pitch; Yaw += R.Yaw; Roll += R.Roll; return *this; }
    FRotator& operator-=(const FRotator& R) { Pitch -= R.Pitch; Yaw -= R.Yaw; Roll -= R.Roll; return *this; }
    FRotator& operator*=(double Scale) { Pitch *= Scale; Yaw *= Scale; Roll *= Scale; return *this; }
    friend constexpr bool operator==(const FRotator& A, const FRotator& B) = default;

    FRotator& Add(double DeltaPitch, double DeltaYaw, double DeltaRoll)
    {
        Pitch += DeltaPitch;
        Yaw += DeltaYaw;
        Roll += DeltaRoll;
        return *this;
    }
    bool IsZero() const { return ClampAxis(Pitch) == 0.0 && ClampAxis(Yaw) == 0.0 && ClampAxis(Roll) == 0.0; }
    bool IsNearlyZero(double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(NormalizeAxis(Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw)) <= Tolerance &&
               FMath::Abs(NormalizeAxis(Roll)) <= Tolerance;
    }
    // Equal as orientations of each axis (360 apart counts as equal).
    bool Equals(const FRotator& R, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance &&
               FMath::Abs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
    }
    bool ContainsNaN() const { return !FMath::IsFinite(Pitch) || !FMath::IsFinite(Yaw) || !FMath::IsFinite(Roll); }

    // The forward direction (unit length).
    FVector Vector() const;
    FQuat Quaternion() const;
    // (Roll, Pitch, Yaw) as X, Y, Z.
    FVector Euler() const { return FVector(Roll, Pitch, Yaw); }
    static FRotator MakeFromEuler(const FVector& Euler) { return FRotator(Euler.Y, Euler.Z, Euler.X); }
    FVector RotateVector(const FVector& V) const;
    FVector UnrotateVector(const FVector& V) const;
    FRotator GetInverse() const;

    // Each axis into [0, 360).
    FRotator Clamp() const { return FRotator(ClampAxis(Pitch), ClampAxis(Yaw), ClampAxis(Roll)); }
    // Each axis into (-180, 180].
    FRotator GetNormalized() const { return FRotator(NormalizeAxis(Pitch), NormalizeAxis(Yaw), NormalizeAxis(Roll)); }
    FRotator GetDenormalized() const { return Clamp(); }
    void Normalize() { *this = GetNormalized(); }
    static double ClampAxis(double Angle);
    static double NormalizeAxis(double Angle);

    // "P=%f Y=%f R=%f"
    FString ToString() const;
    FString ToCompactString() const;
    // Reads "P=.. Y=.. R=.."; false, and the rotator unchanged, unless all three are found.
    bool InitFromString(const FString& Source);

    friend uint32 GetTypeHash(const FRotator& R);
};

inline const FRotator FRotator::ZeroRotator(0.0, 0.0, 0.0);

inline FString LexToString(const FRotator& R) { return R.ToString(); }
