#pragma once

#include "CoreMinimal.h"
#include "GameplayEffect.h"
#include "GameplayTagContainer.h"
#include "RZ_CallbackSubsystem.h"

// The payload of "Triggers.Tags.Granted": the tags an effect granted, for the player whose pawn
// applied it.
struct FTriggerPayload_Tags_Granted : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FTriggerPayload_Tags_Granted)

    FGameplayTagContainer GrantedTags;
};

// Tells the quests which tags its effect grants: when the effect is applied by a player's pawn,
// the granted tags are emitted as the callback "Triggers.Tags.Granted".
class URZ_TriggerCallbackGrantedTags : public UGameplayEffectComponent
{
    DECLARE_CLASS(URZ_TriggerCallbackGrantedTags, UGameplayEffectComponent)

public:
    URZ_TriggerCallbackGrantedTags() = default;
    void OnGameplayEffectApplied(UAbilitySystemComponent& Target, const FGameplayEffectSpec& Spec, const FPredictionKey& Key) const override;
};
