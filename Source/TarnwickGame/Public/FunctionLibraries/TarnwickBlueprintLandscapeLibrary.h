#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class ALandscapeProxy;
class ULandscapeComponent;

// A run-time tool for landscape levels: replaces the height field of the level's landscape with
// generated noise. Log messages go to "LogTWLandscape".
class UTarnwickBlueprintLandscapeLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickBlueprintLandscapeLibrary, UObject)

public:
    UTarnwickBlueprintLandscapeLibrary() = default;

    // Generates a square height map large enough for every component of the world's first landscape
    // (two octaves of gradient noise) and writes each component's block into its collision, moving
    // the collision 90 units down and recomputing the component's local box. False for an invalid
    // world or a world without a landscape.
    static bool RegenerateLandscape(const UObject* WorldContextObject);

    // The height map of a landscape of NumComponents components: side S = ComponentNumSubsections
    // x ceil(sqrt(NumComponents)) x (SubsectionSizeQuads + 1), row by row (OutSide receives S).
    static TArray<uint16> MakeNoiseHeightMap(int32 NumComponents, int32 ComponentNumSubsections, int32 SubsectionSizeQuads, int32& OutSide);
    // Writes the component's blocks of a height map of side Side (see RegenerateLandscape).
    static void ApplyHeightMapToComponent(ULandscapeComponent& Component, const TArray<uint16>& HeightMap, int32 Side, int32 ComponentNumSubsections,
                                          int32 SubsectionSizeQuads);
};
