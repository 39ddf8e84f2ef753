#pragma once

#include "Animation/AnimInstance.h"

// The game's anim instance base: the customization scales the animation speed with the character.
class URZ_BaseAnimInstance : public UAnimInstance
{
    DECLARE_CLASS(URZ_BaseAnimInstance, UAnimInstance)

public:
    float ScaleSpeedMultiplier = 1.0f;
};
