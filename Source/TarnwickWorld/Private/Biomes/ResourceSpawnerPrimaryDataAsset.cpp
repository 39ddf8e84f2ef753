/*
 * Registers the asset class with its single editable property, HarvestableMeshes.
 */
#include "Biomes/ResourceSpawnerPrimaryDataAsset.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UResourceSpawnerPrimaryDataAsset)
    .Property("HarvestableMeshes", &ThisClass::HarvestableMeshes, CPF_Edit);
