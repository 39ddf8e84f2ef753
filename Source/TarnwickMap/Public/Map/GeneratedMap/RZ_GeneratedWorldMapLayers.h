#pragma once

#include "CoreMinimal.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapManager.h"
#include "Rendering/SceneCaptureComponent2D.h"
#include "UObject/ObjectPtr.h"
#include "VoxelAssets.h"
#include "VoxelColorQuery.h"

class UTexture2D;
class UVoxelFloatMetadata;

// A layer whose textures the voxel terrain kit renders from a height layer of the terrain.
class URZ_VoxelHeight_WorldMapLayer : public URZ_GeneratedWorldMapLayer
{
    DECLARE_CLASS(URZ_VoxelHeight_WorldMapLayer, URZ_GeneratedWorldMapLayer)

public:
    URZ_VoxelHeight_WorldMapLayer() = default;

    // The terrain layer the textures are rendered from (empty: the first voxel world's first layer).
    FVoxelStackHeightLayer StackLayer;

protected:
    // Makes a (Resolution / 2)-square render target under the name, cleared to opaque black, and
    // has the kit render the four channel queries over the map's square into it. The layer reports
    // to its manager once every job it started has ended, also a failed one.
    void GenerateTextureFromQuery(FName TextureName, const FVoxelFloatQuery& R, const FVoxelFloatQuery& G, const FVoxelFloatQuery& B,
                                  const FVoxelFloatQuery& A, ETextureRenderTargetFormat Format);

private:
    void OnTextureJobDone(bool bSucceeded);
};

// The biome texture: streams (R), troll paths (G), terrain height (B) and water (A).
class URZ_Biomes_WorldMapLayer : public URZ_VoxelHeight_WorldMapLayer
{
    DECLARE_CLASS(URZ_Biomes_WorldMapLayer, URZ_VoxelHeight_WorldMapLayer)

public:
    URZ_Biomes_WorldMapLayer() = default;

    void GenerateLayer() override;

    TObjectPtr<UVoxelFloatMetadata> StreamsMetadata;
    TObjectPtr<UVoxelFloatMetadata> TrollPathMetadata;
    TObjectPtr<UVoxelFloatMetadata> WaterMetadata;
};

// The micro-biome texture: every micro-biome stamp of the stepped terrain painted in its
// collection's colour on the CPU, solid up to NoiseAmount beyond the stamp's rectangle and dithered
// over LeakDistance beyond that. The dither is drawn from a stream seeded by the world seed, so
// every machine of one world paints the same texture.
class URZ_Microbiomes_WorldMapLayer : public URZ_GeneratedWorldMapLayer
{
    DECLARE_CLASS(URZ_Microbiomes_WorldMapLayer, URZ_GeneratedWorldMapLayer)

public:
    URZ_Microbiomes_WorldMapLayer() = default;

    void GenerateLayer() override;

    // World units.
    float NoiseAmount = 30.0f;
    float LeakDistance = 5000.0f;

    // The painted texture, or null when the map has no pixels.
    UTexture2D* PaintTexture() const;
};
