/*
 * Registers settings kept in the Game config and combines the configured stack and layer into one
 * struct.
 */
#include "Voxel/RZ_CharacterPopulationSettings.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_CharacterPopulationSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("Stack", &ThisClass::Stack, CPF_Config | CPF_Edit)
    .Property("Layer", &ThisClass::Layer, CPF_Config | CPF_Edit)
    .Function("GetVoxelLayers", &ThisClass::GetVoxelLayers, FUNC_BlueprintCallable | FUNC_BlueprintPure);

FVoxelStackHeightLayer URZ_CharacterPopulationSettings::GetVoxelLayers()
{
    // Config values are loaded into the class default object, so they are read from there and not
    // from a particular instance.
    const URZ_CharacterPopulationSettings* Settings = GetDefault<URZ_CharacterPopulationSettings>();
    FVoxelStackHeightLayer Layers;
    if (!Settings) return Layers;
    Layers.Stack = Settings->Stack.Get();
    Layers.Layer = Settings->Layer.Get();
    return Layers;
}
