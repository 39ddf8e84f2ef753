#pragma once

#include "CoreMinimal.h"

// Fixed names of the game module that several systems share.
namespace TarnwickGameNames
{
// The reason under which the world-generation stages boost procedural generation.
const FName WorldGeneration = TEXT("WorldGeneration");
// The structure grid's material set-up for its structure instances.
const FName StructureInstanceVisualsV1 = TEXT("RZ_StructureInstanceVisualsV1");
const FName CraftingRecipe = TEXT("CraftingRecipe");
// The static-mesh socket component.
const FName StaticWorldAsset = TEXT("StaticWorldAsset");
const FName MeshSocket = TEXT("MeshSocket");
const FName EncounterSpawner = TEXT("EncounterSpawner");
const FName EncounterSpawnComponent = TEXT("EncounterSpawnComponent");
const FName DataLayerReference = TEXT("DataLayerReference");
}

// Script-implemented events that native code calls by name.
namespace TarnwickScriptEventNames
{
// Button widgets.
const FName UpdateButtonStyle = TEXT("UpdateButtonStyle");
const FName UpdateButtonText = TEXT("UpdateButtonText");
// Confirmation screen.
const FName SetupDialog = TEXT("BP_OnSetupDialog");
// Key-binding list entries.
const FName SetPrimaryKeyText = TEXT("SetPrimaryKeyText");
const FName SetSecondaryKeyText = TEXT("SetSecondaryKeyText");
// Tab buttons and tab lists.
const FName SetTabLabelInfo = TEXT("SetTabLabelInfo");
const FName SetupTab = TEXT("K2_SetupTab");
}
