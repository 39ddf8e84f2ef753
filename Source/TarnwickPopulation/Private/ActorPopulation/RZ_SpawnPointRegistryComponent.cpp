/*
 * Registers the spawn point registry component with reflection, exposing no properties.
 */
#include "ActorPopulation/RZ_SpawnPointRegistryComponent.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_SpawnPointRegistryComponent);
