#pragma once

// The bounds report of the selected PCG component observation: the captured box, the box the PCG
// plugin works out now, the brush of the owning volume and the primitives that widen the owner.

#include "Math/Box.h"

class UPCGComponent;
struct FRZ_WorldDebugEntry;

// Appends the bounds facts to the observation and sets (or clears) the brush fields of its PCG part.
// Bounds: the box the provider captured for the component (cm).
void DescribeWorldDebugPCGBounds(const UPCGComponent& Component, const FBox& Bounds, FRZ_WorldDebugEntry& Entry);

// Four facts ("<Label> min (cm)", " max (cm)", " center (cm)", " size (cm)") of a valid, finite box;
// nothing otherwise. The centre and size facts carry the ids given.
void AddWorldDebugPCGBoxFacts(FRZ_WorldDebugEntry& Entry, const FString& Label, const FBox& Box, FName CenterId = NAME_None,
                              FName SizeId = NAME_None);
// "X=%3.3f Y=%3.3f Z=%3.3f".
FString FormatWorldDebugPCGVector(const FVector& Value);
// Valid and no coordinate NaN or infinite.
bool IsFiniteWorldDebugBox(const FBox& Box);
