#pragma once

// What the painting tool stores with a paint field's assets. The tool itself is an editing one; the
// running game only keeps these records.

#include "Containers/Map.h"
#include "Math/IntVector.h"
#include "Math/Vector.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPtr.h"

class UStaticMesh;

// One brush stroke step.
struct FRZ_PCGPaintDab
{
    FVector Position = FVector::ZeroVector;
    FVector Normal = FVector(0.0, 0.0, 1.0);
    float Radius = 0.0f;
    float Depth = 0.0f;
    float Falloff = 0.0f;
    bool bErase = false;
    bool bStaticMeshSurface = false;
};

// One painted sample of the mask (single precision, as the tool keeps it).
struct FRZ_PCGPaintMaskSample
{
    float Position[3] = {0.0f, 0.0f, 0.0f};
    float Normal[3] = {0.0f, 0.0f, 1.0f};
    float Depth = 0.0f;
    uint8 Coverage = 0;
};

// The samples of one cell of the mask, by sample index.
class URZ_PCGPaintMaskTile : public UObject
{
    DECLARE_CLASS(URZ_PCGPaintMaskTile, UObject)

public:
    TMap<int32, FRZ_PCGPaintMaskSample> Samples;
};

// Where the brush has painted: tiles by cell.
struct FRZ_PCGPaintMask
{
    TMap<FIntVector, TObjectPtr<URZ_PCGPaintMaskTile>> Tiles;
    float CellSize = 0.0f;
    int32 SampleCount = 0;
};

// A mesh the brush may place, with its share.
struct FRZ_PCGPaintResource
{
    TSoftObjectPtr<UStaticMesh> Mesh;
    float Weight = 1.0f;
    bool bAlignToSurface = false;
};

// What a field paints with.
struct FRZ_PCGPaintResources
{
    TArray<FRZ_PCGPaintResource> Entries;
    float Spacing = 0.0f;
    bool bUsePerResourceAlignment = false;
};
