#pragma once

#include "CoreMinimal.h"

// The noise texture of the mesh-blend rendering. "r.MeshBlend.RefreshNoiseTexture" loads it again
// from "r.MeshBlend.NoiseTexture" (the plugin's own texture when that is empty) and hands it to
// the rendering through the loader below, which the mesh-blend render pass binds. The loader
// answers whether the texture was loaded and taken.
DECLARE_DELEGATE_RetVal_OneParam(bool, FMeshBlendNoiseTextureLoader, const FString& /*TexturePath*/);

struct FMeshBlendNoiseTexture
{
    // The plugin's own tiling noise.
    static const TCHAR* GetDefaultTexturePath() { return TEXT("/MeshBlend/Materials/TilingNoise05.TilingNoise05"); }
    // The path the variable names, or the default path when it is empty.
    static FString GetConfiguredTexturePath();

    static FMeshBlendNoiseTextureLoader& OnLoadNoiseTexture();
    // Loads the configured texture through the loader; false, with a line on the output device,
    // when none is bound or loading failed.
    static bool RefreshNoiseTexture(FOutputDevice& Ar);
};
