#pragma once

#include "Character/CharacterPrimaryDataAsset.h"
#include "CoreMinimal.h"

class AActor;

// Which of a creature's two brains runs: the behaviour data asset's choice (the state tree when the
// character has no such asset), overridden by the behaviour-tree brain's InitialBrain unless that
// keeps the character default. Both brain components apply it at pre-initialization.
struct FRZ_BrainSelection
{
    static ERZ_BrainKind Select(const UBehaviourComponentDataAsset* Behaviour, ERZ_InitialBrain InitialBrain);
    // Reads the behaviour data asset of the character's data asset.
    static ERZ_BrainKind SelectFor(const AActor* Character, ERZ_InitialBrain InitialBrain);
};
