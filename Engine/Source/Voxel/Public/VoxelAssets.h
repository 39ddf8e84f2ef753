#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

// A named height layer of the terrain: the height field a layer stack evaluates before its stamps.
// Height = BaseHeight + Amplitude * fractal noise of (X, Y) / FeatureSizeCm, seeded by the world seed
// and the layer's name.
class UVoxelLayer : public UObject
{
    DECLARE_CLASS(UVoxelLayer, UObject)

public:
    // Centimetres.
    float BaseHeight = 0.0f;
    float Amplitude = 2000.0f;
    float FeatureSizeCm = 20000.0f;
    // Noise octaves, 1 to 8.
    int32 Octaves = 4;
};

// An ordered set of height layers; a voxel world generates the layers of its stack.
class UVoxelLayerStack : public UObject
{
    DECLARE_CLASS(UVoxelLayerStack, UObject)

public:
    TArray<TObjectPtr<UVoxelLayer>> Layers;
};

// A value the terrain carries beside its heights (a biome weight, a water depth, a painted mask).
class UVoxelMetadata : public UObject
{
    DECLARE_CLASS(UVoxelMetadata, UObject)
};

class UVoxelFloatMetadata : public UVoxelMetadata
{
    DECLARE_CLASS(UVoxelFloatMetadata, UVoxelMetadata)

public:
    // The value where nothing writes one (only used for metadata no biome, water or stamp defines).
    float DefaultValue = 0.0f;
};

// Base of the function libraries whose functions voxel graphs can call.
class UVoxelFunctionLibrary : public UObject
{
    DECLARE_CLASS(UVoxelFunctionLibrary, UObject)
};

// A layer stack and one of its height layers. A null layer means the stack's first layer; a null
// stack means the stack of the first voxel world that has a runtime.
struct FVoxelStackHeightLayer
{
    DECLARE_STRUCT(FVoxelStackHeightLayer)

    TObjectPtr<UVoxelLayerStack> Stack;
    TObjectPtr<UVoxelLayer> Layer;

    bool operator==(const FVoxelStackHeightLayer& Other) const { return Stack == Other.Stack && Layer == Other.Layer; }
};

// The value of one metadata at one point.
struct FVoxelMetadataValue
{
    float Float = 0.0f;

    float GetFloat() const { return Float; }
    // "%.4f" of the float, the same text on every machine.
    FString ToString() const;
};

// A surface type by name ("Ground", "Rock", "Sand", "Water"); None where nothing was resolved.
struct FVoxelSurfaceType
{
    FName Name;

    bool IsNone() const { return Name.IsNone(); }
    FString ToString() const { return Name.ToString(); }
    bool operator==(const FVoxelSurfaceType& Other) const { return Name == Other.Name; }
};

namespace VoxelSurfaceTypes
{
FName Ground();
FName Rock();
FName Sand();
FName Water();
}
