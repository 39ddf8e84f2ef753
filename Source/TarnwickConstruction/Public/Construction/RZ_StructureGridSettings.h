#pragma once

#include "Construction/RZ_StructureGridActor.h"
#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "UObject/SoftObjectPtr.h"

// The structure grid's settings ("Game" configuration, section "/Script/TarnwickGame.RZ_StructureGridSettings").
class URZ_StructureGridSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_StructureGridSettings, UDeveloperSettings)

public:
    URZ_StructureGridSettings() = default;

    // The class of every spawned runtime chunk.
    TSoftClassPtr<ARZ_StructureGridActor> GridActorClass;
};
