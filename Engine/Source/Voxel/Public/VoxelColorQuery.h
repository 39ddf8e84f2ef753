#pragma once

#include "Async/Future.h"
#include "CoreMinimal.h"
#include "Math/Box2D.h"
#include "UObject/ObjectPtr.h"
#include "VoxelAssets.h"

class UObject;
class UTextureRenderTarget2D;

// What one channel of a colour query reads.
enum class EVoxelFloatQueryType : uint8
{
    Constant = 0,
    Height = 1,
    Metadata = 2,
};

enum class EVoxelColorComponent : uint8
{
    R = 0,
    G = 1,
    B = 2,
    A = 3,
};

// One channel of a colour query: a constant, the layer's height, or a metadata value. Float
// metadata has one component, which any ComponentToExtract reads.
struct FVoxelFloatQuery
{
    EVoxelFloatQueryType Type = EVoxelFloatQueryType::Constant;
    float Constant = 0.0f;
    TObjectPtr<UVoxelMetadata> Metadata;
    EVoxelColorComponent ComponentToExtract = EVoxelColorComponent::R;
};

// Four channel queries, rendered together into the channels of one target.
struct FVoxelColorQuery
{
    FVoxelFloatQuery R;
    FVoxelFloatQuery G;
    FVoxelFloatQuery B;
    FVoxelFloatQuery A;
};

namespace VoxelColorQuery
{
// Renders the colour query of a height layer over Zone (world X and Y) into the target: texel
// (column, row) holds the channels' values at the centre of its square, column along X from
// Zone.Min.X and row along Y from Zone.Min.Y. The terrain is read on the workers; the texels are
// written on the game thread, where the future completes (a later frame) with true. It completes
// at once with false, the target untouched, when there is no target or it has no texels, the zone
// is empty, or no voxel world of the context's world has the layer.
TFuture<bool> RenderToRenderTarget(const UObject* WorldContextObject, const FVoxelStackHeightLayer& Layer, const FVoxelColorQuery& Query,
                                   const FBox2D& Zone, UTextureRenderTarget2D* Target);
}
