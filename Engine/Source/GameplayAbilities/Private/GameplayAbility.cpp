/*
 * Implements the life of an ability: granting, activation checks, cost, effects on its owner, and
 * ending. A spec describes one grant and is owned by the ability system component; abilities refer
 * to it by handle and look it up again when needed. CanActivateAbility decides whether a start is
 * allowed, CommitAbility pays the cost, and EndAbility shuts down the running tasks before telling
 * the component. The current handle, actor info and activation info must be set before the methods
 * that take no such arguments can give useful results.
 */
#include "GameplayAbility.h"

#include "AbilitySystemComponent.h"
#include "AbilityTask.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

#include <atomic>

IMPLEMENT_ENUM(EGameplayAbilityInstancingPolicy)
    .Value("NonInstanced", EGameplayAbilityInstancingPolicy::NonInstanced)
    .Value("InstancedPerActor", EGameplayAbilityInstancingPolicy::InstancedPerActor)
    .Value("InstancedPerExecution", EGameplayAbilityInstancingPolicy::InstancedPerExecution);
IMPLEMENT_ENUM(EGameplayAbilityNetExecutionPolicy)
    .Value("LocalPredicted", EGameplayAbilityNetExecutionPolicy::LocalPredicted)
    .Value("LocalOnly", EGameplayAbilityNetExecutionPolicy::LocalOnly)
    .Value("ServerInitiated", EGameplayAbilityNetExecutionPolicy::ServerInitiated)
    .Value("ServerOnly", EGameplayAbilityNetExecutionPolicy::ServerOnly);
IMPLEMENT_ENUM(EGameplayAbilityReplicationPolicy)
    .Value("ReplicateNo", EGameplayAbilityReplicationPolicy::ReplicateNo)
    .Value("ReplicateYes", EGameplayAbilityReplicationPolicy::ReplicateYes);
IMPLEMENT_ENUM(EGameplayAbilityTriggerSource)
    .Value("GameplayEvent", EGameplayAbilityTriggerSource::GameplayEvent)
    .Value("OwnedTagAdded", EGameplayAbilityTriggerSource::OwnedTagAdded)
    .Value("OwnedTagPresent", EGameplayAbilityTriggerSource::OwnedTagPresent);

IMPLEMENT_STRUCT(FAbilityTriggerData)
    .Property("TriggerTag", &ThisStruct::TriggerTag, CPF_Edit)
    .Property("TriggerSource", &ThisStruct::TriggerSource, CPF_Edit);

IMPLEMENT_STRUCT(FGameplayAbilitySpecHandle).Property("Handle", &ThisStruct::Handle);
IMPLEMENT_STRUCT(FGameplayEventData)
    .Property("EventTag", &ThisStruct::EventTag)
    .Property("Instigator", &ThisStruct::Instigator)
    .Property("Target", &ThisStruct::Target)
    .Property("EventMagnitude", &ThisStruct::EventMagnitude);

// What scripts read of a grant; the instances and the activation state stay native.
IMPLEMENT_STRUCT(FGameplayAbilitySpec)
    .Property("Handle", &ThisStruct::Handle)
    .Property("Ability", &ThisStruct::Ability)
    .Property("Level", &ThisStruct::Level)
    .Property("InputID", &ThisStruct::InputID)
    .Property("DynamicAbilityTags", &ThisStruct::DynamicAbilityTags)
    .Property("InputPressed", &ThisStruct::InputPressed)
    .Property("ActiveCount", &ThisStruct::ActiveCount);

IMPLEMENT_CLASS(UGameplayAbility)
    .Property("AbilityTags", &ThisClass::AbilityTags, CPF_Edit)
    .Property("CancelAbilitiesWithTag", &ThisClass::CancelAbilitiesWithTag, CPF_Edit)
    .Property("BlockAbilitiesWithTag", &ThisClass::BlockAbilitiesWithTag, CPF_Edit)
    .Property("ActivationOwnedTags", &ThisClass::ActivationOwnedTags, CPF_Edit)
    .Property("ActivationRequiredTags", &ThisClass::ActivationRequiredTags, CPF_Edit)
    .Property("ActivationBlockedTags", &ThisClass::ActivationBlockedTags, CPF_Edit)
    .Property("SourceRequiredTags", &ThisClass::SourceRequiredTags, CPF_Edit)
    .Property("SourceBlockedTags", &ThisClass::SourceBlockedTags, CPF_Edit)
    .Property("TargetRequiredTags", &ThisClass::TargetRequiredTags, CPF_Edit)
    .Property("TargetBlockedTags", &ThisClass::TargetBlockedTags, CPF_Edit)
    .Property("AbilityTriggers", &ThisClass::AbilityTriggers, CPF_Edit)
    .Property("CostGameplayEffectClass", &ThisClass::CostGameplayEffectClass, CPF_Edit)
    .Property("InstancingPolicy", &ThisClass::InstancingPolicy, CPF_Edit)
    .Property("NetExecutionPolicy", &ThisClass::NetExecutionPolicy, CPF_Edit)
    .Property("ReplicationPolicy", &ThisClass::ReplicationPolicy, CPF_Edit);

