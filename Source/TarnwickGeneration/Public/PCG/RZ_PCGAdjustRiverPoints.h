#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGPoint.h"
#include "PCGSettings.h"

// Makes a river line flow downhill: a rise is flattened by spreading the heights of the rising run
// evenly between the point before it and the first point back at or below that height; the first
// rising point is dropped. Reads and writes the default pins.
class URZ_PCGAdjustRiverPoints : public UPCGSettings
{
    DECLARE_CLASS(URZ_PCGAdjustRiverPoints, UPCGSettings)

public:
    FPCGElementPtr CreateElement() const override;
};

namespace RZRiverPoints
{
// The adjusted sequence (heights always read from Points).
TArray<FPCGPoint> AdjustRiverPoints(const TArray<FPCGPoint>& Points);
}
