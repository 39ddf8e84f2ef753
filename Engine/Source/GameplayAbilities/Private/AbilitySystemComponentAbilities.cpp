// Abilities of the ability system component: granting, activation with prediction, input, the
// replicated events and target data of activations, and what travels between server and client.
#include "AbilitySystemComponent.h"

#include "AbilitySystemLog.h"
#include "GameFramework/Actor.h"
#include "GameplayAbility.h"
#include "GameplayEffect.h"
#include "Net/RepLayout.h"
#include "UObject/ReflectedCall.h"
#include "UObject/UObjectGlobals.h"

namespace
{
// Prefers the grant's primary instance and falls back to the definition object in Spec.Ability.
// The result is null when the grant has neither, so callers test it before use.
UGameplayAbility* AbilityToRunFor(const FGameplayAbilitySpec& Spec)
{
    if (UGameplayAbility* Primary = Spec.GetPrimaryInstance()) return Primary;
    return Spec.Ability.Get();
}

// The abilities an active grant runs on: its instances, or its definition when it has none.
TArray<UGameplayAbility*> RunningAbilitiesOf(const FGameplayAbilitySpec& Spec)
{
    // The result is a separate array, so callers can loop over it while cancelling or ending
    // abilities, even when NotifyAbilityEnded takes an instance out of the grant's own lists. It
    // can be empty when the grant has neither instances nor a definition.
    TArray<UGameplayAbility*> Instances = Spec.GetAbilityInstances();
    if (Instances.IsEmpty() && Spec.Ability) Instances.Add(Spec.Ability.Get());
    return Instances;
}
}

// True where a local player controls the actor but the server owns its state. A listen server's
// own player is authoritative and so gets false, and a client watching another player's actor gets
// false as well.
bool UAbilitySystemComponent::IsPredictingClient() const
{
    return !IsOwnerActorAuthoritative() && ActorInfo.IsLocallyControlled();
}

// The garbage collector learns here of the definition and instances held by each grant. An object
// held in a grant but not reported here could be collected while the grant still points to it, so
// a new object member of the spec that nothing else reports needs a line in this loop.
void UAbilitySystemComponent::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UAbilitySystemComponent* This = static_cast<UAbilitySystemComponent*>(InThis);
    for (FGameplayAbilitySpec& Spec : This->ActivatableAbilities)
    {
        Collector.AddReferencedObject(Spec.Ability, This);
        Collector.AddReferencedObjects(Spec.ReplicatedInstances, This);
        Collector.AddReferencedObjects(Spec.NonReplicatedInstances, This);
    }
    Super::AddReferencedObjects(InThis, Collector);
}

UGameplayAbility* UAbilitySystemComponent::CreateNewInstanceOfAbility(FGameplayAbilitySpec& Spec, const UGameplayAbility* Ability)
{
    // The owning actor becomes the instance's outer, with the component standing in when there is
    // no owner.
    UObject* Outer = GetOwner() ? static_cast<UObject*>(GetOwner()) : static_cast<UObject*>(this);
    UGameplayAbility* Instance = NewObject<UGameplayAbility>(Outer, Ability->GetClass());
    // The replication policy picks which of the two lists keeps the instance. NotifyAbilityEnded
    // removes from both lists, so it does not need to know which one was used.
    if (Ability->GetReplicationPolicy() == EGameplayAbilityReplicationPolicy::ReplicateYes)
    {
        Spec.ReplicatedInstances.Add(Instance);
    }
    else
    {
        Spec.NonReplicatedInstances.Add(Instance);
    }
    return Instance;
}

// Adds a grant on the server and returns its handle, or a default handle when the ability is
// missing or the caller lacks authority. Clients get their grants through OnRep_ActivateAbilities
// instead.
FGameplayAbilitySpecHandle UAbilitySystemComponent::GiveAbility(const FGameplayAbilitySpec& InSpec)
{
    if (!InSpec.Ability)
    {
        UE_LOG(LogAbilitySystemComponent, Error, TEXT("GiveAbility called with an invalid Ability Class."));
        return FGameplayAbilitySpecHandle();
    }
    if (!IsOwnerActorAuthoritative())
    {
        UE_LOG(LogAbilitySystemComponent, Error, TEXT("GiveAbility called on ability %s on the client, not allowed!"), *InSpec.Ability->GetName());
        return FGameplayAbilitySpecHandle();
    }
    FGameplayAbilitySpec& Spec = ActivatableAbilities.Add_GetRef(InSpec);
    // A handle already set in the incoming spec is kept, and a new one is generated only when it
    // is not valid.
    if (!Spec.Handle.IsValid()) Spec.Handle = FGameplayAbilitySpecHandle::GenerateNewHandle();
    // The incoming spec may be a copy of a grant in use. Clearing the instances and the active
    // count keeps the new entry from sharing the other grant's running objects or starting out as
    // active.
    Spec.ReplicatedInstances.Reset();
    Spec.NonReplicatedInstances.Reset();
    Spec.ActiveCount = 0;
    // The per-actor instance is made before OnGiveAbility runs, so that the notification can reach
    // the instance rather than the definition.
    if (Spec.Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::InstancedPerActor)
    {
        CreateNewInstanceOfAbility(Spec, Spec.Ability.Get());
    }
    // The handle is copied while the reference still points into the list. The calls below may
    // grant or clear abilities, which can move or remove the entry.
    const FGameplayAbilitySpecHandle Handle = Spec.Handle;
    OnGiveAbility(Spec);
    RebuildReplicatedAbilities();
    BroadcastAbilityGiven(Handle);
    return Handle;
}

// Grants and activates in one step on the server. RemoveAfterActivation makes NotifyAbilityEnded
// clear the grant once it is no longer active. An ability that ends inside its own activation is
// therefore gone already when the handle is returned, and looking that handle up finds nothing.
FGameplayAbilitySpecHandle UAbilitySystemComponent::GiveAbilityAndActivateOnce(FGameplayAbilitySpec& Spec, const FGameplayEventData* EventData)
{
    if (!IsOwnerActorAuthoritative() || !Spec.Ability) return FGameplayAbilitySpecHandle();
    Spec.RemoveAfterActivation = true;
    const FGameplayAbilitySpecHandle Handle = GiveAbility(Spec);
    if (!Handle.IsValid()) return Handle;
    // Goes straight to InternalTryActivateAbility, without the checks on local control and
    // execution policy in TryActivateAbilityWithEvent. The default key marks an activation that no
    // client predicted.
    if (!InternalTryActivateAbility(Handle, FPredictionKey(), EventData))
    {
        // A refused activation never reaches NotifyAbilityEnded, so the grant has to be taken back
        // here or it would stay in the list.
        ClearAbility(Handle);
        return FGameplayAbilitySpecHandle();
    }
    return Handle;
}

