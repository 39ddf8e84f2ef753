#pragma once

// The placement details of the selected location: its type's placement settings told as a rule
// summary, the rule shapes the map draws (origin ring, start point, locations of the same type,
// overlapping boxes, its own placement box) and the inspector's facts, all written into the
// observation's location part and facts.

#include "CoreMinimal.h"
#include "Model/RZ_WorldDebugTypes.h"

class URZ_Location;
class UWorld;

// Location has a live asset; All is every registered location of the world (null or garbage entries
// are passed over). Rules beyond 65536 are counted in LocationRulesOmitted.
void DescribeWorldDebugLocationPlacement(UWorld* World, const URZ_Location& Location, const TArray<URZ_Location*>& All, FRZ_WorldDebugEntry& Entry);
// What the locations provider calls for its selected location.
inline void BuildWorldDebugLocationDetails(UWorld* World, const URZ_Location& Location, const TArray<URZ_Location*>& All, FRZ_WorldDebugEntry& Entry)
{
    DescribeWorldDebugLocationPlacement(World, Location, All, Entry);
}
