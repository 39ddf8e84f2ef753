/*
 * Implements the test character, which records landings, custom steps and mode changes for the
 * tests to read.
 */
#include "CharacterMovementTestTypes.h"

#include "GameFramework/CharacterMovementComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(AMovementTestCharacter);

AMovementTestCharacter::AMovementTestCharacter()
{
    GetCharacterMovement()->SetCanEverCrouch(true);
}

void AMovementTestCharacter::Landed(const FHitResult& Hit)
{
    ++NumLanded;
    // Read before the base class handles the landing, so it holds the mode at the moment of the
    // call.
    ModeWhenLanded = GetCharacterMovement()->MovementMode;
    Super::Landed(Hit);
}

void AMovementTestCharacter::K2_UpdateCustomMovement(float DeltaTime)
{
    ++NumCustomSteps;
    CustomTime += DeltaTime;
}

void AMovementTestCharacter::OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode)
{
    PreviousModes.Add(PrevMovementMode);
    Super::OnMovementModeChanged(PrevMovementMode, PreviousCustomMode);
}
