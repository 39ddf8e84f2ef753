/*
 * Sets up and registers a component that never ticks and holds stored spawn points.
 */
#include "ActorPopulation/RZ_EncounterSpawnPointComponent.h"

#include "UObject/ReflectionBuilder.h"

URZ_EncounterSpawnPointComponent::URZ_EncounterSpawnPointComponent()
{
    PrimaryComponentTick.bCanEverTick = false;
}

IMPLEMENT_CLASS(URZ_EncounterSpawnPointComponent);
