#pragma once

#include "CoreMinimal.h"
#include "PCGGenSourceComponent.h"

// The game's generation source: runtime procedural content generates around the actor that carries it
// (the player's pawn while it loads and plays). It tracks the tiles in range.
class URZ_PCGGenSourceComponent : public UPCGGenSourceComponent
{
    DECLARE_CLASS(URZ_PCGGenSourceComponent, UPCGGenSourceComponent)

public:
    URZ_PCGGenSourceComponent() { ShouldComponentTrackTilesInRange = true; }
};
