/*
 * Declares a family of waiters that turn ability system events into multicast delegates. A factory
 * records the target and the filter, Activate subscribes, a callback receives the component's
 * event and broadcasts it, and EndAction closes the wait. The handles kept in each object tie it
 * to its subscriptions. One-shot flags or a trigger mode decide whether a waiter goes on after its
 * first report, and some waiters can also report a state that already held when they were
 * activated.
 */
#pragma once

// The game's asynchronous ability waiters: made by a script through a factory with a target actor,
// activated, they listen to the target's ability system component until they end. A waiter that
// cannot bind ends itself; a broadcast that re-enters a waiter from its own handler is dropped.

#include "AbilityAsync.h"
#include "CoreMinimal.h"
#include "GameplayAbilityTypes.h"
#include "GameplayEffect.h"
#include "GameplayEffectTypes.h"
#include "AttributeSet.h"
#include "Templates/SubclassOf.h"

class AActor;
class UAbilitySystemComponent;
class UGameplayAbility;

// What a removed active effect was.
struct FGameplayEffectRemovalInfo
{
    FActiveGameplayEffectHandle ActiveHandle;
    // Held by value, so listeners can still read the spec once the active effect itself is gone.
    FGameplayEffectSpec Spec;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FAsyncWaitAbilityAddedDelegate, const FGameplayAbilitySpec&);
DECLARE_MULTICAST_DELEGATE_OneParam(FAsyncWaitAbilityInstanceDelegate, UGameplayAbility*);
DECLARE_MULTICAST_DELEGATE_TwoParams(FAsyncWaitAbilityInstanceFailedDelegate, UGameplayAbility*, const FGameplayTagContainer&);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FAsyncWaitActiveEffectAddedDelegate, AActor*, const FGameplayEffectSpecHandle&, FActiveGameplayEffectHandle);
DECLARE_MULTICAST_DELEGATE_OneParam(FAsyncWaitActiveEffectRemovedDelegate, const FGameplayEffectRemovalInfo&);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FAsyncWaitAttributeChangedDelegate, const FGameplayAttribute&, float /*NewValue*/, float /*OldValue*/);
DECLARE_MULTICAST_DELEGATE(FAsyncWaitTagContainerChangedDelegate);
DECLARE_MULTICAST_DELEGATE_TwoParams(FAsyncWaitTagContainerWithArgsChangedDelegate, UAbilitySystemComponent*, const FGameplayTagContainer&);

class UAbilityAsync_WaitAbilityAdded : public UAbilityAsync
{
    DECLARE_CLASS(UAbilityAsync_WaitAbilityAdded, UAbilityAsync)

public:
    UAbilityAsync_WaitAbilityAdded() = default;
    // TriggerIfInitiallyOwned covers an ability granted before activation, for which no further
    // added event would arrive.
    static UAbilityAsync_WaitAbilityAdded* WaitAbilityAddedToActor(AActor* TargetActor, TSubclassOf<UGameplayAbility> abilityClass, bool TriggerOnce,
                                                                   bool TriggerIfInitiallyOwned);
    void Activate() override;
    void EndAction() override;
    void OnAbilityAddedCallback(const FGameplayAbilitySpec& AbilitySpec);

    FAsyncWaitAbilityAddedDelegate OnAdded;

private:
    TSubclassOf<UGameplayAbility> AbilityClass;
    bool bTriggerOnce = false;
    bool bTriggerIfInitiallyOwned = false;
    // Marks a broadcast in progress, so that a handler which causes the same event again does not
    // start a nested one.
    bool bBroadcasting = false;
    FDelegateHandle Binding;
};

class UAbilityAsync_WaitAbilityInstanceActivated : public UAbilityAsync
{
    DECLARE_CLASS(UAbilityAsync_WaitAbilityInstanceActivated, UAbilityAsync)

public:
    UAbilityAsync_WaitAbilityInstanceActivated() = default;
    // Watches one particular ability object, not a class as WaitAbilityAddedToActor does.
    static UAbilityAsync_WaitAbilityInstanceActivated* WaitAbilityActivatedActivated(AActor* TargetActor, UGameplayAbility* GameplayAbility,
                                                                                     bool TriggerOnce, bool TriggerIfInitiallyActivated);
    void Activate() override;
    void EndAction() override;
    void OnAbilityInstanceActivatedCallback(UGameplayAbility* GameplayAbility);

