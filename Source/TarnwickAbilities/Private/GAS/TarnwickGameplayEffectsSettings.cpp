/*
 * Exposes six gameplay effect entries as settings read from the Game config, and hands out the
 * class default object as their one shared instance.
 */
#include "GAS/TarnwickGameplayEffectsSettings.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickGameplayEffectsSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("GEModifyStamina", &ThisClass::GEModifyStamina, CPF_Config | CPF_Edit)
    .Property("GEAttackInProgress", &ThisClass::GEAttackInProgress, CPF_Config | CPF_Edit)
    .Property("GEDealPostureDamage", &ThisClass::GEDealPostureDamage, CPF_Config | CPF_Edit)
    .Property("GEDealKnockback", &ThisClass::GEDealKnockback, CPF_Config | CPF_Edit)
    .Property("GEDealHitForceFeedback", &ThisClass::GEDealHitForceFeedback, CPF_Config | CPF_Edit)
    .Property("GECharacterTag", &ThisClass::GECharacterTag, CPF_Config | CPF_Edit);

const UTarnwickGameplayEffectsSettings* UTarnwickGameplayEffectsSettings::Get()
{
    // Config values load into the default object, so a caller reads shared state here, not a copy.
    return Cast<UTarnwickGameplayEffectsSettings>(StaticClass()->GetDefaultObject());
}
