/*
 * Lets scripts start ability async actions with one call. The two wait functions check the target
 * actor and the object to bind, create the action through its factory, attach a callback that
 * calls a function by name on the bound object, and finish in ActivateAsyncAction, which calls
 * Activate. Binding comes before activation, so a change reported while the action is starting
 * already has its listener. A false result means nothing was activated, and an error has been
 * logged.
 */
#include "GAS/Async/TarnwickAsyncLibrary.h"

#include "GAS/Async/AbilityAsyncSingleWaiters.h"
#include "GameFramework/Actor.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickAsyncLibrary)
    .Function("ActivateAsyncAction", &ThisClass::ActivateAsyncAction, FUNC_BlueprintCallable | FUNC_Static, {"InAsyncAction"})
    .Function("ActivateWaitForAttributeChanged", &ThisClass::ActivateWaitForAttributeChanged, FUNC_BlueprintCallable | FUNC_Static,
              {"TargetActor", "GameplayAttribute", "OnlyTriggerOnce", "ObjectToBind", "FunctionName", "AsyncAction"})
    .Function("ActivateWaitGameplayTagCountChanged", &ThisClass::ActivateWaitGameplayTagCountChanged, FUNC_BlueprintCallable | FUNC_Static,
              {"TargetActor", "GameplayTag", "ObjectToBind", "FunctionName", "AsyncAction"});

namespace
{
// Stricter than IsValid for actors: one whose destruction has begun counts as gone. Other objects
// need only pass IsValid, and null fails at the first test, before the cast.
bool IsLiveObject(const UObject* Object)
{
    if (!IsValid(Object)) return false;
    const AActor* Actor = Cast<AActor>(Object);
    return !Actor || !Actor->IsActorBeingDestroyed();
}
}

bool UTarnwickAsyncLibrary::ActivateAsyncAction(UAbilityAsync* InAsyncAction)
{
    if (!IsLiveObject(InAsyncAction))
    {
        UE_LOG(LogTarnwick, Error, TEXT("Trying to activate a null async action"));
        return false;
    }
    InAsyncAction->Activate();
    return true;
}

bool UTarnwickAsyncLibrary::ActivateWaitForAttributeChanged(AActor* TargetActor, FGameplayAttribute GameplayAttribute, bool OnlyTriggerOnce,
                                                            UObject* ObjectToBind, FName FunctionName, UAbilityAsync_WaitAttributeChanged*& AsyncAction)
{
    if (!IsLiveObject(TargetActor))
    {
        UE_LOG(LogTarnwick, Error, TEXT("Trying to activate a WaitAttributeChanged async action with a null target actor"));
        return false;
    }
    if (!IsLiveObject(ObjectToBind))
    {
        UE_LOG(LogTarnwick, Error, TEXT("Trying to activate a WaitAttributeChanged async action with a null object to bind to"));
        return false;
    }
    // The caller's AsyncAction stays as it was until both checks have passed. From here it holds
    // whatever the factory returned, including null when the call then fails.
    AsyncAction = UAbilityAsync_WaitAttributeChanged::WaitForAttributeChanged(TargetActor, GameplayAttribute, OnlyTriggerOnce);
    if (!AsyncAction)
    {
        UE_LOG(LogTarnwick, Error, TEXT("Trying to activate a WaitAttributeChanged async action with a null async action"));
        return false;
    }
    TWeakObjectPtr<UObject> Bound(ObjectToBind);
    // Neither the weak binding nor the weak pointer keeps ObjectToBind alive, and once it is gone
    // the callback does nothing. The named function receives the attribute, the new value and the
    // old value, in that order, so its parameters have to match.
    AsyncAction->Changed.AddWeakLambda(ObjectToBind, [Bound, FunctionName](const FGameplayAttribute& Attribute, float NewValue, float OldValue) {
        if (UObject* Object = Bound.Get()) ProcessEventWithArgs(Object, FunctionName, Attribute, NewValue, OldValue);
    });
    return ActivateAsyncAction(AsyncAction);
}

bool UTarnwickAsyncLibrary::ActivateWaitGameplayTagCountChanged(AActor* TargetActor, FGameplayTag GameplayTag, UObject* ObjectToBind, FName FunctionName,
                                                                UAbilityAsync_WaitGameplayTagCountChanged*& AsyncAction)
{
    if (!IsLiveObject(TargetActor))
    {
        UE_LOG(LogTarnwick, Error, TEXT("Trying to activate a WaitGameplayTagCountChanged async action with a null target actor"));
        return false;
    }
    if (!IsLiveObject(ObjectToBind))
    {
        UE_LOG(LogTarnwick, Error, TEXT("Trying to activate a WaitGameplayTagCountChanged async action with a null object to bind to"));
        return false;
    }
    AsyncAction = UAbilityAsync_WaitGameplayTagCountChanged::WaitGameplayTagCountChangedOnActor(TargetActor, GameplayTag);
    if (!AsyncAction)
    {
        UE_LOG(LogTarnwick, Error, TEXT("Trying to activate a WaitGameplayTagCountChanged async action with a null async action"));
        return false;
    }
    TWeakObjectPtr<UObject> Bound(ObjectToBind);
    // Bound weakly like the attribute callback, but only the count is passed on. A function bound
    // for several tags cannot tell from its argument which tag changed.
    AsyncAction->TagCountChanged.AddWeakLambda(ObjectToBind, [Bound, FunctionName](int32 TagCount) {
        if (UObject* Object = Bound.Get()) ProcessEventWithArgs(Object, FunctionName, TagCount);
    });
    return ActivateAsyncAction(AsyncAction);
}
