#include "Components/TarnwickAbilityTriggers.h"

#include "AbilitySystemComponent.h"
#include "GameplayAbility.h"

namespace TarnwickAbilityTriggers
{
namespace
{
bool IsTriggeredBy(const FGameplayAbilitySpec& Spec, FGameplayTag Tag, bool bEventsOnly)
{
    if (!Spec.Ability || !Tag.IsValid()) return false;
    for (const FAbilityTriggerData& Trigger : Spec.Ability->AbilityTriggers)
    {
        if (Trigger.TriggerTag == Tag && (!bEventsOnly || Trigger.TriggerSource == EGameplayAbilityTriggerSource::GameplayEvent)) return true;
    }
    return false;
}
}

bool HasAbilityThatRespondsToTrigger(const UAbilitySystemComponent* AbilitySystem, FGameplayTag TriggerTag)
{
    if (!AbilitySystem) return false;
    for (const FGameplayAbilitySpec& Spec : AbilitySystem->GetActivatableAbilities())
    {
        if (IsTriggeredBy(Spec, TriggerTag, false)) return true;
    }
    return false;
}

int32 SendGameplayEvent(UAbilitySystemComponent* AbilitySystem, FGameplayTag EventTag, AActor* Instigator, AActor* Target)
{
    if (!AbilitySystem) return 0;
    TArray<FGameplayAbilitySpecHandle> Triggered;
    for (const FGameplayAbilitySpec& Spec : AbilitySystem->GetActivatableAbilities())
    {
        if (IsTriggeredBy(Spec, EventTag, true)) Triggered.Add(Spec.Handle);
    }
    int32 Started = 0;
    for (const FGameplayAbilitySpecHandle& Handle : Triggered)
    {
        if (AbilitySystem->TryActivateAbility(Handle)) ++Started;
    }
    return Started;
}
}
