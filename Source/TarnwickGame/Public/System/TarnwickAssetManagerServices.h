#pragma once

// The settings of other systems that the asset manager's start-up preloads read, kept to the fields
// the preloads use until those systems bring their own.

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "GameFramework/Actor.h"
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

// The actor that holds a structure grid's records (its own behaviour belongs to construction).
class ARZ_StructureGridActor : public AActor
{
    DECLARE_CLASS(ARZ_StructureGridActor, AActor)

public:
    ARZ_StructureGridActor() = default;
};

// The structure grid's settings ("Game" configuration, section "/Script/TarnwickGame.RZ_StructureGridSettings").
class URZ_StructureGridSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_StructureGridSettings, UDeveloperSettings)

public:
    URZ_StructureGridSettings() = default;

    // The grid actor class to spawn.
    TSoftClassPtr<ARZ_StructureGridActor> GridActorClass;
};