void UAbilitySystemComponent::BroadcastAbilityGiven(FGameplayAbilitySpecHandle Handle)
{
    if (!OnAbilityGiven.IsBound()) return;
    // A copy: a listener may grant again, which moves the list's entries.
    const FGameplayAbilitySpec* Given = FindAbilitySpecFromHandle(Handle);
    if (!Given) return;
    const FGameplayAbilitySpec Copy = *Given;
    OnAbilityGiven.Broadcast(Copy);
}

void UAbilitySystemComponent::OnGiveAbility(FGameplayAbilitySpec& Spec)
{
    if (UGameplayAbility* Ability = AbilityToRunFor(Spec)) Ability->OnGiveAbility(&ActorInfo, Spec);
}

// Each instance is told of the removal. The definition is told only when the grant has no
// instances, so an instanced ability is not notified a second time through its definition.
void UAbilitySystemComponent::OnRemoveAbility(FGameplayAbilitySpec& Spec)
{
    for (UGameplayAbility* Instance : Spec.GetAbilityInstances())
    {
        if (Instance) Instance->OnRemoveAbility(&ActorInfo, Spec);
    }
    if (Spec.GetAbilityInstances().IsEmpty() && Spec.Ability) Spec.Ability->OnRemoveAbility(&ActorInfo, Spec);
}

// Removes a grant in a fixed order: mark it, cancel what runs, notify the ability, discard the
// instances, then drop the entry. The spec is looked up again after each step that runs ability
// code, because that code may change the list and leave the old pointer dangling.
void UAbilitySystemComponent::ClearAbility(const FGameplayAbilitySpecHandle& Handle)
{
    // Clients may not remove grants on their own. The exception is OnRep_ActivateAbilities, which
    // raises bReplicatedStateDirty while it removes what the server no longer lists.
    if (!IsOwnerActorAuthoritative() && !bReplicatedStateDirty) return;
    FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
    if (!Spec || Spec->PendingRemove) return;
    // Set before cancelling, because an ability that ends can come back here through
    // NotifyAbilityEnded when RemoveAfterActivation is set. The nested call then returns at the
    // test above. The mark also makes InternalTryActivateAbility refuse the grant while it is
    // being removed.
    Spec->PendingRemove = true;
    if (Spec->IsActive()) CancelAbilityHandle(Handle);
    Spec = FindAbilitySpecFromHandle(Handle);
    if (!Spec) return;
    OnRemoveAbility(*Spec);
    Spec = FindAbilitySpecFromHandle(Handle);
    if (!Spec) return;
    for (UGameplayAbility* Instance : Spec->GetAbilityInstances())
    {
        if (Instance) Instance->MarkAsGarbage();
    }
    ActivatableAbilities.RemoveAll([Handle](const FGameplayAbilitySpec& Entry) { return Entry.Handle == Handle; });
    if (IsOwnerActorAuthoritative()) RebuildReplicatedAbilities();
}

void UAbilitySystemComponent::ClearAllAbilities()
{
    // Handles are gathered first because ClearAbility erases entries from the list being walked. A
    // handle that an earlier removal has already cleared is simply not found.
    TArray<FGameplayAbilitySpecHandle> Handles;
    for (const FGameplayAbilitySpec& Spec : ActivatableAbilities) Handles.Add(Spec.Handle);
    for (const FGameplayAbilitySpecHandle& Handle : Handles) ClearAbility(Handle);
}

// The returned pointer refers to an entry of ActivatableAbilities and stays good only until that
// list grows or shrinks. Keep the handle and search again after calling anything that may grant or
// clear abilities.
FGameplayAbilitySpec* UAbilitySystemComponent::FindAbilitySpecFromHandle(FGameplayAbilitySpecHandle Handle)
{
    for (FGameplayAbilitySpec& Spec : ActivatableAbilities)
    {
        if (Spec.Handle == Handle) return &Spec;
    }
    return nullptr;
}

const FGameplayAbilitySpec* UAbilitySystemComponent::FindAbilitySpecFromHandle(FGameplayAbilitySpecHandle Handle) const
{
    return const_cast<UAbilitySystemComponent*>(this)->FindAbilitySpecFromHandle(Handle);
}

// Matches the exact class, so a grant of a derived class is not found. When several grants share
// the class, the first in the list is returned.
FGameplayAbilitySpec* UAbilitySystemComponent::FindAbilitySpecFromClass(TSubclassOf<UGameplayAbility> AbilityClass)
{
    for (FGameplayAbilitySpec& Spec : ActivatableAbilities)
    {
        if (Spec.Ability && Spec.Ability->GetClass() == AbilityClass.Get()) return &Spec;
    }
    return nullptr;
}

bool UAbilitySystemComponent::TryActivateAbility(FGameplayAbilitySpecHandle Handle, bool bAllowRemoteActivation)
{
    return TryActivateAbilityWithEvent(Handle, bAllowRemoteActivation, nullptr);
}

// Decides where an activation runs, from the ability's execution policy, authority and local
// control. It either activates here, asks the server, or does both for a predicted ability. True
// means that the ability was activated on this machine.
bool UAbilitySystemComponent::TryActivateAbilityWithEvent(FGameplayAbilitySpecHandle Handle, bool bAllowRemoteActivation, const FGameplayEventData* EventData)
{
    FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
    if (!Spec || !Spec->Ability)
    {
        UE_LOG(LogAbilitySystemComponent, Warning, TEXT("TryActivateAbility called with invalid Handle"));
        return false;
    }
    const EGameplayAbilityNetExecutionPolicy Policy = Spec->Ability->GetNetExecutionPolicy();
    const bool bAuthority = IsOwnerActorAuthoritative();
    const bool bLocal = ActorInfo.IsLocallyControlled();

    if (!bLocal && (Policy == EGameplayAbilityNetExecutionPolicy::LocalOnly || Policy == EGameplayAbilityNetExecutionPolicy::LocalPredicted))
    {
        // The server cannot start an ability that belongs to a remote client's input.
        return false;
    }
    // The client runs nothing itself for these policies. It returns false even after sending a
    // request, so callers cannot read false as proof that nothing will happen.
    if (!bAuthority && (Policy == EGameplayAbilityNetExecutionPolicy::ServerOnly || Policy == EGameplayAbilityNetExecutionPolicy::ServerInitiated))
    {
        if (bAllowRemoteActivation)
        {
            ProcessEventWithArgs(this, TEXT("ServerTryActivateAbility"), Handle.Handle, Spec->InputPressed, 0);
        }
        return false;
    }
    // The client activates first under a new key and then sends that key to the server. The key
    // ties the server's answer to this activation. When the local attempt is refused, the server
    // is not asked at all.
    if (!bAuthority && Policy == EGameplayAbilityNetExecutionPolicy::LocalPredicted)
    {
        const FPredictionKey Key = FPredictionKey::CreateNewPredictionKey();
        // Read before activating, because ability code may change the list and leave Spec pointing
        // at a moved or removed entry.
        const bool bPressed = Spec->InputPressed;
        if (!InternalTryActivateAbility(Handle, Key, EventData)) return false;
        if (bAllowRemoteActivation) ProcessEventWithArgs(this, TEXT("ServerTryActivateAbility"), Handle.Handle, bPressed, Key.Current);
        return true;
    }
    return InternalTryActivateAbility(Handle, FPredictionKey(), EventData);
}

