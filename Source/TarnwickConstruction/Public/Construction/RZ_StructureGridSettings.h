#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "GameFramework/Actor.h"
#include "UObject/SoftObjectPtr.h"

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
