#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// Functions of the foliage replacement that need no state.
class URZ_FoliageReplacementLibrary : public UObject
{
    DECLARE_CLASS(URZ_FoliageReplacementLibrary, UObject)

public:
    // A 32-bit hash of the transform that small floating-point differences do not change: rotation
    // (as pitch, yaw and roll), translation and scale are snapped to a step of a tenth (the single-
    // precision 0.1) first. The same transform gives the same value on every machine and in every
    // run. Script-callable.
    static uint32 GetStableTransformHash(const FTransform& Transform);

    // The snapping of the hash: a length (translation or scale component) to the nearest whole number
    // of steps, multiplying by the step's inverse; an angle in degrees by the engine's grid snapping,
    // dividing by the step. The two differ in the last bit for some values.
    static double SnapLength(double Length);
    static double SnapAngle(double Degrees);
};
