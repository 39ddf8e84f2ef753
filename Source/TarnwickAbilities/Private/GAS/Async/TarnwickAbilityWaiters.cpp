/*
 * Lets scripts wait for changes in an actor's ability system: abilities, effects, attributes and
 * tags. A static factory makes a waiter and stores its filter, Activate looks up the component and
 * binds a callback or ends the action, the callback broadcasts to the listeners, and EndAction
 * unbinds. The handles kept since Activate are what EndAction removes, so the filter must not
 * change in between. The ability waiters and the effect-added waiter broadcast through
 * GuardedWaiterBroadcast, which drops re-entrant calls; the others broadcast directly and use
 * their own rules for when to end.
 */
#include "GAS/Async/TarnwickAbilityWaiters.h"

#include "AbilitySystemComponent.h"
#include "AbilitySystemLog.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GameFramework/Actor.h"
#include "GameplayAbility.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

// Scripts make a waiter through its factory and activate it; the first four callbacks are reflected
// so that they can be bound by name.
IMPLEMENT_CLASS(UAbilityAsync_WaitAbilityAdded)
    .Function("WaitAbilityAddedToActor", &ThisClass::WaitAbilityAddedToActor, FUNC_BlueprintCallable | FUNC_Static,
              {"TargetActor", "abilityClass", "TriggerOnce", "TriggerIfInitiallyOwned"})
    .Function("OnAbilityAddedCallback", &ThisClass::OnAbilityAddedCallback, FUNC_None, {"AbilitySpec"});
// The quoted function names are what scripts call, and the parameter names are listed in the order
// of the C++ signature; a change to the signature has to be made here too.
IMPLEMENT_CLASS(UAbilityAsync_WaitAbilityInstanceActivated)
    .Function("WaitAbilityActivatedActivated", &ThisClass::WaitAbilityActivatedActivated, FUNC_BlueprintCallable | FUNC_Static,
              {"TargetActor", "GameplayAbility", "TriggerOnce", "TriggerIfInitiallyActivated"})
    .Function("OnAbilityInstanceActivatedCallback", &ThisClass::OnAbilityInstanceActivatedCallback, FUNC_None, {"GameplayAbility"});
IMPLEMENT_CLASS(UAbilityAsync_WaitAbilityInstanceEnded)
    .Function("WaitAbilityEndedEnded", &ThisClass::WaitAbilityEndedEnded, FUNC_BlueprintCallable | FUNC_Static, {"TargetActor", "GameplayAbility", "TriggerOnce"})
    .Function("OnAbilityInstanceEndedCallback", &ThisClass::OnAbilityInstanceEndedCallback, FUNC_None, {"GameplayAbility"});
IMPLEMENT_CLASS(UAbilityAsync_WaitAbilityInstanceFailed)
    .Function("WaitAbilityFailedFailed", &ThisClass::WaitAbilityFailedFailed, FUNC_BlueprintCallable | FUNC_Static, {"TargetActor", "GameplayAbility", "TriggerOnce"})
    .Function("OnAbilityInstanceFailedCallback", &ThisClass::OnAbilityInstanceFailedCallback, FUNC_None, {"GameplayAbility", "FailedReasonTags"});
// From here on the factories alone are reflected; the callbacks of these classes are bound from
// C++ by member pointer.
IMPLEMENT_CLASS(UAbilityAsync_WaitActiveGameplayEffectAdded)
    .Function("WaitActiveGameplayEffectAddedToActor", &ThisClass::WaitActiveGameplayEffectAddedToActor, FUNC_BlueprintCallable | FUNC_Static, {"TargetActor", "TriggerOnce"});
IMPLEMENT_CLASS(UAbilityAsync_WaitActiveGameplayEffectRemoved)
    .Function("WaitActiveGameplayEffectRemovedFromActor", &ThisClass::WaitActiveGameplayEffectRemovedFromActor, FUNC_BlueprintCallable | FUNC_Static,
              {"TargetActor", "ActiveEffectHandle"});
IMPLEMENT_CLASS(UAbilityAsync_WaitAttributesChanged)
    .Function("WaitForAttributesChanged", &ThisClass::WaitForAttributesChanged, FUNC_BlueprintCallable | FUNC_Static, {"TargetActor", "Attributes", "Trigger"});
