/*
 * Turns an ability's avatar to a requested yaw over a number of ticks, then broadcasts the event
 * data it was given. The factory stores the goal and blocks abilities with the movement tag, and
 * OnDestroy lifts that block, so the two must stay paired. Ticks close the gap gradually until the
 * remaining error is small, and Finish snaps the rest.
 */
#include "GAS/Tasks/RZ_AbilityTask_FaceDirection.h"

#include "AbilitySystemComponent.h"
#include "GAS/Tasks/RZ_AbilityTask_MoveToLocation.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameplayAbility.h"
#include "DeveloperSettings/TarnwickTags.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_CLASS(URZ_AbilityTask_FaceDirection);

namespace
{
FGameplayTagContainer MovementBlockTags()
{
    const UTarnwickTags* Tags = UTarnwickTags::Get();
    // An unset tag yields an empty container, which leaves the block and unblock calls with no tag
    // to act on.
    return Tags && Tags->TagAbilities.Movement.IsValid() ? FGameplayTagContainer(Tags->TagAbilities.Movement) : FGameplayTagContainer();
}

// Whether any axis of Current is farther than 10 degrees from Target.
bool FarFromTarget(const FRotator& Current, const FRotator& Target)
{
    // Differences are reduced first so the wrap at 180 does not count as distance: 179 against
    // -175 gives 354, which reduces to -6 and is near.
    return std::fabs(RZ_TaskAngles::Reduce(static_cast<float>(Current.Pitch - Target.Pitch))) > 10.0f ||
           std::fabs(RZ_TaskAngles::Reduce(static_cast<float>(Current.Yaw - Target.Yaw))) > 10.0f ||
           std::fabs(RZ_TaskAngles::Reduce(static_cast<float>(Current.Roll - Target.Roll))) > 10.0f;
}
}

URZ_AbilityTask_FaceDirection* URZ_AbilityTask_FaceDirection::FaceDirectionTask(UGameplayAbility* OwningAbility, FName TaskInstanceName,
                                                                                const FGameplayEventData& NewEventData, float NewTargetYaw)
{
    if (!IsValid(OwningAbility)) return nullptr;
    ACharacter* Character = GetAvatarCharacter(OwningAbility);
    if (!IsValid(Character) || Character->IsActorBeingDestroyed()) return nullptr;
    URZ_AbilityTask_FaceDirection* Task = NewTickingTask<URZ_AbilityTask_FaceDirection>(OwningAbility, TaskInstanceName);
    Task->CharacterOwner = Character;
    Task->EventData = NewEventData;
    const FRotator Current = Character->GetActorRotation();
    // Pitch and roll are kept from the current rotation, so only the yaw turns.
    Task->TargetRotation = FRotator(Current.Pitch, NewTargetYaw, Current.Roll);
    if (UAbilitySystemComponent* Component = OwningAbility->GetAbilitySystemComponentFromActorInfo())
    {
        // The block starts at creation, before Activate, and lasts until OnDestroy.
        Component->BlockAbilitiesWithTags(MovementBlockTags());
    }
    return Task;
}

void URZ_AbilityTask_FaceDirection::Activate()
{
    // The task waits on its avatar: nothing here replicates its wait, so only the base runs.
    Super::Activate();
    StopCharacter();
}

void URZ_AbilityTask_FaceDirection::TickTask(float DeltaTime)
{
    Super::TickTask(DeltaTime);
    const UGameplayAbility* Owner = GetAbility();
    if (!IsValid(Owner)) return;
    // The avatar is read again on each tick, so the turn follows the ability if its avatar
    // changes.
    CharacterOwner = GetAvatarCharacter(Owner);
    ACharacter* Character = CharacterOwner.Get();
    if (!IsValid(Character)) return;
    const FRotator Current = Character->GetActorRotation();
    if (FarFromTarget(Current, TargetRotation))
    {
        // The step is a share of the remaining angle: at 60 ticks a second it is 12/60, so 90
        // degrees off becomes 72.
        const FRotator Next = FMath::RInterpTo(Current, TargetRotation, DeltaTime, 12.0f);
        Character->SetActorRotation(Next);
        if (FarFromTarget(Next, TargetRotation)) return;
    }
    Finish();
}

void URZ_AbilityTask_FaceDirection::Finish()
{
    if (bFinished) return;
    StopCharacter();
    // Set before the broadcast, so a listener or a later tick that leads back here cannot fire the
    // delegate twice.
    bFinished = true;
    OnRotationDone.Broadcast(EventData);
    // The pointer is resolved again because a listener may have destroyed the character. This
    // closes the last 10 degrees or less.
    if (ACharacter* Character = CharacterOwner.Get()) Character->SetActorRotation(TargetRotation);
}

void URZ_AbilityTask_FaceDirection::StopCharacter() const
{
    StopCharacterMovement(CharacterOwner.Get());
}

void URZ_AbilityTask_FaceDirection::OnDestroy(bool bInOwnerFinished)
{
    Super::OnDestroy(bInOwnerFinished);
    if (UAbilitySystemComponent* Component = GetAbilitySystemComponent()) Component->UnBlockAbilitiesWithTags(MovementBlockTags());
    StopCharacter();
}
