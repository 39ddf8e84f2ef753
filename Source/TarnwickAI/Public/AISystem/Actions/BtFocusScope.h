#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class AAIController;
class AActor;
class APawn;
class UCharacterMovementComponent;

// Makes an AI character look at a target for as long as a behaviour-tree node holds the scope: the
// controller's gameplay focus points at the target and the character turns to its controller's desired
// rotation. Release puts back the previous gameplay focus and rotation settings, but only where nobody
// else changed them in the meantime.
class UBtFocusScope : public UObject
{
    DECLARE_CLASS(UBtFocusScope, UObject)

public:
    UBtFocusScope() = default;

    // False when already started, for a missing pawn or controller, or a controller of another pawn.
    bool Start(APawn* InPawn, AAIController* InController);
    // Looks at Target; with no live target the gameplay focus is cleared and the character faces its
    // movement.
    void SetTarget(AActor* Target);
    void Release();

private:
    void RestoreFocus(AAIController& Controller) const;
    void RestoreRotation() const;

    TWeakObjectPtr<APawn> Pawn;
    TWeakObjectPtr<AAIController> Controller;
    TWeakObjectPtr<UCharacterMovementComponent> Movement;
    TWeakObjectPtr<AActor> PreviousFocusActor;
    TWeakObjectPtr<AActor> TargetActor;
    FVector PreviousFocalPoint = FVector::ZeroVector;
    bool bStarted = false;
    bool bActive = false;
    bool bSavedUseControllerRotationYaw = false;
    bool bSavedUseControllerDesiredRotation = false;
    bool bSavedOrientRotationToMovement = false;
    bool bTargetMissing = false;
};