IMPLEMENT_CLASS(UAbilityAsync_WaitGameplayTagContainerChanged)
    .Function("WaitGameplayTagContainerChanged", &ThisClass::WaitGameplayTagContainerChanged, FUNC_BlueprintCallable | FUNC_Static, {"TargetActor", "TagContainer"});

IMPLEMENT_ENUM(EWaitAttributeTrigger)
    .Value("Always", EWaitAttributeTrigger::Always)
    .Value("TriggerOnceInTotal", EWaitAttributeTrigger::TriggerOnceInTotal)
    .Value("TriggerOncePerAttribute", EWaitAttributeTrigger::TriggerOncePerAttribute);

namespace
{
// Shared first half of the factories. Nothing is bound yet, so a factory can fill in the filter
// fields afterwards, as long as that happens before Activate.
template <class T>
T* NewWaiter(AActor* TargetActor)
{
    T* Waiter = NewObject<T>(GetTransientPackage());
    Waiter->SetAbilityActor(TargetActor);
    return Waiter;
}

// The game's ability system component, which carries the events the ability waiters bind to.
UTarnwickAbilitySystemComponent* ScriptComponentOf(const UAbilityAsync& Waiter)
{
    // The cast fails when the actor has a component of another class, and the ability waiters then
    // end at once as if there were none. The effect, attribute and tag waiters make do with the
    // base class.
    UTarnwickAbilitySystemComponent* Component = Cast<UTarnwickAbilitySystemComponent>(Waiter.GetAbilitySystemComponent());
    return IsValid(Component) ? Component : nullptr;
}

// Tells whether the object still exists, not whether the ability is running; IsActive answers
// that.
bool IsLiveAbilityInstance(const TWeakObjectPtr<UGameplayAbility>& Ability)
{
    return Ability.IsValid();
}

// The re-entry rule of the broadcasting waiters: a call from inside the waiter's own broadcast is
// dropped with an error; otherwise the waiter broadcasts (or ends when it may not) and ends after
// the broadcast when it triggers once.
template <class FBroadcast>
void GuardedWaiterBroadcast(UAbilityAsync& Waiter, bool& bBroadcasting, bool bTriggerOnce, const TCHAR* WaiterKind, const FString& AppliedText,
                            FBroadcast&& Broadcast)
{
    // The flag belongs to the waiter and is passed by reference, so a nested call sees it set.
    // Example: a listener of OnAdded grants another ability, the component calls back into the
    // same waiter, and that inner call logs and returns while the outer broadcast carries on.
    if (bBroadcasting)
    {
        UE_LOG(LogAbilitySystemComponent, Error,
               TEXT("%s recursion detected. Action: %s. Applied grant: %s. This could cause an infinite loop! Ignoring"), WaiterKind,
               *Waiter.GetName(), *AppliedText);
        return;
    }
    if (!Waiter.ShouldBroadcastDelegates())
    {
        // Ending here also removes the binding, so a waiter that may no longer broadcast is not
        // called again.
        Waiter.EndAction();
        return;
    }
    const bool bWasBroadcasting = bBroadcasting;
    bBroadcasting = true;
    Broadcast();
    // Ending comes after the broadcast, so the listeners get the event before the waiter is
    // finished. The flag is still set at this point and is put back afterwards.
    if (bTriggerOnce) Waiter.EndAction();
    bBroadcasting = bWasBroadcasting;
}

// Text for the recursion error. It is built for each call of the callback, not just when the error
// is logged, so it has to cope with a spec that has no ability.
FString SpecText(const FGameplayAbilitySpec& Spec)
{
    return FString::Printf(TEXT("%s (%s)"), Spec.Ability ? *Spec.Ability->GetName() : TEXT("None"), *Spec.Handle.ToString());
}

FString AbilityText(const UGameplayAbility* Ability)
{
    return Ability ? Ability->GetName() : FString(TEXT("None"));
}
}

// ---- Ability added.

