#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGPoint.h"
#include "PCGSettings.h"

// Distributes the weighted assemblies of "AssemblyData" (entries "PCGDataAsset", a path to a
// UPCGDataAsset, and "Weight") over the "OriginPoints" and stamps each chosen assembly onto its origin:
// the assembly's first data set are its points (the first one its base mesh), its second data set its
// wildcard points. Outputs "BaseMeshPoints", "ResultingAssemblyPoints" and "WildcardPoints".
class URz_PCGAssemblyArraySpawner : public UPCGSettings
{
    DECLARE_CLASS(URz_PCGAssemblyArraySpawner, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

namespace RZAssemblySpawner
{
// The seed of a placed point: ((int32)X × 196314165 + 907633515) xor ((int32)Y × 73148459 + 453816763)
// xor ((int32)Z × 34731343 + 453816743), coordinates truncated toward zero, arithmetic wrapping.
int32 SeedFromPosition(const FVector& Position);
// An assembly point stamped onto an origin: moved by the origin's rotation and location (not its
// scale), turned after the origin, scaled by it (a point scale of about zero counts as one).
FPCGPoint StampPoint(const FPCGPoint& Origin, const FPCGPoint& Point);
// The same with the origin's turn (StampRotation) worked out once for all the points of an instance.
FQuat StampRotation(const FPCGPoint& Origin);
FPCGPoint StampPoint(const FPCGPoint& Origin, const FQuat& Turn, const FPCGPoint& Point);
}