    FAsyncWaitAbilityInstanceDelegate OnInstanceActivated;

private:
    // A weak pointer: waiting does not keep the ability alive, and the pointer reads as null once
    // the object is destroyed.
    TWeakObjectPtr<UGameplayAbility> Ability;
    bool bTriggerOnce = false;
    bool bTriggerIfInitiallyActivated = false;
    bool bBroadcasting = false;
    FDelegateHandle Binding;
};

class UAbilityAsync_WaitAbilityInstanceEnded : public UAbilityAsync
{
    DECLARE_CLASS(UAbilityAsync_WaitAbilityInstanceEnded, UAbilityAsync)

public:
    UAbilityAsync_WaitAbilityInstanceEnded() = default;
    // Has no option for an initial state, because an ending is a moment and not a condition that
    // can already hold.
    static UAbilityAsync_WaitAbilityInstanceEnded* WaitAbilityEndedEnded(AActor* TargetActor, UGameplayAbility* GameplayAbility, bool TriggerOnce);
    void Activate() override;
    void EndAction() override;
    void OnAbilityInstanceEndedCallback(UGameplayAbility* GameplayAbility);

    FAsyncWaitAbilityInstanceDelegate OnInstanceEnded;

private:
    TWeakObjectPtr<UGameplayAbility> Ability;
    bool bTriggerOnce = false;
    bool bBroadcasting = false;
    FDelegateHandle Binding;
};

class UAbilityAsync_WaitAbilityInstanceFailed : public UAbilityAsync
{
    DECLARE_CLASS(UAbilityAsync_WaitAbilityInstanceFailed, UAbilityAsync)

public:
    UAbilityAsync_WaitAbilityInstanceFailed() = default;
    static UAbilityAsync_WaitAbilityInstanceFailed* WaitAbilityFailedFailed(AActor* TargetActor, UGameplayAbility* GameplayAbility, bool TriggerOnce);
    void Activate() override;
    void EndAction() override;
    // The reason tags arrive by reference and are passed on the same way, so a listener that needs
    // them later must copy them.
    void OnAbilityInstanceFailedCallback(UGameplayAbility* GameplayAbility, const FGameplayTagContainer& FailedReasonTags);

    FAsyncWaitAbilityInstanceFailedDelegate OnInstanceFailed;

private:
    TWeakObjectPtr<UGameplayAbility> Ability;
    bool bTriggerOnce = false;
    bool bBroadcasting = false;
    FDelegateHandle Binding;
};

class UAbilityAsync_WaitActiveGameplayEffectAdded : public UAbilityAsync
{
    DECLARE_CLASS(UAbilityAsync_WaitActiveGameplayEffectAdded, UAbilityAsync)

public:
    UAbilityAsync_WaitActiveGameplayEffectAdded() = default;
    // Takes no effect filter, so listeners must pick out the effects they care about from the spec
    // they receive.
    static UAbilityAsync_WaitActiveGameplayEffectAdded* WaitActiveGameplayEffectAddedToActor(AActor* TargetActor, bool TriggerOnce);
    void Activate() override;
    void EndAction() override;

    FAsyncWaitActiveEffectAddedDelegate OnAdded;

private:
    // The component supplies a plain spec reference, whereas OnAdded takes a spec handle, so the
    // spec has to be wrapped before it is broadcast.
    void OnActiveEffectAdded(UAbilitySystemComponent* Target, const FGameplayEffectSpec& Spec, FActiveGameplayEffectHandle Handle);

    bool bTriggerOnce = false;
    bool bBroadcasting = false;
    FDelegateHandle Binding;
};

