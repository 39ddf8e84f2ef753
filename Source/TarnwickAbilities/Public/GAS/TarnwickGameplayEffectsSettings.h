#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "UObject/SoftObjectPtr.h"

// The common gameplay effects that every character uses ("Game" configuration, section
// "/Script/TarnwickGame.TarnwickGameplayEffectsSettings"). The effect classes are content classes;
// until the ability system has its effect base they are referenced as classes of any kind.
class UTarnwickGameplayEffectsSettings : public UDeveloperSettings
{
    DECLARE_CLASS(UTarnwickGameplayEffectsSettings, UDeveloperSettings)

public:
    UTarnwickGameplayEffectsSettings() = default;

    // The default object, or null when it is not of this class.
    static const UTarnwickGameplayEffectsSettings* Get();

    TSoftClassPtr<UObject> GEModifyStamina;
    TSoftClassPtr<UObject> GEAttackInProgress;
    TSoftClassPtr<UObject> GEDealPostureDamage;
    TSoftClassPtr<UObject> GEDealKnockback;
    TSoftClassPtr<UObject> GEDealHitForceFeedback;
    TSoftClassPtr<UObject> GECharacterTag;
};
