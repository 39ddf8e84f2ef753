/*
 * Waits on an actor's ability system for a change of one attribute or of one tag's count and
 * passes it on to listeners. A factory stores the actor and the filter; Activate binds to the
 * component, or ends the action when there is none; the callbacks broadcast; EndAction unbinds.
 * Binding ties the two ends together, and the attribute or tag must stay unchanged in between,
 * because EndAction uses it to find the same delegate again.
 */
#include "GAS/Async/AbilityAsyncSingleWaiters.h"

#include "AbilitySystemComponent.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UAbilityAsync_WaitAttributeChanged);
IMPLEMENT_CLASS(UAbilityAsync_WaitGameplayTagCountChanged);

UAbilityAsync_WaitAttributeChanged* UAbilityAsync_WaitAttributeChanged::WaitForAttributeChanged(AActor* TargetActor, FGameplayAttribute Attribute,
                                                                                               bool OnlyTriggerOnce)
{
    UAbilityAsync_WaitAttributeChanged* Waiter = NewObject<UAbilityAsync_WaitAttributeChanged>(GetTransientPackage());
    Waiter->SetAbilityActor(TargetActor);
    Waiter->Attribute = Attribute;
    Waiter->bOnlyTriggerOnce = OnlyTriggerOnce;
    return Waiter;
}

void UAbilityAsync_WaitAttributeChanged::Activate()
{
    Super::Activate();
    UAbilitySystemComponent* Component = GetAbilitySystemComponent();
    if (!IsValid(Component))
    {
        EndAction();
        return;
    }
    // The change delegate brings the new value alone, so the old one has to be remembered from
    // here on. With 10 stored, a change to 7 broadcasts 7 as new and 10 as old.
    LastValue = Component->GetNumericAttribute(Attribute);
    Binding = Component->GetGameplayAttributeValueChangeDelegate(Attribute).AddUObject(this, &ThisClass::OnAttributeChanged);
}

void UAbilityAsync_WaitAttributeChanged::OnAttributeChanged(float NewValue)
{
    const float OldValue = LastValue;
    // Stored before the broadcast, so a listener that changes the attribute again gets the right
    // old value in the nested call.
    LastValue = NewValue;
    if (!ShouldBroadcastDelegates())
    {
        EndAction();
        return;
    }
    Changed.Broadcast(Attribute, NewValue, OldValue);
    if (bOnlyTriggerOnce) EndAction();
}

void UAbilityAsync_WaitAttributeChanged::EndAction()
{
    if (UAbilitySystemComponent* Component = GetAbilitySystemComponent()) Component->GetGameplayAttributeValueChangeDelegate(Attribute).Remove(Binding);
    Binding.Reset();
    Super::EndAction();
}

UAbilityAsync_WaitGameplayTagCountChanged* UAbilityAsync_WaitGameplayTagCountChanged::WaitGameplayTagCountChangedOnActor(AActor* TargetActor,
                                                                                                                        FGameplayTag Tag)
{
    UAbilityAsync_WaitGameplayTagCountChanged* Waiter = NewObject<UAbilityAsync_WaitGameplayTagCountChanged>(GetTransientPackage());
    Waiter->SetAbilityActor(TargetActor);
    Waiter->Tag = Tag;
    return Waiter;
}

void UAbilityAsync_WaitGameplayTagCountChanged::Activate()
{
    Super::Activate();
    UAbilitySystemComponent* Component = GetAbilitySystemComponent();
    if (!IsValid(Component))
    {
        EndAction();
        return;
    }
    // AnyCountChange reports every step of the count: going 0, 1, 2, 1, 0 calls back four times,
    // not just on arrival and removal.
    Binding = Component->RegisterGameplayTagEvent(Tag, EGameplayTagEventType::AnyCountChange).AddUObject(this, &ThisClass::OnTagCountChanged);
}

void UAbilityAsync_WaitGameplayTagCountChanged::OnTagCountChanged(const FGameplayTag, int32 NewCount)
{
    if (!ShouldBroadcastDelegates())
    {
        EndAction();
        return;
    }
    TagCountChanged.Broadcast(NewCount);
}

void UAbilityAsync_WaitGameplayTagCountChanged::EndAction()
{
    if (UAbilitySystemComponent* Component = GetAbilitySystemComponent())
    {
        // Tag and event type must match the registration, or the binding would not be found.
        Component->UnregisterGameplayTagEvent(Binding, Tag, EGameplayTagEventType::AnyCountChange);
    }
    Binding.Reset();
    Super::EndAction();
}