UAbilityAsync_WaitAbilityAdded* UAbilityAsync_WaitAbilityAdded::WaitAbilityAddedToActor(AActor* TargetActor, TSubclassOf<UGameplayAbility> abilityClass,
                                                                                        bool TriggerOnce, bool TriggerIfInitiallyOwned)
{
    UAbilityAsync_WaitAbilityAdded* Waiter = NewWaiter<UAbilityAsync_WaitAbilityAdded>(TargetActor);
    Waiter->AbilityClass = abilityClass;
    Waiter->bTriggerOnce = TriggerOnce;
    Waiter->bTriggerIfInitiallyOwned = TriggerIfInitiallyOwned;
    return Waiter;
}

void UAbilityAsync_WaitAbilityAdded::Activate()
{
    Super::Activate();
    UTarnwickAbilitySystemComponent* Component = ScriptComponentOf(*this);
    if (!Component)
    {
        EndAction();
        return;
    }
    // The look-up needs a class; with none set, the waiter goes straight to binding.
    if (bTriggerIfInitiallyOwned && AbilityClass.Get())
    {
        if (const FGameplayAbilitySpec* Owned = Component->FindAbilitySpecFromClass(AbilityClass))
        {
            // A listener may grant or remove abilities, which can move or delete the specs inside
            // the component. The copy keeps the broadcast value independent of the pointer.
            const FGameplayAbilitySpec Copy = *Owned;
            OnAdded.Broadcast(Copy);
            if (bTriggerOnce)
            {
                // A single-shot waiter that was satisfied by an ability already owned ends before
                // it binds, so a later grant cannot trigger it a second time.
                EndAction();
                return;
            }
        }
    }
    // An existing binding is kept, so that a repeated Activate does not add a second callback and
    // report each grant twice.
    if (!Binding.IsValid()) Binding = Component->OnAbilityGiven.AddUObject(this, &ThisClass::OnAbilityAddedCallback);
}

void UAbilityAsync_WaitAbilityAdded::OnAbilityAddedCallback(const FGameplayAbilitySpec& AbilitySpec)
{
    GuardedWaiterBroadcast(*this, bBroadcasting, bTriggerOnce, TEXT("UAbilityAsync_WaitAbilityAdded"), SpecText(AbilitySpec),
                           [&] { OnAdded.Broadcast(AbilitySpec); });
}

void UAbilityAsync_WaitAbilityAdded::EndAction()
{
    // The component is asked for again because it may have gone since Activate; then there is
    // nothing to unbind and the handle is just cleared. The other waiters' EndAction methods
    // follow the same pattern.
    if (UAbilitySystemComponent* Component = GetAbilitySystemComponent()) Component->OnAbilityGiven.Remove(Binding);
    Binding.Reset();
    Super::EndAction();
}

// ---- Ability instance activated, ended, failed.

UAbilityAsync_WaitAbilityInstanceActivated* UAbilityAsync_WaitAbilityInstanceActivated::WaitAbilityActivatedActivated(
    AActor* TargetActor, UGameplayAbility* GameplayAbility, bool TriggerOnce, bool TriggerIfInitiallyActivated)
{
    UAbilityAsync_WaitAbilityInstanceActivated* Waiter = NewWaiter<UAbilityAsync_WaitAbilityInstanceActivated>(TargetActor);
    Waiter->Ability = GameplayAbility;
    Waiter->bTriggerOnce = TriggerOnce;
    Waiter->bTriggerIfInitiallyActivated = TriggerIfInitiallyActivated;
    return Waiter;
}

void UAbilityAsync_WaitAbilityInstanceActivated::Activate()
{
    Super::Activate();
    UTarnwickAbilitySystemComponent* Component = ScriptComponentOf(*this);
    // Both are needed: without the instance no event could match, and without the component there
    // are no events to bind to.
    if (!IsLiveAbilityInstance(Ability) || !Component)
    {
        EndAction();
        return;
    }
    // An activation that happened before the waiter started will not be announced again, so a
    // running ability is reported here on request. The waiter then goes on to bind unless it
    // triggers once.
    if (bTriggerIfInitiallyActivated && Ability->IsActive())
    {
        OnInstanceActivated.Broadcast(Ability.Get());
        if (bTriggerOnce)
        {
            EndAction();
            return;
        }
    }
    Binding = Component->AbilityActivatedCallbacks.AddUObject(this, &ThisClass::OnAbilityInstanceActivatedCallback);
}

