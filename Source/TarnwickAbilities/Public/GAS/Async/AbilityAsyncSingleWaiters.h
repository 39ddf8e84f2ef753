/*
 * Declares two waiters that share one life cycle: a static factory stores what to watch, Activate
 * starts listening, and EndAction finishes. Listeners bind to the public delegate, which the
 * private callback feeds. They should bind before Activate so that no early change is missed.
 */
#pragma once

// Waiters on one attribute or one tag count of an actor's ability system component, which scripts
// start through the asynchronous ability library with a function bound by name.

#include "AbilityAsync.h"
#include "AttributeSet.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"

class AActor;

DECLARE_MULTICAST_DELEGATE_ThreeParams(FAsyncWaitAttributeChangedSingleDelegate, const FGameplayAttribute&, float /*NewValue*/, float /*OldValue*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FAsyncWaitGameplayTagCountDelegate, int32 /*TagCount*/);

class UAbilityAsync_WaitAttributeChanged : public UAbilityAsync
{
    DECLARE_CLASS(UAbilityAsync_WaitAttributeChanged, UAbilityAsync)

public:
    UAbilityAsync_WaitAttributeChanged() = default;
    static UAbilityAsync_WaitAttributeChanged* WaitForAttributeChanged(AActor* TargetActor, FGameplayAttribute Attribute, bool OnlyTriggerOnce);
    void Activate() override;
    void EndAction() override;

    FAsyncWaitAttributeChangedSingleDelegate Changed;

private:
    // Receives only the new value, while Changed also carries the old one. LastValue fills that
    // gap: with 100 stored and 80 arriving, the old value is 100, and 80 must be stored for the
    // next change.
    void OnAttributeChanged(float NewValue);

    FGameplayAttribute Attribute;
    bool bOnlyTriggerOnce = false;
    float LastValue = 0.0f;
    FDelegateHandle Binding;
};

class UAbilityAsync_WaitGameplayTagCountChanged : public UAbilityAsync
{
    DECLARE_CLASS(UAbilityAsync_WaitGameplayTagCountChanged, UAbilityAsync)

public:
    UAbilityAsync_WaitGameplayTagCountChanged() = default;
    // Takes no one-shot option, unlike the attribute waiter.
    static UAbilityAsync_WaitGameplayTagCountChanged* WaitGameplayTagCountChangedOnActor(AActor* TargetActor, FGameplayTag Tag);
    void Activate() override;
    void EndAction() override;

    FAsyncWaitGameplayTagCountDelegate TagCountChanged;

private:
    void OnTagCountChanged(const FGameplayTag Tag, int32 NewCount);

    FGameplayTag Tag;
    // Identifies this waiter's own subscription, so that it can be removed without touching other
    // listeners.
    FDelegateHandle Binding;
};
