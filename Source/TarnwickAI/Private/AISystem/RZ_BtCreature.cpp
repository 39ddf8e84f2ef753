/*
 * Sets up a creature that carries a behaviour tree brain and a significance component from
 * construction.
 */
#include "AISystem/RZ_BtCreature.h"

#include "AISystem/Components/RZ_BtCharacterComponent.h"
#include "BehaviorTree/BtInstance.h"
#include "Components/TarnwickSignificanceComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_BtCreature)
    .Property("BehaviourTreeBrain", &ThisClass::BehaviourTreeBrain, CPF_None)
    .Property("Significance", &ThisClass::Significance, CPF_None);

ARZ_BtCreature::ARZ_BtCreature()
{
    // The subobject names identify these components in saved Blueprints and levels, so renaming
    // one can lose the values stored for it.
    BehaviourTreeBrain = CreateDefaultSubobject<URZ_BtCharacterComponent>(TEXT("BehaviourTreeBrain"));
    Significance = CreateDefaultSubobject<UTarnwickSignificanceComponent>(TEXT("Significance"));
    if (UCharacterMovementComponent* Movement = GetCharacterMovement()) Movement->bUseAccelerationForPaths = true;
}
