#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"

class AActor;
class UAbilitySystemComponent;

// Ability-trigger services the game frame needs of an ability system component.
namespace TarnwickAbilityTriggers
{
// Whether a granted ability lists TriggerTag (exactly) among its triggers.
bool HasAbilityThatRespondsToTrigger(const UAbilitySystemComponent* AbilitySystem, FGameplayTag TriggerTag);

// Sends a gameplay event: every granted ability triggered by EventTag through a gameplay event is
// activated. Returns how many started. The engine stand-in's component has no event entry of its
// own yet, so the instigator and target do not reach the ability.
int32 SendGameplayEvent(UAbilitySystemComponent* AbilitySystem, FGameplayTag EventTag, AActor* Instigator, AActor* Target);
}
