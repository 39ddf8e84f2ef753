/*
 * Points an AI controller's gameplay focus at a target, turns the pawn to face it, and later puts
 * the former settings back. Start records the pawn, the controller and their current focus and
 * rotation settings; SetTarget may then be called repeatedly as the target changes. Release undoes
 * the changes, but leaves alone settings that no longer look as SetTarget left them, since other
 * code has taken them over.
 */
#include "AISystem/Actions/BtFocusScope.h"

#include "AIController.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/Pawn.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UBtFocusScope)
    .Function("Start", &UBtFocusScope::Start, FUNC_BlueprintCallable, {"InPawn", "InController"})
    .Function("SetTarget", &UBtFocusScope::SetTarget, FUNC_BlueprintCallable, {"Target"})
    .Function("Release", &UBtFocusScope::Release, FUNC_BlueprintCallable, {});

namespace
{
bool IsLiveActorForFocus(const AActor* Actor)
{
    return IsValid(Actor) && !Actor->IsActorBeingDestroyed();
}
}

bool UBtFocusScope::Start(APawn* InPawn, AAIController* InController)
{
    // The controller must possess this very pawn, or the saved focus and rotation would belong to
    // different characters.
    if (bStarted || !IsLiveActorForFocus(InPawn) || !IsLiveActorForFocus(InController) || InController->GetPawn() != InPawn)
    {
        return false;
    }
    // Blocks a second Start, which would save the scope's own settings as if they were the
    // originals.
    bStarted = true;
    Pawn = InPawn;
    Controller = InController;
    Movement = InPawn->FindComponentByClass<UCharacterMovementComponent>();
    PreviousFocusActor = InController->GetFocusActorForPriority(EAIFocusPriority::Gameplay);
    PreviousFocalPoint = InController->GetFocalPointForPriority(EAIFocusPriority::Gameplay);
    bSavedUseControllerRotationYaw = InPawn->bUseControllerRotationYaw;
    if (const UCharacterMovementComponent* CharacterMovement = Movement.Get())
    {
        bSavedUseControllerDesiredRotation = CharacterMovement->bUseControllerDesiredRotation;
        bSavedOrientRotationToMovement = CharacterMovement->bOrientRotationToMovement;
    }
    return true;
}

// A null or dying target is accepted: focus is cleared and the character turns along its movement
// instead. With a live target bOrientRotationToMovement is false, with a missing one true;
// bUseControllerDesiredRotation is true in both cases.
void UBtFocusScope::SetTarget(AActor* Target)
{
    APawn* ManagedPawn = Pawn.Get();
    AAIController* ManagedController = Controller.Get();
    if (!ManagedPawn || !ManagedController)
    {
        return;
    }
    // Release does nothing until this is set, so a scope that was started but given no target
    // leaves the controller untouched.
    bActive = true;
    TargetActor = Target;
    bTargetMissing = !IsLiveActorForFocus(Target);
    ManagedPawn->bUseControllerRotationYaw = false;
    if (UCharacterMovementComponent* CharacterMovement = Movement.Get())
    {
        CharacterMovement->bUseControllerDesiredRotation = true;
        CharacterMovement->bOrientRotationToMovement = bTargetMissing;
    }
    if (bTargetMissing)
    {
        ManagedController->ClearFocus(EAIFocusPriority::Gameplay);
    }
    else
    {
        ManagedController->SetFocus(Target, EAIFocusPriority::Gameplay);
    }
}

void UBtFocusScope::Release()
{
    if (!bActive)
    {
        return;
    }
    bActive = false;
    if (AAIController* ManagedController = Controller.Get())
    {
        RestoreFocus(*ManagedController);
    }
    RestoreRotation();
}

void UBtFocusScope::RestoreFocus(AAIController& ManagedController) const
{
    // Both resolve to none once the target is destroyed.
    const bool bStillOurs = ManagedController.GetFocusActorForPriority(EAIFocusPriority::Gameplay) == TargetActor.Get();
    // With the target gone, null equals null above even if other code has set a focal point since.
    // A valid point at this priority therefore means the focus is no longer this scope's.
    const bool bTargetOrNoPoint = TargetActor.IsValid() || !FAISystem::IsValidLocation(ManagedController.GetFocalPointForPriority(EAIFocusPriority::Gameplay));
    if (!bStillOurs || !bTargetOrNoPoint)
    {
        return;
    }
    // A previous focus actor that has since gone falls through to the point saved in Start, and
    // without a valid point the focus is cleared.
    if (AActor* Previous = PreviousFocusActor.Get())
    {
        ManagedController.SetFocus(Previous, EAIFocusPriority::Gameplay);
    }
    else if (FAISystem::IsValidLocation(PreviousFocalPoint))
    {
        ManagedController.SetFocalPoint(PreviousFocalPoint, EAIFocusPriority::Gameplay);
    }
    else
    {
        ManagedController.ClearFocus(EAIFocusPriority::Gameplay);
    }
}

// The pawn's flag and the movement pair are judged separately. After a live target,
// bOrientRotationToMovement should still be false; if other code has set it to true, both movement
// flags stay as they are, while the pawn's yaw flag may still be restored.
void UBtFocusScope::RestoreRotation() const
{
    if (APawn* ManagedPawn = Pawn.Get(); ManagedPawn && !ManagedPawn->bUseControllerRotationYaw)
    {
        ManagedPawn->bUseControllerRotationYaw = bSavedUseControllerRotationYaw;
    }
    UCharacterMovementComponent* CharacterMovement = Movement.Get();
    if (CharacterMovement && CharacterMovement->bUseControllerDesiredRotation && CharacterMovement->bOrientRotationToMovement == bTargetMissing)
    {
        CharacterMovement->bUseControllerDesiredRotation = bSavedUseControllerDesiredRotation;
        CharacterMovement->bOrientRotationToMovement = bSavedOrientRotationToMovement;
    }
}