// Offers the event to abilities with a matching trigger and returns how many were activated on
// this machine. A client's request for a server-run ability is not counted, since
// TryActivateAbilityWithEvent returns false for it. An invalid tag returns 0.
int32 UAbilitySystemComponent::HandleGameplayEvent(FGameplayTag EventTag, const FGameplayEventData* Payload)
{
    if (!EventTag.IsValid()) return 0;
    // Works on a copy, so the caller's payload keeps its own tag while the abilities see the tag
    // that was sent.
    FGameplayEventData EventData = Payload ? *Payload : FGameplayEventData();
    EventData.EventTag = EventTag;
    TArray<FGameplayAbilitySpecHandle> Matching;
    for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
    {
        if (!Spec.Ability || Spec.PendingRemove) continue;
        for (const FAbilityTriggerData& Trigger : Spec.Ability->AbilityTriggers)
        {
            // A trigger answers its tag's events and those of the tags below it.
            if (Trigger.TriggerSource == EGameplayAbilityTriggerSource::GameplayEvent && Trigger.TriggerTag.IsValid() &&
                EventTag.MatchesTag(Trigger.TriggerTag))
            {
                // An ability with two matching triggers is listed once, so one event makes one
                // attempt per grant. Activation waits until the loop is done because it may change
                // ActivatableAbilities.
                Matching.AddUnique(Spec.Handle);
            }
        }
    }
    int32 Activated = 0;
    for (const FGameplayAbilitySpecHandle& Handle : Matching) Activated += TryActivateAbilityWithEvent(Handle, true, &EventData) ? 1 : 0;
    return Activated;
}

// Reacts to a tag that the owner gained or lost. OwnedTagAdded only starts an ability, while
// OwnedTagPresent also cancels it when the tag goes.
void UAbilitySystemComponent::HandleOwnedTagTriggers(const FGameplayTag& Tag, bool bPresent)
{
    TArray<FGameplayAbilitySpecHandle> ToActivate;
    TArray<FGameplayAbilitySpecHandle> ToCancel;
    for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
    {
        if (!Spec.Ability || Spec.PendingRemove) continue;
        for (const FAbilityTriggerData& Trigger : Spec.Ability->AbilityTriggers)
        {
            // Tags are compared exactly here, unlike in HandleGameplayEvent: a trigger on A.B does
            // not answer a change of A.B.C.
            if (Trigger.TriggerTag != Tag) continue;
            if (bPresent && (Trigger.TriggerSource == EGameplayAbilityTriggerSource::OwnedTagAdded ||
                             Trigger.TriggerSource == EGameplayAbilityTriggerSource::OwnedTagPresent))
            {
                ToActivate.AddUnique(Spec.Handle);
            }
            if (!bPresent && Trigger.TriggerSource == EGameplayAbilityTriggerSource::OwnedTagPresent) ToCancel.AddUnique(Spec.Handle);
        }
    }
    for (const FGameplayAbilitySpecHandle& Handle : ToCancel) CancelAbilityHandle(Handle);
    FGameplayEventData EventData;
    EventData.EventTag = Tag;
    EventData.Instigator = ActorInfo.OwnerActor;
    EventData.Target = ActorInfo.AvatarActor;
    // Each machine answers its own tags: a client does not ask the server, which sees the tags too.
    for (const FGameplayAbilitySpecHandle& Handle : ToActivate) TryActivateAbilityWithEvent(Handle, false, &EventData);
}

bool UAbilitySystemComponent::TryActivateAbilitiesByTag(const FGameplayTagContainer& Tags, bool bAllowRemoteActivation)
{
    TArray<FGameplayAbilitySpecHandle> Matching;
    for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
    {
        // A grant must carry every tag asked for. An empty container asks for nothing and so
        // matches each grant that has an ability.
        if (Spec.Ability && Spec.Ability->GetAssetTags().HasAll(Tags)) Matching.Add(Spec.Handle);
    }
    bool bAny = false;
    // The |= operator does not stop at the first success, so each match is attempted and the
    // result tells whether at least one was activated here.
    for (const FGameplayAbilitySpecHandle& Handle : Matching) bAny |= TryActivateAbility(Handle, bAllowRemoteActivation);
    return bAny;
}

// Performs an activation once its place and key are decided. The checks come first and change
// neither the active count nor the tags, so a refusal has nothing to undo. With bFromClient set,
// each outcome is also reported to the client along with its key.
bool UAbilitySystemComponent::InternalTryActivateAbility(FGameplayAbilitySpecHandle Handle, FPredictionKey InPredictionKey,
                                                         const FGameplayEventData* TriggerEventData, bool bFromClient)
{
    auto Refuse = [&]() {
        if (bFromClient) ProcessEventWithArgs(this, TEXT("ClientActivateAbilityFailed"), Handle.Handle, InPredictionKey.Current);
        return false;
    };
    FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
    if (!Spec || !Spec->Ability || Spec->PendingRemove) return Refuse();
    const UGameplayAbility* Definition = Spec->Ability.Get();
    const EGameplayAbilityInstancingPolicy Instancing = Definition->GetInstancingPolicy();
    // An ability that is not instanced per execution runs once at a time per grant. One that is
    // may overlap itself, and ActiveCount then counts the running copies.
    if (Instancing != EGameplayAbilityInstancingPolicy::InstancedPerExecution && Spec->IsActive()) return Refuse();

    // The check runs on the primary instance or the definition. A per-execution instance is
    // created only after it passes, so refused attempts leave no unused instance in the grant's
    // lists.
    UGameplayAbility* CheckOn = AbilityToRunFor(*Spec);
    FGameplayTagContainer FailureTags;
    if (!CheckOn) return Refuse();
    if (!CheckOn->CanActivateAbility(Handle, &ActorInfo, nullptr, nullptr, &FailureTags))
    {
        AbilityFailedCallbacks.Broadcast(CheckOn, FailureTags);
        return Refuse();
    }

    UGameplayAbility* Instance = CheckOn;
    if (Instancing == EGameplayAbilityInstancingPolicy::InstancedPerExecution)
    {
        Instance = CreateNewInstanceOfAbility(*Spec, Definition);
    }
    FGameplayAbilityActivationInfo ActivationInfo;
    ActivationInfo.PredictionKeyWhenActivated = InPredictionKey;
    // Authority comes first: the server uses Authority even when a client's key came with the
    // request. On a client, a valid key gives Predicting, and no valid key, as with a LocalOnly
    // ability, gives NonAuthority.
    ActivationInfo.ActivationMode = IsOwnerActorAuthoritative()
                                        ? EGameplayAbilityActivationMode::Authority
                                        : (InPredictionKey.IsValidKey() ? EGameplayAbilityActivationMode::Predicting : EGameplayAbilityActivationMode::NonAuthority);
    Spec->ActivationInfo = ActivationInfo;
    // Counted before any ability code runs. An ability that ends inside ActivateAbility then takes
    // the count from 1 back to 0. If the count were raised afterwards, the grant would stay active
    // with nothing running. Spec is not used below this line, since the calls that follow may move
    // the list.
    ++Spec->ActiveCount;
    Instance->SetCurrentInfo(Handle, &ActorInfo, ActivationInfo);
    Instance->bIsActive = true;
    // Owned tags and blocks are applied once per activation and taken back in NotifyAbilityEnded
    // from the same definition. A change to one side needs the same change on the other, or the
    // counts drift.
    GameplayTagCountContainer.UpdateTagCount(Definition->ActivationOwnedTags, 1);
    BlockAbilitiesWithTags(Definition->BlockAbilitiesWithTag);
    // The new instance is passed as the one to ignore, because it is already active and its own
    // tags may match the tags it cancels.
    if (!Definition->CancelAbilitiesWithTag.IsEmpty()) CancelAbilities(&Definition->CancelAbilitiesWithTag, nullptr, Instance);
    // Sent before the ability runs, so the confirmation is issued ahead of calls that
    // ActivateAbility makes itself.
    if (bFromClient) ProcessEventWithArgs(this, TEXT("ClientActivateAbilitySucceed"), Handle.Handle, InPredictionKey.Current);

    // The activation's key is the current one only while listeners and ActivateAbility run. The
    // earlier key is saved and put back because an ability may activate another from inside its
    // own activation.
    const FPredictionKey PreviousWindow = ScopedPredictionKey;
    ScopedPredictionKey = InPredictionKey;
    AbilityActivatedCallbacks.Broadcast(Instance);
    Instance->ActivateAbility(Handle, &ActorInfo, ActivationInfo, TriggerEventData);
    ScopedPredictionKey = PreviousWindow;
    return true;
}