void UAbilityAsync_WaitAbilityInstanceActivated::OnAbilityInstanceActivatedCallback(UGameplayAbility* GameplayAbility)
{
    // The component announces activations of its other abilities too, so anything but the watched
    // instance is dropped before the recursion check and does not count as a trigger.
    if (GameplayAbility != Ability.Get()) return;
    GuardedWaiterBroadcast(*this, bBroadcasting, bTriggerOnce, TEXT("UAbilityAsync_WaitAbilityInstanceActivated"), AbilityText(GameplayAbility),
                           [&] { OnInstanceActivated.Broadcast(GameplayAbility); });
}

void UAbilityAsync_WaitAbilityInstanceActivated::EndAction()
{
    if (UAbilitySystemComponent* Component = GetAbilitySystemComponent()) Component->AbilityActivatedCallbacks.Remove(Binding);
    Binding.Reset();
    Super::EndAction();
}

UAbilityAsync_WaitAbilityInstanceEnded* UAbilityAsync_WaitAbilityInstanceEnded::WaitAbilityEndedEnded(AActor* TargetActor, UGameplayAbility* GameplayAbility,
                                                                                                     bool TriggerOnce)
{
    UAbilityAsync_WaitAbilityInstanceEnded* Waiter = NewWaiter<UAbilityAsync_WaitAbilityInstanceEnded>(TargetActor);
    Waiter->Ability = GameplayAbility;
    Waiter->bTriggerOnce = TriggerOnce;
    return Waiter;
}

// Unlike the activation waiter, this one has no check for the state at the start: an ability that
// ended earlier is not reported, and the waiter stays bound for the next end.
void UAbilityAsync_WaitAbilityInstanceEnded::Activate()
{
    Super::Activate();
    UTarnwickAbilitySystemComponent* Component = ScriptComponentOf(*this);
    if (!IsLiveAbilityInstance(Ability) || !Component)
    {
        EndAction();
        return;
    }
    Binding = Component->AbilityEndedCallbacks.AddUObject(this, &ThisClass::OnAbilityInstanceEndedCallback);
}

void UAbilityAsync_WaitAbilityInstanceEnded::OnAbilityInstanceEndedCallback(UGameplayAbility* GameplayAbility)
{
    // Compared by instance, not by class, so another instance of the same ability class does not
    // trigger the waiter.
    if (GameplayAbility != Ability.Get()) return;
    GuardedWaiterBroadcast(*this, bBroadcasting, bTriggerOnce, TEXT("UAbilityAsync_WaitAbilityInstanceEnded"), AbilityText(GameplayAbility),
                           [&] { OnInstanceEnded.Broadcast(GameplayAbility); });
}

void UAbilityAsync_WaitAbilityInstanceEnded::EndAction()
{
    if (UAbilitySystemComponent* Component = GetAbilitySystemComponent()) Component->AbilityEndedCallbacks.Remove(Binding);
    Binding.Reset();
    Super::EndAction();
}

UAbilityAsync_WaitAbilityInstanceFailed* UAbilityAsync_WaitAbilityInstanceFailed::WaitAbilityFailedFailed(AActor* TargetActor,
                                                                                                         UGameplayAbility* GameplayAbility, bool TriggerOnce)
{
    UAbilityAsync_WaitAbilityInstanceFailed* Waiter = NewWaiter<UAbilityAsync_WaitAbilityInstanceFailed>(TargetActor);
    Waiter->Ability = GameplayAbility;
    Waiter->bTriggerOnce = TriggerOnce;
    return Waiter;
}

void UAbilityAsync_WaitAbilityInstanceFailed::Activate()
{
    Super::Activate();
    UTarnwickAbilitySystemComponent* Component = ScriptComponentOf(*this);
    if (!IsLiveAbilityInstance(Ability) || !Component)
    {
        EndAction();
        return;
    }
    // The failure delegate hands out a const ability while the reflected callback takes a mutable
    // one. The lambda bridges the two signatures, and its handle is removed in EndAction like that
    // of a member binding.
    Binding = Component->AbilityFailedCallbacks.AddLambda([this](const UGameplayAbility* Failed, const FGameplayTagContainer& Tags) {
        OnAbilityInstanceFailedCallback(const_cast<UGameplayAbility*>(Failed), Tags);
    });
}

