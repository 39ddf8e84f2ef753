/*
 * Registers the asset class with reflection, adding no properties of its own.
 */
#include "Biomes/ResourcePrimaryDataAsset.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UResourcePrimaryDataAsset);