// Undoes what InternalTryActivateAbility set up: the count, the owned tags and the blocks. It then
// drops a per-execution instance, tells listeners, and clears a grant meant for one use. The grant
// may be gone already, so each use of Spec is guarded.
void UAbilitySystemComponent::NotifyAbilityEnded(FGameplayAbilitySpecHandle Handle, UGameplayAbility* Ability, bool bWasCancelled)
{
    FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
    if (Spec && Spec->ActiveCount > 0) --Spec->ActiveCount;
    if (Ability)
    {
        // The grant's definition is preferred, as it is the object whose tags were applied. When
        // the grant cannot be found, the ability that ended supplies them instead.
        const UGameplayAbility* Definition = Spec && Spec->Ability ? Spec->Ability.Get() : Ability;
        GameplayTagCountContainer.UpdateTagCount(Definition->ActivationOwnedTags, -1);
        UnBlockAbilitiesWithTags(Definition->BlockAbilitiesWithTag);
    }
    if (Spec && Ability && Spec->Ability && Spec->Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::InstancedPerExecution)
    {
        // Taken out of the grant before the broadcasts, so listeners that look at the grant no
        // longer see the finished instance, though they still receive its pointer.
        Spec->ReplicatedInstances.Remove(Ability);
        Spec->NonReplicatedInstances.Remove(Ability);
        Ability->MarkAsGarbage();
    }
    AbilityEndedCallbacks.Broadcast(Ability);
    OnAbilityEnded.Broadcast(FAbilityEndedData{Ability, Handle, bWasCancelled});
    // Listeners may have changed the list, so the grant is searched for again. The activity test
    // matters for overlapping executions: with two running, the first end leaves the count at 1
    // and the grant stays, and the second brings it to 0 and clears it.
    Spec = FindAbilitySpecFromHandle(Handle);
    if (Spec && Spec->RemoveAfterActivation && !Spec->IsActive() && IsOwnerActorAuthoritative()) ClearAbility(Handle);
}

void UAbilitySystemComponent::CancelAbilityHandle(const FGameplayAbilitySpecHandle& Handle)
{
    FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
    if (!Spec || !Spec->IsActive()) return;
    // Held as a separate array because each cancel can end an instance and remove it from the
    // grant's lists during the loop.
    const TArray<UGameplayAbility*> Instances = RunningAbilitiesOf(*Spec);
    for (UGameplayAbility* Instance : Instances)
    {
        if (Instance && Instance->IsActive())
        {
            Instance->CancelAbility(Handle, &ActorInfo, Instance->GetCurrentActivationInfo(), true);
        }
    }
}

// A null or empty WithTags puts no limit on what is cancelled, and a null WithoutTags spares
// nothing. Given both, an ability needs at least one tag of the first and none of the second.
// Ignore protects a single instance, not its whole grant.
void UAbilitySystemComponent::CancelAbilities(const FGameplayTagContainer* WithTags, const FGameplayTagContainer* WithoutTags, UGameplayAbility* Ignore)
{
    TArray<FGameplayAbilitySpecHandle> ToCancel;
    for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
    {
        if (!Spec.IsActive() || !Spec.Ability) continue;
        const FGameplayTagContainer& Tags = Spec.Ability->GetAssetTags();
        const bool bWith = !WithTags || WithTags->IsEmpty() || Tags.HasAny(*WithTags);
        const bool bWithout = !WithoutTags || !Tags.HasAny(*WithoutTags);
        if (bWith && bWithout) ToCancel.Add(Spec.Handle);
    }
    for (const FGameplayAbilitySpecHandle& Handle : ToCancel)
    {
        // An earlier cancel in this loop may have removed this grant, so the handle is resolved
        // again at each turn.
        FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
        if (!Spec) continue;
        const TArray<UGameplayAbility*> Instances = RunningAbilitiesOf(*Spec);
        for (UGameplayAbility* Instance : Instances)
        {
            if (Instance && Instance != Ignore && Instance->IsActive())
            {
                Instance->CancelAbility(Handle, &ActorInfo, Instance->GetCurrentActivationInfo(), true);
            }
        }
    }
}

void UAbilitySystemComponent::AbilitySpecInputPressed(FGameplayAbilitySpec& Spec)
{
    // Recorded even when the ability is not running, because a later activation request sends this
    // state to the server.
    Spec.InputPressed = true;
    if (!Spec.IsActive()) return;
    // Copied because an instance's input handler may change the list that Spec refers to. The loop
    // below uses only the copies.
    const FGameplayAbilitySpecHandle Handle = Spec.Handle;
    const TArray<UGameplayAbility*> Instances = RunningAbilitiesOf(Spec);
    for (UGameplayAbility* Instance : Instances)
    {
        if (Instance) Instance->InputPressed(Handle, &ActorInfo, Instance->GetCurrentActivationInfo());
    }
}

