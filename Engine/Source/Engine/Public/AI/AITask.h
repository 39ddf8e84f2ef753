#pragma once

#include "GameplayTasks/GameplayTask.h"
#include "UObject/WeakObjectPtr.h"

class AAIController;

// The priorities of AI tasks (higher wins).
namespace EAITaskPriority
{
enum Type : uint8
{
    Lowest = 0,
    Low = 64,
    AutonomousAI = 127,
    High = 192,
    Ultimate = 254,
};
}

// A gameplay task an AI controller runs for its pawn.
class UAITask : public UGameplayTask
{
    DECLARE_CLASS(UAITask, UGameplayTask)

public:
    UAITask() = default;

    // Makes the task the controller's, owned by InTaskOwner, at InPriority.
    void InitAITask(AAIController& AIOwner, IGameplayTaskOwnerInterface& InTaskOwner, uint8 InPriority);
    AAIController* GetAIController() const { return OwnerController.Get(); }
    // The world of the owner controller.
    UWorld* GetWorld() const override;

protected:
    TWeakObjectPtr<AAIController> OwnerController;
};