FGameplayAbilitySpecHandle FGameplayAbilitySpecHandle::GenerateNewHandle()
{
    static std::atomic<int32> Next{0};
    FGameplayAbilitySpecHandle New;
    // The increment comes before the read, so the first handle is 1. The atomic counter keeps
    // handles distinct even if they are requested from several threads.
    New.Handle = ++Next;
    return New;
}

bool FGameplayAbilityActorInfo::IsNetAuthority() const
{
    const AActor* Owner = OwnerActor.Get();
    return Owner && Owner->HasAuthority();
}

// Asks the most direct source first: the avatar pawn's controller, then a controller in the owner
// chain, then network authority.
bool FGameplayAbilityActorInfo::IsLocallyControlled() const
{
    if (const APawn* Pawn = Cast<APawn>(AvatarActor.Get()))
    {
        // A pawn that no controller possesses can't answer, so the search goes on with the owner
        // chain.
        if (Pawn->GetController()) return Pawn->IsLocallyControlled();
    }
    // An actor owned by a player's controller belongs to that player's machine.
    const AActor* Owner = OwnerActor.Get();
    // The walk begins with the owner itself, so an owner that is a controller is found in the
    // first step.
    for (const AActor* Current = Owner; Current; Current = Current->GetOwner())
    {
        if (const AController* Controller = Cast<AController>(Current)) return Controller->IsLocalController();
    }
    // With no controller anywhere, the actor counts as local on the machine that has authority
    // over it.
    return IsNetAuthority();
}

FGameplayAbilitySpec::FGameplayAbilitySpec(UGameplayAbility* InAbility, int32 InLevel, int32 InInputID, UObject* InSourceObject)
    : Ability(InAbility), Level(InLevel), InputID(InInputID), SourceObject(InSourceObject)
{
}

// Only an ability instanced per actor has one lasting instance to return; the other policies give
// null even while instances exist. Non-replicated instances are preferred over replicated ones.
UGameplayAbility* FGameplayAbilitySpec::GetPrimaryInstance() const
{
    if (!Ability || Ability->GetInstancingPolicy() != EGameplayAbilityInstancingPolicy::InstancedPerActor) return nullptr;
    if (!NonReplicatedInstances.IsEmpty()) return NonReplicatedInstances[0].Get();
    if (!ReplicatedInstances.IsEmpty()) return ReplicatedInstances[0].Get();
    return nullptr;
}

// Returns a new array, so a caller can loop over it while ending abilities changes the spec's own
// lists. Replicated instances come first here, the reverse of the preference in
// GetPrimaryInstance.
TArray<UGameplayAbility*> FGameplayAbilitySpec::GetAbilityInstances() const
{
    TArray<UGameplayAbility*> Instances;
    for (const TObjectPtr<UGameplayAbility>& Instance : ReplicatedInstances) Instances.Add(Instance.Get());
    for (const TObjectPtr<UGameplayAbility>& Instance : NonReplicatedInstances) Instances.Add(Instance.Get());
    return Instances;
}

void UGameplayAbility::SetCurrentInfo(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                                      const FGameplayAbilityActivationInfo& ActivationInfo)
{
    CurrentSpecHandle = Handle;
    CurrentActorInfo = ActorInfo;
    CurrentActivationInfo = ActivationInfo;
}

// Every test must pass, and the first failure ends the check. The cost comes last because it
// builds an effect spec, while the tests before it are plain lookups.
bool UGameplayAbility::CanActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                                          const FGameplayTagContainer* SourceTags, const FGameplayTagContainer* TargetTags,
                                          FGameplayTagContainer* OptionalRelevantTags) const
{
    UAbilitySystemComponent* Component = ActorInfo ? ActorInfo->AbilitySystemComponent.Get() : nullptr;
    // The handle must still refer to a granted ability, so an ability that was removed can't start
    // from an old handle.
    if (!Component || !Component->FindAbilitySpecFromHandle(Handle)) return false;
    if (Component->AreAbilityTagsBlocked(AbilityTags)) return false;
    if (Component->HasAnyMatchingGameplayTags(ActivationBlockedTags)) return false;
    if (!Component->HasAllMatchingGameplayTags(ActivationRequiredTags)) return false;
    // Null tags mean the caller has no source to judge, and then even SourceRequiredTags is not
    // enforced. An empty container is different: it fails as soon as one tag is required. The
    // target test below works the same way.
    if (SourceTags && (SourceTags->HasAny(SourceBlockedTags) || !SourceTags->HasAll(SourceRequiredTags))) return false;
    if (TargetTags && (TargetTags->HasAny(TargetBlockedTags) || !TargetTags->HasAll(TargetRequiredTags))) return false;
    return CheckCost(Handle, ActorInfo, OptionalRelevantTags);
}