class UAbilityAsync_WaitActiveGameplayEffectRemoved : public UAbilityAsync
{
    DECLARE_CLASS(UAbilityAsync_WaitActiveGameplayEffectRemoved, UAbilityAsync)

public:
    UAbilityAsync_WaitActiveGameplayEffectRemoved() = default;
    // Needs no TriggerOnce, since a handle names a single active effect, which can be removed only
    // once.
    static UAbilityAsync_WaitActiveGameplayEffectRemoved* WaitActiveGameplayEffectRemovedFromActor(AActor* TargetActor,
                                                                                                   FActiveGameplayEffectHandle ActiveEffectHandle);
    void Activate() override;
    void EndAction() override;

    FAsyncWaitActiveEffectRemovedDelegate OnRemoved;

private:
    // Can be told of effects other than the awaited one, so the effect has to be matched against
    // Handle before OnRemoved is broadcast.
    void OnAnyEffectRemoved(const FActiveGameplayEffect& Effect);

    FActiveGameplayEffectHandle Handle;
    FDelegateHandle Binding;
};

// When the attribute waiter ends by itself.
enum class EWaitAttributeTrigger : uint8
{
    // If Health changes twice and then Mana once, this mode reports all three changes.
    Always = 0,
    // In the same sequence only the first Health change is reported.
    TriggerOnceInTotal = 1,
    // Here the first Health change and the Mana change are reported, and the second Health change
    // is not. The wait is over once every entry has triggered.
    TriggerOncePerAttribute = 2,
};
DECLARE_ENUM(EWaitAttributeTrigger)

class UAbilityAsync_WaitAttributesChanged : public UAbilityAsync
{
    DECLARE_CLASS(UAbilityAsync_WaitAttributesChanged, UAbilityAsync)

public:
    UAbilityAsync_WaitAttributesChanged() = default;
    static UAbilityAsync_WaitAttributesChanged* WaitForAttributesChanged(AActor* TargetActor, const TArray<FGameplayAttribute>& Attributes,
                                                                         EWaitAttributeTrigger Trigger);
    void Activate() override;
    void EndAction() override;

    FAsyncWaitAttributeChangedDelegate Changed;

private:
    // One watched attribute with its own subscription and progress, so that the attributes do not
    // disturb one another's old value or triggered mark.
    struct FEntry
    {
        FGameplayAttribute Attribute;
        FDelegateHandle Handle;
        // Matters for TriggerOncePerAttribute, which must remember which attributes have already
        // reported.
        bool bTriggered = false;
        // The value before the next change (the component reports only the new one).
        float LastValue = 0.0f;
    };
    // EntryIndex is a position in Entries that is fixed when the callback is bound. Removing or
    // reordering entries while bindings are live would make a callback update the wrong attribute.
    void OnAttributeChanged(float NewValue, int32 EntryIndex);

    EWaitAttributeTrigger Trigger = EWaitAttributeTrigger::Always;
    TArray<FEntry> Entries;
};

class UAbilityAsync_WaitGameplayTagContainerChanged : public UAbilityAsync
{
    DECLARE_CLASS(UAbilityAsync_WaitGameplayTagContainerChanged, UAbilityAsync)

public:
    UAbilityAsync_WaitGameplayTagContainerChanged() = default;
    static UAbilityAsync_WaitGameplayTagContainerChanged* WaitGameplayTagContainerChanged(AActor* TargetActor, const FGameplayTagContainer& TagContainer);
    void Activate() override;
    void EndAction() override;
    // Counts subscriptions, not the tags asked for: it is 0 while Registrations is empty, whatever
    // Tags holds.
    int32 GetRegisteredTagCount() const { return Registrations.Num(); }

    // Carries no arguments, for listeners that only need to know that something changed. The
    // second delegate also passes the component and a tag container.
    FAsyncWaitTagContainerChangedDelegate TagContainerChanged;
    FAsyncWaitTagContainerWithArgsChangedDelegate TagContainerWithArgsChanged;

private:
    void OnTagChanged(const FGameplayTag Tag, int32 NewCount);

    FGameplayTagContainer Tags;
    // Keeps the tag beside each handle, because a tag event is registered per tag and removing it
    // takes both.
    TArray<TPair<FGameplayTag, FDelegateHandle>> Registrations;
};
