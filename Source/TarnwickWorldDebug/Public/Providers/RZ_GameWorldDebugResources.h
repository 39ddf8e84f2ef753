#pragma once

// The game's resource provider of the world debugger: the Micro-biomes statistics and the
// "placement.biomes" table (live biome stamps against the placement reports of the biome stamp
// spawner), and the resource data assets that generated objects reference, for the content
// statistics. It counts no managed resource of its own.

#include "Capture/RZ_WorldDebugServices.h"
#include "CoreMinimal.h"

class URZ_GameWorldDebugResources : public URZ_WorldDebugResourceProvider
{
    DECLARE_CLASS(URZ_GameWorldDebugResources, URZ_WorldDebugResourceProvider)

public:
    URZ_GameWorldDebugResources() = default;

    // Fills the frame's Micro-biomes table (nothing when the frame has none) and appends the
    // placement table.
    void CaptureResourceStats(FRZ_WorldDebugFrame& Frame) override;
    // Appends, once each, the live resource and resource spawner data assets that the object's
    // single (not fixed-size array) object references hold.
    void CollectReferences(UObject* Object, TArray<UObject*>& References) override;
};
