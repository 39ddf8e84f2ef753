#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGSettings.h"

// Lets a biome recolour what is placed in it: for every point of "Points" it writes, in
// "MaterialOverride0" .. "MaterialOverride2", the biome's replacement for the material of each of
// the first three slots of the point's "Mesh", or an empty path. The biome is the microbiome data
// collection named by the one row of the attribute set on "Biome" (BiomeAttributeName); with
// nothing on "Biome" every override stays empty. Writes "Out".
class URZ_PCGApplyBiomeMaterialOverrides : public UPCGSettings
{
    DECLARE_CLASS(URZ_PCGApplyBiomeMaterialOverrides, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;

    FName BiomeAttributeName = FName(TEXT("MicroBiomeData"));
};
