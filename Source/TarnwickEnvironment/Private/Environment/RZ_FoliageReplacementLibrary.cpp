/*
 * Turns a transform into a 32-bit hash that ignores small differences, by snapping its parts to a
 * grid of about a tenth before taking checksums. Translation, rotation and scale are each reduced
 * to one checksum, and these are then mixed in that fixed order. Changing the step, the rounding
 * or the order changes the resulting hashes.
 */
#include "Environment/RZ_FoliageReplacementLibrary.h"

#include "Misc/Crc.h"
#include "Math/UnrealMathUtility.h"
#include "UObject/ReflectionBuilder.h"

#include <bit>
#include <cmath>

IMPLEMENT_CLASS(URZ_FoliageReplacementLibrary)
    .Function("GetStableTransformHash", &ThisClass::GetStableTransformHash, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Transform"});

namespace
{
// The step as the single-precision tenth it was written as, and its inverse in double precision.
constexpr double Step = static_cast<double>(0.1f);
constexpr double InvStep = 1.0 / Step;

// CRC-32/BZIP2 of the little-endian doubles.
template <int32 N>
uint32 CrcOfDoubles(const double (&Values)[N])
{
    static_assert(std::endian::native == std::endian::little, "the hash is defined over little-endian doubles");
    return FCrc::MemCrc_DEPRECATED(Values, static_cast<int32>(sizeof(Values)));
}

// Not symmetric: swapping A and B generally gives another result.
uint32 Combine(uint32 A, uint32 B)
{
    return A ^ (B + 0x9E3779B9u + (A << 6) + (A >> 2));
}
}

// Rounds to the nearest step, with halves going up: 12.34 becomes about 123.9 after scaling and
// adding 0.5, is floored to 123, and returns as roughly 12.3. Adding 0.5 also keeps negative zero
// out of the result, which matters because the checksum sees bytes, not values.
double URZ_FoliageReplacementLibrary::SnapLength(double Length)
{
    return std::floor(Length * InvStep + 0.5) * Step;
}

double URZ_FoliageReplacementLibrary::SnapAngle(double Degrees)
{
    return FMath::GridSnap(Degrees, Step);
}

// Angles are snapped as a rotator, then converted back, so it is the quaternion of the snapped
// angles that is hashed.
uint32 URZ_FoliageReplacementLibrary::GetStableTransformHash(const FTransform& Transform)
{
    FRotator Rotator = Transform.GetRotation().Rotator();
    Rotator.Pitch = SnapAngle(Rotator.Pitch);
    Rotator.Yaw = SnapAngle(Rotator.Yaw);
    Rotator.Roll = SnapAngle(Rotator.Roll);
    const FQuat Rotation = Rotator.Quaternion();
    const FVector Translation = Transform.GetTranslation();
    const FVector Scale = Transform.GetScale3D();
    const double Moved[3] = {SnapLength(Translation.X), SnapLength(Translation.Y), SnapLength(Translation.Z)};
    const double Turned[4] = {Rotation.X, Rotation.Y, Rotation.Z, Rotation.W};
    const double Scaled[3] = {SnapLength(Scale.X), SnapLength(Scale.Y), SnapLength(Scale.Z)};
    return Combine(Combine(CrcOfDoubles(Moved), CrcOfDoubles(Turned)), CrcOfDoubles(Scaled));
}
