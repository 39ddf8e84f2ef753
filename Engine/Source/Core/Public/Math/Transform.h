/*
 * Holds a placement as a quaternion, a translation and a per-axis scale, and carries points,
 * directions and rotations into and out of the space it describes. Rotators passed to a
 * constructor become the quaternion there, and Rotator() works angles out again on each call. The
 * parts are public and stored as given: turning with them relies on a normalized quaternion, which
 * NormalizeRotation restores and IsValid checks.
 */
#pragma once

#include "Math/Quat.h"

// A placement: scale, then rotation, then translation. A * B applies A first, then B.
struct FTransform
{
    static const FTransform Identity;

    // The member initializers make this the identity, which Identity and SetIdentity both rely on.
    constexpr FTransform() = default;
    explicit FTransform(const FVector& InTranslation) : Translation(InTranslation) {}
    explicit FTransform(const FQuat& InRotation) : Rotation(InRotation) {}
    explicit FTransform(const FRotator& InRotation) : Rotation(InRotation) {}
    FTransform(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale3D = FVector::OneVector)
        : Rotation(InRotation), Translation(InTranslation), Scale3D(InScale3D)
    {
    }
    FTransform(const FRotator& InRotation, const FVector& InTranslation, const FVector& InScale3D = FVector::OneVector)
        : Rotation(InRotation), Translation(InTranslation), Scale3D(InScale3D)
    {
    }

    const FVector& GetTranslation() const { return Translation; }
    const FVector& GetLocation() const { return Translation; }
    const FQuat& GetRotation() const { return Rotation; }
    const FVector& GetScale3D() const { return Scale3D; }
    FRotator Rotator() const { return Rotation.Rotator(); }
    void SetTranslation(const FVector& V) { Translation = V; }
    void SetLocation(const FVector& V) { Translation = V; }
    void SetRotation(const FQuat& Q) { Rotation = Q; }
    void SetScale3D(const FVector& S) { Scale3D = S; }
    void SetComponents(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale3D)
    {
        Rotation = InRotation;
        Translation = InTranslation;
        Scale3D = InScale3D;
    }
    void SetIdentity() { *this = FTransform(); }
    void AddToTranslation(const FVector& Delta) { Translation += Delta; }
    void NormalizeRotation() { Rotation.Normalize(); }
    // Sizes are taken without sign, so a mirrored axis counts by its magnitude: scale (-3, 1, 2)
    // gives 3 here and 1 for the minimum.
    double GetMaximumAxisScale() const { return Scale3D.GetAbsMax(); }
    double GetMinimumAxisScale() const { return Scale3D.GetAbsMin(); }

    // Scaling comes first because the scale runs along the local axes, before they are turned.
    // With scale (2, 2, 2), yaw 90 and translation (10, 0, 0), the point (1, 0, 0) becomes (2, 0,
    // 0), then (0, 2, 0), then (10, 2, 0).
    FVector TransformPosition(const FVector& V) const { return Rotation.RotateVector(Scale3D * V) + Translation; }
    FVector TransformPositionNoScale(const FVector& V) const { return Rotation.RotateVector(V) + Translation; }
    FVector TransformVector(const FVector& V) const { return Rotation.RotateVector(Scale3D * V); }
    FVector TransformVectorNoScale(const FVector& V) const { return Rotation.RotateVector(V); }
    FVector InverseTransformPosition(const FVector& V) const;
    // The translation has to come off before the turn is undone, as it was added after the turn.
    FVector InverseTransformPositionNoScale(const FVector& V) const { return Rotation.UnrotateVector(V - Translation); }
    FVector InverseTransformVector(const FVector& V) const;
    FVector InverseTransformVectorNoScale(const FVector& V) const { return Rotation.UnrotateVector(V); }
    // Quaternion products apply the right-hand side first, so Q acts before Rotation, the opposite
    // of the order in this struct's own operator*.
    FQuat TransformRotation(const FQuat& Q) const { return Rotation * Q; }
    FQuat InverseTransformRotation(const FQuat& Q) const { return Rotation.Inverse() * Q; }

    // The transform undoing this one (exact for uniform scale).
    FTransform Inverse() const;
    // The transform R with R * Other == *this: this transform seen from Other's space.
    FTransform GetRelativeTransform(const FTransform& Other) const;
    FTransform operator*(const FTransform& Other) const;
    // The product is built as a separate value before the assignment, so T *= T works.
    FTransform& operator*=(const FTransform& Other) { return *this = *this * Other; }

    bool Equals(const FTransform& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance) &&
               Scale3D.Equals(Other.Scale3D, Tolerance);
    }
    bool EqualsNoScale(const FTransform& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance);
    }
    // Compares exactly, with no tolerance: a NaN in the translation or scale makes a transform
    // unequal even to itself.
    bool Identical(const FTransform& Other) const
    {
        return Rotation == Other.Rotation && Translation == Other.Translation && Scale3D == Other.Scale3D;
    }
    // No NaN or infinity anywhere, and a normalized rotation.
    bool IsValid() const { return !ContainsNaN() && Rotation.IsNormalized(); }
    bool ContainsNaN() const { return Translation.ContainsNaN() || Rotation.ContainsNaN() || Scale3D.ContainsNaN(); }
    static FVector GetSafeScaleReciprocal(const FVector& Scale, double Tolerance = UE_SMALL_NUMBER);

    // "%f,%f,%f|%f,%f,%f|%f,%f,%f": translation X, Y, Z | rotation pitch, yaw, roll in degrees | scale X, Y, Z.
    FString ToString() const;
    FString ToHumanReadableString() const;
    // Reads the ToString form; false, and the transform unchanged, when the text is not three groups of
    // three numbers.
    bool InitFromString(const FString& Source);

    FQuat Rotation = FQuat(0.0, 0.0, 0.0, 1.0);
    FVector Translation = FVector(0.0, 0.0, 0.0);
    FVector Scale3D = FVector(1.0, 1.0, 1.0);
};

// Defined after the struct because the type must be complete before a member of that type can be
// built.
inline const FTransform FTransform::Identity{};

inline FString LexToString(const FTransform& T) { return T.ToString(); }
