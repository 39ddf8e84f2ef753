#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Pawn.h"

class UEnhancedInputComponent;

// The pawn that takes the player's input while the character is customized. When a local player
// possesses it, it makes its input component, puts it on the player's input stack and lets scripts
// bind the customization controls (ReceiveSetupPlayerInputComponent); the component leaves the
// stack when the pawn is left or ends play.
class ARZ_CharacterCustomizationInputHandler : public APawn
{
    DECLARE_CLASS(ARZ_CharacterCustomizationInputHandler, APawn)

public:
    ARZ_CharacterCustomizationInputHandler();

    void PossessedBy(AController* NewController) override;
    void UnPossessed() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    virtual void ReceiveSetupPlayerInputComponent_Implementation(UEnhancedInputComponent* PlayerInputComponent) {}

    UEnhancedInputComponent* GetPlayerInputComponent() const { return PlayerInputComponent.Get(); }

private:
    void SetupPlayerInputComponent();
    void ReleasePlayerInput();

    TObjectPtr<UEnhancedInputComponent> PlayerInputComponent;
    TWeakObjectPtr<APlayerController> InputController;
};
