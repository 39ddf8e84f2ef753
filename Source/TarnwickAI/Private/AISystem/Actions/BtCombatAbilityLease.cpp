/*
 * Keeps track of the gameplay abilities a behavior tree node sets off, so that they can be
 * cancelled together and the node told when the last one has ended. Start binds to the ability
 * system's activated and ended callbacks; Activate and SendEvent raise bActivating while they run,
 * and abilities that activate in that span go into Owned. Cancel ends them and refuses further
 * activations. Abilities that outlive it are awaited in OnAbilityEnded, which acknowledges the
 * cancellation with the token taken in Start.
 */
#include "AISystem/Actions/BtCombatAbilityLease.h"

#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtRuntimeNode.h"
#include "GameplayAbility.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UBtCombatAbilityLease)
    .Property("Owned", &ThisClass::Owned)
    .Function("Start", &UBtCombatAbilityLease::Start, FUNC_BlueprintCallable, {"Node", "AbilitySystem"})
    .Function("Activate", &UBtCombatAbilityLease::Activate, FUNC_BlueprintCallable, {"Handle"})
    .Function("SendEvent", &UBtCombatAbilityLease::SendEvent, FUNC_BlueprintCallable, {"Tag", "Payload"})
    .Function("Owns", &UBtCombatAbilityLease::Owns, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Ability"})
    .Function("Cancel", &UBtCombatAbilityLease::Cancel, FUNC_BlueprintCallable, {"bAcknowledgeWhenReleased"});

namespace
{
bool IsLiveForLease(const UObject* Object)
{
    return IsValid(Object);
}

// Overload resolution picks this one for the ability system: a component being torn down can still
// pass IsValid, so its destroy flag is checked too.
bool IsLiveForLease(const UActorComponent* Component)
{
    return IsValid(Component) && !Component->IsBeingDestroyed();
}

bool IsRunningAbility(const UGameplayAbility* Ability)
{
    return IsValid(Ability) && Ability->IsActive();
}
}

// Takes effect once per lease. A refused call changes nothing, so it may be tried again; a call
// after success returns false and keeps the first bindings.
bool UBtCombatAbilityLease::Start(UBtRuntimeNode* Node, UAbilitySystemComponent* AbilitySystem)
{
    if (bStarted || !IsLiveForLease(Node) || !IsLiveForLease(AbilitySystem) || !AbilitySystem->IsOwnerActorAuthoritative())
    {
        return false;
    }
    bStarted = true;
    OwnerNode = Node;
    // Taken now so that a late acknowledgement names this activation of the node and not a newer
    // one.
    Token = Node->GetActivationToken();
    AbilitySystemComponent = AbilitySystem;
    ActivatedHandle = AbilitySystem->AbilityActivatedCallbacks.AddUObject(this, &UBtCombatAbilityLease::OnAbilityActivated);
    EndedHandle = AbilitySystem->AbilityEndedCallbacks.AddUObject(this, &UBtCombatAbilityLease::OnAbilityEnded);
    return true;
}

// The callback reports activations from any cause; bActivating filters out those this lease did
// not set off. Class default objects are skipped because they are shared and not one run's
// instance, and AddUnique covers an instance that is activated again.
void UBtCombatAbilityLease::OnAbilityActivated(UGameplayAbility* Ability)
{
    if (bActivating && !bCancelled && IsValid(Ability) && !Ability->HasAnyFlags(RF_ClassDefaultObject))
    {
        Owned.AddUnique(Ability);
    }
}

bool UBtCombatAbilityLease::Activate(FGameplayAbilitySpecHandle Handle)
{
    UAbilitySystemComponent* AbilitySystem = AbilitySystemComponent.Get();
    if (!IsValid(AbilitySystem) || bCancelled)
    {
        return false;
    }
    const FGameplayAbilitySpec* Spec = AbilitySystem->FindAbilitySpecFromHandle(Handle);
    if (!Spec || !Spec->Ability || Spec->IsActive())
    {
        return false;
    }
    // Owned tracks ability instances, so a policy that creates none is refused before activation.
    const EGameplayAbilityInstancingPolicy Policy = Spec->Ability->GetInstancingPolicy();
    if (Policy != EGameplayAbilityInstancingPolicy::InstancedPerActor && Policy != EGameplayAbilityInstancingPolicy::InstancedPerExecution)
    {
        return false;
    }
    TGuardValue<bool> Activating(bActivating, true);
    return AbilitySystem->TryActivateAbility(Handle, false);
}

int32 UBtCombatAbilityLease::SendEvent(FGameplayTag Tag, FGameplayEventData Payload)
{
    UAbilitySystemComponent* AbilitySystem = AbilitySystemComponent.Get();
    if (!IsValid(AbilitySystem) || bCancelled)
    {
        return 0;
    }
    // The guard puts the flag back on leaving the scope, so abilities activated later by others
    // are not recorded.
    TGuardValue<bool> Activating(bActivating, true);
    return AbilitySystem->HandleGameplayEvent(Tag, &Payload);
}

bool UBtCombatAbilityLease::Owns(UGameplayAbility* Ability) const
{
    return IsRunningAbility(Ability) && Owned.Contains(Ability);
}

// Returns true when no owned ability is left running. With two owned abilities of which one ends
// at once, Owned holds one, the result is false, and the acknowledgement, if asked for, follows
// when that one ends.
bool UBtCombatAbilityLease::Cancel(bool bAcknowledgeWhenReleased)
{
    bCancelled = true;
    // CancelAbility can run OnAbilityEnded before it returns; this flag keeps that nested call
    // from acknowledging while the return value already carries the answer.
    TGuardValue<bool> InCancel(bInCancel, true);
    // Iterates over a copy because OnAbilityEnded removes entries from Owned during the loop.
    const TArray<TObjectPtr<UGameplayAbility>> Snapshot = Owned;
    for (UGameplayAbility* Ability : Snapshot)
    {
        if (IsRunningAbility(Ability))
        {
            Ability->CancelAbility(Ability->GetCurrentAbilitySpecHandle(), Ability->GetCurrentActorInfo(), Ability->GetCurrentActivationInfo(), true);
        }
    }
    Owned.RemoveAll([](const TObjectPtr<UGameplayAbility>& Ability) { return !IsRunningAbility(Ability.Get()); });
    if (bAcknowledgeWhenReleased && !Owned.IsEmpty())
    {
        bWaitingForRelease = true;
    }
    else
    {
        bWaitingForRelease = false;
        if (Owned.IsEmpty())
        {
            RemoveBindings();
        }
    }
    return Owned.IsEmpty();
}

void UBtCombatAbilityLease::OnAbilityEnded(UGameplayAbility* Ability)
{
    const int32 Removed = Owned.Remove(Ability);
    if (Removed == 0 || !Owned.IsEmpty() || !bWaitingForRelease || bInCancel)
    {
        return;
    }
    // The waiting state and the bindings are cleared before the node is told, so whatever it does
    // in response meets a finished lease.
    bWaitingForRelease = false;
    RemoveBindings();
    if (UBtRuntimeNode* Node = OwnerNode.Get())
    {
        Node->AcknowledgeCancellation(Token);
    }
}

void UBtCombatAbilityLease::BeginDestroy()
{
    RemoveBindings();
    Super::BeginDestroy();
}

void UBtCombatAbilityLease::RemoveBindings()
{
    if (UAbilitySystemComponent* AbilitySystem = AbilitySystemComponent.Get())
    {
        AbilitySystem->AbilityActivatedCallbacks.Remove(ActivatedHandle);
        AbilitySystem->AbilityEndedCallbacks.Remove(EndedHandle);
    }
    ActivatedHandle.Reset();
    EndedHandle.Reset();
}
