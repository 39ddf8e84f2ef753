/*
 * Tells whether an actor can be interacted with right now, by combining a manual switch with the
 * abilities granted to the owner.
 */
#include "Components/TarnwickInteractableComponent.h"

#include "Components/TarnwickAbilityTriggers.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GameFramework/Actor.h"
#include "DeveloperSettings/TarnwickTags.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickInteractableComponent)
    .Function("SetCanBeInteractedWith", &ThisClass::SetCanBeInteractedWith, FUNC_BlueprintCallable, {"bCanBeInteractedWith"})
    .Function("GetCanBeInteractedWith", &ThisClass::GetCanBeInteractedWith, FUNC_BlueprintCallable | FUNC_BlueprintPure);

bool UTarnwickInteractableComponent::GetCanBeInteractedWith() const
{
    // The switch has the last word when off; abilities cannot override it.
    if (!bCanBeInteracted) return false;
    const AActor* Owner = GetOwner();
    const UTarnwickAbilitySystemComponent* AbilitySystem = Owner ? Owner->FindComponentByClass<UTarnwickAbilitySystemComponent>() : nullptr;
    // An owner without an ability system depends on the switch alone. With one, some granted
    // ability must respond to the Interactable tag.
    if (!AbilitySystem) return true;
    const UTarnwickTags* Tags = UTarnwickTags::Get();
    return Tags && TarnwickAbilityTriggers::HasAbilityThatRespondsToTrigger(AbilitySystem, Tags->TagAbilities.Interactable);
}
