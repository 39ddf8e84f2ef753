#pragma once

// The game's debugger actions: fast travel to a point picked on the map, and the generation preview.

#include "Capture/RZ_WorldDebugServices.h"
#include "CoreMinimal.h"

class URZ_WorldDebugGeneration;

class URZ_GameWorldDebugActions : public URZ_WorldDebugActionProvider
{
    DECLARE_CLASS(URZ_GameWorldDebugActions, URZ_WorldDebugActionProvider)

public:
    URZ_GameWorldDebugActions() = default;

    // Fast travel (RZ_GameWorldDebugTravel.cpp).

    // End of fast travel.

    // Generation preview (RZ_GameWorldDebugGeneration.cpp).

    // End of the generation preview.
};