// An ability without a cost class passes, even when there is no component. This only tests whether
// the cost can be paid; nothing is deducted.
bool UGameplayAbility::CheckCost(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayTagContainer*) const
{
    const UGameplayEffect* Cost = CostGameplayEffectClass.Get() ? GetDefault<UGameplayEffect>(CostGameplayEffectClass.Get()) : nullptr;
    if (!Cost) return true;
    UAbilitySystemComponent* Component = ActorInfo ? ActorInfo->AbilitySystemComponent.Get() : nullptr;
    if (!Component) return false;
    // Additive costs may not take an attribute below zero.
    FGameplayEffectSpec Spec(Cost, Component->MakeEffectContext(), float(GetAbilityLevel()));
    // The spec serves only to work out magnitudes and is never applied. The target is set before
    // the calculation so that it is there for magnitudes that depend on it.
    Spec.Target = Component;
    Spec.CalculateModifierMagnitudes();
    for (int32 Index = 0; Index < Cost->Modifiers.Num(); ++Index)
    {
        const FGameplayModifierInfo& Modifier = Cost->Modifiers[Index];
        // Other operations, and attributes the component has no set for, never block the
        // activation.
        if (Modifier.ModifierOp != EGameplayModOp::Additive || !Component->HasAttributeSetForAttribute(Modifier.Attribute)) continue;
        // Costs are negative magnitudes: with 30 left, -30 gives 0 and passes, while -31 gives -1
        // and fails. The negated comparison also turns down NaN, since NaN >= 0 is false.
        if (!(Component->GetNumericAttribute(Modifier.Attribute) + Spec.GetModifierMagnitude(Index) >= 0.0f)) return false;
    }
    return true;
}

// Applies the cost without testing it; CommitAbility does the test first.
void UGameplayAbility::ApplyCost(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo) const
{
    const UGameplayEffect* Cost = CostGameplayEffectClass.Get() ? GetDefault<UGameplayEffect>(CostGameplayEffectClass.Get()) : nullptr;
    if (Cost) ApplyGameplayEffectToOwner(Handle, ActorInfo, ActivationInfo, Cost, float(GetAbilityLevel()));
}

// Checks the cost again because attributes may have changed since CanActivateAbility. On false
// nothing has been paid, and the ability is still running, so the caller has to end it if it
// should stop.
bool UGameplayAbility::CommitAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo)
{
    if (!CheckCost(Handle, ActorInfo)) return false;
    ApplyCost(Handle, ActorInfo, ActivationInfo);
    return true;
}

void UGameplayAbility::ActivateAbility(FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo*, FGameplayAbilityActivationInfo, const FGameplayEventData*)
{
}

bool UGameplayAbility::IsEndAbilityValid(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) const
{
    // For a non-instanced ability bIsActive is not consulted, and the spec's own active state
    // decides alone.
    if (!bIsActive && GetInstancingPolicy() != EGameplayAbilityInstancingPolicy::NonInstanced) return false;
    UAbilitySystemComponent* Component = ActorInfo ? ActorInfo->AbilitySystemComponent.Get() : nullptr;
    const FGameplayAbilitySpec* Spec = Component ? Component->FindAbilitySpecFromHandle(Handle) : nullptr;
    return Spec && Spec->IsActive();
}

// Ends the ability once; later calls stop at the validity test. The order matters: tasks, then the
// active flag, then the message to the server, then listeners, and the component last.
void UGameplayAbility::EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo,
                                  bool bReplicateEndAbility, bool bWasCancelled)
{
    if (!IsEndAbilityValid(Handle, ActorInfo)) return;
    // Tasks end first, quietly.
    TArray<TWeakObjectPtr<UAbilityTask>> Tasks = ActiveTasks;
    // The loop runs over a copy, and the member list is emptied first. A task's OnDestroy may end
    // other tasks, which edits ActiveTasks through OnGameplayTaskDeactivated and would otherwise
    // disturb the iteration.
    ActiveTasks.Reset();
    for (const TWeakObjectPtr<UAbilityTask>& Task : Tasks)
    {
        // The list holds weak pointers, so tasks that are already gone are skipped.
        if (UAbilityTask* Alive = Task.Get()) Alive->OnOwnerEnded();
    }
    // Cleared before the broadcast, so a listener that calls EndAbility on an instanced ability
    // returns early instead of ending it twice.
    bIsActive = false;
    UAbilitySystemComponent* Component = ActorInfo ? ActorInfo->AbilitySystemComponent.Get() : nullptr;
    // Only a machine without authority reports the end, and only for an activation that ran under
    // a valid prediction key and was not rejected. The key is sent along with the handle to tell
    // the server which activation is meant.
    if (bReplicateEndAbility && Component && !Component->IsOwnerActorAuthoritative() &&
        ActivationInfo.ActivationMode != EGameplayAbilityActivationMode::Rejected && ActivationInfo.PredictionKeyWhenActivated.IsValidKey())
    {
        ProcessEventWithArgs(Component, TEXT("ServerEndAbility"), Handle.Handle, ActivationInfo.PredictionKeyWhenActivated.Current);
    }
    OnGameplayAbilityEnded.Broadcast(this);
    // Comes last, when tasks and listeners are done, and no member is read after it.
    if (Component) Component->NotifyAbilityEnded(Handle, this, bWasCancelled);
}

