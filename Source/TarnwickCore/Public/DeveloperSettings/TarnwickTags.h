#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "GameplayTagContainer.h"

// The gameplay tags native code compares against, in groups, each tag configured in the project
// settings.

struct FGameplayTags_Character
{
    DECLARE_STRUCT(FGameplayTags_Character)
};

struct FGameplayTags_Assets
{
    DECLARE_STRUCT(FGameplayTags_Assets)
};

struct FGameplayTags_Abilities
{
    DECLARE_STRUCT(FGameplayTags_Abilities)

    // The trigger of abilities that make an actor interactable.
    FGameplayTag Interactable;
    FGameplayTag Stamina;
    // Owned while a movement ability runs; blocks other movement.
    FGameplayTag Movement;
    // Sent to a character when something else starts moving it.
    FGameplayTag StartExternalMovement;
};

struct FGameplayTags_CombatStatus
{
    DECLARE_STRUCT(FGameplayTags_CombatStatus)
};

struct FGameplayTags_Attack
{
    DECLARE_STRUCT(FGameplayTags_Attack)
};

struct FGameplayTags_GridQuery
{
    DECLARE_STRUCT(FGameplayTags_GridQuery)

    // The grids of the grid-query subsystem.
    FGameplayTag GridQuery_Pawn;
    FGameplayTag GridQuery_InstancedFoliage;
    FGameplayTag GridQuery_Interactable;
};

class UTarnwickTags : public UDeveloperSettings
{
    DECLARE_CLASS(UTarnwickTags, UDeveloperSettings)

public:
    UTarnwickTags() = default;

    // The default object (made on first use); null when it is not of this class.
    static const UTarnwickTags* Get();

    FGameplayTags_Character TagCharacter;
    FGameplayTags_Assets TagAssets;
    FGameplayTags_Abilities TagAbilities;
    FGameplayTags_CombatStatus TagCombatStatus;
    FGameplayTags_Attack TagAttack;
    FGameplayTags_GridQuery TagGridQuery;
};
