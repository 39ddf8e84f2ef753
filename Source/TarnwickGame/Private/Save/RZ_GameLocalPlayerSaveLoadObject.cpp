/*
 * Registers the local player's save class, whose LocalPlayerInitialized flag is saved and visible
 * to Blueprint.
 */
#include "Save/RZ_GameLocalPlayerSaveLoadObject.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_GameLocalPlayerSaveLoadObject)
    .Property("LocalPlayerInitialized", &ThisClass::LocalPlayerInitialized, CPF_SaveGame | CPF_BlueprintVisible);