// A cancel is an ordinary end flagged as cancelled, so cancelling an ability that is not active
// does nothing.
void UGameplayAbility::CancelAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo,
                                     bool bReplicateCancelAbility)
{
    EndAbility(Handle, ActorInfo, ActivationInfo, bReplicateCancelAbility, true);
}

// Filling these in at grant time lets the level, the source object and the component be queried
// before the first activation. The activation info is left alone, as there is no activation yet.
void UGameplayAbility::OnGiveAbility(const FGameplayAbilityActorInfo* ActorInfo, const FGameplayAbilitySpec& Spec)
{
    CurrentActorInfo = ActorInfo;
    CurrentSpecHandle = Spec.Handle;
}

// Relies on the values stored by SetCurrentInfo, and reports a normal end that is replicated.
void UGameplayAbility::K2_EndAbility()
{
    EndAbility(CurrentSpecHandle, CurrentActorInfo, CurrentActivationInfo, true, false);
}

FGameplayAbilitySpec* UGameplayAbility::GetCurrentAbilitySpec() const
{
    UAbilitySystemComponent* Component = GetAbilitySystemComponentFromActorInfo();
    // Looked up afresh on each call, so a grant that has been removed gives null instead of a
    // stale pointer.
    return Component ? Component->FindAbilitySpecFromHandle(CurrentSpecHandle) : nullptr;
}

UAbilitySystemComponent* UGameplayAbility::GetAbilitySystemComponentFromActorInfo() const
{
    return CurrentActorInfo ? CurrentActorInfo->AbilitySystemComponent.Get() : nullptr;
}

AActor* UGameplayAbility::GetOwningActorFromActorInfo() const
{
    return CurrentActorInfo ? CurrentActorInfo->OwnerActor.Get() : nullptr;
}

UObject* UGameplayAbility::GetCurrentSourceObject() const
{
    const FGameplayAbilitySpec* Spec = GetCurrentAbilitySpec();
    return Spec ? Spec->GetSourceObject() : nullptr;
}

// Falls back to level 1 when there is no current spec, for example on an object that was never
// granted.
int32 UGameplayAbility::GetAbilityLevel() const
{
    const FGameplayAbilitySpec* Spec = GetCurrentAbilitySpec();
    return Spec ? Spec->Level : 1;
}

FActiveGameplayEffectHandle UGameplayAbility::ApplyGameplayEffectToOwner(FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo* ActorInfo,
                                                                         FGameplayAbilityActivationInfo ActivationInfo, const UGameplayEffect* GameplayEffect,
                                                                         float GameplayEffectLevel, int32 Stacks) const
{
    UAbilitySystemComponent* Component = ActorInfo ? ActorInfo->AbilitySystemComponent.Get() : nullptr;
    // Without a component or an effect nothing is applied, and the caller gets a default handle.
    if (!Component || !GameplayEffect) return FActiveGameplayEffectHandle();
    FGameplayEffectContextHandle Context = Component->MakeEffectContext();
    Context.AddSourceObject(GetCurrentSourceObject());
    FGameplayEffectSpec Spec(GameplayEffect, Context, GameplayEffectLevel);
    // Zero or negative counts become one stack, so a call that gets this far applies at least one.
    Spec.StackCount = FMath::Max(1, Stacks);
    // Passing the activation's prediction key links the effect to the activation that caused it.
    return Component->ApplyGameplayEffectSpecToSelf(Spec, ActivationInfo.PredictionKeyWhenActivated);
}

void UGameplayAbility::OnGameplayTaskInitialized(UAbilityTask& Task)
{
    ActiveTasks.Add(&Task);
}

void UGameplayAbility::OnGameplayTaskDeactivated(UAbilityTask& Task)
{
    // Also drops entries whose task no longer exists, which keeps the list from filling up with
    // dead pointers.
    ActiveTasks.RemoveAll([&Task](const TWeakObjectPtr<UAbilityTask>& Entry) { return Entry.Get() == &Task || !Entry.IsValid(); });
}