void UAbilitySystemComponent::AbilitySpecInputReleased(FGameplayAbilitySpec& Spec)
{
    Spec.InputPressed = false;
    if (!Spec.IsActive()) return;
    const FGameplayAbilitySpecHandle Handle = Spec.Handle;
    const TArray<UGameplayAbility*> Instances = RunningAbilitiesOf(Spec);
    for (UGameplayAbility* Instance : Instances)
    {
        if (Instance) Instance->InputReleased(Handle, &ActorInfo, Instance->GetCurrentActivationInfo());
    }
}

// ---- Replicated events.

UAbilitySystemComponent::FReplicatedEventRecord& UAbilitySystemComponent::FindOrAddEventRecord(FGameplayAbilitySpecHandle Handle, FPredictionKey Key)
{
    for (FReplicatedEventRecord& Record : ReplicatedEvents)
    {
        if (Record.Handle == Handle && Record.Key == Key) return Record;
    }
    FReplicatedEventRecord& Added = ReplicatedEvents.AddDefaulted_GetRef();
    Added.Handle = Handle;
    Added.Key = Key;
    return Added;
}

const UAbilitySystemComponent::FReplicatedEventRecord* UAbilitySystemComponent::FindEventRecord(FGameplayAbilitySpecHandle Handle, FPredictionKey Key) const
{
    for (const FReplicatedEventRecord& Record : ReplicatedEvents)
    {
        if (Record.Handle == Handle && Record.Key == Key) return &Record;
    }
    return nullptr;
}

// Marks the event as triggered and then calls the listeners. The mark stays until it is consumed,
// so an ability that starts waiting after the event has arrived can still find it through
// HasReplicatedEvent.
void UAbilitySystemComponent::InvokeReplicatedEvent(EAbilityGenericReplicatedEvent::Type EventType, FGameplayAbilitySpecHandle AbilityHandle,
                                                    FPredictionKey AbilityOriginalPredictionKey, bool bSendToServer)
{
    if (EventType >= EAbilityGenericReplicatedEvent::MAX) return;
    FReplicatedEventRecord& Record = FindOrAddEventRecord(AbilityHandle, AbilityOriginalPredictionKey);
    Record.bTriggered[EventType] = true;
    // The delegate is copied because a listener may ask for another record, which can grow the
    // array and move this one during the broadcast.
    const FSimpleMulticastDelegate Delegate = Record.Delegates[EventType];
    Delegate.Broadcast();
    if (bSendToServer && !IsOwnerActorAuthoritative())
    {
        ProcessEventWithArgs(this, TEXT("ServerSetReplicatedEvent"), uint8(EventType), AbilityHandle.Handle, AbilityOriginalPredictionKey.Current);
    }
}

// Creates the record when needed, so a listener can bind before the event arrives. Bind at once
// and do not keep the reference, as later records may move it.
FSimpleMulticastDelegate& UAbilitySystemComponent::AbilityReplicatedEventDelegate(EAbilityGenericReplicatedEvent::Type EventType,
                                                                                  FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey Key)
{
    return FindOrAddEventRecord(AbilityHandle, Key).Delegates[EventType < EAbilityGenericReplicatedEvent::MAX ? EventType : 0];
}

bool UAbilitySystemComponent::HasReplicatedEvent(EAbilityGenericReplicatedEvent::Type EventType, FGameplayAbilitySpecHandle AbilityHandle,
                                                 FPredictionKey Key) const
{
    const FReplicatedEventRecord* Record = FindEventRecord(AbilityHandle, Key);
    return Record && EventType < EAbilityGenericReplicatedEvent::MAX && Record->bTriggered[EventType];
}

// Clears the triggered mark but keeps the record with its bound delegates, so the same event can
// fire again for this activation.
void UAbilitySystemComponent::ConsumeGenericReplicatedEvent(EAbilityGenericReplicatedEvent::Type EventType, FGameplayAbilitySpecHandle AbilityHandle,
                                                            FPredictionKey Key)
{
    if (EventType >= EAbilityGenericReplicatedEvent::MAX) return;
    for (FReplicatedEventRecord& Record : ReplicatedEvents)
    {
        if (Record.Handle == AbilityHandle && Record.Key == Key) Record.bTriggered[EventType] = false;
    }
}

void UAbilitySystemComponent::ServerSetReplicatedEvent_Implementation(uint8 EventType, int32 AbilityHandle, int32 AbilityOriginalPredictionKey)
{
    if (EventType >= EAbilityGenericReplicatedEvent::MAX) return;
    FGameplayAbilitySpecHandle Handle;
    Handle.Handle = AbilityHandle;
    // An event for a handle without a grant is dropped here, before InvokeReplicatedEvent would
    // create a record for it.
    if (!FindAbilitySpecFromHandle(Handle)) return;
    InvokeReplicatedEvent(EAbilityGenericReplicatedEvent::Type(EventType), Handle, FPredictionKey::FromInt(AbilityOriginalPredictionKey));
}

// ---- Target data.

UAbilitySystemComponent::FTargetDataRecord& UAbilitySystemComponent::FindOrAddTargetDataRecord(FGameplayAbilitySpecHandle Handle, FPredictionKey Key)
{
    for (FTargetDataRecord& Record : TargetDataRecords)
    {
        if (Record.Handle == Handle && Record.Key == Key) return Record;
    }
    FTargetDataRecord& Added = TargetDataRecords.AddDefaulted_GetRef();
    Added.Handle = Handle;
    Added.Key = Key;
    return Added;
}

const UAbilitySystemComponent::FTargetDataRecord* UAbilitySystemComponent::FindTargetDataRecord(FGameplayAbilitySpecHandle Handle, FPredictionKey Key) const
{
    for (const FTargetDataRecord& Record : TargetDataRecords)
    {
        if (Record.Handle == Handle && Record.Key == Key) return &Record;
    }
    return nullptr;
}

FAbilityTargetDataSetDelegate& UAbilitySystemComponent::AbilityTargetDataSetDelegate(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey Key)
{
    return FindOrAddTargetDataRecord(AbilityHandle, Key).TargetSetDelegate;
}

// The pointer leads into the stored record, and ConsumeClientReplicatedTargetData empties that
// same data. Take a copy before consuming it if it is still needed. Null means that no data has
// arrived or that it was consumed.
const FGameplayAbilityTargetDataHandle* UAbilitySystemComponent::GetReplicatedTargetData(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey Key) const
{
    const FTargetDataRecord* Record = FindTargetDataRecord(AbilityHandle, Key);
    return Record && Record->bHasData ? &Record->TargetData : nullptr;
}

bool UAbilitySystemComponent::IsReplicatedTargetDataFromClient(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey Key) const
{
    const FTargetDataRecord* Record = FindTargetDataRecord(AbilityHandle, Key);
    return Record && Record->bHasData && Record->bFromClient;
}

// Empties the data and both flags but leaves the record and its delegate, so listeners stay bound
// for data sent later in the same activation.
void UAbilitySystemComponent::ConsumeClientReplicatedTargetData(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey Key)
{
    for (FTargetDataRecord& Record : TargetDataRecords)
    {
        if (Record.Handle == AbilityHandle && Record.Key == Key)
        {
            Record.TargetData.Clear();
            Record.bHasData = false;
            Record.bFromClient = false;
        }
    }
}

