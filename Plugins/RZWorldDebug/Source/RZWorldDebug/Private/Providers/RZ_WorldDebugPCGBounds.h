#pragma once

// The bounds report of the selected PCG component observation: the captured box, the box the PCG
// plugin works out now, the brush of the owning volume and the primitives that widen the owner.

#include "Math/Box.h"

class UPCGComponent;
struct FRZ_WorldDebugEntry;

// Appends the bounds facts to the observation and sets (or clears) the brush fields of its PCG part.
// Bounds: the box the provider captured for the component (cm).
void DescribeWorldDebugPCGBounds(const UPCGComponent& Component, const FBox& Bounds, FRZ_WorldDebugEntry& Entry);

// Valid and no coordinate NaN or infinite.
bool IsFiniteWorldDebugBox(const FBox& Box);
