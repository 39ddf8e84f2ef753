#pragma once

#include "GameFramework/Pawn.h"

// A walking pawn. Only its collision capsule's size is kept here; movement comes with the
// characters' own classes.
class ACharacter : public APawn
{
    DECLARE_CLASS(ACharacter, APawn)

public:
    ACharacter();

    float CapsuleRadius = 34.0f;
    float CapsuleHalfHeight = 88.0f;
    float BaseEyeHeight = 64.0f;
    bool bIsCrouched = false;
};