void UAbilitySystemComponent::SetReplicatedTargetData(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey Key, const FGameplayAbilityTargetDataHandle& Data,
                                                      FGameplayTag ApplicationTag, bool bFromClient)
{
    FTargetDataRecord& Record = FindOrAddTargetDataRecord(AbilityHandle, Key);
    Record.TargetData = Data;
    Record.ApplicationTag = ApplicationTag;
    Record.bHasData = true;
    Record.bFromClient = bFromClient;
    // The record is complete before the broadcast, so listeners can query it. The delegate is
    // copied and the caller's Data is passed on, because a listener may add records and move this
    // one.
    const FAbilityTargetDataSetDelegate Delegate = Record.TargetSetDelegate;
    Delegate.Broadcast(Data, ApplicationTag);
}

bool UAbilitySystemComponent::ValidateClientTargetData(FGameplayAbilitySpecHandle AbilityHandle, const FGameplayAbilityTargetDataHandle& Data) const
{
    return FindAbilitySpecFromHandle(AbilityHandle) != nullptr && Data.IsWellFormed();
}

// With authority the data is stored directly and marked as not coming from a client. Otherwise it
// goes to the server, where the _Implementation function stores it with the client mark set. The
// first key names the activation, and the second is the prediction key in force while listeners
// run.
void UAbilitySystemComponent::CallServerSetReplicatedTargetData(FGameplayAbilitySpecHandle AbilityHandle, FPredictionKey AbilityOriginalPredictionKey,
                                                                const FGameplayAbilityTargetDataHandle& ReplicatedTargetDataHandle, FGameplayTag ApplicationTag,
                                                                FPredictionKey CurrentPredictionKey)
{
    if (IsOwnerActorAuthoritative())
    {
        SetReplicatedTargetData(AbilityHandle, AbilityOriginalPredictionKey, ReplicatedTargetDataHandle, ApplicationTag, false);
        return;
    }
    ProcessEventWithArgs(this, TEXT("ServerSetReplicatedTargetData"), AbilityHandle.Handle, AbilityOriginalPredictionKey.Current,
                         ReplicatedTargetDataHandle, ApplicationTag, CurrentPredictionKey.Current);
}

void UAbilitySystemComponent::ServerSetReplicatedTargetData_Implementation(int32 AbilityHandle, int32 AbilityOriginalPredictionKey,
                                                                           const FGameplayAbilityTargetDataHandle& ReplicatedTargetDataHandle,
                                                                           FGameplayTag ApplicationTag, int32 CurrentPredictionKey)
{
    FGameplayAbilitySpecHandle Handle;
    Handle.Handle = AbilityHandle;
    // Tested before anything is stored, so refused data leaves neither a record nor a broadcast
    // behind.
    if (!ValidateClientTargetData(Handle, ReplicatedTargetDataHandle))
    {
        UE_LOG(LogAbilitySystemComponent, Warning, TEXT("%s: refused target data a client sent for ability %d."), *GetName(), AbilityHandle);
        return;
    }
    // Listeners run under the client's current key, so work they do in this call falls under the
    // key the client sent. The earlier key is restored afterwards.
    const FPredictionKey PreviousWindow = ScopedPredictionKey;
    ScopedPredictionKey = FPredictionKey::FromInt(CurrentPredictionKey);
    SetReplicatedTargetData(Handle, FPredictionKey::FromInt(AbilityOriginalPredictionKey), ReplicatedTargetDataHandle, ApplicationTag, true);
    ScopedPredictionKey = PreviousWindow;
}

// ---- Prediction answers.

void UAbilitySystemComponent::ServerTryActivateAbility_Implementation(int32 AbilityHandle, bool InputPressed, int32 PredictionKey)
{
    FGameplayAbilitySpecHandle Handle;
    Handle.Handle = AbilityHandle;
    FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
    // Answered even when the grant is unknown, for example because it was cleared while the
    // request was travelling. Without the answer, the client would keep its predicted activation
    // running.
    if (!Spec)
    {
        ProcessEventWithArgs(this, TEXT("ClientActivateAbilityFailed"), AbilityHandle, PredictionKey);
        return;
    }
    Spec->InputPressed = InputPressed;
    InternalTryActivateAbility(Handle, FPredictionKey::FromInt(PredictionKey), nullptr, true);
}

void UAbilitySystemComponent::ClientActivateAbilitySucceed_Implementation(int32 AbilityHandle, int32 PredictionKey)
{
    FGameplayAbilitySpecHandle Handle;
    Handle.Handle = AbilityHandle;
    FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
    if (!Spec) return;
    const FPredictionKey Key = FPredictionKey::FromInt(PredictionKey);
    // The key is compared because the client may have activated the ability again since. An answer
    // for an earlier key must not confirm the later activation.
    if (Spec->ActivationInfo.PredictionKeyWhenActivated == Key) Spec->ActivationInfo.ActivationMode = EGameplayAbilityActivationMode::Confirmed;
    for (UGameplayAbility* Instance : Spec->GetAbilityInstances())
    {
        if (Instance && Instance->CurrentActivationInfo.PredictionKeyWhenActivated == Key)
        {
            Instance->CurrentActivationInfo.ActivationMode = EGameplayAbilityActivationMode::Confirmed;
        }
    }
    // Predicted base changes are the server's now: its values arrive with the attributes. Without
    // effects from the server (minimal replication) its tags replace the predicted effects too.
    RemovePredictedEffects(Key, GetReplicationMode() != EGameplayEffectReplicationMode::Minimal);
}

// Rolls back a refused prediction: the instances started under the key end, then their predicted
// effects, events and target data are removed. The cleanup below the block runs even when the
// grant no longer exists here.
void UAbilitySystemComponent::ClientActivateAbilityFailed_Implementation(int32 AbilityHandle, int32 PredictionKey)
{
    FGameplayAbilitySpecHandle Handle;
    Handle.Handle = AbilityHandle;
    const FPredictionKey Key = FPredictionKey::FromInt(PredictionKey);
    if (FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle))
    {
        const TArray<UGameplayAbility*> Instances = RunningAbilitiesOf(*Spec);
        for (UGameplayAbility* Instance : Instances)
        {
            if (Instance && Instance->IsActive() && Instance->CurrentActivationInfo.PredictionKeyWhenActivated == Key)
            {
                // Set before EndAbility, so code that runs while the ability ends can see that the
                // server rejected it.
                Instance->CurrentActivationInfo.ActivationMode = EGameplayAbilityActivationMode::Rejected;
                // The first flag keeps the end from being sent on to the server, which refused the
                // activation. The second reports it as cancelled.
                Instance->EndAbility(Handle, &ActorInfo, Instance->CurrentActivationInfo, false, true);
            }
        }
    }
    RemovePredictedEffects(Key);
    ReplicatedEvents.RemoveAll([Handle, Key](const FReplicatedEventRecord& Record) { return Record.Handle == Handle && Record.Key == Key; });
    TargetDataRecords.RemoveAll([Handle, Key](const FTargetDataRecord& Record) { return Record.Handle == Handle && Record.Key == Key; });
}