void UAbilityAsync_WaitAbilityInstanceFailed::OnAbilityInstanceFailedCallback(UGameplayAbility* GameplayAbility, const FGameplayTagContainer& FailedReasonTags)
{
    if (GameplayAbility != Ability.Get()) return;
    // The reason tags are passed on to the listeners but left out of the recursion error, which
    // names just the ability.
    GuardedWaiterBroadcast(*this, bBroadcasting, bTriggerOnce, TEXT("UAbilityAsync_WaitAbilityInstanceFailed"), AbilityText(GameplayAbility),
                           [&] { OnInstanceFailed.Broadcast(GameplayAbility, FailedReasonTags); });
}

void UAbilityAsync_WaitAbilityInstanceFailed::EndAction()
{
    if (UAbilitySystemComponent* Component = GetAbilitySystemComponent()) Component->AbilityFailedCallbacks.Remove(Binding);
    Binding.Reset();
    Super::EndAction();
}

// ---- Active effects.

UAbilityAsync_WaitActiveGameplayEffectAdded* UAbilityAsync_WaitActiveGameplayEffectAdded::WaitActiveGameplayEffectAddedToActor(AActor* TargetActor,
                                                                                                                               bool TriggerOnce)
{
    UAbilityAsync_WaitActiveGameplayEffectAdded* Waiter = NewWaiter<UAbilityAsync_WaitActiveGameplayEffectAdded>(TargetActor);
    Waiter->bTriggerOnce = TriggerOnce;
    return Waiter;
}

void UAbilityAsync_WaitActiveGameplayEffectAdded::Activate()
{
    Super::Activate();
    UAbilitySystemComponent* Component = GetAbilitySystemComponent();
    if (!IsValid(Component))
    {
        EndAction();
        return;
    }
    // Effects that are active already are not reported; the waiter hears of those added from now
    // on.
    Binding = Component->OnActiveGameplayEffectAddedDelegateToSelf.AddUObject(this, &ThisClass::OnActiveEffectAdded);
}

void UAbilityAsync_WaitActiveGameplayEffectAdded::OnActiveEffectAdded(UAbilitySystemComponent*, const FGameplayEffectSpec& Spec,
                                                                      FActiveGameplayEffectHandle Handle)
{
    GuardedWaiterBroadcast(*this, bBroadcasting, bTriggerOnce, TEXT("WaitActiveGameplayEffectAdded"), Spec.ToSimpleString(), [&] {
        const UAbilitySystemComponent* Component = GetAbilitySystemComponent();
        // The first argument for the listeners is the avatar of the component being watched, or
        // null when the component is gone.
        AActor* Source = Component ? Component->GetAvatarActor() : nullptr;
        // The spec arrives as a reference for the length of the callback. Copying it into a shared
        // handle lets listeners keep it afterwards.
        OnAdded.Broadcast(Source, FGameplayEffectSpecHandle(MakeShared<FGameplayEffectSpec>(Spec)), Handle);
    });
}

void UAbilityAsync_WaitActiveGameplayEffectAdded::EndAction()
{
    if (UAbilitySystemComponent* Component = GetAbilitySystemComponent()) Component->OnActiveGameplayEffectAddedDelegateToSelf.Remove(Binding);
    Binding.Reset();
    Super::EndAction();
}

UAbilityAsync_WaitActiveGameplayEffectRemoved* UAbilityAsync_WaitActiveGameplayEffectRemoved::WaitActiveGameplayEffectRemovedFromActor(
    AActor* TargetActor, FActiveGameplayEffectHandle ActiveEffectHandle)
{
    UAbilityAsync_WaitActiveGameplayEffectRemoved* Waiter = NewWaiter<UAbilityAsync_WaitActiveGameplayEffectRemoved>(TargetActor);
    Waiter->Handle = ActiveEffectHandle;
    return Waiter;
}

void UAbilityAsync_WaitActiveGameplayEffectRemoved::Activate()
{
    Super::Activate();
    UAbilitySystemComponent* Component = GetAbilitySystemComponent();
    // The removal of an effect that is not active will never come.
    if (!IsValid(Component) || !Component->GetActiveGameplayEffect(Handle))
    {
        EndAction();
        return;
    }
    // The component offers this delegate for removals of any effect, so the callback has to pick
    // out its own handle.
    Binding = Component->OnAnyGameplayEffectRemovedDelegate().AddUObject(this, &ThisClass::OnAnyEffectRemoved);
}

