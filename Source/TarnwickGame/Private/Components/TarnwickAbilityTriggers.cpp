/*
 * Finds granted abilities by their trigger tags, either to ask whether one would respond or to
 * start those that listen for a gameplay event. Both functions share IsTriggeredBy and treat a
 * missing ability system as having no abilities.
 */
#include "Components/TarnwickAbilityTriggers.h"

#include "AbilitySystemComponent.h"
#include "GameplayAbility.h"

namespace TarnwickAbilityTriggers
{
namespace
{
bool IsTriggeredBy(const FGameplayAbilitySpec& Grant, FGameplayTag Tag, bool bEventsOnly)
{
    if (!Grant.Ability || !Tag.IsValid()) return false;
    for (const FAbilityTriggerData& Trigger : Grant.Ability->AbilityTriggers)
    {
        // With bEventsOnly, triggers from other sources are passed over, so an ability can count
        // in HasAbilityThatRespondsToTrigger and still not be started by SendGameplayEvent.
        if (Trigger.TriggerTag == Tag && (!bEventsOnly || Trigger.TriggerSource == EGameplayAbilityTriggerSource::GameplayEvent)) return true;
    }
    return false;
}
}

bool HasAbilityThatRespondsToTrigger(const UAbilitySystemComponent* AbilitySystem, FGameplayTag TriggerTag)
{
    if (!AbilitySystem) return false;
    for (const FGameplayAbilitySpec& Grant : AbilitySystem->GetActivatableAbilities())
    {
        if (IsTriggeredBy(Grant, TriggerTag, false)) return true;
    }
    return false;
}

int32 SendGameplayEvent(UAbilitySystemComponent* AbilitySystem, FGameplayTag EventTag, AActor* Instigator, AActor* Target)
{
    if (!AbilitySystem) return 0;
    // Handles are collected first and activated afterwards, because activating an ability may
    // change the list being walked.
    TArray<FGameplayAbilitySpecHandle> Triggered;
    for (const FGameplayAbilitySpec& Grant : AbilitySystem->GetActivatableAbilities())
    {
        if (IsTriggeredBy(Grant, EventTag, true)) Triggered.Add(Grant.Handle);
    }
    int32 Started = 0;
    for (const FGameplayAbilitySpecHandle& Handle : Triggered)
    {
        // An ability that refuses to start is not counted.
        if (AbilitySystem->TryActivateAbility(Handle)) ++Started;
    }
    return Started;
}
}
