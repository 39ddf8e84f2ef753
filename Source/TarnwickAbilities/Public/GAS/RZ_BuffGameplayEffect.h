#pragma once

#include "CoreMinimal.h"
#include "GAS/TarnwickGameplayEffect.h"

// A buff: an effect that always reports the tags it grants to the quest callbacks (its component
// "URZ_TriggerCallbackGrantedTags").
class URZ_BuffGameplayEffect : public UTarnwickGameplayEffect
{
    DECLARE_CLASS(URZ_BuffGameplayEffect, UTarnwickGameplayEffect)

public:
    URZ_BuffGameplayEffect();
};
