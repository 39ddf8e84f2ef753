#pragma once

#include "Math/Axis.h"

#include "CoreMinimal.h"
#include "UObject/Object.h"

// Small numeric helpers for scripts. Stateless; every function answers a value for every input.
class URZ_MathFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_MathFunctionLibrary, UObject)

public:
    URZ_MathFunctionLibrary() = default;

    // The X, Y and Z axes of CameraRotation, each made a safe unit vector (SafeUnit).
    static void BuildCameraBasis(const FRotator& CameraRotation, FVector& OutForward, FVector& OutRight, FVector& OutUp);
    static float Min3(float A, float B, float C);
    static float MinFloat();
    static float MaxFloat();
    // -2147483647: the lowest value whose negation is still an int32.
    static int32 MinInt();
    static int32 MaxInt();
    // The smallest power of two not below Arg (0 and 1 give 1). A power above 2^30 does not fit the
    // int32 result: such arguments give 0.
    static int32 RoundUpToPowerOfTwo(uint32 Arg);

    // A squared length of exactly 1 keeps the vector, one of at least 1e-8 divides it by the length,
    // anything shorter gives the zero vector.
    static FVector SafeUnit(const FVector& V);

    // The rotator's X, Y or Z axis with every component made non-negative; the zero vector for any
    // other axis value.
    static FVector GetScaledAxis(const FRotator& InRotator, EAxis::Type InAxis);
};
