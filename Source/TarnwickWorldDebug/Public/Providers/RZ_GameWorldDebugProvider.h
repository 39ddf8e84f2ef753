#pragma once

// The game's provider base of the world debugger. Abstract: the engine never makes one per world,
// and the game's views run as capture hooks, not through a provider's Capture.

#include "Capture/RZ_WorldDebugServices.h"
#include "CoreMinimal.h"

class URZ_GameWorldDebugProvider : public URZ_WorldDebugProvider
{
    DECLARE_CLASS(URZ_GameWorldDebugProvider, URZ_WorldDebugProvider)

public:
    URZ_GameWorldDebugProvider() = default;
};
