#pragma once

#include "AttributeSet.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "UObject/Object.h"

class AActor;
class UAbilityAsync;
class UAbilityAsync_WaitAttributeChanged;
class UAbilityAsync_WaitGameplayTagCountChanged;

// Script functions that create and activate ability waiters with a script function bound by name.
// Misuse is logged ("LogTarnwick", error) and answered with false.
class UTarnwickAsyncLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickAsyncLibrary, UObject)

public:
    UTarnwickAsyncLibrary() = default;

    static bool ActivateAsyncAction(UAbilityAsync* InAsyncAction);
    // Binds FunctionName(Attribute, NewValue, OldValue) of ObjectToBind.
    static bool ActivateWaitForAttributeChanged(AActor* TargetActor, FGameplayAttribute GameplayAttribute, bool OnlyTriggerOnce, UObject* ObjectToBind,
                                                FName FunctionName, UAbilityAsync_WaitAttributeChanged*& AsyncAction);
    // Binds FunctionName(TagCount) of ObjectToBind.
    static bool ActivateWaitGameplayTagCountChanged(AActor* TargetActor, FGameplayTag GameplayTag, UObject* ObjectToBind, FName FunctionName,
                                                    UAbilityAsync_WaitGameplayTagCountChanged*& AsyncAction);
};
