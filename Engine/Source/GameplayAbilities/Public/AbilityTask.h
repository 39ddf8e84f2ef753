#pragma once

#include "CoreMinimal.h"
#include "GameplayAbility.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"

class UAbilitySystemComponent;
class UGameplayAbility;

// A latent piece of an ability's activation. Made for an ability with NewAbilityTask, started with
// ReadyForActivation, it ends by itself (EndTask) or when its ability ends. Outcomes reach the
// ability through the task's own events; none fires after the task ended.
class UAbilityTask : public UObject
{
    DECLARE_CLASS(UAbilityTask, UObject)

public:
    UAbilityTask() = default;

    template <class T>
    static T* NewAbilityTask(UGameplayAbility* OwningAbility, FName InstanceName = NAME_None)
    {
        T* Task = NewObject<T>(OwningAbility);
        Task->InitTask(OwningAbility, InstanceName);
        return Task;
    }

    // Starts the task (Activate) unless it has ended already.
    void ReadyForActivation();
    // Ends the task: OnDestroy runs once; the ability forgets it.
    void EndTask();

    bool IsActive() const { return bActive; }
    bool IsFinished() const { return bFinished; }
    UGameplayAbility* GetAbility() const { return Ability.Get(); }
    UAbilitySystemComponent* GetAbilitySystemComponent() const { return AbilitySystemComponent.Get(); }
    FName GetInstanceName() const { return InstanceName; }
    // Whether the task's events should still fire (the ability is active and the task running).
    bool ShouldBroadcastAbilityTaskDelegates() const;

protected:
    virtual void Activate() {}
    virtual void OnDestroy(bool bInOwnerFinished);

private:
    friend class UGameplayAbility;
    void InitTask(UGameplayAbility* OwningAbility, FName InInstanceName);
    // Called by the ability when it ends.
    void OnOwnerEnded();

    TWeakObjectPtr<UGameplayAbility> Ability;
    TWeakObjectPtr<UAbilitySystemComponent> AbilitySystemComponent;
    FName InstanceName;
    bool bActive = false;
    bool bFinished = false;
};
