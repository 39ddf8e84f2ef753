#pragma once

#include "GameFramework/Pawn.h"

class UCapsuleComponent;

// A walking pawn. Its root is its collision capsule (radius 34, half height 88 unless a subclass's
// constructor sizes it otherwise), so it stands where it is spawned or placed and teleports only to
// where the capsule fits. Mesh and movement come with the characters' own classes.
class ACharacter : public APawn
{
    DECLARE_CLASS(ACharacter, APawn)

public:
    ACharacter();

    // The name of the capsule sub-object.
    static const FName CapsuleComponentName;

    UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }

    float BaseEyeHeight = 64.0f;
    bool bIsCrouched = false;

private:
    TObjectPtr<UCapsuleComponent> CapsuleComponent;
};
