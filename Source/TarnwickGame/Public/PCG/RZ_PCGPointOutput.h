#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGPoint.h"

class UPCGPointData;

namespace RZPCGPointOutput
{
// A new point data holding Points with fresh metadata: one entry per point, each point's
// MetadataEntry its index. Added to the context's outputs on Pin and returned.
UPCGPointData* Add(FPCGContext& Context, FName Pin, TArray<FPCGPoint> Points);
// A required input pin taking one connection.
FPCGPinProperties RequiredSingleConnectionPin(EPCGDataType Type, FName Label);
}
