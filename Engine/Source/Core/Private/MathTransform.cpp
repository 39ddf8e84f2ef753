/*
 * Converts positions, vectors and whole transforms between spaces, and writes or reads a transform
 * as text. The inverse operations take their scale from GetSafeScaleReciprocal, so an axis with
 * almost no scale gives 0 there instead of infinity. ToString and InitFromString share one layout:
 * translation, rotation as pitch, yaw and roll, then scale, with the groups split by '|'.
 */
#include "Containers/Array.h"
#include "Math/Transform.h"

FVector FTransform::GetSafeScaleReciprocal(const FVector& Scale, double Tolerance)
{
    // With the scale (4, 0, 1) this gives (0.25, 0, 1).
    auto Inv = [Tolerance](double C) { return FMath::Abs(C) <= Tolerance ? 0.0 : 1.0 / C; };
    return FVector(Inv(Scale.X), Inv(Scale.Y), Inv(Scale.Z));
}

FVector FTransform::InverseTransformPosition(const FVector& V) const
{
    // Translation comes off first, then rotation, then scale. The order matters because the scale
    // lies along the unrotated axes.
    return Rotation.UnrotateVector(V - Translation) * GetSafeScaleReciprocal(Scale3D);
}

FVector FTransform::InverseTransformVector(const FVector& V) const
{
    return Rotation.UnrotateVector(V) * GetSafeScaleReciprocal(Scale3D);
}

FTransform FTransform::Inverse() const
{
    const FQuat InvRotation = Rotation.Inverse();
    const FVector InvScale = GetSafeScaleReciprocal(Scale3D);
    const FVector InvTranslation = InvRotation.RotateVector(InvScale * -Translation);
    return FTransform(InvRotation, InvTranslation, InvScale);
}

FTransform FTransform::GetRelativeTransform(const FTransform& Other) const
{
    const FVector InvScale = GetSafeScaleReciprocal(Other.Scale3D);
    const FQuat InvRotation = Other.Rotation.Inverse();
    FTransform Result;
    Result.Scale3D = Scale3D * InvScale;
    Result.Rotation = InvRotation * Rotation;
    Result.Translation = InvRotation.RotateVector(Translation - Other.Translation) * InvScale;
    return Result;
}

FTransform FTransform::operator*(const FTransform& Other) const
{
    FTransform Result;
    Result.Rotation = Other.Rotation * Rotation;
    Result.Scale3D = Scale3D * Other.Scale3D;
    // This transform acts first and Other second. Without rotation, a Translation of (1,0,0) under
    // an Other with scale 2 and translation (0,5,0) gives (2,5,0).
    Result.Translation = Other.Rotation.RotateVector(Other.Scale3D * Translation) + Other.Translation;
    return Result;
}

FString FTransform::ToString() const
{
    const FRotator R = Rotator();
    const FVector& T = Translation;
    const FVector& S = Scale3D;
    return FString::Printf("%f,%f,%f|%f,%f,%f|%f,%f,%f", T.X, T.Y, T.Z, R.Pitch, R.Yaw, R.Roll, S.X, S.Y, S.Z);
}

FString FTransform::ToHumanReadableString() const
{
    const FRotator R = Rotator();
    return FString::Printf("Rotation: Pitch %f Yaw %f Roll %f\nTranslation: %f %f %f\nScale3D: %f %f %f\n", R.Pitch, R.Yaw,
                           R.Roll, Translation.X, Translation.Y, Translation.Z, Scale3D.X, Scale3D.Y, Scale3D.Z);
}

bool FTransform::InitFromString(const FString& Source)
{
    TArray<FString> Parts;
    if (Source.ParseIntoArray(Parts, "|", true) != 3) return false;
    double T[3], R[3], S[3];
    if (!TW::MathText::ReadNumberList(Parts[0].View(), ',', T, 3) || !TW::MathText::ReadNumberList(Parts[1].View(), ',', R, 3) ||
        !TW::MathText::ReadNumberList(Parts[2].View(), ',', S, 3))
        return false;
    // Reached only once all nine numbers have parsed, so a malformed string leaves the transform
    // unchanged.
    SetComponents(FQuat(FRotator(R[0], R[1], R[2])), FVector(T[0], T[1], T[2]), FVector(S[0], S[1], S[2]));
    return true;
}
