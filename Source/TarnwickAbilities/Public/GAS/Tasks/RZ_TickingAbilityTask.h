#pragma once

#include "AbilityTask.h"
#include "CoreMinimal.h"
#include "Tickable.h"

#include <memory>

class ACharacter;

// The base of the game's ability tasks that tick. A task is kept alive from its creation until it
// is destroyed (its ability holds it only weakly), and while it runs it receives TickTask once per
// frame of its avatar's world.
class URZ_TickingAbilityTask : public UAbilityTask
{
    DECLARE_CLASS(URZ_TickingAbilityTask, UAbilityTask)

public:
    URZ_TickingAbilityTask();
    ~URZ_TickingAbilityTask() override;

    // Per frame while the task runs.
    virtual void TickTask(float DeltaTime) {}
    bool IsTickingTask() const { return bTickingTask; }

    // Made the engine's way for ability tasks: the ability's task, named InstanceName, kept alive.
    template <class T>
    static T* NewTickingTask(UGameplayAbility* OwningAbility, FName InstanceName)
    {
        T* Task = NewAbilityTask<T>(OwningAbility, InstanceName);
        Task->AddToRoot();
        return Task;
    }

    // The world the task's ability acts in (its avatar's, else its owner's); null without one.
    UWorld* GetTaskWorld() const;

    // The avatar of the ability's actor info when it is a character (null otherwise).
    static ACharacter* GetAvatarCharacter(const UGameplayAbility* Ability);
    // Stops the character's active movement and zeroes its velocity (when it has a movement component).
    static void StopCharacterMovement(const ACharacter* Character);

protected:
    void OnDestroy(bool bInOwnerFinished) override;

    bool bTickingTask = true;

private:
    class FTaskTicker;
    std::unique_ptr<FTaskTicker> Ticker;
};
