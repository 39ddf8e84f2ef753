#pragma once

#include "CoreMinimal.h"

class UWorld;

// What the structure grids of a world hold, as this machine sees them.
struct FRZ_StructureCounts
{
    // The records of every grid of the world's active levels.
    int32 Pieces = 0;
    // Those whose grid has published a support above zero for them: support reaches them from the ground.
    int32 Supported = 0;
};

namespace RZStructureReport
{
FRZ_StructureCounts CountStructures(const UWorld* World);
// "Structures: <pieces> pieces, <supported> supported".
FString DescribeStructures(const UWorld* World);
// The recipes of the world's ready recipe lists, whatever actor holds them (holders are script
// classes), each once, sorted: "Recipes: CraftingRecipe:Hammer, CraftingRecipe:Saw", or "Recipes: none".
FString DescribeRecipes(const UWorld* World);
}
