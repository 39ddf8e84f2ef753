#pragma once

#include "CoreMinimal.h"
#include "GameFramework/WorldSettings.h"

// The world settings of the game's maps.
class ATarnwickWorldSettings : public AWorldSettings
{
    DECLARE_CLASS(ATarnwickWorldSettings, AWorldSettings)

public:
    ATarnwickWorldSettings() = default;

    // Hold the navigation's first build for WaitWithGenerationTime seconds after it initialised.
    bool ForceWaitNavigationGeneration = false;
    float WaitWithGenerationTime = 0.0f;
};
