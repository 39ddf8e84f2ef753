/*
 * Stateless math helpers: unit vectors and axes from rotations, a three-way minimum, numeric
 * limits and rounding to powers of two. SafeUnit isn't registered for scripts; BuildCameraBasis
 * uses it to normalize its three axes.
 */
#include "FunctionLibraries/RZ_MathFunctionLibrary.h"

#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "UObject/NoExportTypes.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>
#include <limits>

FVector URZ_MathFunctionLibrary::SafeUnit(const FVector& V)
{
    const double SquaredLength = V.X * V.X + V.Y * V.Y + V.Z * V.Z;
    if (SquaredLength == 1.0) return V;
    // Vectors shorter than 0.0001 become zero, which avoids dividing by a length near 0. Longer
    // ones are scaled: (3, 0, 4) has squared length 25 and scale 0.2, giving (0.6, 0, 0.8).
    if (SquaredLength < 1e-8) return FVector(0.0, 0.0, 0.0);
    const double Scale = 1.0 / std::sqrt(SquaredLength);
    return FVector(V.X * Scale, V.Y * Scale, V.Z * Scale);
}

void URZ_MathFunctionLibrary::BuildCameraBasis(const FRotator& CameraRotation, FVector& OutForward, FVector& OutRight, FVector& OutUp)
{
    const FQuat Rotation = CameraRotation.Quaternion();
    OutForward = SafeUnit(Rotation.GetAxisX());
    OutRight = SafeUnit(Rotation.GetAxisY());
    OutUp = SafeUnit(Rotation.GetAxisZ());
}

float URZ_MathFunctionLibrary::Min3(float A, float B, float C)
{
    const float AB = B < A ? B : A;
    return C < AB ? C : AB;
}

float URZ_MathFunctionLibrary::MinFloat()
{
    // lowest() is the most negative finite float; min() would be the smallest positive normal one.
    return std::numeric_limits<float>::lowest();
}

float URZ_MathFunctionLibrary::MaxFloat()
{
    return std::numeric_limits<float>::max();
}

int32 URZ_MathFunctionLibrary::MinInt()
{
    // This is -2147483647, one above the true int32 minimum, so it can be negated without
    // overflow.
    return -std::numeric_limits<int32>::max();
}

int32 URZ_MathFunctionLibrary::MaxInt()
{
    return std::numeric_limits<int32>::max();
}

int32 URZ_MathFunctionLibrary::RoundUpToPowerOfTwo(uint32 Arg)
{
    // 2^30 is the largest power of two an int32 can hold; larger arguments return 0.
    constexpr uint64 Largest = uint64{1} << 30;
    // An argument of 0 is treated as 1 and returns 1.
    const uint64 A = Arg < 1 ? 1 : Arg;
    if (A > Largest) return 0;
    // Doubling stops at the first power not below the argument: 5 passes 1, 2 and 4 and returns 8,
    // while 8 returns 8.
    uint64 Power = 1;
    while (Power < A) Power <<= 1;
    return static_cast<int32>(Power);
}

FVector URZ_MathFunctionLibrary::GetScaledAxis(const FRotator& InRotator, EAxis::Type InAxis)
{
    const FQuat Rotation = InRotator.Quaternion();
    FVector Axis(0.0, 0.0, 0.0);
    switch (InAxis)
    {
    case EAxis::X: Axis = Rotation.GetAxisX(); break;
    case EAxis::Y: Axis = Rotation.GetAxisY(); break;
    case EAxis::Z: Axis = Rotation.GetAxisZ(); break;
    // Any other axis value leaves the zero vector.
    default: break;
    }
    // The signs are dropped, so the result is no longer a direction: a yaw of 180 turns X to about
    // (-1, 0, 0), which returns as about (1, 0, 0).
    return FVector(std::abs(Axis.X), std::abs(Axis.Y), std::abs(Axis.Z));
}

IMPLEMENT_CLASS(URZ_MathFunctionLibrary)
    .Function("BuildCameraBasis", &URZ_MathFunctionLibrary::BuildCameraBasis, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"CameraRotation", "OutForward", "OutRight", "OutUp"})
    .Function("Min3", &URZ_MathFunctionLibrary::Min3, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"A", "B", "C"})
    .Function("MinFloat", &URZ_MathFunctionLibrary::MinFloat, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("MaxFloat", &URZ_MathFunctionLibrary::MaxFloat, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("MinInt", &URZ_MathFunctionLibrary::MinInt, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("MaxInt", &URZ_MathFunctionLibrary::MaxInt, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("RoundUpToPowerOfTwo", &URZ_MathFunctionLibrary::RoundUpToPowerOfTwo, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Arg"})
    .Function("GetScaledAxis", &URZ_MathFunctionLibrary::GetScaledAxis, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"InRotator", "InAxis"});
