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

// Where a gameplay task is in its life.
enum class EGameplayTaskState : uint8
{
    Uninitialized = 0,
    AwaitingActivation = 1,
    Paused = 2,
    Active = 3,
    Finished = 4,
};

// A unit of latent gameplay work with a name, a priority and an owner. Initialised, it awaits its
// activation; ReadyForActivation activates it at once (no resources are arbitrated here); EndTask
// (or an external cancel) finishes it once and marks it for destruction. Nothing ticks tasks.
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

    // Takes the owner and the priority; the task then awaits activation.
    void InitTask(IGameplayTaskOwnerInterface& InTaskOwner, uint8 InPriority);

    EGameplayTaskState GetState() const { return TaskState; }
    bool IsActive() const { return TaskState == EGameplayTaskState::Active; }
    bool IsFinished() const { return TaskState == EGameplayTaskState::Finished; }
    // Ended tasks are being destroyed (and so is a task marked as garbage).
    bool IsBeingDestroyed() const { return TaskState == EGameplayTaskState::Finished || IsGarbage(); }

    // Activates a task that awaits activation; nothing for any other state.
    void ReadyForActivation();
    // Ends the task once: it is Finished, OnDestroy runs and it is marked for destruction.
    void EndTask();
    // A cancel from outside the task: ends a task that has not finished.
    virtual void ExternalCancel();

protected:
    // The task's work begins; the state is already Active.
    virtual void Activate() {}
    // The task ended (bInOwnerFinished: its owner ended it).
    virtual void OnDestroy(bool bInOwnerFinished) {}

    EGameplayTaskState TaskState = EGameplayTaskState::Uninitialized;
    FName InstanceName;
    uint8 Priority = 127;
    TWeakObjectPtr<UObject> TaskOwner;
};
