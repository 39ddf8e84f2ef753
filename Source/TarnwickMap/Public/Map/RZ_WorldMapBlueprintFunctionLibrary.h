#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class UPCGMicroBiomeDataCollection;

// What the world map and searches ask of the game's content.
class URZ_WorldMapBlueprintFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_WorldMapBlueprintFunctionLibrary, UObject)

public:
    URZ_WorldMapBlueprintFunctionLibrary() = default;

    // The microbiome data collections the asset manager knows that are in memory and live, in the
    // asset manager's order; the rest are skipped. Empty without an asset manager.
    static void GetMicroBiomeCollections(TArray<UPCGMicroBiomeDataCollection*>& OutCollections);
};
