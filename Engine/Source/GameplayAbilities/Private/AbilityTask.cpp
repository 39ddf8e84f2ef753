/*
 * Runs two kinds of work that outlast a single call: tasks owned by an ability, and async actions
 * that keep themselves alive. A task is registered with its ability in InitTask, starts through
 * ReadyForActivation, and finishes through either EndTask or the ability's OnOwnerEnded; bFinished
 * lets only the first of the two take effect.
 */
#include "AbilityTask.h"

#include "AbilityAsync.h"
#include "AbilitySystemComponent.h"
#include "GameFramework/Actor.h"
#include "GameplayAbility.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UAbilityTask);
IMPLEMENT_CLASS(UAbilityAsync);

void UAbilityTask::InitTask(UGameplayAbility* OwningAbility, FName InInstanceName)
{
    Ability = OwningAbility;
    InstanceName = InInstanceName;
    if (OwningAbility)
    {
        AbilitySystemComponent = OwningAbility->GetAbilitySystemComponentFromActorInfo();
        OwningAbility->OnGameplayTaskInitialized(*this);
    }
}

void UAbilityTask::ReadyForActivation()
{
    if (bFinished || bActive) return;
    bActive = true;
    Activate();
}

void UAbilityTask::EndTask()
{
    if (bFinished) return;
    bFinished = true;
    bActive = false;
    OnDestroy(false);
    if (UGameplayAbility* Owner = Ability.Get()) Owner->OnGameplayTaskDeactivated(*this);
}

// EndAbility calls this after emptying its task list, so unlike EndTask it sends no deactivation
// notice back. OnDestroy receives true here and false from EndTask.
void UAbilityTask::OnOwnerEnded()
{
    if (bFinished) return;
    bFinished = true;
    bActive = false;
    OnDestroy(true);
}

void UAbilityTask::OnDestroy(bool)
{
}

bool UAbilityTask::ShouldBroadcastAbilityTaskDelegates() const
{
    const UGameplayAbility* Owner = Ability.Get();
    return bActive && !bFinished && Owner && Owner->IsActive();
}

bool UAbilityAsync::SetAbilityActor(AActor* InActor)
{
    UAbilitySystemComponent* Component =
        InActor ? Cast<UAbilitySystemComponent>(InActor->FindComponentByClass(UAbilitySystemComponent::StaticClass())) : nullptr;
    AbilitySystemComponent = Component;
    return Component != nullptr;
}

void UAbilityAsync::Activate()
{
    if (bEnded || bActivated) return;
    bActivated = true;
    // Rooting keeps the garbage collector away while nothing else references the action, so once
    // activated it lives until EndAction.
    AddToRoot();
}

void UAbilityAsync::EndAction()
{
    if (bEnded) return;
    bEnded = true;
    if (IsRooted()) RemoveFromRoot();
    MarkAsGarbage();
}

bool UAbilityAsync::ShouldBroadcastDelegates() const
{
    return bActivated && !bEnded && AbilitySystemComponent.IsValid();
}
