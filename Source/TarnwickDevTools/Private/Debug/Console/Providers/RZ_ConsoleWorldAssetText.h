#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "Templates/SubclassOf.h"

class UWorld;

// What the biome and location previews say about authored data they share, and the terrain's biome
// stamps they both read.
namespace RZ_ConsoleWorldAssetText
{
// A difficulty class as the previews show it: its authored offset range when it is a difficulty
// provider with both offsets, ending in " | Preview does not roll difficulty.".
FString DifficultyText(const UClass* Difficulty);
// A populator's archetype: its settings class name, or "Unassigned archetype".
FString ArchetypeName(const UClass* ArchetypeSettings);

// One biome stamp of the terrain: the metadata object it hands the height graph and its origin.
struct FBiomeStamp
{
    const UObject* Metadata = nullptr;
    FVector Origin = FVector::ZeroVector;
};

// Walks the stamps of the world's "StepTerrain" volume until Visit returns false, within a deadline
// (platform seconds) and at most MaxStamps stamps. Returns whether every stamp was seen; a world
// without a terrain is a complete walk.
bool WalkTerrainStamps(UWorld& World, double Deadline, int32 MaxStamps, TFunctionRef<bool(const FBiomeStamp& Stamp)> Visit);
}