// Ends the instances whose activation key equals the number sent, so other executions of the same
// grant go on. The end is not replicated again, which keeps the two machines from sending it back
// and forth. ClientEndAbility_Implementation uses the same steps in the other direction.
void UAbilitySystemComponent::ServerEndAbility_Implementation(int32 AbilityHandle, int32 PredictionKey)
{
    FGameplayAbilitySpecHandle Handle;
    Handle.Handle = AbilityHandle;
    FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
    if (!Spec) return;
    for (UGameplayAbility* Instance : Spec->GetAbilityInstances())
    {
        if (Instance && Instance->IsActive() && Instance->CurrentActivationInfo.PredictionKeyWhenActivated.Current == PredictionKey)
        {
            Instance->EndAbility(Handle, &ActorInfo, Instance->CurrentActivationInfo, false, false);
        }
    }
}

void UAbilitySystemComponent::ClientEndAbility_Implementation(int32 AbilityHandle, int32 PredictionKey)
{
    ServerEndAbility_Implementation(AbilityHandle, PredictionKey);
}

// Removes effects predicted under one key. With bInstantOnly set, predicted effects that last are
// kept: after a confirmation under Full or Mixed they stay until OnRep_ActiveGameplayEffects swaps
// them for the server's. An invalid key removes nothing.
void UAbilitySystemComponent::RemovePredictedEffects(FPredictionKey Key, bool bInstantOnly)
{
    if (!Key.IsValidKey()) return;
    // Handles are collected first, because removing an effect changes the container being walked.
    TArray<FActiveGameplayEffectHandle> ToRemove;
    for (const FActiveGameplayEffect& Effect : ActiveGameplayEffects.Effects)
    {
        if (!Effect.bIsPredicted || Effect.PredictionKey != Key) continue;
        if (bInstantOnly && Effect.Spec.GetDef()->DurationPolicy != EGameplayEffectDurationType::Instant) continue;
        ToRemove.Add(Effect.Handle);
    }
    for (const FActiveGameplayEffectHandle& Handle : ToRemove) InternalRemoveActiveGameplayEffect(Handle, -1);
}

// ---- Replicated state.

void UAbilitySystemComponent::PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker)
{
    Super::PreReplication(ChangedPropertyTracker);
    const EGameplayEffectReplicationMode Mode = GetReplicationMode();
    // The two conditions complement each other. Full sends effects to everyone and no tags. Mixed
    // sends effects to the owner and tags to the rest. Minimal sends no effects and gives everyone
    // tags. A connection that received both would count the granted tags twice.
    const ELifetimeCondition EffectsCondition =
        Mode == EGameplayEffectReplicationMode::Full ? COND_None : (Mode == EGameplayEffectReplicationMode::Mixed ? COND_OwnerOnly : COND_Never);
    // With the full list a client derives the tags itself.
    const ELifetimeCondition TagsCondition =
        Mode == EGameplayEffectReplicationMode::Full ? COND_Never : (Mode == EGameplayEffectReplicationMode::Mixed ? COND_SkipOwner : COND_None);
    DOREPDYNAMICCONDITION_INITCONDITION_FAST(UAbilitySystemComponent, ReplicatedActiveEffects, EffectsCondition);
    DOREPDYNAMICCONDITION_INITCONDITION_FAST(UAbilitySystemComponent, MinimalReplicationTags, TagsCondition);
}

void UAbilitySystemComponent::SetReplicationMode(EGameplayEffectReplicationMode NewReplicationMode)
{
    ReplicationModeValue = uint8(NewReplicationMode);
}

// Rebuilds the whole list that clients receive from the server's grants. Instances, active counts
// and input state are not part of an item. Grants being removed are left out, so clients drop them
// in OnRep_ActivateAbilities.
void UAbilitySystemComponent::RebuildReplicatedAbilities()
{
    if (!IsOwnerActorAuthoritative()) return;
    ReplicatedAbilities.Reset();
    for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
    {
        if (!Spec.Ability || Spec.PendingRemove) continue;
        FGameplayAbilitySpecRepItem& Item = ReplicatedAbilities.AddDefaulted_GetRef();
        Item.Handle = Spec.Handle.Handle;
        Item.AbilityClass = Spec.Ability->GetClass();
        Item.Level = Spec.Level;
        Item.InputID = Spec.InputID;
        Item.DynamicAbilityTags = Spec.DynamicAbilityTags;
        Item.SourceObject = Spec.SourceObject.Get();
    }
}

// Brings the client's grants in line with the server's list: it removes what is missing, updates
// what is known and creates the rest under the server's handles. Sharing the handle numbers is
// what lets later requests and answers name the same grant on both machines.
void UAbilitySystemComponent::OnRep_ActivateAbilities()
{
    // Abilities the server no longer grants go.
    TArray<FGameplayAbilitySpecHandle> Gone;
    for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
    {
        const bool bListed = ReplicatedAbilities.ContainsByPredicate([&Spec](const FGameplayAbilitySpecRepItem& Item) { return Item.Handle == Spec.Handle.Handle; });
        if (!bListed) Gone.Add(Spec.Handle);
    }
    // Lets ClearAbility work without authority, and is lowered again as soon as the removals are
    // done.
    bReplicatedStateDirty = true;
    for (const FGameplayAbilitySpecHandle& Handle : Gone) ClearAbility(Handle);
    bReplicatedStateDirty = false;
    for (const FGameplayAbilitySpecRepItem& Item : ReplicatedAbilities)
    {
        FGameplayAbilitySpecHandle Handle;
        Handle.Handle = Item.Handle;
        if (FGameplayAbilitySpec* Existing = FindAbilitySpecFromHandle(Handle))
        {
            // Known grants are updated in place, which keeps their instances and any running
            // activation.
            Existing->Level = Item.Level;
            Existing->InputID = Item.InputID;
            Existing->DynamicAbilityTags = Item.DynamicAbilityTags;
            Existing->SourceObject = Item.SourceObject.Get();
            continue;
        }
        UClass* AbilityClass = Item.AbilityClass.Get();
        if (!AbilityClass) continue;
        FGameplayAbilitySpec& Spec = ActivatableAbilities.AddDefaulted_GetRef();
        Spec.Handle = Handle;
        // The item carries only the class, so the class default object serves as the definition.
        // The const_cast is needed because GetDefault returns a const pointer.
        Spec.Ability = const_cast<UGameplayAbility*>(GetDefault<UGameplayAbility>(AbilityClass));
        Spec.Level = Item.Level;
        Spec.InputID = Item.InputID;
        Spec.DynamicAbilityTags = Item.DynamicAbilityTags;
        Spec.SourceObject = Item.SourceObject.Get();
        if (Spec.Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::InstancedPerActor)
        {
            CreateNewInstanceOfAbility(Spec, Spec.Ability.Get());
        }
        OnGiveAbility(Spec);
        // Takes the handle rather than Spec, since OnGiveAbility may have changed the list.
        BroadcastAbilityGiven(Handle);
    }
}

