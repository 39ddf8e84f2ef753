/*
 * Lets an ability task run on the world's tick: a small tickable object owned by the task forwards
 * the tick to TickTask while the task is active and unfinished. The ticker holds a plain reference
 * back to the task, so it must not outlive it, which ownership through unique_ptr ensures. Two
 * helpers find an ability's avatar character and halt a character's movement.
 */
#include "GAS/Tasks/RZ_TickingAbilityTask.h"

#include "AbilitySystemComponent.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameplayAbility.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_TickingAbilityTask);

// Hands the world's tick of tickable objects to the task while it runs.
class URZ_TickingAbilityTask::FTaskTicker final : public FTickableGameObject
{
public:
    explicit FTaskTicker(URZ_TickingAbilityTask& InTask) : Task(InTask) {}

    void Tick(float DeltaTime) override { Task.TickTask(DeltaTime); }
    TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(URZ_TickingAbilityTask, STATGROUP_Tickables); }
    // Turning bTickingTask off stops the calls without ending the task.
    bool IsTickable() const override { return Task.bTickingTask && Task.IsActive() && !Task.IsFinished(); }
    UWorld* GetTickableGameObjectWorld() const override { return Task.GetTaskWorld(); }

private:
    URZ_TickingAbilityTask& Task;
};

URZ_TickingAbilityTask::URZ_TickingAbilityTask()
{
    // The class default object is a template that is not run, so it gets no ticker.
    if (!HasAnyFlags(RF_ClassDefaultObject)) Ticker = std::make_unique<FTaskTicker>(*this);
}

// Defined here because unique_ptr needs the complete FTaskTicker type to delete it.
URZ_TickingAbilityTask::~URZ_TickingAbilityTask() = default;

UWorld* URZ_TickingAbilityTask::GetTaskWorld() const
{
    const UGameplayAbility* Owner = GetAbility();
    const FGameplayAbilityActorInfo* Info = Owner ? Owner->GetCurrentActorInfo() : nullptr;
    if (!Info)
    {
        // Without actor info from the ability, the ability system component's own is tried.
        if (const UAbilitySystemComponent* Component = GetAbilitySystemComponent()) Info = Component->AbilityActorInfo();
    }
    if (!Info) return nullptr;
    if (const AActor* Avatar = Info->AvatarActor.Get()) return Avatar->GetWorld();
    if (const AActor* OwnerActor = Info->OwnerActor.Get()) return OwnerActor->GetWorld();
    return nullptr;
}

void URZ_TickingAbilityTask::OnDestroy(bool bInOwnerFinished)
{
    // The ticker stays until the task is released: this may run inside its own tick; a finished task
    // no longer ticks.
    if (IsRooted()) RemoveFromRoot();
    Super::OnDestroy(bInOwnerFinished);
}

ACharacter* URZ_TickingAbilityTask::GetAvatarCharacter(const UGameplayAbility* Ability)
{
    const FGameplayAbilityActorInfo* Info = Ability ? Ability->GetCurrentActorInfo() : nullptr;
    if (!Info)
    {
        if (const UAbilitySystemComponent* Component = Ability ? Ability->GetAbilitySystemComponentFromActorInfo() : nullptr)
        {
            Info = Component->AbilityActorInfo();
        }
    }
    return Info ? Cast<ACharacter>(Info->AvatarActor.Get()) : nullptr;
}

void URZ_TickingAbilityTask::StopCharacterMovement(const ACharacter* Character)
{
    if (!IsValid(Character)) return;
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    if (!IsValid(Movement)) return;
    Movement->StopActiveMovement();
    // Stopping the active movement ends path following, but leftover velocity could still carry
    // the character on, so it is cleared too.
    Movement->Velocity = FVector::ZeroVector;
}
