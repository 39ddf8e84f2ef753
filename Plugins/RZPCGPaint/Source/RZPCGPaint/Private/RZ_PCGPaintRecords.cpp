/*
 * Registers the mask tile class with the reflection system, nothing more.
 */
#include "RZ_PCGPaintRecords.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_PCGPaintMaskTile);
