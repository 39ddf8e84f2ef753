#pragma once

// The PCG components of the captured world on the PCG layer (the capture hook "native.PCG").

#include "Math/Box2D.h"

class UWorld;
struct FRZ_WorldDebugFrame;

// One capture of the world's PCG components into the frame, whatever the hook's guard.
void CaptureWorldDebugPCGComponents(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame);