void UAbilitySystemComponent::RebuildReplicatedEffects()
{
    if (!IsOwnerActorAuthoritative()) return;
    ReplicatedActiveEffects.Reset();
    FGameplayTagContainer Minimal;
    for (const FActiveGameplayEffect& Effect : ActiveGameplayEffects.Effects)
    {
        const UGameplayEffect* Def = Effect.Spec.GetDef();
        if (!Def || Effect.IsPendingRemove) continue;
        // Collected before the class test below, so an effect made at run time still adds its
        // granted tags to the minimal set. Inhibited effects add none.
        if (!Effect.bIsInhibited) Effect.Spec.GetAllGrantedTags(Minimal);
        // Definitions travel as their class: effects made at run time stay on the server.
        if (!Def->HasAnyFlags(RF_ClassDefaultObject)) continue;
        FActiveGameplayEffectRepItem& Item = ReplicatedActiveEffects.AddDefaulted_GetRef();
        Item.Handle = Effect.Handle.Handle;
        Item.EffectClass = Def->GetClass();
        Item.Level = Effect.Spec.GetLevel();
        Item.StackCount = Effect.Spec.StackCount;
        Item.Duration = Effect.GetDuration();
        Item.StartServerWorldTime = float(Effect.StartWorldTime);
        Item.PredictionKey = Effect.PredictionKey.Current;
        Item.ModifierMagnitudes = Effect.Spec.ModifierMagnitudes;
        Item.DynamicGrantedTags = Effect.Spec.DynamicGrantedTags;
        Item.bIsInhibited = Effect.bIsInhibited;
    }
    MinimalReplicationTags = Minimal;
}

// Builds a local effect from a replicated item. It gets a handle of its own, and ServerHandle
// keeps the server's number so that later updates can find it. An item whose class is not set is
// skipped.
void UAbilitySystemComponent::AddReplicatedEffect(const FActiveGameplayEffectRepItem& Item)
{
    const UGameplayEffect* Def = Item.EffectClass.Get() ? GetDefault<UGameplayEffect>(Item.EffectClass.Get()) : nullptr;
    if (!Def) return;
    FActiveGameplayEffect& Added = ActiveGameplayEffects.Effects.AddDefaulted_GetRef();
    Added.Handle = FActiveGameplayEffectHandle::GenerateNewHandle(this);
    Added.ServerHandle = Item.Handle;
    Added.Spec = FGameplayEffectSpec(Def, MakeEffectContext(), Item.Level);
    Added.Spec.Target = this;
    Added.Spec.StackCount = FMath::Max(1, Item.StackCount);
    Added.Spec.DynamicGrantedTags = Item.DynamicGrantedTags;
    Added.Spec.CalculateModifierMagnitudes();
    // The local calculation comes first and fills the array. The server's values replace it only
    // when the counts agree: with two local magnitudes, two from the server are taken, while three
    // would leave the local ones in place.
    if (Item.ModifierMagnitudes.Num() == Added.Spec.ModifierMagnitudes.Num()) Added.Spec.ModifierMagnitudes = Item.ModifierMagnitudes;
    Added.Spec.Duration = Item.Duration;
    Added.PredictionKey = FPredictionKey::FromInt(Item.PredictionKey);
    Added.StartWorldTime = GetWorldTime();
    Added.NextPeriodTime = Added.StartWorldTime + Added.GetPeriod();
    Added.bIsInhibited = Item.bIsInhibited;
    // Copied before ApplyEffectPresence, whose consequences may change the container. The effect
    // is then found again by handle, and nothing is announced if it has gone.
    const FActiveGameplayEffectHandle Handle = Added.Handle;
    ApplyEffectPresence(Added, 1);
    ++ActiveEffectsVersion;
    if (const FActiveGameplayEffect* Effect = ActiveGameplayEffects.Find(Handle))
    {
        OnActiveGameplayEffectAddedDelegateToSelf.Broadcast(this, Effect->Spec, Handle);
    }
}

void UAbilitySystemComponent::OnRep_ActiveGameplayEffects()
{
    const FTagChangeScope TagScope(*this);
    // Local copies of effects the server no longer has, or whose stacks changed, go.
    TArray<FActiveGameplayEffectHandle> Gone;
    for (const FActiveGameplayEffect& Effect : ActiveGameplayEffects.Effects)
    {
        // INDEX_NONE marks effects that did not come from a server item, such as predicted ones.
        // This comparison leaves them alone.
        if (Effect.ServerHandle == INDEX_NONE) continue;
        const FActiveGameplayEffectRepItem* Item = ReplicatedActiveEffects.FindByPredicate(
            [&Effect](const FActiveGameplayEffectRepItem& Entry) { return Entry.Handle == Effect.ServerHandle; });
        // A changed stack count is handled as removal and creation. With 2 stacks here and 3 in
        // the item, the local copy goes now, the loop below finds no known effect for the item,
        // and AddReplicatedEffect builds one with 3.
        if (!Item || Item->StackCount != Effect.Spec.StackCount) Gone.Add(Effect.Handle);
    }
    for (const FActiveGameplayEffectHandle& Handle : Gone) InternalRemoveActiveGameplayEffect(Handle, -1);
    for (const FActiveGameplayEffectRepItem& Item : ReplicatedActiveEffects)
    {
        const FActiveGameplayEffect* Known = ActiveGameplayEffects.Effects.FindByPredicate(
            [&Item](const FActiveGameplayEffect& Effect) { return Effect.ServerHandle == Item.Handle; });
        if (Known)
        {
            if (Known->bIsInhibited != Item.bIsInhibited) SetEffectInhibited(Known->Handle, Item.bIsInhibited);
            continue;
        }
        // The server's effect replaces what this client predicted under the same key.
        RemovePredictedEffects(FPredictionKey::FromInt(Item.PredictionKey));
        AddReplicatedEffect(Item);
    }
}

// Applies only the difference from the last set received. If A and B were applied and B and C
// arrive, A goes down by one, C goes up by one and B is untouched. Tags from other sources keep
// their own counts.
void UAbilitySystemComponent::OnRep_MinimalReplicationTags()
{
    FGameplayTagContainer Added = MinimalReplicationTags;
    Added.RemoveTags(AppliedMinimalTags);
    FGameplayTagContainer Removed = AppliedMinimalTags;
    Removed.RemoveTags(MinimalReplicationTags);
    GameplayTagCountContainer.UpdateTagCount(Removed, -1);
    GameplayTagCountContainer.UpdateTagCount(Added, 1);
    // Remembered for the next comparison. Without this, the next update would add the same tags
    // again and their counts would never return to zero.
    AppliedMinimalTags = MinimalReplicationTags;
}