void UAbilityAsync_WaitActiveGameplayEffectRemoved::OnAnyEffectRemoved(const FActiveGameplayEffect& Effect)
{
    // Removals of other effects leave the waiter bound. This also covers a listener that removes
    // another effect during the broadcast: the nested call stops here.
    if (Effect.Handle != Handle) return;
    if (ShouldBroadcastDelegates())
    {
        FGameplayEffectRemovalInfo Info;
        Info.ActiveHandle = Effect.Handle;
        Info.Spec = Effect.Spec;
        OnRemoved.Broadcast(Info);
    }
    // An effect handle is removed once, so the waiter ends after its match whether or not it was
    // allowed to broadcast.
    EndAction();
}

void UAbilityAsync_WaitActiveGameplayEffectRemoved::EndAction()
{
    if (UAbilitySystemComponent* Component = GetAbilitySystemComponent()) Component->OnAnyGameplayEffectRemovedDelegate().Remove(Binding);
    Binding.Reset();
    Super::EndAction();
}

// ---- Attributes.

UAbilityAsync_WaitAttributesChanged* UAbilityAsync_WaitAttributesChanged::WaitForAttributesChanged(AActor* TargetActor,
                                                                                                   const TArray<FGameplayAttribute>& Attributes,
                                                                                                   EWaitAttributeTrigger Trigger)
{
    UAbilityAsync_WaitAttributesChanged* Waiter = NewWaiter<UAbilityAsync_WaitAttributesChanged>(TargetActor);
    Waiter->Trigger = Trigger;
    for (const FGameplayAttribute& Attribute : Attributes)
    {
        // One entry per array element, holding its own last value, handle and triggered flag. An
        // attribute listed twice gets two entries and is reported by both.
        FEntry& Entry = Waiter->Entries.AddDefaulted_GetRef();
        Entry.Attribute = Attribute;
    }
    return Waiter;
}

void UAbilityAsync_WaitAttributesChanged::Activate()
{
    Super::Activate();
    UAbilitySystemComponent* Component = GetAbilitySystemComponent();
    if (!IsValid(Component))
    {
        EndAction();
        return;
    }
    for (int32 Index = 0; Index < Entries.Num(); ++Index)
    {
        FEntry& Entry = Entries[Index];
        // Read before binding, so the first change already has a proper old value to report.
        Entry.LastValue = Component->GetNumericAttribute(Entry.Attribute);
        // The delegate passes the new value but not which attribute it belongs to. The index bound
        // as an extra argument tells the shared callback which entry to use; entries must
        // therefore keep their positions while bound.
        Entry.Handle = Component->GetGameplayAttributeValueChangeDelegate(Entry.Attribute)
                           .AddUObject(this, &ThisClass::OnAttributeChanged, Index);
    }
}

void UAbilityAsync_WaitAttributesChanged::OnAttributeChanged(float NewValue, int32 EntryIndex)
{
    if (!ShouldBroadcastDelegates())
    {
        EndAction();
        return;
    }
    if (!Entries.IsValidIndex(EntryIndex)) return;
    FEntry& Entry = Entries[EntryIndex];
    const float OldValue = Entry.LastValue;
    // Updated even when the change is then held back by the trigger rule, so the stored value
    // keeps up with the attribute.
    Entry.LastValue = NewValue;
    // In both once-modes an entry reports one change and is silent afterwards.
    if (Trigger != EWaitAttributeTrigger::Always && Entry.bTriggered) return;
    // Set before the broadcast: if a listener changes the same attribute again, the nested call is
    // stopped by the check above, except in Always mode.
    Entry.bTriggered = true;
    const FGameplayAttribute Attribute = Entry.Attribute;
    Changed.Broadcast(Attribute, NewValue, OldValue);
    // A listener may have ended the waiter during the broadcast; the rules below must not end it a
    // second time.
    if (IsEnded()) return;
    // In total mode the first change of any entry ends the waiter. Per attribute, it ends when no
    // entry is left untriggered: with Health and Mana, a change of Health is reported, a second
    // one is silent, and the first change of Mana is reported and ends it.
    if (Trigger == EWaitAttributeTrigger::TriggerOnceInTotal)
    {
        EndAction();
    }
    else if (Trigger == EWaitAttributeTrigger::TriggerOncePerAttribute &&
             !Entries.ContainsByPredicate([](const FEntry& Other) { return !Other.bTriggered; }))
    {
        EndAction();
    }
}

