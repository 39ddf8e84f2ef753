#pragma once

#include "CoreTypes.h"
#include "Math/Vector2D.h"

// Two-dimensional gradient (Perlin) noise over the classic permutation: 0 on every whole-number
// point, smooth in between, roughly within [-1, 1]. The same location always gives the same value.
struct FPerlinNoise
{
    static float Noise2D(const FVector2D& Location);
};
