#include "Math/RandomStream.h"

void FRandomStream::GenerateNewSeed() { Initialize(FMath::Rand()); }

FVector FRandomStream::VRand() const
{
    FVector Result;
    double LengthSquared = 0.0;
    // Points drawn in the cube, kept only inside the unit sphere, so directions come out uniform.
    do
    {
        Result.X = GetFraction() * 2.f - 1.f;
        Result.Y = GetFraction() * 2.f - 1.f;
        Result.Z = GetFraction() * 2.f - 1.f;
        LengthSquared = Result.SizeSquared();
    } while (LengthSquared > 1.0 || LengthSquared < UE_KINDA_SMALL_NUMBER);
    return Result * FMath::InvSqrt(LengthSquared);
}

FVector FRandomStream::VRandCone(const FVector& Dir, float ConeHalfAngleRad) const
{
    if (ConeHalfAngleRad <= 0.f) return Dir.GetSafeNormal();
    const double RandU = FRand();
    const double RandV = FRand();
    // A point on the sphere cap around +X, then turned to Dir.
    const double Theta = 2.0 * UE_PI * RandU;
    double Phi = FMath::Acos(2.0 * RandV - 1.0);
    Phi = FMath::Fmod(Phi, static_cast<double>(ConeHalfAngleRad));
    const FVector Local(FMath::Cos(Phi), FMath::Cos(Theta) * FMath::Sin(Phi), FMath::Sin(Theta) * FMath::Sin(Phi));
    const FVector Forward = Dir.GetSafeNormal(UE_SMALL_NUMBER, FVector(1.0, 0.0, 0.0));
    FVector Right = FVector(0.0, 0.0, 1.0) ^ Forward;
    if (!Right.Normalize()) Right = FVector(0.0, 1.0, 0.0);
    const FVector Up = Forward ^ Right;
    return (Forward * Local.X + Right * Local.Y + Up * Local.Z).GetSafeNormal();
}