void UAbilityAsync_WaitAttributesChanged::EndAction()
{
    if (UAbilitySystemComponent* Component = GetAbilitySystemComponent())
    {
        for (FEntry& Entry : Entries)
        {
            // Each entry is unbound from the delegate of its own attribute, and its handle is
            // cleared so that a repeated call has nothing left to remove.
            Component->GetGameplayAttributeValueChangeDelegate(Entry.Attribute).Remove(Entry.Handle);
            Entry.Handle.Reset();
        }
    }
    Super::EndAction();
}

// ---- Tags.

UAbilityAsync_WaitGameplayTagContainerChanged* UAbilityAsync_WaitGameplayTagContainerChanged::WaitGameplayTagContainerChanged(
    AActor* TargetActor, const FGameplayTagContainer& TagContainer)
{
    UAbilityAsync_WaitGameplayTagContainerChanged* Waiter = NewWaiter<UAbilityAsync_WaitGameplayTagContainerChanged>(TargetActor);
    Waiter->Tags = TagContainer;
    return Waiter;
}

void UAbilityAsync_WaitGameplayTagContainerChanged::Activate()
{
    Super::Activate();
    UAbilitySystemComponent* Component = GetAbilitySystemComponent();
    // Unlike the other waiters, this one also asks up front whether it may broadcast, and it logs
    // a warning before it ends.
    if (!IsValid(Component) || !ShouldBroadcastDelegates())
    {
        UE_LOG(LogAbilitySystemComponent, Warning, TEXT("%s: AbilitySystemComponent is nullptr! Could not register for gameplay container"), *GetName());
        EndAction();
        return;
    }
    for (const FGameplayTag& Tag : Tags)
    {
        // A tag that is registered already is skipped, for example when Activate runs again.
        // Otherwise one change would broadcast twice.
        if (Registrations.ContainsByPredicate([&Tag](const TPair<FGameplayTag, FDelegateHandle>& Entry) { return Entry.Key == Tag; })) continue;
        // NewOrRemoved reacts when the tag appears or disappears, not to each step of its count:
        // going 0, 1, 2, 1, 0 calls back twice.
        const FDelegateHandle Handle =
            Component->RegisterGameplayTagEvent(Tag, EGameplayTagEventType::NewOrRemoved).AddUObject(this, &ThisClass::OnTagChanged);
        // Each tag has its own delegate, so the handle is stored together with the tag it must be
        // unregistered from.
        Registrations.Add(TPair<FGameplayTag, FDelegateHandle>(Tag, Handle));
    }
}

// The tag and its count are ignored: listeners learn that something in the container changed, and
// the second broadcast gives them the tags to inspect.
void UAbilityAsync_WaitGameplayTagContainerChanged::OnTagChanged(const FGameplayTag, int32)
{
    if (!ShouldBroadcastDelegates())
    {
        EndAction();
        return;
    }
    TagContainerChanged.Broadcast();
    // Fetched after the first broadcast, because a listener may have ended the waiter or destroyed
    // the component by then. The container sent along holds all tags the component owns, not just
    // the watched ones.
    UAbilitySystemComponent* Component = GetAbilitySystemComponent();
    if (IsValid(Component)) TagContainerWithArgsChanged.Broadcast(Component, Component->GetOwnedGameplayTags());
}

void UAbilityAsync_WaitGameplayTagContainerChanged::EndAction()
{
    if (UAbilitySystemComponent* Component = GetAbilitySystemComponent())
    {
        for (const TPair<FGameplayTag, FDelegateHandle>& Entry : Registrations)
        {
            Component->UnregisterGameplayTagEvent(Entry.Value, Entry.Key, EGameplayTagEventType::NewOrRemoved);
        }
    }
    // Cleared even when the component is gone, and after the loop that reads it, so a second
    // EndAction finds nothing to unregister.
    Registrations.Reset();
    Super::EndAction();
}
