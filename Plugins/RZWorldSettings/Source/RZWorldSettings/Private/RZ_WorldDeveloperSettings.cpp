#include "RZ_WorldDeveloperSettings.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_WorldDeveloperSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("WorldSize", &ThisClass::WorldSize, CPF_Config | CPF_Edit)
    .Property("HeightLayers", &ThisClass::HeightLayers, CPF_Config | CPF_Edit)
    // A layer that is not there leaves the caller's value as it was: the value goes in and comes back out.
    .Function("GetHeightLayer", &ThisClass::GetHeightLayer, FUNC_BlueprintCallable | FUNC_Const, {"LayerName", "OutLayer"})
        .Meta(TEXT("ScriptInOut"), TEXT("OutLayer"));

bool URZ_WorldDeveloperSettings::GetHeightLayer(FName LayerName, FVoxelStackHeightLayer& OutLayer) const
{
    const FVoxelStackHeightLayer* Found = HeightLayers.Find(LayerName);
    if (!Found) return false;
    OutLayer = *Found;
    return true;
}
