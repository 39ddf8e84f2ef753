#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGSettings.h"

// Hands each resource of every "ResourceData" set (entries "Resource", a resource asset's path, and
// "Weight") a share of the "OriginPoints" in proportion to its weight, gives each chosen point a
// "Mesh" drawn from that resource's harvestable meshes and shuffles which point carries which mesh.
// One "OutputPoints" item per resource set; the resource assets must already be loaded.
class URZ_PCGSpawnResources : public UPCGSettings
{
    DECLARE_CLASS(URZ_PCGSpawnResources, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

namespace RZSpawnResources
{
// The number of candidates each weight receives, in order: RoundHalfToEven(Weight / Sum × Candidates)
// in single precision, cut to what is left. Empty (nothing placed) unless the weights sum
// to a finite value above 0; a negative weight receives nothing.
TArray<int32> AllocateCounts(const TArray<float>& Weights, int32 Candidates);
}
