/*
 * Defines the console variables that tune mesh blending, with their defaults. The activator
 * subsystem reads Enable and ProcessBudget on the game thread in every tick, so changes to these
 * two take effect while running.
 */
#include "MeshBlendConsoleVariables.h"

namespace MeshBlendCVars
{
// Switching this off clears the activator's queues; switching it on again goes through the actors
// of the world anew.
TAutoConsoleVariable<bool> Enable(TEXT("r.MeshBlend.Enable"), true, TEXT("Enable/Disable the Activator."), ECVF_Default);
// Milliseconds per tick: the activator multiplies by 0.001 to get seconds and treats negative
// values as 0. The limit is tested between work items, so a single long item can overrun it.
TAutoConsoleVariable<float> ProcessBudget(TEXT("r.MeshBlend.ProcessBudget"), 0.3f, TEXT(".."), ECVF_Default);
TAutoConsoleVariable<bool> PCG(TEXT("r.MeshBlend.PCG"), true, TEXT("Enable/Disable helper functions that hook into PCG systems."),
                               ECVF_Default);
// ECVF_Scalability marks this as a setting that scalability groups may change.
TAutoConsoleVariable<int32> Quality(TEXT("r.MeshBlend.Quality"), 2, TEXT("Low, Medium, High, Epic"), ECVF_Scalability);
TAutoConsoleVariable<int32> Visualize(TEXT("r.MeshBlend.Visualize"), 0, TEXT(".."), ECVF_Default);
TAutoConsoleVariable<int32> FrameDither(TEXT("r.MeshBlend.FrameDither"), 1, TEXT(".."), ECVF_Default);
// The four size groups each have a Size and a MinSize, and each default MinSize is below its Size,
// from 1.5 against 6 up to 5 against 30. Keep that order when changing a pair.
TAutoConsoleVariable<float> SmallSize(TEXT("r.MeshBlend.Small.Size"), 6.0f, TEXT(".."), ECVF_Default);
TAutoConsoleVariable<float> SmallMinSize(TEXT("r.MeshBlend.Small.MinSize"), 1.5f, TEXT(".."), ECVF_Default);
TAutoConsoleVariable<float> MediumSize(TEXT("r.MeshBlend.Medium.Size"), 10.0f, TEXT(".."), ECVF_Default);
TAutoConsoleVariable<float> MediumMinSize(TEXT("r.MeshBlend.Medium.MinSize"), 3.0f, TEXT(".."), ECVF_Default);
TAutoConsoleVariable<float> LargeSize(TEXT("r.MeshBlend.Large.Size"), 20.0f, TEXT(".."), ECVF_Default);
TAutoConsoleVariable<float> LargeMinSize(TEXT("r.MeshBlend.Large.MinSize"), 3.0f, TEXT(".."), ECVF_Default);
TAutoConsoleVariable<float> ExtraLargeSize(TEXT("r.MeshBlend.ExtraLarge.Size"), 30.0f, TEXT(".."), ECVF_Default);
TAutoConsoleVariable<float> ExtraLargeMinSize(TEXT("r.MeshBlend.ExtraLarge.MinSize"), 5.0f, TEXT(".."), ECVF_Default);
TAutoConsoleVariable<FString> NoiseTexture(TEXT("r.MeshBlend.NoiseTexture"), FString(), TEXT(".."), ECVF_Default);
TAutoConsoleVariable<float> NoiseTileSize(TEXT("r.MeshBlend.NoiseTileSize"), 10.0f, TEXT(".."), ECVF_Default);
TAutoConsoleVariable<float> NoiseFactor(TEXT("r.MeshBlend.NoiseFactor"), 0.3f, TEXT(".."), ECVF_Default);
TAutoConsoleVariable<float> NoiseFade(TEXT("r.MeshBlend.NoiseFade"), 0.5f, TEXT(".."), ECVF_Default);
TAutoConsoleVariable<float> NoiseOffset(TEXT("r.MeshBlend.NoiseOffset"), 0.0f, TEXT(".."), ECVF_Default);
TAutoConsoleVariable<float> SlopeFactor(TEXT("r.MeshBlend.SlopeFactor"), 2.0f, TEXT(".."), ECVF_Default);
}
