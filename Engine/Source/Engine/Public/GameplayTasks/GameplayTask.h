#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ScriptInterface.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class UGameplayTask;

class UGameplayTaskOwnerInterface : public UInterface
{
    DECLARE_CLASS(UGameplayTaskOwnerInterface, UInterface)
};

// Implemented by what owns gameplay tasks (registered with
// .Implements<UGameplayTaskOwnerInterface, IGameplayTaskOwnerInterface>()).
class IGameplayTaskOwnerInterface
{
    DECLARE_INTERFACE_BODY(IGameplayTaskOwnerInterface, UGameplayTaskOwnerInterface)

public:
    // The actor a task of this owner acts for.
    virtual AActor* GetGameplayTaskOwner(const UGameplayTask* Task) const = 0;
};

// A unit of latent gameplay work with a name, a priority and an owner. Only its set-up is kept here:
// nothing runs or ticks tasks yet.
class UGameplayTask : public UObject
{
    DECLARE_CLASS(UGameplayTask, UObject)

public:
    UGameplayTask() = default;

    FName GetInstanceName() const { return InstanceName; }
    void SetInstanceName(FName InInstanceName) { InstanceName = InInstanceName; }
    uint8 GetPriority() const { return Priority; }
    // The owner the task was initialised with; null before that or once it is gone.
    IGameplayTaskOwnerInterface* GetTaskOwner() const;
    AActor* GetOwnerActor() const;

    // Takes the owner and the priority.
    void InitTask(IGameplayTaskOwnerInterface& InTaskOwner, uint8 InPriority);

protected:
    FName InstanceName;
    uint8 Priority = 127;
    TWeakObjectPtr<UObject> TaskOwner;
};
