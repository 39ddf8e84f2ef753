#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGSettings.h"

// Writes fractal 3D Perlin noise sampled at each "Points" point into OutputAttribute (a float
// attribute), or into the point's density when no attribute is named.
class UPCGNoise3DSettings : public UPCGSettings
{
    DECLARE_CLASS(UPCGNoise3DSettings, UPCGSettings)

public:
    float NoiseScale = 100.0f;
    // At least one octave is sampled.
    int32 Octaves = 1;
    // Clamped to [0, 1].
    float Persistence = 0.5f;
    // At least 1.
    float Lacunarity = 2.0f;
    FName OutputAttribute;

    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

namespace RZNoise3D
{
// Gradient noise in [-1, 1], 0 on every whole-numbered lattice point; the same on every machine.
float PerlinNoise3D(const FVector& Location);
// The fractal sum of the settings at a location, normalised by the octaves' total amplitude.
float FractalNoise(const UPCGNoise3DSettings& Settings, const FVector& Location);
}
