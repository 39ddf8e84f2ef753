#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

// Console variables of mesh blending, held by the console registry.
namespace MeshBlendCVars
{
extern TAutoConsoleVariable<bool> Enable;          // "r.MeshBlend.Enable": the activator runs
extern TAutoConsoleVariable<float> ProcessBudget;  // "r.MeshBlend.ProcessBudget"
extern TAutoConsoleVariable<bool> PCG;             // "r.MeshBlend.PCG": procedural-generation hooks
// "r.MeshBlend.Quality": 0 Low, 1 Medium, 2 High, 3 Epic; a scalability variable.
extern TAutoConsoleVariable<int32> Quality;
extern TAutoConsoleVariable<int32> Visualize;      // "r.MeshBlend.Visualize"
extern TAutoConsoleVariable<int32> FrameDither;    // "r.MeshBlend.FrameDither"
extern TAutoConsoleVariable<float> SmallSize;      // "r.MeshBlend.Small.Size"
extern TAutoConsoleVariable<float> SmallMinSize;   // "r.MeshBlend.Small.MinSize"
extern TAutoConsoleVariable<float> MediumSize;     // "r.MeshBlend.Medium.Size"
extern TAutoConsoleVariable<float> MediumMinSize;  // "r.MeshBlend.Medium.MinSize"
extern TAutoConsoleVariable<float> LargeSize;      // "r.MeshBlend.Large.Size"
extern TAutoConsoleVariable<float> LargeMinSize;   // "r.MeshBlend.Large.MinSize"
extern TAutoConsoleVariable<float> ExtraLargeSize;    // "r.MeshBlend.ExtraLarge.Size"
extern TAutoConsoleVariable<float> ExtraLargeMinSize; // "r.MeshBlend.ExtraLarge.MinSize"
// "r.MeshBlend.NoiseTexture": object path of the noise texture; empty for the plugin's own.
extern TAutoConsoleVariable<FString> NoiseTexture;
extern TAutoConsoleVariable<float> NoiseTileSize;  // "r.MeshBlend.NoiseTileSize"
extern TAutoConsoleVariable<float> NoiseFactor;    // "r.MeshBlend.NoiseFactor"
extern TAutoConsoleVariable<float> NoiseFade;      // "r.MeshBlend.NoiseFade"
extern TAutoConsoleVariable<float> NoiseOffset;    // "r.MeshBlend.NoiseOffset"
extern TAutoConsoleVariable<float> SlopeFactor;    // "r.MeshBlend.SlopeFactor"
}
