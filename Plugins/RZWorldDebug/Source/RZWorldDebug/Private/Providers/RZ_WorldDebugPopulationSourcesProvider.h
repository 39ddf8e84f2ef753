#pragma once

// The population sources capture: the last population sample of one proximity spawn manager as
// observations (its consumed player pawns on the PopulationSources layer, its visited budget cells
// on the Population layer). The population provider runs it once for every live spawn manager.

#include "Math/Box2D.h"

class UWorld;
class URZ_ProximitySpawnManager;
struct FRZ_WorldDebugFrame;

void CaptureWorldDebugPopulationSources(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame, URZ_ProximitySpawnManager& Manager);
