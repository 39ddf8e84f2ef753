#pragma once

#include "CoreMinimal.h"
#include "GAS/Tasks/RZ_TickingAbilityTask.h"
#include "GameplayAbilityTypes.h"
#include "Math/Rotator.h"
#include "UObject/WeakObjectPtr.h"

class ACharacter;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnRotationDone, const FGameplayEventData& /*EventData*/);

// Turns the ability's avatar character to a yaw while movement abilities are blocked, and hands
// the factory's event data back when done. The block lasts until the task is destroyed.
class URZ_AbilityTask_FaceDirection : public URZ_TickingAbilityTask
{
    DECLARE_CLASS(URZ_AbilityTask_FaceDirection, URZ_TickingAbilityTask)

public:
    URZ_AbilityTask_FaceDirection() = default;

    static URZ_AbilityTask_FaceDirection* FaceDirectionTask(UGameplayAbility* OwningAbility, FName TaskInstanceName,
                                                            const FGameplayEventData& NewEventData, float NewTargetYaw);

    void Activate() override;
    void TickTask(float DeltaTime) override;

    FOnRotationDone OnRotationDone;

    const FRotator& GetTargetRotation() const { return TargetRotation; }
    bool HasFinished() const { return bFinished; }

protected:
    void OnDestroy(bool bInOwnerFinished) override;

private:
    void Finish();
    void StopCharacter() const;

    TWeakObjectPtr<ACharacter> CharacterOwner;
    FRotator TargetRotation = FRotator::ZeroRotator;
    FGameplayEventData EventData;
    bool bFinished = false;
};
