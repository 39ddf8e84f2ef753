/*
 * Registers an abstract class with the reflection system and opens its two difficulty offset
 * values to the editor and Blueprints.
 */
#include "ActorPopulation/RZ_DifficultyProvider.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_DifficultyProvider)
    .Abstract()
    .Property("DifficultyOffsetBase", &ThisClass::DifficultyOffsetBase, CPF_Edit | CPF_BlueprintVisible)
    .Property("DifficultyOffsetRandomness", &ThisClass::DifficultyOffsetRandomness, CPF_Edit | CPF_BlueprintVisible);
