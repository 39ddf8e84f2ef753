#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"
#include "UObject/Object.h"

class UPCGMicroBiomeDataCollection;
class UVoxelFloatMetadata;

// What the world map and searches ask of the game's content.
class URZ_WorldMapBlueprintFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_WorldMapBlueprintFunctionLibrary, UObject)

public:
    URZ_WorldMapBlueprintFunctionLibrary() = default;

    // The microbiome data collections the asset manager knows that are in memory and live, in the
    // asset manager's order; the rest are skipped. Empty without an asset manager.
    static void GetMicroBiomeCollections(TArray<UPCGMicroBiomeDataCollection*>& OutCollections);
    // The first collection whose micro-biome metadata is Metadata, or null.
    static UPCGMicroBiomeDataCollection* GetMicroBiomeCollectionFromMetaData(const TArray<UPCGMicroBiomeDataCollection*>& MicroBiomeCollection,
                                                                            const UVoxelFloatMetadata* Metadata);
    // The first collection whose colour equals Color in all four channels, or null.
    static UPCGMicroBiomeDataCollection* GetMicroBiomeDataCollectionFromColor(const TArray<UPCGMicroBiomeDataCollection*>& MicroBiomeCollection,
                                                                             const FColor& Color);
    // The micro-biome painted on the generated map at a map UV, or null: also where the fog of war
    // still hides the position, where nothing was painted, or before the map was painted.
    static UPCGMicroBiomeDataCollection* GetMicroBiomeFromUV(UObject* WorldContextObject, const FVector2D& UVPosition);
};
